// Profile export and import: the file written, the two layouts read back, and
// how an import joins the device's profiles and the macro list.

#include "quortest.h"
#include "settingstest.h"
#include "recorddump.h"
#include "xmltree.h"

#include "core/profileimport.h"
#include "core/settingsxml.h"

namespace {

// An empty name gives the exports folder itself, which init() relies on to delete everything the
// previous test wrote.
QString tempPath(const QString &name)
{
    return dataPath + QStringLiteral("/exports/") + name;
}

// Builds a key-down and key-up pair whose delay is ten times the number. The delay survives an
// import, while number and name are replaced, so a test can still tell where a macro came from: a
// delay of 50 means macro 5.
Macro makeMacro(int number, int keyCode = 65)
{
    Macro m;
    m.index = number;
    m.name = QStringLiteral("M%1").arg(number);
    MacroEvent down;
    down.delay = 10 * number;
    down.type = QStringLiteral("key");
    down.name = QStringLiteral("K");
    down.keyCode = keyCode;
    down.state = QStringLiteral("down");
    down.tag = 0;
    MacroEvent up = down;
    up.state = QStringLiteral("up");
    m.events = {down, up};
    return m;
}

// Binds a key, by default to a macro call, where the value is the macro's number written as text.
// With FeatureRemap the same text is not a macro number, and the tests use that to check that
// renumbering leaves it alone.
KeyAssignment call(int keyIndex, const QString &value, int type = FeatureMacro)
{
    return SettingsTest::assignment(keyTable.value(65), keyIndex, type, value, 1, 2);
}

// Numbers 1 and 2 are taken, so the next profile added becomes PROFILE3. The 21 by 7 layout gives
// the centre 10,3 where the reader derives it (half of each, rounded down), and lumera starts at 1
// so that its reset to 0 shows.
Device keyboard()
{
    Device d;
    d.name = QStringLiteral("kestro-q140");
    d.type = DeviceType::Keyboard;
    d.width = 21;
    d.height = 7;
    d.index = 1;
    d.lumera = 1;
    DeviceConfig first;
    first.index = 1;
    first.name = QStringLiteral("PROFILE1");
    DeviceConfig second;
    second.index = 2;
    second.name = QStringLiteral("PROFILE2");
    d.configs = {first, second};
    return d;
}

// QMap iterates in key order, so the values come out by ascending key index whatever the order of
// insertion.
QStringList values(const QMap<int, KeyAssignment> &layer)
{
    QStringList result;
    for (const KeyAssignment &a : layer)
        result << a.value;
    return result;
}

// Keeps the list order, so a comparison checks where new macros were put as well as how they were
// numbered.
QList<int> numbers(const QList<Macro> &macros)
{
    QList<int> result;
    for (const Macro &m : macros)
        result << m.index;
    return result;
}

} // namespace

class TestProfileImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Only the construction matters; the object is gone before the first test runs.
        SettingsXml xml;
        Q_UNUSED(xml)
    }

    // Qt Test calls this before every test function and every data row. The macro list is global
    // and the files outlive a row, so without this one row's macros or file would leak into the
    // next.
    void init()
    {
        macroList.clear();
        QDir(tempPath(QString())).removeRecursively();
    }

    void exportThenImportIntoTheSameDevice()
    {
        // Macro 5 stands ahead of 2 and 3, so list order can be told apart from numeric order in
        // the exported file.
        macroList = {makeMacro(1), makeMacro(5), makeMacro(2), makeMacro(3)};
        Device d = keyboard();
        DeviceConfig &current = d.configs[0];
        // The stops run from 0.9 down to 0.1 and the first has alpha 7: a reader that sorted them,
        // or a file that kept the alpha, would show up in the comparison below.
        current.light.ribbon = {{QColor(0, 0, 255, 7), 0.9f}, {QColor(255, 0, 0), 0.1f}};
        current.light.centerX = 4;
        // The macro calls on the two layers name 2, 5, 3 and again 2 and 5. Macro 1 is called by
        // no key, so it must be missing from the file.
        current.keySet.insert(10, call(10, QStringLiteral("2")));
        current.keySet.insert(11, call(11, QStringLiteral("5")));
        current.keySet.insert(12, call(12, QStringLiteral("2")));
        current.keySet.insert(13, call(13, QStringLiteral("5"), FeatureRemap));   // no macro call
        current.fnSet.insert(4, call(4, QStringLiteral("3")));                    // Fn layer only
        current.fnSet.insert(5, call(5, QStringLiteral("5")));                    // both layers
        const QString path = tempPath(QStringLiteral("work.tp"));
        QVERIFY(exportProfileFile(current, path));

        // The file carries the profile without its number and name, and the
        // macros either layer calls, each once, in macro-list order.
        const XmlTree::Node tree = XmlTree::fromFile(path);
        QCOMPARE(tree.tag, QStringLiteral("Parameters"));
        QCOMPARE(tree.attributes, (QMap<QString, QString>{{QStringLiteral("alias"), QStringLiteral("quor")}}));
        // One profile element and three macros. The repeated calls to 2 and 5 add no second copy.
        QCOMPARE(tree.children.size(), 4);
        QCOMPARE(tree.children.at(0).tag, QStringLiteral("config"));
        QVERIFY(tree.children.at(0).attributes.isEmpty());
        QCOMPARE(tree.children.at(0).children.size(), 8);
        QUOR_COMPARE_XML(tree.children.at(1), XmlTree::fromString(QStringLiteral(
            "<macro index='5' name='M5'><item delay='50' type='key' name='K' keyCode='65' state='down' tag='0'/>"
            "<item delay='50' type='key' name='K' keyCode='65' state='up' tag='0'/></macro>")));
        QCOMPARE(tree.children.at(2).attributes.value(QStringLiteral("index")), QStringLiteral("2"));
        QCOMPARE(tree.children.at(3).attributes.value(QStringLiteral("index")), QStringLiteral("3"));

        QVERIFY(importProfileFile(d, path, DeviceType::Keyboard));
        // The file holds macros 5, 2 and 3, and the device already uses 1, 2, 3 and 5. Each
        // incoming macro takes the lowest free number in file order: 5 becomes 4, 2 becomes 6 and
        // 3 becomes 7.
        QCOMPARE(numbers(macroList), QList<int>({1, 5, 2, 3, 4, 6, 7}));
        QCOMPARE(macroList.at(4).name, QStringLiteral("Macro4"));
        QCOMPARE(macroList.at(5).name, QStringLiteral("Macro6"));
        QCOMPARE(macroList.at(6).name, QStringLiteral("Macro7"));
        QCOMPARE(macroList.at(4).events.size(), 2);
        QCOMPARE(macroList.at(4).events.at(0).delay, 50);   // the copy of macro 5
        QCOMPARE(d.configs.size(), 3);
        // The imported profile becomes the current one, and lumera is cleared from the 1 that
        // keyboard() set.
        QCOMPARE(d.index, 3);
        QCOMPARE(d.lumera, 0);

        // The rest of the profile arrives as it was sent, stops in file order.
        DeviceConfig expected = current;
        expected.index = 3;
        expected.name = QStringLiteral("PROFILE3");
        // The colour is written without its alpha, so it returns opaque.
        expected.light.ribbon[0].color.setAlpha(255);
        // The calls follow the renumbering 5 to 4, 2 to 6 and 3 to 7. Key 13 is not adjusted here:
        // it is a remap, so its "5" must stay.
        expected.keySet[10].value = QStringLiteral("6");
        expected.keySet[11].value = QStringLiteral("4");
        expected.keySet[12].value = QStringLiteral("6");
        expected.fnSet[4].value = QStringLiteral("7");
        expected.fnSet[5].value = QStringLiteral("4");
        QCOMPARE(RecordDump::config(d.configs.at(2)), RecordDump::config(expected));

        // A second import of the same file adds its macros again.
        QVERIFY(importProfileFile(d, path, DeviceType::Keyboard));
        // Nothing is matched against macros already present: 5, 2 and 3 arrive once more, now as
        // 8, 9 and 10.
        QCOMPARE(numbers(macroList), QList<int>({1, 5, 2, 3, 4, 6, 7, 8, 9, 10}));
        QCOMPARE(d.configs.last().name, QStringLiteral("PROFILE4"));
    }

    void mergeRenumbersMacros_data()
    {
        // The first two columns are macro numbers. The call columns hold the values put on key
        // indexes 0, 1, 2 and so on, and the expected columns hold the same lists after the merge.
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<QList<int>>("imported");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("keyCalls");
        QTest::addColumn<QStringList>("fnCalls");
        QTest::addColumn<QList<int>>("expectedList");
        QTest::addColumn<QStringList>("expectedKeys");
        QTest::addColumn<QStringList>("expectedFn");
        const int kb = DeviceType::Keyboard;
        QTest::newRow("after the existing ones")
            << QList<int>{1, 2, 3} << QList<int>{1, 2} << kb << QStringList{"1", "2"} << QStringList{"2"}
            << QList<int>{1, 2, 3, 4, 5} << QStringList{"4", "5"} << QStringList{"5"};
        // Free numbers are 2, then 4 and 5, so 7 becomes 2, 8 becomes 4 and 9 becomes 5. The calls
        // "9" and "7" turn into "5" and "2".
        QTest::newRow("gaps filled first")
            << QList<int>{1, 3} << QList<int>{7, 8, 9} << kb << QStringList{"9", "7"} << QStringList{}
            << QList<int>{1, 3, 2, 4, 5} << QStringList{"5", "2"} << QStringList{};
        // Both macros are kept, as 1 and 2, but a call can point at one only: the second mapping
        // replaces the first, so "1" becomes "2".
        QTest::newRow("same old number twice: later wins")
            << QList<int>{} << QList<int>{1, 1} << kb << QStringList{"1"} << QStringList{}
            << QList<int>{1, 2} << QStringList{"2"} << QStringList{};
        // A call whose number has no macro in the file, or whose value is no number, becomes "0".
        // Left as it was, it could hit an unrelated macro on this device.
        QTest::newRow("call without macro in the file")
            << QList<int>{1} << QList<int>{1} << kb << QStringList{"9", "1", "x"} << QStringList{"4"}
            << QList<int>{1, 2} << QStringList{"0", "2", "0"} << QStringList{"0"};
        // Macro 1 becomes 2 and macro 3 keeps its number, because 3 is the next free one after 2.
        // The call to 8 finds no macro and becomes "0".
        QTest::newRow("mouse renumbers the Fn layer too")
            << QList<int>{1} << QList<int>{1, 3} << int(DeviceType::Mouse) << QStringList{"1"} << QStringList{"3", "1", "8"}
            << QList<int>{1, 2, 3} << QStringList{"2"} << QStringList{"3", "2", "0"};
        // No macro is added and the calls are left untouched, so "1" stays "1" instead of becoming
        // "0".
        QTest::newRow("headset drops the macros")
            << QList<int>{1} << QList<int>{1} << int(DeviceType::Handset) << QStringList{"1"} << QStringList{"1"}
            << QList<int>{1} << QStringList{"1"} << QStringList{"1"};
    }

    void mergeRenumbersMacros()
    {
        QFETCH(QList<int>, existing);
        QFETCH(QList<int>, imported);
        QFETCH(int, kind);
        QFETCH(QStringList, keyCalls);
        QFETCH(QStringList, fnCalls);
        QFETCH(QList<int>, expectedList);
        QFETCH(QStringList, expectedKeys);
        QFETCH(QStringList, expectedFn);

        for (int n : existing)
            macroList.append(makeMacro(n));
        QList<Macro> macros;
        for (int n : imported)
            macros.append(makeMacro(n));
        DeviceConfig config;
        // Number and name from the file must both be replaced by the device's next free ones, 3
        // and PROFILE3.
        config.index = 9;
        config.name = QStringLiteral("from file");
        for (int i = 0; i < keyCalls.size(); ++i)
            config.keySet.insert(i, call(i, keyCalls.at(i)));
        // Index 50 lies beyond the indexes the rows use, so this value comes last in values();
        // that is why "1" is appended to expectedKeys below.
        config.keySet.insert(50, call(50, QStringLiteral("1"), FeatureRemap));   // not a macro call
        for (int i = 0; i < fnCalls.size(); ++i)
            config.fnSet.insert(i, call(i, fnCalls.at(i)));

        Device d = keyboard();
        mergeImportedProfile(d, config, macros, DeviceType::Kind(kind));
        QCOMPARE(numbers(macroList), expectedList);
        // Starts behind the existing macros: only the added ones are renamed after their new
        // number.
        for (int i = existing.size(); i < macroList.size(); ++i)
            QCOMPARE(macroList.at(i).name, QStringLiteral("Macro%1").arg(macroList.at(i).index));
        const DeviceConfig &added = d.configs.last();
        QCOMPARE(added.index, 3);
        QCOMPARE(added.name, QStringLiteral("PROFILE3"));
        QCOMPARE(d.index, 3);
        QCOMPARE(values(added.keySet), expectedKeys + QStringList{QStringLiteral("1")});
        QCOMPARE(values(added.fnSet), expectedFn);
    }

    // The result is the lowest positive number not in use, whatever the order of the list: 1, 3, 2
    // gives 4; with -1 in place of 2 the gap at 2 is found; an empty list gives 1.
    void nextConfigIndexFillsGaps()
    {
        QList<DeviceConfig> configs{DeviceConfig(), DeviceConfig(), DeviceConfig()};
        configs[0].index = 1;
        configs[1].index = 3;
        configs[2].index = 2;
        QCOMPARE(nextConfigIndex(configs), 4);
        configs[2].index = -1;
        QCOMPARE(nextConfigIndex(configs), 2);
        QCOMPARE(nextConfigIndex({}), 1);
    }

    void olderLayoutImport()
    {
        macroList = {makeMacro(1), makeMacro(2)};
        Device d = keyboard();
        QVERIFY(importProfileFile(d, QuorTest::fixture(QStringLiteral("settings/older_profile.tp")), DeviceType::Keyboard));
        QCOMPARE(numbers(macroList), QList<int>({1, 2}));   // the older layout carries no macros

        DeviceConfig expected;
        expected.index = 3;
        expected.name = QStringLiteral("PROFILE3");
        // The 10 and 3 are the centre derived from the 21 by 7 layout.
        expected.light = {1, 3, 1, 1, 1, 3, 5, -1, 2, 10, 3, QStringLiteral("00ff00"), QStringLiteral("FF00000000FF"),
                          {{4, QColor(0, 0, 255)}, {9, QColor(0, 255, 0)}}, {}};
        expected.light2.mode = 1;
        expected.light2.brightness = 4;
        expected.light2.rgb = QStringLiteral("111111");
        // These two are set to 0 explicitly, since a DeviceConfig built in code does not have to
        // start with the values that a zone read from a file gets.
        expected.light2.speed = expected.light2.width = 0;
        expected.light3.mode = 2;
        expected.light3.brightness = 6;
        expected.light3.speed = expected.light3.width = 0;
        // Macro calls read from this layout end up as "0", because the macros they named do not
        // come along. The remap on key 11 keeps its value "66".
        expected.keySet.insert(10, call(10, QStringLiteral("0")));
        expected.keySet[10].mode = 1;
        expected.keySet[10].repeat = 1;
        KeyAssignment remap = call(11, QStringLiteral("66"), FeatureRemap);
        remap.key = keyTable.value(66);
        remap.mode = remap.repeat = 0;
        expected.keySet.insert(11, remap);
        KeyAssignment fn = call(3, QStringLiteral("0"));
        fn.key = keyTable.value(112);
        fn.mode = fn.repeat = 0;
        expected.fnSet.insert(3, fn);
        expected.dpiIndex = 1;
        expected.dpiLevels = {{0, 0, 800, 800, 0, QStringLiteral("FF0000")}};
        expected.highPitch = 2;
        expected.lowPitch = 0;
        expected.feature4 = 1;
        expected.reportRate = 3;
        QCOMPARE(RecordDump::config(d.configs.last()), RecordDump::config(expected));

        // Switched off in the older layout is power 1.
        QVERIFY(SettingsTest::writeFile(tempPath(QStringLiteral("off.tp")), "<Parameters><config><light power='1'/></config></Parameters>"));
        QVERIFY(importProfileFile(d, tempPath(QStringLiteral("off.tp")), DeviceType::Keyboard));
        // The meaning is inverted on reading: 1 in the file becomes 0 in the record.
        QCOMPARE(d.configs.last().light.power, 0);
    }

    // Counts in an imported file are bounded: a macro keeps at most its
    // event limit, and lists stop at a generous size.
    void importedCountsAreBounded()
    {
        QByteArray events;
        for (int i = 0; i < 100; ++i)
            events += "<item keyCode='65' state='" + QByteArray(i % 2 ? "up" : "down") + "'/>";
        QByteArray extraMacros;
        // Numbers start at 10 and the elements follow macro 4 in the file, so macros.first() below
        // is the one with the 100 events.
        for (int i = 0; i < 3000; ++i)
            extraMacros += "<macro index='" + QByteArray::number(i + 10) + "'/>";
        const QString path = tempPath(QStringLiteral("long.tp"));
        QVERIFY(SettingsTest::writeFile(path, "<Root alias='x'><macro index='4'>" + events + "</macro>" + extraMacros
                                                  + "<config index='5' name='N'><light>"
                                                  + QByteArray("<ribItem rgb='ff0000' point='0.5'/>").repeated(3000)
                                                  + "</light></config></Root>"));
        Device d = keyboard();
        QList<Macro> macros;
        bool found = false;
        const DeviceConfig c = SettingsXml::readProfile(d, path, macros, &found);
        QVERIFY(found);
        QCOMPARE(macros.first().events.size(), MaxMacroEvents);
        // The file holds 3001 macros and 3000 stops. Only the existence of a cap is checked, so
        // its exact value can change without touching this test.
        QVERIFY(macros.size() < 3001);
        QVERIFY(c.light.ribbon.size() < 3000);
    }

    void readLayoutChoice()
    {
        // Any non-empty alias marks the current layout: macros are read, the
        // centre stays unset, stops keep the file order; only the first profile counts.
        const QString path = tempPath(QStringLiteral("current.tp"));
        QVERIFY(SettingsTest::writeFile(path, "<Root alias='x'><macro index='4' name='m'><step keyCode='65' state='down'/></macro>"
                        "<config index='5' name='N'><light centerPoint='1'><ribItem rgb='ff0000' point='0.7'/>"
                        "<ribItem rgb='00ff00' point='0.1'/></light></config><config name='second'/>"
                        "<macro index='6'/></Root>"));
        Device d = keyboard();
        // The list already holds a macro, which shows that readProfile appends to what it is given
        // and does not renumber.
        QList<Macro> macros{makeMacro(1)};
        bool found = false;
        const DeviceConfig c = SettingsXml::readProfile(d, path, macros, &found);
        QVERIFY(found);
        // Macro 6 follows the second, ignored profile and is still read.
        QCOMPARE(numbers(macros), QList<int>({1, 4, 6}));
        // The event element is called step here and item in an exported file; both are accepted.
        QCOMPARE(macros.at(1).events.size(), 1);
        QCOMPARE(macros.at(1).events.at(0).tag, 0);   // missing numbers read 0
        QCOMPARE(c.index, 5);
        QCOMPARE(c.name, QStringLiteral("N"));
        QCOMPARE(QPoint(c.light.centerX, c.light.centerY), QPoint(0, 0));
        QCOMPARE(c.light.ribbon.size(), 2);
        QCOMPARE(c.light.ribbon.at(0).point, 0.7f);

        // Without an alias: the older layout, whose macros are not read.
        QVERIFY(SettingsTest::writeFile(path, "<Parameters alias=''><macro index='4'/><config index='5' name='N'><light/></config></Parameters>"));
        macros.clear();
        const DeviceConfig older = SettingsXml::readProfile(d, path, macros, &found);
        QVERIFY(found);
        QVERIFY(macros.isEmpty());
        QCOMPARE(older.index, -1);
        QCOMPARE(older.name, QStringLiteral("N"));
        QCOMPARE(QPoint(older.light.centerX, older.light.centerY), QPoint(10, 3));
    }

    void importWithoutProfileAddsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");   // empty: no file
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("not xml") << QByteArray("<Parameters alias='quor'><config>");
        QTest::newRow("macros but no profile")
            << QByteArray("<Parameters alias='quor'><macro index='1' name='m'/></Parameters>");
        QTest::newRow("older layout without profile") << QByteArray("<Parameters><light/></Parameters>");
    }

    void importWithoutProfileAddsNothing()
    {
        QFETCH(QByteArray, content);
        macroList = {makeMacro(1)};
        const QString path = tempPath(QStringLiteral("broken.tp"));
        // The empty row writes no file, and init() has already removed the one from the row
        // before.
        if (!content.isEmpty())
            QVERIFY(SettingsTest::writeFile(path, content));
        Device d = keyboard();
        // A full dump taken beforehand, so that a change to any dumped field of the device is
        // noticed, not just an added profile.
        const QStringList before = RecordDump::device(d);
        QVERIFY(!importProfileFile(d, path, DeviceType::Keyboard));
        QCOMPARE(RecordDump::device(d), before);
        QCOMPARE(numbers(macroList), QList<int>{1});
        // An empty path is refused by both functions through their return value.
        QVERIFY(!importProfileFile(d, QString(), DeviceType::Keyboard));
        QVERIFY(!exportProfileFile(d.configs.first(), QString()));
    }
};

QUOR_TEST_MAIN(TestProfileImport)
#include "tst_profileimport.moc"
