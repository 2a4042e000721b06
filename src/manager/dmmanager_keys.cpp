// The mouse's button tables: two 64-byte tables sent as three feature
// reports 02 01 by the model that takes them so, and the 180-byte slot image
// of every other mouse.

#include "manager/dmmanager.h"

#include "manager/modelrules.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int MainTrailer = KeyTables::MouseSlotButtons * KeyTables::EntryBytes;   // 80

void resetTable(QByteArray &table, const QByteArray &buttons)
{
    table = QByteArray(KeyTables::MouseSlotTableBytes, '\0');
    std::memcpy(table.data(), buttons.constData(), size_t(std::min<int>(buttons.size(), MainTrailer)));
}

} // namespace

bool DMManager::keysInSlots() const
{
    return !modelRules(DeviceType::Mouse, device.model).reportTables;
}

KeyTables::Context DMManager::encoding(KeyTables::Layout layout, KeyTables::Layer layer) const
{
    KeyTables::Context c;
    c.layout = layout;
    c.layer = layer;
    c.layoutNames = &layoutKeyTable;
    c.plainNames = &keyTable;
    c.hasFn = device.hasFn;
    c.mediaUsages = mediaUsages;
    return c;
}

void DMManager::sendKeyTables(DeviceConfig config)
{
    QByteArray main = reportButtonTemplate.left(KeyTables::MouseReportTableBytes);
    KeyTables::applyAssignments(main, config.keySet, encoding(KeyTables::MouseReport, KeyTables::MainLayer));
    QByteArray fn(KeyTables::MouseReportTableBytes, '\0');
    KeyTables::applyAssignments(fn, config.fnSet, encoding(KeyTables::MouseReport, KeyTables::FnLayer));
    // Both tables go, with or without an Fn layer.
    for (const KeyTables::Report &r : KeyTables::mouseTableReports(main, fn))
        sendReport(reinterpret_cast<const unsigned char *>(r.bytes.constData()), ReportItem::Feature, r.delay);
}

void DMManager::buildKeyTables(DeviceConfig config, QByteArray &image)
{
    // The keyboard defaults a mouse layout would give land only in entries
    // that the button templates and the trailers then overwrite, so the
    // tables start from the templates.
    QByteArray main;
    encodeKeyMap(config, main);
    QByteArray fn;
    encodeFnKeyMap(config, fn);
    image.append(main).append(fn);
}

void DMManager::encodeKeyMap(const DeviceConfig &config, QByteArray &table) const
{
    resetTable(table, onboardButtonTemplate);
    applyButtonDefaults(table);
    KeyTables::applyAssignments(table, config.keySet, encoding(KeyTables::MouseSlot, KeyTables::MainLayer));
}

void DMManager::encodeFnKeyMap(const DeviceConfig &config, QByteArray &table) const
{
    resetTable(table, fnButtonTemplate);
    KeyTables::applyAssignments(table, config.fnSet, encoding(KeyTables::MouseSlot, KeyTables::FnLayer));
    for (int i = 0; i < 4; ++i)
        table[KeyTables::MouseSlotTableBytes - 4 + i] = char(KeyTables::TableMarker[i]);
}

void DMManager::applyButtonDefaults(QByteArray &table) const
{
    KeyTables::mouseButtonDefaults(table, device.keys);
}

void DMManager::encodeSpecialKey(int offset, int keyIndex, int code, QByteArray &table) const
{
    const int at = offset + KeyTables::EntryBytes * keyIndex;
    if (at < 0 || at + KeyTables::EntryBytes > table.size())
        return;
    KeyTables::encodeSpecialKey(reinterpret_cast<unsigned char *>(table.data()) + at, code, true);
}

void DMManager::writeOnboardCopy()
{
    if (device.mr1 == 0)
        return;
    curMrIndex = 0;
    startOnboardWrite(1);
}

void DMManager::rewriteHeldProfile(int number)
{
    // The slot images' models write their slots with writeAllSlots.
    if (!slotsByCommand())
        return;
    const int held[4] = {device.mr1, device.mr2, device.mr3, device.mr4};
    for (int n = 1; n <= 4; ++n) {
        if (held[n - 1] != number)
            continue;
        // Each slot as the slot pop-up writes it (MR1 is cursor 0, which the
        // macros follow), one write after the other; a slot given another
        // profile or cleared meanwhile keeps what it got.
        queueSlotWrite(n, [this, n, number] {
            const int nowHeld[4] = {device.mr1, device.mr2, device.mr3, device.mr4};
            if (nowHeld[n - 1] != number)
                return;
            curMrIndex = n == 1 ? 0 : n;
            startOnboardWriteOf(1, number);
        });
    }
}

bool DMManager::onboardMacrosEdited(QList<int> numbers)
{
    collectOnboardMacros();
    for (int number : qAsConst(numbers)) {
        if (onboardMacros.contains(number))
            return true;
    }
    return false;
}

void DMManager::onMacroChanged(QList<int> edList)
{
    if (checkMacroIsBind(edList))
        sendMacros();
    const bool slotsHeld = device.mr1 != 0 || device.mr2 != 0 || device.mr3 != 0 || device.mr4 != 0;
    if (slotsHeld && onboardMacrosEdited(edList)) {
        auto write = [this] {
            collectOnboardMacros();
            onboardWriteRunning = true;
            macroCursor = 0;
            sendOnboardMacroPage(0);
        };
        if (!deferWrite(write))
            write();
    }
}
