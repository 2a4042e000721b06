#pragma once
// Byte layouts of the lighting zone reports: power, settings per device
// variant, the mouse's linkage and the host-driven switch (66 enter, 88
// leave). Pure functions of the zone's values; the managers decide when to
// send them. Every report is an output report, 65 bytes, report id first.

#include <array>

#include "core/deviceconfig.h"

namespace ZoneReports {

using Report = std::array<unsigned char, 65>;

enum Zone { Main = 0, Second = 1, Third = 2 };

// The values a settings report carries, whichever zone they come from.
struct ZoneValues
{
    int linkage = 0;
    int mode = 0;
    int type = 0;
    int dpiLight = 0;
    int clickLight = 0;
    int speed = 0;
    int brightness = 0;
    int direction = 0;
    int width = 0;
    QString rgb;
    QString rgbhx;

    static ZoneValues of(const LightZone &zone);
    static ZoneValues of(const LightSubZone &zone);
};

// `type` 1 keyboard, 2 mouse, 3 headset; the power of the main zone.
Report power(int type, int model, int power);
// False when the device takes no settings report for that zone.
bool settings(int type, int model, Zone zone, const ZoneValues &values, Report &report);
Report linkage(int linkage2, int linkage3);
// Zone 0 is the whole device.
Report hostMode(bool enter, int zone);

} // namespace ZoneReports
