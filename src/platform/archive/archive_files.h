#pragma once
// What the unpacking (archive.cpp) and the recovery (archive_recover.cpp)
// share: the file layer, the names beside the folder and the journal.
//
// Below the folder and below the two names beside it, every path is walked
// one name at a time from an open folder, and no call follows a link: a link
// anywhere in there is a name like any other, and whatever it leads to is
// never read, moved or removed. Only the folder itself (and the path to it)
// is opened as the caller names it, links followed.

#include "platform/archive/archive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

namespace Archive::Files {

// The most names a path below the folder may have: deeper, each look-up walks
// too many folders, and no unpacking makes one (its journal's neither).
constexpr int MostNames = 256;
// The most bytes, and lines between the first and "end", a journal may have.
// An unpacking places at most one new file or folder per entry and sets aside
// at most one replaced file per entry and one path per cleared path, and it
// clears no more paths than it may have entries: three lines per entry. One
// that would write more is refused before it changes anything, as the
// recovery would refuse its journal.
constexpr qint64 JournalCap = 64 * 1024 * 1024;
constexpr int JournalLines = 3 * Limits().entries;

// The tests' seams (archive.h).
std::function<int(const QString &, const QString &)> &renameFault();
std::function<int(const QString &)> &lookFault();
std::function<void()> &stepHook();
std::function<int(Synced, const QString &)> &syncHook();
// fsync(2) or syncfs(2) (`call`) of `fd`, as the tests' hook answers; false,
// errno set, when it fails.
bool sync(Synced what, const QString &path, int fd, int (*call)(int));
std::function<QByteArray()> &bootIdSeam();

// Called before every change on disk, where a test may stop the unpacking,
// and where an unpacking asked to stop throws Stopped.
void changing();
struct Stopped
{
};
// Throws Stopped when the work on this thread is asked to stop.
void stopIfAsked();
// How the unpacking or finishing running on this thread is stopped; null
// for none.
const Stopping *&stopping();
// While it lives, this thread's work goes on whatever the stop flag says
// (a commit whose sync has begun).
class Unstoppable
{
public:
    Unstoppable();
    ~Unstoppable();
    Unstoppable(const Unstoppable &) = delete;
    Unstoppable &operator=(const Unstoppable &) = delete;

private:
    const Stopping *held;
};
// While it lives, this thread's work is in a wait that a quit need not see
// end: what it leaves on disk is the next start's to finish.
class Leavable
{
public:
    explicit Leavable(bool really = true);
    ~Leavable();
    Leavable(const Leavable &) = delete;
    Leavable &operator=(const Leavable &) = delete;

private:
    bool really;
};

// The boot the program runs in (the kernel's boot id, or the tests' stand-in);
// empty when it cannot be read.
QByteArray bootId();

// "<path>: <the system's reason>" for the errno of a failed call.
QString failedAt(const QString &path);

// What stands at a name, a link not followed.
enum class Kind { None, Folder, File, Link, Other, Unknown };
Kind kindOf(const struct stat &info);
// "a link", "a file", ... for a log line.
QString kindName(Kind kind);

// An open folder, and the path it stands for in the log and the tests' seams.
// Invalid when it could not be opened; then errno() says why (ENOENT: a name
// on the way is missing) and why() names the path that stopped it.
class Folder
{
public:
    Folder() = default;
    // The folder at `path`, links on the way followed.
    static Folder open(const QString &path);

    bool isOpen() const { return bool(handle); }
    bool missing() const { return error == ENOENT; }
    int errorNumber() const { return error; }
    const QString &why() const { return failure; }
    const QString &path() const { return where; }
    QString pathOf(const QString &name) const;
    int fd() const { return handle ? *handle : -1; }

    // The folder `name` in this one, a link there not followed; made first
    // when missing and `make`.
    Folder child(const QString &name, bool make = false) const;
    // The folder `relative` ("a/b", "" for this one) below this one, one name
    // at a time.
    Folder below(const QString &relative, bool make = false) const;
    // The same folder, here the folder `name` in `parent` opened as named
    // (a link followed): the folder an unpacking is into.
    static Folder openFollowing(const Folder &parent, const QString &name);

    // fstatat(2) without following a link; false, errno set, when nothing is
    // there (ENOENT) or it cannot be looked at.
    bool look(const QString &name, struct stat &info) const;
    Kind kindAt(const QString &name) const;
    // The names in this folder; false, errno set, when it cannot be read whole.
    bool names(QStringList &list) const;
    bool makeFolder(const QString &name) const;
    // Removes `name` with everything below it; a link is removed itself.
    // Holds no more than seven descriptors open at any depth.
    bool removeTree(const QString &name) const;
    // Shows `visit` everything below this folder, depth first, each with the
    // folder it is in, no link followed; false from it ends the walk. Holds
    // no more than three descriptors open at any depth. False, `why` set
    // when a folder cannot be read, or `why` empty when `visit` ended it.
    bool walk(const std::function<bool(const Folder &in, const QString &name, const struct stat &info)> &visit,
              QString &why) const;
    bool removeFile(const QString &name) const;
    // fsync(2) of this folder: its names are on the disk.
    bool sync() const;
    // syncfs(2) of the file system this folder is on: every file written to
    // it, and every name, is on the disk.
    bool syncFileSystem() const;

private:
    Folder failed(const QString &path, int error) const;

    std::shared_ptr<const int> handle;
    QString where;
    int error = 0;
    QString failure;
};

// What stands at `relative` below `base`, every folder on the way opened
// without following a link; None when a folder on the way is missing, Unknown
// (`why` set) when the way is blocked.
Kind kindBelow(const Folder &base, const QString &relative, struct stat &info, QString &why);
// The same for `name` in `parent`, which may be a folder that could not be opened.
Kind kindIn(const Folder &parent, const QString &name, struct stat &info, QString &why);

// Whether everything below `folder` is what a recovery puts back inside a
// folder it set aside: files and folders, no link followed. False with `odd`
// naming the first that is not ("<path> is a link"), or `why` set when a
// folder cannot be read.
bool onlyFilesAndFolders(const Folder &folder, QString &odd, QString &why);

// rename(2) of `fromName` in `from` to `toName` in `to`, which tests can make
// fail. With `onlyNew`, nothing standing at `toName` is replaced: the move
// fails with EEXIST instead (renameat2(2), RENAME_NOREPLACE).
bool move(const Folder &from, const QString &fromName, const Folder &to, const QString &toName,
          bool onlyNew = false);
// A second name `toName` in `to` for the file `fromName` in `from`.
bool link(const Folder &from, const QString &fromName, const Folder &to, const QString &toName);

// A path below the folder split at its last "/": ("a/b", "c"), ("", "c").
struct Split
{
    explicit Split(const QString &relative);
    QString parent;
    QString name;
};

// Who a file, folder or link is: its kind, device and number, and a time a
// rename keeps and a new file on a number the system gave out again does not
// have. A file or a link is known by when its content last changed; a folder
// by its birth (statx(2)), which names added in it do not change, or, on a
// file system that keeps none, by when its names last changed. A file's or a
// link's size is compared too: an edit within the clock's tick keeps the time.
// Journals of earlier releases record less: no kind (Kind::Unknown), no time,
// no size (-1).
struct Identity
{
    enum class Clock { None, Modified, Born };

    Kind kind = Kind::Unknown;
    dev_t device = 0;
    ino_t inode = 0;
    Clock clock = Clock::None;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    qint64 size = -1;

    // Kind, number and the time of the last change; a folder's birth is
    // added by born().
    static Identity of(const struct stat &info);
    // Takes the birth of `name` in `folder` in place of the time, when the
    // file system keeps one.
    void born(const Folder &folder, const QString &name);

    bool sameNumber(const struct stat &info) const { return info.st_dev == device && info.st_ino == inode; }
    // Whether `name` in `folder`, found as `info`, is who this says.
    bool matches(const Folder &folder, const QString &name, const struct stat &info) const;
};

// The folder and the two names an unpacking keeps beside it, where clearing
// the folder leaves them alone. Both are the program's only while they are
// real folders: anything else there (a link, a file) is someone else's and
// stays.
struct Beside
{
    explicit Beside(const QString &folder);

    QString inFolder(const QString &relative) const;

    QString root;       // the folder, as the caller names it, cleaned
    QString beside;     // the folder holding it and the two names
    QString name;       // the folder's name there
    // Disposable at any time: "files" (the entries as they are written),
    // "replaced" (the aside folder while it is made) and whatever goes
    // ("trash-N", "done").
    QString stagingName;
    // While an unpacking places its entries: its "journal" and, below "old",
    // what it replaces. Made whole by one rename and gone by one rename, so
    // that a kill finds either all of it or none.
    QString asideName;
    // The old versions an undoing could not put back because something of
    // someone else's came to stand at their names: they wait here, the
    // user's to look at, and the folder takes archives again.
    QString leftName;
    QString staging() const { return beside + QLatin1Char('/') + stagingName; }
    QString aside() const { return beside + QLatin1Char('/') + asideName; }
    QString left() const { return beside + QLatin1Char('/') + leftName; }
};

// What an unpacking changes in its folder, written before the first change:
// the paths whose old versions wait aside (what is cleared, and each file
// replaced) with who each is, and what it renames into the folder from the
// staging folder, each topmost new file or folder with who it is there (below
// a new folder everything is new). Undoing it takes away what is in the folder
// with such an identity and puts the old versions back.
struct Journal
{
    struct Entry
    {
        QString path;   // relative to the folder; "." is the folder itself
        Identity identity;
    };
    int version = 4;
    QVector<Entry> saved;
    QVector<Entry> placed;
    // When the journal was written (read from its file): everything the
    // unpacking placed or set aside last changed before it, in an earlier
    // tick of the clock (the unpacking waits for the next tick to write it).
    qint64 writtenSeconds = 0;
    qint64 writtenNanoseconds = 0;

    QByteArray text() const;
    // Whether `text` starts as a journal of this program's does.
    static bool looksLikeOne(const QByteArray &text);
    // Fills this from `text`, every path in it checked to lie in the folder;
    // false, with `why`, when it is not a whole journal of a known version,
    // holds more lines or deeper or longer paths than an unpacking writes, or
    // names a path below another of the same kind.
    bool read(const QByteArray &text, QString &why);
    // Why read() would refuse one of its paths ("<why>: <path>"), so that an
    // unpacking never writes a journal its recovery refuses; empty when none.
    QString refusedPath() const;
    // Whether `time` (seconds, nanoseconds) is earlier than the journal's:
    // a change in the same tick as its writing may have come after it.
    bool beforeWriting(const struct timespec &time) const;
    // Whether a recorded time can tell what it records from a later change:
    // a time without a fraction (a file system of whole seconds) only when
    // it is earlier than the journal's.
    bool tells(const Identity &identity) const;
};

// The marks an unpacking leaves beside its journal (which itself never
// changes once written: its time is what "changed since" is judged by):
// every new entry has its place, in the boot named in it; and the sync after
// it has ended.
const QString PlacedMark = QStringLiteral("placed");
const QString SyncedMark = QStringLiteral("synced");
// What the placed mark holds.
QByteArray placedMarkText(const QByteArray &boot);
// Writes `text` to the mark `name` in `aside`, and puts both on the disk;
// false, `why` set, when it cannot.
bool writeMark(const Folder &aside, const QString &name, const QByteArray &text, QString &why);

// What the half of a recovery before the window found and did.
struct Settled
{
    enum class Way { Nothing, Undone, Kept, StagingOnly };
    Way way = Way::Nothing;
    int takenAway = 0;
    int putBack = 0;
    int kept = 0;
};

// The recovery of what a stopped unpacking left beside the folder
// (archive_recover.cpp), in its two halves: what must be right before
// anything reads the folder (put back, or kept), changing only names; and
// the finishing (the sync, the commit, removing the staged files), which
// does the first half again where it was not done.
// The first half logs how many entries it took away, put back and kept,
// unless `log` is false and it moved nothing (the finishing's second look).
bool settleLocked(const Beside &at, bool log, Settled &settled, QString &why);
bool finishLocked(const Beside &at, bool settledBefore, QString &why);
// Both, as an unpacking does before it starts.
bool recoverLocked(const Beside &at, QString &why);
// Undoes the unpacking whose aside folder waits beside the folder, renames
// only; false, `error` set, when something could not be put back (what could
// not waits aside). With `mayKeep`, a placing marked as ended whose data is
// sure to reach the disk is kept instead.
bool undoAside(const Beside &at, const Folder &beside, bool mayKeep, Settled &settled, QString &error);
// The sync of the file system, then dropAside().
bool syncAndDrop(const Beside &at, const Folder &beside, QString &error);
// undoAside() that never keeps, then syncAndDrop().
bool undoAndDrop(const Beside &at, const Folder &beside, Settled &settled, QString &error);
// Takes the aside folder away in one rename (the commit of an unpacking, or
// of its undoing), which a stop no longer holds back, and removes the staging
// folder with it.
bool dropAside(const Beside &at, const Folder &beside, QString &error);

} // namespace Archive::Files
