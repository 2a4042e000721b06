// The folders an unpacking holds open while it walks: a folder moved away and
// replaced at its path is never the one used for that path again (nor for a
// path below it), a neighbour whose name merely starts the same stays open,
// a link put where a folder was is not followed, and however many folders
// are walked only a few descriptors stay open. However an archive orders its
// entries, an unpacking and its recovery open each folder about once in each
// of their phases: this program stands in for open(2) and openat(2) (the
// real ones follow) and counts them.

#include "quortest.h"

#include "logcapture.h"
#include "opencount.h"
#include "settingstest.h"
#include "ziptest.h"

#include "platform/archive/archive.h"
#include "platform/archive/archive_files.h"
#include "platform/archive/archive_walk.h"

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using namespace Archive::Files;
using QuorTest::opensDuring;

namespace {

struct Killed
{
};

// Whether `folder` is the folder standing at `path` now.
bool isAt(const Folder &folder, const QString &path)
{
    struct stat open, there;
    return folder.isOpen() && ::fstat(folder.fd(), &open) == 0
           && ::lstat(QFile::encodeName(path).constData(), &there) == 0 && open.st_dev == there.st_dev
           && open.st_ino == there.st_ino;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

} // namespace

class TestArchiveWalk : public QObject
{
    Q_OBJECT

private slots:
    void aFolderReplacedAtItsPathIsOpenedAfresh()
    {
        QTemporaryDir scratch;
        const QString top = scratch.path();
        for (const char *path : {"a/b/c", "a-b/c", "moved"})
            QVERIFY(QDir().mkpath(top + "/" + path));
        Walk walk(Folder::open(top));
        QVERIFY(isAt(walk.below("a/b/c"), top + "/a/b/c"));
        QVERIFY(isAt(walk.below("a-b/c"), top + "/a-b/c"));
        const Folder kept = walk.below("a-b");

        // "a" goes aside whole, a new "a" takes its path.
        QVERIFY(move(walk.base(), "a", walk.below("moved"), "a"));
        walk.changed("a");
        QVERIFY(QDir().mkpath(top + "/a/b/c"));
        QVERIFY(isAt(walk.below("a"), top + "/a"));
        QVERIFY(isAt(walk.below("a/b"), top + "/a/b"));
        QVERIFY(isAt(walk.below("a/b/c"), top + "/a/b/c"));
        QVERIFY(!isAt(walk.below("a/b/c"), top + "/moved/a/b/c"));
        QCOMPARE(walk.below("a-b").fd(), kept.fd());

        // A link where "a/b" was is a name like any other.
        QVERIFY(move(walk.below("a"), "b", walk.below("moved"), "b"));
        walk.changed("a/b");
        QVERIFY(QFile::link(top + "/moved/b", top + "/a/b"));
        const Folder linked = walk.below("a/b/c");
        QVERIFY(!linked.isOpen());
        QCOMPARE(linked.why(), top + "/a/b is a link");
        struct stat info;
        QString why;
        QCOMPARE(walk.kindBelow("a/b/c", info, why), Kind::Unknown);
    }

    void manyFoldersHoldFewDescriptors()
    {
        QTemporaryDir scratch;
        const QString top = scratch.path();
        QString deep = "0";
        for (int i = 1; i < 100; ++i)
            deep += QStringLiteral("/%1").arg(i);
        QVERIFY(QDir().mkpath(top + "/" + deep));
        for (int i = 0; i < 100; ++i)
            QVERIFY(QDir().mkpath(top + QStringLiteral("/wide/%1").arg(i)));
        const int before = openDescriptors();
        {
            Walk walk(Folder::open(top));
            QVERIFY(isAt(walk.below(deep), top + "/" + deep));
            for (int round = 0; round < 2; ++round) {
                for (int i = 0; i < 100; ++i)
                    QVERIFY(isAt(walk.below(QStringLiteral("wide/%1").arg(i)), top + QStringLiteral("/wide/%1").arg(i)));
            }
            QVERIFY(openDescriptors() - before <= Walk::MostOpen + 1);
        }
        QCOMPARE(openDescriptors(), before);
    }

    // 1,000 files in 100 folders, far more than stay open: entries
    // alternating between the folders (entry i in folder i % 100), or one
    // folder after another; into a new folder, or over the same names, each
    // file kept aside and replaced. At most 2.5 opens per entry: each file
    // written, and each folder opened once in each phase. Killed at the
    // commit with as many old files cleared, the recovery stays within it too.
    void opensPerEntryWhateverTheOrder_data()
    {
        QTest::addColumn<bool>("alternating");
        QTest::addColumn<QString>("over");   // "nothing", "same names", "cleared"
        QTest::addColumn<bool>("killed");
        QTest::newRow("alternating, new folder") << true << "nothing" << false;
        QTest::newRow("alternating, over the same names") << true << "same names" << false;
        QTest::newRow("alternating, killed in its sync in another boot and put back") << true << "cleared" << true;
        QTest::newRow("folder by folder, over the same names") << false << "same names" << false;
    }

    void opensPerEntryWhateverTheOrder()
    {
        QFETCH(bool, alternating);
        QFETCH(QString, over);
        QFETCH(bool, killed);
        const int count = 1000;
        const int folders = 100;
        // In memory where the system offers it: the sync before the commit is free there.
        auto scratch = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tst_archivewalk-XXXXXX"));
        if (!scratch->isValid())
            scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(scratch->isValid());
        const QString target = scratch->path() + "/target";
        const QString archive = scratch->path() + "/in.zip";
        const auto nameOf = [&](int i) {
            const int folder = alternating ? i % folders : i / (count / folders);
            return QStringLiteral("d%1/f%2.png").arg(folder).arg(i);
        };
        QList<QPair<QString, QByteArray>> entries;
        for (int i = 0; i < count; ++i)
            entries.append({nameOf(i), QByteArray("new")});
        QVERIFY(SettingsTest::writeFile(archive, QuorTest::zipArchive(entries)));
        QStringList clearing;
        if (over != "nothing") {
            for (int i = 0; i < count; ++i) {
                QVERIFY(SettingsTest::writeFile(target + "/" + nameOf(i), "old"));
                if (over == "cleared") {
                    clearing << target + "/" + nameOf(i) + ".old";
                    QVERIFY(SettingsTest::writeFile(clearing.last(), "old"));
                }
            }
        }
        const std::function<QStringList()> clear = [clearing] { return clearing; };

        const QuorTest::LogCapture log;
        bool unpacked = false;
        const long unpacking = opensDuring([&] {
            if (killed) {
                // Every entry placed, its data not yet sure to be on the disk:
                // a start in another boot (a power cut) puts the old ones back.
                Archive::setSyncHook([](Archive::Synced what, const QString &) {
                    if (what == Archive::Synced::FileSystem)
                        throw Killed();
                    return Archive::SyncSkipped;
                });
                try {
                    Archive::unpack(archive, target, clear);
                } catch (const Killed &) {
                    unpacked = true;
                }
                Archive::setSyncHook([](Archive::Synced, const QString &) { return Archive::SyncSkipped; });
            } else {
                unpacked = Archive::unpack(archive, target, clear);
            }
        });
        QVERIFY(unpacked);
        QVERIFY2(unpacking <= 2.5 * count, qPrintable(QStringLiteral("%1 opens unpacking").arg(unpacking)));
        if (!killed) {
            QCOMPARE(SettingsTest::readFile(target + "/" + nameOf(count - 1)), QByteArray("new"));
            return;
        }
        bool recovered = false;
        Archive::setBootId([] { return QByteArray("another boot"); });
        const long recovery = opensDuring([&] { recovered = Archive::recover(target); });
        Archive::setBootId({});
        QVERIFY(recovered);
        QVERIFY2(recovery <= 2.5 * count, qPrintable(QStringLiteral("%1 opens recovering").arg(recovery)));
        QCOMPARE(SettingsTest::readFile(target + "/" + nameOf(count - 1)), QByteArray("old"));
        QCOMPARE(SettingsTest::readFile(clearing.last()), QByteArray("old"));
    }
};

QUOR_TEST_MAIN(TestArchiveWalk)
#include "tst_archivewalk.moc"
