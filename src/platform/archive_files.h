#pragma once
// What the unpacking (archive.cpp) and the recovery (archive_recover.cpp)
// share: the file layer, the names beside the folder and the journal.
//
// Below the folder and below the two names beside it, every path is walked
// one name at a time from an open folder, and no call follows a link: a link
// anywhere in there is a name like any other, and whatever it leads to is
// never read, moved or removed. Only the folder itself (and the path to it)
// is opened as the caller names it, links followed.

#include "platform/archive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

namespace Archive::Files {

// The tests' seams (archive.h).
std::function<int(const QString &, const QString &)> &renameFault();
std::function<int(const QString &)> &lookFault();
std::function<void()> &stepHook();
std::function<void(Synced, const QString &)> &syncHook();

// Called before every change on disk, where a test may stop the unpacking,
// and where an unpacking asked to stop throws Stopped.
void changing();
struct Stopped
{
};
// The stop flag of the unpacking running on this thread; null for none.
const std::atomic_bool *&stopFlag();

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
    bool removeTree(const QString &name) const;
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

// rename(2) of `fromName` in `from` to `toName` in `to`, which tests can make fail.
bool move(const Folder &from, const QString &fromName, const Folder &to, const QString &toName);
// A second name `toName` in `to` for the file `fromName` in `from`.
bool link(const Folder &from, const QString &fromName, const Folder &to, const QString &toName);

// A path below the folder split at its last "/": ("a/b", "c"), ("", "c").
struct Split
{
    explicit Split(const QString &relative);
    QString parent;
    QString name;
};

// Who a file or folder is: its device and number, and the time its content
// last changed, which a rename keeps and a new file on a number the system
// gave out again does not have.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool timed = false;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;

    static Identity of(const struct stat &info, bool timed);
    bool matches(const struct stat &info) const;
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
    QString staging() const { return beside + QLatin1Char('/') + stagingName; }
    QString aside() const { return beside + QLatin1Char('/') + asideName; }
};

// What an unpacking changes in its folder, written before the first change:
// the paths whose old versions wait aside (what is cleared, and each file
// replaced) with who each is, and what it renames into the folder from the
// staging folder, each topmost new file or folder with who it is there (below
// a new folder everything is new). Undoing it takes away what is in the
// folder with such an identity and puts the old versions back.
struct Journal
{
    struct Entry
    {
        QString path;   // relative to the folder; "." is the folder itself
        Identity identity;
    };
    int version = 2;
    QVector<Entry> saved;
    QVector<Entry> placed;

    QByteArray text() const;
    // Whether `text` starts as a journal of this program's does.
    static bool looksLikeOne(const QByteArray &text);
    // Fills this from `text`, every path in it checked to lie in the folder;
    // false, with `why`, when it is not a whole journal of a known version,
    // or names a path below another of the same kind.
    bool read(const QByteArray &text, QString &why);
};

// Finishes what a stopped unpacking left beside the folder (archive_recover.cpp).
bool recoverLocked(const Beside &at, QString &why);
// Undoes the unpacking whose aside folder waits beside the folder, and then
// removes that folder and the staging folder; false, `error` set, when
// something could not be put back (what could not waits aside).
bool undoAndDrop(const Beside &at, const Folder &beside, QString &error);
// Takes the aside folder away in one rename (the commit of an unpacking, or
// of its undoing) and removes the staging folder with it.
bool dropAside(const Beside &at, const Folder &beside, QString &error);

} // namespace Archive::Files
