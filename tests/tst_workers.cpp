// The HID worker threads against simulated devices: the life cycle of the
// worker base, the report queue worker's sending and reply decoding, the input
// report reader, and how both end when their device leaves.

#include "quortest.h"
#include "speedlimit.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/quorbroadcast.h"
#include "thread/datathread.h"
#include "thread/readthread2.h"

#include "simhid.h"
#include "simmodels.h"


#include <memory>

using namespace SimHid;

namespace {

// Counts its steps; each step is short.
class Stepper : public Thread
{
public:
    // Written on the worker's thread and read on the test's, hence atomic.
    std::atomic<int> steps{0};
    // The stop belongs in this destructor and not in a base one: by the time a base destructor
    // runs, steps and the override of process() are gone while the loop could still be calling
    // them.
    ~Stepper() override { stop(); }

protected:
    void process() override
    {
        ++steps;
        // Keeps the loop from spinning, yet leaves hundreds of steps in the few tens of
        // milliseconds the tests watch.
        QThread::usleep(100);
    }
};

// What the workers reported, in arrival order, as text. Lives on the test's
// thread, so the signals come through queued connections as they do to an owner.
class SignalLog : public QObject
{
public:
    QStringList lines;

    // Passing `this` as the context makes each lambda run on the test's thread, so `lines` needs
    // no lock. The price is that a line appears only once the test's event loop has run: check the
    // log with QTRY_ macros or after a qWait. Watch a worker before feeding it, since
    // startWorker() returns it already running.
    void watch(Thread *t)
    {
        connect(t, &Thread::deviceWinLock, this, [this](bool on) { add({"winLock", text(on)}); });
        connect(t, &Thread::deviceRibbonState, this, [this](bool ok) { add({"ribbon", text(ok)}); });
        connect(t, &Thread::deviceDongleState, this,
                [this](const QString &pid, int state) { add({"dongleState", pid, QString::number(state)}); });
        connect(t, &Thread::deviceBatteryState, this, [this](const QString &pid, int number, int state) {
            add({"battery", pid, QString::number(number), QString::number(state)});
        });
        connect(t, &Thread::deviceWriteCheck, this,
                [this](bool ok, int type) { add({"writeCheck", text(ok), QString::number(type)}); });
        connect(t, &Thread::deviceWriteData, this,
                [this](int page, int mr) { add({"writeData", QString::number(page), QString::number(mr)}); });
        connect(t, &Thread::deviceWriteDataState, this, [this](bool ok) { add({"writeDataState", text(ok)}); });
        connect(t, &Thread::deviceWriteMacro, this, [this](int page) { add({"writeMacro", QString::number(page)}); });
        connect(t, &Thread::deviceWriteMacroState, this, [this](bool ok) { add({"writeMacroState", text(ok)}); });
        connect(t, &Thread::onDataIn, this, [this](int type, int code, int fn) { dataIn(type, code, fn); });
        // State 0 is a press; other values are logged as a release.
        connect(t, &Thread::keyStateChanged, this, [this](const QString &dev, int index, int state) {
            add({"key", dev, QString::number(index), state == 0 ? "down" : "up"});
        });
    }

    // The reader has its own onDataIn signal, logged in the same form as the queue worker's, so a
    // log that watches both cannot tell which of them reported a key.
    void watch(ReadThread2 *r)
    {
        connect(r, &ReadThread2::onDataIn, this, [this](int type, int code, int fn) { dataIn(type, code, fn); });
    }

private:
    static QString text(bool b) { return b ? "true" : "false"; }
    void add(const QStringList &parts) { lines << parts.join(' '); }
    void dataIn(int type, int code, int fn)
    {
        add({"dataIn", QString::number(type), QString::number(code), QString::number(fn)});
    }
};

// These names are the keys of the handle map, the paths given to the workers and the payload of
// the device-out event. All three have to match for a worker to find its handles and to know that
// its device left.
const QString Kb = QStringLiteral("kb");
const QString Ms = QStringLiteral("ms");

// Opens a simulated product into the handle map under `name`.
void openAs(const QString &name, const DevicePtr &device)
{
    plug(device);
    Device d;
    d.name = name;
    d.vid = Product::VendorId;
    // Four upper-case hex digits with leading zeros, so product 0x0140 becomes "0140".
    d.pid = QStringLiteral("%1").arg(device->productId(), 4, 16, QLatin1Char('0')).toUpper();
    // A failed comparison marks the test as failed but returns from this helper only; the calling
    // test goes on.
    QCOMPARE(HidLink::openDevice(d), HidLink::OpenResult::Opened);
}

// The path is set before the start, so the first pass of the loop already knows its device. The
// returned pointer keeps the worker local to its test, which destroys it before cleanup() closes
// the handles it reads.
std::unique_ptr<DataThread> startWorker(const QString &path)
{
    auto worker = std::make_unique<DataThread>();
    worker->setPath(path);
    worker->start();
    return worker;
}

// A long read timeout proves that something other than its expiry ended the reader; a short one
// lets a stopped reader finish soon.
std::unique_ptr<ReadThread2> startReader(const QString &path, int readTimeoutMs)
{
    auto reader = std::make_unique<ReadThread2>();
    reader->setReadTimeout(readTimeoutMs);
    reader->setPath(path);
    reader->start();
    return reader;
}

void queue(DataThread &worker, const QByteArray &report, int type, bool delay = false)
{
    // Only a pointer goes in, without a length, so the buffer must hold at least as many bytes as
    // one queue item takes. Build reports with bytes() rather than from short literals.
    worker.queueReport(reinterpret_cast<const unsigned char *>(report.constData()), type, delay);
}

// The whole buffer of the item, padding included, so a comparison also covers the bytes after the
// visible ones.
QByteArray bytesOf(const ReportItem &item)
{
    return QByteArray(reinterpret_cast<const char *>(item.data.data()), int(item.data.size()));
}

QuorBroadcast *bus()
{
    return QuorBroadcast::instance();
}

} // namespace

// The handle map, the suspend flag, the event bus and the simulated devices are shared by the
// whole program, so init() and cleanup() restore them around each test. Workers are locals of the
// test functions: they have to be gone before cleanup() closes their handles.
class TestWorkers : public QObject
{
    Q_OBJECT

    QObject busOwner;
    SignalLog log;

private slots:
    // The tests of leaving devices reach the bus through instance(), so it is created once before
    // the first of them.
    void initTestCase() { QuorBroadcast::create(&busOwner); }

    void init()
    {
        reset();
        handleMap.clear();
        log.lines.clear();
    }

    void cleanup()
    {
        // A failed check leaves its test early, perhaps with the flag still set; the next test's
        // workers would then send and read nothing.
        isSuspended = false;
        // Every worker of a test is gone by now; only then are handles closed.
        for (const QString &name : handleMap.names())
            handleMap.closeHandles(name);
        handleMap.clear();
        // Checked last, so that misuse recorded while the handles are being closed counts as well.
        QVERIFY2(misuse().isEmpty(), qPrintable(misuse().join('\n')));
    }

    // --- the worker base ---------------------------------------------------

    void neverStartedThreadIgnoresControls()
    {
        Stepper t;
        t.pause();
        t.resume();
        t.stop();
        // The states as these tests see them: 0 is stopped or never started, 1 is running, 2 is
        // paused.
        QCOMPARE(t.state(), 0);
        QCOMPARE(t.steps.load(), 0);
    }

    void pauseResumeStopAndRestart()
    {
        Stepper t;
        t.start();
        QCOMPARE(t.state(), 1);
        QTRY_VERIFY(t.steps > 0);

        t.pause();
        QCOMPARE(t.state(), 2);
        // The state changes at once, but a step may still be under way. The count is therefore
        // sampled after 20 ms; in the 30 ms that follow, a loop that ignored the pause could add
        // up to 300 steps of 100 us.
        QTest::qWait(20);
        const int parked = t.steps;
        QTest::qWait(30);
        QCOMPARE(t.steps.load(), parked);

        // Many pause/resume pairs, some landing just as the loop goes to wait:
        // none is lost and the loop keeps going.
        for (int i = 0; i < 2000; ++i) {
            t.pause();
            t.resume();
        }
        QCOMPARE(t.state(), 1);
        const int before = t.steps;
        // More than ten further steps, not just one, so that a loop which finished a last step and
        // then parked does not pass.
        QTRY_VERIFY(t.steps > before + 10);

        // Stop while paused returns once the thread has ended.
        t.pause();
        t.stop();
        QCOMPARE(t.state(), 0);
        QVERIFY(t.isFinished());

        // Started again, it runs from a cleared pause flag.
        const int stopped = t.steps;
        t.start();
        QCOMPARE(t.state(), 1);
        QTRY_VERIFY(t.steps > stopped);
        t.stop();
        QCOMPARE(t.state(), 0);
    }

    // --- the report queue worker -------------------------------------------

    void queueKeepsCopiesInOrder()
    {
        // Never started, so nothing takes items out and the queue can be inspected as it was
        // filled.
        DataThread worker;
        QByteArray report = bytes("02 01 AA");
        queue(worker, report, ReportItem::Feature, true);
        report[2] = char(0xBB); // the queue holds its own copy
        queue(worker, report, ReportItem::Output);
        // A null report is ignored: the queue holds two items below, not three.
        worker.queueReport(nullptr, ReportItem::Output, false);

        const QList<ReportItem> items = worker.pendingReports();
        QCOMPARE(items.size(), 2);
        QCOMPARE(bytesOf(items.at(0)), bytes("02 01 AA"));
        // Pins the numeric values too: Feature is 1 and Output is 2.
        QCOMPARE(items.at(0).type, 1);
        QVERIFY(items.at(0).delay);
        QCOMPARE(bytesOf(items.at(1)), bytes("02 01 BB"));
        QCOMPARE(items.at(1).type, 2);
        QVERIFY(!items.at(1).delay);
    }

    void featureAndOutputReportsTakeTheirHandles()
    {
        const DevicePtr kb = keyboard(0x0140);
        openAs(Kb, kb);
        // Feature reports go out on the first handle and output reports on the second. The second
        // is also where this worker reads replies, while the input report reader reads the first.
        const HidHandles handles = *handleMap.find(Kb);
        auto worker = startWorker(Kb);
        queue(*worker, bytes("02 01 11"), ReportItem::Feature);
        queue(*worker, bytes("00 03 09 00 01"), ReportItem::Output, true);
        // The feature report queued behind it shows that a dropped item does not hold up the rest.
        queue(*worker, bytes("00 77"), 3); // no such kind: dropped unsent
        queue(*worker, bytes("02 02 22"), ReportItem::Feature);

        QTRY_COMPARE(kb->transcript().size(), 3);
        QTRY_VERIFY(worker->pendingReports().isEmpty());
        // Copied only after the queue has emptied, so that a surplus report sent by then shows in
        // the size check.
        const QList<Record> t = kb->transcript();
        QCOMPARE(t.size(), 3);
        QCOMPARE(t.at(0).kind, Kind::Feature);
        QCOMPARE(t.at(0).handle, handles.first);
        QCOMPARE(t.at(0).bytes, bytes("02 01 11"));
        QCOMPARE(t.at(1).kind, Kind::Output);
        QCOMPARE(t.at(1).handle, handles.second);
        QCOMPARE(t.at(1).bytes, bytes("00 03 09 00 01"));
        QCOMPARE(t.at(2).kind, Kind::Feature);
        QCOMPARE(t.at(2).bytes, bytes("02 02 22"));
        // The feature pause (5 ms) and the item's delay (10 ms) passed, each
        // followed by the 3 ms wait for a reply (the device answers neither).
        QVERIFY2(t.at(1).atUs - t.at(0).atUs >= 8000, qPrintable(QString::number(t.at(1).atUs - t.at(0).atUs)));
        // 10 ms of delay plus 3 ms of waiting make the 13,000 us. Both gaps are checked as lower
        // bounds only, so a slow machine cannot fail them.
        QVERIFY2(t.at(2).atUs - t.at(1).atUs >= 13000, qPrintable(QString::number(t.at(2).atUs - t.at(1).atUs)));
    }

    void missingEntryKeepsItemsQueued()
    {
        const DevicePtr kb = keyboard(0x0140);
        openAs(Kb, kb);
        auto worker = startWorker(QStringLiteral("ghost"));
        queue(*worker, bytes("00 03 09"), ReportItem::Output);
        QTest::qWait(250);
        QCOMPARE(worker->pendingReports().size(), 1);
        // Looking up an unknown name must not create an entry for it.
        QVERIFY(!handleMap.contains(QStringLiteral("ghost")));
        QVERIFY(transcript().isEmpty());
        QCOMPARE(handleInfo(handleMap.find(Kb)->second).reads, 0);
    }

    void itemForAClosedHandleIsDropped()
    {
        const DevicePtr kb = keyboard(0x0140);
        openAs(Kb, kb);
        // Kept aside because the map forgets the handle on the next line; cleanup() then cannot
        // close it, so the test does so itself.
        hid_device *first = handleMap.find(Kb)->first;
        handleMap.setFirst(Kb, nullptr);
        {
            // The inner scope destroys the worker before the handle is closed below.
            auto worker = startWorker(Kb);
            queue(*worker, bytes("02 01 11"), ReportItem::Feature);
            queue(*worker, bytes("00 03 09"), ReportItem::Output);
            // The feature report has no handle to go to. It is discarded rather than kept, as
            // otherwise it would block the output report behind it, which does leave.
            QTRY_VERIFY(worker->pendingReports().isEmpty());
            QTRY_COMPARE(kb->transcript().size(), 1);
            QCOMPARE(kb->transcript().first().bytes, bytes("00 03 09"));
        }
        hid_close(first);
    }

    void suspendedWorkerSendsAndReadsNothing()
    {
        const DevicePtr kb = keyboard(0x0140);
        openAs(Kb, kb);
        hid_device *second = handleMap.find(Kb)->second;
        // Set before the worker starts, so that it has no moment in which it could read or send.
        isSuspended = true;
        auto worker = startWorker(Kb);
        log.watch(worker.get());
        queue(*worker, bytes("00 03 07 E3"), ReportItem::Output);
        QTest::qWait(250);
        QVERIFY(transcript().isEmpty());
        QCOMPARE(handleInfo(second).reads, 0);
        QCOMPARE(worker->pendingReports().size(), 1);

        // Awake again: the status poll goes out and its answer comes back.
        isSuspended = false;
        QTRY_COMPARE(log.lines, QStringList{"winLock false"});
    }

    void repliesBecomeSignals_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        // Byte 5 is the type passed on (02) and byte 7 the verdict: 08 accepts, F8 refuses, and
        // another value such as 68 gives no signal.
        QTest::newRow("start accepted") << "83 05 80 00 00 02 00 08" << QStringList{"writeCheck true 2"};
        QTest::newRow("start refused") << "83 05 80 00 00 02 00 F8" << QStringList{"writeCheck false 2"};
        QTest::newRow("start, other answer") << "83 05 80 00 00 02 00 68" << none;
        // The signal carries the page after the one stored: page 0 gives 1, and macro page 4 below
        // gives 5. Completion has its own verdict byte, 18 for data and 28 for macros.
        QTest::newRow("data page 0 of slot 2 stored") << "83 05 81 00 00 02 00 68" << QStringList{"writeData 1 2"};
        QTest::newRow("data complete") << "83 05 81 00 00 02 00 18" << QStringList{"writeDataState true"};
        QTest::newRow("data failed") << "83 05 81 00 00 02 00 F8" << QStringList{"writeDataState false"};
        QTest::newRow("data, other answer") << "83 05 81 00 00 02 00 00" << none;
        QTest::newRow("macro page 4 stored") << "83 05 82 00 00 00 04 68" << QStringList{"writeMacro 5"};
        QTest::newRow("macros complete") << "83 05 82 00 00 00 04 28" << QStringList{"writeMacroState true"};
        QTest::newRow("macros failed") << "83 05 82 00 00 00 04 F8" << QStringList{"writeMacroState false"};
        // Bytes 3 and 4 are type and code, 2A being 42. Byte 5 tells the layer: 80 gives 1 and 7F
        // gives 0.
        QTest::newRow("device key, Fn layer") << "83 05 84 07 2A 80" << QStringList{"dataIn 7 42 1"};
        QTest::newRow("device key") << "83 05 84 07 2A 7F" << QStringList{"dataIn 7 42 0"};
        // Byte 3 is the lock (10 on, 00 off, otherwise no signal). Bytes 4 and 5 are the product
        // id, low byte first, so 1A 40 reads 401A. Byte 6 is the pairing state, and bytes 7 and 8
        // are the two battery values. A zero pairing state gives no signal, nor do two zero
        // battery values.
        QTest::newRow("status: lock and pairing")
            << "83 07 E3 10 1A 40 02 00 00" << QStringList{"winLock true", "dongleState 401A 2"};
        QTest::newRow("status: unlocked and battery")
            << "83 07 E3 00 1A 40 00 05 01" << QStringList{"winLock false", "battery 401A 5 1"};
        // One non-zero battery byte is enough: 00 02 is still reported.
        QTest::newRow("status: other lock byte, pairing and charge")
            << "83 07 E3 05 0B 00 03 00 02" << QStringList{"dongleState 000B 3", "battery 000B 0 2"};
        QTest::newRow("colour table refused") << "83 09 00 00 00 00 00 00" << QStringList{"ribbon false"};
        QTest::newRow("recognised, no signal: 83 0A") << "83 0A 01" << none;
        QTest::newRow("recognised, no signal: 83 18") << "83 18 01" << none;
        QTest::newRow("recognised, no signal: 83 80") << "83 80 01" << none;
        QTest::newRow("unknown acknowledgement") << "83 05 83 00 00 00 00 08" << none;
        QTest::newRow("unknown status") << "83 07 E4 10" << none;
        QTest::newRow("query reply") << "83 03 8F 01 02" << none;
        QTest::newRow("other report") << "02 17 00" << none;
    }

    void repliesBecomeSignals()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, expected);
        const DevicePtr kb = keyboard(0x0140);
        openAs(Kb, kb);
        auto worker = startWorker(Kb);
        log.watch(worker.get());

        kb->send(2, bytes(reply));
        // Replies are decoded in order, so the marker's "ribbon true" proves that the reply before
        // it has been dealt with. Without it, the rows that expect nothing would pass before the
        // worker had read anything. The refused colour table logs "ribbon false", so removing the
        // marker does not hide it.
        kb->send(2, bytes("83 09 00 00 00 00 00 88")); // marks the end
        QTRY_VERIFY(log.lines.contains("ribbon true"));
        log.lines.removeAll("ribbon true");
        QCOMPARE(log.lines, expected);
    }

    void keyStateBitmapReportsEachKey()
    {
        const DevicePtr kb = keyboard(0x0140);
        openAs(Kb, kb);
        auto worker = startWorker(Kb);
        log.watch(worker.get());

        // Bitmap byte i, bit b is key i + 21 * b; a cleared bit is pressed.
        auto keyState = [](int byte2, int byte22 = 0xFF) {
            QByteArray r = bytes("03 17");
            // Bytes 2 to 22 hold 21 x 8 = 168 keys, numbered 0 to 167; all bits set means no key
            // is down.
            for (int i = 2; i <= 22; ++i)
                r[i] = char(0xFF);
            r[2] = char(byte2);
            r[22] = char(byte22);
            return r;
        };
        // In byte 2, FE presses key 0 and its repeat changes nothing. FC adds key 21 (bit 1), FD
        // releases key 0 alone, and FF releases key 21.
        for (int b : {0xFE, 0xFE, 0xFC, 0xFD, 0xFF})
            kb->send(2, keyState(b));
        // Byte 22 is i = 20 and 7F clears bit 7, which gives key 20 + 21 * 7 = 167, the last one.
        kb->send(2, keyState(0xFF, 0x7F));
        kb->send(2, keyState(0xFF, 0xFF));

        const QStringList expected{
            "key kb 0 down",
            "key kb 21 down",
            "key kb 0 up", // released while key 21 of the same byte is held
            "key kb 21 up",
            "key kb 167 down",
            "key kb 167 up",
        };
        QTRY_COMPARE(log.lines.size(), expected.size());
        // Leaves time for a surplus line, which the size check above would have missed.
        QTest::qWait(20);
        QCOMPARE(log.lines, expected);
    }

    void failedSendsReportTheirFailure()
    {
        const DevicePtr kb = keyboard(0x0140);
        openAs(Kb, kb);
        kb->setWritesFail(true);
        auto worker = startWorker(Kb);
        log.watch(worker.get());
        queue(*worker, bytes("00 03 05 80 04 FF 01"), ReportItem::Output);
        queue(*worker, bytes("00 03 05 81 14 03 01"), ReportItem::Output);
        // The status poll, the 05 84 report and the feature report fail without a signal, which is
        // why seven reports give four lines.
        queue(*worker, bytes("00 03 07 E3"), ReportItem::Output);
        queue(*worker, bytes("00 03 05 82 01 02 00 00"), ReportItem::Output);
        queue(*worker, bytes("00 03 05 84 01"), ReportItem::Output);
        queue(*worker, bytes("02 07"), ReportItem::Feature);
        queue(*worker, bytes("00 03 09 00 01 17 17"), ReportItem::Output);

        const QStringList expected{"writeCheck false 1", "writeDataState false", "writeMacroState false",
                                   "ribbon false"};
        QTRY_COMPARE(log.lines.size(), expected.size());
        QTRY_VERIFY(worker->pendingReports().isEmpty());
        QCOMPARE(log.lines, expected);
        // The queue has emptied although nothing was sent, so a failed report is not kept for
        // another try.
        QVERIFY(kb->transcript().isEmpty());
    }

    // --- the input report reader -------------------------------------------

    void readerTurnsInputReportsIntoKeyEvents()
    {
        const DevicePtr kb = keyboard(0x0140);
        openAs(Kb, kb);
        auto reader = startReader(Kb, 100);
        log.watch(reader.get());
        QTRY_VERIFY(handleInfo(handleMap.find(Kb)->first).reads > 0); // reading, so it sees what follows
        // The high bit of byte 1 is the Fn layer and the rest the type: 8C gives type 12 with Fn
        // 1, and byte 2 is the code, 5. The queue worker's replies carry the layer in a byte of
        // their own instead.
        kb->send(0, bytes("01 8C 05", 9));
        kb->send(0, bytes("01 0D 00", 9));
        QTRY_COMPARE(log.lines, (QStringList{"dataIn 12 5 1", "dataIn 13 0 0"}));
        reader->stop();
        // The reader's stop() is followed by a wait, since a read may still be in progress.
        QVERIFY(reader->wait(1000));
    }

    void readerWithoutPathTouchesNothing()
    {
        const DevicePtr kb = keyboard(0x0140);
        openAs(Kb, kb);
        auto reader = startReader(QString(), 100);
        log.watch(reader.get());
        QTest::qWait(60);
        QCOMPARE(handleInfo(handleMap.find(Kb)->first).reads, 0);
        // Without a path the reader idles but does not end, so a path set later still takes
        // effect.
        QVERIFY(!reader->isFinished());

        // Given its device later, it starts reading.
        reader->setPath(Kb);
        QTRY_VERIFY(handleInfo(handleMap.find(Kb)->first).reads > 0);
        kb->send(0, bytes("01 01 04", 9));
        QTRY_COMPARE(log.lines, QStringList{"dataIn 1 4 0"});
    }

    void stoppedReaderEmitsNothingMore()
    {
        const DevicePtr kb = keyboard(0x0140);
        openAs(Kb, kb);
        auto reader = startReader(Kb, 150);
        log.watch(reader.get());
        QTRY_VERIFY(handleInfo(handleMap.find(Kb)->first).reads > 0);
        reader->stop();
        // Arrives during the read in progress.
        kb->send(0, bytes("01 01 04", 9));
        QVERIFY(reader->wait(10000));   // a reader that did not stop never ends
        // Runs the event loop, so that a signal emitted before the thread ended would reach the
        // log.
        QTest::qWait(20);
        QVERIFY(log.lines.isEmpty());
    }

    // --- leaving -----------------------------------------------------------

    void deviceOutStopsOnlyThatDevicesWorkers()
    {
        openAs(Kb, keyboard(0x0140));
        openAs(Ms, mouse(0x0200));
        auto kbWorker = startWorker(Kb);
        auto kbReader = startReader(Kb, 100);
        auto msWorker = startWorker(Ms);
        auto msReader = startReader(Ms, 100);

        QuorTest::SpeedClock clock;
        // The bus reaches every worker; the name in the event decides which of them leave.
        bus()->broadcast(CUSTOM_EVENT_DEVICE_OUT, QVariant(Kb));
        // Both of its workers had ended before the post returned, without
        // the worker's idle wait: seconds for a stalled machine, not 30 s.
        QCOMPARE(kbWorker->state(), 0);
        QVERIFY(kbReader->isFinished());
        QVERIFY2(clock.within(5000), qPrintable(clock.describe()));
        QCOMPARE(msWorker->state(), 1);
        QVERIFY(!msReader->isFinished());
        // Closed only now that both threads have ended, as either could otherwise still be using a
        // handle. The mouse's handles stay open until cleanup(), because its paused worker
        // outlives the event.
        handleMap.closeHandles(Kb);

        // A paused worker is left alone; the reader still leaves.
        msWorker->pause();
        bus()->broadcast(CUSTOM_EVENT_DEVICE_OUT, QVariant(Ms));
        QCOMPARE(msWorker->state(), 2);
        QVERIFY(msReader->isFinished());
        msWorker->resume();
        QCOMPARE(msWorker->state(), 1);
        msWorker->stop();
        QCOMPARE(msWorker->state(), 0);
    }

    void unplugDuringReadsNeitherHangsNorSpins()
    {
        const DevicePtr kb = keyboard(0x0140);
        openAs(Kb, kb);
        const HidHandles handles = *handleMap.find(Kb);
        auto worker = startWorker(Kb);
        // Twice the 5 s allowed for the removal below, so the read's own timeout cannot be what
        // ends the reader in time.
        auto reader = startReader(Kb, int(QuorTest::speedLimitMs(10000)));
        log.watch(worker.get());
        log.watch(reader.get());
        QTRY_VERIFY(handleInfo(handles.first).reads > 0); // the reader is blocked in its read

        unplug(kb);
        // Failed reads idle between tries instead of spinning: a few reads
        // in each 200 ms, where a spin makes thousands. The limits grow with
        // the window as this thread measured it, which a busy machine that
        // leaves this thread waiting while the others read makes longer.
        QElapsedTimer window;
        // Started before the first count and read after the last, so the measured window is never
        // shorter than the span in which the reads were counted.
        window.start();
        const int firstBefore = handleInfo(handles.first).reads;
        const int secondBefore = handleInfo(handles.second).reads;
        QTest::qWait(200);
        const int firstReads = handleInfo(handles.first).reads - firstBefore;
        const int secondReads = handleInfo(handles.second).reads - secondBefore;
        // Rounded up to whole 200 ms windows: 200 ms is one, 201 ms two, and 450 ms three, which
        // raises the limits to 120 and 30 reads.
        const qint64 windows = (window.elapsed() + 199) / 200;
        QVERIFY2(firstReads < 40 * windows && secondReads < 10 * windows,
                 qPrintable(QStringLiteral("%1 and %2 reads in %3 ms").arg(firstReads).arg(secondReads).arg(window.elapsed())));

        // The removal then ends both at once, though a read could wait twice
        // as long as this allows (seconds: a stalled machine stops us a while).
        QuorTest::SpeedClock clock;
        bus()->broadcast(CUSTOM_EVENT_DEVICE_OUT, QVariant(Kb));
        QVERIFY2(clock.within(5000), qPrintable(clock.describe()));
        QCOMPARE(worker->state(), 0);
        QVERIFY(reader->isFinished());
        handleMap.closeHandles(Kb);
        // Neither the failed reads nor the removal may show up as a device report.
        QVERIFY(log.lines.isEmpty());
    }
};

QUOR_TEST_MAIN(TestWorkers)
#include "tst_workers.moc"
