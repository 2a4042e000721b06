// The disk worker on its own: work runs off the GUI thread in the order it
// was handed over and its answer comes on the GUI thread, not at all for a
// context gone meanwhile; the end drops work that may be dropped, does the
// rest, and does not wait out a write held in the disk.

#include "quortest.h"

#include "core/diskworker.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

class TestDiskWorker : public QObject
{
    Q_OBJECT

private slots:
    void runsInOrderAndAnswersOnTheGuiThread()
    {
        DiskWorker worker;
        QStringList done;
        QStringList answered;
        std::atomic_bool offThread{true};
        QThread *gui = QThread::currentThread();
        auto gone = std::make_unique<QObject>();
        for (const char *label : {"first", "second", "third"}) {
            const QString name = QString::fromLatin1(label);
            const QObject *context = name == "second" ? gone.get() : this;
            worker.run(
                [&, name, gui] {
                    if (QThread::currentThread() == gui)
                        offThread = false;
                    done << name;   // one worker: never two at once
                },
                context, [&, name, gui] { answered << name + (QThread::currentThread() == gui ? "" : " elsewhere"); });
        }
        gone.reset();
        // The answers come in order: once the third is here, the second's
        // would have come before it.
        QTRY_COMPARE(answered.size(), 2);
        QCOMPARE(answered, QStringList({"first", "third"}));
        QCOMPARE(done, QStringList({"first", "second", "third"}));
        QVERIFY(offThread);
        QCOMPARE(worker.pending(), 0);
    }

    // A write held in the disk: the end gives up after its wait and says
    // so; the work still waiting behind it is done once the disk lets go,
    // that which may be dropped is not.
    void endDoesNotWaitOutAHeldWrite()
    {
        auto held = std::make_shared<QSemaphore>();
        auto passed = std::make_shared<std::atomic_int>(0);
        auto dropped = std::make_shared<std::atomic_bool>(false);
        auto worker = std::make_unique<DiskWorker>();
        worker->endWaitMs = 100;
        auto started = std::make_shared<QSemaphore>();
        worker->run([held, started, passed] {
            started->release();
            held->acquire();
            ++*passed;
        });
        QVERIFY(started->tryAcquire(1, 30000));
        worker->run([dropped] { *dropped = true; }, nullptr, {}, DiskWorker::Kind::Droppable);
        worker->run([passed] { ++*passed; });
        QVERIFY(!worker->end());
        worker.reset();
        held->release();
        QTRY_COMPARE(passed->load(), 2);
        QVERIFY(!*dropped);
    }
};

QUOR_TEST_MAIN(TestDiskWorker)
#include "tst_diskworker.moc"
