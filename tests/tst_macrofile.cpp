// The macro file and the single-macro export, in the current layout and the
// older one whose pauses were items of their own.

#include "quortest.h"
#include "settingstest.h"
#include "recorddump.h"
#include "xmltree.h"

#include "core/settingsxml.h"

namespace {

// Names a file in the folder that init() deletes, so a path built here points at nothing until the
// test writes it.
QString path(const QString &name)
{
    return dataPath + QStringLiteral("/xml/") + name;
}

// Takes its arguments in the order the file writes an item's attributes: delay, type, name,
// keyCode, state, tag. Delay, key code and tag are all integers, so swapped arguments would still
// compile.
MacroEvent ev(int delay, const char *type, const char *name, int keyCode, const char *state, int tag)
{
    MacroEvent e;
    e.delay = delay;
    e.type = QString::fromUtf8(type);
    e.name = QString::fromUtf8(name);
    e.keyCode = keyCode;
    e.state = QString::fromUtf8(state);
    e.tag = tag;
    return e;
}

// Picks values that a careless writer would lose: XML special characters and a non-ASCII letter in
// a name, a delay of 60000, a macro without events, a negative index and an empty name. The
// indexes run 3, 1, -2, so a reader or writer that sorted the list would be noticed.
QList<Macro> sampleMacros()
{
    Macro copy{3, QStringLiteral("Copy & \"paste\" <ä>"),
               {ev(0, "key", "Left Ctrl", 162, "down", 0), ev(15, "key", "C", 67, "down", 1),
                ev(20, "key", "C", 67, "up", 1), ev(60000, "key", "Left Ctrl", 162, "up", 0)}};
    Macro empty{1, QStringLiteral("Macro1"), {}};
    Macro click{-2, QString(), {ev(5, "mouse", "Left", 240, "down", 0), ev(5, "mouse", "Left", 240, "up", 0)}};
    return {copy, empty, click};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The class has Q_OBJECT and lives in a .cpp file, so the .moc include at
// the end is required.
class TestMacroFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init() before each test and again before each data row, so a file written
        // by one row cannot be read by the next. The folder itself goes too, which means the
        // writers under test have to create it.
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
    }

    void macroFileRoundTrip()
    {
        const QList<Macro> macros = sampleMacros();
        const QString file = path(QStringLiteral("quor_macro.xml"));
        QVERIFY(SettingsXml::writeMacros(macros, file));
        // Both sides go through the same dump, so the comparison covers the order of macros and
        // events as well as their values.
        QCOMPARE(RecordDump::macros(SettingsXml::readMacroFile(file)), RecordDump::macros(macros));

        // Checked on the raw bytes, because a parsed tree would not show the XML declaration, the
        // line breaks or the four-space indent.
        QVERIFY(SettingsTest::readFile(file).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters>\n    <macro"));
        const XmlTree::Node tree = XmlTree::fromFile(file);
        // The macro file's root carries no alias, unlike the root of a single-macro export.
        QVERIFY(tree.attributes.isEmpty());
        QCOMPARE(tree.children.size(), 3);
        // The third sample macro: its index of -2 and its empty name must be written as
        // attributes, not dropped.
        QUOR_COMPARE_XML(tree.children.at(2), XmlTree::fromString(QStringLiteral(
            "<macro index='-2' name=''><item delay='5' type='mouse' name='Left' keyCode='240' state='down' tag='0'/>"
            "<item delay='5' type='mouse' name='Left' keyCode='240' state='up' tag='0'/></macro>")));
        QUOR_COMPARE_XML(tree.children.at(1), XmlTree::fromString(QStringLiteral("<macro index='1' name='Macro1'/>")));

        // Saving an empty list succeeds and reads back as empty. A file that does not exist gives
        // the same empty list, so a caller cannot tell the two apart from the result.
        QVERIFY(SettingsXml::writeMacros({}, file));
        QVERIFY(SettingsXml::readMacroFile(file).isEmpty());
        QVERIFY(SettingsXml::readMacroFile(path(QStringLiteral("missing.xml"))).isEmpty());
    }

    void macroFileReadsAnyTagAndMissingNumbersAsZero()
    {
        const QString file = path(QStringLiteral("quor_macro.xml"));
        // The index 'x' is not a number, and the event has no delay, name, keyCode or tag. The
        // tags list, m and e differ from those the writer uses, so elements have to be found by
        // their depth.
        QVERIFY(SettingsTest::writeFile(file, "<list><m index='x' name='a'><e type='key' state='up'/></m><macro/></list>"));
        const QList<Macro> read = SettingsXml::readMacroFile(file);
        // The bare second element counts as a macro too, although it has neither attributes nor
        // events.
        QCOMPARE(read.size(), 2);
        QCOMPARE(RecordDump::macro(read.at(0)),
                 RecordDump::macro(Macro{0, QStringLiteral("a"), {ev(0, "key", "", 0, "up", 0)}}));
    }

    void exportAndImport()
    {
        const Macro macro = sampleMacros().first();
        const QString file = path(QStringLiteral("copy.tm"));
        QVERIFY(SettingsXml::exportMacros(macro, file));
        const XmlTree::Node tree = XmlTree::fromFile(file);
        QCOMPARE(tree.tag, QStringLiteral("Parameters"));
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // between the arguments of the QCOMPARE macro.
        QCOMPARE(tree.attributes, (QMap<QString, QString>{{QStringLiteral("alias"), QStringLiteral("quor")}}));
        QCOMPARE(tree.children.size(), 1);
        QCOMPARE(tree.children.at(0).tag, QStringLiteral("macro"));
        QCOMPARE(RecordDump::macro(SettingsXml::readMacros(file)), RecordDump::macro(macro));

        // Overwriting an export keeps nothing of the old macro.
        QVERIFY(SettingsXml::exportMacros(Macro{8, QStringLiteral("x"), {}}, file));
        // An export that appended would leave two children here, and the import, which takes the
        // first, would still return index 3.
        QCOMPARE(XmlTree::fromFile(file).children.size(), 1);
        QCOMPARE(SettingsXml::readMacros(file).index, 8);
    }

    // An index of -1 with no name and no events is the answer when there is no macro to read. A
    // macro element without an index reads as 0 instead, so the two cases stay distinct.
    void importReadsTheFirstElement_data()
    {
        QTest::addColumn<QByteArray>("content");   // empty: no file
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("missing file") << QByteArray() << RecordDump::macro(Macro{-1, {}, {}});
        QTest::newRow("empty root") << QByteArray("<Parameters alias='quor'/>") << RecordDump::macro(Macro{-1, {}, {}});
        QTest::newRow("not xml") << QByteArray("<Parameters") << RecordDump::macro(Macro{-1, {}, {}});
        // The root's tag, the alias value and the tags below it do not matter. The second child
        // with index 9 is ignored, because the import returns one macro.
        QTest::newRow("any alias, any tags")
            << QByteArray("<Root alias='other'><entry index='4' name='n'><e delay='3' type='key' name='A' keyCode='65' "
                          "state='down' tag='2'/></entry><macro index='9'/></Root>")
            << RecordDump::macro(Macro{4, QStringLiteral("n"), {ev(3, "key", "A", 65, "down", 2)}});
        QTest::newRow("no number reads 0")
            << QByteArray("<Parameters alias='quor'><macro name='n'/></Parameters>") << RecordDump::macro(Macro{0, "n", {}});
    }

    void importReadsTheFirstElement()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        const QString file = path(QStringLiteral("import.tm"));
        // The "missing file" row skips the write, and init() has already removed whatever an
        // earlier row left.
        if (!content.isEmpty())
            QVERIFY(SettingsTest::writeFile(file, content));
        QCOMPARE(RecordDump::macro(SettingsXml::readMacros(file)), expected);
    }

    // In this layout an item's value attribute holds the length of a pause or the down/up state of
    // a key or button. Items carry no tag, so the reader has to number the press/release pairs
    // itself.
    void olderLayout_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QStringList>("expected");
        const QString name = QStringLiteral("old");
        // The pauses of 10 and 20 add up to a delay of 30 on the press, and the 5 goes to the
        // release. Both events get tag 0 as the first pair.
        QTest::newRow("pauses fold into the next event")
            << QByteArray("<i type='delay' value='10'/><i type='delay' value='20'/><i type='key' name='A' keyCode='65' value='down'/>"
                          "<i type='delay' value='5'/><i type='key' name='A' keyCode='65' value='up'/>")
            << RecordDump::macro(Macro{7, name, {ev(30, "key", "A", 65, "down", 0), ev(5, "key", "A", 65, "up", 0)}});
        // No event follows to take this pause, so it remains an event of type "delay". Its length
        // sits in the state as "40", its own delay is 0, and it takes the next tag, 1.
        QTest::newRow("trailing pause stays")
            << QByteArray("<i type='key' name='A' keyCode='65' value='down'/><i type='delay' value='40'/>")
            << RecordDump::macro(Macro{7, name, {ev(0, "key", "A", 65, "down", 0), ev(0, "delay", "", 0, "40", 1)}});
        // A takes tag 0 and B takes tag 1. C's release finds no press and gets a fresh tag, 2,
        // while B's release still finds tag 1 past it.
        QTest::newRow("release without press")
            << QByteArray("<i type='key' name='A' keyCode='65' value='down'/><i type='key' name='B' keyCode='66' value='down'/>"
                          "<i type='key' name='C' keyCode='67' value='up'/><i type='key' name='B' keyCode='66' value='up'/>")
            << RecordDump::macro(Macro{7, name, {ev(0, "key", "A", 65, "down", 0), ev(0, "key", "B", 66, "down", 1),
                                                 ev(0, "key", "C", 67, "up", 2), ev(0, "key", "B", 66, "up", 1)}});
        // A press that has been released is closed, so the second click of the same button gets
        // tag 1 rather than joining pair 0. The pause value 'x' is not a number and adds 0.
        QTest::newRow("repeated key pairs in order")
            << QByteArray("<i type='mouse' name='Left' keyCode='232' value='down'/><i type='mouse' name='Left' keyCode='232' value='up'/>"
                          "<i type='delay' value='x'/><i type='mouse' name='Left' keyCode='232' value='down'/>"
                          "<i type='mouse' name='Left' keyCode='232' value='up'/>")
            << RecordDump::macro(Macro{7, name, {ev(0, "mouse", "Left", 232, "down", 0), ev(0, "mouse", "Left", 232, "up", 0),
                                                 ev(0, "mouse", "Left", 232, "down", 1), ev(0, "mouse", "Left", 232, "up", 1)}});
        QTest::newRow("no items") << QByteArray() << RecordDump::macro(Macro{7, name, {}});
    }

    void olderLayout()
    {
        QFETCH(QByteArray, items);
        QFETCH(QStringList, expected);
        const QString file = path(QStringLiteral("old.tm"));
        // The root has no alias here; index 7 and the name "old" are what the expected macros in
        // the rows repeat.
        QVERIFY(SettingsTest::writeFile(file, "<Parameters><macro index='7' name='old'>" + items + "</macro></Parameters>"));
        QCOMPARE(RecordDump::macro(SettingsXml::readMacros(file)), expected);
    }

    void olderLayoutFixture()
    {
        // The fixture holds the same events as the first row above, from a complete file: delays
        // of 30 and 5 on one pair with tag 0.
        const Macro m = SettingsXml::readMacros(QuorTest::fixture(QStringLiteral("settings/older_macro.tm")));
        QCOMPARE(RecordDump::macro(m), RecordDump::macro(Macro{12, QStringLiteral("Old macro"),
                                                               {ev(30, "key", "A", 65, "down", 0), ev(5, "key", "A", 65, "up", 0)}}));
    }

    // A long older-layout import is converted in one pass and cut at the
    // event limit of a macro; so are the other layouts.
    void longImportsStopAtTheEventLimit_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("older layout") << true;
        QTest::newRow("current layout") << false;
    }

    void longImportsStopAtTheEventLimit()
    {
        QFETCH(bool, older);
        QByteArray items;
        // Makes 4000 press/release pairs, 8000 items, cycling through the key codes 65, 66 and 67
        // so that the same key returns every third pair.
        for (int i = 0; i < 4000; ++i) {
            const QByteArray code = QByteArray::number(65 + i % 3);
            for (const char *state : {"down", "up"}) {
                items += older ? "<i type='key' name='K' keyCode='" + code + "' value='" + state + "'/>"
                               : "<item type='key' name='K' keyCode='" + code + "' state='" + state + "' tag='0'/>";
            }
        }
        const QString file = path(QStringLiteral("long.tm"));
        QVERIFY(SettingsTest::writeFile(file, QByteArray("<Parameters") + (older ? "" : " alias='quor'")
                                                  + "><macro index='7' name='long'>" + items + "</macro></Parameters>"));
        const Macro m = SettingsXml::readMacros(file);
        QCOMPARE(m.events.size(), MaxMacroEvents);
        // Pair number i fills events 2i and 2i + 1, so events 60 and 61 are the press and release
        // of pair 30. The current layout is left out because its items were all written with tag
        // 0.
        if (older) {
            // Still paired press by release.
            QCOMPARE(m.events.at(60).tag, 30);
            QCOMPARE(m.events.at(61).tag, 30);
            QCOMPARE(m.events.at(61).state, QStringLiteral("up"));
        }
        // Two macros of full length must be accepted by the writer. The next step replaces this
        // file, so the return value is what counts here.
        QVERIFY(SettingsXml::writeMacros({m, m}, path(QStringLiteral("quor_macro.xml"))));
        QVERIFY(SettingsTest::writeFile(path(QStringLiteral("quor_macro.xml")),
                                        "<Parameters><macro index='1'>" + items + "</macro></Parameters>"));
        // value(0) gives a default macro if the list came back empty, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(SettingsXml::readMacroFile(path(QStringLiteral("quor_macro.xml"))).value(0).events.size(),
                 MaxMacroEvents);
    }

    void failedSaveKeepsTheMacroFile()
    {
        const QString file = path(QStringLiteral("quor_macro.xml"));
        QVERIFY(SettingsXml::writeMacros(sampleMacros(), file));
        const QByteArray before = SettingsTest::readFile(file);
        // The hook runs before a save is committed, and returning false makes the save fail. It is
        // shared by the list writer and the export, and both are tried below.
        SettingsXml::beforeCommit = [](const QString &) { return false; };
        const bool written = SettingsXml::writeMacros({}, file);
        const bool exported = SettingsXml::exportMacros(Macro{}, file);
        // The hook is cleared before any check, since a failing QVERIFY returns at once and would
        // leave later tests unable to save.
        SettingsXml::beforeCommit = nullptr;
        QVERIFY(!written);
        QVERIFY(!exported);
        // The old bytes must survive both refused saves; a writer that truncated the file first
        // would fail here.
        QCOMPARE(SettingsTest::readFile(file), before);
        QCOMPARE(SettingsXml::readMacroFile(file).size(), 3);
    }
};

QUOR_TEST_MAIN(TestMacroFile)
#include "tst_macrofile.moc"
