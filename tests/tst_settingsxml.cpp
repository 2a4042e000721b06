// The settings module's own services: colour texts, key tables, documents,
// macro tags, the user-gradient file and the atomic writing procedure (a
// failed save says why; what a killed one left: tst_filewrite).

#include "quortest.h"
#include "logcapture.h"
#include "settingstest.h"
#include "xmltree.h"

#include "core/filewrite.h"
#include "core/settingsxml.h"

#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {

// A tag of -1 stands for an event without a tag, as the "untagged press" row below uses it.
MacroEvent macroEvent(int keyCode, const char *state, int tag)
{
    MacroEvent e;
    e.keyCode = keyCode;
    e.state = QString::fromLatin1(state);
    e.tag = tag;
    return e;
}

} // namespace

// Needed for the event lists in the macro table. The macro specialises a Qt template, so it has to
// stand outside the anonymous namespace.
Q_DECLARE_METATYPE(MacroEvent)

class TestSettingsXml : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The hook is static and outlives a test. interruptedSaveKeepsOldFile() installs a lambda
        // that refers to its local variables, so leaving it set would let a later save call into a
        // finished function, even after an early failure.
        SettingsXml::beforeCommit = nullptr;
    }

    void colourTexts()
    {
        QCOMPARE(SettingsXml::colorToHex(QColor(255, 0, 0)), QStringLiteral("ff0000"));
        QCOMPARE(SettingsXml::colorToHex(QColor(1, 2, 3)), QStringLiteral("010203"));
        // colorToHex() drops alpha without notice; colorToHexRgba() is the form that keeps it.
        QCOMPARE(SettingsXml::colorToHex(QColor(1, 2, 3, 4)), QStringLiteral("010203"));
        // An invalid colour is written like black, so the text cannot tell the two apart
        // afterwards.
        QCOMPARE(SettingsXml::colorToHex(QColor()), QStringLiteral("000000"));
        QCOMPARE(SettingsXml::colorToHexRgba(QColor(0, 0, 255)), QStringLiteral("0000ffff"));
        // Alpha comes last, as in RRGGBBAA, unlike the #AARRGGBB form of QColor's own names.
        QCOMPARE(SettingsXml::colorToHexRgba(QColor(0xab, 0x0c, 0xde, 0x80)), QStringLiteral("ab0cde80"));
        // Reading follows colorFromHex: six characters count, a sign is no colour.
        QCOMPARE(SettingsXml::hexToColor(QStringLiteral("FF00000000FF")).rgba(), QColor(255, 0, 0).rgba());
        // "-10000" also has six characters, and a plain number parser would accept it, so the sign
        // has to be refused explicitly.
        QVERIFY(!SettingsXml::hexToColor(QStringLiteral("-10000")).isValid());
    }

    // unpairedDownTag() gives the tag of the key's press that has no release yet, the key's last
    // tag if all are paired, and -1 if the key has no tagged press. nextMacroTag() looks at all
    // keys and gives the largest tag plus one.
    void macroTags_data()
    {
        QTest::addColumn<QList<MacroEvent>>("events");
        QTest::addColumn<int>("unpaired65");
        QTest::addColumn<int>("next");
        QTest::newRow("empty") << QList<MacroEvent>{} << -1 << 0;
        QTest::newRow("open press after a pair")
            << QList<MacroEvent>{macroEvent(65, "down", 0), macroEvent(65, "up", 0), macroEvent(65, "down", 1)} << 1 << 2;
        QTest::newRow("all paired gives the last") << QList<MacroEvent>{macroEvent(65, "down", 0), macroEvent(65, "up", 0)} << 0 << 1;
        // Key 65 is paired under tag 1, so 1 comes back although key 66 has an open press with tag
        // 7. The next tag does count that press: 7 + 1 = 8.
        QTest::newRow("other keys ignored")
            << QList<MacroEvent>{macroEvent(66, "down", 0), macroEvent(65, "down", 1), macroEvent(65, "up", 1), macroEvent(66, "down", 7)}
            << 1 << 8;
        // Tag -1 fits both rules: no tagged press is found, and -1 + 1 gives 0, the same start as
        // for an empty list.
        QTest::newRow("untagged press ignored") << QList<MacroEvent>{macroEvent(65, "down", -1)} << -1 << 0;
        // Tags 0 and 3 are in use; the free 1 and 2 are not filled, so the next is 4. Key 65 does
        // not occur, hence -1.
        QTest::newRow("largest tag plus one")
            << QList<MacroEvent>{macroEvent(1, "down", 0), macroEvent(1, "up", 0), macroEvent(2, "down", 3), macroEvent(2, "up", 3)} << -1 << 4;
    }

    void macroTags()
    {
        QFETCH(QList<MacroEvent>, events);
        QFETCH(int, unpaired65);
        QFETCH(int, next);
        QCOMPARE(SettingsXml::unpairedDownTag(events, 65), unpaired65);
        QCOMPARE(SettingsXml::nextMacroTag(events), next);
    }

    void keyTables()
    {
        // Starting from an empty global table shows that constructing SettingsXml fills it;
        // entries left from elsewhere cannot make up the count.
        keyTable.clear();
        SettingsXml first;
        SettingsXml second;   // every construction reloads; the tables stay the same
        Q_UNUSED(first)
        Q_UNUSED(second)
        QCOMPARE(keyTable.size(), 135);
        // The layout tables come with their first use.
        QCOMPARE(keyTableForVariant(LayoutUk).size(), 135);
        QCOMPARE(keyTableForVariant(LayoutDe).size(), 135);
        QCOMPARE(keyTableKr.keys(), keyTable.keys());
        // This table has no entries of its own, unlike the Korean one, which has the same keys as
        // the default table.
        QVERIFY(keyTableJp.isEmpty());
        QVERIFY(!keyTable.contains(16));   // commented-out rows are skipped
        // Spot checks from different parts of the table, so that a lost group of rows shows up by
        // its code.
        const int order[] = {65, 90, 48, 57, 144, 108, 96, 105, 27, 112, 123, 192, 226, 232, 243, 400, 406, 500, 509, 1000};
        for (int vk : order)
            QVERIFY2(keyTable.contains(vk), qPrintable(QString::number(vk)));
    }

    void keyRows_data()
    {
        // Variants are given as plain numbers and passed unchanged to keyTableForVariant().
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("vkCode");
        QTest::addColumn<QString>("row");   // name|scanCode|hidCode|value
        QTest::newRow("letter") << 0 << 65 << "A|30|04|A";
        QTest::newRow("digit legend") << 0 << 50 << "2|3|1F|2@";
        QTest::newRow("num enter") << 0 << 108 << "Num Enter|28|58|Enter";
        // Num Lock and Pause share scan code 69, so a scan code alone does not identify a key; the
        // hidCode, 53 against 48, does.
        QTest::newRow("num lock shares pause's scan") << 0 << 144 << "Num Lock|69|53|Num";
        QTest::newRow("pause") << 0 << 19 << "Pause|69|48|PB";
        QTest::newRow("print screen") << 0 << 44 << "Print Screen|55|46|PS";
        QTest::newRow("insert") << 0 << 45 << "Insert|82|49|Ins";
        // Right and left Ctrl both have scan code 29 and differ in their vkCode and in E4 against
        // E0.
        QTest::newRow("right ctrl") << 0 << 163 << "Right Ctrl|29|E4|Ctrl";
        QTest::newRow("left windows") << 0 << 91 << "Left Windows|91|E3|Win";
        QTest::newRow("left ctrl") << 0 << 162 << "Left Ctrl|29|E0|Ctrl";
        QTest::newRow("apostrophe") << 0 << 222 << "'|40|34|'\"";
        // An empty scan code reads as 0. The bars inside the name and the legend do no harm,
        // because the joined row is compared as a whole and never split again.
        QTest::newRow("non-us empty scan") << 0 << 226 << "\\||0|64|Non-US \\ and |";
        QTest::newRow("mouse button") << 0 << 243 << "Mouse Btn12|0|F3|Mouse Btn12";
        QTest::newRow("media") << 0 << 400 << "media3|0|0|Prev Track";
        QTest::newRow("slot") << 0 << 501 << "MR|0|0|MR1";
        QTest::newRow("lock") << 0 << 1000 << "Lock|0|0|Lock";
        // QtTest reads these literals as UTF-8, so this source file must stay in that encoding for
        // £, ¬ and ß to match.
        QTest::newRow("uk pound") << 1 << 51 << "3|4|20|3£";
        QTest::newRow("uk hash") << 1 << 220 << "#|43|32|#~";
        QTest::newRow("uk non-us") << 1 << 226 << "\\|86|64|\\|";
        QTest::newRow("uk grave") << 1 << 192 << "`|41|35|`¬¦";
        QTest::newRow("uk lock") << 1 << 1000 << "LOCK|0|0|LOCK";
        // On this layout name and legend are crossed: code 89 is named Z with the legend Y, and
        // code 90 the other way round. Exchanging only one of the two fields would break both
        // rows.
        QTest::newRow("de y carries z's name") << 4 << 89 << "Z|21|1C|Y";
        QTest::newRow("de z carries y's name") << 4 << 90 << "Y|44|1D|Z";
        QTest::newRow("de page up") << 4 << 33 << "Bild↑|73|4B|Bild↑";
        // The name is the German Strg while the legend stays Ctrl, so the two fields have to be
        // read separately.
        QTest::newRow("de ctrl legend kept") << 4 << 162 << "Strg|29|E0|Ctrl";
        QTest::newRow("de sharp s") << 4 << 189 << "ß|12|2D|ß?\\";
        QTest::newRow("de less") << 4 << 226 << "<|86|64|<>|";
        QTest::newRow("de umlaut") << 4 << 219 << "Ü|26|2F|Ü";
        QTest::newRow("de seven") << 4 << 55 << "7|8|24|7/{";
        QTest::newRow("korean is the default") << 2 << 162 << "Left Ctrl|29|E0|Ctrl";
    }

    void keyRows()
    {
        QFETCH(int, variant);
        QFETCH(int, vkCode);
        QFETCH(QString, row);
        // Constructing the object loads the key tables that the lookup below relies on.
        SettingsXml xml;
        Q_UNUSED(xml)
        const KeyTable &table = keyTableForVariant(variant);
        // Checked first because value() returns an empty Key for a missing code, which would fail
        // further down with a less telling message.
        QVERIFY(table.contains(vkCode));
        const Key key = table.value(vkCode);
        QCOMPARE(key.vkCode, vkCode);
        QCOMPARE(QStringList({key.name, QString::number(key.scanCode), key.hidCode, key.value}).join('|'), row);
    }

    void readKeyTableTakesAnyTagAndKeepsEntries()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keys.xml"));
        // Two tag names, one commented-out key, one empty scan code and one that is no number.
        // Both elements must be taken whatever their tag, the comment skipped, and both scan codes
        // read as 0.
        QVERIFY(SettingsTest::writeFile(path, "<keyboard><key name='A' vkCode='65' scanCode='' hidCode='04' value='a'/>"
                        "<!-- <key vkCode='66'/> --><row name='C' vkCode='67' scanCode='x' hidCode='06' value='c'/></keyboard>"));
        KeyTable table;
        Key kept;
        kept.name = QStringLiteral("kept");
        // Code 1 is not in the file. It must still be there afterwards, since reading adds to the
        // table and does not clear it.
        table.insert(1, kept);
        SettingsXml::readKeyTable(table, path);
        QCOMPARE(table.keys(), QList<int>({1, 65, 67}));
        QCOMPARE(table.value(65).scanCode, 0);
        QCOMPARE(table.value(67).scanCode, 0);
        QCOMPARE(table.value(67).name, QStringLiteral("C"));
    }

    void documents()
    {
        QTemporaryDir dir;
        // A missing file gives nothing but its folder, so a later write succeeds.
        const QString missing = dir.filePath(QStringLiteral("a/b/missing.xml"));
        // Looking for the missing file creates a/b as a side effect, but not the file itself.
        QVERIFY(SettingsXml::rootElement(missing).isNull());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a/b"))).isDir());
        QVERIFY(!QFile::exists(missing));

        const QString plain = dir.filePath(QStringLiteral("plain.xml"));
        QVERIFY(SettingsTest::writeFile(plain, "<?xml version=\"1.0\"?><list x=\"1\"><row/></list>"));
        QCOMPARE(SettingsXml::rootElement(plain).attribute(QStringLiteral("x")), QStringLiteral("1"));
        // Plain XML is no Base64 document.
        QVERIFY(SettingsXml::rootElementBase64(plain).isNull());

        const QString encoded = dir.filePath(QStringLiteral("encoded.tml"));
        // The line break inside the encoded text must not disturb decoding.
        QVERIFY(SettingsTest::writeFile(encoded, QByteArray("<list x=\"2\"><row/></list>").toBase64().insert(8, "\r\n")));
        QCOMPARE(SettingsXml::rootElementBase64(encoded).attribute(QStringLiteral("x")), QStringLiteral("2"));

        const QString broken = dir.filePath(QStringLiteral("broken.xml"));
        // The row element is never closed. A parse error yields a null root, not the part read up
        // to there.
        QVERIFY(SettingsTest::writeFile(broken, "<list><row></list>"));
        QVERIFY(SettingsXml::rootElement(broken).isNull());
        QVERIFY(SettingsXml::openDocument(broken, false).documentElement().isNull());

        // Null elements read as empty.
        QVERIFY(SettingsXml::rootElement(broken).firstChildElement().isNull());
        // Callers can therefore chain calls on a failed document without testing for null first.
        QCOMPARE(SettingsXml::rootElement(broken).attribute(QStringLiteral("x")), QString());
        // Resources read like files.
        QCOMPARE(SettingsXml::rootElement(QStringLiteral(":/xml/key.xml")).tagName(), QStringLiteral("keyboard"));
    }

    void userGradients()
    {
        QTemporaryDir dir;
        // The xml folder does not exist yet; the first write has to create it.
        const QString path = dir.filePath(QStringLiteral("xml/quor_ribbon.xml"));
        // The third point has no exact decimal form and is written with six significant digits as
        // 0.333333. The second stop's alpha of 128 appears as the final 80.
        const QList<RibbonItem> keyboard{{QColor(255, 0, 0), 0.0f}, {QColor(0, 0, 255, 128), 1.0f / 3}, {QColor(0, 255, 0), 1.0f}};
        QVERIFY(SettingsXml::writeRibbon(keyboard, QStringLiteral("keyboard"), path));
        QVERIFY(SettingsTest::readFile(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QUOR_COMPARE_XML(XmlTree::fromFile(path), XmlTree::fromString(QStringLiteral(
            "<Parameters><keyboard>"
            "<ribItem rgb='ff0000ff' point='0'/><ribItem rgb='0000ff80' point='0.333333'/><ribItem rgb='00ff00ff' point='1'/>"
            "</keyboard></Parameters>")));

        // A second name keeps the first; the same name replaces its stops.
        QVERIFY(SettingsXml::writeRibbon({{QColor(1, 2, 3), 0.5f}}, QStringLiteral("mouse"), path));
        // The old three keyboard stops are dropped, not merged, and the expected tree lists the
        // new group after mouse. A very small point is written as 1e-05, so readers must accept
        // exponents.
        QVERIFY(SettingsXml::writeRibbon({{QColor(4, 5, 6), 0.00001f}}, QStringLiteral("keyboard"), path));
        QUOR_COMPARE_XML(XmlTree::fromFile(path), XmlTree::fromString(QStringLiteral(
            "<Parameters><mouse><ribItem rgb='010203ff' point='0.5'/></mouse>"
            "<keyboard><ribItem rgb='040506ff' point='1e-05'/></keyboard></Parameters>")));
    }

    // Content that does not parse does not block saving: a new Parameters root replaces it and the
    // write succeeds.
    void gradientFileWithoutRootIsStartedAnew()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quor_ribbon.xml"));
        QVERIFY(SettingsTest::writeFile(path, "not xml at all"));
        QVERIFY(SettingsXml::writeRibbon({{QColor(1, 2, 3), 0.25f}}, QStringLiteral("lumera"), path));
        QUOR_COMPARE_XML(XmlTree::fromFile(path), XmlTree::fromString(QStringLiteral(
            "<Parameters><lumera><ribItem rgb='010203ff' point='0.25'/></lumera></Parameters>")));
    }

    void sortRibbonItems_data()
    {
        QTest::addColumn<QList<float>>("points");
        QTest::addColumn<QList<float>>("sorted");
        QTest::addColumn<QList<int>>("origin");   // file positions after sorting
        QTest::newRow("unsorted") << QList<float>{0.8f, 0.2f, 0.5f} << QList<float>{0.2f, 0.5f, 0.8f} << QList<int>{1, 2, 0};
        // Positions 0 and 2 share 0.5, and the result 3, 1, 0, 2 keeps 0 ahead of 2. A sort that
        // is not stable could exchange them, and with them the colours at that point.
        QTest::newRow("equal positions keep order")
            << QList<float>{0.5f, 0.1f, 0.5f, 0.0f} << QList<float>{0.0f, 0.1f, 0.5f, 0.5f} << QList<int>{3, 1, 0, 2};
        QTest::newRow("one stop") << QList<float>{0.7f} << QList<float>{0.7f} << QList<int>{0};
        QTest::newRow("none") << QList<float>{} << QList<float>{} << QList<int>{};
    }

    void sortRibbonItems()
    {
        QFETCH(QList<float>, points);
        QFETCH(QList<float>, sorted);
        QFETCH(QList<int>, origin);
        QList<RibbonItem> ribbon;
        // The red channel carries the original position through the sort; that works for up to 256
        // stops.
        for (int i = 0; i < points.size(); ++i)
            ribbon.append({QColor(i, 0, 0), points.at(i)});
        SettingsXml::sortRibbonItems(ribbon);
        QList<float> gotPoints;
        QList<int> gotOrigin;
        for (const RibbonItem &item : ribbon) {
            gotPoints << item.point;
            gotOrigin << item.color.red();
        }
        QCOMPARE(gotPoints, sorted);
        QCOMPARE(gotOrigin, origin);
    }

    // A save that dies before the new file replaces the old one leaves the old
    // file whole and readable, and the writer says so.
    void interruptedSaveKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quor_ribbon.xml"));
        QVERIFY(SettingsXml::writeRibbon({{QColor(1, 2, 3), 0.5f}}, QStringLiteral("keyboard"), path));
        const QByteArray before = SettingsTest::readFile(path);

        // Starts as false, so the test also fails if the hook is never called.
        bool oldFileWholeMidSave = false;
        // The writer calls the hook with the target path just before the replacement. Returning
        // false gives the save up at that moment, which stands in for a process that dies there.
        SettingsXml::beforeCommit = [&](const QString &target) {
            // The new content is complete, but not yet in place.
            oldFileWholeMidSave = target == path && SettingsTest::readFile(path) == before;
            return false;
        };
        QVERIFY(!SettingsXml::writeRibbon({{QColor(9, 9, 9), 1.0f}}, QStringLiteral("keyboard"), path));
        QVERIFY(oldFileWholeMidSave);
        QCOMPARE(SettingsTest::readFile(path), before);
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("quor_ribbon.xml")});
        QCOMPARE(SettingsXml::rootElement(path).firstChildElement().firstChildElement().attribute("rgb"),
                 QStringLiteral("010203ff"));
    }

    // A disk that fills up during the save: the write fails, the old file stays.
    void fullDiskKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quor_ribbon.xml"));
        QVERIFY(SettingsXml::writeRibbon({{QColor(1, 2, 3), 0.5f}}, QStringLiteral("keyboard"), path));
        const QByteArray before = SettingsTest::readFile(path);
        // Each stop takes well over 30 bytes of XML, so 500 of them far exceed the 4096 bytes
        // allowed below.
        QList<RibbonItem> large;
        for (int i = 0; i < 500; ++i)
            large.append({QColor(i % 256, 0, 0), i / 500.0f});

        QuorTest::LogCapture log;
        struct rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Crossing the size limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with EFBIG instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary process
        // may raise the soft one again afterwards.
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = SettingsXml::writeRibbon(large, QStringLiteral("keyboard"), path);
        // The limit applies to the whole process, test output included, so it is lifted before the
        // first check, which may leave the function early.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!written);
        QCOMPARE(SettingsTest::readFile(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("quor_ribbon.xml")});
        // In the system's words, not "Unknown error".
        const QStringList failed = log.messages().filter("settings file not saved: " + path);
        // One failed save gives exactly one message about this path.
        QCOMPARE(failed.size(), 1);
        // The message has to end with the system's text for EFBIG, so the error number must be
        // kept from the failing write until it is reported.
        QVERIFY2(failed.first().endsWith(FileWrite::systemError(EFBIG)), qPrintable(failed.first()));
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        // Nothing can be created beneath a regular file, not even by root, so this fails more
        // reliably than a folder without write permission.
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QVERIFY(SettingsTest::writeFile(blocker, "x"));
        // A regular file stands where the folder should be.
        QTest::ignoreMessage(QtDebugMsg, "open for add error!");
        // Even an empty stop list has to report failure here, because the folder is what cannot be
        // made. The debug message announced above must appear, or QtTest fails the test.
        QVERIFY(!SettingsXml::writeRibbon({}, QStringLiteral("keyboard"), blocker + QStringLiteral("/xml/quor_ribbon.xml")));
        // The file in the way must be neither replaced nor emptied.
        QCOMPARE(SettingsTest::readFile(blocker), QByteArray("x"));
    }
};

// The moc include has to follow the class, because Q_OBJECT is used in a .cpp file and the
// generated code needs the full definition.
QUOR_TEST_MAIN(TestSettingsXml)
#include "tst_settingsxml.moc"
