// The folders an unpacking holds open while it walks: a folder moved away and
// replaced at its path is never the one used for that path again (nor for a
// path below it), a neighbour whose name merely starts the same stays open,
// a link put where a folder was is not followed, and however many folders
// are walked only a few descriptors stay open.

#include "quortest.h"

#include "platform/archive/archive_files.h"
#include "platform/archive/archive_walk.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Archive::Files;

namespace {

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
};

QUOR_TEST_MAIN(TestArchiveWalk)
#include "tst_archivewalk.moc"
