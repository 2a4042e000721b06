// The unpacker's worker: an unpacking runs off the GUI thread, which goes on
// turning while the worker is held; the answer comes on the GUI thread, in
// the order asked, and never to a caller that has gone; the program's end
// stops an unpacking at its next step, leaving what the next start's
// recovery puts back whole, and waits for a worker held in a step only so long.

#include "quortest.h"

#include "logcapture.h"
#include "settingstest.h"
#include "speedlimit.h"
#include "ziptest.h"

#include "platform/archive/archive.h"
#include "platform/archive/unpacker.h"

#include <QDirIterator>
#include <QRegularExpression>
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

    bool waitUntilHeld() { return reached.tryAcquire(1, QuorTest::diskPatienceMs()); }
    void release() { go.release(); }

    std::atomic_int steps{0};
    QSet<QThread *> threads;   // read only once the worker is held or done

private:
    QSemaphore reached;
    QSemaphore go;
};

struct Killed
{
};

// Holds every sync of a file system (syncfs) until released; released with
// `kill`, the sync ends as the process's end would end it.
class HoldSync
{
public:
    HoldSync()
    {
        Archive::setSyncHook([this](Archive::Synced what, const QString &) {
            if (what != Archive::Synced::FileSystem)
                return Archive::SyncSkipped;
            reached.release();
            go.acquire();
            if (kill)
                throw Killed();
            return Archive::SyncSkipped;
        });
    }
    ~HoldSync()
    {
        go.release(100);
        Archive::setSyncHook([](Archive::Synced, const QString &) { return Archive::SyncSkipped; });
    }
    HoldSync(const HoldSync &) = delete;
    HoldSync &operator=(const HoldSync &) = delete;

    bool waitUntilHeld() { return reached.tryAcquire(1, 30000); }
    void release(bool killed)
    {
        kill = killed;
        go.release();
    }

private:
    QSemaphore reached;
    QSemaphore go;
    std::atomic_bool kill{false};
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

    // The folder as an unpacking killed in its sync leaves it, every entry
    // placed and marked so; returns the folder as it was before.
    Tree killedInTheSync()
    {
        const Tree old = fill();
        Archive::setSyncHook([](Archive::Synced what, const QString &) {
            if (what == Archive::Synced::FileSystem)
                throw Killed();
            return Archive::SyncSkipped;
        });
        try {
            Archive::unpack(archive, target, clearAds());
        } catch (const Killed &) {
        }
        Archive::setSyncHook([](Archive::Synced, const QString &) { return Archive::SyncSkipped; });
        return old;
    }

private slots:
    void initTestCase()
    {
        // The test's time counts from here.
        QuorTest::wholeTestDeadline();
        // Syncs are taken as made, not waited for: what reaches the disk is
        // tst_archivesync's to see.
        Archive::setSyncHook([](Archive::Synced, const QString &) { return Archive::SyncSkipped; });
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
        QVERIFY(QTest::qWaitFor([&answers] { return answers > 0; }, QuorTest::diskPatienceMs()));
        QCOMPARE(answers, 1);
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
        QVERIFY(QTest::qWaitFor([&unpacker] { return unpacker.pending() == 0; }, QuorTest::diskPatienceMs()));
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

    // A start keeps a placing that had ended before the window, and leaves
    // its finishing to the worker, which does it ahead of a new unpacking
    // of the same folder: that unpacking finds nothing left to recover.
    void finishingGoesAheadOfANewUnpacking()
    {
        killedInTheSync();
        QuorTest::LogCapture log;
        bool more = false;
        QVERIFY(Archive::recoverBeforeWindow(target, &more));
        QVERIFY(more);
        QCOMPARE(snapshot(target), unpacked());
        const QString second = scratch.path() + "/second.zip";
        QVERIFY(SettingsTest::writeFile(second, QuorTest::zipArchive({{"a.png", "second a"}})));
        Unpacker unpacker;
        HoldAt hold(1);
        bool result = false;
        int answers = 0;
        unpacker.finishRecoveries({target});
        unpacker.unpack(second, target, {}, this, [&](bool unpacked) {
            result = unpacked;
            ++answers;
        });
        QVERIFY(hold.waitUntilHeld());
        hold.release();
        QTRY_COMPARE(answers, 1);
        QVERIFY(result);
        QVERIFY(!hold.threads.contains(QThread::currentThread()));
        Tree expected = unpacked();
        expected["a.png"] = "second a";
        QCOMPARE(snapshot(target), expected);
        QCOMPARE(besideTheFolder(), QStringList());
        const QStringList messages = log.messages();
        QCOMPARE(messages.filter("kept the interrupted unpacking into " + target).size(), 1);
        QCOMPARE(messages.filter("finished the interrupted unpacking into " + target).size(), 1);
        QVERIFY(messages.indexOf(QRegularExpression(".*unpacker: finishing the interrupted unpacking into "
                                                    + QRegularExpression::escape(target) + ".*"))
                >= 0);
    }

    // A quit while an unpacking's or a finishing's sync is held (a busy
    // disk) ends without waiting for it: the next start finds the placing
    // marked and keeps it. Released, the finishing commits and stops at its
    // next step after that; killed there, the next start does it all.
    void quitDuringAHeldSync_data()
    {
        QTest::addColumn<bool>("finishing");
        QTest::addColumn<bool>("killed");
        QTest::newRow("the unpacking's, the process ends") << false << true;
        QTest::newRow("the finishing's, the process ends") << true << true;
        QTest::newRow("the finishing's, the sync ends") << true << false;
    }

    void quitDuringAHeldSync()
    {
        QFETCH(bool, finishing);
        QFETCH(bool, killed);
        if (finishing) {
            killedInTheSync();
            QVERIFY(Archive::recoverBeforeWindow(target));
        } else {
            fill();
        }
        QuorTest::LogCapture log;
        {
            HoldSync hold;
            {
                Unpacker unpacker;
                if (finishing)
                    unpacker.finishRecoveries({target});
                else
                    unpacker.unpack(archive, target, clearAds(), this, [](bool) { QFAIL("answered after the end"); });
                QVERIFY(hold.waitUntilHeld());
                // However long the end would wait for another step.
                unpacker.endWaitMs = 600000;
                QVERIFY(!unpacker.end());
            }
            QCOMPARE(log.messages().filter("is in its sync; the program ends without waiting").size(), 1);
            hold.release(killed);
            QTRY_COMPARE(log.messages().filter(killed ? "ended by an exception" : "stopped finishing the interrupted")
                             .size(),
                         1);
        }
        QCOMPARE(snapshot(target), unpacked());
        bool more = false;
        QVERIFY(Archive::recoverBeforeWindow(target, &more));
        QVERIFY(more);
        QCOMPARE(snapshot(target), unpacked());
        QVERIFY(Archive::finishRecovery(target));
        QCOMPARE(snapshot(target), unpacked());
        QCOMPARE(besideTheFolder(), QStringList());
    }

    // Once the quit has begun, an unpacking asked for is answered as
    // refused, and changes nothing.
    void askedOnceTheQuitBeganIsRefused()
    {
        const Tree old = fill();
        Unpacker unpacker;
        unpacker.stop();
        int answers = 0;
        bool result = true;
        unpacker.unpack(archive, target, clearAds(), this, [&](bool unpacked) {
            result = unpacked;
            ++answers;
        });
        QTRY_COMPARE(answers, 1);
        QVERIFY(!result);
        QCOMPARE(snapshot(target), old);
        QCOMPARE(besideTheFolder(), QStringList());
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
        const auto stopped = [&] { return log.messages().filter("stopped the unpacking of " + archive).size(); };
        QVERIFY(QTest::qWaitFor([&stopped] { return stopped() > 0; }, QuorTest::diskPatienceMs()));
        QCOMPARE(stopped(), 1);
        hold.reset();
        QVERIFY(Archive::recover(target));
        QCOMPARE(snapshot(target), old);
    }
};

QUOR_TEST_MAIN(TestUnpacker)
#include "tst_unpacker.moc"
