// The window's audio road: starting and replacing the capture, the gate of the
// audio timer, the level to the four pages and the bars to the keyboard page.

#include "quortest.h"

#include "mousepagetest.h"
#include "windowparts.h"
#include "scriptedcapture.h"
#include "stucksoundserver.h"

#include "audio/soundmanager.h"
#include "lumera/lumerathread.h"
#include "page/handset/pagehandset.h"
#include "page/keyboard/pagekeyboard.h"
#include "page/lumera/pagelumera.h"
#include "page/mouse/pagemouse.h"
#include "window/mainwindow.h"

#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QtEndian>

using QuorTest::CaptureScript;
using QuorTest::ScriptedCapture;

namespace {

// A block whose every sample is `sample`.
QByteArray block(qint16 sample, int bytes = SoundManager::BlockSize)
{
    QByteArray b(bytes, '\0');
    for (int i = 0; i + 1 < bytes; i += 2)
        qToLittleEndian(sample, b.data() + i);
    return b;
}

// The mouse page's manager on a simulated model-6 mouse in its sound mode,
// lit from red to blue, the window started first.
DMManager *levelMouse(MainWindow &w, PageMouse *page, const SimHid::DevicePtr &sim)
{
    QuorTest::finishStartUp(w);
    DMManager *m = QuorTest::showSimulatedMouse(*page, sim, QStringLiteral("ms1"), 6);
    if (m) {
        QuorTest::spreadLights(*m);
        m->currentConfig.light.power = 1;
        m->currentConfig.light.mode = 9;
        m->currentConfig.light.ribbon = {{QColor(255, 0, 0), 0.0f}, {QColor(0, 0, 255), 1.0f}};
    }
    return m;
}

// The frame the manager sends for this level.
QStringList levelFrame(DMManager &m, const SimHid::DevicePtr &sim, float level)
{
    QuorTest::reportsSince(m, sim);
    m.sendLevelFrame(level);
    return QuorTest::reportsSince(m, sim);
}

} // namespace

class TestSoundLinkage : public QObject
{
    Q_OBJECT

    std::shared_ptr<CaptureScript> script;
    QStringList outputs;

    struct Pages
    {
        PageKeyboard *keyboard;
        PageMouse *mouse;
        PageHandset *handset;
        PageLumera *lumera;
    };

    Pages prepare(MainWindow &w)
    {
        script = std::make_shared<CaptureScript>();
        w.newSoundCapture = [s = script] { return std::make_unique<ScriptedCapture>(s); };
        w.outputDeviceNames = [this] { return outputs; };
        return {w.findChild<PageKeyboard *>("pageKeyboard"), w.findChild<PageMouse *>("pageMouse"),
                w.findChild<PageHandset *>("pageHandset"), w.findChild<PageLumera *>("pageLumera")};
    }

private slots:
    void init()
    {
        QuorTest::freshManagerState();
        isSuspended = false;
        outputs.clear();
    }

    void cleanup() { QuorTest::endManagerTest(); }

    void onlyTheFirstLinkageStarts()
    {
        MainWindow w;
        const Pages pages = prepare(w);
        QVERIFY(!w.audioTimer->isActive());
        emit pages.keyboard->soundLinkage();
        QVERIFY(w.audioTimer->isActive());
        QCOMPARE(w.spectrumBars.size(), 40);
        QCOMPARE(w.audioFormat.sampleRate(), 44100);
        QCOMPARE(w.audioFormat.channelCount(), 1);
        QTRY_COMPARE(script->events(), QStringList({"open 1"}));

        emit pages.mouse->soundLinkage();
        emit pages.handset->soundLinkage();
        emit pages.keyboard->soundLinkage();
        QTest::qWait(20);
        QCOMPARE(script->events(), QStringList({"open 1"}));
    }

    // The stored name starts empty, so the first tick replaces the capture
    // once; a new default output replaces it again, the old capture's thread
    // finished (its capture closed) before the new one opens.
    void outputChangeReplacesTheCapture()
    {
        MainWindow w;
        const Pages pages = prepare(w);
        outputs = QStringList{"sink A", "sink B"};
        emit pages.mouse->soundLinkage();
        QTRY_VERIFY(script->readCount() > 0);   // the first capture's loop runs

        w.onTimerOut();
        QTRY_COMPARE(script->events(), QStringList({"open 1", "close 1", "open 2"}));
        QCOMPARE(w.lastOutputName, QStringLiteral("sink A"));
        QVERIFY(w.audioTimer->isActive());

        w.onTimerOut();
        outputs.clear();   // no sound server: nothing compared
        w.onTimerOut();
        QCOMPARE(script->events().size(), 3);

        outputs = QStringList{"sink B"};
        w.onTimerOut();
        QTRY_COMPARE(script->events(), QStringList({"open 1", "close 1", "open 2", "close 2", "open 3"}));
        QCOMPARE(w.lastOutputName, QStringLiteral("sink B"));
    }

    // One block per tick reaches the pages; while suspended the tick opens
    // nothing and blocks are ignored without closing an open gate.
    void gateAndSuspend()
    {
        MainWindow w;
        const Pages pages = prepare(w);
        const SimHid::DevicePtr sim = SimHid::mouse(0x0261);
        DMManager *mouse = levelMouse(w, pages.mouse, sim);
        QVERIFY(mouse);
        emit pages.keyboard->soundLinkage();

        w.audioDataChanged(block(16384));   // no tick yet
        isSuspended = true;
        w.onTimerOut();
        w.audioDataChanged(block(16384));
        isSuspended = false;
        w.audioDataChanged(block(16384));
        QCOMPARE(QuorTest::reportsSince(*mouse, sim), QStringList());

        w.onTimerOut();
        isSuspended = true;
        w.audioDataChanged(block(16384));
        isSuspended = false;
        w.audioDataChanged(block(16384));
        w.audioDataChanged(block(32000));   // the gate closed after one block
        // The mouse shows the level, and gets nothing else: no spectrum.
        const QStringList first = QuorTest::reportsSince(*mouse, sim);
        // The editor hands the level to its effect engine.
        QCOMPARE(pages.lumera->engine->currentVolume(), 0.5f);

        // A block of nothing above zero does not lower the shown level.
        w.onTimerOut();
        w.audioDataChanged(block(-20000));
        const QStringList second = QuorTest::reportsSince(*mouse, sim);
        const QStringList half = levelFrame(*mouse, sim, 0.5f);
        QVERIFY(!half.isEmpty());
        QCOMPARE(first, half);
        QCOMPARE(second, half);
    }

    // The capture's blocks come through the queued connection from its thread.
    void blocksFromTheCaptureReachThePages()
    {
        MainWindow w;
        const Pages pages = prepare(w);
        const SimHid::DevicePtr sim = SimHid::mouse(0x0261);
        DMManager *mouse = levelMouse(w, pages.mouse, sim);
        QVERIFY(mouse);
        const QStringList quarter = levelFrame(*mouse, sim, 0.25f);
        QVERIFY(!quarter.isEmpty());
        QVERIFY(quarter != levelFrame(*mouse, sim, 0.75f));
        script->packets = {block(8192, 882)};
        emit pages.handset->soundLinkage();
        w.onTimerOut();
        QTRY_VERIFY(!sim->transcript().isEmpty());
        QCOMPARE(QuorTest::reportsSince(*mouse, sim), quarter);
    }

    void spectrumBarsToTheKeyboard()
    {
        MainWindow w;
        const Pages pages = prepare(w);
        emit pages.keyboard->soundLinkage();
        FrequencySpectrum spectrum(3);
        spectrum[0].frequency = 510;
        spectrum[0].amplitude = 0.3;
        spectrum[1].frequency = 520;
        spectrum[1].amplitude = 1.0;
        spectrum[1].clipped = true;
        spectrum[2].frequency = 1000;
        spectrum[2].amplitude = 0.9;
        w.spectrumChanged(spectrum);
        QCOMPARE(w.spectrumBars.size(), 40);
        QCOMPARE(w.spectrumBars[20].level, 1.0);
        QVERIFY(w.spectrumBars[20].clipped);
        QCOMPARE(w.spectrumBars[39].level, 0.0);
    }

    void stuckReadIsLeftBehind_data()
    {
        QTest::addColumn<bool>("replaced");   // else the window closes
        QTest::newRow("capture replaced") << true;
        QTest::newRow("window closed") << false;
    }

    // A read the sound server never answers holds neither the replacement of
    // the capture nor the window's end; the old capture and its thread go
    // once the read returns.
    void stuckReadIsLeftBehind()
    {
        QFETCH(bool, replaced);
        QPointer<QThread> first;
        std::unique_ptr<QuorTest::Watchdog> watchdog;
        {
            MainWindow w;
            const Pages pages = prepare(w);
            w.captureStopWaitMs = 50;
            script->stuck = 1;
            // Lets a window that waits for good go on, so the test fails rather than hangs.
            watchdog = std::make_unique<QuorTest::Watchdog>(20000, [s = script] { s->release(); });
            emit pages.keyboard->soundLinkage();
            QTRY_COMPARE(script->waitingNow(), 1);
            first = w.captureThread;
            if (replaced) {
                outputs = QStringList{"sink A"};
                w.onTimerOut();
                QVERIFY(!watchdog->fired());
                QTRY_COMPARE(script->events(), QStringList({"open 1", "open 2"}));
                QVERIFY(w.audioTimer->isActive());
            }
        }
        QVERIFY(!watchdog->fired());
        QCOMPARE(script->waitingNow(), 1);
        QVERIFY(first);
        watchdog->disarm();
        script->release();
        QTRY_VERIFY(first.isNull());
        QVERIFY(script->events().contains("close 1"));
    }

    // A sound server that takes the connection and never answers: starting
    // the capture, the audio timer's look at the outputs and the window's end
    // all go on without it.
    void serverThatNeverAnswers()
    {
        QuorTest::StuckSoundServer server;
        QVERIFY(server.isListening());
        qputenv("PULSE_SERVER", server.address());
        const auto restore = qScopeGuard([] { qunsetenv("PULSE_SERVER"); });
        QPointer<QThread> first;
        // Hangs up on a window that waits for good, so the test fails rather than hangs.
        QuorTest::Watchdog watchdog(20000, [&server] { server.hangUp(); });
        {
            MainWindow w;
            w.captureStopWaitMs = 50;
            emit w.findChild<PageKeyboard *>("pageKeyboard")->soundLinkage();
            first = w.captureThread;
            w.onTimerOut();
            QVERIFY(w.outputDeviceNames().isEmpty());
            // The capture's set-up and the output list wait on it, each on a thread of its own.
            QTRY_VERIFY(server.connections() >= 2);
            QVERIFY(w.audioTimer->isActive());
        }
        QVERIFY(!watchdog.fired());
        watchdog.disarm();
        QVERIFY(first);
        server.hangUp();
        QTRY_VERIFY(first.isNull());
    }

    // The window stops the capture and waits for its thread as it goes.
    void exitEndsTheCapture()
    {
        {
            MainWindow w;
            const Pages pages = prepare(w);
            emit pages.keyboard->soundLinkage();
            QTRY_VERIFY(script->readCount() > 0);
        }
        QCOMPARE(script->events(), QStringList({"open 1", "close 1"}));
    }
};

QUOR_TEST_MAIN(TestSoundLinkage)
#include "tst_soundlinkage.moc"
