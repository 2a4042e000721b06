// The keyboard's key tables: 504-byte tables sent as feature reports 02 01,
// and the 1024-byte slot image of the model that keeps its keys on board.

#include "manager/dkmanager.h"

#include "manager/modelrules.h"

#include <QDebug>


namespace {

// Grows the table with zero bytes and never shortens it, so the encoders can write at fixed
// offsets up to the given size.
void ensureSize(QByteArray &table, int size)
{
    if (table.size() < size)
        table.append(QByteArray(size - table.size(), '\0'));
}

} // namespace

bool DKManager::keysInSlots() const
{
    // Chooses between the two ways of storing keys: slot images written through mrMap, or key
    // tables sent as reports and copied to a single on-board profile.
    return modelRules(DeviceType::Keyboard, device.model).slotImages;
}

KeyTables::Context DKManager::encoding(KeyTables::Layout layout, KeyTables::Layer layer) const
{
    KeyTables::Context c;
    c.layout = layout;
    c.layer = layer;
    // The context points at this object's name tables instead of owning them, so it must not
    // outlive the manager. The callers here use it within a single call.
    c.layoutNames = &layoutKeyTable;
    c.plainNames = &keyTable;
    c.hasFn = device.hasFn;
    c.mediaUsages = mediaUsages;
    return c;
}

QByteArray DKManager::defaultTable(KeyTables::Layer layer, bool slot) const
{
    // Starts from zeros and fills in the factory keys, so a key without an assignment keeps its
    // default once applyAssignments has run over the table.
    QByteArray table(slot ? KeyTables::KeyboardSlotTableBytes : KeyTables::KeyboardReportTableBytes, '\0');
    KeyTables::keyboardDefaults(table, device.keys, layoutKeyTable, layer, slot);
    return table;
}

void DKManager::sendKeyTables(DeviceConfig config)
{
    // A keyboard with an Fn layer gets both tables in one report sequence. Without it the second
    // table is passed as nullptr and config.fnSet is ignored.
    if (device.hasFn) {
        sendFnKeyTables(config);
    } else {
        QByteArray main = defaultTable(KeyTables::MainLayer, false);
        KeyTables::applyAssignments(main, config.keySet, encoding(KeyTables::KeyboardReport, KeyTables::MainLayer));
        for (const KeyTables::Report &r : KeyTables::keyboardTableReports(main, nullptr))
            sendReport(reinterpret_cast<const unsigned char *>(r.bytes.constData()), ReportItem::Feature, r.delay);
    }
    initialWritePending = false;
}

void DKManager::sendFnKeyTables(DeviceConfig config)
{
    // Both layers are complete before the first report leaves, since keyboardTableReports splits
    // them into one sequence together.
    QByteArray main = defaultTable(KeyTables::MainLayer, false);
    KeyTables::applyAssignments(main, config.keySet, encoding(KeyTables::KeyboardReport, KeyTables::MainLayer));
    QByteArray fn = defaultTable(KeyTables::FnLayer, false);
    KeyTables::applyAssignments(fn, config.fnSet, encoding(KeyTables::KeyboardReport, KeyTables::FnLayer));
    for (const KeyTables::Report &r : KeyTables::keyboardTableReports(main, &fn))
        sendReport(reinterpret_cast<const unsigned char *>(r.bytes.constData()), ReportItem::Feature, r.delay);
}

void DKManager::buildKeyTables(DeviceConfig config, QByteArray &image)
{
    // The image is appended to, not cleared, so the caller must pass an empty array to get main
    // layer first and Fn layer second from offset 0.
    QByteArray main = defaultTable(KeyTables::MainLayer, true);
    encodeKeyMap(config, main);
    QByteArray fn = defaultTable(KeyTables::FnLayer, true);
    encodeFnKeyMap(config, fn);
    image.append(main).append(fn);
}

void DKManager::encodeKeyMap(const DeviceConfig &config, QByteArray &table) const
{
    ensureSize(table, KeyTables::KeyboardSlotTableBytes);
    KeyTables::applyAssignments(table, config.keySet, encoding(KeyTables::KeyboardSlot, KeyTables::MainLayer));
    // The key entries end at byte 504, and the first byte after them carries the Win-lock bits.
    // The remaining bytes of the main half are cleared, so a reused table leaves nothing behind
    // there.
    table[KeyTables::KeyboardReportTableBytes] = char(KeyTables::winLockBits(config));
    for (int i = KeyTables::KeyboardReportTableBytes + 1; i < KeyTables::KeyboardSlotTableBytes; ++i)
        table[i] = '\0';
}

void DKManager::encodeFnKeyMap(const DeviceConfig &config, QByteArray &table) const
{
    ensureSize(table, KeyTables::KeyboardSlotTableBytes);
    KeyTables::applyAssignments(table, config.fnSet, encoding(KeyTables::KeyboardSlot, KeyTables::FnLayer));
    // In the Fn half the tail is laid out differently: bytes 504 to 507 are cleared and the last
    // four, 508 to 511, take the table marker. There are no lock bits here.
    for (int i = KeyTables::KeyboardReportTableBytes; i < KeyTables::KeyboardSlotTableBytes - 4; ++i)
        table[i] = '\0';
    for (int i = 0; i < 4; ++i)
        table[KeyTables::KeyboardSlotTableBytes - 4 + i] = char(KeyTables::TableMarker[i]);
}

void DKManager::encodeSpecialKey(int offset, int keyIndex, int code, QByteArray &table, bool slot) const
{
    // The entry has to fit completely. A negative position, or one whose last byte would pass the
    // end, is dropped without a partial write, which keeps the raw pointer below inside the table.
    const int at = offset + KeyTables::EntryBytes * keyIndex;
    if (at < 0 || at + KeyTables::EntryBytes > table.size())
        return;
    KeyTables::encodeSpecialKey(reinterpret_cast<unsigned char *>(table.data()) + at, code, slot);
}

void DKManager::writeOnboardCopy()
{
    // The on-board profile follows when the edited profile is the one in MR1.
    if (device.mr1 != currentConfig.index)
        return;
    // The flag is raised before the start because startOnboardWriteOf may lower it again itself,
    // when the profile binds too many macros.
    onboardWriteRunning = true;
    startOnboardWrite();
}

void DKManager::rewriteHeldProfile(int number)
{
    // The slot model's profiles go with its slot images.
    if (keysInSlots() || device.mr1 != number)
        return;
    onboardWriteRunning = true;
    startOnboardWriteOf(number);
}

void DKManager::logAssignment(const KeyAssignment &assignment, bool fnShown) const
{
    const QString name = fnShown ? QStringLiteral("Fn+%1").arg(assignment.key.name) : assignment.key.name;
    // A text to type or a program path stays out of the log.
    const bool privateValue = assignment.type == FeatureText || assignment.type == FeatureLaunch;
    qDebug().noquote() << name << QStringLiteral("改建类型：%1").arg(assignment.type)
                       << (privateValue ? QStringLiteral("-") : assignment.value);
}

bool DKManager::checkMacroIsBind(int number, QList<int> numbers)
{
    // Looks through both layers of the profiles with this number. A binding counts when its type
    // is FeatureMacro and its trimmed value parses as a listed number: " 7 " matches 7, while text
    // such as "abc" fails the parse and is passed over. An empty list gives false.
    bool bound = false;
    for (const DeviceConfig &config : qAsConst(device.configs)) {
        if (config.index != number)
            continue;
        for (const QMap<int, KeyAssignment> *set : {&config.keySet, &config.fnSet}) {
            for (const KeyAssignment &a : *set) {
                bool ok = false;
                const int n = a.value.trimmed().toInt(&ok);
                if (a.type == FeatureMacro && ok && numbers.contains(n))
                    bound = true;
            }
        }
    }
    qDebug().noquote() << "checkMacroIsBind" << (bound ? "true" : "false");
    return bound;
}

void DKManager::onMacroChanged(QList<int> edList)
{
    qDebug().noquote() << "onMacroChanged";
    // Two independent decisions follow. This check governs sending the macros, and the one below
    // looks at the profile held in MR1 and governs the on-board write. Either can happen without
    // the other.
    if (checkMacroIsBind(edList))
        sendMacros();
    // The slot model takes no part in the single-profile write, and an mr1 of 0 counts as no held
    // profile.
    if (keysInSlots() || device.mr1 == 0)
        return;
    if (checkMacroIsBind(device.mr1, edList)) {
        onboardWriteRunning = true;
        startOnboardWrite();
    }
}
