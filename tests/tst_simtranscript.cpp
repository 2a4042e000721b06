// The simulated-devices build's transcript: a device records a report under
// the bus's lock while the window's thread notes the end of the start-up, and
// neither waits for the other for good. Both then stand in the file.

#include "quortest.h"
#include "speedlimit.h"

#include "simapp/simtranscript.h"
#include "simhid.h"
#include "simmodels.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>

#include <thread>

using namespace SimHid;

class TestSimTranscript : public QObject
{
    Q_OBJECT

private slots:
    void startUpNotedWhileAReportIsRecorded()
    {
        reset();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("transcript.txt"));
        // Left to the threads, and never freed, should they stay stuck.
        struct Scene
        {
            SimTranscript transcript{[](int) { return QStringLiteral("0140"); }};
            QSemaphore inWatcher;
            QSemaphore recordMayGo;
            QSemaphore readingClock;
            QSemaphore ended;
        };
        auto *scene = new Scene;
        QVERIFY(scene->transcript.writeTo(path));
        const DevicePtr kb = keyboard(0x0140);
        plug(kb);
        hid_device *second = hid_open_path(kb->path(2).constData());
        QVERIFY(second);

        // The report stops inside the bus's lock until the note has begun to
        // read the bus's clock.
        watchReports(
            [scene](const Record &r) {
                scene->inWatcher.release();
                scene->recordMayGo.acquire();
                scene->transcript.record(r);
            },
            false);
        scene->transcript.clockUs = [scene] {
            scene->readingClock.release();
            return clockUs();
        };
        const QByteArray report = bytes(QStringLiteral("00 03 86 06"));
        std::thread device([scene, second, report] {
            hid_write(second, reinterpret_cast<const unsigned char *>(report.constData()), 65);
            scene->ended.release();
        });
        scene->inWatcher.acquire();
        std::thread window([scene] {
            scene->transcript.noteStartUpOver();
            scene->ended.release();
        });
        scene->readingClock.acquire();
        scene->recordMayGo.release();

        if (!scene->ended.tryAcquire(2, int(QuorTest::speedLimitMs(10000)))) {
            // Nothing may touch the bus or the transcript any more.
            device.detach();
            window.detach();
            QFAIL("the report and the start-up note wait for each other");
        }
        device.join();
        window.join();
        watchReports({}, false);
        hid_close(second);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(0).endsWith(" 0140 00038606000000000000000000000000"), lines.at(0).constData());
        QVERIFY2(lines.at(1).endsWith(" start-up over"), lines.at(1).constData());
        QCOMPARE(scene->transcript.tally(kb->id()).reports, 1);
        delete scene;
    }
};

QUOR_TEST_MAIN(TestSimTranscript)
#include "tst_simtranscript.moc"
