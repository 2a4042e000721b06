#include "platform/archive.h"

#include "platform/archivebackend.h"

#include "core/filewrite.h"
#include "platform/module.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Archive {

namespace {

std::function<ArchiveBackend *()> &testFactory()
{
    static std::function<ArchiveBackend *()> factory;
    return factory;
}

ArchiveBackend *makeBackend()
{
    if (testFactory())
        return testFactory()();
    const auto factory = reinterpret_cast<ArchiveBackendFactory>(
        Module::resolve(QStringLiteral("quor_archive"), QUOR_ARCHIVE_BACKEND_FACTORY));
    return factory ? factory() : nullptr;
}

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

std::function<void(const QString &)> &syncHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Called before every change on disk, where a test may stop the unpacking.
void changing()
{
    if (stepHook())
        stepHook()();
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// lstat(2), which tests can make fail. False with errno set when nothing is
// there (ENOENT) or it cannot be looked at (anything else).
bool look(const QString &path, struct stat &info)
{
    if (lookFault()) {
        if (const int error = lookFault()(path)) {
            errno = error;
            return false;
        }
    }
    return ::lstat(encoded(path).constData(), &info) == 0;
}

enum class Kind { None, Folder, Link, Other, Unknown };

// What is at `path`, links not followed; Unknown, errno set, when it cannot
// be told.
Kind kindAt(const QString &path)
{
    struct stat info;
    if (!look(path, info))
        return errno == ENOENT ? Kind::None : Kind::Unknown;
    return S_ISLNK(info.st_mode) ? Kind::Link : S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
}

QString kindName(Kind kind)
{
    return kind == Kind::Link ? QStringLiteral("a link") : QStringLiteral("not a folder");
}

// The names in the folder at `path`; false, errno set, when it cannot be read
// whole (QDir would answer an empty list).
bool namesIn(const QString &path, QStringList &names)
{
    if (lookFault()) {
        if (const int error = lookFault()(path)) {
            errno = error;
            return false;
        }
    }
    DIR *dir = ::opendir(encoded(path).constData());
    if (!dir)
        return false;
    names.clear();
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << QFile::decodeName(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0;
}

// fsync(2) of the folder at `path`: the names in it are on the disk, which a
// power cut would otherwise leave in any order. False, errno set, when not.
bool syncFolder(const QString &path)
{
    if (syncHook())
        syncHook()(path);
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

bool makePath(const QString &path)
{
    changing();
    return QDir().mkpath(path);
}

// Removes what is at `path` with everything below it. A link, at the top or
// below, is removed itself and never followed: what it leads to stays.
bool removeTree(const QString &path)
{
    struct stat info;
    if (!look(path, info))
        return errno == ENOENT;
    if (S_ISDIR(info.st_mode)) {
        QStringList names;
        if (!namesIn(path, names))
            return false;
        bool whole = true;
        for (const QString &name : qAsConst(names))
            whole = removeTree(path + QLatin1Char('/') + name) && whole;
        changing();
        return whole && ::rmdir(encoded(path).constData()) == 0;
    }
    changing();
    return ::unlink(encoded(path).constData()) == 0;
}

// rename(2), which tests can make fail.
bool move(const QString &from, const QString &to)
{
    changing();
    if (renameFault()) {
        if (const int error = renameFault()(from, to)) {
            errno = error;
            return false;
        }
    }
    return std::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

bool refuse(const QString &archive, const QString &why)
{
    qWarning().noquote() << "archive: refused the archive" << archive << "-" << why;
    return false;
}

// "<path>: <the system's reason>" for the errno of a failed call.
QString failedAt(const QString &path)
{
    return QStringLiteral("%1: %2").arg(path, FileWrite::systemError(errno));
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// The name as a log line can hold it, control characters spelt out.
QString printable(const QString &name)
{
    QString shown;
    for (const QChar c : name)
        shown += isControl(c) ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    return shown;
}

// Where an entry lands below `root`; empty when it would land anywhere else.
QString landing(const QString &root, const ArchiveBackend::Entry &entry)
{
    if (entry.name.isEmpty() || QDir::isAbsolutePath(entry.name))
        return QString();
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + entry.name);
    return path.startsWith(root + QLatin1Char('/')) ? path : QString();
}

// Writes one entry to `path`, no more bytes than the archive announced for it.
bool writeEntry(ArchiveBackend &backend, int index, qint64 announced, const QString &path, QString &error)
{
    if (!QDir().mkpath(QFileInfo(path).path())) {
        error = QStringLiteral("cannot make the folder of %1").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = file.errorString();
        return false;
    }
    qint64 written = 0;
    QString writeError;
    const bool read = backend.extract(
        index,
        [&](const char *data, qint64 size) {
            // An entry that grows past what its directory said is a bomb or damage.
            if (written + size > announced)
                return false;
            if (!FileWrite::writeAll(file, data, size, writeError))
                return false;
            written += size;
            return true;
        },
        error);
    file.close();
    if (!writeError.isEmpty() || file.error() != QFileDevice::NoError) {
        error = writeError.isEmpty() ? file.errorString() : writeError;
        return false;
    }
    if (!read)
        return false;
    if (written != announced) {
        error = QStringLiteral("%1 bytes of %2").arg(written).arg(announced);
        return false;
    }
    return true;
}

// What keeps an entry from its place at `path` below `root` once what is
// `cleared` has gone: a link or a file at a level where a folder must be (a
// link could lead the entry out of the folder), or a folder where a file
// would go. Empty when nothing does.
QString inTheWay(const QString &root, const QString &path, bool directory, const QSet<QString> &cleared)
{
    for (int slash = root.size(); slash >= 0;) {
        slash = path.indexOf(QLatin1Char('/'), slash + 1);
        const QString level = path.left(slash);
        const Kind kind = cleared.contains(level) ? Kind::None : kindAt(level);
        if (kind == Kind::None)
            return QString();   // nor anything below it
        if (kind == Kind::Unknown)
            return failedAt(level);
        if (slash < 0 && !directory)
            return kind == Kind::Folder ? QStringLiteral("%1 is a folder").arg(level) : QString();
        if (kind == Kind::Link)
            return QStringLiteral("%1 is a link").arg(level);
        if (kind == Kind::Other)
            return QStringLiteral("%1 is not a folder").arg(level);
    }
    return QString();
}

// The two names an unpacking keeps beside its folder, where clearing the
// folder leaves them alone. Both are the program's only while they are real
// folders: anything else there (a link, a file) is someone else's and stays.
struct Beside
{
    explicit Beside(const QString &folder)
        : root(QDir::cleanPath(QDir(folder).absolutePath()))
    {
        beside = QFileInfo(root).path();
        const QString prefix = beside + QStringLiteral("/.") + QFileInfo(root).fileName();
        staging = prefix + QStringLiteral(".unpacking");
        aside = prefix + QStringLiteral(".replaced");
    }

    QString inFolder(const QString &relative) const
    {
        return relative == QLatin1String(".") ? root : root + QLatin1Char('/') + relative;
    }
    QString relative(const QString &path) const
    {
        return path == root ? QStringLiteral(".") : path.mid(root.size() + 1);
    }
    // Where the old version of `relative` waits while the unpacking is under way.
    QString saved(const QString &relative) const { return aside + QStringLiteral("/old/") + relative; }
    QString journal() const { return aside + QStringLiteral("/journal"); }
    // The staged entries, and the aside folder while it is made.
    QString files() const { return staging + QStringLiteral("/files"); }
    QString preparing() const { return staging + QStringLiteral("/replaced"); }

    QString root;
    QString beside;   // the folder holding it and the two names
    // Disposable at any time: the entries as they are written, the aside
    // folder while it is made, and whatever goes (see Trash).
    QString staging;
    // While an unpacking places its entries: its journal and, below "old",
    // what it replaces. Made whole by one rename and gone by one rename, so
    // that a kill finds either all of it or none.
    QString aside;
};

// What an unpacking changes in its folder, written before the first change:
// the paths whose old versions wait aside (what is cleared, and each file
// replaced), and what it renames into the folder from the staging folder, each
// topmost new file or folder with the identity it has there (below a new
// folder everything is new). Undoing it takes away what is in the folder with
// such an identity and puts the old versions back; a kill at any step of that
// leaves it to do again, and a name the unpacking never took stays.
struct Journal
{
    static QByteArray head() { return QByteArrayLiteral("quor-unpacking 1"); }

    struct Placed
    {
        QString path;     // relative to the folder; "." is the folder itself
        dev_t device = 0;
        ino_t inode = 0;
    };
    QStringList saved;   // relative to the folder
    QVector<Placed> placed;

    QByteArray text() const
    {
        QByteArray out = head() + '\n';
        for (const QString &path : saved)
            out += "saved " + encoded(path).toPercentEncoding() + '\n';
        for (const Placed &top : placed)
            out += "placed " + QByteArray::number(quint64(top.device)) + ' ' + QByteArray::number(quint64(top.inode))
                 + ' ' + encoded(top.path).toPercentEncoding() + '\n';
        return out + "end\n";
    }

    // False when `text` is not a whole journal; then `ours` says whether it
    // is one at all (a file the folder held, in the earlier layout, is not).
    bool read(const QByteArray &text, const Beside &at, bool &ours)
    {
        const QList<QByteArray> lines = text.split('\n');
        ours = lines.value(0) == head();
        for (int i = 1; ours && i < lines.size(); ++i) {
            if (lines.at(i) == "end")
                return i == lines.size() - 2 && lines.last().isEmpty();
            const QList<QByteArray> words = lines.at(i).split(' ');
            const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(words.last()));
            // Only what lies in the folder, however the journal came to be.
            const QString full = at.inFolder(path);
            if (path.isEmpty() || QDir::cleanPath(full) != full)
                return false;
            if (words.size() == 2 && words.first() == "saved" && path != QLatin1String(".")) {
                saved << path;
                continue;
            }
            bool device = false, inode = false;
            const quint64 deviceNumber = words.value(1).toULongLong(&device);
            const quint64 inodeNumber = words.value(2).toULongLong(&inode);
            if (words.size() != 4 || words.first() != "placed" || !device || !inode)
                return false;
            placed.append({path, dev_t(deviceNumber), ino_t(inodeNumber)});
        }
        return false;
    }
};

// Whatever goes out of the folder while an unpacking is undone waits here
// until the undoing is done: nothing is removed before what replaces it is
// in place.
class Trash
{
public:
    explicit Trash(const QString &staging)
        : staging(staging)
    {
    }

    bool take(const QString &path)
    {
        if (kindAt(staging) == Kind::None) {
            changing();
            if (::mkdir(encoded(staging).constData(), 0777) != 0)
                return false;
        }
        for (;;) {
            const QString bin = staging + QStringLiteral("/trash-%1").arg(++count);
            const Kind kind = kindAt(bin);
            if (kind == Kind::Unknown)
                return false;
            if (kind == Kind::None)
                return move(path, bin);
        }
    }

private:
    QString staging;
    int count = 0;
};

// Puts the old version waiting at `saved` back at `path`. Nothing at `saved`:
// put back already, or never set aside. What else is at `path` goes to the
// trash when `displace`, and is in the way otherwise.
bool putBack(const QString &saved, const QString &path, Trash &trash, bool displace, QString &error)
{
    struct stat old, now;
    if (!look(saved, old)) {
        if (errno == ENOENT)
            return true;
        error = failedAt(saved);
        return false;
    }
    const bool taken = look(path, now);
    if (!taken && errno != ENOENT) {
        error = failedAt(path);
        return false;
    }
    if (taken && now.st_dev == old.st_dev && now.st_ino == old.st_ino) {
        // Killed between giving the old file its second name and replacing
        // it: both names are the old file, and rename(2) would leave both.
        changing();
        if (::unlink(encoded(saved).constData()) == 0)
            return true;
        error = failedAt(saved);
        return false;
    }
    if (taken && !displace) {
        error = QStringLiteral("%1 is in the way").arg(path);
        return false;
    }
    // A file replaces a file in one rename; a folder needs the place empty.
    if (taken && (S_ISDIR(old.st_mode) || S_ISDIR(now.st_mode)) && !trash.take(path)) {
        error = failedAt(path);
        return false;
    }
    if (move(saved, path))
        return true;
    error = failedAt(saved);
    return false;
}

// An aside folder of the earlier layout, without a journal: the folder's
// mirror. Its old versions win, folder by folder, over what the killed
// unpacking put there.
bool putBackMirror(const QString &saved, const QString &path, Trash &trash, QString &error)
{
    if (kindAt(saved) == Kind::Folder && kindAt(path) == Kind::Folder) {
        QStringList names;
        if (!namesIn(saved, names)) {
            error = failedAt(saved);
            return false;
        }
        for (const QString &name : qAsConst(names)) {
            if (!putBackMirror(saved + QLatin1Char('/') + name, path + QLatin1Char('/') + name, trash, error))
                return false;
        }
        changing();
        if (::rmdir(encoded(saved).constData()) == 0)
            return true;
        error = failedAt(saved);
        return false;
    }
    return putBack(saved, path, trash, true, error);
}

// Makes the folder when what waits aside needs it.
bool folderFor(const Beside &at, QString &error)
{
    const Kind kind = kindAt(at.root);
    if (kind == Kind::Folder || (kind == Kind::Link && QFileInfo(at.root).isDir()))
        return true;
    changing();
    if (kind == Kind::None && ::mkdir(encoded(at.root).constData(), 0777) == 0)
        return true;
    error = failedAt(at.root);
    return false;
}

// Undoes what the journal in the aside folder records (or puts back the
// mirror of the earlier layout), each failure logged; `error` names the first.
bool undo(const Beside &at, Trash &trash, QString &error)
{
    struct stat info;
    QByteArray text;
    bool ours = false;
    Journal journal;
    // Only a plain file there can be the journal: in the earlier layout the
    // name is the folder's own, and may be a folder or a link, never followed.
    const bool found = look(at.journal(), info);
    if (found && S_ISREG(info.st_mode)) {
        QFile file(at.journal());
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("%1: %2").arg(at.journal(), file.errorString());
            return false;
        }
        text = file.readAll();
        if (!journal.read(text, at, ours) && ours) {
            error = QStringLiteral("%1 is not whole").arg(at.journal());
            return false;
        }
    } else if (!found && errno != ENOENT) {
        error = failedAt(at.journal());
        return false;
    }
    if (!ours) {
        QStringList names;
        if (!namesIn(at.aside, names)) {
            error = failedAt(at.aside);
            return false;
        }
        if (!names.isEmpty() && !folderFor(at, error))
            return false;
        for (const QString &name : qAsConst(names)) {
            if (!putBackMirror(at.aside + QLatin1Char('/') + name, at.root + QLatin1Char('/') + name, trash, error))
                return false;
        }
        return true;
    }

    bool whole = true;
    const auto failed = [&](const QString &path, const QString &why) {
        qWarning().noquote() << "archive: could not take back" << path << "-" << why;
        if (whole)
            error = why;
        whole = false;
    };
    for (const Journal::Placed &top : qAsConst(journal.placed)) {
        const QString path = at.inFolder(top.path);
        if (look(path, info) ? info.st_dev == top.device && info.st_ino == top.inode && !trash.take(path)
                             : errno != ENOENT)
            failed(path, failedAt(path));
    }
    QString why;
    if (!journal.saved.isEmpty() && !folderFor(at, why))
        failed(at.root, why);
    for (const QString &path : qAsConst(journal.saved)) {
        if (!putBack(at.saved(path), at.inFolder(path), trash, false, why))
            failed(at.inFolder(path), why);
    }
    return whole;
}

// Takes the aside folder away in one rename (the commit of an unpacking, or
// of its undoing) and removes the staging folder with it.
bool dropAside(const Beside &at, QString &error)
{
    const bool staged = kindAt(at.staging) == Kind::Folder;
    QString bin = staged ? at.staging + QStringLiteral("/done") : at.staging;
    if (staged && kindAt(bin) != Kind::None)
        removeTree(bin);
    if (!move(at.aside, bin)) {
        error = failedAt(at.aside);
        return false;
    }
    // Gone for good before anything of it is: a power cut must not find it
    // there without what it held.
    if (!syncFolder(at.beside)) {
        error = failedAt(at.beside);
        return false;
    }
    if (!removeTree(at.staging)) {
        error = failedAt(at.staging);
        return false;
    }
    return true;
}

// Undoes the unpacking the aside folder belongs to and removes it.
bool undoAndDrop(const Beside &at, QString &error)
{
    Trash trash(at.staging);
    return undo(at, trash, error) && dropAside(at, error);
}

QMutex &oneAtATime()
{
    static QMutex one;
    return one;
}

// A kill (a crash, a power cut) may have stopped an earlier unpacking
// half-way: what it set aside comes back and what it added goes, so that the
// folder is as it was before it; past its commit only its staging folder is
// left, and goes.
bool recoverLocked(const Beside &at, QString &why)
{
    const Kind aside = kindAt(at.aside);
    const Kind staging = kindAt(at.staging);
    // Anything but a real folder at either name is not the program's: an
    // unpacking neither uses it nor removes it.
    for (const auto &[path, kind] : {std::make_pair(at.aside, aside), std::make_pair(at.staging, staging)}) {
        if (kind == Kind::Unknown) {
            why = failedAt(path);
            return false;
        }
        if (kind == Kind::Link || kind == Kind::Other) {
            why = QStringLiteral("%1 is in the way: %2, not a folder of this program's").arg(path, kindName(kind));
            return false;
        }
    }
    if (aside == Kind::Folder) {
        QString error;
        if (!undoAndDrop(at, error)) {
            why = QStringLiteral("%1 holds what an earlier unpacking set aside, and it cannot be put back - %2")
                      .arg(at.aside, error);
            return false;
        }
        qWarning().noquote() << "archive: put back in" << at.root << "what an interrupted unpacking had set aside";
    } else if (staging == Kind::Folder && !removeTree(at.staging)) {
        why = QStringLiteral("cannot remove %1").arg(failedAt(at.staging));
        return false;
    }
    return true;
}

// Everything is judged before a byte is written: the archive's size, its
// entries' names, sizes and count. Fills `targets` with where each entry lands.
bool judge(const QString &archive, const QString &root, const Limits &limits, ArchiveBackend &backend,
           QList<ArchiveBackend::Entry> &entries, QStringList &targets)
{
    QString error;
    if (!backend.open(archive, limits.entries, entries, error))
        return refuse(archive, error);
    qint64 total = 0;
    for (const ArchiveBackend::Entry &entry : qAsConst(entries)) {
        // The system reads a name only up to a NUL: what is judged must be what is written.
        if (std::any_of(entry.name.cbegin(), entry.name.cend(), isControl))
            return refuse(archive, QStringLiteral("for the entry %1: a control character in its name")
                                       .arg(printable(entry.name)));
        const QString target = landing(root, entry);
        // A link could lead a later entry out of the folder.
        if (target.isEmpty() || entry.link)
            return refuse(archive, QStringLiteral("for the entry %1").arg(entry.name));
        if (entry.size < 0 || entry.size > limits.unpackedBytes - total)
            return refuse(archive, QStringLiteral("unpacks to more than %1 bytes").arg(limits.unpackedBytes));
        total += entry.size;
        targets << target;
    }
    if (entries.isEmpty())
        return refuse(archive, QStringLiteral("nothing in it"));
    return true;
}

// Writes every entry below the staging folder.
bool stage(const QString &archive, const Beside &at, ArchiveBackend &backend,
           const QList<ArchiveBackend::Entry> &entries, const QStringList &targets)
{
    QString error;
    const auto staged = [&](int i) { return at.files() + targets.at(i).mid(at.root.size()); };
    if (!makePath(at.files()))
        return refuse(archive, QStringLiteral("cannot make the folder %1").arg(at.files()));
    for (int i = 0; i < entries.size(); ++i) {
        changing();
        if (entries.at(i).directory) {
            if (!QDir().mkpath(staged(i)))
                return refuse(archive, QStringLiteral("the entry %1: cannot make the folder").arg(entries.at(i).name));
        } else if (!writeEntry(backend, i, entries.at(i).size, staged(i), error)) {
            return refuse(archive, QStringLiteral("the entry %1: %2").arg(entries.at(i).name, error));
        }
    }
    return true;
}

// What goes, parents first so that nothing is moved twice; each must lie in
// the folder, and not beyond a link. An entry whose place the folder, once
// cleared, holds in another form (a file where it needs a folder, a folder
// where it puts a file) could not take it.
bool judgeClearing(const QString &archive, const QString &root, const QList<ArchiveBackend::Entry> &entries,
                   const QStringList &targets, const std::function<QStringList()> &toClear, QStringList &clearing)
{
    clearing = toClear ? toClear() : QStringList();
    for (QString &path : clearing)
        path = QDir::cleanPath(path);
    std::sort(clearing.begin(), clearing.end());
    // A path named twice goes once.
    clearing.erase(std::unique(clearing.begin(), clearing.end()), clearing.end());
    const QSet<QString> cleared(clearing.cbegin(), clearing.cend());
    for (const QString &path : qAsConst(clearing)) {
        const QString parent = QFileInfo(path).path();
        const QString blocked = !path.startsWith(root + QLatin1Char('/'))
                                    ? QStringLiteral("outside the folder")
                                    : parent == root ? QString() : inTheWay(root, parent, true, QSet<QString>());
        if (!blocked.isEmpty())
            return refuse(archive, QStringLiteral("cannot clear %1: %2").arg(path, blocked));
    }
    const QFileInfo rootInfo(root);
    if ((rootInfo.exists() || rootInfo.isSymLink()) && !rootInfo.isDir())
        return refuse(archive, QStringLiteral("%1 is not a folder").arg(root));
    for (int i = 0; i < entries.size(); ++i) {
        const QString blocked = inTheWay(root, targets.at(i), entries.at(i).directory, cleared);
        if (!blocked.isEmpty())
            return refuse(archive, QStringLiteral("the entry %1: %2").arg(entries.at(i).name, blocked));
    }
    return true;
}

// What the placing will change, read from the folder before it changes: the
// paths cleared that are there, the files replaced, and the topmost new files
// and folders, which take their places whole from the staging folder.
bool plan(const QString &archive, const Beside &at, const QList<ArchiveBackend::Entry> &entries,
          const QStringList &targets, const QStringList &clearing, QStringList &cleared, QStringList &replaced,
          Journal &journal)
{
    QSet<QString> done;
    for (const QString &path : clearing) {
        const Kind kind = kindAt(path);
        if (kind == Kind::Unknown)
            return refuse(archive, QStringLiteral("cannot clear %1").arg(failedAt(path)));
        // Gone already, or with a folder above it.
        if (kind == Kind::None || std::any_of(cleared.cbegin(), cleared.cend(), [&](const QString &above) {
                return path.startsWith(above + QLatin1Char('/'));
            }))
            continue;
        cleared << path;
        journal.saved << at.relative(path);
    }
    const QSet<QString> gone(cleared.cbegin(), cleared.cend());
    const auto placeWhole = [&](const QString &path) {
        done.insert(path);
        const QString staged = at.files() + path.mid(at.root.size());
        struct stat info;
        if (!look(staged, info))
            return refuse(archive, QStringLiteral("cannot stage %1").arg(failedAt(staged)));
        journal.placed.append({at.relative(path), info.st_dev, info.st_ino});
        return true;
    };
    const Kind folder = kindAt(at.root);
    if (folder == Kind::None)
        return placeWhole(at.root);
    for (int i = 0; i < entries.size(); ++i) {
        const QString &target = targets.at(i);
        for (int slash = at.root.size(); slash >= 0;) {
            slash = target.indexOf(QLatin1Char('/'), slash + 1);
            const QString level = target.left(slash);
            if (done.contains(level))
                break;
            const Kind kind = gone.contains(level) ? Kind::None : kindAt(level);
            if (kind == Kind::Unknown)
                return refuse(archive, QStringLiteral("the entry %1: %2").arg(entries.at(i).name, failedAt(level)));
            if (kind == Kind::None) {
                if (!placeWhole(level))
                    return false;
                break;
            }
            if (slash < 0 && !entries.at(i).directory) {
                replaced << level;
                journal.saved << at.relative(level);
                if (!placeWhole(level))
                    return false;
            }
        }
    }
    return true;
}

// Writes the journal into the aside folder being made and gives that folder
// its name: from this rename on, a kill is undone.
bool openAside(const QString &archive, const Beside &at, const Journal &journal)
{
    const QString path = at.preparing() + QStringLiteral("/journal");
    QString why;
    bool written = makePath(at.preparing());
    if (written) {
        changing();
        QFile file(path);
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (written) {
            changing();
            written = FileWrite::writeAll(file, journal.text(), why) && file.flush();
            if (written && ::fsync(file.handle()) != 0) {
                written = false;
                why = FileWrite::systemError(errno);
            }
        }
        if (!written && why.isEmpty())
            why = file.errorString();
    } else {
        why = failedAt(at.preparing());
    }
    // The journal whole and under its name on the disk before its folder
    // counts, and that folder's new name before anything in the folder moves.
    if (written && !syncFolder(at.preparing())) {
        written = false;
        why = failedAt(at.preparing());
    }
    if (written && !move(at.preparing(), at.aside)) {
        written = false;
        why = failedAt(at.aside);
    }
    if (written && !syncFolder(at.beside)) {
        written = false;
        why = failedAt(at.beside);
        QString ignored;
        dropAside(at, ignored);
    }
    return written || refuse(archive, QStringLiteral("cannot write %1 - %2").arg(path, why));
}

// Moves what is cleared aside, keeps a second name of each file replaced
// aside, and renames the new files and folders in; undoes it all when one
// cannot take its place.
bool place(const QString &archive, const Beside &at, const QStringList &cleared, const QStringList &replaced,
           const Journal &journal)
{
    bool placed = true;
    const auto failed = [&](const char *what, const QString &path) {
        qWarning().noquote() << "archive: could not" << what << path << "for" << archive << "-"
                             << FileWrite::systemError(errno);
        placed = false;
    };
    for (const QString &path : cleared) {
        const QString saved = at.saved(at.relative(path));
        if (!makePath(QFileInfo(saved).path()) || !move(path, saved)) {
            failed("clear", path);
            break;
        }
    }
    for (int i = 0; placed && i < replaced.size(); ++i) {
        const QString &path = replaced.at(i);
        const QString saved = at.saved(at.relative(path));
        // A second name keeps the old file while rename(2) still replaces it
        // in one step; without hard links it moves aside.
        bool kept = makePath(QFileInfo(saved).path());
        if (kept) {
            changing();
            kept = ::link(encoded(path).constData(), encoded(saved).constData()) == 0 || move(path, saved);
        }
        if (!kept)
            failed("keep", path);
    }
    for (int i = 0; placed && i < journal.placed.size(); ++i) {
        const QString path = at.inFolder(journal.placed.at(i).path);
        if (!move(at.files() + path.mid(at.root.size()), path))
            failed("place", path);
    }
    QString error;
    // The commit: from here on the folder is as the archive makes it.
    if (placed && dropAside(at, error))
        return true;
    if (placed) {
        if (kindAt(at.aside) != Kind::Folder) {
            qWarning().noquote() << "archive: unpacked" << archive << "but could not remove" << error;
            return true;
        }
        qWarning().noquote() << "archive: could not finish" << archive << "-" << error;
    }
    if (undoAndDrop(at, error)) {
        const QString restored = cleared.isEmpty() ? QString() : QStringLiteral(", what was cleared from it put back");
        qWarning().noquote() << "archive: took back the unpacking of" << archive << "-"
                             << at.root + QStringLiteral(" is as it was") + restored;
    } else {
        // The staging folder stays with it: its files hold the numbers the
        // journal knows the unpacking's files by, which the system would
        // otherwise give to other files.
        qWarning().noquote() << "archive:" << at.root << "is not as it was: what could not be put back waits in"
                             << at.aside << "-" << error;
    }
    return false;
}

} // namespace

void setBackendFactory(std::function<ArchiveBackend *()> factory)
{
    testFactory() = std::move(factory);
}

void setRenameFault(std::function<int(const QString &, const QString &)> fault)
{
    renameFault() = std::move(fault);
}

void setLookFault(std::function<int(const QString &)> fault)
{
    lookFault() = std::move(fault);
}

void setStepHook(std::function<void()> hook)
{
    stepHook() = std::move(hook);
}

void setSyncHook(std::function<void(const QString &)> hook)
{
    syncHook() = std::move(hook);
}

bool recover(const QString &folder)
{
    QMutexLocker lock(&oneAtATime());
    QString why;
    if (recoverLocked(Beside(folder), why))
        return true;
    qWarning().noquote() << "archive: could not recover" << QDir::cleanPath(folder) << "-" << why;
    return false;
}

bool unpack(const QString &archive, const QString &folder, const std::function<QStringList()> &toClear,
            const Limits &limits)
{
    QMutexLocker lock(&oneAtATime());
    const Beside at(folder);
    QString why;
    if (!recoverLocked(at, why))
        return refuse(archive, why);

    const QFileInfo packed(archive);
    if (!packed.isFile())
        return refuse(archive, QStringLiteral("no such file"));
    if (packed.size() > limits.packedBytes)
        return refuse(archive, QStringLiteral("larger than %1 bytes").arg(limits.packedBytes));
    std::unique_ptr<ArchiveBackend> backend(makeBackend());
    if (!backend) {
        qWarning().noquote() << "archive: no zip module, not unpacked:" << archive;
        return false;
    }
    QList<ArchiveBackend::Entry> entries;
    QStringList targets;
    if (!judge(archive, at.root, limits, *backend, entries, targets))
        return false;
    QStringList clearing, cleared, replaced;
    Journal journal;
    if (!stage(archive, at, *backend, entries, targets)
        || !judgeClearing(archive, at.root, entries, targets, toClear, clearing)
        || !plan(archive, at, entries, targets, clearing, cleared, replaced, journal)
        || !openAside(archive, at, journal)) {
        // Not while an aside folder waits: its journal knows the staged files.
        if (kindAt(at.aside) != Kind::Folder)
            removeTree(at.staging);
        return false;
    }
    return place(archive, at, cleared, replaced, journal);
}

} // namespace Archive
