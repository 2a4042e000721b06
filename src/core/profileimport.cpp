/*
 * Carries profiles, with the macros they call, out to export files and back in. Export picks the
 * called macros from macroList; import reads the file and then merges it, giving the profile and
 * its macros numbers that are free here. The merge changes both the device and the shared
 * macroList but saves neither.
 */
#include "core/profileimport.h"

#include "core/global.h"
#include "core/settingsxml.h"

#include <QMap>
#include <QSet>

namespace {

void renumberMacroCalls(QMap<int, KeyAssignment> &assignments, const QMap<int, int> &newNumbers)
{
    for (KeyAssignment &a : assignments) {
        // Each call is looked up once by its old number, so with 1 to 2 and 2 to 3 in the map, a
        // call to 1 becomes 2 and does not go on to 3.
        if (a.type == FeatureMacro)
            a.value = QString::number(newNumbers.value(a.value.toInt(), 0));
    }
}

} // namespace

QList<Macro> macrosCalledBy(const DeviceConfig &config, const QList<Macro> &list)
{
    QSet<int> called;
    for (const QMap<int, KeyAssignment> *layer : {&config.keySet, &config.fnSet}) {
        for (const KeyAssignment &a : *layer) {
            if (a.type == FeatureMacro)
                called.insert(a.value.toInt());
        }
    }
    QList<Macro> result;
    for (const Macro &macro : list) {
        if (called.contains(macro.index))
            result.append(macro);
    }
    return result;
}

int nextConfigIndex(const QList<DeviceConfig> &configs, int start)
{
    QSet<int> used;
    for (const DeviceConfig &config : configs)
        used.insert(config.index);
    // Gaps are filled first: with indexes 1, 2 and 4 in use and start 1, the result is 3.
    while (used.contains(start))
        ++start;
    return start;
}

bool exportProfileFile(const DeviceConfig &config, const QString &path)
{
    if (path.isEmpty())
        return false;
    return SettingsXml::exportProfile(config, macrosCalledBy(config, macroList), path);
}

void mergeImportedProfile(Device &device, DeviceConfig config, const QList<Macro> &macros, DeviceType::Kind kind)
{
    if (kind != DeviceType::Handset) {
        // Imported macros never replace existing ones: each takes the smallest
        // free number, counting those this import has already taken.
        QMap<int, int> newNumbers;
        for (Macro macro : macros) {
            int number = 1;
            nextFreeMacroNumber(number);
            // Noted before macro.index is overwritten, since the profile's calls still hold the
            // old number.
            newNumbers.insert(macro.index, number);
            macro.index = number;
            macro.name = QStringLiteral("Macro%1").arg(number);
            macroList.append(macro);
        }
        // Both layers: an Fn-layer call keeps its macro on keyboards and mice alike.
        renumberMacroCalls(config.keySet, newNumbers);
        renumberMacroCalls(config.fnSet, newNumbers);
    }

    config.index = nextConfigIndex(device.configs);
    config.name = QStringLiteral("PROFILE%1").arg(config.index);
    device.configs.append(config);
    device.lumera = 0;
    // The current profile is kept by its index, not its place in the list: a profile that fills
    // gap 3 is appended last, yet is selected as 3.
    device.index = config.index;
}

bool importProfileFile(Device &device, const QString &path, DeviceType::Kind kind)
{
    if (path.isEmpty())
        return false;
    QList<Macro> macros;
    bool found = false;
    const DeviceConfig config = SettingsXml::readProfile(device, path, macros, &found);
    // Leaving here keeps the merge from adding an empty profile and selecting it.
    if (!found)
        return false;
    mergeImportedProfile(device, config, macros, kind);
    return true;
}
