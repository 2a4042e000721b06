// The HID workers at rest: with nothing to send and nothing coming in they
// sleep without reading, yet a report queued then leaves at once, a report
// from the device wakes them the moment it arrives, and a stop ends their
// sleep at once. Each report waits up to 3 ms for the device's reply to the
// one before. A worker told to stop after draining sends what was queued
// before, within its time and while its device is there, and then ends.

#include "quortest.h"
#include "speedlimit.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/quorbroadcast.h"
#include "thread/datathread.h"
#include "platform/wakeevent.h"
#include "thread/readthread2.h"

#include "simhid.h"
#include "simmodels.h"


#include <algorithm>
#include <limits>
#include <memory>

using namespace SimHid;

namespace {

const QString Kb = QStringLiteral("kb");

void openKeyboard(const DevicePtr &device)
{
    plug(device);
    Device d;
    d.name = Kb;
    d.vid = Product::VendorId;
    d.pid = QStringLiteral("0140");
    QCOMPARE(HidLink::openDevice(d), HidLink::OpenResult::Opened);
}

int readsOf(hid_device *handle)
{
    return handleInfo(handle).reads;
}

// Waits until its reader sleeps on the doorbell of `handle` and nothing has
// read it for a while (a worker's wait for a reply is over too).
void waitUntilAsleep(hid_device *handle)
{
    QTRY_VERIFY(handleInfo(handle).sleepers > 0);
    int before = -1;
    for (int i = 0; i < 100 && readsOf(handle) != before; ++i) {
        before = readsOf(handle);
        QTest::qWait(30);
    }
    QCOMPARE(readsOf(handle), before);
}

void queue(DataThread &worker, const QString &hex, bool delay = false)
{
    worker.queueReport(reinterpret_cast<const unsigned char *>(bytes(hex).constData()), ReportItem::Output, delay);
}

// Threads of the keyboard "kb" that would sleep a minute with nothing to do.
void prepareSleepy(DataThread &worker)
{
    worker.setIdleWaitMs(60000);
    worker.setPath(Kb);
}

void startSleepy(DataThread &worker, ReadThread2 &reader)
{
    prepareSleepy(worker);
    worker.start();
    reader.setReadTimeout(60000);
    reader.setPath(Kb);
    reader.start();
}

QStringList sentHeads(const DevicePtr &device)
{
    QStringList heads;
    for (const Record &r : device->transcript())
        heads << QString::fromLatin1(r.bytes.left(4).toHex(' ').toUpper());
    return heads;
}

} // namespace

class TestWorkerIdle : public QObject
{
    Q_OBJECT

    QObject busOwner;

private slots:
    void initTestCase() { QuorBroadcast::create(&busOwner); }

    void init()
    {
        reset();
        handleMap.clear();
    }

    void cleanup()
    {
        for (const QString &name : handleMap.names())
            handleMap.closeHandles(name);
        handleMap.clear();
        QVERIFY2(misuse().isEmpty(), qPrintable(misuse().join('\n')));
    }

    void idleWorkerSleepsYetAnswersAtOnce()
    {
        const DevicePtr kb = keyboard(0x0140);
        openKeyboard(kb);
        hid_device *second = handleMap.find(Kb)->second;
        DataThread worker;
        worker.setPath(Kb);
        QStringList signalled;
        connect(&worker, &Thread::deviceWinLock, this,
                [&signalled](bool on) { signalled << QStringLiteral("winLock %1").arg(on); });
        worker.start();
        waitUntilAsleep(second);

        // Asleep, it reads nothing.
        const int asleep = readsOf(second);
        QTest::qWait(300);
        QCOMPARE(readsOf(second), asleep);

        // A queued report leaves within 2 ms of being queued (on a normal
        // build). The fastest of several tries counts, so a busy machine's
        // stray delay does not.
        const qint64 limitUs = QuorTest::speedLimitMs(2) * 1000;
        qint64 fastestUs = std::numeric_limits<qint64>::max();
        for (int attempt = 0; attempt < 10 && fastestUs >= limitUs; ++attempt) {
            waitUntilAsleep(second);
            const int before = kb->transcript().size();
            const qint64 queuedUs = clockUs();
            queue(worker, "00 03 7F"); // answered by nothing
            QTRY_COMPARE(kb->transcript().size(), before + 1);
            fastestUs = std::min(fastestUs, kb->transcript().last().atUs - queuedUs);
        }
        QVERIFY2(fastestUs < limitUs, qPrintable(QStringLiteral("%1 us").arg(fastestUs)));

        // A report from the device wakes it and becomes a signal.
        waitUntilAsleep(second);
        kb->send(2, bytes("83 07 E3 10"));
        QTRY_COMPARE(signalled, QStringList{"winLock 1"});
    }

    // Reports queued to a sleeping worker while a wake batch is open (an
    // inner one closing does not count) wake it when the batch ends and
    // leave in the order queued. A held event that goes first is not woken.
    void batchedReportsLeaveWhenTheBatchEnds()
    {
        const DevicePtr kb = keyboard(0x0140);
        openKeyboard(kb);
        hid_device *second = handleMap.find(Kb)->second;
        DataThread worker;
        worker.setPath(Kb);
        worker.start();
        waitUntilAsleep(second);
        const int before = kb->transcript().size();
        {
            const WakeBatch batch;
            {
                const WakeBatch inner;
                queue(worker, "00 03 7F 01");
            }
            queue(worker, "00 03 7F 02");
            auto gone = std::make_unique<WakeEvent>();
            gone->wakeOrHold();
            gone.reset();
            queue(worker, "00 03 7F 03");
            QTest::qWait(100);
            QCOMPARE(kb->transcript().size(), before);
        }
        QTRY_COMPARE(kb->transcript().size(), before + 3);
        QCOMPARE(sentHeads(kb).mid(before), (QStringList{"00 03 7F 01", "00 03 7F 02", "00 03 7F 03"}));
    }

    // After every report the next one waits up to 3 ms for the device's
    // reply, whether or not anyone awaits it: two reports queued together
    // leave at least that far apart when the device answers nothing.
    void nextReportWaitsForTheReply_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("status poll") << "00 03 07 E3";
        QTest::newRow("on-board write page") << "00 03 05 81 14 00 00";
        QTest::newRow("colour table") << "00 03 09 00 01";
        QTest::newRow("effect table page") << "00 03 0A 00 01";
        QTest::newRow("colour frame") << "00 03 18 01 00 FF";
    }

    void nextReportWaitsForTheReply()
    {
        QFETCH(QString, first);
        const DevicePtr kb = keyboard(0x0140);
        kb->setSilent(true);
        openKeyboard(kb);
        DataThread worker;
        worker.setPath(Kb);
        worker.start();
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int before = kb->transcript().size();
            {
                const WakeBatch batch;
                queue(worker, first);
                queue(worker, "00 03 7F");
            }
            QTRY_COMPARE(kb->transcript().size(), before + 2);
            const QList<Record> sent = kb->transcript().mid(before);
            const qint64 gapUs = sent.at(1).atUs - sent.at(0).atUs;
            QVERIFY2(gapUs >= DataThread::ReadTimeoutMs * 1000, qPrintable(QStringLiteral("%1 us").arg(gapUs)));
        }
    }

    // A reply ends that wait: the next report follows it at once. The
    // fastest of several tries counts, so a busy machine's stray delay does
    // not; the reply is held back 1 ms, so the gap would be 3 ms without it.
    void replyEndsTheWait()
    {
        const DevicePtr kb = keyboard(0x0140);
        openKeyboard(kb);
        DataThread worker;
        worker.setPath(Kb);
        worker.start();
        qint64 fastestUs = std::numeric_limits<qint64>::max();
        for (int attempt = 0; attempt < 20 && fastestUs >= DataThread::ReadTimeoutMs * 1000; ++attempt) {
            const int before = kb->transcript().size();
            kb->replyOnce(bytes("00 03 18", 3), bytes("83 18 00"), 1);
            {
                const WakeBatch batch;
                queue(worker, "00 03 18 01 00 FF");
                queue(worker, "00 03 7F");
            }
            QTRY_COMPARE(kb->transcript().size(), before + 2);
            const QList<Record> sent = kb->transcript().mid(before);
            fastestUs = std::min(fastestUs, sent.at(1).atUs - sent.at(0).atUs);
        }
        QVERIFY2(fastestUs < DataThread::ReadTimeoutMs * 1000, qPrintable(QStringLiteral("%1 us").arg(fastestUs)));
        QVERIFY2(fastestUs >= 1000, qPrintable(QStringLiteral("%1 us").arg(fastestUs)));
    }

    // Stopping a worker or a reader asleep with time-outs of a minute
    // returns at once: within seconds, the slack of a stalled machine, far
    // below the minute a missed wake-up would take.
    void stopEndsASleepAtOnce()
    {
        const DevicePtr kb = keyboard(0x0140);
        openKeyboard(kb);
        const HidHandles handles = *handleMap.find(Kb);
        DataThread worker;
        ReadThread2 reader;
        startSleepy(worker, reader);
        // Each has read (and made its doorbell) before it sleeps.
        QTRY_VERIFY(readsOf(handles.second) > 0);
        QTRY_VERIFY(readsOf(handles.first) > 0);
        waitUntilAsleep(handles.second);
        waitUntilAsleep(handles.first);

        QuorTest::SpeedClock clock;
        worker.stop();
        QCOMPARE(worker.state(), 0);
        reader.stop();
        QVERIFY(reader.wait(QuorTest::speedLimitMs(5000)));
        QVERIFY2(clock.within(5000), qPrintable(clock.describe()));

        // The device-out event, which waits for both, returns as soon.
        // Counted before they start: their first reads may be over before
        // this thread looks again.
        const int readerReads = readsOf(handles.first);
        const int workerReads = readsOf(handles.second);
        DataThread worker2;
        ReadThread2 reader2;
        startSleepy(worker2, reader2);
        QTRY_VERIFY(readsOf(handles.second) > workerReads);
        QTRY_VERIFY(readsOf(handles.first) > readerReads);
        waitUntilAsleep(handles.first);
        waitUntilAsleep(handles.second);
        clock.start();
        QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_DEVICE_OUT, QVariant(Kb));
        QCOMPARE(worker2.state(), 0);
        QVERIFY(reader2.isFinished());
        QVERIFY2(clock.within(5000), qPrintable(clock.describe()));
    }

    void stopAfterDrain_data()
    {
        QTest::addColumn<int>("queued");
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<QString>("device"); // what becomes of it once the drain began
        QTest::addColumn<bool>("allSent");
        QTest::newRow("everything queued goes") << 5 << 5000 << "stays" << true;
        // Each report pauses the worker 10 ms after it: 100 do not fit in 300 ms.
        QTest::newRow("cut short by its time") << 100 << 300 << "stays" << false;
        QTest::newRow("device gone") << 5 << 5000 << "gone" << false;
        QTest::newRow("device plugged in again") << 5 << 5000 << "plugged again" << false;
    }

    void stopAfterDrain()
    {
        QFETCH(int, queued);
        QFETCH(int, maxMs);
        QFETCH(QString, device);
        QFETCH(bool, allSent);
        const DevicePtr kb = keyboard(0x0140);
        openKeyboard(kb);
        const HidHandles handles = *handleMap.find(Kb);
        DataThread worker;
        prepareSleepy(worker);
        // Held while the reports are queued.
        isSuspended = true;
        worker.start();
        for (int i = 0; i < queued; ++i)
            queue(worker, QStringLiteral("00 03 70 %1").arg(i % 256, 2, 16, QLatin1Char('0')), true);

        QuorTest::SpeedClock clock;
        worker.stopAfterDrain(maxMs);
        // Returns without waiting for the sends, which the suspension holds:
        // seen where the drain's time is seconds longer than a stall.
        if (maxMs >= 5000)
            QVERIFY2(clock.within(maxMs / 2), qPrintable(clock.describe()));
        queue(worker, "00 03 71"); // after the call: never sent
        if (device != QLatin1String("stays"))
            handleMap.clearEntry(Kb);
        if (device == QLatin1String("plugged again"))
            openKeyboard(kb); // the same name, other handles
        isSuspended = false;
        QTRY_COMPARE_WITH_TIMEOUT(worker.state(), 0, 5000);
        QVERIFY(worker.isFinished());
        // A stalled machine's slack; a drain that ignored its time is seen by
        // what it sent.
        QVERIFY2(clock.elapsedMs() < maxMs + QuorTest::speedLimitMs(4000), qPrintable(clock.describe()));

        const QStringList sent = sentHeads(kb);
        QVERIFY(!sent.contains("00 03 71 00"));
        if (allSent)
            QCOMPARE(sent.size(), queued);
        else
            QVERIFY2(sent.size() < queued, qPrintable(QString::number(sent.size())));
        if (device != QLatin1String("stays"))
            QCOMPARE(sent.size(), 0);
        // What it did not send stays for a successor, the late report last.
        const QList<ReportItem> left = worker.pendingReports();
        QCOMPARE(left.size(), queued - sent.size() + 1);
        QCOMPARE(int(left.last().data[2]), 0x71);
        if (device == QLatin1String("plugged again")) {
            hid_close(handles.first);
            hid_close(handles.second);
        } else if (device == QLatin1String("gone")) {
            handleMap.setHandles(Kb, handles);
        }
    }
};

QUOR_TEST_MAIN(TestWorkerIdle)
#include "tst_workeridle.moc"
