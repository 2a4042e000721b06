// The lighting editor's records and the engine's effect computations, driven
// without the thread: gradient tables, blending, the Breath sequence, the
// per-key values, the colour of each effect kind and the animation steps.
// Expected colours are worked out by hand from the formulas, single-precision
// intermediates and truncations included.

#include "quortest.h"

#include "core/lumera.h"
#include "lumera/lumerathread.h"

#include <limits>
#include <memory>

namespace {

// Compares colours as 8-bit channel text instead of with QColor's own equality, which also looks
// at validity and 16-bit components. An invalid colour therefore reads "0,0,0,255", the same as
// opaque black, so a test that cares about the difference has to ask isValid() itself.
QString text(const QColor &c)
{
    return QStringLiteral("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

const QColor Red(255, 0, 0, 255);
const QColor Blue(0, 0, 255, 255);

KeyBtn key(int index, float x = 0, float y = 0, int width = 0, int height = 0)
{
    KeyBtn k;
    k.index = index;
    k.x = x;
    k.y = y;
    k.width = width;
    k.height = height;
    return k;
}

// A keyboard at (100, 50) whose key 1 has its centre at (130, 80): 41 / 2 + 10.5 + 100
// and 20 / 2 + 20.25 + 50, both truncated.
Device board()
{
    // Key 1's width of 41 is odd on purpose: halved as an integer it gives 20, so x is 20 + 10.5 +
    // 100 = 130.5, cut to 130, while a floating-point half would give 131. By the same sum key 2
    // has its centre at (170, 80), which the ripple test relies on.
    Device d;
    d.name = QStringLiteral("kb");
    d.oldname = QStringLiteral("kb-old");
    d.type = 1;
    d.point = QPoint(100, 50);
    d.keys = {key(1, 10.5f, 20.25f, 41, 20), key(2, 60, 20, 20, 20), key(3, 0, 0, 10, 10)};
    return d;
}

// The second half of the table runs from blue back to red, so both halves are 128 entries long and
// mirror each other. Many expected colours below are entries of this ribbon: entry 64 is 127,0,127
// and entry 127 is 1,0,253.
QList<RibbonItem> redBlue()
{
    return {{Red, 0.0f}, {Blue, 0.5f}};
}

// Speed 5 moves most phases by 7 a frame and the breath index by 3, which is where those numbers
// come from later. The effect's own colours stay unset, so tests of the static and breath kinds
// set them first.
LumeraEffect effectOn(int mode, const QList<int> &keys = {1}, const QString &dev = QStringLiteral("kb"))
{
    LumeraEffect e;
    e.mode = mode;
    e.speed = 5;
    e.ribbon = redBlue();
    e.zone.insert(dev, keys);
    return e;
}

std::unique_ptr<LumeraThread> engineWith(const QList<Device> &devices = {board()})
{
    auto engine = std::make_unique<LumeraThread>();
    engine->setDeviceList(devices);
    return engine;
}

// The colour of one key after one computation on an empty frame, or "none".
QString keyColour(LumeraThread &engine, LumeraEffect &effect, int index = 1, int tran = 100,
                  bool bottom = true)
{
    // The frame keeps colours from one computation to the next, so without this clear an
    // uncoloured key would show its previous colour instead of "none". The effect is taken by
    // reference because computing also advances its phase: a second call with the same effect
    // gives the next animation step, not the same colour.
    engine.clearFrame();
    engine.computeEffect(effect, tran, bottom);
    const QMap<int, QColor> keys = engine.frame().value(QStringLiteral("kb"));
    return keys.contains(index) ? text(keys.value(index)) : QStringLiteral("none");
}

} // namespace

// QtTest stores column values by meta-type, so the ribbon column of the gradient table test needs
// this declaration.
Q_DECLARE_METATYPE(QList<RibbonItem>)

class TestLumeraEffect : public QObject
{
    Q_OBJECT

private slots:
    void records()
    {
        const LumeraEffect e;
        QCOMPARE(e.mode, 0);
        QCOMPARE(e.speed, 5);
        QCOMPARE(e.width, 1);
        QCOMPARE(e.angle, 90);
        QCOMPARE(e.direction, 0);
        QCOMPARE(e.random, 0);
        QCOMPARE(e.center, QPoint(0, 0));
        QVERIFY(!e.color1.isValid() && !e.color2.isValid());
        QVERIFY(e.ribbon.isEmpty() && e.zone.isEmpty() && e.breathColors.isEmpty() && e.twinklePhases.isEmpty());
        QCOMPARE(QList<int>({e.wheelPhase, e.wavePhase, e.spreadPhase, e.shiftPhase, e.breathIndex, e.twinklePhase}),
                 QList<int>({0, 0, 0, 0, 0, 0}));
        // A colour never set reads (and is saved) as opaque black.
        QCOMPARE(text(e.color1), QStringLiteral("0,0,0,255"));

        const LumeraLayer layer;
        QCOMPARE(layer.tran, 100);
        QVERIFY(layer.power);
        QCOMPARE(layer.index, 0);

        // The records must behave as plain values all the way down. The copy is edited at two
        // depths, a layer's opacity and a key list inside an effect's zone, and the source has to
        // keep 100 and {1}. A level held by shared pointer would let the edit through.
        Lumera source;
        LumeraMode mode;
        mode.layers.append(LumeraLayer());
        mode.layers[0].effects.append(effectOn(EffectStatic));
        source.modes.append(mode);
        Lumera copy = source;
        copy.modes[0].layers[0].tran = 40;
        copy.modes[0].layers[0].effects[0].zone[QStringLiteral("kb")].append(7);
        QCOMPARE(source.modes[0].layers[0].tran, 100);
        QCOMPARE(source.modes[0].layers[0].effects[0].zone.value(QStringLiteral("kb")), QList<int>({1}));

        // Queued signals find the frame map by the name the engine registers.
        LumeraThread engine;
        // Looking a type up by name gives the unknown type until that name is registered, and a
        // queued connection could not then carry the frame. The engine is constructed just above
        // for this reason.
        QCOMPARE(QMetaType::type(LumeraFrameTypeName), qMetaTypeId<LumeraFrame>());
    }

    // Channels are start plus step times position, truncated. Entry 64 of the red-blue ribbon is
    // 64 * 1.9921875 = 127.5 for blue and 255 - 127.5 for red, so both read 127. A stop lands on
    // entry position * 256, and the entry just before it is still one step short of its colour.
    void gradientTable_data()
    {
        QTest::addColumn<QList<RibbonItem>>("ribbon");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("colour");

        const QList<RibbonItem> none;
        QTest::newRow("no stop: red, first") << none << 0 << "255,0,0,255";
        QTest::newRow("no stop: red, last") << none << 255 << "255,0,0,255";
        const QList<RibbonItem> one{{QColor(0, 200, 0, 255), 0.6f}};
        QTest::newRow("one stop, first") << one << 0 << "0,200,0,255";
        QTest::newRow("one stop, middle") << one << 153 << "0,200,0,255";
        QTest::newRow("one stop, last") << one << 255 << "0,200,0,255";
        // Red at 0, blue at 0.5: steps of 255 / 128 = 1.9921875 each way.
        QTest::newRow("two stops, 0") << redBlue() << 0 << "255,0,0,255";
        QTest::newRow("two stops, 1") << redBlue() << 1 << "253,0,1,255";
        QTest::newRow("two stops, 64") << redBlue() << 64 << "127,0,127,255";
        QTest::newRow("two stops, 127") << redBlue() << 127 << "1,0,253,255";
        QTest::newRow("two stops, 128 is blue") << redBlue() << 128 << "0,0,255,255";
        QTest::newRow("two stops, wraps toward red") << redBlue() << 255 << "253,0,1,255";
        // First stop at 0.25: 64 entries of its colour, a run to 0.75, a wrap back.
        const QList<RibbonItem> quarter{{QColor(200, 100, 0, 255), 0.25f}, {QColor(0, 100, 200, 255), 0.75f}};
        // The run covers entries 64 to 191 in steps of 200 / 128 = 1.5625, so entry 65 is 198.4
        // and 1.6, truncated to 198 and 1. The wrap has 64 entries and steps of 3.125: entry 255
        // is its position 63, which gives 196.875 and 3.125.
        QTest::newRow("quarter, 0") << quarter << 0 << "200,100,0,255";
        QTest::newRow("quarter, 63") << quarter << 63 << "200,100,0,255";
        QTest::newRow("quarter, 64 starts the run") << quarter << 64 << "200,100,0,255";
        QTest::newRow("quarter, 65") << quarter << 65 << "198,100,1,255";
        QTest::newRow("quarter, 191") << quarter << 191 << "1,100,198,255";
        QTest::newRow("quarter, 192 second stop") << quarter << 192 << "0,100,200,255";
        QTest::newRow("quarter, 255 wrap") << quarter << 255 << "196,100,3,255";
    }

    void gradientTable()
    {
        QFETCH(QList<RibbonItem>, ribbon);
        QFETCH(int, entry);
        QFETCH(QString, colour);
        const QVector<QColor> table = LumeraThread::gradientTable(ribbon);
        // The size is checked before the entry is read, because at() requires an index inside the
        // table and a shorter one would stop the run instead of reporting a failure.
        QCOMPARE(table.size(), 256);
        QCOMPARE(text(table.at(entry)), colour);
    }

    void stopsOutsideTheRange()
    {
        // Positions outside 0 to 1 (a damaged file, or stops not yet sorted)
        // give tables of other lengths; a far-off stop must not build a huge one.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // A stretch with a negative length appends nothing and takes nothing away, which is why
        // the third table has 128 + 0 + 192 entries. The position that is not a number gives an
        // empty table, and its row has to stay last because the second half of this test fetches
        // it with last().
        const QList<QPair<QList<RibbonItem>, int>> cases{
            {{{Red, -0.5f}}, 384},                 // nothing, then a wrap of 256 + 128
            {{{Red, 1e9f}}, 512},                  // held at 2: 512 of its colour
            {{{Red, 0.5f}, {Blue, 0.25f}}, 320},   // 128, a negative run, a wrap of 192
            {{{Red, 0.0f}, {Blue, nan}}, 0},
        };
        for (const auto &c : cases)
            QCOMPARE(LumeraThread::gradientTable(c.first).size(), c.second);

        // Entries the table lacks colour nothing.
        auto engine = engineWith();
        // The meter needs a volume of at least 0.001 to look at the table at all; below that it
        // paints the key transparent, which would read "0,0,0,0" and not "none". At 2 it asks for
        // the last entry, which an empty table does not have.
        engine->setVolume(2);
        // These three reach the table by different routes: a phase alone, the volume, and a value
        // from the key's position plus a phase.
        for (int mode : {int(EffectColorShift), int(EffectAudioMeter), int(EffectWheel)}) {
            LumeraEffect e = effectOn(mode);
            e.ribbon = cases.last().first;
            QCOMPARE(keyColour(*engine, e), QStringLiteral("none"));
        }
    }

    void ribbonChangesColourTheNextFrame()
    {
        // One engine, frame after frame: each frame's colour comes from the
        // ribbon the effect has then, whether a colour or a stop moved.
        auto engine = engineWith();
        // At entry 64 the first ribbon gives 127,0,127. Moving the second stop to 0.75 stretches
        // the run to 192 entries, so the same entry becomes 170,0,85, and two blue stops give
        // 0,0,255. The last ribbon repeats the first, so a table kept from an earlier frame would
        // show up when going back as well.
        const QList<QList<RibbonItem>> ribbons{
            {{Red, 0.0f}, {Blue, 0.5f}}, {{Red, 0.0f}, {Blue, 0.75f}}, {{Blue, 0.0f}, {Blue, 0.5f}},
            {{Red, 0.0f}, {Blue, 0.5f}},
        };
        QStringList seen;
        for (const QList<RibbonItem> &ribbon : ribbons) {
            LumeraEffect e = effectOn(EffectColorShift);
            e.shiftPhase = 64;
            e.ribbon = ribbon;
            // Computing moves shiftPhase on by 7, so the reference colour is taken from a copy.
            // With one shared effect the second computation would read entry 71 instead of 64.
            LumeraEffect alone = e;
            // A new engine has seen no other ribbon, so its answer cannot depend on earlier
            // frames.
            const QString expected = keyColour(*engineWith(), alone);
            QCOMPARE(keyColour(*engine, e), expected);
            seen << expected;
        }
        // Guards the comparison above against passing for nothing: if the ribbons all gave one
        // colour, a stale table would go unnoticed. Four ribbons, the last equal to the first,
        // leave three colours.
        seen.removeDuplicates();
        QCOMPARE(seen.size(), 3);
    }

    // The top colour is scaled by the opacity, then the colour below is added times o = 1 - alpha
    // / 255 * opacity / 100, for alpha as for the other channels. At 60 over blue 200 this gives
    // 255 * 0.6 = 153 red and 200 * 0.4 = 80 blue. The result replaces the first argument.
    void blendColor_data()
    {
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("below");
        QTest::addColumn<int>("tran");
        QTest::addColumn<QString>("result");

        // The colour below is valid but fully transparent here, so alpha halves to 127. An unset
        // colour below counts as opaque black and brings alpha back to 255, as the "nothing below"
        // row shows.
        QTest::newRow("bottom layer at 50: halved, alpha too")
            << QColor(200, 101, 51, 255) << QColor(0, 0, 0, 0) << 50 << "100,50,25,127";
        QTest::newRow("upper over lower at 60")
            << QColor(255, 0, 0, 255) << QColor(0, 0, 200, 255) << 60 << "153,0,80,255";
        QTest::newRow("opaque at 100 hides the colour below")
            << QColor(10, 20, 30, 255) << QColor(200, 200, 200, 255) << 100 << "10,20,30,255";
        QTest::newRow("transparent top leaves the colour below")
            << QColor(0, 0, 0, 0) << QColor(12, 34, 56, 78) << 40 << "12,34,56,78";
        QTest::newRow("nothing below: over opaque black")
            << QColor(100, 100, 100, 255) << QColor() << 50 << "50,50,50,255";
        // The top's channels are not multiplied by its own alpha: red stays 100. Alpha only
        // decides how much shows through, 1 - 100 / 255 = 0.608, so blue is 200 * 0.608 = 121.6,
        // truncated. This is why strong sums can pass 255 and need the cap in the next row.
        QTest::newRow("part-transparent top")
            << QColor(100, 50, 0, 100) << QColor(0, 0, 200, 255) << 100 << "100,50,121,255";
        QTest::newRow("sums capped at 255")
            << QColor(255, 255, 255, 200) << QColor(255, 255, 255, 255) << 100 << "255,255,255,255";
        QTest::newRow("opacity 0 shows only the colour below")
            << QColor(255, 0, 0, 255) << QColor(0, 9, 0, 255) << 0 << "0,9,0,255";
    }

    void blendColor()
    {
        QFETCH(QColor, top);
        QFETCH(QColor, below);
        QFETCH(int, tran);
        QFETCH(QString, result);
        LumeraThread::blendColor(top, below, tran);
        QCOMPARE(text(top), result);
    }

    // The end colour is left out so that stretches can be chained: the next stretch begins with it
    // and no entry is doubled. With four entries from 0 to 255 the step is 63.75, giving 0, 63.75,
    // 127.5 and 191.25, each truncated. Alpha is interpolated like the other channels.
    void appendGradient_data()
    {
        QTest::addColumn<QColor>("start");
        QTest::addColumn<QColor>("end");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("appended");

        QTest::newRow("count 0 appends nothing") << Red << Blue << 0 << QStringList();
        QTest::newRow("count -3 appends nothing") << Red << Blue << -3 << QStringList();
        QTest::newRow("count 1 is the start") << Red << Blue << 1 << QStringList{"255,0,0,255"};
        QTest::newRow("rising, stops short of the end")
            << QColor(0, 0, 0, 0) << QColor(255, 255, 255, 255) << 4
            << QStringList{"0,0,0,0", "63,63,63,63", "127,127,127,127", "191,191,191,191"};
        QTest::newRow("falling and flat channels, truncated")
            << QColor(255, 10, 0, 255) << QColor(0, 10, 100, 0) << 3
            << QStringList{"255,10,0,255", "170,10,33,170", "85,10,66,85"};
    }

    void appendGradient()
    {
        QFETCH(QColor, start);
        QFETCH(QColor, end);
        QFETCH(int, count);
        QFETCH(QStringList, appended);
        // The list starts with one entry so that the test also shows that earlier entries are
        // kept, including for a count of zero or less.
        QVector<QColor> list{QColor(1, 2, 3, 4)};
        LumeraThread::appendGradient(list, start, end, count);
        QStringList got;
        for (const QColor &c : list)
            got << text(c);
        QCOMPARE(got, QStringList{"1,2,3,4"} + appended);
    }

    // Each colour takes 128 entries: 8 transparent, 56 rising, 56 falling and 8 transparent. The
    // step is 255 / 56 = 4.55, so entry 9 reads 4, entry 63 reads 55 * 4.55 = 250 and entry 64 is
    // the full colour. The second colour peaks 128 entries later, at 192. The list starts with a
    // leftover red to show that old contents are replaced, not extended.
    void breathSequence()
    {
        QVector<QColor> list{Red};
        LumeraThread::buildBreath(list, Red, Blue);
        QCOMPARE(list.size(), 256);
        const QList<QPair<int, QString>> expected{
            {0, "0,0,0,0"},     {7, "0,0,0,0"},     {8, "0,0,0,0"},       {9, "4,0,0,4"},
            {63, "250,0,0,250"}, {64, "255,0,0,255"}, {65, "250,0,0,250"}, {119, "4,0,0,4"},
            {120, "0,0,0,0"},   {135, "0,0,0,0"},   {136, "0,0,0,0"},     {192, "0,0,255,255"},
            {247, "0,0,4,4"},   {248, "0,0,0,0"},   {255, "0,0,0,0"}};
        for (const auto &row : expected)
            QVERIFY2(text(list.at(row.first)) == row.second, qPrintable(QString::number(row.first)));
    }

    // Three draws make one colour, each taken modulo 255, and the largest channel is then raised
    // to 255 so that the colour is bright. 10, 20, 30 becomes 10,20,255. In the second row 262
    // reduces to 7 before it is raised, and of the equal 254s only the green one is.
    void breathRandomColours_data()
    {
        QTest::addColumn<QList<int>>("draws");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("largest raised") << QList<int>{10, 20, 30, 40, 7, 5} << "10,20,255,255"
                                        << "255,7,5,255";
        QTest::newRow("modulo 255, ties to red then green")
            << QList<int>{262, 0, 0, 3, 254, 254} << "255,0,0,255" << "3,255,254,255";
    }

    void breathRandomColours()
    {
        QFETCH(QList<int>, draws);
        QFETCH(QString, a);
        QFETCH(QString, b);
        auto engine = engineWith();
        int next = 0;
        // The modulo keeps the list readable if the engine draws more than six times. The count
        // then fails the check below, instead of the test stopping on an index out of range.
        engine->setRandomSource([&] { return draws.at(next++ % draws.size()); });
        LumeraEffect e = effectOn(EffectBreath, {1});
        e.zone.insert(QStringLiteral("kb-old"), {2});   // two devices: still one draw of six
        e.random = 1;
        // A fixed colour that must not appear: with random on, the sequence is built from the
        // draws.
        e.color1 = QColor(1, 1, 1);
        engine->computeEffect(e, 100, true);
        QCOMPARE(next, 6);
        // Entries 64 and 192 are the two peaks, where the drawn colours stand at full strength.
        QCOMPARE(text(e.breathColors.at(64)), a);
        QCOMPARE(text(e.breathColors.at(192)), b);
    }

    void keyValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("setting");   // centre x for Wheel/Spread, angle for Wave
        QTest::addColumn<int>("setting2");  // centre y, or width
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("value");

        // The key centre is (130, 80).
        QTest::newRow("wheel: centre below, 0 deg") << "wheel" << 130 << 180 << 0 << 255;
        QTest::newRow("wheel: centre below, reversed") << "wheel" << 130 << 180 << 1 << 0;
        QTest::newRow("wheel: right, 90 deg") << "wheel" << 230 << 80 << 1 << 191;
        QTest::newRow("wheel: left, -90 deg") << "wheel" << 30 << 80 << 1 << 63;
        QTest::newRow("wheel: left, -90 deg, forward") << "wheel" << 30 << 80 << 0 << 192;
        QTest::newRow("wheel: above, 180 deg") << "wheel" << 130 << -20 << 0 << 128;
        QTest::newRow("wheel: 45 deg") << "wheel" << 230 << 180 << 1 << 223;

        // s = 0.6 (width 1): distances are divided by 2.2042829.
        QTest::newRow("wave: b 90, |0 - y|") << "wave" << 0 << 1 << 0 << 36;
        QTest::newRow("wave: b 180, |5000 - x| mod 256") << "wave" << 90 << 1 << 0 << 161;
        QTest::newRow("wave: b 270, |5000 - y| mod 256") << "wave" << 180 << 1 << 0 << 184;
        QTest::newRow("wave: b 360, |0 - x|") << "wave" << 270 << 1 << 0 << 58;
        QTest::newRow("wave: b 0, |0 - x|") << "wave" << -90 << 1 << 0 << 58;
        // The slanted cases agree with the distance along direction b from the matching corner of
        // the 5000 square. For b 30 that is 130 * cos 30 + 80 * sin 30 = 152.6, and divided by
        // 2.2042829 it gives 69.
        QTest::newRow("wave: b 30 (angle 300 wraps), first quadrant") << "wave" << 300 << 1 << 0 << 69;
        QTest::newRow("wave: b 135, second quadrant") << "wave" << 45 << 1 << 0 << 51;
        QTest::newRow("wave: b 225, third quadrant") << "wave" << 135 << 1 << 0 << 68;
        QTest::newRow("wave: b 315, fourth quadrant") << "wave" << 225 << 1 << 0 << 83;

        // Spread: the distance over s * 940.494 * 0.5, times 255.
        QTest::newRow("spread: 100 away") << "spread" << 30 << 80 << 1 << 90;
        QTest::newRow("spread: 100 away, forward") << "spread" << 30 << 80 << 0 << 165;
        QTest::newRow("spread: 700 away, 632 reduced") << "spread" << 130 << -620 << 1 << 122;
        QTest::newRow("spread: 700 away, forward") << "spread" << 130 << -620 << 0 << 133;
        QTest::newRow("ripple: 700 away, not reduced") << "ripple" << 130 << 780 << 1 << 632;
        QTest::newRow("ripple: forward goes negative") << "ripple" << 130 << 780 << 0 << -377;
    }

    void keyValues()
    {
        QFETCH(QString, kind);
        QFETCH(int, setting);
        QFETCH(int, setting2);
        QFETCH(int, direction);
        QFETCH(int, value);

        const Device device = board();
        const KeyBtn &k = device.keys.at(0);
        // The values below all assume this centre, so it is checked first; a change in rounding
        // then fails here rather than as a puzzling number further on.
        QCOMPARE(LumeraThread::keyCentre(device, k), QPoint(130, 80));
        LumeraEffect e;
        e.direction = direction;
        if (kind == "wheel") {
            e.center = QPoint(setting, setting2);
            QCOMPARE(LumeraThread::wheelValue(e, k, device), value);
        } else if (kind == "wave") {
            e.angle = setting;
            e.width = setting2;
            QCOMPARE(LumeraThread::waveValue(e, k, device), value);
        } else if (kind == "spread") {
            e.center = QPoint(setting, setting2);
            QCOMPARE(LumeraThread::spreadValue(e, k, device), value);
        } else {
            // A ripple is measured from the ring's own centre, not from the effect's, which stays
            // at its default here.
            QCOMPARE(LumeraThread::rippleValue(e, {0, setting, setting2}, k, device), value);
        }
    }

    void scaleFollowsWidth()
    {
        const Device device = board();
        LumeraEffect e;
        e.direction = 1;
        e.width = 10;   // s = 1.5
        e.center = QPoint(130, -620);
        // The divisor grows to 1.5 * 940.494 * 0.5 = 705.37, so the same 700 that gave 632 at
        // width 1 now gives 253.
        QCOMPARE(LumeraThread::spreadValue(e, device.keys.at(0), device), 253);
        // A width that makes the scale zero or negative gives some value, defined.
        e.width = -5;
        // The scale is 0.5 + 0.1 * width, so -5 brings it to zero and the distance is divided by
        // it. No result is compared; the calls are here so that the conversion of such a quotient
        // to an integer is run at all.
        LumeraThread::spreadValue(e, device.keys.at(0), device);
        LumeraThread::waveValue(e, device.keys.at(0), device);
    }

    // This is not a plain modulo: 255 is subtracted while the value is above 255, so 510 becomes
    // 255 and not 0. The last table entry stays reachable, and 256 goes to entry 1.
    void reduceIndex_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("reduced");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("255 stays") << 255 << 255;
        QTest::newRow("256") << 256 << 1;
        QTest::newRow("510") << 510 << 255;
        QTest::newRow("511") << 511 << 1;
        QTest::newRow("1000") << 1000 << 235;
    }

    void reduceIndex()
    {
        QFETCH(int, value);
        QFETCH(int, reduced);
        QCOMPARE(LumeraThread::reduceIndex(value), reduced);
    }

    // The colour an effect gives key 1 (centre 130, 80) on the bottom layer at 100 %.
    void effectColours_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("phase");
        QTest::addColumn<float>("volume");
        QTest::addColumn<QString>("colour");

        // Wheel centre (30, 80) reversed: value 63; phase 64 adds to entry 127.
        QTest::newRow("wheel") << int(EffectWheel) << 64 << 0.0f << "1,0,253,255";
        QTest::newRow("wheel, index reduced") << int(EffectWheel) << 193 << 0.0f << "253,0,1,255";
        QTest::newRow("wave, b 90: 36 + 28") << int(EffectWave) << 28 << 0.0f << "127,0,127,255";
        QTest::newRow("spread: 90 + 37") << int(EffectSpread) << 37 << 0.0f << "1,0,253,255";
        QTest::newRow("color shift") << int(EffectColorShift) << 128 << 0.0f << "0,0,255,255";
        QTest::newRow("static") << int(EffectStatic) << 0 << 0.0f << "9,8,7,255";
        // "0,0,0,0" and "none" are different outcomes. A silent meter and a ripple without rings
        // write a transparent colour for the key, while a reactive key without a counter and an
        // unknown kind write nothing.
        QTest::newRow("audio meter below 0.001: transparent") << int(EffectAudioMeter) << 0 << 0.0005f << "0,0,0,0";
        QTest::newRow("audio meter 0.001: entry 0") << int(EffectAudioMeter) << 0 << 0.001f << "255,0,0,255";
        QTest::newRow("audio meter 0.5: entry 127") << int(EffectAudioMeter) << 0 << 0.5f << "1,0,253,255";
        QTest::newRow("audio meter 1: entry 255") << int(EffectAudioMeter) << 0 << 1.0f << "253,0,1,255";
        QTest::newRow("audio meter 1.5: last entry") << int(EffectAudioMeter) << 0 << 1.5f << "253,0,1,255";
        QTest::newRow("ripple without rings: transparent") << int(EffectRipple) << 0 << 0.0f << "0,0,0,0";
        QTest::newRow("reactive without counter: none") << int(EffectReactive) << 0 << 0.0f << "none";
        QTest::newRow("kind 10: none") << 10 << 0 << 0.0f << "none";
        QTest::newRow("kind -1: none") << -1 << 0 << 0.0f << "none";
    }

    void effectColours()
    {
        QFETCH(int, mode);
        QFETCH(int, phase);
        QFETCH(float, volume);
        QFETCH(QString, colour);

        auto engine = engineWith();
        engine->setVolume(volume);
        LumeraEffect e = effectOn(mode);
        // This centre is 100 to the left of key 1, so with direction 1 the wheel value is 63 and
        // the spread value 90. The wave value is 36, the same as with direction 0 in the value
        // test.
        e.center = QPoint(30, 80);
        e.direction = 1;
        e.angle = 0;
        e.color1 = QColor(9, 8, 7);
        // All four phases get the same number, so one data column can serve every kind; each of
        // these kinds reads its own.
        e.wheelPhase = e.wavePhase = e.spreadPhase = e.shiftPhase = phase;
        QCOMPARE(keyColour(*engine, e), colour);
        // The device has its entry even when the key stays uncoloured.
        QVERIFY(engine->frame().contains(QStringLiteral("kb")));
    }

    void layersBlendThroughTheFrame()
    {
        auto engine = engineWith();
        LumeraEffect bottom = effectOn(EffectStatic, {1, 2});
        bottom.color1 = QColor(0, 0, 200);
        LumeraEffect top = effectOn(EffectStatic, {1, 3});
        top.color1 = QColor(255, 0, 0);
        // The order matters: the second call reads what the first left in the frame. Keys 2 and 3
        // each belong to one effect, key 1 to both.
        engine->computeEffect(bottom, 50, true);
        engine->computeEffect(top, 60, false);
        const QMap<int, QColor> keys = engine->frame().value(QStringLiteral("kb"));
        QCOMPARE(text(keys.value(2)), QStringLiteral("0,0,100,127"));
        // Over the bottom layer's (0, 0, 100, 127): o = 0.4.
        QCOMPARE(text(keys.value(1)), QStringLiteral("153,0,40,203"));
        // Key 3 had nothing below: blended over opaque black.
        QCOMPARE(text(keys.value(3)), QStringLiteral("153,0,0,255"));
        // The bottom flag ignores what the frame holds.
        engine->computeEffect(bottom, 100, true);
        QCOMPARE(text(engine->frame().value(QStringLiteral("kb")).value(1)), QStringLiteral("0,0,200,255"));
    }

    void keysTheEngineCannotPlace()
    {
        Device mouse;
        mouse.name = QStringLiteral("ms");
        mouse.keys = {key(1000)};
        Device twin = board();
        // Without an old name the twin matches "kb" and nothing else, so key 2 under "kb-old" has
        // to come from the first keyboard.
        twin.oldname.clear();
        twin.keys = {key(5)};   // same name, listed later: its key 5 is found
        auto engine = engineWith({board(), mouse, twin});
        LumeraEffect e = effectOn(EffectStatic, {1, 99, 5});
        e.zone.insert(QStringLiteral("kb-old"), {2});
        e.zone.insert(QStringLiteral("gone"), {1});
        e.color1 = QColor(9, 9, 9);
        engine->computeEffect(e, 100, true);
        const LumeraFrame frame = engine->frame();
        // Key 99 is on no device and is skipped without stopping the keys after it. The list is in
        // ascending order because the map sorts its keys, not because of the zone's order.
        QCOMPARE(frame.value(QStringLiteral("kb")).keys(), QList<int>({1, 5}));
        // Colours are filed under the name the zone uses, even when that is the device's old name,
        // so one keyboard can have two entries in a frame.
        QCOMPARE(frame.value(QStringLiteral("kb-old")).keys(), QList<int>({2}));
        // Each device named in the zone gets an entry, found or not; devices outside the zone get
        // none.
        QVERIFY(frame.contains(QStringLiteral("gone")));
        QVERIFY(frame.value(QStringLiteral("gone")).isEmpty());
        QVERIFY(!frame.contains(QStringLiteral("ms")));
    }

    void findKey()
    {
        Device first = board();
        first.keys.append(key(1, 500, 0, 2, 2));   // a second key 1: the first one wins
        // Both devices answer to "kb" and both have a key 1, so list order decides for it. Key 42
        // is on the second alone, so a device that matches the name but lacks the key must not end
        // the search.
        Device second = board();
        second.name = QStringLiteral("other");
        second.oldname = QStringLiteral("kb");
        second.keys = {key(1), key(42)};
        auto engine = engineWith({first, second});
        LumeraThread::KeyRef ref = engine->findKey(QStringLiteral("kb"), 1);
        QVERIFY(ref.key);
        QCOMPARE(ref.device->name, QStringLiteral("kb"));
        QCOMPARE(ref.key->x, 10.5f);
        ref = engine->findKey(QStringLiteral("kb"), 42);   // by the second device's old name
        QVERIFY(ref.key);
        QCOMPARE(ref.device->name, QStringLiteral("other"));
        QVERIFY(!engine->findKey(QStringLiteral("kb"), 43).key);
        QVERIFY(!engine->findKey(QStringLiteral("nobody"), 1).key);
        // An empty list has to clear whatever the lookup held for the earlier devices. A missing
        // key is reported by a null key pointer, so callers test that before using the result.
        engine->setDeviceList({});
        QVERIFY(!engine->findKey(QStringLiteral("kb"), 1).key);
    }

    void breathRunsItsSequence()
    {
        auto engine = engineWith();
        LumeraEffect e = effectOn(EffectBreath);
        e.speed = 0;
        e.color1 = Red;
        e.color2 = Blue;
        QStringList seen;
        QList<int> indexes;
        for (int frame = 0; frame < 257; ++frame) {
            // The index is noted before the computation, because computing shows the current entry
            // and then advances. Position n of both lists therefore describes the same frame.
            indexes << e.breathIndex;
            seen << keyColour(*engine, e);
        }
        // Speed 0 advances one entry a frame, shows 254 and then restarts.
        QCOMPARE(indexes.at(1), 1);
        QCOMPARE(indexes.at(254), 254);
        QCOMPARE(indexes.at(255), 0);
        QCOMPARE(seen.at(64), QStringLiteral("255,0,0,255"));
        QCOMPARE(seen.at(192), QStringLiteral("0,0,255,255"));
        QCOMPARE(seen.at(255), QStringLiteral("0,0,0,0"));

        // An index beyond the sequence leaves the key uncoloured; speed 5 steps by 3.
        e.breathIndex = 300;
        // The restart also covers an index that is already too large, so a bad value costs one
        // uncoloured frame and the sequence then runs from 0 again.
        QCOMPARE(keyColour(*engine, e), QStringLiteral("none"));
        QCOMPARE(e.breathIndex, 0);
        e.speed = 5;
        keyColour(*engine, e);
        QCOMPARE(e.breathIndex, 3);
    }

    // Each kind moves its own counter and leaves the other five alone. Ripple shows no change here
    // because its progress is kept in the engine's rings, not in the effect.
    void phasesAdvance_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("phases");   // wheel, wave, spread, shift, breath, twinkle
        QTest::newRow("wheel") << int(EffectWheel) << QList<int>{7, 0, 0, 0, 0, 0};
        QTest::newRow("wave") << int(EffectWave) << QList<int>{0, 7, 0, 0, 0, 0};
        QTest::newRow("spread") << int(EffectSpread) << QList<int>{0, 0, 7, 0, 0, 0};
        QTest::newRow("color shift") << int(EffectColorShift) << QList<int>{0, 0, 0, 7, 0, 0};
        QTest::newRow("breath") << int(EffectBreath) << QList<int>{0, 0, 0, 0, 3, 0};
        QTest::newRow("static") << int(EffectStatic) << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("twinkle") << int(EffectTwinkle) << QList<int>{0, 0, 0, 0, 0, 7};
        QTest::newRow("ripple") << int(EffectRipple) << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("empty zone still advances") << int(EffectWheel) << QList<int>{7, 0, 0, 0, 0, 0};
    }

    void phasesAdvance()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, phases);
        auto engine = engineWith();
        LumeraEffect e = effectOn(mode);
        // The row's name controls the setup: if it no longer began with "empty", the zone would
        // stay filled and the row would still pass, as a second plain wheel case.
        if (QByteArray(QTest::currentDataTag()).startsWith("empty"))
            e.zone.clear();
        engine->computeEffect(e, 100, true);
        QCOMPARE(QList<int>({e.wheelPhase, e.wavePhase, e.spreadPhase, e.shiftPhase, e.breathIndex, e.twinklePhase}),
                 phases);
    }

    // A phase that passes 255 restarts at 0 and does not carry the excess: 36 * 7 = 252, and the
    // next step reaches 259, which becomes 0 and not 3. The record is left at its default mode 0,
    // so the test also depends on that being the wheel.
    void wheelPhaseWrapsAtSpeedFive()
    {
        LumeraEffect e;
        QList<int> seen{e.wheelPhase};
        for (int i = 0; i < 37; ++i) {
            LumeraThread::advancePhase(e);
            seen << e.wheelPhase;
        }
        QCOMPARE(seen.at(1), 7);
        QCOMPARE(seen.at(36), 252);
        QCOMPARE(seen.at(37), 0);
    }

    void twinkleStartPhases()
    {
        auto engine = engineWith();
        LumeraEffect e = effectOn(EffectTwinkle, {1, 2});
        // The shared twinkle phase is added to each key's start phase, 100 + 27 = 127 for key 1.
        // Key 2 is left out to show what happens to a key without one.
        e.twinklePhases[QStringLiteral("kb")].insert(1, 100);
        e.twinklePhase = 27;
        engine->computeEffect(e, 100, true);
        const QMap<int, QColor> keys = engine->frame().value(QStringLiteral("kb"));
        QCOMPARE(text(keys.value(1)), QStringLiteral("1,0,253,255"));   // entry 127
        QCOMPARE(text(keys.value(2)), QStringLiteral("201,0,53,255"));  // entry 27: start phase 0
        // The default of -1 separates a stored 0 from a missing entry, which would otherwise read
        // as 0 too.
        QCOMPARE(e.twinklePhases.value(QStringLiteral("kb")).value(2, -1), 0);   // and stored
    }

    void rippleRings()
    {
        auto engine = engineWith();
        // A ring 700 from key 1's centre and one on it; direction 0: t = phase - value.
        engine->recordKeyPress(QStringLiteral("kb"), 2, 0);
        LumeraEffect e = effectOn(EffectRipple, {1});
        e.speed = 0;
        // At width 10 the divisor is 705.37, so 40 / 705.37 * 255 = 14.5 gives 14. Speed 0 still
        // moves a ring by 3 a frame, after the key has been coloured with the old phase.
        e.width = 10;   // key 2's centre (170, 80) is 40 away: value 14
        QCOMPARE(keyColour(*engine, e), QStringLiteral("0,0,0,0"));   // phase 0: t = -14
        QCOMPARE(engine->ripplePoints().at(0).phase, 3);
        for (int i = 0; i < 4; ++i)
            keyColour(*engine, e);
        // Phase 15: t = 1, entry 1.
        QCOMPARE(engine->ripplePoints().at(0).phase, 15);
        // The ring has just reached the key. Until t rises above 0 the key is transparent, and
        // from then on t itself picks the table entry.
        QCOMPARE(keyColour(*engine, e), QStringLiteral("253,0,1,255"));

        // A later ring that reaches the key decides.
        engine->recordKeyPress(QStringLiteral("kb"), 1, 0);   // value 0: t = phase
        for (int i = 0; i < 4; ++i)
            keyColour(*engine, e);
        QCOMPARE(engine->ripplePoints().at(1).phase, 12);
        // The first ring has also passed the key: its phase is 30 by now, so it would give entry
        // 16. Entry 12 shows that the ring recorded later takes over.
        QCOMPARE(keyColour(*engine, e), text(LumeraThread::gradientTable(redBlue()).at(12)));
    }

    void rippleRingDroppedOnFrame596()
    {
        auto engine = engineWith();
        engine->recordKeyPress(QStringLiteral("kb"), 1, 0);
        LumeraEffect e = effectOn(EffectRipple);
        e.speed = 0;
        // Runs 595 frames of 3 each, which leaves the phase at 1785, the last value that is kept.
        // One more frame makes it 1788 and the ring goes.
        for (int frame = 1; frame < 596; ++frame)
            engine->computeEffect(e, 100, true);
        QCOMPARE(engine->ripplePoints().size(), 1);
        QCOMPARE(engine->ripplePoints().at(0).phase, 1785);
        engine->computeEffect(e, 100, true);
        QVERIFY(engine->ripplePoints().isEmpty());

        // Rings after a dropped one still advance.
        engine->recordKeyPress(QStringLiteral("kb"), 1, 0);
        engine->recordKeyPress(QStringLiteral("kb"), 2, 0);
        // The large speed brings both rings to the limit in a single frame. Two neighbours then
        // expire together with a younger ring behind them: removal that skipped the next element
        // would leave the second ring in place or the new one at phase 0.
        e.speed = 1782;   // the first ring: 0 + 1782 + 3 = 1785, kept
        engine->computeEffect(e, 100, true);
        e.speed = 0;
        engine->recordKeyPress(QStringLiteral("kb"), 3, 0);
        engine->computeEffect(e, 100, true);   // 1788 and 1788 dropped, the new one 3
        QCOMPARE(engine->ripplePoints().size(), 1);
        QCOMPARE(engine->ripplePoints().at(0).phase, 3);
    }

    void reactiveHoldFadeAndRemoval()
    {
        auto engine = engineWith();
        const QString kb = QStringLiteral("kb");
        LumeraEffect e = effectOn(EffectReactive);
        engine->recordKeyPress(kb, 1, 0);
        // A last argument of 0 records the key as held: its counter stays at 0 however many frames
        // pass, so the key keeps the first table entry.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(keyColour(*engine, e), QStringLiteral("255,0,0,255"));   // held: entry 0
        QCOMPARE(engine->keyCounterMap().value(kb).value(1), 0);

        engine->recordKeyPress(kb, 1, 1);
        QStringList seen;
        // After release the counter grows by 7 a frame and each frame shows the value from before
        // the step. Frame 36 shows 36 * 7 = 252; the next value, 259, is past the table, so 38
        // frames are enough to see the key disappear.
        for (int i = 0; i < 38; ++i)
            seen << keyColour(*engine, e);
        const QVector<QColor> table = LumeraThread::gradientTable(redBlue());
        QCOMPARE(seen.at(0), text(table.at(0)));
        QCOMPARE(seen.at(1), text(table.at(7)));
        QCOMPARE(seen.at(36), text(table.at(252)));
        QCOMPARE(seen.at(37), QStringLiteral("none"));   // counter passed 255: gone
        // Both the counter and the key state have to go, or the maps would keep an entry for each
        // key ever pressed.
        QVERIFY(!engine->keyCounterMap().value(kb).contains(1));
        QVERIFY(!engine->keyStateMap().value(kb).contains(1));
    }

    // The counter belongs to the engine and the key, not to the effect, so each reactive effect
    // pushes it on by its own speed: 7 for speed 5, then 12 for speed 10, 19 in all. Stacked
    // reactive effects therefore shorten each other's fade.
    void twoReactiveEffectsAdvanceTwice()
    {
        auto engine = engineWith();
        const QString kb = QStringLiteral("kb");
        engine->recordKeyPress(kb, 1, 1);
        LumeraEffect lower = effectOn(EffectReactive);
        LumeraEffect upper = effectOn(EffectReactive);
        upper.speed = 10;
        engine->computeEffect(lower, 100, true);
        QCOMPARE(engine->keyCounterMap().value(kb).value(1), 7);
        engine->computeEffect(upper, 100, false);
        QCOMPARE(engine->keyCounterMap().value(kb).value(1), 19);
        // The upper one coloured the key from the counter the lower one left.
        QCOMPARE(text(engine->frame().value(kb).value(1)),
                 text(LumeraThread::gradientTable(redBlue()).at(7)));
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file, so
// its generated code has to be compiled where the class is visible.
QUOR_TEST_MAIN(TestLumeraEffect)
#include "tst_lumeraeffect.moc"
