#include "core/macrobindings.h"

#include "core/global.h"
#include "core/settingsxml.h"

namespace MacroBindings {

namespace {

// The name the user knows the key by: the record's own key, else the
// layout's key of that index, else its index.
QString keyName(const Device &device, const KeyAssignment &assignment)
{
    if (!assignment.key.name.isEmpty())
        return assignment.key.name;
    for (const KeyBtn &key : device.keys) {
        if (key.index == assignment.keyIndex && keyTable.contains(key.vkCode))
            return keyTable.value(key.vkCode).name;
    }
    return QStringLiteral("#%1").arg(assignment.keyIndex);
}

} // namespace

bool calls(const KeyAssignment &assignment, int number)
{
    bool ok = false;
    const int n = assignment.value.trimmed().toInt(&ok);
    return assignment.type == FeatureMacro && ok && n == number;
}

QStringList keysCalling(const Device &device, const DeviceConfig &config, int number)
{
    QStringList keys;
    for (const KeyAssignment &a : config.keySet) {
        if (calls(a, number))
            keys << keyName(device, a);
    }
    for (const KeyAssignment &a : config.fnSet) {
        if (calls(a, number))
            keys << QStringLiteral("Fn+%1").arg(keyName(device, a));
    }
    return keys;
}

QList<Use> uses(const Device &device, int number)
{
    QList<Use> found;
    for (const DeviceConfig &config : device.configs) {
        const QStringList keys = keysCalling(device, config, number);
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
                it = set->erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
    }
    return changed;
}

QList<Use> usesInFile(Device device, const QString &folder, int number)
{
    if (!SettingsXml::readDeviceProfile(device, folder))
        return {};
    return uses(device, number);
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
        if (use.keys.size() > MaxKeys)
            keys << QStringLiteral("…");
        lines << QStringLiteral("%1 / %2: %3").arg(deviceTitle, use.profile, keys.join(QStringLiteral(", ")));
    }
    return lines;
}

QStringList shorten(QStringList lines, int maxLines)
{
    if (maxLines > 0 && lines.size() > maxLines) {
        lines = lines.mid(0, maxLines - 1);
        lines << QStringLiteral("…");
    }
    return lines;
}

} // namespace MacroBindings
