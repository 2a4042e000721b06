// The effect engine as the editor page drives it: taking over a light mode,
// key and mouse presses, how a frame is assembled (layer order, the black
// fill), and the thread itself: frames reaching the GUI thread, a mode change
// waiting for the frame in progress, stop and restart, destruction.

#include "quortest.h"

#include "core/lumera.h"
#include "lumera/lumerathread.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSemaphore>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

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

Device device(const QString &name, QList<KeyBtn> keys, QPoint point = {})
{
    Device d;
    d.name = name;
    d.type = 1;
    d.point = point;
    d.keys = keys;
    return d;
}

LumeraEffect staticOn(const QString &dev, const QList<int> &keys, const QColor &colour)
{
    LumeraEffect e;
    e.mode = EffectStatic;
    e.color1 = colour;
    e.zone.insert(dev, keys);
    return e;
}

LumeraLayer layerOf(const LumeraEffect &effect, bool power = true, int tran = 100)
{
    LumeraLayer l;
    l.power = power;
    l.tran = tran;
    l.effects.append(effect);
    return l;
}

LumeraMode modeOf(const QList<LumeraLayer> &layers)
{
    LumeraMode m;
    m.index = 3;
    m.name = QStringLiteral("mode");
    m.layers = layers;
    return m;
}

QString text(const QColor &c)
{
    return QStringLiteral("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// "dev key=colour ..." per device; runs of keys with one colour as "first-last".
QString describe(const QMap<QString, QMap<int, QString>> &map)
{
    QStringList out;
    for (auto dev = map.cbegin(); dev != map.cend(); ++dev) {
        QStringList parts{dev.key()};
        const QList<int> keys = dev->keys();
        for (int i = 0; i < keys.size();) {
            int j = i;
            while (j + 1 < keys.size() && keys.at(j + 1) == keys.at(j) + 1 && dev->value(keys.at(j + 1)) == dev->value(keys.at(i)))
                ++j;
            const QString range = i == j ? QString::number(keys.at(i))
                                         : QStringLiteral("%1-%2").arg(keys.at(i)).arg(keys.at(j));
            parts << range + "=" + dev->value(keys.at(i));
            i = j + 1;
        }
        out << parts.join(' ');
    }
    return out.join(" | ");
}

QString describe(const LumeraFrame &frame)
{
    QMap<QString, QMap<int, QString>> map;
    for (auto dev = frame.cbegin(); dev != frame.cend(); ++dev)
        for (auto k = dev->cbegin(); k != dev->cend(); ++k)
            map[dev.key()].insert(k.key(), text(k.value()));
    return describe(map);
}

QString describe(const QMap<QString, QMap<int, int>> &states)
{
    QMap<QString, QMap<int, QString>> map;
    for (auto dev = states.cbegin(); dev != states.cend(); ++dev)
        for (auto k = dev->cbegin(); k != dev->cend(); ++k)
            map[dev.key()].insert(k.key(), QString::number(k.value()));
    return describe(map);
}

QString describe(const QList<RipplePoint> &rings)
{
    QStringList out;
    for (const RipplePoint &r : rings)
        out << QStringLiteral("%1@%2,%3").arg(r.phase).arg(r.x).arg(r.y);
    return out.join(' ');
}

// Receives the engine's frames on the test's thread through the queued
// connection the editor page uses; QSignalSpy watches `received`.
class FrameLog : public QObject
{
    Q_OBJECT
public:
    explicit FrameLog(LumeraThread *engine)
    {
        // By name, as the page connects: a queued call finds the frame map's
        // type by this name.
        connected = connect(engine, SIGNAL(colorChanged(QMap<QString, QMap<int, QColor>>)), this,
                            SLOT(onColorChanged(QMap<QString, QMap<int, QColor>>)));
    }
    bool connected = false;
    QList<LumeraFrame> frames;

signals:
    void received();

private slots:
    void onColorChanged(QMap<QString, QMap<int, QColor>> colorTotalMap)
    {
        frames.append(colorTotalMap);
        emit received();
    }
};

const QString Black = QStringLiteral("0,0,0,0");

} // namespace

class TestLumeraThread : public QObject
{
    Q_OBJECT

private slots:
    void setLightModeTakesOverAMode()
    {
        LumeraThread engine;
        engine.setDeviceList({device("kb", {key(1), key(2)})});
        engine.recordKeyPress("kb", 1, 0);
        QList<int> draws{300, 5, 511, 9, 9, 9};
        engine.setRandomSource([&draws] { return draws.takeFirst(); });

        const QColor a(1, 0, 0), b(2, 0, 0), c(3, 0, 0);
        LumeraEffect twinkle;
        twinkle.mode = EffectTwinkle;
        twinkle.ribbon = {{a, 0.5f}, {b, 0.2f}, {c, 0.5f}, {a, 0.1f}};
        twinkle.zone.insert("zb", {3, 1});
        twinkle.zone.insert("za", {2});
        twinkle.wheelPhase = 9;   // animation state is taken as it comes
        LumeraEffect off = twinkle;
        const LumeraMode mode = modeOf({layerOf(twinkle), layerOf(off, false)});

        QTest::ignoreMessage(QtDebugMsg, "setLightMode");
        engine.setLightMode(mode);

        QCOMPARE(describe(engine.ripplePoints()), QString());
        QVERIFY(engine.keyStateMap().isEmpty());
        QVERIFY(engine.keyCounterMap().isEmpty());
        const QList<LumeraLayer> layers = engine.currentLayers();
        const LumeraEffect &taken = layers.at(0).effects.at(0);
        QStringList order;
        for (const RibbonItem &stop : taken.ribbon)
            order << QStringLiteral("%1@%2").arg(stop.color.red()).arg(stop.point);
        // Ascending, equal positions in their given order.
        QCOMPARE(order, QStringList({"1@0.1", "2@0.2", "1@0.5", "3@0.5"}));
        // Drawn in the zone's name order, then list order, modulo 256.
        QCOMPARE(describe(taken.twinklePhases), QStringLiteral("za 2=44 | zb 1=255 3=5"));
        QCOMPARE(taken.wheelPhase, 9);
        QCOMPARE(draws.size(), 3);
        // A layer that is off is left as it came.
        QCOMPARE(layers.at(1).effects.at(0).ribbon.at(0).point, 0.5f);
        QVERIFY(layers.at(1).effects.at(0).twinklePhases.isEmpty());
    }

    void presses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QString>("rings");

        // kb at (100, 50), key 1 centred at (130, 80); k4 reports keys by their
        // second index; ms at (400, 300) is 121 x 200.
        QTest::newRow("key press") << "key" << "kb" << 1 << 0 << "kb 1=0" << "0@130,80";
        QTest::newRow("key release: no ring") << "key" << "kb" << 1 << 1 << "kb 1=1" << "";
        QTest::newRow("key missing from the layout: ring at 0,0") << "key" << "kb" << 77 << 0 << "kb 77=0"
                                                                  << "0@0,0";
        QTest::newRow("device not listed: no ring") << "key" << "zz" << 5 << 0 << "zz 5=0" << "";
        QTest::newRow("index -1 ignored") << "key" << "kb" << -1 << 0 << "" << "";
        QTest::newRow("class 4: second index 33 is light index 12") << "key" << "k4" << 33 << 0 << "k4 12=0"
                                                                    << "0@25,5";
        QTest::newRow("class 4: unknown number stays") << "key" << "k4" << 50 << 0 << "k4 50=0" << "0@0,0";
        QTest::newRow("mouse press: all thirty zones, ring at the centre")
            << "mouse" << "ms" << 3 << 0 << "ms 1000-1029=0" << "0@460,400";
        QTest::newRow("mouse release") << "mouse" << "ms" << 3 << 1 << "ms 1000-1029=1" << "";
        QTest::newRow("mouse not listed") << "mouse" << "mz" << 0 << 0 << "mz 1000-1029=0" << "";
        QTest::newRow("mouse index -1 ignored") << "mouse" << "ms" << -1 << 0 << "" << "";
    }

    void presses()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, state);
        QFETCH(QString, states);
        QFETCH(QString, rings);

        Device k4 = device("k4", {key(10), key(12, 20, 0, 11, 10)});
        k4.model = 4;
        k4.keys[0].index2 = 33;
        k4.keys[0].lightIndex = 12;
        Device ms = device("ms", {key(1000)}, {400, 300});
        ms.type = 2;
        ms.width = 121;
        ms.height = 200;
        LumeraThread engine;
        engine.setDeviceList({device("kb", {key(1, 10.5f, 20.25f, 41, 20)}, {100, 50}), k4, ms});

        if (kind == "key")
            engine.recordKeyPress(name, index, state);
        else
            engine.recordMousePress(name, index, state);
        QCOMPARE(describe(engine.keyStateMap()), states);
        QString counters = states;
        counters.replace("=1", "=0");
        QCOMPARE(describe(engine.keyCounterMap()), counters);
        QCOMPARE(describe(engine.ripplePoints()), rings);
    }

    void ringListIsBounded()
    {
        LumeraThread engine;
        engine.setDeviceList({device("kb", {key(1, 10, 10)})});
        engine.recordKeyPress("kb", 1, 0);
        for (int i = 0; i < LumeraThread::MaxRipples; ++i)
            engine.recordKeyPress("kb", 2, 0);
        const QList<RipplePoint> rings = engine.ripplePoints();
        QCOMPARE(rings.size(), LumeraThread::MaxRipples);
        QCOMPARE(rings.first().x, 0);   // the oldest, at (10, 10), went
    }

    void framesAreAssembledBottomUp()
    {
        LumeraThread engine;
        engine.setDeviceList({device("a", {key(1), key(2)}), device("b", {key(7)})});
        const QString top = QStringLiteral("a 1=200,0,0,255");

        // The top layer's colour covers the bottom one's; b is filled once.
        engine.setLightMode(modeOf({layerOf(staticOn("a", {1}, QColor(200, 0, 0))),
                                    layerOf(staticOn("a", {1}, QColor(0, 0, 200)))}));
        QCOMPARE(describe(engine.computeFrame()), top + " | b 7=" + Black);
        QCOMPARE(describe(engine.computeFrame()), top);

        // The bottom flag belongs to the last layer even while it is off: the
        // layer above it blends over opaque black, not over nothing.
        engine.setLightMode(modeOf({layerOf(staticOn("a", {1}, QColor(200, 0, 0)), true, 50),
                                    layerOf(staticOn("a", {1}, QColor(0, 0, 200)), false)}));
        QCOMPARE(describe(engine.computeFrame()), QStringLiteral("a 1=100,0,0,255"));

        // The engine animates its own copy.
        LumeraEffect wheel = staticOn("a", {1}, QColor());
        wheel.mode = EffectWheel;
        const LumeraMode mode = modeOf({layerOf(wheel)});
        engine.setLightMode(mode);
        engine.computeFrame();
        QCOMPARE(engine.currentLayers().at(0).effects.at(0).wheelPhase, 7);
        QCOMPARE(mode.layers.at(0).effects.at(0).wheelPhase, 0);
    }

    void blackFill_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("frames");

        const QString allBlack = "a 1-2=" + Black + " | b 7=" + Black;
        QTest::newRow("no layers: every frame") << "none" << QStringList{allBlack, allBlack, allBlack};
        QTest::newRow("every layer off: every frame") << "off" << QStringList{allBlack, allBlack, allBlack};
        // Both devices coloured, then b's layer turned off: one black frame of b.
        QTest::newRow("one layer turned off")
            << "switch"
            << QStringList{"a 1=0,9,0,255 | b 7=0,0,9,255", "a 1=0,9,0,255 | b 7=0,0,9,255",
                           "a 1=0,9,0,255 | b 7=" + Black, "a 1=0,9,0,255", "a 1=0,9,0,255"};
    }

    void blackFill()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, frames);
        LumeraThread engine;
        engine.setDeviceList({device("a", {key(1), key(2)}), device("b", {key(7)})});
        const LumeraLayer onA = layerOf(staticOn("a", {1}, QColor(0, 9, 0)));
        const LumeraLayer onB = layerOf(staticOn("b", {7}, QColor(0, 0, 9)));
        LumeraLayer offB = onB;
        offB.power = false;
        if (setup == "off")
            engine.setLightMode(modeOf({offB, offB}));
        else if (setup == "switch")
            engine.setLightMode(modeOf({onA, onB}));

        QStringList got;
        for (int i = 0; i < frames.size(); ++i) {
            if (setup == "switch" && i == 2)
                engine.setLightMode(modeOf({onA, offB}));
            got << describe(engine.computeFrame());
        }
        QCOMPARE(got, frames);
    }

    // A frame holds exactly what this frame set: nothing of the frame before
    // shows in it or lies under a layer, and a frame handed out stays as it was.
    void framesCarryNothingOver_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("frames");

        QTest::newRow("zone shrinks") << "shrink" << QStringList{"a 1-2=0,9,0,255", "a 1=0,9,0,255", "a 1=0,9,0,255"};
        // Over a key the bottom layer no longer sets: opaque black, not last frame's blue.
        QTest::newRow("bottom layer switched off")
            << "under" << QStringList{"a 1=100,0,100,255", "a 1=100,0,0,255", "a 1=100,0,0,255"};
        QTest::newRow("device leaves the list, still in the zone")
            << "leave" << QStringList{"a 1=0,9,0,255 | b 7=0,9,0,255", "a 1=0,9,0,255", "a 1=0,9,0,255"};
        QTest::newRow("keys change under the same name")
            << "relayout" << QStringList{"a 1-2=0,9,0,255", "a 2=0,9,0,255", "a 2=0,9,0,255"};
    }

    void framesCarryNothingOver()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, frames);
        LumeraThread engine;
        engine.setDeviceList({device("a", {key(1), key(2)})});
        const QColor green(0, 9, 0);
        LumeraEffect both = staticOn("a", {1, 2}, green);
        LumeraLayer top = layerOf(staticOn("a", {1}, QColor(200, 0, 0)), true, 50);
        LumeraLayer bottom = layerOf(staticOn("a", {1}, QColor(0, 0, 200)));
        if (setup == "shrink" || setup == "relayout") {
            engine.setLightMode(modeOf({layerOf(both)}));
        } else if (setup == "under") {
            engine.setLightMode(modeOf({top, bottom}));
        } else {
            engine.setDeviceList({device("a", {key(1)}), device("b", {key(7)})});
            both.zone = {{"a", {1}}, {"b", {7}}};
            engine.setLightMode(modeOf({layerOf(both)}));
        }

        QList<LumeraFrame> got{engine.computeFrame()};
        if (setup == "shrink") {
            engine.setLightMode(modeOf({layerOf(staticOn("a", {1}, green))}));
        } else if (setup == "under") {
            bottom.power = false;
            engine.setLightMode(modeOf({top, bottom}));
        } else if (setup == "leave") {
            engine.setDeviceList({device("a", {key(1)})});
        } else {
            engine.setDeviceList({device("a", {key(2), key(3)})});
        }
        got << engine.computeFrame() << engine.computeFrame();

        QStringList seen;
        for (const LumeraFrame &frame : qAsConst(got))
            seen << describe(frame);
        QCOMPARE(seen, frames);
    }

    void framesReachTheGuiThread()
    {
        LumeraThread engine;
        engine.framePeriodMs = 5;
        engine.setDeviceList({device("a", {key(1), key(2)}), device("b", {key(7)})});
        FrameLog log(&engine);
        QVERIFY(log.connected);
        QSignalSpy spy(&log, &FrameLog::received);
        engine.start();
        QTRY_VERIFY(spy.count() >= 3);
        for (const LumeraFrame &frame : qAsConst(log.frames))
            QCOMPARE(describe(frame), "a 1-2=" + Black + " | b 7=" + Black);

        // Turning one layer off while it runs: exactly one black frame of its device.
        const LumeraLayer onA = layerOf(staticOn("a", {1}, QColor(0, 9, 0)));
        const LumeraLayer onB = layerOf(staticOn("b", {7}, QColor(0, 0, 9)));
        LumeraLayer offB = onB;
        offB.power = false;
        engine.setLightMode(modeOf({onA, onB}));
        QTRY_VERIFY(describe(log.frames.last()) == "a 1=0,9,0,255 | b 7=0,0,9,255");
        const int before = log.frames.size();
        engine.setLightMode(modeOf({onA, offB}));
        // Any number of frames of the old mode may be on their way (a busy
        // machine stalls this thread, not the engine): counted from the
        // first frame of the new one.
        const auto framesAfter = [&] {
            QStringList after;
            for (int i = before; i < log.frames.size(); ++i)
                after << describe(log.frames.at(i));
            after.removeAll("a 1=0,9,0,255 | b 7=0,0,9,255");
            return after;
        };
        QTRY_VERIFY(framesAfter().size() >= 6);

        const QStringList after = framesAfter();
        QCOMPARE(after.count("a 1=0,9,0,255 | b 7=" + Black), 1);
        QCOMPARE(after.first(), "a 1=0,9,0,255 | b 7=" + Black);
        QCOMPARE(after.count("a 1=0,9,0,255"), after.size() - 1);
    }

    void setLightModeWaitsForTheFrame()
    {
        // A random Breath draws its colours inside the frame; the draw holds
        // the frame up until setLightMode is being called, and 100 ms more.
        QSemaphore entered;
        std::atomic<bool> calling{false};
        std::atomic<bool> drawn{false};
        std::atomic<int> calls{0};
        LumeraThread engine;
        // A failed check returns early: let the draw go before the engine is
        // destroyed, or its thread would wait for it for good.
        struct Release
        {
            std::atomic<bool> &calling;
            ~Release() { calling = true; }
        } release{calling};
        engine.framePeriodMs = 5;
        engine.setDeviceList({device("a", {key(1)}), device("b", {key(7)})});
        engine.setRandomSource([&] {
            if (calls++ == 0) {
                entered.release();
                const QDeadlineTimer bound(60000);
                while (!calling && !bound.hasExpired())
                    QThread::msleep(1);
                QThread::msleep(100);
                drawn = true;
            }
            return 7;
        });
        LumeraEffect breath = staticOn("b", {7}, QColor(1, 1, 1));
        breath.mode = EffectBreath;
        breath.random = 1;
        engine.setLightMode(modeOf({layerOf(breath)}));
        FrameLog log(&engine);
        QSignalSpy spy(&log, &FrameLog::received);
        engine.start();

        QVERIFY(entered.tryAcquire(1, 5000));
        QElapsedTimer timer;
        timer.start();
        calling = true;
        engine.setLightMode(modeOf({layerOf(staticOn("a", {1}, QColor(0, 0, 9)))}));
        QVERIFY(drawn);
        QVERIFY(timer.elapsed() >= 100);

        const auto isNew = [](const LumeraFrame &frame) { return frame.value("a").value(1) == QColor(0, 0, 9, 255); };
        QTRY_VERIFY(std::count_if(log.frames.cbegin(), log.frames.cend(), isNew) >= 3);
        // The frame in progress finished with the old mode. A loaded machine
        // may let the engine take its lock for one more frame before the
        // caller gets it; once the new mode shows, it stays.
        QCOMPARE(describe(log.frames.at(0)), "a 1=" + Black + " | b 7=" + Black);
        const int first = int(std::find_if(log.frames.cbegin(), log.frames.cend(), isNew) - log.frames.cbegin());
        for (int i = 1; i < first; ++i)
            QCOMPARE(log.frames.at(i).keys(), QStringList{"b"});
        for (int i = first; i < log.frames.size(); ++i)
            QVERIFY2(isNew(log.frames.at(i)), qPrintable(QStringLiteral("frame %1: ").arg(i) + describe(log.frames.at(i))));
    }

    void stopAndRestart()
    {
        LumeraThread engine;
        engine.framePeriodMs = 20;
        engine.setDeviceList({device("a", {key(1)})});
        FrameLog log(&engine);
        QSignalSpy spy(&log, &FrameLog::received);
        engine.start();
        QVERIFY(spy.wait(5000));

        // Stopped and restarted at once: the old loop goes on, and only it.
        engine.stop();
        QVERIFY(!engine.runningFlag());
        engine.restart();
        QVERIFY(engine.runningFlag());
        QTRY_COMPARE(engine.activeLoops(), 1);
        const int start = spy.count();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 300) {
            QCOMPARE(engine.activeLoops(), 1);
            QTest::qWait(10);
        }
        const int frames = spy.count() - start;
        QVERIFY(frames >= 1);
        QVERIFY2(frames <= timer.elapsed() / engine.framePeriodMs + 2, qPrintable(QString::number(frames)));

        // Stopped for good, then restarted: a new loop.
        engine.stop();
        QVERIFY(engine.wait(5000));
        QCOMPARE(engine.activeLoops(), 0);
        const int stopped = spy.count();
        engine.restart();
        // Frames of the old loop may still be on their way to this thread:
        // wait for the new loop first, then for frames past those.
        QTRY_COMPARE(engine.activeLoops(), 1);
        QTRY_VERIFY(spy.count() > stopped + 1);
        QCOMPARE(engine.activeLoops(), 1);

        // Stopped and restarted before the thread even reached its loop.
        LumeraThread fresh;
        fresh.start();
        fresh.stop();
        fresh.restart();
        QTRY_COMPARE(fresh.activeLoops(), 1);
        QVERIFY(fresh.runningFlag());
    }

    void destroyedWhileRunning()
    {
        // The destructor stops the loop and waits for it; deleting a running
        // thread would abort the program.
        auto *engine = new LumeraThread;
        engine->framePeriodMs = 40;
        engine->start();
        QTRY_COMPARE(engine->activeLoops(), 1);
        delete engine;
    }

    void guiThreadUpdatesDuringFrames()
    {
        // Every operation of the GUI thread against a running engine; run
        // under a thread sanitizer this shows the shared state is guarded.
        LumeraThread engine;
        engine.framePeriodMs = 1;
        const QList<Device> devices{device("a", {key(1, 5, 5, 10, 10), key(2)}), device("b", {key(1000)})};
        engine.setDeviceList(devices);
        LumeraEffect ripple = staticOn("a", {1, 2}, QColor());
        ripple.mode = EffectRipple;
        LumeraEffect reactive = ripple;
        reactive.mode = EffectReactive;
        LumeraEffect meter = staticOn("b", {1000}, QColor());
        meter.mode = EffectAudioMeter;
        LumeraEffect twinkle = ripple;
        twinkle.mode = EffectTwinkle;
        engine.setLightMode(modeOf({layerOf(ripple), layerOf(reactive), layerOf(meter), layerOf(twinkle)}));
        FrameLog log(&engine);
        engine.start();

        QElapsedTimer timer;
        timer.start();
        qint64 lastSwitch = 0;
        for (int i = 0; timer.elapsed() < 300; ++i) {
            engine.recordKeyPress("a", 1 + i % 2, i % 2);
            engine.recordMousePress("b", 0, i % 2);
            engine.setVolume((i % 10) / 10.0f);
            if (timer.elapsed() - lastSwitch >= 50) {
                lastSwitch = timer.elapsed();
                engine.setDeviceList(devices);
                engine.setLightMode(modeOf({layerOf(ripple), layerOf(reactive), layerOf(meter), layerOf(twinkle)}));
            }
            QCoreApplication::processEvents();
        }
        engine.stop();
        QVERIFY(engine.wait(5000));
        QCoreApplication::processEvents();
        QVERIFY(!log.frames.isEmpty());
    }
};

QUOR_TEST_MAIN(TestLumeraThread)
#include "tst_lumerathread.moc"
