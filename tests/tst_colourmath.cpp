// The colour and geometry arithmetic of the lighting senders: gradients,
// gradient tables, wheel angles, wave phases and width codes, against values
// worked out by hand.

#include "manager/colourmath.h"

#include <QtTest>

#include <cmath>

using namespace ColourMath;

namespace {

// An invalid QColor would also give the name "#000000" and so pass for black; the word "invalid"
// keeps the two apart in a failed comparison.
QString hex(const QColor &c)
{
    return c.isValid() ? c.name().mid(1) : QStringLiteral("invalid");
}

QStringList hexes(const QList<QColor> &list)
{
    QStringList out;
    for (const QColor &c : list)
        out << hex(c);
    return out;
}

// Takes the six hex digits without the '#', the same form hex() returns, so inputs and expected
// values read alike.
RibbonItem stop(const char *rgb, float point)
{
    return {QColor(QLatin1Char('#') + QLatin1String(rgb)), point};
}

} // namespace

// Qt Test runs each private slot as a test. A slot named X_data fills the table for X, and X then
// runs once per row, fetching each column by its name and exact type; a new column therefore needs
// changes in both.
class TestColourMath : public QObject
{
    Q_OBJECT

private slots:
    void gradients_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("expected");
        // A count of zero or less must append nothing, leaving the list as it was.
        QTest::newRow("none") << "ff0000" << "0000ff" << 0 << QStringList{};
        QTest::newRow("negative") << "ff0000" << "0000ff" << -3 << QStringList{};
        QTest::newRow("same colour") << "123456" << "123456" << 3 << QStringList{"123456", "123456", "123456"};
        // Steps of 63.75 truncated toward zero; blue itself never appended.
        QTest::newRow("red to blue") << "ff0000" << "0000ff" << 4 << QStringList{"ff0000", "bf003f", "7f007f", "3f00bf"};
        // Channels move independently: halfway, red falls 10 to 5, green falls 100 to 55 (0x37)
        // and blue rises 0 to 5.
        QTest::newRow("falling and rising") << "0a6400" << "000a0a" << 2 << QStringList{"0a6400", "053705"};
    }

    void gradients()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, n);
        QFETCH(QStringList, expected);
        // The list starts with white, so a version that cleared or overwrote existing entries
        // would fail.
        QList<QColor> list{QColor(Qt::white)};
        appendGradient(list, QColor('#' + from), QColor('#' + to), n);
        QCOMPARE(hexes(list), QStringList{"ffffff"} + expected);
    }

    void gradientTables()
    {
        // Two stops at the ends: red first, blue never reached.
        const QList<QColor> twoStops = gradientTable({stop("ff0000", 0), stop("0000ff", 1)});
        QCOMPARE(twoStops.size(), 256);
        QCOMPARE(hex(twoStops.first()), QStringLiteral("ff0000"));
        // Entry 255 is 255 of 256 steps along: blue is 255 * 255 / 256 = 254.004, cut to 0xfe, and
        // red is 0.996, cut to 0.
        QCOMPARE(hex(twoStops.last()), QStringLiteral("0000fe"));
        QVERIFY(!hexes(twoStops).contains("0000ff"));

        // Half range: 128 of the first colour, 64 towards blue, 64 back to red.
        const QList<QColor> half = gradientTable({stop("ff0000", 0.5f), stop("0000ff", 0.75f)});
        QCOMPARE(half.size(), 256);
        QCOMPARE(hexes(half).mid(0, 128), QStringList(QVector<QString>(128, "ff0000").toList()));
        // Entry 128 is still pure red, and one step of 255 / 64 = 3.98 later red is 251 (0xfb) and
        // blue 3.
        QCOMPARE(hex(half.at(129)), QStringLiteral("fb0003"));
        // The second run ends at 128 + 64 = 192, where the run back to red opens with pure blue.
        // Entry 255 is 63 steps into it, one short of red.
        QCOMPARE(hex(half.at(192)), QStringLiteral("0000ff"));
        QCOMPARE(hex(half.at(255)), QStringLiteral("fb0003"));

        // The wrap returns to the smallest-point stop, not to the first listed.
        const QList<QColor> wrap = gradientTable({stop("00ff00", 0.5f), stop("ff0000", 0.25f)});
        QCOMPARE(hex(wrap.first()), QStringLiteral("ff0000"));

        // A lone stop fills the whole table wherever its point lies; 0.3 would otherwise leave 76
        // entries before it.
        const QList<QColor> single = gradientTable({stop("336699", 0.3f)});
        QCOMPARE(single.size(), 256);
        QCOMPARE(hexes(single).count("336699"), 256);

        // No stops means an empty table, not 256 entries of some default colour.
        QVERIFY(gradientTable({}).isEmpty());

        // The four stops of a colour broadcast: 0, 85, 85 and 86 entries.
        const QList<QColor> four = gradientTable({stop("ff0000", 0), stop("00ff00", 1 / 3.0f),
                                                  stop("0000ff", 2 / 3.0f), stop("ffffff", 1)});
        QCOMPARE(four.size(), 256);
        QCOMPARE(hex(four.at(85)), QStringLiteral("00ff00"));
        QCOMPARE(hex(four.at(170)), QStringLiteral("0000ff"));
        // The last run starts at 170 and has 86 steps, so at entry 255 red and green stand at 255
        // * 85 / 86 = 252.03, which is 0xfc.
        QCOMPARE(hex(four.at(255)), QStringLiteral("fcfcff"));

        // Unsorted stops or points past 1 change the length without harm.
        QCOMPARE(gradientTable({stop("ff0000", 0.75f), stop("0000ff", 0.25f)}).size(), 192 + 192);
        // The point 1.5 gives 1.5 * 256 = 384 entries, so callers can't take 256 as a fixed size
        // for such input.
        QCOMPARE(gradientTable({stop("ff0000", 0), stop("0000ff", 1.5f)}).size(), 384);
        // Points far outside count as 2 (or -2): no runaway table.
        QCOMPARE(gradientTable({stop("ff0000", 0), stop("0000ff", 1e9f)}).size(), 512);
        QCOMPARE(gradientTable({stop("ff0000", 0), stop("0000ff", std::nanf(""))}).size(), 256);
    }

    void angles_data()
    {
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QPoint>("key");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("expected");
        // Quarter turns of the 0 to 255 range are 63.75, 127.5 and 191.25, each truncated.
        // Clearing the flag mirrors the result: 255 - 191 = 64.
        QTest::newRow("theta 90") << QPoint(10, 0) << QPoint(0, 0) << 1 << 191;
        QTest::newRow("theta 90, reversed") << QPoint(10, 0) << QPoint(0, 0) << 0 << 64;
        QTest::newRow("theta -90") << QPoint(0, 0) << QPoint(10, 0) << 1 << 63;
        QTest::newRow("theta 180") << QPoint(0, 0) << QPoint(0, 10) << 1 << 127;
        QTest::newRow("theta 0") << QPoint(0, 10) << QPoint(0, 0) << 1 << 0;
        // With key and centre equal there is no direction, so the angle counts as 0 and only the
        // flag decides between 0 and 255.
        QTest::newRow("centre, flag set") << QPoint(5, 5) << QPoint(5, 5) << 3 << 0;
        QTest::newRow("centre, flag clear") << QPoint(5, 5) << QPoint(5, 5) << 0 << 255;
    }

    void angles()
    {
        QFETCH(QPoint, centre);
        QFETCH(QPoint, key);
        QFETCH(int, flag);
        QFETCH(int, expected);
        QCOMPARE(angleByte(centre.x(), centre.y(), key.x(), key.y(), flag), expected);
    }

    void phases_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("e");
        QTest::addColumn<QSize>("layout");
        QTest::addColumn<int>("expected");
        const QSize wide(100, 50);
        QTest::newRow("kind 0 at the left") << QPoint() << QPoint(0, 0) << 0 << 0 << wide << 255;
        QTest::newRow("kind 1 at the left") << QPoint() << QPoint(0, 0) << 1 << 0 << wide << 0;
        // 120 * 255 / 100 = 306, and the wrap takes off 255, not 256, leaving 51.
        QTest::newRow("kind 1 past the right wraps") << QPoint() << QPoint(120, 0) << 1 << 0 << wide << 51;
        // What the colour frames use: 212 at the right edge, so 255 - 212.
        QTest::newRow("kind 0, e 1, right edge") << QPoint() << QPoint(100, 0) << 0 << 1 << wide << 43;
        // 255 / 300 is a real division; as integers every key would read 0.
        QTest::newRow("wide layout") << QPoint() << QPoint(150, 0) << 1 << 0 << QSize(300, 50) << 127;
        // Halfway down is 25 * 255 / 50 = 127.5, cut to 127 before it is reversed: 255 - 127 =
        // 128. Kind 5 at the bottom edge stays 255, since only values above that wrap.
        QTest::newRow("kind 4 vertical") << QPoint() << QPoint(0, 25) << 4 << 0 << wide << 128;
        QTest::newRow("kind 5 vertical") << QPoint() << QPoint(0, 50) << 5 << 0 << wide << 255;
        const QSize box(60, 80);   // half diagonal 50: 5.1 per unit
        // The key is 3 units from the origin point: 3 * 5.1 = 15.3, cut to 15; kind 2 reverses
        // that to 240.
        QTest::newRow("radial kind 3") << QPoint(30, 40) << QPoint(30, 43) << 3 << 0 << box << 15;
        QTest::newRow("radial kind 2 reversed") << QPoint(30, 40) << QPoint(30, 43) << 2 << 0 << box << 240;
        // The distance from (0, 0) to (36, 48) is 60, giving 306 and so 51 after the wrap; kind 2
        // below yields 255 - 51 = 204.
        QTest::newRow("radial from the corner wraps") << QPoint() << QPoint(36, 48) << 7 << 0 << box << 51;
        QTest::newRow("radial kind 2 wraps") << QPoint() << QPoint(36, 48) << 2 << 0 << box << 204;
        QTest::newRow("radial e 5 halves") << QPoint(30, 40) << QPoint(30, 46) << 6 << 5 << box << 15;
        // A layout without width or height must give 0 rather than divide by zero.
        QTest::newRow("layout of no size") << QPoint() << QPoint(10, 0) << 1 << 0 << QSize(0, 0) << 0;
    }

    void phases()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, key);
        QFETCH(int, kind);
        QFETCH(int, e);
        QFETCH(QSize, layout);
        QFETCH(int, expected);
        // Only the low byte is compared. The mask can't stand in for the wrap, because 306 & 0xFF
        // is 50 while the table expects 51.
        QCOMPARE(phaseByte(from.x(), from.y(), key.x(), key.y(), kind, e, layout.width(), layout.height()) & 0xFF,
                 expected);
    }

    void widthCodes()
    {
        const QList<int> codes{widthByte(0), widthByte(1), widthByte(2), widthByte(3),
                               widthByte(4), widthByte(7), widthByte(-1)};
        // Codes run 5 - n down to a floor of 1. A negative width also gives 1, not the 6 that the
        // subtraction would.
        QCOMPARE(codes, (QList<int>{5, 4, 3, 2, 1, 1, 1}));
    }
};

QTEST_GUILESS_MAIN(TestColourMath)
#include "tst_colourmath.moc"
