// The window's audio road: starting and replacing the capture, the gate of the
// audio timer, the level to the four pages and the bars to the keyboard page.

#include "quortest.h"

#include "scriptedcapture.h"

#include "audio/soundmanager.h"
#include "lumera/lumerathread.h"
#include "page/handset/pagehandset.h"
#include "page/keyboard/pagekeyboard.h"
#include "page/lumera/pagelumera.h"
#include "page/mouse/pagemouse.h"
#include "window/mainwindow.h"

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

QStringList matching(const QStringList &calls, const QString &prefix)
{
    QStringList out;
    for (const QString &call : calls)
        if (call.startsWith(prefix))
            out << call;
    return out;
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
        isSuspended = false;
        outputs.clear();
    }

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
        QCOMPARE(script->events(), QStringList({"open 1"}));

        emit pages.mouse->soundLinkage();
        emit pages.handset->soundLinkage();
        emit pages.keyboard->soundLinkage();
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
        QCOMPARE(script->events(), QStringList({"open 1", "close 1", "open 2"}));
        QCOMPARE(w.lastOutputName, QStringLiteral("sink A"));
        QVERIFY(w.audioTimer->isActive());

        w.onTimerOut();
        outputs.clear();   // no sound server: nothing compared
        w.onTimerOut();
        QCOMPARE(script->events().size(), 3);

        outputs = QStringList{"sink B"};
        w.onTimerOut();
        QCOMPARE(script->events(), QStringList({"open 1", "close 1", "open 2", "close 2", "open 3"}));
        QCOMPARE(w.lastOutputName, QStringLiteral("sink B"));
    }

    // One block per tick reaches the pages; while suspended the tick opens
    // nothing and blocks are ignored without closing an open gate.
    void gateAndSuspend()
    {
        MainWindow w;
        const Pages pages = prepare(w);
        emit pages.keyboard->soundLinkage();
        auto volumes = [&](auto *page) { return matching(page->calls, "setVolume"); };

        w.audioDataChanged(block(16384));   // no tick yet
        isSuspended = true;
        w.onTimerOut();
        w.audioDataChanged(block(16384));
        isSuspended = false;
        w.audioDataChanged(block(16384));
        QCOMPARE(volumes(pages.mouse), QStringList());

        w.onTimerOut();
        isSuspended = true;
        w.audioDataChanged(block(16384));
        isSuspended = false;
        w.audioDataChanged(block(16384));
        w.audioDataChanged(block(32000));   // the gate closed after one block
        QCOMPARE(volumes(pages.mouse), QStringList({"setVolume 0.5"}));
        // The editor hands the level to its effect engine.
        QCOMPARE(pages.lumera->engine->currentVolume(), 0.5f);
        QCOMPARE(matching(pages.mouse->calls, "setSpectrum"), QStringList());

        // A block of nothing above zero does not lower the shown level.
        w.onTimerOut();
        w.audioDataChanged(block(-20000));
        QCOMPARE(volumes(pages.mouse), QStringList({"setVolume 0.5", "setVolume 0.5"}));
    }

    // The capture's blocks come through the queued connection from its thread.
    void blocksFromTheCaptureReachThePages()
    {
        MainWindow w;
        const Pages pages = prepare(w);
        script->packets = {block(8192, 882)};
        emit pages.handset->soundLinkage();
        w.onTimerOut();
        QTRY_COMPARE(matching(pages.mouse->calls, "setVolume"), QStringList({"setVolume 0.25"}));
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
