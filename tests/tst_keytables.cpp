// Key entries and slot images by exact bytes: every assignment kind in the
// four table layouts, the layout's special codes in both flavours, the
// keyboard defaults, the mouse button templates and the slot trailers.

#include "quortest.h"

#include "core/settingsxml.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "manager/keytables.h"

using namespace KeyTables;

namespace {

// fromHex skips characters that are not hex digits, so the text may hold spaces between the bytes
// or not.
QByteArray hex(const QString &text)
{
    return QByteArray::fromHex(text.toLatin1());
}

// Upper case with single spaces is the form of every expected string in the rows, since the
// comparison is made on text. A failure then prints both sides as readable bytes.
QString hexOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// i counts entries, not bytes: with four-byte entries, entry 3 is bytes 12 to 15. mid() clamps at
// the end of the table, so an index past it gives a short or empty string and the comparison fails
// instead of reading outside.
QString entry(const QByteArray &table, int i)
{
    return hexOf(table.mid(i * EntryBytes, EntryBytes));
}

// hidCode is hex text, not a number: "14" here turns up as the byte 14 in an entry. The vkCode is
// decimal or hex in the source but is the number that assignment values refer to.
Key row(const char *name, int vk, const char *hid)
{
    Key k;
    k.name = QString::fromLatin1(name);
    k.vkCode = vk;
    k.hidCode = QString::fromLatin1(hid);
    return k;
}

// The layout's names give A the code 14, the default names 04: a row shows
// which map an encoding reads.
KeyTable layoutNames()
{
    return {{65, row("A", 65, "14")}, {162, row("Left Ctrl", 162, "E0")}, {160, row("Left Shift", 160, "E1")}};
}

// Differs from layoutNames() in A alone. The modifiers carry the same codes in both maps, so in a
// combination only the byte of A tells which map was read.
KeyTable plainNames()
{
    return {{65, row("A", 65, "04")}, {162, row("Left Ctrl", 162, "E0")}, {160, row("Left Shift", 160, "E1")}};
}

// A media assignment's value is the index into this table: value 0 gives 205, which is CD, and
// value 6 gives 226, which is E2. With seven elements, 7 is the first value that must be refused.
const int Usages[7] = {205, 183, 182, 181, 233, 234, 226};

// vk is the code on the main layer and fn the one on the Fn layer, where -1 means that the key has
// none. mDef matters to the mouse image only, and a tag other than "key" marks an element that
// must get no entry.
KeyBtn keyAt(int index, int vk, int fn = -1, int mDef = -1, const char *tag = "key")
{
    KeyBtn k;
    k.index = index;
    k.vkCode = vk;
    k.fnCode = fn;
    k.mDef = mDef;
    k.tag = QString::fromLatin1(tag);
    return k;
}

// The key is the same for all assignments, so its codes can be recognised in the output: 2D in an
// entry is its vkCode and 49 its hidCode. Neither can be mistaken for something taken from value.
KeyAssignment assigned(int keyIndex, int type, const QString &value, int mode = 0, int repeat = 0)
{
    KeyAssignment a;
    a.key = row("Insert", 0x2D, "49");
    a.keyIndex = keyIndex;
    a.type = type;
    a.value = value;
    a.mode = mode;
    a.repeat = repeat;
    return a;
}

// The keyboard fixture: plain keys, slot and Win-lock keys, a media key on
// the Fn layer, a lit element and a key outside every table.
QList<KeyBtn> keyboardLayout()
{
    // The entry a key fills follows from its index, not from its place in this list. The lit
    // element has code 66, which would encode as 05, so its empty entry shows that the tag keeps
    // it out.
    return {keyAt(0, 65, 66),     // A, Fn layer B
            keyAt(1, 501, 501),   // MR1 on both layers
            keyAt(2, 502, 400),   // MR2, Fn layer previous track
            keyAt(3, 162, 509),   // Left Ctrl, Fn layer Win lock
            keyAt(4, 509, 509),   // Win lock on both layers
            keyAt(5, 500),        // Fn
            keyAt(6, 1000, 999),  // no entry: Lock, and a code without a row
            keyAt(7, 66, 66, -1, "light"),
            keyAt(200, 65, 65)};
}

// The using-declaration gives the inherited member public access in the subclass. Manager must
// have a member of that name which a subclass may reach, or instantiating the template does not
// compile.
template <typename Manager>
class Open : public Manager
{
public:
    using Manager::onboardButtonTemplate;
};

} // namespace

// The tests climb from one entry to whole images: encodeAssignment() on four bytes,
// encodeSpecialKey() and keyboardDefaults() on a table, then buildKeyTables(), which lays
// assignments over defaults and adds the trailers. A failure in an image test alone therefore
// points to placement or trailers rather than to the encoding of an entry.
class TestKeyTables : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others and skips them if it fails. The keyboard default
    // tests read the global keyTable, so without this step they would compare against an empty
    // map.
    void initTestCase()
    {
        SettingsXml xml;   // loads the key tables
        Q_UNUSED(xml)
        QVERIFY(!keyTable.isEmpty());
    }

    // An expected byte AA, BB, CC or DD means that the encoder must leave that byte alone. "0E 03
    // CC DD", for example, demands that only the first two bytes are written, which matters
    // because assignments are laid over default entries.
    void assignmentEntries_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("layer");
        QTest::addColumn<bool>("hasFn");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");   // from an entry AA BB CC DD

        // The columns are declared as int and Qt Test checks the type of each value streamed into
        // a row, so the enumerators are turned into int here and cast back in the test function.
        const int KR = KeyboardReport, KS = KeyboardSlot, MR = MouseReport, MS = MouseSlot;
        const int M = MainLayer, F = FnLayer;
        const QString same = QStringLiteral("AA BB CC DD");
        // Within this function the lambda hides the row() helper that builds a Key. The explicit
        // reference return type is needed, because plain auto would try to copy the QTestData.
        auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

        for (int layout : {KR, KS, MR, MS}) {
            QTest::addRow("macro 5 once x3, layout %d", layout) << layout << M << true << 1 << "5" << "04 05 01 03";
            // 300 is 0x12C, and the macro number has a single byte in the entry, so 2C remains.
            // The last two bytes are the mode 1 and the repeat 3 that the test function passes.
            QTest::addRow("macro 300 keeps one byte, layout %d", layout) << layout << F << true << 1 << "300" << "04 2C 01 03";
            QTest::addRow("media 6, layout %d", layout) << layout << M << true << 4 << "6" << "03 00 E2 00";
            QTest::addRow("media 0, layout %d", layout) << layout << M << true << 4 << "0" << "03 00 CD 00";
            QTest::addRow("media 7, layout %d", layout) << layout << M << true << 4 << "7" << same;
            QTest::addRow("media empty, layout %d", layout) << layout << M << true << 4 << "" << same;
            // Disabling writes four zero bytes over whatever was there, while a default
            // assignment, in the next row, leaves the entry as it was.
            QTest::addRow("disable, layout %d", layout) << layout << M << true << 8 << "0" << "00 00 00 00";
            QTest::addRow("default, layout %d", layout) << layout << M << true << 0 << "" << same;
            QTest::addRow("unknown kind, layout %d", layout) << layout << M << true << 11 << "1" << same;
        }

        // Remaps: keyboards by the layout's names, mice by the default ones.
        row("remap, keyboard report") << KR << M << true << 2 << "65" << "00 00 14 00";
        row("remap, keyboard slot") << KS << M << true << 2 << "65" << "00 00 14 00";
        row("remap, mouse report") << MR << M << true << 2 << "65" << "00 00 04 00";
        row("remap, mouse slot") << MS << M << true << 2 << "65" << "00 00 04 00";
        // A code that the map does not hold clears the entry. This differs from a media value
        // outside its table, which leaves the old bytes in place.
        row("remap without a row") << KR << M << true << 2 << "999" << "00 00 00 00";

        // Combinations.
        row("ctrl shift A, keyboard report") << KR << M << true << 3 << "162,160,65" << "00 E0 E1 14";
        // The report layouts list the codes of the keys in the order given. The slot layouts fold
        // the modifiers into one byte, 01 for Left Ctrl and 02 for Left Shift, so both give 03,
        // and the ordinary key moves to byte 2.
        row("ctrl shift A, keyboard slot") << KS << M << true << 3 << "162,160,65" << "00 03 14 00";
        row("ctrl shift A, mouse report") << MR << M << true << 3 << "162,160,65" << "00 E0 E1 04";
        // In a mouse slot table a combination takes A from the layout's names, 14, although a
        // single remap in the same table takes 04 from the default names.
        row("ctrl shift A, mouse slot by layout names") << MS << M << true << 3 << "162,160,65" << "00 03 14 00";
        row("two keys keep byte 3") << KR << M << true << 3 << "162,65" << "00 E0 14 DD";
        // With no ordinary key in the combination, byte 2 is written as 00 and does not keep its
        // earlier CC.
        row("modifiers only, slot") << KS << M << true << 3 << "162,160" << "00 03 00 00";
        // A report entry has room for three codes after the kind byte, and a longer list is
        // dropped whole rather than cut. The slot layout keeps the same limit.
        row("four keys are ignored") << KR << M << true << 3 << "162,160,65,65" << same;
        row("four keys are ignored, slot") << KS << M << true << 3 << "162,160,65,65" << same;

        // Mouse functions: the keyboard page's five, the mouse page's eleven.
        const char *keyboardMouse[] = {"0B 00 01 00", "0B 00 04 00", "0B 00 02 00", "0B 00 80 00", "0B 01 00 00"};
        // The value is the index into the array above. The order is not that of the bits, and
        // value 4 is the one that uses byte 1 instead of byte 2.
        for (int v = 0; v < 5; ++v) {
            QTest::addRow("keyboard mouse %d, report", v) << KR << M << true << 5 << QString::number(v) << keyboardMouse[v];
            QTest::addRow("keyboard mouse %d, slot", v) << KS << M << true << 5 << QString::number(v) << keyboardMouse[v];
        }
        // Value 7 has no keyboard mouse function, yet the kind byte and the last byte are still
        // written. Only the two middle bytes stay as they were.
        row("keyboard mouse 7 keeps bytes 1 and 2") << KR << M << true << 5 << "7" << "0B BB CC 00";
        const char *mouseButtons[] = {"0B 00 01 00", "0B 00 02 00", "0B 00 03 00", "0B 00 13 00",
                                      "0B 00 14 00", "0B 00 11 00", "0B 00 12 00"};
        for (int v = 0; v < 7; ++v) {
            QTest::addRow("mouse %d, report", v) << MR << M << true << 5 << QString::number(v) << mouseButtons[v];
            QTest::addRow("mouse %d, slot main", v) << MS << M << true << 5 << QString::number(v) << mouseButtons[v];
            QTest::addRow("mouse %d, slot Fn", v) << MS << F << true << 5 << QString::number(v) << mouseButtons[v];
        }
        const char *dpiKinds[] = {"0F", "10", "11", "12"};
        // Values 7 to 10 leave the 0B kind and choose a kind byte of their own: 9 - 7 = 2 gives
        // 11, for instance.
        for (int v = 7; v <= 10; ++v) {
            const QString k = QString::fromLatin1(dpiKinds[v - 7]);
            QTest::addRow("mouse %d, report", v) << MR << M << true << 5 << QString::number(v) << k + " 00 00 00";
            // Here byte 2 is the vkCode of the key being assigned, 0x2D in the fixture. The Fn
            // table of the same layout writes 00 there, as do the report tables.
            QTest::addRow("mouse %d, slot main names the button", v) << MS << M << true << 5 << QString::number(v) << k + " 00 2D 00";
            QTest::addRow("mouse %d, slot Fn", v) << MS << F << true << 5 << QString::number(v) << k + " 00 00 00";
        }
        row("mouse 11, report") << MR << M << true << 5 << "11" << same;
        row("mouse 11, slot") << MS << M << true << 5 << "11" << same;

        // Text, program and profile switch.
        for (int type : {6, 7}) {
            // The kind bytes run against the order of the types: 6 becomes 0D and 7 becomes 0C.
            // The value "x" never reaches the entry.
            const QString k = type == 6 ? "0D" : "0C";
            QTest::addRow("host kind %d, keyboard report", type) << KR << M << true << type << "x" << k + " 00 00 00";
            QTest::addRow("host kind %d, keyboard slot", type) << KS << M << true << type << "x" << k + " BB CC DD";
            QTest::addRow("host kind %d, mouse report", type) << MR << M << true << type << "x" << k + " 00 00 00";
            QTest::addRow("host kind %d, mouse slot main", type) << MS << M << true << type << "x" << k + " 00 2D 00";
            QTest::addRow("host kind %d, mouse slot Fn", type) << MS << F << true << type << "x" << k + " 00 00 00";
        }
        row("profile 3, keyboard report") << KR << M << true << 9 << "3" << "0E 03 00 00";
        row("profile 3, keyboard slot") << KS << M << true << 9 << "3" << "0E 03 CC DD";
        row("profile 3, mouse report") << MR << M << true << 9 << "3" << "0E 03 00 00";
        row("profile 3, mouse slot main") << MS << M << true << 9 << "3" << "0E 03 2D 00";
        row("profile 3, mouse slot Fn") << MS << F << true << 9 << "3" << "0E 03 00 00";

        // The Fn key.
        row("Fn, keyboard report with Fn layer") << KR << M << true << 10 << "500" << "06 00 49 00";
        // In the report layout the Fn key is written only to the main table and only if hasFn is
        // set. The 49 in the row before this one is the hidCode of the assigned key.
        row("Fn, keyboard report without Fn layer") << KR << M << false << 10 << "500" << same;
        row("Fn, keyboard report Fn table") << KR << F << true << 10 << "500" << same;
        // The keyboard slot tables write 01 on both layers, and the main row shows that hasFn
        // plays no part there.
        row("Fn, keyboard slot main") << KS << M << false << 10 << "500" << "01 00 00 00";
        row("Fn, keyboard slot Fn") << KS << F << true << 10 << "500" << "01 00 00 00";
        // Mice take the Fn key on the main layer even without hasFn, and their Fn table is left
        // unchanged in both layouts.
        row("Fn, mouse report main") << MR << M << false << 10 << "500" << "06 00 00 00";
        row("Fn, mouse report Fn") << MR << F << false << 10 << "500" << same;
        row("Fn, mouse slot main") << MS << M << false << 10 << "500" << "06 00 00 00";
        row("Fn, mouse slot Fn") << MS << F << false << 10 << "500" << same;
    }

    void assignmentEntries()
    {
        QFETCH(int, layout);
        QFETCH(int, layer);
        QFETCH(bool, hasFn);
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // The Context stores only the addresses of the maps, so they are named locals that live
        // until encodeAssignment() has returned.
        const KeyTable layoutMap = layoutNames();
        const KeyTable plainMap = plainNames();
        Context c;
        c.layout = Layout(layout);
        c.layer = Layer(layer);
        c.layoutNames = &layoutMap;
        c.plainNames = &plainMap;
        c.hasFn = hasFn;
        c.mediaUsages = Usages;
        QByteArray e = hex("AABBCCDD");
        // Mode 1 and repeat 3 go with every kind, not just with macros, so a kind that let them
        // slip into its entry would fail its row.
        encodeAssignment(reinterpret_cast<unsigned char *>(e.data()), assigned(1, type, value, 1, 3), c);
        QCOMPARE(hexOf(e), expected);
    }

    // The tables start out zeroed, so an expected run of zeros covers both a code that writes
    // nothing and one that writes zeros. MR1, the Bluetooth codes, 2.4G and USB have bytes in the
    // slot flavour only.
    void specialCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("slot");     // slot tables and every mouse table
        QTest::addColumn<QString>("report");   // keyboard report tables
        const QString none = QStringLiteral("00 00 00 00");
        QTest::newRow("400 previous") << 400 << "03 00 B6 00" << "03 00 B6 00";
        QTest::newRow("401 play") << 401 << "03 00 CD 00" << "03 00 CD 00";
        QTest::newRow("402 stop") << 402 << "03 00 B7 00" << "03 00 B7 00";
        QTest::newRow("403 next") << 403 << "03 00 B5 00" << "03 00 B5 00";
        QTest::newRow("404 volume up") << 404 << "03 00 E9 00" << "03 00 E9 00";
        QTest::newRow("405 volume down") << 405 << "03 00 EA 00" << "03 00 EA 00";
        QTest::newRow("406 mute") << 406 << "03 00 E2 00" << "03 00 E2 00";
        QTest::newRow("500 Fn") << 500 << "01 00 00 00" << "01 00 00 00";
        QTest::newRow("501 MR1") << 501 << "0E 01 00 00" << none;
        QTest::newRow("502 MR2") << 502 << "0E 02 00 00" << "0E 02 00 00";
        QTest::newRow("504 MR4") << 504 << "0E 04 00 00" << "0E 04 00 00";
        QTest::newRow("505 Bluetooth1") << 505 << "10 01 00 00" << none;
        QTest::newRow("506 Bluetooth2") << 506 << "10 01 01 00" << none;
        QTest::newRow("507 2.4G") << 507 << "10 00 00 00" << none;
        QTest::newRow("508 USB") << 508 << "10 02 00 00" << none;
        QTest::newRow("509 Win lock") << 509 << "07 00 00 00" << "07 00 00 00";
        QTest::newRow("1000 Lock") << 1000 << none << none;
    }

    void specialCodes()
    {
        QFETCH(int, code);
        QFETCH(QString, slot);
        QFETCH(QString, report);
        // Through both managers, at an offset into a table.
        DKManager keyboard;
        QByteArray slotTable(16, '\0');
        QByteArray reportTable(16, '\0');
        // The first two arguments are a byte offset and an entry index: 4 + 2 * 4 = 12, which is
        // entry 3 of the table. The mouse call below reaches the same place with offset 0 and
        // index 3. The last argument selects the slot flavour.
        keyboard.encodeSpecialKey(4, 2, code, slotTable, true);
        keyboard.encodeSpecialKey(4, 2, code, reportTable, false);
        QCOMPARE(entry(slotTable, 3), slot);
        QCOMPARE(entry(reportTable, 3), report);
        // The bytes in front of the target must still be zero, which catches a write that starts
        // too early.
        QCOMPARE(hexOf(slotTable.left(12)), hexOf(QByteArray(12, '\0')));
        DMManager mouse;
        QByteArray mouseTable(16, '\0');
        mouse.encodeSpecialKey(0, 3, code, mouseTable);
        QCOMPARE(entry(mouseTable, 3), slot);
        // Past the end: nothing written, nothing grown.
        keyboard.encodeSpecialKey(4, 3, code, slotTable, true);
        // Offset 4 with index 3 is byte 16, the first one beyond the table. QByteArray can grow
        // when written through some of its functions, so the size is checked.
        QCOMPARE(slotTable.size(), 16);
    }

    // Key 4 has Win lock on both layers and gets no entry in either report table, but key 3, with
    // Win lock on the Fn layer alone, gets 07. The slot tables give 07 to both. Keys without an Fn
    // code stay zero in the Fn tables.
    void keyboardDefaultEntries_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<bool>("slot");
        QTest::addColumn<QStringList>("expected");   // entries 0..7
        const QString z = QStringLiteral("00 00 00 00");
        QTest::newRow("report main") << int(MainLayer) << false
                                     << QStringList{"00 00 04 00", z, "0E 02 00 00", "00 00 E0 00", z, "01 00 00 00", z, z};
        QTest::newRow("report Fn") << int(FnLayer) << false
                                   << QStringList{"00 00 05 00", z, "03 00 B6 00", "07 00 00 00", z, z, z, z};
        QTest::newRow("slot main") << int(MainLayer) << true
                                   << QStringList{"00 00 04 00", "0E 01 00 00", "0E 02 00 00", "00 00 E0 00",
                                                  "07 00 00 00", "01 00 00 00", z, z};
        QTest::newRow("slot Fn") << int(FnLayer) << true
                                 << QStringList{"00 00 05 00", "0E 01 00 00", "03 00 B6 00", "07 00 00 00",
                                                "07 00 00 00", z, z, z};
    }

    void keyboardDefaultEntries()
    {
        QFETCH(int, layer);
        QFETCH(bool, slot);
        QFETCH(QStringList, expected);
        // The caller supplies the table at full size and zeroed; keyboardDefaults() fills entries
        // in and must not resize it.
        QByteArray table(slot ? KeyboardSlotTableBytes : KeyboardReportTableBytes, '\0');
        keyboardDefaults(table, keyboardLayout(), keyTable, Layer(layer), slot);
        QStringList entries;
        for (int i = 0; i < expected.size(); ++i)
            entries << entry(table, i);
        QCOMPARE(entries, expected);
        QCOMPARE(table.size(), slot ? KeyboardSlotTableBytes : KeyboardReportTableBytes);
        // Counting zeros over the whole remainder shows that the key with index 200 has written
        // nowhere.
        QCOMPARE(table.mid(expected.size() * EntryBytes).count('\0'), table.size() - expected.size() * EntryBytes);
    }

    // An empty key-name map gives no defaults and remaps to 00.
    void emptyKeyNamesGiveNoDefaults()
    {
        // Codes such as 501 and 509 stay empty here too, although encodeSpecialKey() takes no name
        // map and could encode them.
        QByteArray table(KeyboardSlotTableBytes, '\0');
        keyboardDefaults(table, keyboardLayout(), KeyTable(), MainLayer, true);
        QCOMPARE(table, QByteArray(KeyboardSlotTableBytes, '\0'));
    }

    // The image is the main table followed by the Fn table, 512 bytes each: 126 entries of four
    // bytes make 504, and the trailer takes the last eight. The text put in beforehand shows that
    // buildKeyTables() appends to the image.
    void keyboardSlotImage()
    {
        DKManager m;
        m.device.keys = keyboardLayout();
        DeviceConfig c;
        c.keySet.insert(0, assigned(0, 2, "66"));                           // A → B
        c.keySet.insert(125, assigned(125, 1, "7", 2, 1));                  // last entry
        c.keySet.insert(126, assigned(126, 8, "0"));                        // outside: ignored
        c.keySet.insert(-1, assigned(-1, 8, "0"));
        c.fnSet.insert(1, assigned(1, 9, "2"));                             // MR1 keeps its bytes 2, 3
        QByteArray image("head");
        m.buildKeyTables(c, image);
        QCOMPARE(image.size(), 4 + 1024);
        image.remove(0, 4);
        const QByteArray main = image.left(512);
        const QByteArray fn = image.mid(512);
        QCOMPARE(entry(main, 0), QStringLiteral("00 00 05 00"));
        QCOMPARE(entry(main, 1), QStringLiteral("0E 01 00 00"));
        // This is macro 7 with mode 2 and repeat 1, in the last entry before the trailer at byte
        // 504.
        QCOMPARE(entry(main, 125), QStringLiteral("04 07 02 01"));
        // Default options 0, 0, 0, 1: the Win-lock byte is 08.
        QCOMPARE(hexOf(main.mid(504)), QStringLiteral("08 00 00 00 00 00 00 00"));
        // The assignment replaces the default 0E 01 of this key. The profile kind writes two bytes
        // in this layout, so the other two come from the default entry.
        QCOMPARE(entry(fn, 1), QStringLiteral("0E 02 00 00"));
        QCOMPARE(hexOf(fn.mid(504)), QStringLiteral("00 00 00 00 78 56 34 12"));

        // Options 1, 1, 1, 0 give 07 and the defaults 0, 0, 0, 1 gave 08, so the fourth option is
        // bit 3 and the first three share bits 0 to 2.
        c.feature1 = 1;
        c.feature2 = 1;
        c.feature3 = 1;
        c.feature4 = 0;
        QByteArray second;
        m.buildKeyTables(c, second);
        QCOMPARE(int(quint8(second.at(504))), 0x07);
    }

    // Mouse keys count from 1, so the assignment for key 7 lands in entry 6. Each table has 20
    // entries of four bytes and a ten-byte trailer, 90 bytes, and the two tables together make
    // 180.
    void mouseSlotImage()
    {
        Open<DMManager> m;
        m.device.keys = {keyAt(1, 1, -1, 4), keyAt(2, 2, -1, 5), keyAt(3, 4, -1, 6), keyAt(4, 5, -1, 9),
                         keyAt(5, 6, -1, 10), keyAt(6, 6, -1, 1), keyAt(25, 65, -1, 4), keyAt(8, 65, -1, 4, "light")};
        DeviceConfig c;
        c.keySet.insert(7, assigned(7, 2, "65"));
        c.keySet.insert(21, assigned(21, 8, "0"));   // past the 20 buttons: ignored
        c.fnSet.insert(2, assigned(2, 1, "9", 0, 1));
        QByteArray image;
        m.buildKeyTables(c, image);
        QCOMPARE(image.size(), 180);
        const QByteArray main = image.left(90);
        const QByteArray fn = image.mid(90);
        // The template's third byte rises from E8 with the entry. An mDef of 4 or 5 replaces it
        // with EB or EC, while 6, 9 and 10 change the kind byte to 0F, 10 or 11 and keep it, as EA
        // in entry 2. Entry 7 is untouched because key 8 is a light.
        const QStringList first{"0B 00 EB 00", "0B 00 EC 00", "0F 00 EA 00", "10 00 EB 00", "11 00 EC 00",
                                "0B 00 ED 00", "00 00 04 00", "0B 00 EF 00"};
        for (int i = 0; i < first.size(); ++i)
            QCOMPARE(entry(main, i), first.at(i));
        QCOMPARE(entry(main, 19), QStringLiteral("0B 00 FB 00"));
        QCOMPARE(hexOf(main.mid(80)), hexOf(QByteArray(10, '\0')));
        QCOMPARE(entry(fn, 1), QStringLiteral("04 09 00 01"));
        // The Fn table has no button defaults. Its only nonzero bytes are the 04, 09 and 01 of the
        // one macro, so 77 of the 80 must be zero.
        QCOMPARE(fn.left(80).count('\0'), 80 - 3);
        QCOMPARE(hexOf(fn.mid(80)), QStringLiteral("00 00 00 00 00 00 78 56 34 12"));
    }

    void mouseTemplates()
    {
        const QByteArray onboard = onboardButtonTemplate();
        const QByteArray report = reportButtonTemplate();
        QCOMPARE(onboard.size(), 80);
        QCOMPARE(entry(onboard, 0), QStringLiteral("0B 00 E8 00"));
        QCOMPARE(entry(onboard, 19), QStringLiteral("0B 00 FB 00"));
        QStringList entries;
        for (int i = 0; i < 20; ++i)
            entries << entry(report, i);
        // Unlike the onboard template, this one is no plain count: entries 5, 8 and 9 have kinds
        // of their own, and entries 10 and 11 repeat the codes of entries 4 and 3.
        QCOMPARE(entries, (QStringList{"0B 00 01 00", "0B 00 02 00", "0B 00 03 00", "0B 00 04 00", "0B 00 05 00",
                                       "0F 00 00 00", "0B 00 07 00", "0B 00 08 00", "10 00 00 00", "11 00 00 00",
                                       "0B 00 05 00", "0B 00 04 00", "0B 00 0D 00", "0B 00 0E 00", "0B 00 0F 00",
                                       "0B 00 10 00", "0B 00 11 00", "0B 00 12 00", "0B 00 13 00", "0B 00 14 00"}));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the class definition.
QUOR_TEST_MAIN(TestKeyTables)
#include "tst_keytables.moc"
