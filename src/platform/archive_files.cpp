/*
 * Does the disk work of unpacking through open folder descriptors, so that a name is looked up in
 * the folder actually held, whatever happens to the path leading there. Steps that create, rename,
 * link or remove something pass changing() first, which is where a stop request takes effect by
 * throwing. Low-level failures are left in errno for the caller to read, while Folder also carries
 * its own error and text. The last part writes and reads the journal, whose paths and file
 * identities let a later run recognise what was saved or placed.
 */
#include "platform/archive_files.h"

#include "core/filewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace Archive::Files {

// Empty unless set. A non-zero result makes move() fail with that number as errno, without a
// rename.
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

std::function<void(Synced, const QString &)> &syncHook()
{
    static std::function<void(Synced, const QString &)> hook;
    return hook;
}

const std::atomic_bool *&stopFlag()
{
    // One pointer for each thread, so a stop meant for one thread's work leaves other threads
    // alone; null means there is nothing to stop for.
    thread_local const std::atomic_bool *flag = nullptr;
    return flag;
}

// Comes before the change, so a stop leaves the disk as the previous step left it. The hook runs
// ahead of the test: a hook that raises the flag stops this very step.
void changing()
{
    if (stepHook())
        stepHook()();
    if (stopFlag() && stopFlag()->load())
        throw Stopped();
}

// Reads errno, so it has to come straight after the call that failed.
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

// Runs as the deleter of the shared handle: copies of a Folder use one descriptor, which closes
// with the last of them.
void closeHandle(const int *fd)
{
    ::close(*fd);
    delete fd;
}

} // namespace

// Can answer Link only when `info` was read without following links, as look() does.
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

// Follows a link at `path`, unlike child(). This is the entry point by path; what lies beneath is
// reached from its descriptor.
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

Folder Folder::failed(const QString &path, int number) const
{
    Folder folder;
    folder.where = path;
    folder.error = number;
    // What stands there says more than the system's ELOOP or ENOTDIR.
    struct stat info;
    // Looks up the last name of `path` in this folder, so `path` must name something directly
    // inside it. Without a handle, as when called from open(), the system's own text is used.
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
    // The look above may have changed errno, and callers still expect the number of the original
    // failure.
    errno = number;
    return folder;
}

Folder Folder::child(const QString &name, bool make) const
{
    const QString path = pathOf(name);
    // A folder that failed to open hands on its own failure, so the first cause is what gets
    // reported.
    if (!handle)
        return *this;
    if (const int error = lookFaultAt(path))
        return failed(path, error);
    const QByteArray local = encoded(name);
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(this->fd(), local.constData(), flags);
    // EEXIST is accepted because another process may have made the folder since the first try. The
    // second open uses the same flags, so a link put there meanwhile is still refused.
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

Folder Folder::below(const QString &relative, bool make) const
{
    Folder folder = *this;
    if (relative.isEmpty() || relative == QLatin1String("."))
        return folder;
    const QStringList names = relative.split(QLatin1Char('/'));
    // One name at a time: "a/b/c" opens a here, b in a, c in b. O_NOFOLLOW covers only the last
    // name of a path, so a single open of the whole would follow a link at a or b.
    for (const QString &name : names) {
        folder = folder.child(name, make);
        if (!folder.isOpen())
            break;
    }
    return folder;
}

// Differs from child() in leaving out O_NOFOLLOW: a link called `name` that leads to a folder is
// opened as that folder.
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

// Only ENOENT counts as absent. Any other error gives Unknown, so that something unreadable is not
// mistaken for a free name.
Kind Folder::kindAt(const QString &name) const
{
    struct stat info;
    if (!look(name, info))
        return errno == ENOENT ? Kind::None : Kind::Unknown;
    return kindOf(info);
}

bool Folder::names(QStringList &list) const
{
    if (const int error = lookFaultAt(where)) {
        errno = error;
        return false;
    }
    // The listing gets a descriptor of its own, which closedir(3) closes.
    const int fd = ::openat(this->fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        // Kept aside because close() may overwrite it.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        return false;
    }
    list.clear();
    // readdir(3) returns null both at the end and on an error, and only errno tells them apart. It
    // is therefore cleared before each call, again at the loop's end since decoding a name may set
    // it.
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

// True when nothing is left under `name`, including when nothing was there. The look does not
// follow links, so a link to a folder is removed itself and its target left alone. A stop can
// throw midway and leave the tree partly removed.
bool Folder::removeTree(const QString &name) const
{
    struct stat info;
    if (!look(name, info))
        return errno == ENOENT;
    if (S_ISDIR(info.st_mode)) {
        const Folder inside = child(name);
        QStringList names;
        if (!inside.isOpen() || !inside.names(names))
            return false;
        bool whole = true;
        // The recursive call stands on the left of && so that it still runs after an earlier
        // failure; as much as possible is removed, and `whole` remembers the failure.
        for (const QString &each : qAsConst(names))
            whole = inside.removeTree(each) && whole;
        changing();
        return whole && ::unlinkat(fd(), encoded(name).constData(), AT_REMOVEDIR) == 0;
    }
    return removeFile(name);
}

bool Folder::removeFile(const QString &name) const
{
    changing();
    return ::unlinkat(fd(), encoded(name).constData(), 0) == 0;
}

// Makes the folder's own entries durable, such as a rename within it, not the contents of the
// files it lists.
bool Folder::sync() const
{
    if (syncHook())
        syncHook()(Synced::Folder, where);
    return ::fsync(fd()) == 0;
}

// Writes out everything pending on the file system that holds this folder, other programs' data
// included, so it can take long.
bool Folder::syncFileSystem() const
{
    if (syncHook())
        syncHook()(Synced::FileSystem, where);
    return ::syncfs(fd()) == 0;
}

// `info` is filled only when something was found, `why` only when not. A missing parent folder
// counts as None, just like a missing last name.
Kind kindBelow(const Folder &base, const QString &relative, struct stat &info, QString &why)
{
    const Split split(relative);
    const Folder parent = base.below(split.parent);
    if (!parent.isOpen()) {
        why = parent.why();
        return parent.missing() ? Kind::None : Kind::Unknown;
    }
    if (!parent.look(split.name, info)) {
        why = failedAt(parent.pathOf(split.name));
        return errno == ENOENT ? Kind::None : Kind::Unknown;
    }
    return kindOf(info);
}

// A rename replaces a file already at `toName` in one step, and cannot cross file systems (EXDEV).
bool move(const Folder &from, const QString &fromName, const Folder &to, const QString &toName)
{
    changing();
    if (renameFault()) {
        if (const int error = renameFault()(from.pathOf(fromName), to.pathOf(toName))) {
            errno = error;
            return false;
        }
    }
    return ::renameat(from.fd(), encoded(fromName).constData(), to.fd(), encoded(toName).constData()) == 0;
}

// Unlike move(), fails with EEXIST when `toName` is taken. With flags 0 a symbolic link is linked
// as itself, not its target.
bool link(const Folder &from, const QString &fromName, const Folder &to, const QString &toName)
{
    changing();
    return ::linkat(from.fd(), encoded(fromName).constData(), to.fd(), encoded(toName).constData(), 0) == 0;
}

// "a/b/c" gives parent "a/b" and name "c". A plain "c" has no slash, so the index is -1, the
// parent empty and the name the whole; below() takes an empty parent as the base itself.
Split::Split(const QString &relative)
{
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    parent = slash < 0 ? QString() : relative.left(slash);
    name = relative.mid(slash + 1);
}

// Device and inode name a file only while it exists, as a freed inode number can be used again.
// The modification time, taken when `timed`, narrows that down.
Identity Identity::of(const struct stat &info, bool timed)
{
    Identity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.timed = timed;
    if (timed) {
        identity.seconds = info.st_mtim.tv_sec;
        identity.nanoseconds = info.st_mtim.tv_nsec;
    }
    return identity;
}

bool Identity::matches(const struct stat &info) const
{
    return info.st_dev == device && info.st_ino == inode
           && (!timed || (info.st_mtim.tv_sec == seconds && info.st_mtim.tv_nsec == nanoseconds));
}

// For "/data/app/" the root is "/data/app", `beside` "/data", and the hidden names are
// ".app.unpacking" and ".app.replaced". Cleaning drops the trailing slash, without which the file
// name would come out empty.
Beside::Beside(const QString &folder)
    : root(QDir::cleanPath(QDir(folder).absolutePath()))
{
    beside = QFileInfo(root).path();
    name = QFileInfo(root).fileName();
    stagingName = QLatin1Char('.') + name + QStringLiteral(".unpacking");
    asideName = QLatin1Char('.') + name + QStringLiteral(".replaced");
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

// A path of the journal, checked to lie in the folder whatever wrote it: no
// "..", no "." but the folder itself, no empty name, no NUL.
bool inFolder(const QString &path)
{
    if (path == QLatin1String("."))
        return true;
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    // Cleaning changes any spelling that is not plain: "a/../b" becomes "/r/b", "a//b" loses a
    // slash, and an absolute "/x" gives "/r//x", which shrinks to "/r/x". Only a path that comes
    // back unchanged passes.
    const QString spelt = QStringLiteral("/r/") + path;
    return QDir::cleanPath(spelt) == spelt;
}

// The first path of `entries` below another of them ("." holds all): no
// unpacking writes that, and undoing the one would move what the other
// names. Empty when there is none.
QString nestedIn(const QVector<Journal::Entry> &entries)
{
    QSet<QString> paths;
    for (const Journal::Entry &entry : entries)
        paths.insert(entry.path);
    for (const Journal::Entry &entry : entries) {
        // For "a/b/c" this tries "a/b", then "a", then ".". The path itself is not tried, so an
        // entry listed twice does not count as nested.
        for (QString above = entry.path; above != QLatin1String(".");) {
            above = above.contains(QLatin1Char('/')) ? Split(above).parent : QStringLiteral(".");
            if (paths.contains(above))
                return entry.path;
        }
    }
    return QString();
}

} // namespace

// Version 2: "saved <device> <number> <path>" and "placed <device> <number>
// <seconds> <nanoseconds> <path>", the path percent-encoded. Version 1, the
// release before, knew a saved path by its name alone and a placed one by its
// device and number.
QByteArray Journal::text() const
{
    // Percent-encoding turns a space into %20 and a newline into %0A, so read() can split at both.
    // The closing "end" shows that the text was written whole.
    QByteArray out = Head + "2\n";
    for (const Entry &old : saved)
        out += "saved " + number(old.identity.device) + ' ' + number(old.identity.inode) + ' '
               + QFile::encodeName(old.path).toPercentEncoding() + '\n';
    for (const Entry &top : placed)
        out += "placed " + number(top.identity.device) + ' ' + number(top.identity.inode) + ' '
               + QByteArray::number(top.identity.seconds) + ' ' + QByteArray::number(top.identity.nanoseconds) + ' '
               + QFile::encodeName(top.path).toPercentEncoding() + '\n';
    return out + "end\n";
}

// Tests the prefix without the version, so a journal of an unknown version is still recognised as
// one, though read() refuses it.
bool Journal::looksLikeOne(const QByteArray &text)
{
    return text.startsWith(Head);
}

// Appends to `saved` and `placed`, so it expects a fresh Journal. Entries read before a failure
// stay in the lists; they mean something only when the result is true.
bool Journal::read(const QByteArray &text, QString &why)
{
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray head = lines.first();
    version = head == Head + '1' ? 1 : head == Head + '2' ? 2 : 0;
    if (!version) {
        why = QStringLiteral("its first line is not a journal's of a known version");
        return false;
    }
    for (int i = 1; i < lines.size(); ++i) {
        if (lines.at(i) == "end") {
            // The text closes with "end\n", so splitting leaves one empty piece after it. With one
            // entry there are four pieces and "end" is at index 2, that is size - 2; anything
            // after it is refused.
            if (i != lines.size() - 2 || !lines.last().isEmpty())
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
        const QList<QByteArray> words = lines.at(i).split(' ');
        const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(words.last()));
        const bool isSaved = words.first() == "saved";
        // The number of words, keyword and path included: saved has 2 in version 1 and 4 in
        // version 2, placed has 4 and 6.
        const int wanted = isSaved ? (version == 1 ? 2 : 4) : (version == 1 ? 4 : 6);
        bool numbers = words.size() == wanted && (isSaved || words.first() == "placed");
        Entry entry{path, {}};
        // A saved line of version 1 skips this, and its identity keeps the default values.
        if (numbers && wanted > 2) {
            bool device = false, inode = false;
            entry.identity.device = dev_t(words.at(1).toULongLong(&device));
            entry.identity.inode = ino_t(words.at(2).toULongLong(&inode));
            numbers = numbers && device && inode;
        }
        // Only a placed line of version 2 has times; for the others matches() compares device and
        // inode alone.
        if (numbers && wanted > 4) {
            bool seconds = false, nanoseconds = false;
            entry.identity.timed = true;
            entry.identity.seconds = words.at(3).toLongLong(&seconds);
            entry.identity.nanoseconds = words.at(4).toLongLong(&nanoseconds);
            numbers = numbers && seconds && nanoseconds;
        }
        // The folder itself may be placed but not saved, so "." is refused in a saved line.
        if (!numbers || !inFolder(path) || (isSaved && path == QLatin1String("."))) {
            why = QStringLiteral("line %1 cannot be read").arg(i + 1);
            return false;
        }
        (isSaved ? saved : placed).append(entry);
    }
    // Reached when "end" is missing or is not the last line.
    why = QStringLiteral("it is cut short");
    return false;
}

} // namespace Archive::Files
