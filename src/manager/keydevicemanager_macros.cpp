// The macros the profiles bind, sent as report streams 02 03 (one per macro,
// unacknowledged) and held ready for the on-board macro pages.

#include "manager/keydevicemanager.h"

#include "core/global.h"
#include "manager/keytables.h"

#include <QDebug>

namespace {

// The macro number of a macro assignment; false for any other record.
bool boundNumber(const KeyAssignment &a, int &number)
{
    if (a.type != FeatureMacro)
        return false;
    bool ok = false;
    // Spaces around the number are accepted, so " 7 " gives 7. Text that does not parse returns
    // false after setting `number` to 0, so callers test the result before using it.
    number = a.value.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// Rebuilds the list from the profiles in `device.configs`, not from `currentConfig`, so an edit to
// the working profile has to be saved before this call to be counted. A macro bound to several
// keys, layers or profiles is listed once, at its first occurrence.
bool KeyDeviceManager::collectBoundMacros()
{
    boundMacroNumbers.clear();
    for (const DeviceConfig &config : qAsConst(device.configs)) {
        for (const QMap<int, KeyAssignment> *set : {&config.keySet, &config.fnSet}) {
            for (const KeyAssignment &a : *set) {
                int number = 0;
                if (boundNumber(a, number) && !boundMacroNumbers.contains(number))
                    boundMacroNumbers.append(number);
            }
        }
    }
    // The limit itself still passes: with a limit of 10, ten macros return true and eleven return
    // false.
    return boundMacroNumbers.size() <= macroLimit();
}

void KeyDeviceManager::sendMacros()
{
    // Above the limit no macro is sent at all, rather than the first few.
    if (!collectBoundMacros()) {
        showInformation(QStringLiteral("bindMacroTip"));
        return;
    }
    // Walking `macroList` sends in that list's order and passes over bound numbers that name no
    // macro.
    for (const Macro &macro : qAsConst(macroList)) {
        if (!boundMacroNumbers.contains(macro.index))
            continue;
        // The cut below leaves at most 2 + 4 * 127 = 510 bytes; shorter images stay as they are.
        QByteArray image;
        encodeMacro(macro, image);
        // A keyboard's stream holds 127 events at most.
        if (keyboardFamily())
            image.truncate(2 + 4 * KeyTables::MaxStoredMacroEvents);
        const QList<QByteArray> reports = KeyTables::macroReports(macro.index, KeyTables::macroStream(image));
        for (int i = 0; i < reports.size(); ++i) {
            const bool last = i == reports.size() - 1;
            sendReport(reinterpret_cast<const unsigned char *>(reports.at(i).constData()), ReportItem::Feature,
                       keyboardFamily() && last);
        }
    }
}

// Searches the profiles directly and leaves `boundMacroNumbers` alone, so asking does not disturb
// a list in use.
bool KeyDeviceManager::checkMacroIsBind(QList<int> numbers)
{
    bool bound = false;
    for (const DeviceConfig &config : qAsConst(device.configs)) {
        for (const QMap<int, KeyAssignment> *set : {&config.keySet, &config.fnSet}) {
            for (const KeyAssignment &a : *set) {
                int number = 0;
                if (boundNumber(a, number) && numbers.contains(number))
                    bound = true;
            }
        }
    }
    qDebug().noquote() << "checkMacroIsBind" << (bound ? "true" : "false");
    return bound;
}

void KeyDeviceManager::encodeMacro(const Macro &macro, QByteArray &buffer) const
{
    // Keyboards name keys by their layout, mice by the default names.
    buffer = KeyTables::macroImage(macro, keyboardFamily() ? layoutKeyTable : keyTable, keyboardFamily());
}

// Does not move `macroCursor`; the caller does. With the cursor out of range, or a number that
// names no macro, `macroBuffer` and `currentMacroNumber` keep their previous values.
void KeyDeviceManager::loadNextMacro()
{
    if (macroCursor < 0 || macroCursor >= boundMacroNumbers.size())
        return;
    const int number = boundMacroNumbers.at(macroCursor);
    for (const Macro &macro : qAsConst(macroList)) {
        if (macro.index != number)
            continue;
        currentMacroNumber = number;
        macroBuffer = KeyTables::onboardMacroBlock(macro, keyboardFamily() ? layoutKeyTable : keyTable,
                                                   keyboardFamily());
        return;
    }
}
