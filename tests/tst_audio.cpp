// Sound capture into blocks, the transform and spectrum analysis, the level
// meter, the audio-format helpers and the folding of a spectrum into bars.

#include "quortest.h"
#include "speedlimit.h"

#include "scriptedcapture.h"

#include "audio/audioformat.h"
#include "audio/audiolevels.h"
#include "audio/fftrealwrapper.h"
#include "audio/levelmeter.h"
#include "audio/soundmanager.h"
#include "audio/spectrumanalyser.h"

#include <QSignalSpy>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

using QuorTest::CaptureScript;
using QuorTest::ScriptedCapture;

// Feeds scripted packets, generated samples and hand-made spectra to the audio classes and
// compares what comes back, so no sound device is needed. Signals carry most results: a spy is
// attached first, then the capture loop or the analyser is run, and the recorded arguments are
// read. Capture is driven through a script shared between the test and the fake source, in place
// or on a thread. The level meter gets its time from a variable the test sets. The helpers below
// build the byte blocks, the base format and the spectrum points the tests share, and the two
// metatypes declared here let their lists travel as test data columns.
Q_DECLARE_METATYPE(QList<QByteArray>)
Q_DECLARE_METATYPE(QVector<FrequencySpectrum::Element>)

namespace {

constexpr int N = 4096;

// One repeated byte value marks a packet, so a comparison shows which packet each part of a block
// came from.
QByteArray filled(int size, char value)
{
    return QByteArray(size, value);
}

// `samples` 16-bit little-endian mono samples of amplitude × sin(2π·bin·i/N).
QByteArray sine(int bin, double amplitude, int samples = SoundManager::BlockSize / 2)
{
    QByteArray block(samples * 2, '\0');
    // Bin k makes k whole cycles in N samples, so its energy falls into that one bin. The
    // amplitude must stay within 32767 or the cast to 16 bits overflows.
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(amplitude * std::sin(2 * M_PI * bin * i / N)), block.data() + 2 * i);
    return block;
}

// The base the format tests copy and alter. Two bytes a frame at 44100 Hz are 88200 bytes a
// second, the figure behind their expected durations.
AudioFormat analysisFormat()
{
    AudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(AudioFormat::LittleEndian);
    format.setSampleType(AudioFormat::SignedInt);
    return format;
}

FrequencySpectrum::Element point(double frequency, double amplitude, bool clipped = false)
{
    FrequencySpectrum::Element e;
    e.frequency = frequency;
    e.amplitude = amplitude;
    e.clipped = clipped;
    return e;
}

} // namespace

class TestAudio : public QObject
{
    Q_OBJECT

private slots:
    // ---- capture ---------------------------------------------------------

    void blocksFromPackets_data()
    {
        QTest::addColumn<QList<QByteArray>>("packets");
        // The number of blocks is expected too, not just their content: a read that gives nothing
        // must not appear here.
        QTest::addColumn<QList<QByteArray>>("blocks");
        const int block = SoundManager::BlockSize;
        // 480 frames of 16-bit stereo are 1920 bytes, 600 frames 2400.
        QTest::newRow("equal packets, in order")
            << QList<QByteArray>{filled(1920, 1), filled(1920, 2), filled(1920, 3)}
            << QList<QByteArray>{filled(1920, 1) + filled(block - 1920, 0), filled(1920, 2) + filled(block - 1920, 0),
                                 filled(1920, 3) + filled(block - 1920, 0)};
        // The block buffer lives on between reads and a packet overwrites only its front. Here
        // 1920 new bytes are followed by the 480 left of the 2400 before them, then by zeros that
        // no packet reached.
        QTest::newRow("a shorter packet keeps the longer one's tail")
            << QList<QByteArray>{filled(2400, 1), filled(1920, 2)}
            << QList<QByteArray>{filled(2400, 1) + filled(block - 2400, 0),
                                 filled(1920, 2) + filled(480, 1) + filled(block - 2400, 0)};
        // The 800 bytes too many are dropped, not carried into a second block.
        QTest::newRow("a packet longer than the block is cut")
            << QList<QByteArray>{filled(block, 4) + filled(800, 5)} << QList<QByteArray>{filled(block, 4)};
        // Two reads but one block: the empty packet raises no signal of its own.
        QTest::newRow("empty reads give nothing")
            << QList<QByteArray>{QByteArray(), filled(10, 6)} << QList<QByteArray>{filled(10, 6) + filled(block - 10, 0)};
    }

    // Run in place: the script's end fails the next read, which ends the loop.
    void blocksFromPackets()
    {
        QFETCH(QList<QByteArray>, packets);
        QFETCH(QList<QByteArray>, blocks);
        auto script = std::make_shared<CaptureScript>();
        script->packets = packets;
        // Without this the loop would go on reading an empty script, and since it runs on the
        // test's own thread the call below would not return.
        script->failWhenEmpty = true;
        // The capture is handed over to the manager, while the script is shared, so the test can
        // still reach it afterwards.
        SoundManager capture(nullptr, std::make_unique<ScriptedCapture>(script));
        // The spy has to be connected before the recording starts, because the blocks are all
        // emitted before that call returns.
        QSignalSpy spy(&capture, &SoundManager::dataChanged);

        capture.recordAudioStream();

        // Compared first, as a mismatch leaves the test here and keeps the indexes below within
        // the spy's list.
        QCOMPARE(spy.count(), blocks.size());
        for (int i = 0; i < blocks.size(); ++i)
            QVERIFY2(spy.at(i).at(0).toByteArray() == blocks.at(i), qPrintable(QString::number(i)));
        QVERIFY(!capture.isRunning());
    }

    void failedSetUpEmitsNothing()
    {
        auto script = std::make_shared<CaptureScript>();
        script->opens = false;
        // A packet is waiting, so silence below comes from the failed opening and not from an
        // empty script.
        script->packets = {filled(100, 1)};
        SoundManager capture(nullptr, std::make_unique<ScriptedCapture>(script));
        QSignalSpy spy(&capture, &SoundManager::dataChanged);
        capture.recordAudioStream();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(script->readCount(), 0);
    }

    // On its own thread, as the window runs it: a stop while nothing comes
    // ends the loop within one read; a stop before the loop began keeps it
    // from beginning, so waiting for the thread cannot hang.
    void stopEndsTheLoop()
    {
        auto script = std::make_shared<CaptureScript>();
        // Made without a parent, since Qt refuses to move an object that has one to another
        // thread. The test deletes it by hand once the thread has ended.
        auto *capture = new SoundManager(nullptr, std::make_unique<ScriptedCapture>(script));
        QThread thread;
        capture->moveToThread(&thread);
        // The receiver lives in the new thread, so the loop runs there and keeps that thread's
        // event loop busy until it ends.
        connect(&thread, &QThread::started, capture, &SoundManager::recordAudioStream);
        QList<QByteArray> received;
        // With the test object as context the blocks are queued to this thread, so the list needs
        // no lock. They arrive while the QTRY macros below process events.
        connect(capture, &SoundManager::dataChanged, this, [&](QByteArray block) { received.append(block); });
        thread.start();
        script->push(filled(4, 7));
        QTRY_COMPARE(received.size(), 1);
        // One packet was pushed, so at most one of these three reads brought data: the stop below
        // meets a loop that is polling without result.
        QTRY_VERIFY(script->readCount() >= 3);

        // Called straight from this thread. A queued call would wait for the worker's event loop,
        // which is held up by the very loop it should end.
        capture->stopCapture();
        // Taken after the stop. The one extra read allowed below is for a loop that had already
        // passed its check when the stop came.
        const int readsAtStop = script->readCount();
        thread.quit();
        QVERIFY(thread.wait(10000));   // a loop that missed the stop never ends
        QVERIFY(script->readCount() <= readsAtStop + 1);
        // The thread has finished by now, so deleting its object from here races with nothing.
        delete capture;
        QCOMPARE(script->events(), QStringList({"open 1", "close 1"}));

        // The script is used again and keeps its count of reads, hence the comparison with a count
        // taken just before.
        SoundManager early(nullptr, std::make_unique<ScriptedCapture>(script));
        early.stopCapture();
        const int before = script->readCount();
        // Runs on this thread with a script that does not fail when empty, so a forgotten stop
        // would show as a hang, not as a failed comparison.
        early.recordAudioStream();
        QCOMPARE(script->readCount(), before);
        QVERIFY(!early.isRunning());
    }

    // No sound server: the system capture sets up nothing, emits nothing and
    // the output list is empty.
    void systemCaptureInertWithoutServer()
    {
        // Set before anything connects, as the PulseAudio client library looks here for its
        // server. It stays set for the rest of the program.
        qputenv("PULSE_SERVER", "unix:/nonexistent/quor-no-server");
        SoundManager capture;
        QSignalSpy spy(&capture, &SoundManager::dataChanged);
        QuorTest::SpeedClock clock;
        capture.recordAudioStream();
        QCOMPARE(spy.count(), 0);
        SoundOutputs outputs;
        QVERIFY(outputs.names().isEmpty());
        // Asked twice, so that a failed first attempt is seen to leave the list empty and usable.
        // The time limit below covers both attempts and the capture.
        QVERIFY(outputs.names().isEmpty());
        QVERIFY2(clock.within(2000), qPrintable(clock.describe()));
    }

    // ---- transform and spectrum -------------------------------------------

    // Unscaled, real parts first, then the imaginary parts of bins 1 to N/2-1.
    void transformOrderAndScale()
    {
        // The layout is N/2 + 1 = 2049 real parts, then 2047 imaginary ones, 4096 in all. The
        // imaginary part of bin k is therefore at N/2 + k.
        FFTRealWrapper fft;
        std::vector<float> in(N), out(N);
        // Fills the input from a function of the sample index and transforms it, overwriting the
        // previous output. Results are rounded below because float sums leave small residues.
        auto run = [&](auto f) {
            for (int i = 0; i < N; ++i)
                in[i] = float(f(i));
            fft.calculateFFT(out.data(), in.data());
        };
        // A constant 1 adds up to N in bin 0, which shows that nothing is divided by the length.
        run([](int) { return 1.0; });
        QCOMPARE(qRound(out[0]), N);
        // A sign change at every sample is the highest frequency the transform holds, bin N/2, the
        // last of the real parts.
        run([](int i) { return i % 2 ? -1.0 : 1.0; });
        QCOMPARE(qRound(out[N / 2]), N);
        // A cosine of amplitude 1 gives N/2 = 2048 in its real part and nothing in the imaginary
        // one.
        run([](int i) { return std::cos(2 * M_PI * 3 * i / N); });
        QCOMPARE(qRound(out[3]), N / 2);
        QCOMPARE(qRound(out[N / 2 + 3]), 0);
        // A sine is the reverse case, and its imaginary part is negative: -2048 at index 2053. A
        // flipped sign convention would fail here.
        run([](int i) { return std::sin(2 * M_PI * 5 * i / N); });
        QCOMPARE(qRound(out[5]), 0);
        QCOMPARE(qRound(out[N / 2 + 5]), -N / 2);
    }

    void silenceGivesNothing()
    {
        SpectrumAnalyser analyser;
        QSignalSpy spy(&analyser, &SpectrumAnalyser::spectrumChanged);
        analyser.requestSpectrum(QByteArray(SoundManager::BlockSize, '\0'), analysisFormat());
        // The result is there as soon as the request returns, so the analyser tests need no
        // waiting.
        QCOMPARE(spy.count(), 1);
        const auto spectrum = spy.at(0).at(0).value<FrequencySpectrum>();
        QCOMPARE(spectrum.count(), N);
        for (const auto &e : spectrum) {
            // QCOMPARE has no tolerance against 0.0, so silence must give exact zeros.
            QCOMPARE(e.amplitude, 0.0);
            QVERIFY(!e.clipped);
        }
        // Point 2 is at about 21.53 Hz. Points 2 to N/2 get a frequency, while the ones just
        // outside that range, checked below, keep 0.
        QCOMPARE(spectrum[2].frequency, 2 * 44100.0 / N);
        QCOMPARE(spectrum[N / 2].frequency, 22050.0);
        QCOMPARE(spectrum[1].frequency, 0.0);
        QCOMPARE(spectrum[N / 2 + 1].frequency, 0.0);
        QVERIFY(analyser.isIdle());
    }

    // A full-scale sine in bin 100: about N/4 with the Hann window, clipped at
    // 1; a bin far from it stays low. The sine's energy sits in the imaginary
    // parts, so a misplaced half would show nothing.
    void fullScaleSineClips()
    {
        SpectrumAnalyser analyser;
        QSignalSpy spy(&analyser, &SpectrumAnalyser::spectrumChanged);
        analyser.requestSpectrum(sine(100, 32767), analysisFormat());
        const auto spectrum = spy.at(0).at(0).value<FrequencySpectrum>();
        QCOMPARE(spectrum[100].amplitude, 1.0);
        QVERIFY(spectrum[100].clipped);
        QVERIFY(spectrum[99].amplitude > 0.9);   // the window's neighbour, half the height
        QVERIFY(spectrum[400].amplitude < 0.5);
        QVERIFY(!spectrum[400].clipped);

        // Without a window the peak is N/2 and the neighbours see nothing.
        analyser.setWindowFunction(NoWindow);
        // One hundred whole cycles fit the N points, so nothing leaks into bin 99. What the cut to
        // 16 bits leaves there must still come out as exactly 0.
        analyser.requestSpectrum(sine(100, 32767), analysisFormat());
        const auto bare = spy.at(1).at(0).value<FrequencySpectrum>();
        QVERIFY(bare[100].clipped);
        QCOMPARE(bare[99].amplitude, 0.0);
    }

    void busyAndCancelled()
    {
        SpectrumAnalyser analyser;
        QSignalSpy spy(&analyser, &SpectrumAnalyser::spectrumChanged);
        const QByteArray block = sine(50, 10000);

        // Re-entered from a receiver: dropped.
        int nested = 0;
        // The signal is emitted while the analyser still counts as busy. Were the nested request
        // accepted, each result would ask for another and the calls would never end.
        auto reenter = connect(&analyser, &SpectrumAnalyser::spectrumChanged, this, [&] {
            ++nested;
            analyser.requestSpectrum(block, analysisFormat());
        });
        analyser.requestSpectrum(block, analysisFormat());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(nested, 1);
        // Otherwise the receiver would run again for any later result and ask for more.
        disconnect(reenter);

        // Cancelled while the analysis runs: it ends without a result.
        auto *worker = analyser.findChild<SpectrumAnalyserThread *>();
        QVERIFY(worker);
        // The worker's result would otherwise go straight to the analyser, leaving no moment
        // between calculation and delivery in which to cancel.
        disconnect(worker, nullptr, &analyser, nullptr);
        // Takes the place of the cut connection: it cancels first, then passes the result on by
        // the slot's name, as a late result would arrive.
        connect(worker, &SpectrumAnalyserThread::calculationComplete, this, [&](FrequencySpectrum s) {
            analyser.cancelSpectrum();
            QMetaObject::invokeMethod(&analyser, "calculationComplete", Q_ARG(FrequencySpectrum, s));
        });
        analyser.requestSpectrum(block, analysisFormat());
        // Still the one result from before: the cancelled one was dropped on delivery, and that
        // delivery also made the analyser idle again.
        QCOMPARE(spy.count(), 1);
        QVERIFY(analyser.isIdle());
        analyser.cancelSpectrum();   // idle: nothing to cancel
        QVERIFY(analyser.isIdle());
    }

    // A short block reads as silence past its end instead of past the buffer.
    void shortBlockIsSafe()
    {
        SpectrumAnalyser analyser;
        QSignalSpy spy(&analyser, &SpectrumAnalyser::spectrumChanged);
        // Ten bytes are five samples of 0x7f7f, or 32639. The test asks for one result and does
        // not look at its values.
        analyser.requestSpectrum(QByteArray(10, '\x7f'), analysisFormat());
        QCOMPARE(spy.count(), 1);
    }

    // ---- level ---------------------------------------------------------

    void levelDecays()
    {
        LevelMeter meter;
        qint64 now = 0;
        // The meter reads its time from this variable and the ticks are called by hand, so the
        // fall can be checked without waiting.
        meter.clock = [&] { return now; };
        meter.onTimerOut();   // no peak yet
        QCOMPARE(meter.updateLevel(0.0), 0.0f);
        QVERIFY(!meter.isDecaying());   // an idle meter wakes nobody

        QCOMPARE(meter.updateLevel(0.5), 0.5f);
        QVERIFY(meter.isDecaying());
        now = 30;
        // Time alone lowers nothing: the level moves at a tick. A peak of 0.0 cannot raise it, so
        // such an update serves to read the level.
        QCOMPARE(meter.updateLevel(0.0), 0.5f);   // no tick yet
        // The level falls by 0.002 for each unit of the clock since the peak: 0.5 - 0.002 × 40 =
        // 0.42, and at 240 it is 0.02. At 280 the sum is -0.06, which is held at 0.
        const QList<QPair<int, double>> steps{{40, 0.42}, {80, 0.34}, {120, 0.26}, {160, 0.18},
                                              {200, 0.10}, {240, 0.02}, {280, 0.0}};
        for (const auto &step : steps) {
            now = step.first;
            meter.onTimerOut();
            QVERIFY2(qAbs(meter.updateLevel(0.0) - step.second) < 1e-6, qPrintable(QString::number(step.first)));
        }
        // Reaching 0 ends the decay.
        QVERIFY(!meter.isDecaying());
        QCOMPARE(meter.updateLevel(0.25), 0.25f);   // a new peak starts the fall again
        QVERIFY(meter.isDecaying());
    }

    void lowerPeakChangesNothing()
    {
        LevelMeter meter;
        qint64 now = 0;
        meter.clock = [&] { return now; };
        meter.updateLevel(0.5);
        now = 40;
        meter.onTimerOut();
        QVERIFY(qAbs(meter.updateLevel(0.3) - 0.42f) < 1e-6);   // below 0.42: ignored
        now = 80;
        meter.onTimerOut();
        // 0.5 - 0.002 × 80 = 0.34. Had the 0.3 been taken as a new peak at 40, the level would now
        // be 0.22.
        QVERIFY(qAbs(meter.updateLevel(0.0) - 0.34f) < 1e-6);   // still timed from 0
        QCOMPARE(meter.updateLevel(0.9), 0.9f);
    }

    void blockPeaks_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<double>("peak");
        // Written byte by byte as little endian, so the data is the same on any host.
        auto samples = [](std::initializer_list<qint16> values) {
            QByteArray b;
            for (qint16 v : values) {
                char le[2];
                qToLittleEndian(v, le);
                b.append(le, 2);
            }
            return b;
        };
        // 16384 / 32768 = 0.5. The -32768 is larger in magnitude but does not count.
        QTest::newRow("largest positive") << samples({100, 16384, -32768, 8}) << 0.5;
        QTest::newRow("negatives never raise it") << samples({-1, -32768, 0}) << 0.0;
        // 19200 bytes of silence are exactly 9600 samples, so the loud one is the first past the
        // limit.
        QTest::newRow("only the first 9600 samples")
            << QByteArray(19200, '\0') + samples({16384}) << 0.0;
        QTest::newRow("odd trailing byte ignored") << samples({8192}) + QByteArray(1, '\x7f') << 0.25;
        QTest::newRow("empty") << QByteArray() << 0.0;
    }

    void blockPeaks()
    {
        QFETCH(QByteArray, block);
        QFETCH(double, peak);
        QCOMPARE(blockPeak(block), peak);
    }

    // ---- bars ---------------------------------------------------------

    void foldIntoBars_data()
    {
        // Forty bars share 0 to 1000 Hz, 25 Hz each: 510 / 25 = 20.4 falls into bar 20. A bar of
        // -1 means that every bar must stay empty.
        QTest::addColumn<QVector<FrequencySpectrum::Element>>("points");
        QTest::addColumn<int>("bar");
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("clipped");
        using P = QVector<FrequencySpectrum::Element>;
        QTest::newRow("999.9 Hz: the last bar") << P{point(999.9, 0.4)} << 39 << 0.4 << false;
        QTest::newRow("1000 Hz: not folded") << P{point(1000.0, 0.9)} << -1 << 0.0 << false;
        QTest::newRow("below 0 Hz: not folded") << P{point(-1.0, 0.9)} << -1 << 0.0 << false;
        QTest::newRow("largest of two") << P{point(510, 0.3), point(520, 0.7)} << 20 << 0.7 << false;
        // The second point is not clipped and lower, and it clears neither the flag nor the level
        // the first one set.
        QTest::newRow("clipped merged") << P{point(510, 1.0, true), point(520, 0.3)} << 20 << 1.0 << true;
        QTest::newRow("bar edges: 25 Hz is bar 1") << P{point(25.0, 0.6)} << 1 << 0.6 << false;
        QTest::newRow("unwritten points change nothing") << P{point(0, 0), point(0, 0)} << -1 << 0.0 << false;
    }

    void foldIntoBars()
    {
        QFETCH(QVector<FrequencySpectrum::Element>, points);
        QFETCH(int, bar);
        QFETCH(double, level);
        QFETCH(bool, clipped);
        FrequencySpectrum spectrum(points.size());
        std::copy(points.begin(), points.end(), spectrum.begin());
        // Left-overs of an earlier spectrum are cleared.
        QVector<SpectrumBar> bars(40, SpectrumBar{0.8, true});
        foldSpectrum(spectrum, bars);
        QCOMPARE(bars.size(), 40);
        // Every bar is checked, so a point that also reached a neighbouring bar would fail.
        for (int j = 0; j < bars.size(); ++j) {
            QCOMPARE(bars[j].level, j == bar ? level : 0.0);
            QCOMPARE(bars[j].clipped, j == bar && clipped);
        }
    }

    // The points of a real analysis at 44100 Hz: points 2 to 92 land in bars
    // 0 to 39, point 93 (1001 Hz) is left out.
    void analysedPointsFold()
    {
        FrequencySpectrum spectrum(N);
        int i = 0;
        for (auto &e : spectrum) {
            // Fills the same points as the analyser does. Point 92 is at 990.5 Hz, 39.6 bars up,
            // so it lands in bar 39. Point 93 is the loudest, so pressing it into the last bar
            // would show as 0.9 instead of 0.5.
            if (i >= 2 && i <= N / 2)
                e = point(qreal(i * 44100) / N, i == 92 ? 0.5 : i == 93 ? 0.9 : i == 2 ? 0.1 : 0.0);
            ++i;
        }
        QVector<SpectrumBar> bars(40);
        foldSpectrum(spectrum, bars);
        QCOMPARE(bars[0].level, 0.1);
        QCOMPARE(bars[39].level, 0.5);
    }

    // ---- format helpers ------------------------------------------------

    void formatFunctions_data()
    {
        QTest::addColumn<AudioFormat>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("usFor8820Bytes");
        QTest::addColumn<qint64>("bytesFor10ms");
        QTest::addColumn<double>("half");
        QTest::addColumn<bool>("pcm");
        QTest::addColumn<bool>("s16le");
        const AudioFormat mono = analysisFormat();
        AudioFormat stereo = mono;
        stereo.setSampleRate(48000);
        stereo.setChannelCount(2);
        stereo.setByteOrder(AudioFormat::BigEndian);
        AudioFormat floats = mono;
        floats.setSampleType(AudioFormat::Float);
        floats.setSampleSize(32);
        floats.setChannelCount(6);
        floats.setSampleRate(22051);
        AudioFormat other = mono;
        other.setCodec(QStringLiteral("audio/x-raw"));
        AudioFormat unsigned8 = mono;
        unsigned8.setSampleType(AudioFormat::UnSignedInt);
        unsigned8.setSampleSize(8);

        // 8820 bytes at 88200 bytes a second last 100000 µs.
        QTest::newRow("analysis format") << mono << "44100 Hz 16 bit signed LE mono" << qint64(100000) << qint64(880)
                                          << 22050.0 << true << true;
        // 8820 bytes at 192000 a second last 45937.5 µs, and the fraction is cut off.
        QTest::newRow("stereo big endian") << stereo << "48000 Hz 16 bit signed BE stereo" << qint64(45937)
                                           << qint64(1920) << 24000.0 << true << false;
        // Whole multiples of channels × sample size in bits: 882 bytes become 880.
        // 10 ms of 6 × 32-bit at 22051 Hz are 5292 bytes, cut to a multiple of 6 × 32.
        QTest::newRow("float, six channels") << floats << "22051 Hz 32 bit float LE 6 channels" << qint64(16665)
                                             << qint64(5184) << 11025.0 << true << false;
        // 10 ms are 441 bytes, cut to a multiple of 1 × 8.
        QTest::newRow("unsigned 8 bit") << unsigned8 << "44100 Hz 8 bit unsigned LE mono" << qint64(200000)
                                        << qint64(440) << 22050.0 << true << false;
        // For another codec the description is just the codec's name, while durations and lengths
        // are still worked out.
        QTest::newRow("other codec") << other << "audio/x-raw" << qint64(100000) << qint64(880) << 22050.0 << false
                                     << false;
        // A format without rate, channels or sample size gives 0 throughout, with no division by
        // zero.
        QTest::newRow("default") << AudioFormat() << "" << qint64(0) << qint64(0) << 0.0 << false << false;
    }

    void formatFunctions()
    {
        QFETCH(AudioFormat, format);
        QFETCH(QString, text);
        QFETCH(qint64, usFor8820Bytes);
        QFETCH(qint64, bytesFor10ms);
        QFETCH(double, half);
        QFETCH(bool, pcm);
        QFETCH(bool, s16le);
        QCOMPARE(describeFormat(format), text);
        QCOMPARE(bytesToMicroseconds(format, 8820), usFor8820Bytes);
        QCOMPARE(microsecondsToBytes(format, 10000), bytesFor10ms);
        QCOMPARE(halfSampleRate(format), half);
        QCOMPARE(isPcmFormat(format), pcm);
        QCOMPARE(isSigned16LittleEndian(format), s16le);
    }

    void sampleConversions()
    {
        // Samples are divided by 32768, so -32768 reaches -1.0 exactly while the largest positive
        // one stays just below 1.
        QCOMPARE(sampleToLevel(-32768), -1.0);
        QCOMPARE(sampleToLevel(16384), 0.5);
        QCOMPARE(sampleToLevel(32767), 32767.0 / 32768.0);
        // The way back multiplies by 32767, which keeps 1.0 within 16 bits. The two are thus not
        // exact inverses: 16384 becomes 0.5, and 0.5 becomes 16383.
        QCOMPARE(levelToSample(1.0), qint16(32767));
        QCOMPARE(levelToSample(0.5), qint16(16383));    // truncated
        QCOMPARE(levelToSample(-0.5), qint16(-16383));  // toward zero
    }
};

QUOR_TEST_MAIN(TestAudio)
#include "tst_audio.moc"
