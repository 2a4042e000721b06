// The unpacker's worker: an unpacking runs off the GUI thread, which goes on
// turning while the worker is held; the answer comes on the GUI thread, in
// the order asked, and never to a caller that has gone; the program's end
// stops an unpacking at its next step, leaving what the next start's
// recovery puts back whole, and waits for a worker held in a step only so long.

#include "quortest.h"

#include "logcapture.h"
#include "settingstest.h"
#include "ziptest.h"

#include "platform/archive/archive.h"
#include "platform/archive/unpacker.h"

#include <QDirIterator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using SettingsTest::readFile;

namespace {

using QuorTest::snapshot;
using QuorTest::Tree;

// Holds every unpacking at its `at`-th change on disk (counted from 1 while
// this lives) until released; notes the threads the steps ran on.
class HoldAt
{
public:
    explicit HoldAt(int at)
    {
        Archive::setStepHook([this, at] {
            threads.insert(QThread::currentThread());
            if (++steps != at)
                return;
            reached.release();
            go.acquire();
        });
    }
    ~HoldAt()
    {
        go.release(100);
        Archive::setStepHook({});
    }
    HoldAt(const HoldAt &) = delete;
    HoldAt &operator=(const HoldAt &) = delete;

    bool waitUntilHeld() { return reached.tryAcquire(1, 30000); }
    void release() { go.release(); }

    std::atomic_int steps{0};
    QSet<QThread *> threads;   // read only once the worker is held or done

private:
    QSemaphore reached;
    QSemaphore go;
};

} // namespace

class TestUnpacker : public QObject
{
    Q_OBJECT

    QTemporaryDir scratch;
    QString target;
    QString archive;

    const QList<QPair<QString, QByteArray>> entries = {
        {"a.png", "new a"}, {"sub/b.png", "new b"}, {"ads/new.png", "new picture"}, {"fresh/c.png", "new c"}};

    // The folder as before each unpacking; returns what it holds.
    Tree fill()
    {
        QDir(scratch.path()).removeRecursively();
        for (const auto &file : QList<QPair<QString, QByteArray>>{
                 {"/a.png", "old a"}, {"/keep.txt", "kept"}, {"/sub/b.png", "old b"}, {"/ads/old.png", "old picture"}})
            SettingsTest::writeFile(target + file.first, file.second);
        SettingsTest::writeFile(archive, QuorTest::zipArchive(entries));
        return snapshot(target);
    }

    std::function<QStringList()> clearAds() const
    {
        const QString ads = target + "/ads";
        return [ads] {
            QStringList paths;
            for (const QString &name : QDir(ads).entryList({"*.png"}, QDir::Files))
                paths << ads + "/" + name;
            return paths;
        };
    }

    Tree unpacked() const
    {
        return {{"a.png", "new a"},     {"keep.txt", "kept"},      {"sub", "/"},       {"sub/b.png", "new b"},
                {"ads", "/"},           {"ads/new.png", "new picture"}, {"fresh", "/"}, {"fresh/c.png", "new c"}};
    }

    QStringList besideTheFolder() const
    {
        return QDir(scratch.path()).entryList({".target.*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        target = scratch.path() + "/target";
        archive = scratch.path() + "/in.zip";
    }

    // The GUI thread turns while the worker is held in an unpacking; what
    // the archive replaces is asked on the worker, the answer comes on the
    // GUI thread.
    void runsOffTheGuiThread()
    {
        fill();
        Unpacker unpacker;
        HoldAt hold(3);
        QThread *clearedOn = nullptr;
        QThread *answeredOn = nullptr;
        int answers = 0;
        bool result = false;
        const auto clear = clearAds();
        unpacker.unpack(archive, target, [&clearedOn, clear] {
            clearedOn = QThread::currentThread();
            return clear();
        }, this, [&](bool unpacked) {
            answeredOn = QThread::currentThread();
            result = unpacked;
            ++answers;
        });
        QVERIFY(hold.waitUntilHeld());
        bool ticked = false;
        QTimer::singleShot(0, this, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QCOMPARE(answers, 0);
        hold.release();
        QTRY_COMPARE(answers, 1);
        QVERIFY(result);
        QCOMPARE(snapshot(target), unpacked());
        QVERIFY(!hold.threads.contains(QThread::currentThread()));
        QCOMPARE(hold.threads.size(), 1);
        QVERIFY(clearedOn && clearedOn != QThread::currentThread());
        QCOMPARE(answeredOn, QThread::currentThread());
    }

    // One at a time in the order asked: the last archive into a folder is
    // what stays, and a caller gone meanwhile hears nothing.
    void inOrderAndNeverToAGoneCaller()
    {
        fill();
        const QString second = scratch.path() + "/second.zip";
        const QString third = scratch.path() + "/third.zip";
        QVERIFY(SettingsTest::writeFile(second, QuorTest::zipArchive({{"a.png", "second a"}})));
        QVERIFY(SettingsTest::writeFile(third, QuorTest::zipArchive({{"a.png", "third a"}})));
        Unpacker unpacker;
        HoldAt hold(1);
        QStringList answers;
        auto gone = std::make_unique<QObject>();
        unpacker.unpack(archive, target, {}, this, [&](bool ok) { answers << QStringLiteral("first %1").arg(ok); });
        unpacker.unpack(second, target, {}, gone.get(), [&](bool ok) { answers << QStringLiteral("second %1").arg(ok); });
        unpacker.unpack(third, target, {}, this, [&](bool ok) { answers << QStringLiteral("third %1").arg(ok); });
        QVERIFY(hold.waitUntilHeld());
        gone.reset();
        hold.release();
        QTRY_COMPARE(unpacker.pending(), 0);
        QCOMPARE(answers, QStringList({"first 1", "third 1"}));
        QCOMPARE(readFile(target + "/a.png"), QByteArray("third a"));
        QCOMPARE(readFile(target + "/sub/b.png"), QByteArray("new b"));
    }

    // The program ends while an unpacking is held at a step: it stops there,
    // unanswered, with the disk as a kill leaves it, and the recovery the
    // next start makes brings the folder back as it was, or as the archive
    // makes it when the stop came once its sync had begun.
    void endStopsAtTheNextStep_data()
    {
        QTest::addColumn<QString>("at");
        for (const char *at : {"first step", "staging", "placing", "the commit", "after the commit"})
            QTest::newRow(at) << at;
    }

    void endStopsAtTheNextStep()
    {
        QFETCH(QString, at);
        // The unpacking's steps, and at which the aside folder waits.
        fill();
        QVector<bool> aside;
        const QString asideFolder = scratch.path() + "/.target.replaced";
        Archive::setStepHook([&] { aside << QFileInfo::exists(asideFolder); });
        QVERIFY(Archive::unpack(archive, target, clearAds()));
        Archive::setStepHook({});
        const int opened = int(aside.indexOf(true)) + 1;       // the first step with it there
        const int committed = int(aside.lastIndexOf(true)) + 1;   // the rename that takes it away
        QVERIFY(opened > 3 && committed > opened + 4 && committed < aside.size());
        const QMap<QString, int> steps = {{"first step", 1},
                                          {"staging", 2},
                                          {"placing", (opened + committed) / 2},
                                          {"the commit", committed},
                                          {"after the commit", committed + 1}};
        const int step = steps.value(at);

        const Tree old = fill();
        QuorTest::LogCapture log;
        int answers = 0;
        {
            Unpacker unpacker;
            HoldAt hold(step);
            unpacker.unpack(archive, target, clearAds(), this, [&answers](bool) { ++answers; });
            QVERIFY(hold.waitUntilHeld());
            unpacker.stop();
            hold.release();
            QVERIFY(unpacker.end());
            // The commit goes on, and the stop comes at the step after it.
            QCOMPARE(hold.steps.load(), step == committed ? step + 1 : step);
        }
        QCOMPARE(log.messages().filter("stopped the unpacking of " + archive).size(), 1);
        QVERIFY(Archive::recover(target));
        // Once its sync has begun, the unpacking commits.
        QCOMPARE(snapshot(target), step >= committed ? unpacked() : old);
        QCOMPARE(besideTheFolder(), QStringList());
        QCOMPARE(answers, 0);
    }

    // A worker held in a step past the end's wait (a sync waiting for the
    // disk) is left to the process's end, told in the log; nothing of it
    // reaches the gone unpacker.
    void endWaitsOnlySoLong()
    {
        const Tree old = fill();
        QuorTest::LogCapture log;
        auto hold = std::make_unique<HoldAt>(2);
        {
            Unpacker unpacker;
            unpacker.endWaitMs = 1;
            unpacker.unpack(archive, target, {}, this, [](bool) { QFAIL("answered after the end"); });
            QVERIFY(hold->waitUntilHeld());
            QVERIFY(!unpacker.end());
        }
        QCOMPARE(log.messages().filter("ms; the program ends without it").size(), 1);
        hold->release();
        QTRY_COMPARE(log.messages().filter("stopped the unpacking of " + archive).size(), 1);
        hold.reset();
        QVERIFY(Archive::recover(target));
        QCOMPARE(snapshot(target), old);
    }
};

QUOR_TEST_MAIN(TestUnpacker)
#include "tst_unpacker.moc"
