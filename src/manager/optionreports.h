#pragma once
// The reports that carry a profile's device options: a mouse's report rate,
// angle correction and DPI stages, a keyboard's Win-lock options and a
// headset's audio values. Each is a pure function from the profile to the
// report as the worker queues it (bytes, feature or output, pause after it).
// Values are sent as their low byte, unchecked, as the devices expect.

#include "core/deviceconfig.h"
#include "thread/datathread.h"

namespace OptionReports {

ReportItem reportRate(const DeviceConfig &config);
ReportItem correction(const DeviceConfig &config);
// The stored current DPI stage.
ReportItem dpiIndex(const DeviceConfig &config);
// A stage the mouse takes for a moment (the sniper key), not stored.
ReportItem transientDpiIndex(int level);
// Eight bytes per stage at the place of its index; stages whose index lies
// outside 0 to 6 do not fit and are left out.
ReportItem dpiTable(const DeviceConfig &config);
// The option bits. `ownCommand`: the keyboard takes them with a command of
// their own, whatever its lock; the others take them as a feature report
// that holds them only while the lock is on.
ReportItem winLock(const DeviceConfig &config, bool ownCommand, bool lockOn);
ReportItem audio(const DeviceConfig &config);

} // namespace OptionReports
