#pragma once
// The keys and buttons that call a macro, found in a device's profiles (both
// layers), and their release to the key's own function: a record of type 0 is
// never stored, so releasing a key drops its record, as the pages' "default"
// does. Used when a macro goes, so that no key keeps a number that the next
// new macro would take.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/device.h"
#include "core/global.h"

namespace MacroBindings {

// The name a page shows for the key or button of that virtual-key code, in
// the current language; empty where the page has none of its own, and the
// default key table names it then.
using KeyNamer = std::function<QString(int vkCode)>;
// The keyboard pages' names: those of the key table of the device's layout.
KeyNamer tableNamer(const KeyTable &table);

// The keys of one profile bound to the macro, by name; Fn-layer keys as "Fn+name".
struct Use
{
    QString profile;
    QStringList keys;
};

// Whether the assignment calls the macro of that number.
bool calls(const KeyAssignment &assignment, int number);
// The profile's keys bound to the macro, main layer first; empty when none is.
QStringList keysCalling(const Device &device, const DeviceConfig &config, int number, const KeyNamer &namer = {});
// Every profile of the device that binds the macro, in list order.
QList<Use> uses(const Device &device, int number, const KeyNamer &namer = {});
// Drops the records of the profile that call the macro; true when one went.
bool release(DeviceConfig &config, int number);

// The same for a device that no manager serves, through its settings file in
// `folder`. releaseInFile writes the file only when a record went; false
// then means the file could not be written.
QList<Use> usesInFile(Device device, const QString &folder, int number, const KeyNamer &namer = {});
bool releaseInFile(Device device, const QString &folder, int number, bool &changed);

// One line per profile for the user: "device / profile: key, key". At most
// `maxLines` lines; more end with a line "…".
QStringList describe(const QString &deviceTitle, const QList<Use> &uses);
QStringList shorten(QStringList lines, int maxLines);

} // namespace MacroBindings
