/*
 * Turns profile records into the bytes of key tables and macros, and cuts these into 65-byte
 * reports. A table is built in layers: a template or the layout's defaults come first, then
 * applyAssignments writes the profile's records over them. Each entry is found through entryOffset
 * and encoded by a function that may leave some bytes alone, so what an earlier layer wrote can
 * remain, and the order of the layers matters. Macros go from macroImage through macroStream to
 * either macroReports or the fixed block of onboardMacroBlock. The functions share no changing
 * state.
 */
#include "manager/keytables.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace KeyTables {

namespace {

constexpr unsigned char MacroKind = 0x04;
constexpr unsigned char Media = 0x03;
constexpr unsigned char MouseFn = 0x0B;
constexpr unsigned char Text = 0x0D;
constexpr unsigned char Launch = 0x0C;
constexpr unsigned char Profile = 0x0E;
constexpr unsigned char FnSwitch = 0x06;

// The eight modifier keys have the HID codes E0..E7.
constexpr int FirstModifier = 0xE0;
constexpr int LastModifier = 0xE7;
// An entry has three bytes after its kind, and report tables put one key into each, so a fourth
// key would land in the next entry.
constexpr int MaxCombinationKeys = 3;

bool isKeyboard(Layout layout)
{
    return layout == KeyboardReport || layout == KeyboardSlot;
}

bool isSlot(Layout layout)
{
    return layout == KeyboardSlot || layout == MouseSlot;
}

// Sets all four bytes and so wipes whatever default the entry held. Code that assigns single bytes
// instead keeps the rest on purpose of the layering.
void put(unsigned char *entry, unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3)
{
    entry[0] = b0;
    entry[1] = b1;
    entry[2] = b2;
    entry[3] = b3;
}

// The decimal value of a record; `ok` false when it is not a number.
int number(const QString &value, bool *ok = nullptr)
{
    // Text that is not a number gives 0, and callers that pass no `ok` go on with that 0.
    return value.trimmed().toInt(ok);
}

unsigned char low(int value)
{
    return static_cast<unsigned char>(value & 0xFF);
}

// Encodes up to three keys pressed together; a longer list leaves the entry unchanged. Report
// tables list the HID codes one by one, while slot tables fold the modifiers into one byte of bits
// and have room for one other key.
void encodeCombination(unsigned char *entry, const KeyAssignment &a, const Context &c)
{
    const QStringList parts = a.value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() > MaxCombinationKeys)
        return;
    // Report tables of mice take the default names, every other table the layout's.
    const KeyTable &names = c.layout == MouseReport ? *c.plainNames : *c.layoutNames;
    if (!isSlot(c.layout)) {
        entry[0] = 0x00;
        for (int j = 0; j < parts.size(); ++j)
            entry[1 + j] = low(hidCode(names, number(parts.at(j))));
        return;
    }
    // Each modifier sets the bit of its distance from E0. Keys with the codes E0, E1 and 06 give
    // 00 03 06 00. Of several ordinary keys the last one stays.
    unsigned char modifiers = 0;
    unsigned char key = 0;
    for (const QString &part : parts) {
        const int h = hidCode(names, number(part));
        if (h >= FirstModifier && h <= LastModifier)
            modifiers |= static_cast<unsigned char>(1u << (h - FirstModifier));
        else
            key = low(h);
    }
    put(entry, 0x00, modifiers, key, 0x00);
}

// The function number v is read differently by the two device kinds. On keyboards an unknown
// number, or the -1 of unreadable text, still sets the kind and clears byte 3; on mice it leaves
// the entry as it was.
void encodeMouseFunction(unsigned char *entry, int v, const KeyAssignment &a, const Context &c)
{
    if (isKeyboard(c.layout)) {
        switch (v) {
        case 0: put(entry, MouseFn, 0x00, 0x01, 0x00); break;
        case 1: put(entry, MouseFn, 0x00, 0x04, 0x00); break;
        case 2: put(entry, MouseFn, 0x00, 0x02, 0x00); break;
        case 3: put(entry, MouseFn, 0x00, 0x80, 0x00); break;
        case 4: put(entry, MouseFn, 0x01, 0x00, 0x00); break;
        default:
            entry[0] = MouseFn;
            entry[3] = 0x00;
            break;
        }
        return;
    }
    static const unsigned char buttons[7] = {0x01, 0x02, 0x03, 0x13, 0x14, 0x11, 0x12};
    // Functions 7 to 10 have a kind byte of their own instead of an operand. For button code 5,
    // function 8 in a slot's main table gives 10 00 05 00, and elsewhere 10 00 00 00.
    static const unsigned char dpiKinds[4] = {0x0F, 0x10, 0x11, 0x12};
    if (v >= 0 && v <= 6) {
        put(entry, MouseFn, 0x00, buttons[v], 0x00);
    } else if (v >= 7 && v <= 10) {
        // On-board main tables name the button in the DPI and sniper entries.
        const bool named = c.layout == MouseSlot && c.layer == MainLayer;
        put(entry, dpiKinds[v - 7], 0x00, named ? low(a.key.vkCode) : 0x00, 0x00);
    }
}

// Text, program and profile entries: report tables and Fn tables of mice write
// all four bytes, keyboard slot tables only the leading ones, a mouse slot's
// main table names the button in byte 2.
void encodeHostAction(unsigned char *entry, unsigned char kind, unsigned char operand, const KeyAssignment &a,
                      const Context &c)
{
    switch (c.layout) {
    case KeyboardSlot:
        entry[0] = kind;
        if (kind == Profile)
            entry[1] = operand;
        break;
    case MouseSlot:
        put(entry, kind, operand, c.layer == MainLayer ? low(a.key.vkCode) : 0x00, 0x00);
        break;
    default:
        put(entry, kind, operand, 0x00, 0x00);
        break;
    }
}

} // namespace

// The text in the row is read as hexadecimal, so "E0" gives 224. Text that does not parse and
// values outside 0 to FF give 0, the same answer as a missing row.
int hidCode(const KeyTable &names, int vkCode)
{
    const auto row = names.constFind(vkCode);
    if (row == names.constEnd())
        return 0;
    bool ok = false;
    const int code = row->hidCode.toInt(&ok, 16);
    return ok && code >= 0 && code <= 0xFF ? code : 0;
}

// Keyboard keys count from 0 and mouse buttons from 1: key 125 starts at byte 500, button 16 at
// byte 60, and button 0 has no entry. The offset fits the layout but not necessarily the caller's
// array, so callers compare it with the table size as well.
int entryOffset(Layout layout, int key)
{
    switch (layout) {
    case KeyboardReport:
    case KeyboardSlot:
        return key >= 0 && key < KeyboardEntries ? key * EntryBytes : -1;
    case MouseReport:
        return key >= 1 && key <= MouseReportButtons ? (key - 1) * EntryBytes : -1;
    case MouseSlot:
        return key >= 1 && key <= MouseSlotButtons ? (key - 1) * EntryBytes : -1;
    }
    return -1;
}

// Code 402, for example, puts 03 into byte 0 and B7 into byte 2. Bytes that a code does not name
// keep their content, so the entry should arrive zeroed.
void encodeSpecialKey(unsigned char *entry, int code, bool slot)
{
    static const unsigned char media[7] = {0xB6, 0xCD, 0xB7, 0xB5, 0xE9, 0xEA, 0xE2};
    if (code >= 400 && code <= 406) {
        entry[0] = Media;
        entry[2] = media[code - 400];
        return;
    }
    switch (code) {
    case 500: entry[0] = 0x01; break;
    case 502:
    case 503:
    case 504:
        // The codes 502 to 504 carry their operand in the last digit: 503 becomes 0E 03.
        entry[0] = Profile;
        entry[1] = low(code - 500);
        break;
    case WinLockCode: entry[0] = 0x07; break;
    default:
        if (!slot)
            break;
        // Slot and connection keys exist only in on-board tables.
        switch (code) {
        case 501: entry[0] = Profile; entry[1] = 0x01; break;
        case 505: entry[0] = 0x10; entry[1] = 0x01; break;
        case 506: entry[0] = 0x10; entry[1] = 0x01; entry[2] = 0x01; break;
        case 507: entry[0] = 0x10; break;
        case 508: entry[0] = 0x10; entry[1] = 0x02; break;
        default: break;
        }
        break;
    }
}

void encodeAssignment(unsigned char *entry, const KeyAssignment &a, const Context &c)
{
    bool ok = false;
    // A value that is not a number leaves v at 0, which is also a valid function number; kinds for
    // which the difference matters test `ok`.
    const int v = number(a.value, &ok);
    switch (a.type) {
    case FeatureMacro:
        put(entry, MacroKind, low(v), low(a.mode), low(a.repeat));
        break;
    case FeatureRemap: {
        // Keyboards look the key up in their layout variant, mice in the default names.
        const KeyTable &names = isKeyboard(c.layout) ? *c.layoutNames : *c.plainNames;
        put(entry, 0x00, 0x00, low(hidCode(names, v)), 0x00);
        break;
    }
    case FeatureCombination:
        encodeCombination(entry, a, c);
        break;
    case FeatureMedia:
        // mediaUsages has seven places, so any other number must stop here; the entry then keeps
        // its default.
        if (ok && v >= 0 && v <= 6)
            put(entry, Media, 0x00, low(c.mediaUsages[v]), 0x00);
        break;
    case FeatureMouse:
        // Unreadable text is passed as -1, since its 0 would otherwise select the first mouse
        // function.
        encodeMouseFunction(entry, ok ? v : -1, a, c);
        break;
    case FeatureText:
        encodeHostAction(entry, Text, 0x00, a, c);
        break;
    case FeatureLaunch:
        encodeHostAction(entry, Launch, 0x00, a, c);
        break;
    case FeatureDisable:
        put(entry, 0x00, 0x00, 0x00, 0x00);
        break;
    case FeatureProfile:
        encodeHostAction(entry, Profile, low(v), a, c);
        break;
    case FeatureFn:
        // Keyboard slots take the Fn entry in either layer. Report tables and mouse slots take it
        // in the main layer, and keyboards among them only when the device has an Fn layer; their
        // entry also names the key by its own HID code.
        if (c.layout == KeyboardSlot) {
            put(entry, 0x01, 0x00, 0x00, 0x00);
        } else if (c.layer == MainLayer) {
            if (!isKeyboard(c.layout)) {
                put(entry, FnSwitch, 0x00, 0x00, 0x00);
            } else if (c.hasFn) {
                bool hexOk = false;
                const int h = a.key.hidCode.toInt(&hexOk, 16);
                put(entry, FnSwitch, 0x00, hexOk ? low(h) : 0x00, 0x00);
            }
        }
        break;
    default:
        // The default, and kinds the program does not know, keep the entry.
        break;
    }
}

void applyAssignments(QByteArray &table, const QMap<int, KeyAssignment> &assignments, const Context &context)
{
    // data() gives the table its own copy of the bytes if they were shared. The pointer holds as
    // long as the table is not resized, which nothing in the loop does.
    auto *bytes = reinterpret_cast<unsigned char *>(table.data());
    for (const KeyAssignment &a : assignments) {
        // The place comes from the record's keyIndex, not from the map's key. If two records name
        // the same index, the later one writes over the earlier.
        const int offset = entryOffset(context.layout, a.keyIndex);
        if (offset < 0 || offset + EntryBytes > table.size())
            continue;
        encodeAssignment(bytes + offset, a, context);
    }
}

// Gives each key its layout function: the main code in the main layer, the Fn code in the Fn
// layer. Elements that are not keys, and codes without a row in `names`, leave their entry as it
// was. Ordinary codes fill only byte 2, so the kind 0 has to be in the table already.
void keyboardDefaults(QByteArray &table, const QList<KeyBtn> &keys, const KeyTable &names, Layer layer, bool slot)
{
    auto *bytes = reinterpret_cast<unsigned char *>(table.data());
    for (const KeyBtn &key : keys) {
        if (key.tag != QLatin1String("key"))
            continue;
        // Both keyboard layouts have the same offsets, so the slot layout serves report tables
        // too.
        const int offset = entryOffset(KeyboardSlot, key.index);
        if (offset < 0 || offset + EntryBytes > table.size())
            continue;
        const int code = layer == MainLayer ? key.vkCode : key.fnCode;
        if (!names.contains(code))
            continue;
        // Report tables keep the Win-lock key's own entry where its main code is Win lock.
        const bool plain = code < FirstSpecialCode
                           || (!slot && (layer == MainLayer ? code == WinLockCode : key.vkCode == WinLockCode));
        if (plain)
            bytes[offset + 2] = low(hidCode(names, code));
        else
            encodeSpecialKey(bytes + offset, code, slot);
    }
}

// An option counts only when it is exactly 1. With the first and third set, the result is 05.
unsigned char winLockBits(const DeviceConfig &config)
{
    return static_cast<unsigned char>((config.feature1 == 1 ? 0x01 : 0) | (config.feature2 == 1 ? 0x02 : 0)
                                      | (config.feature3 == 1 ? 0x04 : 0) | (config.feature4 == 1 ? 0x08 : 0));
}

QByteArray onboardButtonTemplate()
{
    QByteArray t(MouseTemplateButtons * EntryBytes, '\0');
    for (int n = 1; n <= MouseTemplateButtons; ++n) {
        t[(n - 1) * EntryBytes] = char(MouseFn);
        // Button 1 gets E8, button 4 EB and button 20 FB.
        t[(n - 1) * EntryBytes + 2] = char(0xE7 + n);
    }
    return t;
}

QByteArray reportButtonTemplate()
{
    // Kind and operand of buttons 1 to 12, which follow no formula. From button 13 on the operand
    // counts up from 0D, reaching 14 at button 20.
    static const unsigned char first[12][2] = {{0x0B, 0x01}, {0x0B, 0x02}, {0x0B, 0x03}, {0x0B, 0x04},
                                               {0x0B, 0x05}, {0x0F, 0x00}, {0x0B, 0x07}, {0x0B, 0x08},
                                               {0x10, 0x00}, {0x11, 0x00}, {0x0B, 0x05}, {0x0B, 0x04}};
    QByteArray t(MouseTemplateButtons * EntryBytes, '\0');
    for (int n = 1; n <= MouseTemplateButtons; ++n) {
        const int at = (n - 1) * EntryBytes;
        if (n <= 12) {
            t[at] = char(first[n - 1][0]);
            t[at + 2] = char(first[n - 1][1]);
        } else {
            t[at] = char(MouseFn);
            t[at + 2] = char(0x0D + n - 13);
        }
    }
    return t;
}

// Puts the layout's default function over a table that is already filled. Functions 4 and 5
// replace the whole entry, 6, 9 and 10 change only its kind and keep the operands, and other
// numbers change nothing.
void mouseButtonDefaults(QByteArray &table, const QList<KeyBtn> &keys)
{
    auto *bytes = reinterpret_cast<unsigned char *>(table.data());
    for (const KeyBtn &key : keys) {
        if (key.tag != QLatin1String("key"))
            continue;
        const int offset = entryOffset(MouseSlot, key.index);
        if (offset < 0 || offset + EntryBytes > table.size())
            continue;
        unsigned char *entry = bytes + offset;
        switch (key.mDef) {
        case 4: put(entry, MouseFn, 0x00, 0xEB, 0x00); break;
        case 5: put(entry, MouseFn, 0x00, 0xEC, 0x00); break;
        case 6: entry[0] = 0x0F; break;
        case 9: entry[0] = 0x10; break;
        case 10: entry[0] = 0x11; break;
        default: break;
        }
    }
}

namespace {

constexpr int ReportSize = 65;
// Sixty bytes are fifteen whole entries. In macro reports, whose data starts at byte 5, they fill
// the 65 bytes to the end.
constexpr int TableChunk = 60;

QByteArray tableReport(unsigned char kind, int n, const QByteArray &source, int from)
{
    QByteArray r(ReportSize, '\0');
    r[0] = 0x02;
    r[1] = char(kind);
    r[2] = char(low(n));
    // Past the end of the source the count drops to 0, so the report still goes out whole, with
    // zeros for the missing bytes.
    const int count = std::max(0, std::min<int>(TableChunk, source.size() - from));
    if (count > 0)
        std::memcpy(r.data() + 3, source.constData() + from, size_t(count));
    return r;
}

void appendTable(QList<Report> &reports, const QByteArray &table, int firstNumber)
{
    // Rounds up: 504 bytes need eight full reports and a ninth with 24 bytes. A shorter table
    // still gives nine, so the Fn table's numbers can start at 9.
    const int count = (KeyboardReportTableBytes + TableChunk - 1) / TableChunk;   // 9
    const QByteArray bytes = table.left(KeyboardReportTableBytes);
    for (int i = 0; i < count; ++i)
        reports.append({tableReport(0x01, firstNumber + i, bytes, i * TableChunk), i == count - 1});
}

} // namespace

QList<Report> keyboardTableReports(const QByteArray &mainTable, const QByteArray *fnTable)
{
    QList<Report> reports;
    appendTable(reports, mainTable, 0);
    if (fnTable)
        appendTable(reports, *fnTable, 9);
    return reports;
}

QList<Report> mouseTableReports(const QByteArray &mainTable, const QByteArray &fnTable)
{
    // The two tables follow each other without a gap, so the 128 bytes travel as 60, 60 and 8, and
    // the second report holds the end of the main table and the start of the Fn table. A main
    // table under 64 bytes would shift the Fn entries.
    const QByteArray joined = mainTable.left(MouseReportTableBytes) + fnTable.left(MouseReportTableBytes);
    QList<Report> reports;
    for (int i = 0; i * TableChunk < joined.size(); ++i)
        reports.append({tableReport(0x01, i, joined, i * TableChunk), false});
    return reports;
}

// Each event takes four bytes after the two of the head. Delays below 3 are raised to 3, and a
// delay of 300 is stored as 2C 01.
QByteArray macroImage(const Macro &macro, const KeyTable &names, bool keyboard, int maxEvents)
{
    const int n = maxEvents < 0 ? macro.events.size() : std::min<int>(macro.events.size(), maxEvents);
    if (n == 0)
        return QByteArray(2, '\0');
    QByteArray image(2 + 4 * n, '\0');
    image[0] = char(0x80);
    image[1] = char(0x73);
    for (int i = 0; i < n; ++i) {
        const MacroEvent &e = macro.events.at(i);
        const int delay = std::max(3, e.delay) & 0xFFFF;
        const int at = 4 * i + 2;
        image[at] = char(low(delay));
        image[at + 1] = char(low(delay >> 8));
        const bool down = e.state == QLatin1String("down");
        // An event that is neither down nor up keeps its delay, with state and code left zero, so
        // the events behind it stay in place.
        if (!down && e.state != QLatin1String("up"))
            continue;
        image[at + 2] = char(down ? 0x00 : 0x80);
        int code;
        if (e.type == QLatin1String("key"))
            code = hidCode(names, e.keyCode);
        else if (keyboard && e.keyCode >= 232 && e.keyCode <= 234)
            code = 0xF0 + (e.keyCode - 232);
        else
            code = e.keyCode;
        image[at + 3] = char(low(code));
    }
    return image;
}

QByteArray macroStream(const QByteArray &image)
{
    QByteArray stream;
    stream.reserve(image.size() + 4);
    stream.append(char(0x01)).append(char(0x00)).append(image).append(char(0x00)).append(char(0x00));
    return stream;
}

QList<QByteArray> macroReports(int number, const QByteArray &stream)
{
    QList<QByteArray> reports;
    // The division rounds down and the `<=` adds the report for the rest. A 127-event stream of
    // 514 bytes gives nine reports, the last with 34 bytes.
    for (int i = 0; i <= stream.size() / TableChunk; ++i) {
        QByteArray r(ReportSize, '\0');
        r[0] = 0x02;
        r[1] = 0x03;
        r[2] = char(low(number));
        r[3] = char(low(number >> 8));
        r[4] = char(low(i));
        const int count = std::min<int>(TableChunk, stream.size() - i * TableChunk);
        if (count > 0)
            std::memcpy(r.data() + 5, stream.constData() + i * TableChunk, size_t(count));
        reports.append(r);
    }
    return reports;
}

QByteArray onboardMacroBlock(const Macro &macro, const KeyTable &names, bool keyboard)
{
    QByteArray block(OnboardMacroBytes, '\0');
    // The closing 00 00 of a stream is part of the zero fill here.
    const QByteArray stream = macroStream(macroImage(macro, names, keyboard, MaxStoredMacroEvents));
    // At 127 events the stream is 514 bytes long, and the cut to 512 drops just its two closing
    // zeros. One event more would lose event data.
    std::memcpy(block.data(), stream.constData(), size_t(std::min<int>(stream.size(), OnboardMacroBytes)));
    return block;
}

} // namespace KeyTables
