// Unpacking archives all or nothing: a whole archive takes its place, a bad
// one (hostile, damaged, cut short, over a cap, a zip bomb, meeting a file
// where it needs a folder or a link in the folder, a full disk) leaves its
// folder as it was and nothing beside it, and one that cannot take its place
// (a read-only folder, another file system) puts back what it cleared; the
// zip library is loaded only when the first archive is unpacked, and without
// it nothing is unpacked.

#include "quortest.h"

#include "logcapture.h"
#include "processlimits.h"
#include "settingstest.h"
#include "ziptest.h"

#include "core/filewrite.h"
#include "platform/archive.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QTemporaryDir>

#include <memory>

using SettingsTest::readFile;

namespace {

// Paths below a folder with the files' contents ("/" for a folder).
using Tree = QMap<QString, QByteArray>;

// Every file and folder below `folder` with the files' contents.
Tree snapshot(const QString &folder)
{
    Tree found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found.insert(QDir(folder).relativeFilePath(path), it.fileInfo().isDir() ? QByteArray("/") : readFile(path));
    }
    return found;
}

bool zipLibraryMapped()
{
    return readFile(QStringLiteral("/proc/self/maps")).contains("libquazip");
}

// Everything directly in `folder`, as the update page clears it.
QStringList everythingIn(const QString &folder)
{
    QStringList paths;
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString &name : QDir(folder).entryList(all))
        paths << folder + "/" + name;
    return paths;
}

// A folder nobody may change while this lives: immutable for root, which
// ignores permissions, and without write permission for anyone else.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path)
        : path(QFile::encodeName(path))
    {
        set = geteuid() == 0 ? immutable(true) : ::chmod(this->path.constData(), 0555) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (set && geteuid() == 0)
            immutable(false);
        else if (set)
            ::chmod(path.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    bool active() const { return set; }

private:
    bool immutable(bool on)
    {
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QByteArray path;
    bool set = false;
};

// A kill -9 as the tests make it: thrown before a change on disk, it leaves
// the disk as it is.
struct Killed
{
};

// Kills every unpacking at the `at`-th change on disk it is about to make
// (counted from 1 over this object's life); gone with the object.
struct KillAt
{
    explicit KillAt(int at, std::function<void()> before = {})
    {
        Archive::setStepHook([this, at, before] {
            if (before)
                before();
            if (++steps == at)
                throw Killed();
        });
    }
    ~KillAt() { Archive::setStepHook({}); }
    KillAt(const KillAt &) = delete;
    KillAt &operator=(const KillAt &) = delete;
    int steps = 0;
};

// Tests' stand-in for renames the system refuses; gone with the object.
struct RenameFault
{
    explicit RenameFault(std::function<int(const QString &, const QString &)> fault)
    {
        Archive::setRenameFault(std::move(fault));
    }
    ~RenameFault() { Archive::setRenameFault({}); }
};

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT

    QString base;     // holds the archive and the target folder, nothing else
    QString target;
    QString archive;

    void useArchive(const QByteArray &bytes)
    {
        QVERIFY(!bytes.isEmpty());
        QVERIFY(SettingsTest::writeFile(archive, bytes));
    }

    // What the target folder holds before each test.
    void fill()
    {
        const QList<QPair<QString, QByteArray>> old = {{"/a.png", "old a"}, {"/keep.txt", "kept"}, {"/sub/b.png", "old b"}};
        for (const auto &file : old)
            QVERIFY(SettingsTest::writeFile(target + file.first, file.second));
    }

    std::unique_ptr<QTemporaryDir> inMemory;

    // The sweeps make thousands of changes on disk: in memory where the
    // system offers a folder there, so that a busy disk does not slow them.
    void useMemory()
    {
        inMemory = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tst_archive-XXXXXX"));
        if (!inMemory->isValid())
            return;
        base = inMemory->path() + QStringLiteral("/unpack");
        target = base + QStringLiteral("/target");
        archive = base + QStringLiteral("/in.zip");
    }

    QString aside() const { return base + "/.target.replaced"; }

    // What a clearing of the killed_data rows names.
    std::function<QStringList()> clearer(const QString &clearing) const
    {
        const QString folder = target;
        if (clearing == "everything")
            return [folder] { return everythingIn(folder); };
        if (clearing == "pictures")
            return [folder] {
                QStringList paths;
                for (const QString &name : QDir(folder + "/ads").entryList({"*.png"}, QDir::Files | QDir::NoSymLinks))
                    paths << folder + "/ads/" + name;
                return paths;
            };
        return {};
    }

    // The folder as before each killing, and the archive; returns the folder.
    Tree startOver(const QByteArray &bytes)
    {
        QDir(base).removeRecursively();
        fill();
        const QList<QPair<QString, QByteArray>> more = {
            {"/ads/old.png", "old picture"}, {"/ads/same.png", "old same"}, {"/ads/notes.txt", "notes"}, {"/form/y.txt", "y"}};
        for (const auto &file : more)
            SettingsTest::writeFile(target + file.first, file.second);
        SettingsTest::writeFile(archive, bytes);
        return snapshot(target);
    }

    // The old files found neither in the folder nor aside, unless the folder
    // is already complete; empty when none.
    QString lostOf(const Tree &old, const Tree &complete) const
    {
        if (snapshot(target) == complete)
            return QString();
        QStringList lost;
        for (auto it = old.cbegin(); it != old.cend(); ++it) {
            if (it.value() != "/" && readFile(target + "/" + it.key()) != it.value()
                && readFile(aside() + "/" + it.key()) != it.value())
                lost << it.key();
        }
        return lost.join(", ");
    }

    // After a kill: `where`'s faults, that is old files lost on the way, or
    // the next unpacking refusing or leaving another folder than `expected`.
    QStringList faultsAfterKill(const QString &where, const Tree &old, const Tree &expected,
                                const std::function<QStringList()> &clear, int *refused = nullptr)
    {
        QStringList faults;
        const QString lost = lostOf(old, expected);
        if (!lost.isEmpty())
            faults << QStringLiteral("%1: %2 lost").arg(where, lost);
        if (!Archive::unpack(archive, target, clear)) {
            if (refused)
                ++*refused;
            faults << QStringLiteral("%1: the next unpacking refused").arg(where);
        } else if (snapshot(target) != expected || !nothingBeside()) {
            faults << QStringLiteral("%1: the next unpacking left another folder").arg(where);
        }
        return faults;
    }

    // A killed_data row: its archive, its clearing, the folder before any
    // unpacking and as an unpacking that is not killed leaves it.
    struct KillRow
    {
        QByteArray bytes;
        std::function<QStringList()> clear;
        Tree old;
        Tree expected;
    };

    bool prepare(KillRow &row)
    {
        QFETCH(QString, clearing);
        QFETCH(QByteArray, bytes);
        useMemory();
        row.bytes = bytes;
        row.clear = clearer(clearing);
        row.old = startOver(bytes);
        if (!Archive::unpack(archive, target, row.clear))
            return false;
        row.expected = snapshot(target);
        return true;
    }

    bool nothingBeside() const
    {
        return QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
               == QStringList({"in.zip", "target"});
    }

private slots:
    // First, while nothing has been unpacked in this process yet.
    void zipLibraryLoadsOnFirstUse()
    {
        QVERIFY(!zipLibraryMapped());
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}}));
        QVERIFY(Archive::unpack(archive, target));
        QVERIFY(zipLibraryMapped());
    }

    void init()
    {
        base = dataPath + QStringLiteral("/unpack");
        target = base + QStringLiteral("/target");
        archive = base + QStringLiteral("/in.zip");
        QDir(base).removeRecursively();
        fill();
    }

    void cleanup() { inMemory.reset(); }

    void wholeArchiveTakesItsPlace()
    {
        useArchive(QuorTest::zipArchive(
            {{"a.png", "new a"}, {"sub/b.png", "new b"}, {"sub/deeper/c.png", "new c"}, {"empty/", ""}}));
        int calls = 0;
        QByteArray aWhenAsked;
        bool cWhenAsked = true;
        const bool unpacked = Archive::unpack(archive, target, [&] {
            ++calls;
            // Everything is written before anything takes its place.
            aWhenAsked = readFile(target + "/a.png");
            cWhenAsked = QFile::exists(target + "/sub/deeper/c.png");
            return QStringList();
        });
        QVERIFY(unpacked);
        QCOMPARE(calls, 1);
        QCOMPARE(aWhenAsked, QByteArray("old a"));
        QVERIFY(!cWhenAsked);
        const Tree expected = {
            {"a.png", "new a"}, {"keep.txt", "kept"},   {"sub", "/"},           {"sub/b.png", "new b"},
            {"sub/deeper", "/"}, {"sub/deeper/c.png", "new c"}, {"empty", "/"}};
        QCOMPARE(snapshot(target), expected);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
    }

    // Whatever is wrong with an archive, its folder stays as it was and nothing
    // is left beside it.
    void badArchiveChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("packedBytes");
        QTest::addColumn<int>("unpackedBytes");
        QTest::addColumn<int>("entries");
        const Archive::Limits usual;
        const int packed = int(usual.packedBytes);
        const int unpacked = int(usual.unpackedBytes);
        const QByteArray good = QuorTest::zipArchive({{"a.png", "new a"}, {"sub/b.png", QByteArray(600, 'b')}});

        QByteArray damaged = good;
        // The second entry's deflated data starts right after its name.
        const int second = damaged.indexOf("sub/b.png") + 9;
        damaged[second + 2] = char(damaged[second + 2] ^ 0x55);

        QTest::newRow("entry climbing out") << QuorTest::zipArchive({{"a.png", "new a"}, {"../out.png", "x"}})
                                            << packed << unpacked << usual.entries;
        QTest::newRow("absolute entry") << QuorTest::zipArchive({{"a.png", "new a"}, {"/tmp/quor-out.png", "x"}})
                                        << packed << unpacked << usual.entries;
        QTest::newRow("damaged second entry") << damaged << packed << unpacked << usual.entries;
        QTest::newRow("cut short") << good.left(good.size() / 2) << packed << unpacked << usual.entries;
        QTest::newRow("not a zip") << QByteArray("plain text, no archive") << packed << unpacked << usual.entries;
        QTest::newRow("larger than allowed") << good << int(good.size() - 1) << unpacked << usual.entries;
        QTest::newRow("unpacks to more than allowed") << good << packed << 600 << usual.entries;
        QTest::newRow("more entries than allowed") << good << packed << unpacked << 1;
        QTest::newRow("entry longer than it says") << QuorTest::zeroBomb(1, 100) << packed << unpacked << usual.entries;
        // The system reads a name only up to a NUL: "keep.txt" is a file here.
        QTest::newRow("NUL in a name")
            << QuorTest::zipArchive({{"a.png", "new a"}, {QString("keep.txt") + QChar(0) + "/x", "x"}}, false)
            << packed << unpacked << usual.entries;
        QTest::newRow("NUL in a folder entry's name")
            << QuorTest::zipArchive({{"a.png", "new a"}, {QString("keep.txt") + QChar(0) + "/", ""}}, false)
            << packed << unpacked << usual.entries;
        QTest::newRow("control character in a name")
            << QuorTest::zipArchive({{"a.png", "new a"}, {QString("sub") + QChar(0x1b) + "/x", "x"}}) << packed
            << unpacked << usual.entries;
        QTest::newRow("DEL in a name") << QuorTest::zipArchive({{"a.png", "new a"}, {QString("b") + QChar(0x7f), "x"}})
                                       << packed << unpacked << usual.entries;
    }

    void badArchiveChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, packedBytes);
        QFETCH(int, unpackedBytes);
        QFETCH(int, entries);
        useArchive(bytes);
        const Tree before = snapshot(target);
        Archive::Limits limits;
        limits.packedBytes = packedBytes;
        limits.unpackedBytes = unpackedBytes;
        limits.entries = entries;
        QuorTest::LogCapture log;
        QVERIFY(!Archive::unpack(archive, target, [&] { return everythingIn(target); }, limits));
        QCOMPARE(snapshot(target), before);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
        QVERIFY(!QFile::exists(base + "/out.png"));
        QVERIFY(!QFile::exists("/tmp/quor-out.png"));
        QCOMPARE(log.messages().filter("refused the archive").size(), 1);
        if (QByteArray(QTest::currentDataTag()).contains("in a name"))
            QCOMPARE(log.messages().filter("a control character in its name").size(), 1);
    }

    // An entry whose place the folder holds in another form cannot take it:
    // the archive is refused before anything is cleared or placed, unless
    // what holds the place is cleared for it (a release replacing the earlier
    // one whole).
    void entryMeetingAnotherFormChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Tree>("released");   // the folder when the archive replaced all it held
        QTest::newRow("below a file") << QuorTest::zipArchive({{"a.png", "new a"}, {"keep.txt/x", "x"}})
                                      << Tree{{"a.png", "new a"}, {"keep.txt", "/"}, {"keep.txt/x", "x"}};
        QTest::newRow("folder entry on a file") << QuorTest::zipArchive({{"a.png", "new a"}, {"keep.txt/", ""}})
                                                << Tree{{"a.png", "new a"}, {"keep.txt", "/"}};
        QTest::newRow("file on a folder") << QuorTest::zipArchive({{"a.png", "new a"}, {"sub", "not a folder"}})
                                          << Tree{{"a.png", "new a"}, {"sub", "not a folder"}};
    }

    void entryMeetingAnotherFormChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        useArchive(bytes);
        const Tree before = snapshot(target);
        QuorTest::LogCapture log;
        QVERIFY(!Archive::unpack(archive, target, [&] { return QStringList{target + "/a.png"}; }));
        QCOMPARE(snapshot(target), before);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
        QCOMPARE(log.messages().filter("refused the archive").size(), 1);
    }

    void entryMeetingAnotherFormOfWhatIsClearedTakesItsPlace_data() { entryMeetingAnotherFormChangesNothing_data(); }

    void entryMeetingAnotherFormOfWhatIsClearedTakesItsPlace()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Tree, released);
        useArchive(bytes);
        QVERIFY(Archive::unpack(archive, target, [&] { return everythingIn(target); }));
        QCOMPARE(snapshot(target), released);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
    }

    // A placement that fails part-way (here something else puts a file where
    // the last entry needs a folder) is taken back: replaced files return,
    // new files and folders go.
    void failureWhilePlacingIsTakenBack()
    {
        useArchive(QuorTest::zipArchive(
            {{"a.png", "new a"}, {"new/deeper/c.png", "new c"}, {"sub/b.png", "new b"}, {"late/d.png", "d"}}));
        Tree before;
        QuorTest::LogCapture log;
        bool unpacked = true;
        {
            const RenameFault meanwhile([&](const QString &, const QString &to) {
                if (to == target + "/a.png" && before.isEmpty()
                    && SettingsTest::writeFile(target + "/late", "in the way"))
                    before = snapshot(target);
                return 0;
            });
            unpacked = Archive::unpack(archive, target);
        }
        QVERIFY(!unpacked);
        QVERIFY(before.contains("late"));
        QCOMPARE(snapshot(target), before);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
        QCOMPARE(log.messages().filter("could not place " + target + "/late/d.png").size(), 1);
        QCOMPARE(log.messages().filter(target + " is as it was").size(), 1);
    }

    // An archive that cannot take its place once the folder was cleared for
    // it (a read-only sub-folder, the folder on another file system than the
    // one beside it) puts back what was cleared: the carousel's pictures, or
    // the whole earlier release. Where this machine cannot make the place,
    // renames fail as they would there.
    void failedPlacingPutsBackWhatWasCleared_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("everything");   // cleared as the update page does; else the carousel's pictures
        QTest::addColumn<QString>("failure");
        for (const bool everything : {false, true}) {
            const char *cleared = everything ? ", everything cleared" : ", pictures cleared";
            const QString cannot = everything ? "could not clear" : "could not place";
            QTest::addRow("read-only sub-folder%s", cleared) << "read-only" << everything << cannot;
            QTest::addRow("read-only sub-folder, stand-in%s", cleared) << "read-only stand-in" << everything << cannot;
            QTest::addRow("folder on another file system%s", cleared) << "elsewhere" << everything << "could not clear";
            QTest::addRow("sub-folder on another file system, stand-in%s", cleared)
                << "sub elsewhere stand-in" << everything << cannot;
        }
    }

    void failedPlacingPutsBackWhatWasCleared()
    {
        QFETCH(QString, place);
        QFETCH(bool, everything);
        QFETCH(QString, failure);
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/tst_archive-XXXXXX"));
        if (place == "elsewhere") {
            struct stat here, there;
            if (!elsewhere.isValid() || ::stat(QFile::encodeName(base).constData(), &here) != 0
                || ::stat(QFile::encodeName(elsewhere.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
                QSKIP("/dev/shm is not another file system here");
            // A data folder that is a link to another disk.
            QVERIFY(QDir(target).removeRecursively());
            QVERIFY(QFile::link(elsewhere.path(), target));
            fill();
        }
        QVERIFY(SettingsTest::writeFile(target + "/ads/old.png", "old picture"));
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}, {"ads/new.png", "new picture"}, {"sub/b.png", "new b"}}));
        const Tree before = snapshot(target);
        const QString sub = target + "/sub";
        const auto inSub = [&](const QString &path) { return path == sub || path.startsWith(sub + "/"); };
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (place == "read-only") {
            readOnly = std::make_unique<ReadOnlyFolder>(sub);
            if (!readOnly->active())
                QSKIP("no way to make a folder read-only here");
        }
        const RenameFault fault([&](const QString &from, const QString &to) {
            if (place == "read-only stand-in")
                return inSub(from) || inSub(to) ? EACCES : 0;
            if (place == "sub elsewhere stand-in")
                return inSub(from) != inSub(to) ? EXDEV : 0;
            return 0;
        });
        QuorTest::LogCapture log;
        const bool unpacked = Archive::unpack(archive, target, [&] {
            return everything ? everythingIn(target) : QStringList{target + "/ads/old.png"};
        });
        readOnly.reset();
        QVERIFY(!unpacked);
        QCOMPARE(snapshot(target), before);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
        QCOMPARE(log.messages().filter("archive: " + failure).size(), 1);
        QCOMPARE(log.messages().filter(target + " is as it was").size(), 1);
    }

    // What cannot be put back stays beside the folder, and the log says where;
    // the next unpacking puts it back first, and takes no archive while it
    // cannot.
    void whatCannotBePutBackIsKept()
    {
        QVERIFY(SettingsTest::writeFile(target + "/ads/old.png", "old picture"));
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}, {"sub/b.png", "new b"}}));
        const QString aside = base + "/.target.replaced";
        const auto pictures = [&] { return QStringList{target + "/ads/old.png"}; };
        QuorTest::LogCapture log;
        {
            const RenameFault fault([&](const QString &from, const QString &to) {
                return to.startsWith(target + "/sub/") || from.startsWith(aside + "/") ? EIO : 0;
            });
            QVERIFY(!Archive::unpack(archive, target, pictures));
            QCOMPARE(readFile(aside + "/ads/old.png"), QByteArray("old picture"));
            QCOMPARE(readFile(aside + "/a.png"), QByteArray("old a"));
            QCOMPARE(log.messages().filter("could not take back " + target + "/ads/old.png").size(), 1);
            const QString kept = target + " is not as it was: what could not be put back waits in " + aside;
            QCOMPARE(log.messages().filter(kept).size(), 1);

            log.clear();
            QVERIFY(!Archive::unpack(archive, target, pictures));
            QCOMPARE(readFile(aside + "/ads/old.png"), QByteArray("old picture"));
            const QString refused = aside + " holds what an earlier unpacking set aside, and it cannot be put back - ";
            QCOMPARE(log.messages().filter(refused).size(), 1);
        }

        log.clear();
        QVERIFY(Archive::unpack(archive, target, pictures));
        QCOMPARE(log.messages().filter("put back in " + target + " what an interrupted unpacking had set aside").size(),
                 1);
        QCOMPARE(snapshot(target),
                 Tree({{"a.png", "new a"}, {"ads", "/"}, {"keep.txt", "kept"}, {"sub", "/"}, {"sub/b.png", "new b"}}));
        QVERIFY(nothingBeside());
    }

    // A link in the folder leads no entry out of it, whatever the checks of
    // the names say; once the link is cleared it leads nowhere any more.
    void linkInTheFolder_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("everything");   // cleared as the update page does
        QTest::newRow("entry below a link") << "out/evil.txt" << false;
        QTest::newRow("entry further below a link") << "out/deeper/evil.txt" << false;
        QTest::newRow("folder entry at a link") << "out/" << false;
        QTest::newRow("entry below a cleared link") << "out/evil.txt" << true;
    }

    void linkInTheFolder()
    {
        QFETCH(QString, entry);
        QFETCH(bool, everything);
        const QString outside = base + "/outside";
        QVERIFY(SettingsTest::writeFile(outside + "/mine.txt", "mine"));
        QVERIFY(QFile::link("../outside", target + "/out"));
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}, {entry, entry.endsWith('/') ? "" : "evil"}}));
        const Tree before = snapshot(target);
        QuorTest::LogCapture log;
        const bool unpacked =
            Archive::unpack(archive, target, [&] { return everything ? everythingIn(target) : QStringList(); });
        QCOMPARE(snapshot(outside), Tree({{"mine.txt", "mine"}}));
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "outside", "target"}));
        if (everything) {
            QVERIFY(unpacked);
            QCOMPARE(snapshot(target), Tree({{"a.png", "new a"}, {"out", "/"}, {"out/evil.txt", "evil"}}));
            return;
        }
        QVERIFY(!unpacked);
        QCOMPARE(snapshot(target), before);
        const QStringList refused = log.messages().filter("refused the archive");
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().endsWith(target + "/out is a link"), qPrintable(refused.first()));
    }

    // The folder itself may be a link (a data folder on another disk).
    void folderReachedThroughALink()
    {
        const QString real = base + "/real";
        QVERIFY(QDir().rename(target, real));
        QVERIFY(QFile::link(real, target));
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}, {"sub/c.png", "new c"}}));
        QVERIFY(Archive::unpack(archive, target, [&] { return QStringList{target + "/keep.txt"}; }));
        QCOMPARE(snapshot(real),
                 Tree({{"a.png", "new a"}, {"sub", "/"}, {"sub/b.png", "old b"}, {"sub/c.png", "new c"}}));
    }

    // A staging folder that cannot be made is a refusal like any other.
    void stagingFolderThatCannotBeMadeIsLogged()
    {
        const QString staging = base + "/.target.unpacking";
        QVERIFY(SettingsTest::writeFile(staging, "in the way"));
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}}));
        const Tree before = snapshot(target);
        QuorTest::LogCapture log;
        QVERIFY(!Archive::unpack(archive, target, [&] { return everythingIn(target); }));
        QCOMPARE(snapshot(target), before);
        const QString refused = "refused the archive " + archive + " - cannot make the folder " + staging;
        QCOMPARE(log.messages().filter(refused).size(), 1);
    }

    // A disk that fills while an entry is written: the log says so in the
    // system's words.
    void fullDiskIsNamed()
    {
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}, {"big.png", QByteArray(256 * 1024, 'b')}}));
        const Tree before = snapshot(target);
        QuorTest::LogCapture log;
        bool unpacked = true;
        {
            const QuorTest::FileSizeLimit fullDisk(64 * 1024);
            QVERIFY(fullDisk.active());
            unpacked = Archive::unpack(archive, target);
        }
        QVERIFY(!unpacked);
        QCOMPARE(snapshot(target), before);
        const QStringList refused = log.messages().filter("refused the archive");
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().endsWith("the entry big.png: " + FileWrite::systemError(EFBIG)),
                 qPrintable(refused.first()));
    }

    // A megabyte that unpacks to a gibibyte is refused without writing it,
    // whether its directory owns up to the size or hides it.
    void gibibyteExpansionIsRefused_data()
    {
        QTest::addColumn<qint64>("announced");
        QTest::newRow("announced") << qint64(-1);
        QTest::newRow("hidden") << qint64(1000);
    }

    void gibibyteExpansionIsRefused()
    {
        QFETCH(qint64, announced);
        const QByteArray bomb = QuorTest::zeroBomb(1024, announced);
        QVERIFY(bomb.size() < 4 * 1024 * 1024);
        useArchive(bomb);
        const Tree before = snapshot(target);
        const qint64 writtenBefore = QuorTest::bytesWritten();
        QVERIFY(writtenBefore >= 0);
        QVERIFY(!Archive::unpack(archive, target));
        QVERIFY(QuorTest::bytesWritten() - writtenBefore < 1024 * 1024);
        QCOMPARE(snapshot(target), before);
    }

    // The three ways callers clear: the update page everything the folder
    // holds, the carousel its pictures, the others nothing. Each row's
    // archive replaces files, adds some, and (for the update page) puts a
    // folder where a file was and a file where a folder was.
    void killed_data()
    {
        QTest::addColumn<QString>("clearing");
        QTest::addColumn<QByteArray>("bytes");
        const QList<QPair<QString, QByteArray>> common = {{"a.png", "new a"},          {"sub/b.png", "new b"},
                                                          {"sub/deeper/c.png", "new c"}, {"ads/new.png", "new picture"},
                                                          {"ads/same.png", "new same"},  {"empty/", ""}};
        QTest::newRow("update page's clearing")
            << "everything" << QuorTest::zipArchive(common + QList<QPair<QString, QByteArray>>{
                                   {"keep.txt/x.txt", "x"}, {"form", "now a file"}});
        QTest::newRow("pictures' clearing") << "pictures" << QuorTest::zipArchive(common);
        QTest::newRow("no clearing") << "none" << QuorTest::zipArchive(common);
    }

    // A kill -9 at any moment of an unpacking (staging, clearing, placing,
    // tidying) loses nothing of the old files on the way, and the next
    // unpacking finishes what it left: the folder ends as that archive makes
    // it from the folder as it was before, with nothing left beside it.
    void killedUnpackingIsFinishedByTheNext_data() { killed_data(); }

    void killedUnpackingIsFinishedByTheNext()
    {
        KillRow row;
        QVERIFY(prepare(row));
        const QByteArray &bytes = row.bytes;
        const auto &clear = row.clear;
        const Tree &old = row.old;
        const Tree &expected = row.expected;

        int points = 0, leftAside = 0, refused = 0;
        QStringList faults;
        for (int at = 1;; ++at) {
            startOver(bytes);
            bool killed = false;
            {
                const KillAt kill(at);
                try {
                    Archive::unpack(archive, target, clear);
                } catch (const Killed &) {
                    killed = true;
                }
            }
            if (!killed)
                break;
            ++points;
            if (!QDir(aside()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                ++leftAside;
            faults << faultsAfterKill(QStringLiteral("killed at %1").arg(at), old, expected, clear, &refused);
        }
        qInfo("%d kill points, %d left old files aside, the next unpacking refused %d", points, leftAside, refused);
        QVERIFY(points > 20);
        QVERIFY(leftAside > 5);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, first: %2").arg(faults.size()).arg(faults.value(0))));
    }

    // A kill while the next unpacking puts back what a killed one set aside
    // (at every step of it, after kills at every step of the first) leaves
    // the one after it able to do it again and finish.
    void killedPuttingBackIsDoneAgain_data() { killed_data(); }

    void killedPuttingBackIsDoneAgain()
    {
        KillRow row;
        QVERIFY(prepare(row));
        const QByteArray &bytes = row.bytes;
        const auto &clear = row.clear;
        const Tree &old = row.old;
        const Tree &expected = row.expected;

        // The disk as a kill at the `at`-th step of an unpacking leaves it;
        // false when that unpacking has fewer steps.
        const auto killedAt = [&](int at) {
            startOver(bytes);
            const KillAt kill(at);
            try {
                Archive::unpack(archive, target, clear);
            } catch (const Killed &) {
                return true;
            }
            return false;
        };
        int points = 0;
        QStringList faults;
        for (int first = 1; killedAt(first); ++first) {
            if (QDir(aside()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                continue;   // nothing to put back
            for (int second = 1;; ++second) {
                if (second > 1)
                    killedAt(first);
                bool puttingBack = false;
                bool killed = false;
                {
                    // Still putting back while the aside folder is there.
                    const KillAt kill(second, [&] { puttingBack = QFileInfo::exists(aside()); });
                    try {
                        Archive::unpack(archive, target, clear);
                    } catch (const Killed &) {
                        killed = true;
                    }
                }
                if (!killed || !puttingBack)
                    break;   // past the putting back
                ++points;
                faults << faultsAfterKill(QStringLiteral("killed at %1, then at %2").arg(first).arg(second), old,
                                          expected, clear);
            }
        }
        qInfo("%d kill points while putting back", points);
        QVERIFY(points > 20);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, first: %2").arg(faults.size()).arg(faults.value(0))));
    }

    void withoutTheModuleNothingIsUnpacked()
    {
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}}));
        Archive::setBackendFactory([] { return nullptr; });
        QuorTest::LogCapture log;
        const bool unpacked = Archive::unpack(archive, target);
        Archive::setBackendFactory({});
        QVERIFY(!unpacked);
        QCOMPARE(readFile(target + "/a.png"), QByteArray("old a"));
        QCOMPARE(log.messages().filter("no zip module").size(), 1);
    }
};

QUOR_TEST_MAIN(TestArchive)
#include "tst_archive.moc"
