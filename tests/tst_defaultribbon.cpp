// Default gradient tables: the compiled-in resources hold exactly the expected
// modes and stops, and the reader follows its rules on odd files.

#include "quortest.h"

#include "core/defaultribbon.h"

namespace {

// A stop list as "RRGGBB@point" texts, easy to compare and to read in a failure.
QStringList stops(const QList<RibbonItem> &items)
{
    QStringList out;
    for (const RibbonItem &item : items)
        out << QStringLiteral("%1@%2").arg(item.color.name().mid(1).toUpper()).arg(double(item.point));
    return out;
}

QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// What the main window loads at start-up.
bool loadRgbTable()
{
    return readDefaultRibbons(QStringLiteral(":/xml/default_ribbon_rgb.xml"), QStringLiteral("list"),
                              defRibbonList);
}

const char *const R6 = "FF0000@0 FFFF00@0.17 00FF00@0.33 00FFFF@0.5 0000FF@0.67 FF00FF@0.83";

} // namespace

class TestDefaultRibbon : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { defRibbonList.clear(); }

    void rgbTableHasExactlyItsModes()
    {
        QVERIFY(loadRgbTable());
        QCOMPARE(defRibbonList.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 17}));
        for (auto it = defRibbonList.cbegin(); it != defRibbonList.cend(); ++it)
            QCOMPARE(it.value().keys(), (QList<int>{1, 2, 3}));
        // Absent modes give empty lists and the lookup adds nothing.
        const RibbonTable &table = defRibbonList;
        for (int absent : {10, 12, 16, 18})
            QVERIFY(table.value(absent).value(1).isEmpty());
        QCOMPARE(defRibbonList.size(), 15);
    }

    void rgbTableStops_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("ribbon");
        QTest::addColumn<QStringList>("expected");
        const QString r6 = QString::fromLatin1(R6);
        const QString dark = r6 + QStringLiteral(" 000000@0.999 000000@1");
        QTest::newRow("0/1 rainbow") << 0 << 1 << split(R6);
        QTest::newRow("0/3") << 0 << 3 << split("00FFFF@0 000000@0.375 000000@0.499 FF8000@0.5 000000@0.875 000000@1");
        QTest::newRow("1/2") << 1 << 2 << split("FF0000@0 FFB400@0.5");
        QTest::newRow("2/2") << 2 << 2 << split("00FFFF@0 000000@0.25 FF8000@0.5 000000@0.75");
        QTest::newRow("3/1 red") << 3 << 1 << split("FF0000@0");
        QTest::newRow("3/3 red") << 3 << 3 << split("FF0000@0");
        QTest::newRow("4/3") << 4 << 3 << split("FF0000@0 0000FF@0.5");
        QTest::newRow("5/3") << 5 << 3 << split("FF8000@0 00FFFF@1");
        QTest::newRow("6/1 dark end") << 6 << 1 << dark.split(QLatin1Char(' '));
        QTest::newRow("6/2") << 6 << 2 << split("FFFFFF@0 00FFFF@0.25 000000@1");
        QTest::newRow("7/3") << 7 << 3 << split("FF0000@0 000000@0.33 00FF00@0.331 000000@0.66 0000FF@0.661 000000@1");
        QTest::newRow("8/2") << 8 << 2 << split("FF0000@0 000064@1");
        QTest::newRow("8/3") << 8 << 3 << split("FF0000@0 000000@0.499 FFFF00@0.5 000000@0.999 000000@1");
        QTest::newRow("9/2") << 9 << 2 << split("FF0000@0 FFFF00@1");
        QTest::newRow("11/2") << 11 << 2 << split("FFFF00@0 FF0000@1");
        QTest::newRow("11/3") << 11 << 3 << split("FFFFFF@0 00FFFF@1");
        QTest::newRow("14/2 as mode 0") << 14 << 2 << split("FF0000@0 000000@0.4 000000@0.6");
        QTest::newRow("15/1") << 15 << 1 << split(R6);
        QTest::newRow("17/2 red") << 17 << 2 << split("FF0000@0");
    }

    void rgbTableStops()
    {
        QFETCH(int, mode);
        QFETCH(int, ribbon);
        QFETCH(QStringList, expected);
        QVERIFY(loadRgbTable());
        QCOMPARE(stops(defRibbonList.value(mode).value(ribbon)), expected);
        for (const RibbonItem &item : defRibbonList.value(mode).value(ribbon))
            QCOMPARE(item.color.alpha(), 255);
    }

    void secondLoadRebuildsFromScratch()
    {
        QVERIFY(loadRgbTable());
        const RibbonTable first = defRibbonList;
        defRibbonList[99][1].append(RibbonItem());
        defRibbonList[6][1].clear();
        QVERIFY(loadRgbTable());
        QVERIFY(!defRibbonList.contains(99));
        QCOMPARE(defRibbonList.keys(), first.keys());
        for (int mode : first.keys())
            for (int k = 1; k <= 3; ++k)
                QCOMPARE(stops(defRibbonList[mode][k]), stops(first[mode][k]));
    }

    void keyboardAndMouseTables()
    {
        RibbonTable keyboard;
        RibbonTable mouse;
        QVERIFY(readDefaultRibbons(QStringLiteral(":/xml/default_ribbon.xml"), QStringLiteral("keyboard"), keyboard));
        QVERIFY(readDefaultRibbons(QStringLiteral(":/xml/default_ribbon.xml"), QStringLiteral("mouse"), mouse));
        QCOMPARE(keyboard.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 100, 101, 102, 103, 104, 105}));
        QCOMPARE(mouse.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 9, 100, 101, 102}));
        QCOMPARE(stops(keyboard[103][1]), split(R6) << QStringLiteral("000000@1"));
        QCOMPARE(stops(keyboard[105][3]), split("FF0000@0 000000@0.499 FFFF00@0.5 000000@1"));
        QCOMPARE(stops(keyboard[101][2]), split("FF0000@0"));
        QCOMPARE(stops(mouse[101][2]), split("00FFFF@0 000000@0.25 FF8000@0.5 000000@0.75"));
        QCOMPARE(stops(mouse[5][1]).size(), 8);
        QCOMPARE(stops(mouse[9][2]), split("FFFF00@0 FF0000@1"));
    }

    void compiledInTablesShareOneReading()
    {
        // The keyboard page, the mouse page and the window each read a table at
        // start: a compiled-in file is parsed once, and a reader that changes
        // its copy leaves the next reader's untouched.
        const QString file = QStringLiteral(":/xml/default_ribbon.xml");
        RibbonTable first;
        RibbonTable second;
        QVERIFY(readDefaultRibbons(file, QStringLiteral("keyboard"), first));
        QVERIFY(readDefaultRibbons(file, QStringLiteral("keyboard"), second));
        QVERIFY(first.isSharedWith(second));
        first[103][1].clear();
        first.remove(0);
        RibbonTable third;
        QVERIFY(readDefaultRibbons(file, QStringLiteral("keyboard"), third));
        QVERIFY(third.contains(0));
        QCOMPARE(stops(third.value(103).value(1)), split(R6) << QStringLiteral("000000@1"));
        // A section the file does not hold still leaves the table as it was.
        QVERIFY(!readDefaultRibbons(file, QStringLiteral("list"), third));
        QVERIFY(third.isSharedWith(second));
    }

    void readingRules()
    {
        RibbonTable table;
        table[42][1].append(RibbonItem());
        QVERIFY(readDefaultRibbons(QuorTest::fixture(QStringLiteral("ribbon/ribbon_rules.xml")),
                                   QStringLiteral("list"), table));
        // Only the named section counts, and the table is replaced, not merged.
        QCOMPARE(table.keys(), (QList<int>{0, 4, 9}));
        // Any tag names; stops in file order, not sorted; hex in either case; a
        // pair that is not hex reads 0; short text is black; a bad point is 0.
        QCOMPARE(stops(table[4][1]), split("00FF80@0.9 000000@0.1 000000@0"));
        QVERIFY(table[4][2].isEmpty());
        QCOMPARE(stops(table[4][3]), split("0000FF@1"));
        // A missing index and a non-number both read as mode 0; the later one wins.
        QVERIFY(table[0][1].isEmpty());
        QCOMPARE(stops(table[0][3]), split("ABCDEF@0.75"));
        // Only the first element of a ribbon's name is read.
        QCOMPARE(stops(table[9][2]), split("FF0000@0.5"));
    }

    void missingSectionKeepsTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("no list element") << QuorTest::fixture(QStringLiteral("ribbon/no_list.xml"));
        QTest::newRow("missing file") << QuorTest::fixture(QStringLiteral("ribbon/absent.xml"));
        QTest::newRow("not xml") << QuorTest::fixture(QStringLiteral("language/language_test.ini"));
    }

    void missingSectionKeepsTable()
    {
        QFETCH(QString, file);
        RibbonTable table;
        table[3][2].append(RibbonItem{QColor(1, 2, 3), 0.5f});
        QVERIFY(!readDefaultRibbons(file, QStringLiteral("list"), table));
        QCOMPARE(table.keys(), QList<int>{3});
        QCOMPARE(stops(table[3][2]), split("010203@0.5"));
    }
};

QUOR_TEST_MAIN(TestDefaultRibbon)
#include "tst_defaultribbon.moc"
