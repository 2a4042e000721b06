/*
 * Finds the keys whose assignments call a given macro, and drops those assignments. Every search
 * and release rests on calls(), so listing and releasing agree on what counts as bound. uses()
 * gathers keysCalling() over a device's profiles, and the two InFile functions load the profiles
 * from the settings file first and then do the same work. describe() and shorten() turn the result
 * into lines for the user.
 */
#include "core/macrobindings.h"

#include "core/global.h"
#include "core/settingsxml.h"

namespace MacroBindings {

namespace {

// The name the user knows the key by: the page's name of its code (the
// record's, else that of the layout's key of that index), else the default
// table's, else the record's own, else its index.
QString keyName(const Device &device, const KeyAssignment &assignment, const KeyNamer &namer)
{
    int vkCode = assignment.key.vkCode;
    // Runs only while no code is known: a record with its own code skips the layout, and the first
    // layout key that supplies one ends the search.
    for (int i = 0; vkCode < 0 && i < device.keys.size(); ++i) {
        if (device.keys.at(i).index == assignment.keyIndex)
            vkCode = device.keys.at(i).vkCode;
    }
    if (vkCode >= 0) {
        const QString shown = namer ? namer(vkCode) : QString();
        if (!shown.isEmpty())
            return shown;
        if (keyTable.contains(vkCode))
            return keyTable.value(vkCode).name;
    }
    if (!assignment.key.name.isEmpty())
        return assignment.key.name;
    return QStringLiteral("#%1").arg(assignment.keyIndex);
}

} // namespace

KeyNamer tableNamer(const KeyTable &table)
{
    // The lambda holds its own copy of the table, so the namer may outlive the argument.
    return [table](int vkCode) { return table.value(vkCode).name; };
}

bool calls(const KeyAssignment &assignment, int number)
{
    bool ok = false;
    // The whole text must be a number: " 5 " matches 5, while "5x" or an empty text matches
    // nothing, not even macro 0, because ok is then false.
    const int n = assignment.value.trimmed().toInt(&ok);
    return assignment.type == FeatureMacro && ok && n == number;
}

QStringList keysCalling(const Device &device, const DeviceConfig &config, int number, const KeyNamer &namer)
{
    QStringList keys;
    for (const KeyAssignment &a : config.keySet) {
        if (calls(a, number))
            keys << keyName(device, a, namer);
    }
    for (const KeyAssignment &a : config.fnSet) {
        if (calls(a, number))
            keys << QStringLiteral("Fn+%1").arg(keyName(device, a, namer));
    }
    return keys;
}

QList<Use> uses(const Device &device, int number, const KeyNamer &namer)
{
    QList<Use> found;
    for (const DeviceConfig &config : device.configs) {
        const QStringList keys = keysCalling(device, config, number, namer);
        if (!keys.isEmpty())
            found.append(Use{config.name, keys});
    }
    return found;
}

bool release(DeviceConfig &config, int number)
{
    bool changed = false;
    for (QMap<int, KeyAssignment> *set : {&config.keySet, &config.fnSet}) {
        for (auto it = set->begin(); it != set->end();) {
            if (calls(*it, number)) {
                // erase() returns the record after the removed one, so only the other branch steps
                // forward; stepping here as well would skip a record.
                it = set->erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
    }
    return changed;
}

QList<Use> usesInFile(Device device, const QString &folder, int number, const KeyNamer &namer)
{
    if (!SettingsXml::readDeviceProfile(device, folder))
        return {};
    return uses(device, number, namer);
}

bool releaseInFile(Device device, const QString &folder, int number, bool &changed)
{
    changed = false;
    if (!SettingsXml::readDeviceProfile(device, folder))
        return true;
    for (DeviceConfig &config : device.configs)
        changed = release(config, number) || changed;
    return !changed || SettingsXml::writeDeviceProfile(device, folder);
}

QStringList describe(const QString &deviceTitle, const QList<Use> &uses)
{
    // A long row of keys would run past the message's panel.
    constexpr int MaxKeys = 6;
    QStringList lines;
    for (const Use &use : uses) {
        QStringList keys = use.keys.mid(0, MaxKeys);
        // Eight keys show as the first six and "…"; exactly six show without it.
        if (use.keys.size() > MaxKeys)
            keys << QStringLiteral("…");
        // This arg() fills all three places in one pass, so a "%1" inside a title or profile name
        // stays as it is.
        lines << QStringLiteral("%1 / %2: %3").arg(deviceTitle, use.profile, keys.join(QStringLiteral(", ")));
    }
    return lines;
}

QStringList shorten(QStringList lines, int maxLines)
{
    // The "…" line counts towards the limit: ten lines with maxLines 4 give the first three and
    // "…". A limit of 0 or less leaves the list whole.
    if (maxLines > 0 && lines.size() > maxLines) {
        lines = lines.mid(0, maxLines - 1);
        lines << QStringLiteral("…");
    }
    return lines;
}

} // namespace MacroBindings
