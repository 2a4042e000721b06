// The report queue worker at rest: with nothing to send and nothing coming in
// it waits in long reads instead of polling every few milliseconds, yet a
// report queued then still goes out at once, its reply is turned into a
// signal as soon as it arrives, and the worker still stops promptly.

#include "quortest.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/quorbroadcast.h"
#include "thread/datathread.h"

#include "simhid.h"
#include "simmodels.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <limits>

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

    void idleWorkerWaitsYetAnswersAtOnce()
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

        // Past the busy window nothing flows: a few reads a second, not hundreds.
        QTest::qWait(DataThread::BusyWindowMs + 2 * DataThread::IdleReadTimeoutMs);
        const int before = readsOf(second);
        QTest::qWait(500);
        const int idleReads = readsOf(second) - before;
        QVERIFY2(idleReads <= 500 / DataThread::IdleReadTimeoutMs + 3, qPrintable(QString::number(idleReads)));

        // A report queued now waits at most for the read in progress, and the
        // device's answer becomes a signal. The arrival is watched in 1 ms
        // steps, and the fastest of a few tries counts: a busy machine's stray
        // delay is not the worker's.
        QElapsedTimer clock;
        qint64 fastestSend = std::numeric_limits<qint64>::max();
        int fastestBusyReads = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTest::qWait(DataThread::BusyWindowMs + DataThread::IdleReadTimeoutMs);
            const int sent = kb->transcript().size();
            clock.start();
            worker.queueReport(reinterpret_cast<const unsigned char *>(bytes("00 03 07 E3").constData()),
                               ReportItem::Output, false);
            while (kb->transcript().size() == sent && clock.elapsed() < 5000)
                QThread::msleep(1);
            fastestSend = std::min(fastestSend, clock.elapsed());
            QTRY_COMPARE(signalled.size(), attempt + 1);
            QCOMPARE(signalled.last(), QStringLiteral("winLock 0"));

            // Right after that exchange it reads with the short time-out again.
            const int busyBefore = readsOf(second);
            QTest::qWait(DataThread::BusyWindowMs / 2);
            fastestBusyReads = std::max(fastestBusyReads, readsOf(second) - busyBefore);
        }
        QVERIFY2(fastestSend < DataThread::IdleReadTimeoutMs + 100, qPrintable(QString::number(fastestSend)));
        QVERIFY2(fastestBusyReads > 3, qPrintable(QString::number(fastestBusyReads)));

        // Stopping an idle worker waits for one long read at most.
        QTest::qWait(DataThread::BusyWindowMs + DataThread::IdleReadTimeoutMs);
        clock.restart();
        worker.stop();
        QCOMPARE(worker.state(), 0);
        QVERIFY2(clock.elapsed() < DataThread::IdleReadTimeoutMs + 100, qPrintable(QString::number(clock.elapsed())));
    }
};

QUOR_TEST_MAIN(TestWorkerIdle)
#include "tst_workeridle.moc"
