/*
 * Does an unpacking's work on disk through open folder descriptors. Folder's child() and below()
 * go down one name at a time and refuse links; its other methods list, walk and remove, while
 * move(), link() and writeMark() change single names. Journal turns the saved and placed paths
 * into text and back, each with an Identity that tells later whether the same thing still stands
 * there. Changes on disk first pass changing(), which runs the test hook and throws Stopped once
 * this thread is asked to stop. Failed system calls leave their reason in errno, which failedAt()
 * puts into words.
 */
#include "platform/archive/archive_files.h"
#include "platform/archive/archive_walk.h"

#include "core/filewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace Archive::Files {

std::function<int(const QString &, const QString &)> &renameFault()
{
    static std::function<int(const QString &, const QString &)> fault;
    return fault;
}

std::function<int(const QString &)> &lookFault()
{
    static std::function<int(const QString &)> fault;
    return fault;
}

std::function<void()> &stepHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<int(Synced, const QString &)> &syncHook()
{
    static std::function<int(Synced, const QString &)> hook;
    return hook;
}

// The hook's answer decides: SyncSkipped counts as done without a call, 5 fails with errno set to
// 5, and 0 runs `call` on `fd`. Callers find the reason in errno either way.
bool sync(Synced what, const QString &path, int fd, int (*call)(int))
{
    const int answer = syncHook() ? syncHook()(what, path) : 0;
    if (answer == SyncSkipped)
        return true;
    if (answer != 0) {
        errno = answer;
        return false;
    }
    return call(fd) == 0;
}

std::function<QByteArray()> &bootIdSeam()
{
    static std::function<QByteArray()> seam;
    return seam;
}

// One pointer per thread, so a stop meant for one thread's work does not end another's. It only
// borrows the Stopping, which must outlive its time here; null means nothing stops this thread.
const Stopping *&stopping()
{
    thread_local const Stopping *current = nullptr;
    return current;
}

void stopIfAsked()
{
    if (stopping() && stopping()->flag && stopping()->flag->load())
        throw Stopped();
}

// Called before a change, so when the hook or the stop throws, that change has not been made. The
// hook goes first: a flag it sets is heeded at this very step. Callers must hold descriptors in
// objects that close them, as an exception may pass.
void changing()
{
    if (stepHook())
        stepHook()();
    stopIfAsked();
}

// While it lives, stopIfAsked() cannot throw and a Leavable made meanwhile tells nobody. The old
// pointer is put back at the end, so these nest: an inner one holds null and restores null. The
// test hook still runs.
Unstoppable::Unstoppable()
    : held(std::exchange(stopping(), nullptr))
{
}

Unstoppable::~Unstoppable()
{
    stopping() = held;
}

// The destructor tells false also when an exception ends the scope. It reads stopping() anew, so
// the two calls pair up only if the thread's Stopping is the same at both ends, which properly
// nested scopes give.
Leavable::Leavable(bool really)
    : really(really)
{
    if (really && stopping() && stopping()->leavable)
        stopping()->leavable(true);
}

Leavable::~Leavable()
{
    if (really && stopping() && stopping()->leavable)
        stopping()->leavable(false);
}

// A test's boot id is asked for at each call, so it can change within one process; the kernel's is
// read once. Empty when it cannot be read.
QByteArray bootId()
{
    if (bootIdSeam())
        return bootIdSeam()();
    // The same for the whole process.
    static const QByteArray id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? file.read(64).trimmed() : QByteArray();
    }();
    return id;
}

QByteArray placedMarkText(const QByteArray &boot)
{
    return "placed in boot " + boot + "\n";
}

// On true the mark is on the disk: its data is synced first, then the folder holding its name,
// without which a power cut could lose the name. O_TRUNC drops an older mark's text, and a link in
// its place fails the open. A later failure leaves the file there, perhaps with part of its text.
bool writeMark(const Folder &aside, const QString &name, const QByteArray &text, QString &why)
{
    changing();
    const int fd = ::openat(aside.fd(), QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        // Put into words before close(2), which may change errno. A descriptor still open here was
        // not taken over by `file`.
        why = failedAt(aside.pathOf(name));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (!FileWrite::writeAll(file, text, why))
        return false;
    if (!sync(Synced::File, aside.pathOf(name), file.handle(), ::fsync) || !aside.sync()) {
        why = failedAt(aside.pathOf(name));
        return false;
    }
    return true;
}

// Reads errno, so it belongs right behind the call that failed; another call in between may change
// the number.
QString failedAt(const QString &path)
{
    return QStringLiteral("%1: %2").arg(path, FileWrite::systemError(errno));
}

namespace {

QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

// The error a test makes looking at `path` fail with; 0 for none.
int lookFaultAt(const QString &path)
{
    return lookFault() ? lookFault()(path) : 0;
}

// Runs when the last copy of a Folder lets go of the handle: copies share one descriptor and
// outlive the original.
void closeHandle(const int *fd)
{
    ::close(*fd);
    delete fd;
}

} // namespace

Kind kindOf(const struct stat &info)
{
    return S_ISLNK(info.st_mode)   ? Kind::Link
           : S_ISDIR(info.st_mode) ? Kind::Folder
           : S_ISREG(info.st_mode) ? Kind::File
                                   : Kind::Other;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Link:
        return QStringLiteral("a link");
    case Kind::Folder:
        return QStringLiteral("a folder");
    case Kind::File:
        return QStringLiteral("a file");
    default:
        return QStringLiteral("neither a file nor a folder");
    }
}

// Follows a link at `path`, unlike child(). A failed open still gives a Folder, not open, that
// carries the path and the reason.
Folder Folder::open(const QString &path)
{
    Folder folder;
    folder.where = path;
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return folder.failed(path, errno);
    folder.handle.reset(new int(fd), closeHandle);
    return folder;
}

QString Folder::pathOf(const QString &name) const
{
    return name.isEmpty() ? where : where + QLatin1Char('/') + name;
}

// Called on the parent, whose descriptor serves to look at the last name of `path` without
// following it, giving "/x/a is a link" or "/x/a is not a folder". errno is set again at the end
// because that look may have changed it.
Folder Folder::failed(const QString &path, int number) const
{
    Folder folder;
    folder.where = path;
    folder.error = number;
    // What stands there says more than the system's ELOOP or ENOTDIR.
    struct stat info;
    const Kind kind = (number == ELOOP || number == ENOTDIR) && handle
                              && ::fstatat(fd(), encoded(QFileInfo(path).fileName()).constData(), &info,
                                           AT_SYMLINK_NOFOLLOW) == 0
                          ? kindOf(info)
                          : Kind::Unknown;
    if (kind == Kind::Link)
        folder.failure = QStringLiteral("%1 is a link").arg(path);
    else if (kind != Kind::Unknown)
        folder.failure = QStringLiteral("%1 is not a folder").arg(path);
    else
        folder.failure = QStringLiteral("%1: %2").arg(path, FileWrite::systemError(number));
    errno = number;
    return folder;
}

// A folder that is not open returns itself, so the first failure in a chain keeps its path and
// reason. With `make`, EEXIST is accepted, as the folder may have appeared since the first try;
// the second openat(2) still turns down a link or a file standing there.
Folder Folder::child(const QString &name, bool make) const
{
    const QString path = pathOf(name);
    if (!handle)
        return *this;
    if (const int error = lookFaultAt(path))
        return failed(path, error);
    const QByteArray local = encoded(name);
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(this->fd(), local.constData(), flags);
    if (fd < 0 && errno == ENOENT && make) {
        changing();
        if (::mkdirat(this->fd(), local.constData(), 0777) != 0 && errno != EEXIST)
            return failed(path, errno);
        fd = ::openat(this->fd(), local.constData(), flags);
    }
    if (fd < 0)
        return failed(path, errno);
    Folder folder;
    folder.where = path;
    folder.handle.reset(new int(fd), closeHandle);
    return folder;
}

// Opens each name in turn because O_NOFOLLOW in a single open(2) would guard only the last one.
// For "a/b/c" it opens a, then b in it, then c; if b fails, the Folder returned carries b's path
// and reason.
Folder Folder::below(const QString &relative, bool make) const
{
    Folder folder = *this;
    if (relative.isEmpty() || relative == QLatin1String("."))
        return folder;
    const QStringList names = relative.split(QLatin1Char('/'));
    for (const QString &name : names) {
        folder = folder.child(name, make);
        if (!folder.isOpen())
            break;
    }
    return folder;
}

Folder Folder::openFollowing(const Folder &parent, const QString &name)
{
    Folder folder;
    folder.where = parent.pathOf(name);
    if (!parent.isOpen())
        return parent;
    const int fd = ::openat(parent.fd(), encoded(name).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return parent.failed(folder.where, errno);
    folder.handle.reset(new int(fd), closeHandle);
    return folder;
}

bool Folder::look(const QString &name, struct stat &info) const
{
    if (const int error = lookFaultAt(pathOf(name))) {
        errno = error;
        return false;
    }
    return ::fstatat(fd(), encoded(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Only ENOENT means None. Other errors, such as a folder that may not be searched, give Unknown,
// so the unreadable is not taken for absent.
Kind Folder::kindAt(const QString &name) const
{
    struct stat info;
    if (!look(name, info))
        return errno == ENOENT ? Kind::None : Kind::Unknown;
    return kindOf(info);
}

// False can come with a partly filled list, when reading breaks off midway. The rewind below is
// needed because the shared reading position stands at the end after an earlier listing; without
// it a second listing would come out empty.
bool Folder::names(QStringList &list) const
{
    if (const int error = lookFaultAt(where)) {
        errno = error;
        return false;
    }
    // The listing gets a copy of the descriptor, which closedir(3) closes;
    // the two share a reading position, which nothing else of a folder uses.
    const int fd = ::fcntl(this->fd(), F_DUPFD_CLOEXEC, 0);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        return false;
    }
    ::rewinddir(dir);
    list.clear();
    // readdir(3) returns null at the end as well as on an error, and sets errno only for the
    // error, so it is cleared before each call.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            list << QFile::decodeName(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0;
}

bool Folder::makeFolder(const QString &name) const
{
    changing();
    return ::mkdirat(fd(), encoded(name).constData(), 0777) == 0;
}

// A missing name counts as removed, and a link goes as a name, without being followed. Something
// that cannot be removed does not end the work: the folders above it stay, the rest still goes,
// and the answer is false. A way back up that leads to another folder ends it at once.
bool Folder::removeTree(const QString &name) const
{
    struct stat info;
    if (!look(name, info))
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return removeFile(name);
    // Depth first: down into a folder below, back up to the folder it came
    // from, which the first few levels hold open and deeper ones reach
    // through "..", which must be that folder (it may have been moved
    // meanwhile). Deeper levels keep their names, not a descriptor.
    constexpr int HeldLevels = 4;
    // One folder on the way down: `next` is the first name not yet dealt with, and `whole` turns
    // false once something in the folder has to stay.
    struct Level
    {
        QString path;
        dev_t device = 0;
        ino_t inode = 0;
        QStringList names;
        int next = 0;
        bool whole = true;
        Folder held;   // the folder, while the level is one of the first
    };
    QVector<Level> levels;
    Folder folder = child(name);
    // Takes `folder` as the next level only if it is the one just looked at, since another may
    // have come under that name before the open. A listing that broke off clears `whole`: the
    // names it gave are still removed, but not the folder.
    const auto enter = [&](const struct stat &expected) {
        struct stat opened;
        if (!folder.isOpen() || ::fstat(folder.fd(), &opened) != 0 || opened.st_dev != expected.st_dev
            || opened.st_ino != expected.st_ino)
            return false;
        Level level;
        level.path = folder.path();
        level.device = opened.st_dev;
        level.inode = opened.st_ino;
        level.whole = folder.names(level.names);
        if (levels.size() < HeldLevels)
            level.held = folder;
        levels.append(level);
        return true;
    };
    if (!enter(info))
        return false;
    while (!levels.isEmpty()) {
        Level &level = levels.last();
        if (level.next < level.names.size()) {
            const QString each = level.names.at(level.next++);
            struct stat below;
            if (!folder.look(each, below)) {
                level.whole = level.whole && errno == ENOENT;
            } else if (!S_ISDIR(below.st_mode)) {
                // The removal stands first, so it is tried even when `whole` is already false.
                level.whole = folder.removeFile(each) && level.whole;
            } else {
                const Folder above = folder;
                folder = above.child(each);
                // A failed enter() appends no level, so `level` still refers to the last element
                // here. After a successful one the reference may dangle; the next round takes it
                // anew.
                if (!enter(below)) {
                    folder = above;
                    level.whole = false;
                }
            }
            continue;
        }
        const Level done = levels.takeLast();
        Folder parent = *this;
        if (!levels.isEmpty() && levels.last().held.isOpen()) {
            // Up, to the folder this one was found in, where it must still be.
            parent = levels.last().held;
            struct stat there;
            if (::fstatat(parent.fd(), encoded(done.path.mid(parent.path().size() + 1)).constData(), &there,
                          AT_SYMLINK_NOFOLLOW) != 0
                || there.st_dev != done.device || there.st_ino != done.inode)
                return false;
        } else if (!levels.isEmpty()) {
            // Up, to the folder this one was found in.
            const int fd = ::openat(folder.fd(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat opened;
            const bool same = fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == levels.last().device
                              && opened.st_ino == levels.last().inode;
            if (!same) {
                if (fd >= 0)
                    ::close(fd);
                return false;
            }
            parent = Folder();
            parent.where = levels.last().path;
            parent.handle.reset(new int(fd), closeHandle);
        }
        // The name is what follows the parent's path and a slash: "/x/d/e" below "/x/d" gives
        // mid(5), "e".
        const QString doneName = done.path.mid(parent.path().size() + 1);
        folder = parent;
        // A folder with something left in it cannot be removed, so only an emptied one is tried;
        // the failure then passes to the level above.
        bool removed = done.whole;
        if (removed) {
            changing();
            removed = ::unlinkat(folder.fd(), encoded(doneName).constData(), AT_REMOVEDIR) == 0;
        }
        if (levels.isEmpty())
            return removed;
        levels.last().whole = levels.last().whole && removed;
    }
    return false;
}

// Calls `visit` for a folder before its contents, and shows links without entering them. A name
// gone since the listing is passed over; other failures end the walk with `why` set. When `visit`
// itself returns false, `why` holds only what the visitor put there.
bool Folder::walk(const std::function<bool(const Folder &, const QString &, const struct stat &)> &visit,
                  QString &why) const
{
    // As removeTree: one folder open, each level keeping its names, and the
    // way back up through "..", which must be the folder the walk came from.
    struct Level
    {
        dev_t device = 0;
        ino_t inode = 0;
        QStringList names;
        int next = 0;
    };
    QVector<Level> levels;
    Folder folder = *this;
    const auto enter = [&](const struct stat *expected) {
        struct stat opened;
        Level level;
        if (::fstat(folder.fd(), &opened) != 0 || !folder.names(level.names)) {
            why = failedAt(folder.path());
            return false;
        }
        if (expected && (opened.st_dev != expected->st_dev || opened.st_ino != expected->st_ino)) {
            why = QStringLiteral("%1 was replaced while it was read").arg(folder.path());
            return false;
        }
        level.device = opened.st_dev;
        level.inode = opened.st_ino;
        levels.append(level);
        return true;
    };
    if (!isOpen()) {
        why = this->why();
        return false;
    }
    if (!enter(nullptr))
        return false;
    while (!levels.isEmpty()) {
        Level &level = levels.last();
        if (level.next < level.names.size()) {
            const QString name = level.names.at(level.next++);
            struct stat info;
            if (!folder.look(name, info)) {
                if (errno == ENOENT)
                    continue;
                why = failedAt(folder.pathOf(name));
                return false;
            }
            if (!visit(folder, name, info))
                return false;
            if (S_ISDIR(info.st_mode)) {
                folder = folder.child(name);
                if (!folder.isOpen()) {
                    why = folder.why();
                    return false;
                }
                if (!enter(&info))
                    return false;
            }
            continue;
        }
        levels.removeLast();
        if (levels.isEmpty())
            return true;
        const int fd = ::openat(folder.fd(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened;
        const QString above = QFileInfo(folder.path()).path();
        if (fd < 0 || ::fstat(fd, &opened) != 0 || opened.st_dev != levels.last().device
            || opened.st_ino != levels.last().inode) {
            why = QStringLiteral("%1 was moved while it was read").arg(folder.path());
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        folder = Folder();
        folder.where = above;
        folder.handle.reset(new int(fd), closeHandle);
    }
    return true;
}

bool Folder::removeFile(const QString &name) const
{
    changing();
    return ::unlinkat(fd(), encoded(name).constData(), 0) == 0;
}

bool Folder::sync() const
{
    return Files::sync(Synced::Folder, where, fd(), ::fsync);
}

// Reaches the data of files already closed too, where sync() is asked for this one folder.
bool Folder::syncFileSystem() const
{
    return Files::sync(Synced::FileSystem, where, fd(), ::syncfs);
}

// A link counts as odd even when it points to a file. `odd` names what does not belong, as in
// "/x/a is a link", while `why` tells what could not be read; either one ends the walk.
bool onlyFilesAndFolders(const Folder &folder, QString &odd, QString &why)
{
    if (!folder.isOpen()) {
        why = folder.why();
        return false;
    }
    return walkDepthFirst(folder, false, why, [&](const Walk &walk, const QString &path, const QString &name) {
        const Folder here = walk.below(path);
        if (!here.isOpen()) {
            why = here.why();
            return Visit::Stop;
        }
        const Kind kind = here.kindAt(name);
        if (kind == Kind::Folder)
            return Visit::Enter;
        if (kind == Kind::Unknown)
            why = failedAt(here.pathOf(name));
        else if (kind != Kind::File)
            odd = QStringLiteral("%1 is %2").arg(here.pathOf(name), kindName(kind));
        return why.isEmpty() && odd.isEmpty() ? Visit::Next : Visit::Stop;
    });
}

Kind kindBelow(const Folder &base, const QString &relative, struct stat &info, QString &why)
{
    const Split split(relative);
    return kindIn(base.below(split.parent), split.name, info, why);
}

// A missing parent means the name is missing too, hence None. `why` is filled for None as well as
// for Unknown, so go by the kind, not by whether `why` is empty.
Kind kindIn(const Folder &parent, const QString &name, struct stat &info, QString &why)
{
    if (!parent.isOpen()) {
        why = parent.why();
        return parent.missing() ? Kind::None : Kind::Unknown;
    }
    if (!parent.look(name, info)) {
        why = failedAt(parent.pathOf(name));
        return errno == ENOENT ? Kind::None : Kind::Unknown;
    }
    return kindOf(info);
}

// Without `onlyNew` a file at the target is replaced in one step. With it a taken name fails with
// EEXIST, whichever of the two ways below is used.
bool move(const Folder &from, const QString &fromName, const Folder &to, const QString &toName, bool onlyNew)
{
    changing();
    if (renameFault()) {
        if (const int error = renameFault()(from.pathOf(fromName), to.pathOf(toName))) {
            errno = error;
            return false;
        }
    }
    const QByteArray source = encoded(fromName);
    const QByteArray target = encoded(toName);
    if (!onlyNew)
        return ::renameat(from.fd(), source.constData(), to.fd(), target.constData()) == 0;
    if (::renameat2(from.fd(), source.constData(), to.fd(), target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system without the flag: look, then rename as before.
    struct stat info;
    if (::fstatat(to.fd(), target.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    // errno is still the look's: only ENOENT shows the name to be free, and another error becomes
    // the move's.
    return errno == ENOENT && ::renameat(from.fd(), source.constData(), to.fd(), target.constData()) == 0;
}

bool link(const Folder &from, const QString &fromName, const Folder &to, const QString &toName)
{
    changing();
    return ::linkat(from.fd(), encoded(fromName).constData(), to.fd(), encoded(toName).constData(), 0) == 0;
}

// "a/b/c" gives parent "a/b" and name "c"; for "c", slash is -1, so the parent is empty and mid(0)
// takes it all.
Split::Split(const QString &relative)
{
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    parent = slash < 0 ? QString() : relative.left(slash);
    name = relative.mid(slash + 1);
}

Identity Identity::of(const struct stat &info)
{
    Identity identity;
    identity.kind = kindOf(info);
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.clock = Clock::Modified;
    identity.seconds = info.st_mtim.tv_sec;
    identity.nanoseconds = info.st_mtim.tv_nsec;
    identity.size = info.st_size;
    return identity;
}

// A birth time stays when a file is written to or a folder gains names, both of which move the
// modification time. statx(2) can succeed without giving one, hence the mask; the identity then
// stays as it was.
void Identity::born(const Folder &folder, const QString &name)
{
    struct statx info;
    if (::statx(folder.fd(), encoded(name).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) == 0
        && (info.stx_mask & STATX_BTIME)) {
        clock = Clock::Born;
        seconds = info.stx_btime.tv_sec;
        nanoseconds = info.stx_btime.tv_nsec;
    }
}

// Device and inode alone are not enough, as an inode number can be given out again after a
// removal. Kind, size and time are compared as far as they were recorded: kind Unknown, a negative
// size and clock None each skip their check. A recorded birth time that the file system does not
// tell now is no match.
bool Identity::matches(const Folder &folder, const QString &name, const struct stat &info) const
{
    if (!sameNumber(info) || (kind != Kind::Unknown && kindOf(info) != kind))
        return false;
    // A folder's size is the file system's bookkeeping of its names.
    if (size >= 0 && !S_ISDIR(info.st_mode) && info.st_size != size)
        return false;
    switch (clock) {
    case Clock::None:
        return true;
    case Clock::Modified:
        return info.st_mtim.tv_sec == seconds && info.st_mtim.tv_nsec == nanoseconds;
    case Clock::Born:
        break;
    }
    Identity now;
    now.born(folder, name);
    return now.clock == Clock::Born && now.seconds == seconds && now.nanoseconds == nanoseconds;
}

// For "/x/data/" the names are "/x/.data.unpacking", "/x/.data.replaced" and "/x/.data.old". The
// path is cleaned first because with its last slash the file name would be empty.
Beside::Beside(const QString &folder)
    : root(QDir::cleanPath(QDir(folder).absolutePath()))
{
    beside = QFileInfo(root).path();
    name = QFileInfo(root).fileName();
    stagingName = QLatin1Char('.') + name + QStringLiteral(".unpacking");
    asideName = QLatin1Char('.') + name + QStringLiteral(".replaced");
    leftName = QLatin1Char('.') + name + QStringLiteral(".old");
}

QString Beside::inFolder(const QString &relative) const
{
    return relative == QLatin1String(".") ? root : root + QLatin1Char('/') + relative;
}

namespace {

const QByteArray Head = QByteArrayLiteral("quor-unpacking ");

QByteArray number(quint64 n)
{
    return QByteArray::number(n);
}

// What keeps a path of the journal, as its bytes, from lying in the folder
// whatever wrote it: a "..", a "." but the folder itself, an empty name, a NUL
// (the system would read the path only up to it), or more names or bytes
// than a path an unpacking names. Empty when nothing does.
QString notInFolder(const QByteArray &path)
{
    if (path == ".")
        return QString();
    if (path.contains('\0'))
        return QStringLiteral("a NUL in its path");
    if (path.size() >= PATH_MAX)
        return QStringLiteral("a path longer than the system's limit of %1 bytes").arg(PATH_MAX);
    if (path.count('/') >= MostNames)
        return QStringLiteral("a path more than %1 names deep").arg(MostNames);
    // A path passes if cleaning changes nothing: "a/../b" would become "/r/b", and "/etc", as
    // "/r//etc", would become "/r/etc". The "/r/" in front is needed for "../a", which cleanPath()
    // leaves alone as a relative path but here turns into "/a".
    const QString spelt = QStringLiteral("/r/") + QFile::decodeName(path);
    return !path.isEmpty() && QDir::cleanPath(spelt) == spelt ? QString() : QStringLiteral("a path outside the folder");
}

// The first path of `entries` below another of them ("." holds all): no
// unpacking writes that, and undoing the one would move what the other
// names. Empty when there is none. Sorted with "/" before every other
// character, the paths below one follow it at once.
QString nestedIn(const QVector<Journal::Entry> &entries)
{
    std::vector<QByteArray> keys;
    keys.reserve(size_t(entries.size()));
    // "." repeated is taken once, as any other path.
    const auto whole = [](const Journal::Entry &entry) { return entry.path == QLatin1String("."); };
    if (std::any_of(entries.cbegin(), entries.cend(), whole)) {
        const auto below = std::find_if_not(entries.cbegin(), entries.cend(), whole);
        return below == entries.cend() ? QString() : below->path;
    }
    // With NUL for "/" the order is "a", "a/c", "a-b"; with "/" itself "a-b" would come between,
    // as "-" is the smaller byte. Paths holding a NUL were refused before, so the swap can be
    // undone.
    for (const Journal::Entry &entry : entries)
        keys.push_back(QFile::encodeName(entry.path).replace('/', '\0'));
    std::sort(keys.begin(), keys.end(), [](const QByteArray &a, const QByteArray &b) {
        const int common = std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
        return common < 0 || (common == 0 && a.size() < b.size());
    });
    // Neighbours are enough, since whatever sorts between a path and one below it is below it too.
    // Equal paths do not count as nested.
    for (size_t i = 1; i < keys.size(); ++i) {
        const QByteArray &above = keys.at(i - 1);
        if (keys.at(i).size() > above.size() && keys.at(i).startsWith(above) && keys.at(i).at(above.size()) == '\0')
            return QFile::decodeName(QByteArray(keys.at(i)).replace('\0', '/'));
    }
    return QString();
}

const char *kindWord(Kind kind)
{
    return kind == Kind::File ? "file" : kind == Kind::Folder ? "folder" : kind == Kind::Link ? "link" : "other";
}

// The longest line an unpacking writes: its words, and a path of PATH_MAX
// bytes each percent-encoded.
constexpr int LongestLine = 160 + 3 * PATH_MAX;

} // namespace

// Version 4: "<saved|placed> <kind> <device> <number> <modified|born>
// <seconds> <nanoseconds> <size> <path>", the path percent-encoded; version 3
// the same without the size. Version 2 knew a
// saved path by its device and number ("saved <device> <number> <path>") and
// a placed one also by when it last changed ("placed <device> <number>
// <seconds> <nanoseconds> <path>"); version 1 a saved path by its name alone
// and a placed one by its device and number.
QByteArray Journal::text() const
{
    QByteArray out = Head + "4\n";
    // Spaces part the fields and line ends the entries, so the path may hold neither: "a b/c" is
    // written as "a%20b%2Fc". Field order and count must match what read() expects for this
    // version.
    const auto line = [&out](const char *what, const Entry &entry) {
        const Identity &id = entry.identity;
        out += QByteArray(what) + ' ' + kindWord(id.kind) + ' ' + number(id.device) + ' ' + number(id.inode) + ' '
               + (id.clock == Identity::Clock::Born ? "born " : "modified ") + QByteArray::number(id.seconds) + ' '
               + QByteArray::number(id.nanoseconds) + ' ' + QByteArray::number(id.size) + ' '
               + QFile::encodeName(entry.path).toPercentEncoding() + '\n';
    };
    for (const Entry &old : saved)
        line("saved", old);
    for (const Entry &top : placed)
        line("placed", top);
    return out + "end\n";
}

bool Journal::looksLikeOne(const QByteArray &text)
{
    return text.startsWith(Head);
}

bool Journal::beforeWriting(const struct timespec &time) const
{
    return time.tv_sec < writtenSeconds || (time.tv_sec == writtenSeconds && time.tv_nsec < writtenNanoseconds);
}

// Zero nanoseconds may mean a file system that keeps whole seconds, where a second change within
// the same second does not show. Such a time tells something only if it lies before the journal's
// writing: recorded at 100 s, it does for a journal of 101 s, but not for one of exactly 100 s.
bool Journal::tells(const Identity &identity) const
{
    if (identity.clock == Identity::Clock::None || identity.nanoseconds != 0)
        return true;
    struct timespec recorded = {};
    recorded.tv_sec = time_t(identity.seconds);
    return beforeWriting(recorded);
}

QString Journal::refusedPath() const
{
    for (const QVector<Entry> *entries : {&saved, &placed}) {
        for (const Entry &entry : *entries) {
            const QString why = notInFolder(QFile::encodeName(entry.path));
            if (!why.isEmpty())
                return QStringLiteral("%1: %2").arg(why, entry.path);
        }
    }
    return QString();
}

// Entries are added behind those already in the lists, and stay there when a later line fails:
// start from an empty Journal and use it only after true. The nesting check waits for "end", when
// both lists are complete.
bool Journal::read(const QByteArray &text, QString &why)
{
    int end = text.indexOf('\n');
    const QByteArray head = text.left(end);
    version = 0;
    for (int known = 1; known <= 4; ++known) {
        if (head == Head + QByteArray::number(known))
            version = known;
    }
    if (!version || end < 0) {
        why = QStringLiteral("its first line is not a journal's of a known version");
        return false;
    }
    // Counted before anything is read into memory.
    if (text.count('\n') > JournalLines + 2) {
        why = QStringLiteral("it has more lines than an unpacking writes (%1)").arg(JournalLines + 2);
        return false;
    }
    for (int i = 1;; ++i) {
        const int start = end + 1;
        end = text.indexOf('\n', start);
        if (end < 0)
            break;
        const QByteArray line = text.mid(start, end - start);
        if (line == "end") {
            // Anything behind "end" is reported as cut short, as is a text whose last line has no
            // line end.
            if (end != text.size() - 1)
                break;
            for (const QVector<Entry> *list : {&saved, &placed}) {
                const QString below = nestedIn(*list);
                if (!below.isEmpty()) {
                    why = QStringLiteral("it names %1 and a folder above it").arg(below);
                    return false;
                }
            }
            return true;
        }
        if (line.size() > LongestLine) {
            why = QStringLiteral("line %1 is longer than an unpacking writes").arg(i + 1);
            return false;
        }
        const QList<QByteArray> words = line.split(' ');
        const QByteArray path = QByteArray::fromPercentEncoding(words.value(words.size() - 1));
        const bool isSaved = words.value(0) == "saved";
        // Words to a line: 9 in version 4, 8 in version 3, 4 (saved) or 6 (placed) in version 2,
        // and 2 or 4 in version 1. The count guards each words.at() below.
        const int wanted = version >= 3 ? 5 + version : isSaved ? (version == 1 ? 2 : 4) : (version == 1 ? 4 : 6);
        bool numbers = words.size() == wanted && (isSaved || words.first() == "placed");
        Entry entry{QFile::decodeName(path), {}};
        Identity &id = entry.identity;
        const int first = version >= 3 ? 2 : 1;   // where the numbers start
        if (numbers && version >= 3) {
            const QByteArray &kind = words.at(1);
            const QByteArray &clock = words.at(4);
            id.kind = kind == "file" ? Kind::File : kind == "folder" ? Kind::Folder : kind == "link" ? Kind::Link
                                                                                                    : Kind::Other;
            id.clock = clock == "born" ? Identity::Clock::Born : Identity::Clock::Modified;
            numbers = (kind == "file" || kind == "folder" || kind == "link")
                      && (clock == "born" || clock == "modified");
        }
        if (numbers && wanted > 2) {
            bool device = false, inode = false;
            id.device = dev_t(words.at(first).toULongLong(&device));
            id.inode = ino_t(words.at(first + 1).toULongLong(&inode));
            numbers = device && inode;
        }
        if (numbers && wanted > 4) {
            bool seconds = false, nanoseconds = false, size = true;
            if (version == 2)
                id.clock = Identity::Clock::Modified;
            // The seconds are word 5 from version 3 on; in version 2's placed line of 6 words they
            // are word 3, right behind the device and number.
            const int time = version >= 3 ? 5 : wanted - 3;
            id.seconds = words.at(time).toLongLong(&seconds);
            id.nanoseconds = words.at(time + 1).toLongLong(&nanoseconds);
            if (version >= 4)
                id.size = words.at(7).toLongLong(&size);
            // A size of -1 passes as not known; matches() then leaves the size out.
            numbers = seconds && nanoseconds && size && id.size >= -1;
        }
        if (!numbers || (isSaved && path == ".")) {
            why = QStringLiteral("line %1 cannot be read").arg(i + 1);
            return false;
        }
        const QString outside = notInFolder(path);
        if (!outside.isEmpty()) {
            why = QStringLiteral("line %1 has %2").arg(i + 1).arg(outside);
            return false;
        }
        (isSaved ? saved : placed).append(entry);
    }
    why = QStringLiteral("it is cut short");
    return false;
}

} // namespace Archive::Files
