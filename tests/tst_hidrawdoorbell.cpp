// The hidraw back end's doorbell on a stand-in node: a pipe, whose bytes play
// the reports the kernel copies to every descriptor of a device node. (The
// simulated devices bring their own doorbell; this one is the real one.)

#include <QtTest>

#include "platform/hidraw/hidrawdoorbell.h"

#include <QElapsedTimer>

#include <cstdint>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

class TestHidrawDoorbell : public QObject
{
    Q_OBJECT

private slots:
    void ringsWakesTimesOutAndBreaks()
    {
        int node[2];
        QVERIFY(pipe2(node, O_NONBLOCK | O_CLOEXEC) == 0);
        const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        QVERIFY(wake >= 0);
        std::unique_ptr<HidDoorbell> bell = hidrawDoorbell(node[0]);

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(bell->wait(wake, 30), HidDoorbell::TimedOut);
        QVERIFY(clock.elapsed() >= 25);

        // Two reports ring once; their copies are thrown away.
        const char reports[2 * 65] = {};
        QCOMPARE(write(node[1], reports, sizeof reports), ssize_t(sizeof reports));
        QCOMPARE(bell->wait(wake, 5000), HidDoorbell::Rang);
        QCOMPARE(bell->wait(wake, 10), HidDoorbell::TimedOut);

        // A wake-up is told at once, and left for its owner to take back.
        // The limit leaves a stalled machine seconds; a wait that sat out
        // its time-out would take far longer.
        const std::uint64_t one = 1;
        QCOMPARE(write(wake, &one, sizeof one), ssize_t(sizeof one));
        clock.restart();
        QCOMPARE(bell->wait(wake, 60000), HidDoorbell::Woken);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        QCOMPARE(bell->wait(wake, 10), HidDoorbell::Woken);
        std::uint64_t count = 0;
        QCOMPARE(read(wake, &count, sizeof count), ssize_t(sizeof count));

        // The node going away breaks the doorbell at once, even without a limit.
        close(node[1]);
        QCOMPARE(bell->wait(wake, -1), HidDoorbell::Broken);
        close(wake);
    }
};

QTEST_APPLESS_MAIN(TestHidrawDoorbell)
#include "tst_hidrawdoorbell.moc"
