// Unpacking archives all or nothing: a whole archive takes its place, a bad
// one (hostile, damaged, cut short, over a cap, a zip bomb, meeting a file
// where it needs a folder or a link in the folder, a full disk) leaves its
// folder as it was and nothing beside it, and one that cannot take its place
// (a read-only folder, another file system) puts back what it cleared; a
// killed one is undone whole, and what is not the program's beside the
// folder stays as it is; the zip library is loaded only when the first
// archive is unpacked, and without it nothing is unpacked.

#include "quortest.h"

#include "cataloguetest.h"
#include "logcapture.h"
#include "processlimits.h"
#include "settingstest.h"
#include "ziptest.h"

#include "core/filewrite.h"
#include "platform/archive/archive.h"
#include "platform/archive/archive_files.h"
#include "window/startup.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using SettingsTest::readFile;

namespace {

using QuorTest::snapshot;
using QuorTest::Tree;

// Every file, folder, link and other thing below `folder`, links not
// followed: a file's contents, "/" for a folder, "-> <target>" for a link,
// "special" for anything else.
Tree everythingBelow(const QString &folder)
{
    Tree found;
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &info : QDir(folder).entryInfoList(all)) {
        const QString name = info.fileName();
        struct stat there;
        if (::lstat(QFile::encodeName(info.filePath()).constData(), &there) != 0) {
            found.insert(name, "unreadable");
        } else if (S_ISLNK(there.st_mode)) {
            found.insert(name, "-> " + QFile::encodeName(info.symLinkTarget()));
        } else if (S_ISDIR(there.st_mode)) {
            found.insert(name, "/");
            const Tree inside = everythingBelow(info.filePath());
            for (auto it = inside.cbegin(); it != inside.cend(); ++it)
                found.insert(name + "/" + it.key(), it.value());
        } else {
            found.insert(name, S_ISREG(there.st_mode) ? readFile(info.filePath()) : QByteArray("special"));
        }
    }
    return found;
}

// The tree without `path` and what is below it.
Tree without(Tree tree, const QString &path)
{
    for (auto it = tree.begin(); it != tree.end();)
        it = it.key() == path || it.key().startsWith(path + "/") ? tree.erase(it) : std::next(it);
    return tree;
}

// The `count` words of a shell command written in `text` at `from`, in
// single quotes, plain or escaped by a backslash, as a shell splits them;
// empty when the text is not that.
QStringList shellWords(const QString &text, int from, int count)
{
    QStringList words;
    int at = from;
    while (words.size() < count && at < text.size()) {
        QString word;
        while (at < text.size() && text.at(at) != ' ') {
            if (text.at(at) == '\\' && at + 1 < text.size()) {
                word += text.at(at + 1);
                at += 2;
            } else if (text.at(at) == '\'') {
                const int end = text.indexOf('\'', at + 1);
                if (end < 0)
                    return {};
                word += text.mid(at + 1, end - at - 1);
                at = end + 1;
            } else {
                word += text.at(at++);
            }
        }
        words << word;
        ++at;
    }
    return words.size() == count ? words : QStringList();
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

// While it lives, this process may hold no more than `count` descriptors
// open, as a desktop session's usual limit has it.
class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t count)
    {
        struct rlimit lowered;
        set = ::getrlimit(RLIMIT_NOFILE, &saved) == 0 && saved.rlim_cur > count;
        lowered = saved;
        lowered.rlim_cur = count;
        set = set && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit()
    {
        if (set)
            ::setrlimit(RLIMIT_NOFILE, &saved);
    }
    DescriptorLimit(const DescriptorLimit &) = delete;
    DescriptorLimit &operator=(const DescriptorLimit &) = delete;
    bool active() const { return set; }

private:
    struct rlimit saved = {};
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

// The rows' syncs are seen, and taken as made rather than waited for: beside
// another program's large writes one syncfs(2) can take many seconds, and
// what reaches the disk is tst_archivesync's to see.
int syncWithoutTheDisk(Archive::Synced, const QString &)
{
    return Archive::SyncSkipped;
}

// The boot the archive code takes itself to run in, while it lives.
struct BootId
{
    explicit BootId(const QByteArray &id) { Archive::setBootId([id] { return id; }); }
    ~BootId() { Archive::setBootId({}); }
    BootId(const BootId &) = delete;
    BootId &operator=(const BootId &) = delete;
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

// Tests' stand-in for look-ups the system refuses (a folder that cannot be
// searched, for root too); gone with the object.
struct LookFault
{
    explicit LookFault(std::function<int(const QString &)> fault) { Archive::setLookFault(std::move(fault)); }
    ~LookFault() { Archive::setLookFault({}); }
};

// Each sync and rename an unpacking or a recovery makes, while it lives.
struct SyncTrace
{
    SyncTrace()
        : renames([this](const QString &from, const QString &to) {
            events << "rename " + from + " to " + to;
            return 0;
        })
    {
        Archive::setSyncHook([this](Archive::Synced what, const QString &path) {
            events << (what == Archive::Synced::File     ? "file "
                       : what == Archive::Synced::Folder ? "folder "
                                                         : "file system ")
                          + path;
            return syncWithoutTheDisk(what, path);
        });
    }
    ~SyncTrace() { Archive::setSyncHook(syncWithoutTheDisk); }
    QStringList events;
    RenameFault renames;
};

// The archive of the kill sweeps: it replaces files, adds some, and adds
// folders.
const QList<QPair<QString, QByteArray>> &commonEntries()
{
    static const QList<QPair<QString, QByteArray>> entries = {
        {"a.png", "new a"},       {"sub/b.png", "new b"},      {"sub/deeper/c.png", "new c"},
        {"ads/new.png", "new picture"}, {"ads/same.png", "new same"}, {"empty/", ""}};
    return entries;
}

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
                && readFile(aside() + "/old/" + it.key()) != it.value()
                && readFile(aside() + "/" + it.key()) != it.value())
                lost << it.key();
        }
        return lost.join(", ");
    }

    // After a kill: `where`'s faults, that is old files lost on the way, the
    // recovery leaving the folder neither as it was (`old`) nor as the
    // archive makes it (`expected`) or something beside it, or the next
    // unpacking refusing or leaving another folder than `expected`.
    QStringList faultsAfterKill(const QString &where, const Tree &old, const Tree &expected,
                                const std::function<QStringList()> &clear, int *refused = nullptr)
    {
        QStringList faults;
        const QString lost = lostOf(old, expected);
        if (!lost.isEmpty())
            faults << QStringLiteral("%1: %2 lost").arg(where, lost);
        if (!Archive::recover(target)) {
            faults << QStringLiteral("%1: the recovery failed").arg(where);
        } else {
            const Tree recovered = snapshot(target);
            if (recovered != old && recovered != expected)
                faults << QStringLiteral("%1: the recovery left a folder half and half").arg(where);
            if (!nothingBeside())
                faults << QStringLiteral("%1: the recovery left something beside the folder").arg(where);
        }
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

    // Kills an unpacking of the common archive once every entry has its
    // place, the old versions aside, before that is marked (or, `marked`,
    // after the mark, before the sync's). The folder also holds a file of
    // the user's named "journal". Returns the folder as it was before.
    Tree killedBeforeCommit(const QString &clearing, const std::function<void()> &more = {}, bool marked = false)
    {
        const auto prepare = [&] {
            startOver(QuorTest::zipArchive(commonEntries()));
            SettingsTest::writeFile(target + "/journal", "my own journal");
            if (more)
                more();
        };
        // The step that writes the mark, from a whole unpacking.
        prepare();
        int steps = 0, markStep = 0;
        const QString mark = aside() + "/placed";
        Archive::setStepHook([&steps] { ++steps; });
        Archive::setSyncHook([&](Archive::Synced what, const QString &path) {
            if (what == Archive::Synced::File && path == mark)
                markStep = steps;
            return syncWithoutTheDisk(what, path);
        });
        Archive::unpack(archive, target, clearer(clearing));
        Archive::setSyncHook(syncWithoutTheDisk);
        Archive::setStepHook({});
        prepare();
        const Tree old = everythingBelow(target);
        const KillAt kill(markStep + (marked ? 1 : 0));
        try {
            Archive::unpack(archive, target, clearer(clearing));
        } catch (const Killed &) {
        }
        return old;
    }

    QList<QByteArray> journalLines() const { return readFile(aside() + "/journal").split('\n'); }
    bool writeJournal(const QList<QByteArray> &lines) const
    {
        return SettingsTest::writeFile(aside() + "/journal", lines.join('\n'));
    }

    // The version of the journal aside: 1 and 2 were written by earlier releases.
    int journalVersion() const { return journalLines().value(0).mid(15).toInt(); }

    // A journal line of `what` ("saved", "placed") for the thing at `path`
    // as `relative`, as a journal of `version` writes it.
    QByteArray lineFor(const QByteArray &what, const QString &relative, const QString &path, int version) const
    {
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return QByteArray();
        const QByteArray number =
            QByteArray::number(quint64(info.st_dev)) + ' ' + QByteArray::number(quint64(info.st_ino));
        const QByteArray encoded = QFile::encodeName(relative).toPercentEncoding();
        const QByteArray modified =
            QByteArray::number(qint64(info.st_mtim.tv_sec)) + ' ' + QByteArray::number(qint64(info.st_mtim.tv_nsec));
        if (version < 3) {
            if (what == "saved")
                return version == 1 ? "saved " + encoded : "saved " + number + ' ' + encoded;
            return "placed " + number + ' ' + (version == 1 ? QByteArray() : modified + ' ') + encoded;
        }
        const QByteArray kind = S_ISDIR(info.st_mode) ? "folder" : S_ISLNK(info.st_mode) ? "link" : "file";
        QByteArray time = "modified " + modified;
        struct statx born;
        if (S_ISDIR(info.st_mode)
            && ::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &born) == 0
            && (born.stx_mask & STATX_BTIME))
            time = "born " + QByteArray::number(qint64(born.stx_btime.tv_sec)) + ' '
                   + QByteArray::number(qint64(born.stx_btime.tv_nsec));
        const QByteArray size = version >= 4 ? QByteArray::number(qint64(info.st_size)) + ' ' : QByteArray();
        return what + ' ' + kind + ' ' + number + ' ' + time + ' ' + size + encoded;
    }

    // A journal line that sets aside the file at `path` as `relative`.
    QByteArray savedLine(const QString &relative, const QString &path) const
    {
        return lineFor("saved", relative, path, journalVersion());
    }

    // A journal line that places the file at `path` (below the folder) as
    // the journal's version writes it.
    QByteArray placedLine(const QString &relative, const QString &path) const
    {
        return lineFor("placed", relative, path, journalVersion());
    }

    // `line` with the device and number of the thing at `path`.
    QByteArray renumbered(const QByteArray &line, const QString &path) const
    {
        struct stat info;
        QList<QByteArray> words = line.split(' ');
        const int at = journalVersion() < 3 ? 1 : 2;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || words.size() < at + 3)
            return QByteArray();
        words[at] = QByteArray::number(quint64(info.st_dev));
        words[at + 1] = QByteArray::number(quint64(info.st_ino));
        return words.join(' ');
    }

    // Rewrites the journal aside as one of `version` would record the same
    // unpacking, from what stands where its lines point; true when done.
    bool rewriteJournalAs(int version) const
    {
        QList<QByteArray> lines{"quor-unpacking " + QByteArray::number(version)};
        for (const QByteArray &line : journalLines()) {
            const QByteArray what = line.left(line.indexOf(' '));
            if (what != "saved" && what != "placed")
                continue;
            const QString relative = QFile::decodeName(QByteArray::fromPercentEncoding(line.split(' ').last()));
            const QString path = what == "saved" ? aside() + "/old/" + relative
                                 : relative == "." ? target : target + "/" + relative;
            lines << lineFor(what, relative, path, version);
            if (lines.last().isEmpty())
                return false;
        }
        return writeJournal(lines << "end" << "");
    }

    // Sets the time `path` last changed to `time`, a link not followed.
    static bool setTime(const QString &path, const struct timespec &time)
    {
        const struct timespec times[2] = {time, time};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    }

    // Sets the time `path` last changed, a link not followed.
    static bool setModified(const QString &path, qint64 seconds)
    {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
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
        Archive::setSyncHook(syncWithoutTheDisk);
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

    // A placement that fails part-way is taken back: replaced files return,
    // new files and folders go. Here something else, once the plan looked,
    // puts a file where the last entry needs a folder, or takes the name of
    // a new file or folder (a user's file written meanwhile), which stays.
    void failureWhilePlacingIsTakenBack_data()
    {
        QTest::addColumn<QString>("late");   // what appears, below the folder
        QTest::addColumn<bool>("folder");
        QTest::newRow("file where a folder goes") << "late" << false;
        QTest::newRow("file at a new file's name") << "late/d.png" << false;
        QTest::newRow("folder at a new folder's name") << "late" << true;
        QTest::newRow("file at a new file's name in the folder") << "e.png" << false;
    }

    void failureWhilePlacingIsTakenBack()
    {
        QFETCH(QString, late);
        QFETCH(bool, folder);
        useArchive(QuorTest::zipArchive({{"a.png", "new a"},
                                         {"new/deeper/c.png", "new c"},
                                         {"sub/b.png", "new b"},
                                         {"late/d.png", "d"},
                                         {"e.png", "e"}}));
        if (late.contains('/'))
            QVERIFY(QDir().mkpath(target + "/late"));
        Tree before;
        QuorTest::LogCapture log;
        bool unpacked = true;
        {
            const RenameFault meanwhile([&](const QString &, const QString &to) {
                if (to == target + "/a.png" && before.isEmpty()
                    && (folder ? QDir().mkpath(target + "/" + late)
                               : SettingsTest::writeFile(target + "/" + late, "in the way")))
                    before = snapshot(target);
                return 0;
            });
            unpacked = Archive::unpack(archive, target);
        }
        QVERIFY(!unpacked);
        QVERIFY(before.contains(late));
        QCOMPARE(snapshot(target), before);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
        QCOMPARE(log.messages().filter("could not place " + target + "/" + late + " for").size(), 1);
        QCOMPARE(log.messages().filter(target + " is as it was").size(), 1);
    }

    // A sync the disk fails (an I/O error) before the commit counts on it:
    // the journal's, or the one of the file system once every entry is in
    // place. The unpacking is taken back, what was cleared returns, and it
    // says so.
    void failedSyncIsTakenBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("the journal") << int(Archive::Synced::File) << "/.target.unpacking/replaced/journal - ";
        QTest::newRow("the file system, after the placing") << int(Archive::Synced::FileSystem) << "could not sync ";
    }

    void failedSyncIsTakenBack()
    {
        QFETCH(int, kind);
        QFETCH(QString, logged);
        QVERIFY(SettingsTest::writeFile(target + "/ads/old.png", "old picture"));
        const Tree before = snapshot(target);
        useArchive(QuorTest::zipArchive(commonEntries()));
        QuorTest::LogCapture log;
        QStringList failed;
        // The first of that kind fails; the taking back syncs again.
        Archive::setSyncHook([&](Archive::Synced what, const QString &path) {
            if (int(what) != kind || !failed.isEmpty())
                return Archive::SyncSkipped;
            failed << path;
            return EIO;
        });
        const bool unpacked = Archive::unpack(archive, target, clearer("pictures"));
        Archive::setSyncHook(syncWithoutTheDisk);
        QVERIFY(!unpacked);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(snapshot(target), before);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
        QVERIFY2(log.messages().filter(logged).size() == 1, qPrintable(log.messages().join('\n')));
        QVERIFY(Archive::recover(target));
        QCOMPARE(snapshot(target), before);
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
            QCOMPARE(readFile(aside + "/old/ads/old.png"), QByteArray("old picture"));
            QCOMPARE(readFile(aside + "/old/a.png"), QByteArray("old a"));
            QCOMPARE(log.messages().filter("could not take back " + target + "/ads/old.png").size(), 1);
            const QString kept = target + " is not as it was: what could not be put back waits in " + aside;
            QCOMPARE(log.messages().filter(kept).size(), 1);

            log.clear();
            QVERIFY(!Archive::unpack(archive, target, pictures));
            QCOMPARE(readFile(aside + "/old/ads/old.png"), QByteArray("old picture"));
            const QString refused = aside + " holds what an earlier unpacking set aside, and it cannot be put back - ";
            QCOMPARE(log.messages().filter(refused).size(), 1);
        }

        log.clear();
        QVERIFY(Archive::unpack(archive, target, pictures));
        QCOMPARE(log.messages().filter("undid the interrupted unpacking into " + target + " - took away").size(), 1);
        QCOMPARE(snapshot(target),
                 Tree({{"a.png", "new a"}, {"ads", "/"}, {"keep.txt", "kept"}, {"sub", "/"}, {"sub/b.png", "new b"}}));
        QVERIFY(nothingBeside());
    }

    // A file the user makes, once an unpacking was taken back in part, at a
    // name it had taken stays, even where the system gives it the number the
    // unpacking's file had (file systems hand freed numbers out again). On
    // another number the old version waits in ".target.old" beside the
    // folder, which takes archives again; on that number nothing moves.
    void usersFileWhereAnUnpackingWasTakenBackStays()
    {
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}, {"sub/b.png", "new b"}}));
        ino_t newA = 0;
        {
            const RenameFault fault([&](const QString &from, const QString &to) {
                struct stat info;
                if (!newA && to == target + "/a.png" && ::lstat(QFile::encodeName(from).constData(), &info) == 0)
                    newA = info.st_ino;
                return to.startsWith(target + "/sub/") || from.startsWith(aside() + "/") ? EIO : 0;
            });
            QVERIFY(!Archive::unpack(archive, target));
        }
        QVERIFY(newA != 0);
        QVERIFY(!QFile::exists(target + "/a.png"));
        // The user's a.png, on the number the unpacking's a.png had where the
        // system gives it out again.
        QStringList made;
        bool reused = false;
        for (int i = 0; i < 1000 && !reused; ++i) {
            made << target + QStringLiteral("/mine-%1").arg(i);
            QVERIFY(SettingsTest::writeFile(made.last(), "mine"));
            struct stat info;
            reused = ::lstat(QFile::encodeName(made.last()).constData(), &info) == 0 && info.st_ino == newA;
        }
        QVERIFY(QFile::rename(made.takeLast(), target + "/a.png"));
        for (const QString &path : qAsConst(made))
            QVERIFY(QFile::remove(path));
        QuorTest::LogCapture log;
        const bool recovered = Archive::recover(target);
        QCOMPARE(readFile(target + "/a.png"), QByteArray("mine"));
        const QString left = base + "/.target.old";
        if (reused) {
            QVERIFY(!recovered);
            QCOMPARE(readFile(aside() + "/old/a.png"), QByteArray("old a"));
            QVERIFY(!log.messages().filter(target + "/a.png is in the way").isEmpty());
            return;
        }
        QVERIFY(recovered);
        QCOMPARE(everythingBelow(left), Tree({{"a.png", "old a"}}));
        QVERIFY2(log.messages().filter(left + "/a.png").filter(target + "/a.png").size() == 1,
                 qPrintable(log.messages().join('\n')));
        QVERIFY(QDir(left).removeRecursively());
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

    // What the caller names to clear is cleared however it is spelt, and
    // whatever it names twice.
    void clearingNamedTwice()
    {
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}}));
        QVERIFY(Archive::unpack(archive, target, [&] {
            return QStringList{target + "/keep.txt", target + "/sub/../keep.txt", target + "//sub", target + "/sub/"};
        }));
        QCOMPARE(snapshot(target), Tree({{"a.png", "new a"}}));
        QVERIFY(nothingBeside());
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

    // An archive nesting its folders deeper than a program can hold folders
    // open is refused before anything is written: neither its staging folder
    // nor, once placed, what it made could be removed again, and every later
    // archive for the folder would be refused. The update page's next
    // release, clearing everything, then takes its place.
    void deeplyNestedArchiveIsRefused()
    {
        const DescriptorLimit session(1024);
        if (!session.active())
            QSKIP("the limit of open descriptors cannot be lowered here");
        QString deep;
        for (int i = 0; i < 1100; ++i)
            deep += "d/";
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}, {deep + "x.png", "deep"}}));
        const Tree before = snapshot(target);
        QuorTest::LogCapture log;
        QVERIFY(!Archive::unpack(archive, target, [&] { return everythingIn(target); }));
        QCOMPARE(snapshot(target), before);
        QVERIFY(nothingBeside());
        QCOMPARE(log.messages().filter("more than 256 names deep").size(), 1);

        useArchive(QuorTest::zipArchive({{"a.png", "newer a"}}));
        QVERIFY(Archive::unpack(archive, target, [&] { return everythingIn(target); }));
        QCOMPARE(snapshot(target), Tree({{"a.png", "newer a"}}));
        QVERIFY(nothingBeside());
    }

    // The three ways callers clear: the update page everything the folder
    // holds, the carousel its pictures, the others nothing. Each row's
    // archive replaces files, adds some, and (for the update page) puts a
    // folder where a file was and a file where a folder was.
    void killed_data()
    {
        QTest::addColumn<QString>("clearing");
        QTest::addColumn<QByteArray>("bytes");
        const QList<QPair<QString, QByteArray>> &common = commonEntries();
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

    // A kill of the recovery (at every step of it, after kills at every step
    // of the unpacking) leaves the next recovery able to do it again and
    // finish.
    void killedRecoveryIsDoneAgain_data() { killed_data(); }

    void killedRecoveryIsDoneAgain()
    {
        KillRow row;
        QVERIFY(prepare(row));

        // The disk as a kill at the `at`-th step of an unpacking leaves it;
        // false when that unpacking has fewer steps.
        const auto killedAt = [&](int at) {
            startOver(row.bytes);
            const KillAt kill(at);
            try {
                Archive::unpack(archive, target, row.clear);
            } catch (const Killed &) {
                return true;
            }
            return false;
        };
        int points = 0;
        QStringList faults;
        for (int first = 1; killedAt(first); ++first) {
            if (!QFileInfo::exists(aside()))
                continue;   // nothing to put back
            for (int second = 1;; ++second) {
                if (second > 1)
                    killedAt(first);
                bool killed = false;
                {
                    const KillAt kill(second);
                    try {
                        Archive::recover(target);
                    } catch (const Killed &) {
                        killed = true;
                    }
                }
                if (!killed)
                    break;
                ++points;
                faults << faultsAfterKill(QStringLiteral("killed at %1, then at %2").arg(first).arg(second), row.old,
                                          row.expected, row.clear);
            }
        }
        qInfo("%d kill points while recovering", points);
        QVERIFY(points > 20);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, first: %2").arg(faults.size()).arg(faults.value(0))));
    }

    // A power cut keeps renames in no set order: the journal and its name
    // are on the disk before its folder becomes the aside folder, that name
    // before anything in the folder changes, and the aside folder's going
    // before anything of it is removed.
    void journalIsOnTheDiskBeforeItCounts()
    {
        useArchive(QuorTest::zipArchive(commonEntries()));
        const QString preparing = base + "/.target.unpacking/replaced";
        // Each change on disk, and whether the aside folder is there then;
        // each folder synced.
        QStringList events;
        Archive::setSyncHook([&](Archive::Synced what, const QString &path) {
            if (what == Archive::Synced::Folder)
                events << "synced " + path;
            return syncWithoutTheDisk(what, path);
        });
        {
            const KillAt watch(-1, [&] { events << (QFileInfo::exists(aside()) ? "changing, aside" : "changing"); });
            QVERIFY(Archive::unpack(archive, target, clearer("pictures")));
        }
        Archive::setSyncHook(syncWithoutTheDisk);
        const int opened = events.indexOf("changing, aside");
        const int dropped = events.indexOf("changing", opened);
        QVERIFY(opened > 0 && dropped > opened);
        // The journal's folder before its rename, the folder beside after it,
        // and the folder beside once more after the rename that drops it.
        const int renamed = events.lastIndexOf(QRegularExpression("^changing"), opened - 1);
        const int committed = events.lastIndexOf(QRegularExpression("^changing"), dropped - 1);
        QVERIFY2(events.mid(0, renamed).contains("synced " + preparing), qPrintable(events.join('\n')));
        QVERIFY2(events.mid(renamed, opened - renamed).contains("synced " + base), qPrintable(events.join('\n')));
        QVERIFY2(events.mid(committed, dropped - committed).contains("synced " + base), qPrintable(events.join('\n')));
    }

    // The names a killed unpacking added go with it: the next archive finds
    // the folder as it was.
    void killedUnpackingsNewNamesGo()
    {
        QVERIFY(QDir(target + "/sub").removeRecursively());
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}, {"b.png", "new b"}, {"sub/c.png", "new c"}}));
        {
            // Killed with every entry in place, just before the end.
            const KillAt kill(-1, [&] {
                if (QFile::exists(target + "/sub/c.png"))
                    throw Killed();
            });
            try {
                Archive::unpack(archive, target);
                QFAIL("the unpacking was not killed");
            } catch (const Killed &) {
            }
        }
        QCOMPARE(readFile(target + "/b.png"), QByteArray("new b"));
        useArchive(QuorTest::zipArchive({{"a.png", "newer a"}}));
        QVERIFY(Archive::unpack(archive, target));
        QCOMPARE(snapshot(target), Tree({{"a.png", "newer a"}, {"keep.txt", "kept"}}));
        QVERIFY(nothingBeside());
    }

    // What the earlier release left aside (the folder's mirror, without a
    // journal) comes back as it did then: the old versions win. The folder's
    // own "journal", a file or a folder, is one of them; a link there (which
    // that release knew by its name alone) is refused, not followed, and
    // nothing moves.
    void asideOfTheEarlierLayoutIsPutBack_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("no journal in the folder") << "";
        QTest::newRow("a file named journal") << "file";
        QTest::newRow("a folder named journal") << "folder";
        QTest::newRow("a link named journal") << "link";
        QTest::newRow("a broken link named journal") << "broken link";
    }

    void asideOfTheEarlierLayoutIsPutBack()
    {
        QFETCH(QString, journal);
        Tree journalBack;
        const QString outside = base + "/outside";
        const QString saved = aside() + "/journal";
        if (journal == "file") {
            QVERIFY(SettingsTest::writeFile(saved, "my notes"));
            journalBack = {{"journal", "my notes"}};
        } else if (journal == "folder") {
            QVERIFY(SettingsTest::writeFile(saved + "/x.txt", "x"));
            journalBack = {{"journal", "/"}, {"journal/x.txt", "x"}};
        } else if (journal.endsWith("link")) {
            QVERIFY(SettingsTest::writeFile(outside + "/x.txt", "outside"));
            QVERIFY(QDir().mkpath(aside()));
            QVERIFY(QFile::link(journal == "link" ? outside + "/x.txt" : outside + "/gone", saved));
        }
        for (const auto &file : QList<QPair<QString, QByteArray>>{{"/a.png", "new a"}, {"/sub/b.png", "new b"},
                                                                 {"/sub/c.png", "new c"}})
            QVERIFY(SettingsTest::writeFile(target + file.first, file.second));
        for (const auto &file : QList<QPair<QString, QByteArray>>{{"/a.png", "old a"}, {"/sub/b.png", "old b"},
                                                                 {"/ads/old.png", "old picture"}})
            QVERIFY(SettingsTest::writeFile(aside() + file.first, file.second));
        QVERIFY(SettingsTest::writeFile(base + "/.target.unpacking/sub/c.png", "new c"));
        if (journal.endsWith("link")) {
            // It knew its files by their names alone: a link there is refused.
            const Tree before = everythingBelow(base);
            QuorTest::LogCapture log;
            QVERIFY(!Archive::recover(target));
            QCOMPARE(everythingBelow(base), before);
            QVERIFY2(!log.messages().filter(saved + " is a link").isEmpty(), qPrintable(log.messages().join('\n')));
            return;
        }
        QVERIFY(Archive::recover(target));
        Tree expected = {{"a.png", "old a"},       {"ads", "/"},         {"ads/old.png", "old picture"},
                         {"keep.txt", "kept"},     {"sub", "/"},         {"sub/b.png", "old b"},
                         {"sub/c.png", "new c"}};
        for (auto it = journalBack.cbegin(); it != journalBack.cend(); ++it)
            expected.insert(it.key(), it.value());
        QCOMPARE(snapshot(target), expected);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"target"}));
    }

    // With nothing beside the folder, recovering looks at the two names and
    // changes nothing.
    void recoveringNothingLooksTwice()
    {
        const Tree before = snapshot(target);
        QStringList looked;
        int changes = 0;
        bool recovered = false;
        {
            const LookFault counting([&](const QString &path) {
                looked << path;
                return 0;
            });
            const KillAt counter(-1, [&] { ++changes; });
            recovered = Archive::recover(target);
        }
        QVERIFY(recovered);
        QCOMPARE(looked, QStringList({aside(), base + "/.target.unpacking"}));
        QCOMPARE(changes, 0);
        QCOMPARE(snapshot(target), before);
    }

    // Whatever is at the two names beside the folder and is not a folder the
    // program made stays where and as it is: a link is not followed (what it
    // leads to stays byte for byte), a file stays, and a folder aside that
    // cannot be searched is not taken for empty. No unpacking says it
    // succeeded unless the folder is as the archive makes it.
    void oddLeftoversBesideTheFolder_data()
    {
        QTest::addColumn<QString>("odd");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clearing");
        for (const QString clearing : {"none", "pictures", "everything"}) {
            for (const QString name : {"replaced", "unpacking"})
                QTest::addRow("link at .%s, clearing %s", qPrintable(name), qPrintable(clearing))
                    << "link" << name << clearing;
        }
        QTest::newRow("file at .replaced") << "file" << "replaced" << "everything";
        QTest::newRow("file at .unpacking") << "file" << "unpacking" << "everything";
        QTest::newRow("folder aside that cannot be searched, clearing pictures") << "unsearchable" << "replaced"
                                                                                 << "pictures";
        QTest::newRow("folder aside that cannot be searched, clearing everything") << "unsearchable" << "replaced"
                                                                                   << "everything";
    }

    void oddLeftoversBesideTheFolder()
    {
        QFETCH(QString, odd);
        QFETCH(QString, name);
        QFETCH(QString, clearing);
        useMemory();
        QVERIFY(inMemory->isValid());
        const QByteArray bytes = QuorTest::zipArchive(commonEntries());
        const auto clear = clearer(clearing);
        startOver(bytes);
        QVERIFY(Archive::unpack(archive, target, clear));
        const Tree expected = snapshot(target);
        const Tree old = startOver(bytes);

        const QString there = base + "/.target." + name;
        const QString outside = inMemory->path() + "/outside";
        QString unsearchable;
        std::unique_ptr<LookFault> standIn;
        if (odd == "link") {
            QVERIFY(SettingsTest::writeFile(outside + "/mine.txt", "mine"));
            QVERIFY(SettingsTest::writeFile(outside + "/deeper/x.txt", "x"));
            QVERIFY(QFile::link(outside, there));
        } else if (odd == "file") {
            QVERIFY(SettingsTest::writeFile(there, "mine"));
        } else {
            // Killed once the old sub/b.png waits aside.
            const auto savedB = [&] {
                QDirIterator it(aside(), QDir::Files, QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    if (readFile(it.next()) == "old b")
                        return it.filePath();
                }
                return QString();
            };
            const KillAt kill(-1, [&] {
                if (!savedB().isEmpty())
                    throw Killed();
            });
            try {
                Archive::unpack(archive, target, clear);
            } catch (const Killed &) {
            }
            unsearchable = QFileInfo(savedB()).path();
            QVERIFY(!unsearchable.isEmpty());
            // Root searches any folder: there the look-ups below it fail as
            // they would for anyone else.
            if (geteuid() == 0)
                standIn = std::make_unique<LookFault>(
                    [unsearchable](const QString &path) { return path.startsWith(unsearchable + "/") ? EACCES : 0; });
            else
                QVERIFY(::chmod(QFile::encodeName(unsearchable).constData(), 0600) == 0);
        }
        const Tree outsideBefore = snapshot(outside);
        const Tree folderBefore = snapshot(target);

        QuorTest::LogCapture log;
        const bool recovered = Archive::recover(target);
        if (odd == "unsearchable") {
            standIn.reset();
            // Where a folder the put back moved whole came back.
            for (const QString &folder : {unsearchable, target + "/sub"})
                ::chmod(QFile::encodeName(folder).constData(), 0755);
            if (!recovered) {
                QVERIFY2(!log.messages().filter(unsearchable).isEmpty(), qPrintable(log.messages().join('\n')));
                // Searchable again, the old files are all there, and come back.
                QCOMPARE(lostOf(old, expected), QString());
                QVERIFY(Archive::recover(target));
            }
            QCOMPARE(snapshot(target), old);
            QVERIFY(nothingBeside());
            QVERIFY(Archive::unpack(archive, target, clear));
            QCOMPARE(snapshot(target), expected);
            return;
        }
        const bool unpacked = Archive::unpack(archive, target, clear);
        QCOMPARE(snapshot(outside), outsideBefore);
        if (odd == "link") {
            QVERIFY(QFileInfo(there).isSymLink());
            QCOMPARE(QFileInfo(there).symLinkTarget(), outside);
        } else {
            QVERIFY(QFileInfo(there).isFile() && !QFileInfo(there).isSymLink());
            QCOMPARE(readFile(there), QByteArray("mine"));
        }
        if (unpacked)
            QCOMPARE(snapshot(target), expected);
        else
            QCOMPARE(snapshot(target), folderBefore);
        // Refused, the path in the way named.
        QVERIFY(!recovered);
        QVERIFY2(log.messages().filter(there).size() >= 2, qPrintable(log.messages().join('\n')));
    }

    // What may stand inside the aside folder or the folder between a kill and
    // the next start: a link deeper down, a journal that is not whole, that
    // names another path or one path below another (no unpacking writes
    // that, and undoing the one would move what the other names), a user's
    // file on the number the killed unpacking's file had. The recovery refuses before it changes anything, with the
    // path in the log, and nothing outside the folder is read or changed;
    // the user's own file named "journal" stays.
    void deeperOddLeftoversAreRefused_data()
    {
        QTest::addColumn<QString>("odd");
        QTest::addColumn<QString>("named");   // what the log names, below the base folder
        QTest::addColumn<QString>("clearing");
        QTest::addColumn<QString>("reason");  // what the log also says, when it matters
        QTest::newRow("link in old/ to a folder outside") << "old folder link" << ".target.replaced/old/sub"
            << "pictures" << "";
        QTest::newRow("link as an old file") << "old file link" << ".target.replaced/old/a.png" << "pictures" << "";
        QTest::newRow("sub-folder swapped for a link outside") << "folder link" << "target/sub" << "pictures" << "";
        QTest::newRow("journal naming a path through a link") << "journal through link" << "target/out"
            << "pictures" << "";
        QTest::newRow("journal's first line cut") << "head cut" << ".target.replaced/journal" << "pictures" << "";
        QTest::newRow("journal's first line changed") << "head changed" << ".target.replaced/journal"
            << "pictures" << "";
        QTest::newRow("empty journal") << "empty" << ".target.replaced/journal" << "pictures" << "";
        QTest::newRow("folder at the journal") << "journal folder" << ".target.replaced/journal" << "pictures" << "";
        QTest::newRow("link at the journal") << "journal link" << ".target.replaced/journal" << "pictures" << "";
        QTest::newRow("FIFO at the journal") << "journal fifo" << ".target.replaced/journal" << "pictures" << "";
        QTest::newRow("journal line of an old file left out") << "saved left out" << ".target.replaced/old/a.png"
            << "pictures" << "";
        QTest::newRow("journal line of an old file naming another") << "saved renamed" << ".target.replaced/old/a.png"
            << "pictures" << "";
        QTest::newRow("journal line of a new file below a new folder") << "placed below" << ".target.replaced/journal"
            << "pictures" << "";
        QTest::newRow("journal line of an old file before its folder's") << "saved below" << ".target.replaced/journal"
            << "pictures" << "";
        QTest::newRow("user's file on the number of a placed one") << "reused number" << "target/a.png"
            << "pictures" << "";
        QTest::newRow("old/ that cannot be searched") << "unsearchable old" << ".target.replaced/old/"
            << "pictures" << "";
        // Something on the number of what was set aside that is not of its kind
        // (numbers are given out again), or planted in a folder set aside.
        QTest::newRow("FIFO on the number of an old file") << "old file fifo" << ".target.replaced/old/a.png"
                                                           << "pictures" << "neither a file nor a folder";
        QTest::newRow("link on the number of an old file") << "old file numbered link"
                                                           << ".target.replaced/old/a.png" << "pictures" << "a link";
        QTest::newRow("link planted in a folder set aside") << "saved folder link" << ".target.replaced/old/ads/evil"
                                                            << "everything" << "a link";
        QTest::newRow("FIFO planted deeper in a folder set aside")
            << "saved folder fifo" << ".target.replaced/old/form/deeper/fifo" << "everything"
            << "neither a file nor a folder";
        QTest::newRow("old/ without its journal") << "lost journal" << ".target.replaced/journal" << "pictures"
                                                  << "missing";
        QTest::newRow("new file edited") << "placed edited" << "target/ads/new.png" << "pictures" << "changed since";
        // What a time cannot tell: an edit that keeps the time, a change in
        // the journal's own tick, a time without a fraction.
        QTest::newRow("new file edited, its time set back") << "placed edited, time kept" << "target/ads/new.png"
                                                            << "pictures" << "changed since";
        QTest::newRow("whole-second times, new file of the journal's second")
            << "placed whole second" << "target/ads/new.png" << "pictures" << "changed since";
        QTest::newRow("link on the number of an old file, of its time and size")
            << "old file numbered link, same time" << ".target.replaced/old/a.png" << "pictures" << "a link";
        QTest::newRow("user's empty folder on the number of a placed one")
            << "reused folder number" << "target/empty" << "pictures" << "changed since";
        QTest::newRow("version-1 journal, link at an old file's name in the journal's tick")
            << "v1 link in tick" << ".target.replaced/old/a.png" << "pictures" << "a link";
        QTest::newRow("version-1 journal, user's later file on a new file's number")
            << "v1 reused number" << "target/ads/new.png" << "pictures" << "changed since";
        QTest::newRow("version-1 journal, FIFO at an old file's name") << "v1 fifo" << ".target.replaced/old/a.png"
                                                                       << "pictures" << "neither a file nor a folder";
        QTest::newRow("version-2 journal, later link on the number of an old file")
            << "v2 numbered link" << ".target.replaced/old/a.png" << "pictures" << "a link";
        // Journals no unpacking writes, refused as they are read.
        QTest::newRow("journal path with an encoded NUL") << "nul" << ".target.replaced/journal" << "pictures"
                                                          << "a NUL in its path";
        QTest::newRow("journal path more than 256 names deep") << "deep path" << ".target.replaced/journal"
                                                               << "pictures" << "more than 256 names deep";
        QTest::newRow("journal path 200,000 names deep") << "deeper path" << ".target.replaced/journal"
                                                         << "pictures" << "longer than an unpacking writes";
        QTest::newRow("journal path longer than the system's limit")
            << "long path" << ".target.replaced/journal" << "pictures" << "longer than the system's limit";
        QTest::newRow("journal of more lines than an unpacking writes")
            << "many lines" << ".target.replaced/journal" << "pictures" << "more lines than an unpacking writes";
    }

    void deeperOddLeftoversAreRefused()
    {
        QFETCH(QString, odd);
        QFETCH(QString, named);
        QFETCH(QString, clearing);
        QFETCH(QString, reason);
        useMemory();
        QVERIFY(inMemory->isValid());
        killedBeforeCommit(clearing);
        QVERIFY(QFileInfo(aside() + "/old/sub/b.png").isFile());
        const QString outside = inMemory->path() + "/outside";
        QVERIFY(SettingsTest::writeFile(outside + "/b.png", "outside's b"));
        QVERIFY(SettingsTest::writeFile(outside + "/mine.txt", "mine"));
        const QString journal = aside() + "/journal";
        QList<QByteArray> lines = journalLines();
        QVERIFY(lines.size() > 3);
        const auto lineOf = [&](const QByteArray &kind, const QByteArray &path) {
            for (int i = 0; i < lines.size(); ++i) {
                if (lines.at(i).startsWith(kind + ' ') && lines.at(i).endsWith(' ' + path))
                    return i;
            }
            return -1;
        };
        std::unique_ptr<LookFault> unsearchable;
        if (odd == "old folder link") {
            QVERIFY(QDir(aside() + "/old/sub").removeRecursively());
            QVERIFY(QFile::link(outside, aside() + "/old/sub"));
        } else if (odd == "old file link") {
            QVERIFY(QFile::remove(aside() + "/old/a.png"));
            QVERIFY(QFile::link(outside + "/mine.txt", aside() + "/old/a.png"));
        } else if (odd == "folder link") {
            QVERIFY(QDir().rename(target + "/sub", inMemory->path() + "/moved-sub"));
            QVERIFY(QFile::link(outside, target + "/sub"));
        } else if (odd == "journal through link") {
            QVERIFY(QFile::link(outside, target + "/out"));
            lines.insert(lines.size() - 2, placedLine("out/mine.txt", outside + "/mine.txt"));
            QVERIFY(writeJournal(lines));
        } else if (odd == "head cut" || odd == "head changed") {
            lines[0] = odd == "head cut" ? QByteArray("quor-unpa") : QByteArray("quor-unpacking 9");
            QVERIFY(writeJournal(lines));
        } else if (odd == "empty") {
            QVERIFY(SettingsTest::writeFile(journal, ""));
        } else if (odd.startsWith("journal ")) {
            QVERIFY(QFile::rename(journal, outside + "/journal"));
            if (odd == "journal folder")
                QVERIFY(QDir().mkpath(journal));
            else if (odd == "journal link")
                QVERIFY(QFile::link(outside + "/journal", journal));
            else
                QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0644), 0);
        } else if (odd == "saved left out" || odd == "saved renamed") {
            const int saved = lineOf("saved", "a.png");
            QVERIFY(saved > 0);
            if (odd == "saved left out")
                lines.removeAt(saved);
            else
                lines[saved].replace(lines.at(saved).size() - 5, 5, "gone.png");
            QVERIFY(writeJournal(lines));
        } else if (odd == "placed below") {
            const int folder = lineOf("placed", "sub%2Fdeeper");
            QVERIFY(folder > 0);
            lines.insert(folder + 1, placedLine("sub/deeper/c.png", target + "/sub/deeper/c.png"));
            QVERIFY(writeJournal(lines));
        } else if (odd == "saved below") {
            // Old versions of the new folder sub/deeper and of a file in it,
            // the file first: put back, it would leave no place for its folder.
            QVERIFY(SettingsTest::writeFile(aside() + "/old/sub/deeper/x.txt", "x"));
            const int b = lineOf("saved", "sub%2Fb.png");
            QVERIFY(b > 0);
            lines.insert(b + 1, savedLine("sub/deeper", aside() + "/old/sub/deeper"));
            lines.insert(b + 1, savedLine("sub/deeper/x.txt", aside() + "/old/sub/deeper/x.txt"));
            QVERIFY(writeJournal(lines));
        } else if (odd == "reused number") {
            // The user removed the unpacking's a.png and wrote one of theirs,
            // which the system gave the same number.
            QVERIFY(QFile::remove(target + "/a.png"));
            QVERIFY(SettingsTest::writeFile(target + "/a.png", "mine"));
            QFile mine(target + "/a.png");
            QVERIFY(mine.open(QIODevice::ReadWrite));
            QVERIFY(mine.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
            mine.close();
            const int placed = lineOf("placed", "a.png");
            QVERIFY(placed > 0);
            lines[placed] = renumbered(lines.at(placed), target + "/a.png");
            QVERIFY(writeJournal(lines));
        } else if (odd == "placed edited, time kept" || odd == "placed whole second") {
            const QString placed = target + "/ads/new.png";
            struct stat info;
            QVERIFY(::lstat(QFile::encodeName(placed).constData(), &info) == 0);
            if (odd == "placed edited, time kept") {
                QVERIFY(SettingsTest::writeFile(placed, "edited, longer"));
                QVERIFY(setTime(placed, info.st_mtim));
            } else {
                // The file, its line and the journal all of one whole second,
                // after every other change.
                const struct timespec second = {QDateTime::currentSecsSinceEpoch() + 2, 0};
                QVERIFY(setTime(placed, second));
                const int line = lineOf("placed", "ads%2Fnew.png");
                QVERIFY(line > 0);
                lines[line] = placedLine("ads/new.png", placed);
                QVERIFY(writeJournal(lines));
                QVERIFY(setTime(journal, second));
            }
        } else if (odd == "old file numbered link, same time") {
            // As the old a.png in all but its kind: "abcde" is as long as "old a".
            const QString old = aside() + "/old/a.png";
            struct stat info;
            QVERIFY(::lstat(QFile::encodeName(old).constData(), &info) == 0);
            QVERIFY(QFile::remove(old));
            QVERIFY(QFile::link("abcde", old));
            QVERIFY(setTime(old, info.st_mtim));
            const int saved = lineOf("saved", "a.png");
            QVERIFY(saved > 0);
            lines[saved] = renumbered(lines.at(saved), old);
            QVERIFY(writeJournal(lines));
        } else if (odd == "reused folder number") {
            // The user's own empty folder, born later, on the number of the placed one.
            const QString placed = target + "/empty";
            QVERIFY(QDir(placed).removeRecursively());
            QVERIFY(QDir().mkpath(placed));
            const int line = lineOf("placed", "empty");
            QVERIFY(line > 0);
            lines[line] = renumbered(lines.at(line), placed);
            QVERIFY(writeJournal(lines));
        } else if (odd == "v1 link in tick") {
            // Made in the very tick the journal was written.
            QVERIFY(rewriteJournalAs(1));
            const QString old = aside() + "/old/a.png";
            QVERIFY(QFile::remove(old));
            QVERIFY(QFile::link(outside + "/mine.txt", old));
            struct stat info;
            QVERIFY(::lstat(QFile::encodeName(journal).constData(), &info) == 0);
            QVERIFY(setTime(old, info.st_mtim));
        } else if (odd == "old file fifo" || odd == "old file numbered link" || odd == "v2 numbered link") {
            // What the system gave the freed number of the old a.png.
            if (odd == "v2 numbered link") {
                QVERIFY(rewriteJournalAs(2));
                lines = journalLines();
            }
            const QString old = aside() + "/old/a.png";
            QVERIFY(QFile::remove(old));
            if (odd == "old file fifo")
                QCOMPARE(::mkfifo(QFile::encodeName(old).constData(), 0644), 0);
            else
                QVERIFY(QFile::link(outside + "/mine.txt", old));
            // Made after the journal was written.
            QVERIFY(setModified(old, QDateTime::currentSecsSinceEpoch() + 3600));
            const int saved = lineOf("saved", "a.png");
            QVERIFY(saved > 0);
            lines[saved] = renumbered(lines.at(saved), old);
            QVERIFY(writeJournal(lines));
        } else if (odd == "saved folder link") {
            QVERIFY(QFileInfo(aside() + "/old/ads").isDir());
            QVERIFY(QFile::link(outside, aside() + "/old/ads/evil"));
        } else if (odd == "saved folder fifo") {
            QVERIFY(QDir().mkpath(aside() + "/old/form/deeper"));
            QCOMPARE(::mkfifo(QFile::encodeName(aside() + "/old/form/deeper/fifo").constData(), 0644), 0);
        } else if (odd == "lost journal") {
            QVERIFY(QFile::remove(journal));
        } else if (odd == "placed edited" || odd == "v1 reused number") {
            const QString placed = target + "/ads/new.png";
            if (odd == "v1 reused number") {
                // The user's file, written after the journal, on the number the
                // unpacking's file had.
                QVERIFY(rewriteJournalAs(1));
                lines = journalLines();
                QVERIFY(QFile::remove(placed));
                QVERIFY(SettingsTest::writeFile(placed, "mine"));
                const int line = lineOf("placed", "ads%2Fnew.png");
                QVERIFY(line > 0);
                lines[line] = renumbered(lines.at(line), placed);
                QVERIFY(writeJournal(lines));
            } else {
                QVERIFY(SettingsTest::writeFile(placed, "edited"));
            }
            QVERIFY(setModified(placed, QDateTime::currentSecsSinceEpoch() + 3600));
        } else if (odd == "v1 fifo") {
            QVERIFY(rewriteJournalAs(1));
            QVERIFY(QFile::remove(aside() + "/old/a.png"));
            QCOMPARE(::mkfifo(QFile::encodeName(aside() + "/old/a.png").constData(), 0644), 0);
        } else if (odd == "nul") {
            const int line = lineOf("placed", "ads%2Fnew.png");
            QVERIFY(line > 0);
            lines[line] += "%00junk";
            QVERIFY(writeJournal(lines));
        } else if (odd == "deep path" || odd == "deeper path" || odd == "long path" || odd == "many lines") {
            QByteArray path;
            if (odd == "deep path" || odd == "deeper path")
                path = QByteArray("d%2F").repeated(odd == "deep path" ? 256 : 200000) + "x";
            else
                path = (QByteArray(250, 'n') + "%2F").repeated(17) + "x";
            const int count = odd == "many lines" ? 3 * Archive::Limits().entries + 1 : 1;
            // As the first line, but of another path.
            const QList<QByteArray> first = lines.at(1).split(' ');
            const QByteArray identity = first.mid(0, first.size() - 1).join(' ');
            for (int i = 0; i < count; ++i)
                lines.insert(lines.size() - 2,
                             identity + ' ' + (odd == "many lines" ? "gone-" + QByteArray::number(i) : path));
            QVERIFY(writeJournal(lines));
        } else {
            const QString old = aside() + "/old/";
            unsearchable = std::make_unique<LookFault>(
                [old](const QString &path) { return path.startsWith(old) ? EACCES : 0; });
        }
        const Tree before = everythingBelow(inMemory->path());
        QuorTest::LogCapture log;
        const bool recovered = Archive::recover(target);
        unsearchable.reset();
        QVERIFY(!recovered);
        QCOMPARE(everythingBelow(inMemory->path()), before);
        if (clearing == "pictures")
            QCOMPARE(readFile(target + "/journal"), QByteArray("my own journal"));
        QVERIFY2(!log.messages().filter(base + "/" + named).isEmpty(), qPrintable(log.messages().join('\n')));
        QVERIFY2(!log.messages().filter(reason).isEmpty(), qPrintable(log.messages().join('\n')));
        // The way out is named with the refusal.
        if (QFileInfo(aside()).isDir())
            QVERIFY2(!log.messages().filter("or remove " + aside() + " with what it holds").isEmpty(),
                     qPrintable(log.messages().join('\n')));
    }

    // A link the update page's clearing set aside goes back as itself, never
    // followed, where the journal names what was set aside, also from the
    // journals of earlier releases, which record no kind.
    void linkSetAsideComesBack_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 1") << 1;
        QTest::newRow("version 2") << 2;
        QTest::newRow("this release's") << 0;
    }

    void linkSetAsideComesBack()
    {
        QFETCH(int, version);
        useMemory();
        QVERIFY(inMemory->isValid());
        const QString outside = inMemory->path() + "/outside";
        QVERIFY(SettingsTest::writeFile(outside + "/mine.txt", "mine"));
        const Tree was = killedBeforeCommit("everything", [&] { QFile::link(outside, target + "/out"); });
        QVERIFY(QFileInfo(aside() + "/old/out").isSymLink());
        if (version)
            QVERIFY(rewriteJournalAs(version));
        QVERIFY(Archive::recover(target));
        QCOMPARE(everythingBelow(target), was);
        QCOMPARE(QFileInfo(target + "/out").symLinkTarget(), outside);
        QCOMPARE(everythingBelow(outside), Tree({{"mine.txt", "mine"}}));
        QVERIFY(nothingBeside());
    }

    // A tree deeper than the open files a process may hold goes, from the
    // staging folder at the end of an unpacking and from the folder when a
    // killed one is undone.
    void deepTreeGoesUnderALowDescriptorLimit()
    {
        useMemory();
        QVERIFY(inMemory->isValid());
        const QString deep = QString("d/").repeated(200) + "x.png";
        startOver(QuorTest::zipArchive({{"a.png", "new a"}, {deep, "deep"}}));
        bool lowered = false, unpacked = false, killed = false, recovered = false;
        {
            // Only the program's own calls run under it.
            const DescriptorLimit limit(64);
            lowered = limit.active();
            unpacked = lowered && Archive::unpack(archive, target);
        }
        if (!lowered)
            QSKIP("the limit of open descriptors cannot be lowered here");
        QVERIFY(unpacked);
        QVERIFY(nothingBeside());
        QCOMPARE(readFile(target + "/" + deep), QByteArray("deep"));
        QVERIFY(QDir(target + "/d").removeRecursively());
        const Tree was = snapshot(target);
        {
            // Killed in its sync, and found in another boot: undone.
            Archive::setSyncHook([](Archive::Synced what, const QString &path) {
                if (what == Archive::Synced::FileSystem)
                    throw Killed();
                return syncWithoutTheDisk(what, path);
            });
            const DescriptorLimit limit(64);
            try {
                Archive::unpack(archive, target);
            } catch (const Killed &) {
                killed = true;
            }
            Archive::setSyncHook(syncWithoutTheDisk);
        }
        QVERIFY(killed);
        QVERIFY(QFileInfo(target + "/d").isDir());
        {
            const BootId another("another boot");
            const DescriptorLimit limit(64);
            recovered = Archive::recover(target);
        }
        QVERIFY(recovered);
        QCOMPARE(snapshot(target), was);
        QVERIFY(nothingBeside());
    }

    // A tree deeper and wider than the open files a process may hold, which
    // the update page's clearing sets aside, is judged under that limit by
    // the unpacking, and by the recovery of that unpacking killed in its sync
    // and started in another boot, which puts it back whole.
    void deepWideTreeAsideComesBackUnderALowDescriptorLimit()
    {
        useMemory();
        QVERIFY(inMemory->isValid());
        startOver(QuorTest::zipArchive({{"a.png", "new a"}, {"tree/new.png", "new"}}));
        const QString deep = target + "/tree/" + QString("d/").repeated(150);
        for (int i = 0; i < 100; ++i)
            QVERIFY(SettingsTest::writeFile(deep + QStringLiteral("w%1/x.png").arg(i), "old"));
        const Tree was = snapshot(target);
        bool lowered = false, killed = false, recovered = false;
        {
            // Killed in its sync, every entry placed: a start in another boot
            // (after a power cut) puts everything back.
            Archive::setSyncHook([](Archive::Synced what, const QString &path) {
                if (what == Archive::Synced::FileSystem)
                    throw Killed();
                return syncWithoutTheDisk(what, path);
            });
            const DescriptorLimit limit(64);
            lowered = limit.active();
            try {
                Archive::unpack(archive, target, [&] { return everythingIn(target); });
            } catch (const Killed &) {
                killed = true;
            }
            Archive::setSyncHook(syncWithoutTheDisk);
        }
        if (!lowered)
            QSKIP("the limit of open descriptors cannot be lowered here");
        QVERIFY(killed);
        QVERIFY(QFileInfo(aside() + "/old/tree/d").isDir());
        {
            const BootId anotherBoot("another boot");
            const DescriptorLimit limit(64);
            recovered = Archive::recover(target);
        }
        QVERIFY(recovered);
        QCOMPARE(snapshot(target), was);
        QVERIFY(nothingBeside());
    }

    // An archive whose journal would be larger than the recovery reads (here
    // clearing thousands of files with long names deep down) is refused before
    // anything changes: killed, its recovery would refuse the journal.
    void journalLargerThanTheRecoveryReadsIsRefused()
    {
        useMemory();
        QVERIFY(inMemory->isValid());
        // Each name 250 bytes, each byte of it three in the journal.
        const QString name = QString(125, QChar(0xe9));
        const QString deep = target + "/" + (name + "/").repeated(13) + name;
        QVERIFY(QDir().mkpath(deep));
        QStringList clearing;
        for (int i = 0; i < 6600; ++i) {
            clearing << deep + QStringLiteral("/f%1").arg(i);
            QFile file(clearing.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}}));
        const Tree before = everythingBelow(target);
        QuorTest::LogCapture log;
        QVERIFY(!Archive::unpack(archive, target, [&] { return clearing; }));
        QVERIFY(everythingBelow(target) == before);
        QVERIFY(nothingBeside());
        QCOMPARE(log.messages().filter("the journal of what it changes would be larger than").size(), 1);
    }

    // A file deeper than the system's path limit can be unpacked (each name
    // is made from its folder), but replacing it would journal a path the
    // recovery refuses: that unpacking is refused before anything changes.
    void journalPathLongerThanTheRecoveryReadsIsRefused()
    {
        useMemory();
        QVERIFY(inMemory->isValid());
        const QString deep = (QString(250, QLatin1Char('n')) + "/").repeated(17) + "f.png";
        useArchive(QuorTest::zipArchive({{deep, "first"}}));
        QVERIFY(Archive::unpack(archive, target));
        useArchive(QuorTest::zipArchive({{deep, "second"}}));
        QuorTest::LogCapture log;
        QVERIFY(!Archive::unpack(archive, target));
        QCOMPARE(log.messages().filter("its journal would name a path longer than").size(), 1);
        QVERIFY(nothingBeside());
        QVERIFY(Archive::recover(target));
    }

    // An unpacking stopped once every entry had its place: before the window
    // the folder keeps the new entries where their data is sure to reach the
    // disk (the mark says the placing ended, in this boot, or the sync after
    // it ended), and is put back as it was otherwise; only names change
    // then, nothing is synced. The finishing afterwards leaves nothing beside
    // the folder and does not change it. One log line says what was taken
    // away, put back and kept, without the paths.
    void stoppedOnceEveryEntryWasPlaced_data()
    {
        QTest::addColumn<QString>("stopped");
        QTest::addColumn<bool>("anotherBoot");
        QTest::addColumn<bool>("kept");
        QTest::newRow("before the mark") << "before the mark" << false << false;
        QTest::newRow("marked, the same boot") << "marked" << false << true;
        QTest::newRow("marked, another boot") << "marked" << true << false;
        QTest::newRow("mark cut short, the same boot") << "mark cut short" << false << false;
        QTest::newRow("synced, another boot") << "synced" << true << true;
    }

    void stoppedOnceEveryEntryWasPlaced()
    {
        QFETCH(QString, stopped);
        QFETCH(bool, anotherBoot);
        QFETCH(bool, kept);
        useMemory();
        QVERIFY(inMemory->isValid());
        startOver(QuorTest::zipArchive(commonEntries()));
        SettingsTest::writeFile(target + "/journal", "my own journal");
        QVERIFY(Archive::unpack(archive, target, clearer("pictures")));
        const Tree expected = everythingBelow(target);
        Tree was;
        if (stopped == "synced") {
            startOver(QuorTest::zipArchive(commonEntries()));
            SettingsTest::writeFile(target + "/journal", "my own journal");
            was = everythingBelow(target);
            const RenameFault atCommit([&](const QString &from, const QString &) {
                if (from == aside())
                    throw Killed();
                return 0;
            });
            try {
                Archive::unpack(archive, target, clearer("pictures"));
            } catch (const Killed &) {
            }
            QVERIFY(QFileInfo(aside() + "/synced").isFile());
        } else {
            was = killedBeforeCommit("pictures", {}, stopped != "before the mark");
            QCOMPARE(QFileInfo(aside() + "/placed").isFile(), stopped != "before the mark");
        }
        if (stopped == "mark cut short")
            QVERIFY(QFile::resize(aside() + "/placed", 10));
        QCOMPARE(everythingBelow(target), expected);

        const BootId boot(anotherBoot ? "another boot" : Archive::Files::bootId());
        QuorTest::LogCapture log;
        bool more = false;
        {
            const SyncTrace beforeWindow;
            QVERIFY(Archive::recoverBeforeWindow(target, &more));
            QCOMPARE(beforeWindow.events.filter(QRegularExpression("^(file|folder) ")), QStringList());
        }
        QVERIFY(more);
        QCOMPARE(everythingBelow(target), kept ? expected : was);
        QVERIFY(QFileInfo(aside()).isDir());
        const QStringList settled = log.messages().filter("the interrupted unpacking into " + target + " - ");
        QCOMPARE(settled.size(), 1);
        QVERIFY2(settled.first().contains(kept ? "kept the interrupted" : "undid the interrupted")
                     && settled.first().contains(kept ? "took away 0, put back 0, kept 6" : "kept 0"),
                 qPrintable(settled.first()));
        QCOMPARE(log.messages().filter(target + "/").size(), 0);

        QVERIFY(Archive::finishRecovery(target));
        QCOMPARE(everythingBelow(target), kept ? expected : was);
        QVERIFY(nothingBeside());
    }

    // A staging folder that cannot be removed once the old versions are back
    // (a folder in it that cannot be read): the folder is as it was, and the
    // log names what is left, not the aside folder, which is gone.
    void stagingFolderLeftAfterThePutBackIsNamed()
    {
        useMemory();
        QVERIFY(inMemory->isValid());
        const Tree was = killedBeforeCommit("pictures");
        const QString staging = base + "/.target.unpacking";
        const QString unreadable = staging + "/files/sub";
        QVERIFY(QFileInfo(unreadable).isDir());
        QuorTest::LogCapture log;
        bool recovered = true;
        {
            const LookFault fault([&](const QString &path) {
                return path == unreadable || path.startsWith(unreadable + "/") ? EACCES : 0;
            });
            recovered = Archive::recover(target);
        }
        QVERIFY(!recovered);
        QCOMPARE(everythingBelow(target), was);
        QVERIFY(!QFileInfo::exists(aside()));
        const QStringList failed = log.messages().filter("could not recover " + target + " - ");
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains("is back") && failed.first().contains(staging)
                     && !failed.first().contains(aside()),
                 qPrintable(failed.first()));
        QVERIFY(Archive::recover(target));
        QCOMPARE(everythingBelow(target), was);
        QVERIFY(nothingBeside());
    }

    // A user's file put inside a folder a killed unpacking had placed, at any
    // depth, or inside the folder it had placed whole: the recovery refuses
    // with the file named, and nothing moves.
    void usersFileInAPlacedFolderStays_data()
    {
        QTest::addColumn<QString>("clearing");   // "missing": the folder was placed whole
        QTest::addColumn<QString>("mine");
        QTest::newRow("in a placed folder") << "pictures" << "sub/deeper/my-notes.txt";
        QTest::newRow("a folder deeper in a placed folder") << "everything" << "sub/deeper/my-notes.txt";
        QTest::newRow("in a folder of the user's in a placed folder") << "everything" << "sub/mine/photo.png";
        QTest::newRow("in a folder placed whole") << "missing" << "my-notes.txt";
        QTest::newRow("deeper in a folder placed whole") << "missing" << "sub/deeper/mine/photo.png";
    }

    void usersFileInAPlacedFolderStays()
    {
        QFETCH(QString, clearing);
        QFETCH(QString, mine);
        useMemory();
        QVERIFY(inMemory->isValid());
        const bool missing = clearing == "missing";
        killedBeforeCommit(missing ? "none" : clearing, [&] {
            if (missing)
                QDir(target).removeRecursively();
        });
        QVERIFY(QFileInfo(aside() + "/journal").isFile());
        QVERIFY(QFileInfo(target + "/sub/deeper").isDir());
        QVERIFY(SettingsTest::writeFile(target + "/" + mine, "the user's own"));
        const Tree before = everythingBelow(inMemory->path());
        QuorTest::LogCapture log;
        QVERIFY(!Archive::recover(target));
        QCOMPARE(everythingBelow(inMemory->path()), before);
        QCOMPARE(readFile(target + "/" + mine), QByteArray("the user's own"));
        QVERIFY2(!log.messages().filter(target + "/" + mine + " was made or changed").isEmpty(),
                 qPrintable(log.messages().join('\n')));
    }

    // A journal repeating the line of a folder placed whole is undone as one
    // with that line once.
    void repeatedLineOfAFolderPlacedWholeIsTakenOnce()
    {
        useMemory();
        QVERIFY(inMemory->isValid());
        killedBeforeCommit("none", [&] { QDir(target).removeRecursively(); });
        QList<QByteArray> lines = journalLines();
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(1).endsWith(" ."));
        lines.insert(2, lines.at(1));
        QVERIFY(writeJournal(lines));
        QVERIFY(Archive::recover(target));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"in.zip"}));
    }

    // A file of the user's at the name of a missing folder, written just before
    // the unpacking places the folder whole: only the archive is refused, the
    // file stays, and nothing is left beside it for later starts to refuse.
    void usersFileAtTheNameOfAFolderPlacedWholeStays()
    {
        QVERIFY(QDir(target).removeRecursively());
        useArchive(QuorTest::zipArchive(commonEntries()));
        QuorTest::LogCapture log;
        bool unpacked = true;
        {
            const RenameFault meanwhile([&](const QString &, const QString &to) {
                if (to == target && !QFileInfo::exists(target))
                    SettingsTest::writeFile(target, "the user's own");
                return 0;
            });
            unpacked = Archive::unpack(archive, target);
        }
        QVERIFY(!unpacked);
        QCOMPARE(readFile(target), QByteArray("the user's own"));
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
        QCOMPARE(log.messages().filter("could not place " + target + " for").size(), 1);
        QVERIFY(Archive::recover(target));
    }

    // Files of the user's written while an archive replaces everything, at
    // the name of an old file it cleared and at a name it adds: the unpacking
    // fails and everything else comes back; that old file waits in
    // ".target.old" beside the folder, the log names it and the user's file,
    // and later starts and unpackings go on.
    void usersFileAtAClearedNameWhilePlacing()
    {
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}, {"sub/b.png", "new b"}, {"new.png", "new"}}));
        const QString left = base + "/.target.old";
        QuorTest::LogCapture log;
        bool unpacked = true;
        {
            const RenameFault meanwhile([&](const QString &, const QString &to) {
                if (to == target + "/new.png" && !QFileInfo::exists(to)) {
                    SettingsTest::writeFile(target + "/keep.txt", "the user's own");
                    SettingsTest::writeFile(target + "/new.png", "the user's too");
                }
                return 0;
            });
            unpacked = Archive::unpack(archive, target, [&] { return everythingIn(target); });
        }
        QVERIFY(!unpacked);
        QCOMPARE(snapshot(target), Tree({{"a.png", "old a"},
                                         {"keep.txt", "the user's own"},
                                         {"new.png", "the user's too"},
                                         {"sub", "/"},
                                         {"sub/b.png", "old b"}}));
        QCOMPARE(everythingBelow(left), Tree({{"keep.txt", "kept"}}));
        QVERIFY2(log.messages().filter(left + "/keep.txt").filter(target + "/keep.txt").size() == 1,
                 qPrintable(log.messages().join('\n')));
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({".target.old", "in.zip", "target"}));
        QVERIFY(Archive::recover(target));
        QVERIFY(Archive::unpack(archive, target, [&] { return QStringList{target + "/new.png"}; }));
        QCOMPARE(readFile(target + "/new.png"), QByteArray("new"));
    }

    // Something that comes to stand at an old version's name while the
    // recovery runs is never replaced: the old version waits aside.
    void putBackNeverReplaces()
    {
        useMemory();
        QVERIFY(inMemory->isValid());
        killedBeforeCommit("pictures");
        QuorTest::LogCapture log;
        bool recovered = true;
        {
            const RenameFault meanwhile([&](const QString &from, const QString &to) {
                if (from == aside() + "/old/a.png" && to == target + "/a.png")
                    SettingsTest::writeFile(to, "the user's own");
                return 0;
            });
            recovered = Archive::recover(target);
        }
        QVERIFY(!recovered);
        QCOMPARE(readFile(target + "/a.png"), QByteArray("the user's own"));
        QCOMPARE(readFile(aside() + "/old/a.png"), QByteArray("old a"));
        QVERIFY(!log.messages().filter(target + "/a.png is in the way").isEmpty());
    }

    // Clearing more paths than a journal of the archive's entries holds is
    // refused before anything changes: with the usual cap on entries, the
    // recovery would refuse that journal.
    void clearingMoreThanAJournalHoldsIsRefused()
    {
        Archive::Limits limits;
        limits.entries = 10;
        const QString many = target + "/many";
        QVERIFY(QDir().mkpath(many));
        QStringList clearing;
        const int count = 3 * limits.entries + 1;
        for (int i = 0; i < count; ++i) {
            clearing << many + QStringLiteral("/%1").arg(i);
            QFile file(clearing.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}}));
        QuorTest::LogCapture log;
        QVERIFY(!Archive::unpack(archive, target, [&] { return clearing; }, limits));
        QCOMPARE(QDir(many).entryList(QDir::Files).size(), count);
        QCOMPARE(readFile(target + "/a.png"), QByteArray("old a"));
        QVERIFY(nothingBeside());
        QCOMPARE(log.messages().filter("would set aside and place more than 30 ").size(), 1);
        // With a.png set aside and placed, 28 cleared make the 30 lines.
        QVERIFY(Archive::unpack(archive, target, [&] { return clearing.mid(0, count - 3); }, limits));
        QCOMPARE(QDir(many).entryList(QDir::Files).size(), 3);
    }

    // A refused recovery's advice works as written: the old versions copied
    // back over the folder the stopped run filled, the aside folder removed,
    // the folder takes archives again; the names the run added stay, and the
    // log says where its journal lists them.
    void refusedRecoveryAdviceWorksAsWritten()
    {
        useMemory();
        QVERIFY(inMemory->isValid());
        // Its path holds a quote and a space, as a shell would trip on.
        base = inMemory->path() + "/Quor Engine's data";
        target = base + "/target";
        archive = base + "/in.zip";
        killedBeforeCommit("pictures");
        const QString placed = target + "/ads/new.png";
        QVERIFY(SettingsTest::writeFile(placed, "edited"));
        QVERIFY(setModified(placed, QDateTime::currentSecsSinceEpoch() + 3600));
        QuorTest::LogCapture log;
        QVERIFY(!Archive::recover(target));
        const QStringList refused = log.messages().filter("could not recover");
        QCOMPARE(refused.size(), 1);
        const QString &line = refused.first();
        QVERIFY2(line.contains("its journal " + aside() + "/journal lists them"), qPrintable(line));
        const QStringList words = shellWords(line, line.indexOf("cp -a "), 8);
        QCOMPARE(words, QStringList({"cp", "-a", aside() + "/old/.", target + "/", "&&", "rm", "-r", aside()}));
        const QStringList copy = words.mid(0, 4);
        const QStringList remove = words.mid(5);
        QCOMPARE(QProcess::execute(copy.first(), copy.mid(1)), 0);
        QCOMPARE(QProcess::execute(remove.first(), remove.mid(1)), 0);
        QCOMPARE(snapshot(target), Tree({{"a.png", "old a"},
                                         {"ads", "/"},
                                         {"ads/new.png", "edited"},
                                         {"ads/notes.txt", "notes"},
                                         {"ads/old.png", "old picture"},
                                         {"ads/same.png", "old same"},
                                         {"empty", "/"},
                                         {"form", "/"},
                                         {"form/y.txt", "y"},
                                         {"journal", "my own journal"},
                                         {"keep.txt", "kept"},
                                         {"sub", "/"},
                                         {"sub/b.png", "old b"},
                                         {"sub/deeper", "/"},
                                         {"sub/deeper/c.png", "new c"}}));
        QVERIFY(Archive::recover(target));
        QVERIFY(nothingBeside());
    }

    // A link, a file where a folder was (or a folder where a file was),
    // something that cannot be looked at, or a name added in a folder, at any
    // depth of the folder or of what waits aside after a kill: the recovery
    // follows no link and changes nothing outside the folder; it refuses,
    // logged, before it changes anything, or it puts back every old file (but
    // what was changed) and leaves nothing beside the folder. A name added
    // is never lost: refused, the log names it.
    void oddThingAtEveryDepth_data()
    {
        QTest::addColumn<QString>("clearing");
        QTest::newRow("pictures' clearing") << "pictures";
        QTest::newRow("update page's clearing") << "everything";
    }

    void oddThingAtEveryDepth()
    {
        QFETCH(QString, clearing);
        useMemory();
        QVERIFY(inMemory->isValid());
        killedBeforeCommit(clearing);
        const QString old = ".target.replaced/old";
        QStringList paths{old};
        for (const QString &path : everythingBelow(target).keys())
            paths << "target/" + path;
        for (const QString &path : everythingBelow(aside() + "/old").keys())
            paths << old + "/" + path;
        const QString outside = inMemory->path() + "/outside";
        int refused = 0, recovered = 0;
        QStringList faults;
        for (const QString &path : qAsConst(paths)) {
            for (const QString odd : {"link", "other form", "unreadable", "name added"}) {
                const Tree was = killedBeforeCommit(clearing);
                QDir(outside).removeRecursively();
                for (const char *name : {"a.png", "b.png", "old.png", "same.png", "deeper/c.png"})
                    SettingsTest::writeFile(outside + "/folder/" + name, "outside");
                SettingsTest::writeFile(outside + "/file", "outside");
                const Tree outsideBefore = everythingBelow(outside);
                const QString full = base + "/" + path;
                const bool folder = QFileInfo(full).isDir();
                std::unique_ptr<LookFault> unreadable;
                if (odd == "name added") {
                    if (!folder)
                        continue;
                    QVERIFY(SettingsTest::writeFile(full + "/added.txt", "added"));
                } else if (odd == "unreadable") {
                    unreadable = std::make_unique<LookFault>([full](const QString &looked) {
                        return looked == full || looked.startsWith(full + "/") ? EACCES : 0;
                    });
                } else {
                    QVERIFY(folder ? QDir(full).removeRecursively() : QFile::remove(full));
                    if (odd == "link")
                        QVERIFY(QFile::link(outside + (folder ? "/folder" : "/file"), full));
                    else if (folder)
                        QVERIFY(SettingsTest::writeFile(full, "now a file"));
                    else
                        QVERIFY(QDir().mkpath(full));
                }
                const Tree before = everythingBelow(inMemory->path());
                QuorTest::LogCapture log;
                const bool done = Archive::recover(target);
                unreadable.reset();
                const QString where = path + ", " + odd;
                if (everythingBelow(outside) != outsideBefore)
                    faults << where + ": changed outside the folder";
                const QString relative = path.startsWith("target/") ? path.mid(7) : path.mid(old.size() + 1);
                if (odd == "name added"
                    && readFile((done ? target + "/" + relative : full) + "/added.txt") != "added")
                    faults << where + ": lost the name added";
                if (odd == "name added" && !done && log.messages().filter(full + "/added.txt").isEmpty())
                    faults << where + ": refused without naming the name added";
                if (!done) {
                    ++refused;
                    if (everythingBelow(inMemory->path()) != before)
                        faults << where + ": refused after changing the disk";
                    if (log.messages().filter("could not recover " + target + " - ").isEmpty())
                        faults << where + ": refused without a word";
                    continue;
                }
                ++recovered;
                QString changed = relative;
                if (odd == "name added")
                    changed += "/added.txt";
                const Tree now = without(everythingBelow(target), changed);
                for (auto it = now.cbegin(); it != now.cend(); ++it) {
                    if (!was.contains(it.key()))
                        faults << where + ": left " + it.key() + ", which was not there";
                }
                for (auto it = was.cbegin(); it != was.cend(); ++it) {
                    if (!changed.isEmpty() && (it.key() == changed || it.key().startsWith(changed + "/")))
                        continue;
                    if (now.value(it.key()) != it.value())
                        faults << where + ": lost " + it.key();
                }
                for (auto it = now.cbegin(); it != now.cend(); ++it) {
                    if (it.value().startsWith("-> "))
                        faults << where + ": left a link at " + it.key();
                }
                // Someone else's at the name of an old version: that one
                // waits in the folder of what was left aside, and the log
                // names both.
                const QString left = base + "/.target.old";
                if (QFileInfo::exists(left)) {
                    Tree old = {{changed, was.value(changed)}};
                    for (auto it = was.cbegin(); it != was.cend(); ++it) {
                        if (it.key().startsWith(changed + "/"))
                            old.insert(it.key(), it.value());
                    }
                    for (QString above = QFileInfo(changed).path(); above != "."; above = QFileInfo(above).path())
                        old.insert(above, "/");
                    if (everythingBelow(left) != old)
                        faults << where + ": left aside something else than the old version";
                    if (log.messages().filter(left + "/" + changed).filter(target + "/" + changed).isEmpty())
                        faults << where + ": left the old version aside without a word";
                    QDir(left).removeRecursively();
                }
                if (!nothingBeside())
                    faults << where + ": left something beside the folder";
            }
        }
        qInfo("%d odd things: %d refused, %d recovered", refused + recovered, refused, recovered);
        QVERIFY(refused > 10 && recovered > 10);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults:\n").arg(faults.size()) + faults.join('\n')));
    }

    // What of `files` (written) and of the names given in `folders` the trace
    // does not show on the disk before the commit (the rename that takes the
    // aside folder away): either one sync of the folder's file system once
    // the last name was given in the folder, or a sync of every file before
    // the commit and of every folder after it was given its last name. Empty
    // when all is.
    QString unsyncedAtCommit(const QStringList &events, const QStringList &files, const QStringList &folders) const
    {
        const QString trace = "\n" + events.join('\n');
        // Whole lines: a list matches a pattern only exactly.
        const int commit =
            events.indexOf(QRegularExpression("rename " + QRegularExpression::escape(aside()) + " to .*"));
        const int named = events.lastIndexOf(
            QRegularExpression("rename .* to " + QRegularExpression::escape(target) + "(/.*)?"), commit);
        if (commit < 0 || named < 0)
            return "no commit, or no name given before it:" + trace;
        const auto device = [](const QString &path) {
            struct stat info;
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(-1);
        };
        const QStringList last = events.mid(named + 1, commit - named - 1);
        if (std::any_of(last.cbegin(), last.cend(), [&](const QString &event) {
                return event.startsWith("file system ") && device(event.mid(12)) == device(target);
            }))
            return QString();
        for (const QString &file : files) {
            if (!events.mid(0, commit).contains("file " + file))
                return file + " is not synced before the commit:" + trace;
        }
        for (const QString &folder : folders) {
            if (!last.contains("folder " + folder))
                return folder + " is not synced before the commit:" + trace;
        }
        return QString();
    }

    // A power cut soon after an unpacking finds every file it wrote whole:
    // the data of each, and each name it gave, are on the disk before its
    // commit counts on them.
    void everyFileIsOnTheDiskBeforeTheCommit()
    {
        QList<QPair<QString, QByteArray>> entries{{"a.png", "new a"}, {"sub/b.png", "new b"}};
        for (int i = 0; i < 19; ++i)
            entries.append({QStringLiteral("d%1/f%2.png").arg(i % 3).arg(i), QByteArray(100 + i, 'x')});
        useArchive(QuorTest::zipArchive(entries));
        QStringList written;
        for (const auto &entry : entries)
            written << base + "/.target.unpacking/files/" + entry.first;
        const SyncTrace unpacking;
        QVERIFY(Archive::unpack(archive, target));
        const QString unsynced = unsyncedAtCommit(unpacking.events, written, {target, target + "/sub"});
        QVERIFY2(unsynced.isEmpty(), qPrintable(unsynced));
    }

    // So does one after a recovery: every old version it puts back has its
    // name on the disk before the aside folder goes.
    void everyNameGivenBackIsOnTheDiskBeforeTheAsideGoes()
    {
        useMemory();
        QVERIFY(inMemory->isValid());
        killedBeforeCommit("pictures");
        const SyncTrace recovery;
        QVERIFY(Archive::recover(target));
        const QString unsynced = unsyncedAtCommit(recovery.events, {}, {target, target + "/ads", target + "/sub"});
        QVERIFY2(unsynced.isEmpty(), qPrintable(unsynced));
    }

    // At start only the folders the program unpacks into are finished, and
    // every removal says so in the log; a name of that form beside anything
    // else is the user's, and stays.
    void startFinishesOnlyTheProgramsFolders()
    {
        QVERIFY(QuorTest::installCatalogue());
        const QStringList ours = {"/.image.unpacking", "/.driver.unpacking", "/.file.unpacking", "/bin/.tml.unpacking",
                                  "/image/.kestro-k10.unpacking"};
        const QStringList theirs = {"/.notes.unpacking", "/.notes.replaced", "/bin/.other.unpacking",
                                    "/image/.holiday.unpacking", "/xml/.tml.unpacking"};
        for (const QString &path : ours + theirs)
            QVERIFY(SettingsTest::writeFile(dataPath + path + "/files/x.png", "x"));
        QuorTest::LogCapture log;
        const QStringList toFinish = finishInterruptedUnpackings();
        QStringList folders;
        for (const QString &path : ours) {
            // Nothing reads the staged files: they wait for the worker.
            QVERIFY2(QFileInfo::exists(dataPath + path), qPrintable(path));
            const QFileInfo staging(dataPath + path);
            folders << staging.path() + "/" + staging.fileName().mid(1).section('.', 0, -2);
        }
        QCOMPARE(QSet<QString>(toFinish.cbegin(), toFinish.cend()), QSet<QString>(folders.cbegin(), folders.cend()));
        for (const QString &folder : toFinish)
            QVERIFY(Archive::finishRecovery(folder));
        for (const QString &path : ours) {
            QVERIFY2(!QFileInfo::exists(dataPath + path), qPrintable(path));
            QVERIFY2(log.messages().filter("removed " + dataPath + path + " ").size() == 1,
                     qPrintable(path + "\n" + log.messages().join('\n')));
        }
        for (const QString &path : theirs) {
            QCOMPARE(readFile(dataPath + path + "/files/x.png"), QByteArray("x"));
            QVERIFY(QDir(dataPath + path).removeRecursively());
        }
        QuorTest::removeCatalogue();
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
