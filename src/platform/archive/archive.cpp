#include "platform/archive/archive.h"

#include "platform/archive/archive_files.h"
#include "platform/archive/archive_walk.h"
#include "platform/archive/archivebackend.h"

#include "core/filewrite.h"
#include "platform/module.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <ctime>
#include <memory>
#include <unistd.h>
#include <utility>

namespace Archive {

using namespace Files;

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

QMutex &oneAtATime()
{
    static QMutex one;
    return one;
}

bool refuse(const QString &archive, const QString &why)
{
    qWarning().noquote() << "archive: refused the archive" << archive << "-" << why;
    return false;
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

// Where an entry lands below `root`, relative to it; empty when it would
// land anywhere else.
QString landing(const QString &root, const ArchiveBackend::Entry &entry)
{
    if (entry.name.isEmpty() || QDir::isAbsolutePath(entry.name))
        return QString();
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + entry.name);
    return path.startsWith(root + QLatin1Char('/')) ? path.mid(root.size() + 1) : QString();
}

// Creates `name` in `folder` and opens `file` on it for writing, never
// through a link; false, `error` set, when it cannot.
bool create(const Folder &folder, const QString &name, QFile &file, QString &error)
{
    changing();
    const int fd = ::openat(folder.fd(), QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return true;
    error = FileWrite::systemError(errno);
    if (fd >= 0)
        ::close(fd);
    return false;
}

// Writes one entry to `name` in `folder`, no more bytes than the archive
// announced for it.
bool writeEntry(ArchiveBackend &backend, int index, qint64 announced, const Folder &folder, const QString &name,
                QString &error)
{
    QFile file;
    if (!create(folder, name, file, error))
        return false;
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

// What keeps an entry from its place at `relative` below `root` once what is
// `cleared` has gone: a link or a file at a level where a folder must be (a
// link could lead the entry out of the folder), or a folder where a file
// would go. Empty when nothing does. `folders` holds the levels found to be
// real folders so far, which are not looked at again.
QString inTheWay(const Walk &root, const QString &relative, bool directory, const QSet<QString> &cleared,
                 QSet<QString> &folders)
{
    if (!root.isOpen())
        return root.base().missing() ? QString() : root.base().why();
    for (int start = 0, slash = 0; slash >= 0; start = slash + 1) {
        slash = relative.indexOf(QLatin1Char('/'), start);
        const bool last = slash < 0;
        const QString level = relative.left(slash);
        const bool isCleared = cleared.contains(level);
        if ((!last || directory) && !isCleared && folders.contains(level))
            continue;
        const Folder folder = root.below(start ? relative.left(start - 1) : QString());
        if (!folder.isOpen())
            return folder.why();
        const QString name = relative.mid(start, last ? -1 : slash - start);
        const QString path = folder.pathOf(name);
        const Kind kind = isCleared ? Kind::None : folder.kindAt(name);
        if (kind == Kind::None)
            return QString();   // nor anything below it
        if (kind == Kind::Unknown)
            return failedAt(path);
        if (last && !directory)
            return kind == Kind::Folder ? QStringLiteral("%1 is a folder").arg(path) : QString();
        if (kind == Kind::Link)
            return QStringLiteral("%1 is a link").arg(path);
        if (kind != Kind::Folder)
            return QStringLiteral("%1 is not a folder").arg(path);
        folders.insert(level);
    }
    return QString();
}

// One unpacking: where, and the folders it works in.
struct Unpacking
{
    explicit Unpacking(const QString &folder)
        : at(folder)
    {
    }

    Beside at;
    Folder beside;
    Walk root;        // invalid while the folder is missing
    Folder staging;
    Walk files;       // the staged entries
    QList<ArchiveBackend::Entry> entries;
    QStringList targets;   // where each entry lands, relative to the folder
    // The entries as the walks take them, by folder: however the archive
    // orders them, each phase opens each folder once.
    QVector<int> order;
};

// Everything is judged before a byte is written: the archive's size, its
// entries' names, sizes and count. Fills the targets with where each lands.
bool judge(const QString &archive, Unpacking &run, const Limits &limits, ArchiveBackend &backend)
{
    QString error;
    if (!backend.open(archive, limits.entries, run.entries, error))
        return refuse(archive, error);
    qint64 total = 0;
    for (const ArchiveBackend::Entry &entry : qAsConst(run.entries)) {
        // The system reads a name only up to a NUL: what is judged must be what is written.
        if (std::any_of(entry.name.cbegin(), entry.name.cend(), isControl))
            return refuse(archive, QStringLiteral("for the entry %1: a control character in its name")
                                       .arg(printable(entry.name)));
        const QString target = landing(run.at.root, entry);
        // A link could lead a later entry out of the folder.
        if (target.isEmpty() || entry.link)
            return refuse(archive, QStringLiteral("for the entry %1").arg(entry.name));
        if (target.count(QLatin1Char('/')) >= MostNames)
            return refuse(archive,
                          QStringLiteral("the entry %1 is more than %2 names deep").arg(entry.name).arg(MostNames));
        if (entry.size < 0 || entry.size > limits.unpackedBytes - total)
            return refuse(archive, QStringLiteral("unpacks to more than %1 bytes").arg(limits.unpackedBytes));
        total += entry.size;
        run.targets << target;
    }
    if (run.entries.isEmpty())
        return refuse(archive, QStringLiteral("nothing in it"));
    return true;
}

// Opens the folder beside, made when missing, and the folder itself, which
// must be a folder (it may be reached through a link) or missing.
bool openFolders(const QString &archive, Unpacking &run)
{
    run.beside = Folder::open(run.at.beside);
    if (!run.beside.isOpen() && run.beside.missing()) {
        changing();
        QDir().mkpath(run.at.beside);
        run.beside = Folder::open(run.at.beside);
    }
    if (!run.beside.isOpen())
        return refuse(archive, run.beside.why());
    const Folder root = Folder::openFollowing(run.beside, run.at.name);
    if (!root.isOpen() && !(root.missing() && run.beside.kindAt(run.at.name) == Kind::None))
        return refuse(archive, QStringLiteral("%1 is not a folder").arg(run.at.root));
    run.root = Walk(root);
    return true;
}

// Writes every entry below the staging folder.
bool stage(const QString &archive, Unpacking &run, ArchiveBackend &backend)
{
    if (!run.beside.makeFolder(run.at.stagingName))
        return refuse(archive, QStringLiteral("cannot make the folder %1").arg(failedAt(run.at.staging())));
    run.staging = run.beside.child(run.at.stagingName);
    const Folder files = run.staging.child(QStringLiteral("files"), true);
    if (!files.isOpen())
        return refuse(archive, QStringLiteral("cannot make the folder %1").arg(files.why()));
    run.files = Walk(files);
    run.order = walkOrder(run.targets);
    for (const int i : qAsConst(run.order)) {
        const ArchiveBackend::Entry &entry = run.entries.at(i);
        changing();
        const Split split(run.targets.at(i));
        const Folder parent = run.files.below(entry.directory ? run.targets.at(i) : split.parent, true);
        QString error;
        if (!parent.isOpen())
            return refuse(archive,
                          QStringLiteral("the entry %1: cannot make the folder - %2").arg(entry.name, parent.why()));
        if (!entry.directory && !writeEntry(backend, i, entry.size, parent, split.name, error))
            return refuse(archive, QStringLiteral("the entry %1: %2").arg(entry.name, error));
    }
    return true;
}

// What goes, parents first so that nothing is moved twice; each must lie in
// the folder, and not beyond a link. An entry whose place the folder, once
// cleared, holds in another form (a file where it needs a folder, a folder
// where it puts a file) could not take it. Fills `clearing` with the paths
// relative to the folder.
bool judgeClearing(const QString &archive, const Unpacking &run, const std::function<QStringList()> &toClear,
                   QStringList &clearing)
{
    const QString &root = run.at.root;
    const QStringList named = toClear ? toClear() : QStringList();
    clearing.clear();
    for (const QString &path : named) {
        const QString clean = QDir::cleanPath(path);
        if (!clean.startsWith(root + QLatin1Char('/')))
            return refuse(archive, QStringLiteral("cannot clear %1: outside the folder").arg(clean));
        clearing << clean.mid(root.size() + 1);
    }
    std::sort(clearing.begin(), clearing.end());
    // A path named twice goes once.
    clearing.erase(std::unique(clearing.begin(), clearing.end()), clearing.end());
    QSet<QString> folders;
    for (const QString &path : qAsConst(clearing)) {
        const QString parent = Split(path).parent;
        const QString blocked = parent.isEmpty() ? QString() : inTheWay(run.root, parent, true, {}, folders);
        if (!blocked.isEmpty())
            return refuse(archive, QStringLiteral("cannot clear %1: %2").arg(run.at.inFolder(path), blocked));
    }
    const QSet<QString> cleared(clearing.cbegin(), clearing.cend());
    for (const int i : qAsConst(run.order)) {
        const QString blocked = inTheWay(run.root, run.targets.at(i), run.entries.at(i).directory, cleared, folders);
        if (!blocked.isEmpty())
            return refuse(archive, QStringLiteral("the entry %1: %2").arg(run.entries.at(i).name, blocked));
    }
    return true;
}

// What the placing will change, read from the folder before it changes: the
// paths cleared that are there, the files replaced, and the topmost new files
// and folders, which take their places whole from the staging folder; each
// with who it is, for the journal. Each level is looked at once.
bool plan(const QString &archive, const Unpacking &run, const QStringList &clearing, QStringList &cleared,
          QStringList &replaced, Journal &journal)
{
    QString why;
    struct stat info;
    QSet<QString> gone;
    // Sorted, a path comes after the folders above it.
    const auto belowGone = [&gone](const QString &path) {
        for (int slash = 0; (slash = path.indexOf(QLatin1Char('/'), slash + 1)) > 0;) {
            if (gone.contains(path.left(slash)))
                return true;
        }
        return false;
    };
    for (const QString &path : clearing) {
        // Going with a folder above it.
        if (belowGone(path))
            continue;
        const Kind kind = kindBelow(run.root, path, info, why);
        if (kind == Kind::Unknown)
            return refuse(archive, QStringLiteral("cannot clear %1").arg(why));
        if (kind == Kind::None)
            continue;
        cleared << path;
        gone.insert(path);
        journal.saved.append({path, Identity::of(info)});
    }
    QSet<QString> done, folders;
    const auto placeWhole = [&](const QString &path) {
        done.insert(path);
        struct stat staged;
        const Kind kind = path == QLatin1String(".") ? (run.staging.look(QStringLiteral("files"), staged)
                                                             ? Kind::Folder
                                                             : Kind::Unknown)
                                                      : kindBelow(run.files, path, staged, why);
        if (kind == Kind::None || kind == Kind::Unknown)
            return refuse(archive, QStringLiteral("cannot stage %1").arg(run.at.inFolder(path)));
        journal.placed.append({path, Identity::of(staged)});
        return true;
    };
    if (!run.root.isOpen())
        return placeWhole(QStringLiteral("."));
    for (const int i : qAsConst(run.order)) {
        const QString &target = run.targets.at(i);
        for (int slash = 0; slash >= 0;) {
            slash = target.indexOf(QLatin1Char('/'), slash + 1);
            const QString level = target.left(slash);
            if (done.contains(level))
                break;
            if (slash >= 0 && folders.contains(level))
                continue;
            const Kind kind = gone.contains(level) ? Kind::None : kindBelow(run.root, level, info, why);
            if (kind == Kind::Unknown)
                return refuse(archive, QStringLiteral("the entry %1: %2").arg(run.entries.at(i).name, why));
            if (kind == Kind::None) {
                if (!placeWhole(level))
                    return false;
                break;
            }
            if (kind == Kind::Folder)
                folders.insert(level);
            if (slash < 0 && !run.entries.at(i).directory) {
                replaced << level;
                journal.saved.append({level, Identity::of(info)});
                if (!placeWhole(level))
                    return false;
            }
        }
    }
    return true;
}

// What the placing would set aside must be what its recovery puts back, and
// the journal one its recovery reads: a file, a folder of files and folders,
// or a link (which goes back as itself), in a journal within the caps.
// Knows each folder in it by its birth, where the file system keeps one.
// Three lines per entry the archive may have: one placed, one replaced and
// one cleared, and never more than the recovery reads.
bool judgeJournal(const QString &archive, const Unpacking &run, const Limits &limits, Journal &journal)
{
    for (Journal::Entry &old : journal.saved) {
        if (old.identity.kind != Kind::Folder)
            continue;
        const Split split(old.path);
        const Folder parent = run.root.below(split.parent);
        QString odd, why;
        if (!onlyFilesAndFolders(parent.child(split.name), odd, why))
            return refuse(archive, odd.isEmpty() ? QStringLiteral("cannot clear %1").arg(why)
                                                 : QStringLiteral("cannot clear %1: %2, which could not be put back")
                                                       .arg(run.at.inFolder(old.path), odd));
        old.identity.born(parent, split.name);
    }
    for (const Journal::Entry &old : qAsConst(journal.saved)) {
        if (old.identity.kind == Kind::Other)
            return refuse(archive, QStringLiteral("cannot clear %1: it is %2, which could not be put back")
                                       .arg(run.at.inFolder(old.path), kindName(Kind::Other)));
    }
    for (Journal::Entry &top : journal.placed) {
        if (top.path == QLatin1String("."))
            top.identity.born(run.staging, QStringLiteral("files"));
        else if (top.identity.kind == Kind::Folder)
            top.identity.born(run.files.below(Split(top.path).parent), Split(top.path).name);
    }
    const int most = int(std::min<qint64>(JournalLines, 3 * qint64(std::max(limits.entries, 0))));
    if (journal.saved.size() + journal.placed.size() > most)
        return refuse(archive,
                      QStringLiteral("it would set aside and place more than %1 files and folders").arg(most));
    if (const QString refused = journal.refusedPath(); !refused.isEmpty())
        return refuse(archive, QStringLiteral("its journal would name %1").arg(refused));
    if (journal.text().size() > JournalCap)
        return refuse(archive, QStringLiteral("the journal of what it changes would be larger than %1 bytes")
                                   .arg(JournalCap));
    return true;
}

bool earlier(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Gives the journal `fd` a time in a later tick of the file system's clock
// than `staged`, when everything staged had last changed: the recovery then
// knows whatever has a change time no earlier than the journal's as made
// after it. A tick is a few milliseconds, a second where the file system
// keeps whole seconds; a clock that stands still gets no more than a few
// seconds, and the recovery refuses what it cannot tell.
void stampAfter(int fd, const struct timespec &staged)
{
    QElapsedTimer waited;
    waited.start();
    struct stat info;
    while (::fstat(fd, &info) == 0 && !earlier(staged, info.st_mtim) && waited.elapsed() < 3000) {
        const struct timespec pause = {0, 1000 * 1000};
        ::nanosleep(&pause, nullptr);
        if (::futimens(fd, nullptr) != 0)
            return;
    }
}

// Writes the journal into the aside folder being made and gives that folder
// its name: from this rename on, a kill is undone.
bool openAside(const QString &archive, const Unpacking &run, const Journal &journal)
{
    const Folder preparing = run.staging.child(QStringLiteral("replaced"), true);
    const QString path = preparing.pathOf(QStringLiteral("journal"));
    QString why;
    bool written = preparing.isOpen();
    // Made after the last entry was staged.
    struct stat made = {};
    if (written && ::fstat(preparing.fd(), &made) != 0) {
        written = false;
        why = failedAt(preparing.path());
    }
    if (written) {
        QFile file;
        written = create(preparing, QStringLiteral("journal"), file, why);
        if (written) {
            changing();
            written = FileWrite::writeAll(file, journal.text(), why);
            if (written && file.flush())
                stampAfter(file.handle(), made.st_ctim);
            if (written && !Files::sync(Synced::File, path, file.handle(), ::fsync)) {
                written = false;
                why = FileWrite::systemError(errno);
            }
        }
    } else {
        why = preparing.why();
    }
    // The journal whole and under its name on the disk before its folder
    // counts, and that folder's new name before anything in the folder moves.
    if (written && !preparing.sync()) {
        written = false;
        why = failedAt(preparing.path());
    }
    if (written && !move(run.staging, QStringLiteral("replaced"), run.beside, run.at.asideName)) {
        written = false;
        why = failedAt(run.at.aside());
    }
    if (written && !run.beside.sync()) {
        written = false;
        why = failedAt(run.at.beside);
        QString ignored;
        dropAside(run.at, run.beside, ignored);
    }
    return written || refuse(archive, QStringLiteral("cannot write %1 - %2").arg(path, why));
}

// Moves what is cleared aside, keeps a second name of each file replaced
// aside, renames the new files and folders in, and puts all of it on the
// disk before the commit; undoes it all when one cannot take its place.
bool place(const QString &archive, Unpacking &run, const QStringList &cleared, const QStringList &replaced,
           const Journal &journal)
{
    const Beside &at = run.at;
    bool placed = true;
    const auto failed = [&](const char *what, const QString &path, const QString &why) {
        qWarning().noquote() << "archive: could not" << what << path << "for" << archive << "-" << why;
        placed = false;
    };
    Walk old;
    // The folders of `relative` in the folder and aside, both open, or the failure logged.
    const auto folders = [&](const char *what, const QString &relative, Folder &from, Folder &to) {
        const QString parent = Split(relative).parent;
        if (!old.isOpen())
            old = Walk(run.beside.child(at.asideName).child(QStringLiteral("old"), true));
        from = run.root.below(parent);
        to = from.isOpen() ? old.below(parent, true) : from;
        if (!to.isOpen())
            failed(what, at.inFolder(relative), to.why());
        return to.isOpen();
    };
    Folder from, to;
    for (const QString &path : cleared) {
        if (!folders("clear", path, from, to))
            break;
        if (!move(from, Split(path).name, to, Split(path).name)) {
            failed("clear", at.inFolder(path), FileWrite::systemError(errno));
            break;
        }
        run.root.changed(path);
        old.changed(path);
    }
    for (int i = 0; placed && i < replaced.size(); ++i) {
        // A second name keeps the old file while rename(2) still replaces it
        // in one step; without hard links it moves aside.
        const QString name = Split(replaced.at(i)).name;
        if (folders("keep", replaced.at(i), from, to) && !link(from, name, to, name) && !move(from, name, to, name))
            failed("keep", at.inFolder(replaced.at(i)), FileWrite::systemError(errno));
        run.root.changed(replaced.at(i));
        old.changed(replaced.at(i));
    }
    const QSet<QString> replacing(replaced.cbegin(), replaced.cend());
    for (int i = 0; placed && i < journal.placed.size(); ++i) {
        const QString &path = journal.placed.at(i).path;
        const Split split(path);
        bool moved = false;
        // Only a file replaced has something to replace; a new name that
        // someone took since the plan looked stays theirs, and all is undone.
        const bool onlyNew = !replacing.contains(path);
        if (path == QLatin1String("."))
            moved = move(run.staging, QStringLiteral("files"), run.beside, at.name, true);
        else if ((from = run.files.below(split.parent)).isOpen() && (to = run.root.below(split.parent)).isOpen())
            moved = move(from, split.name, to, split.name, onlyNew);
        else
            errno = from.isOpen() ? to.errorNumber() : from.errorNumber();
        if (!moved)
            failed("place", at.inFolder(path), FileWrite::systemError(errno));
        run.files.changed(path);
        run.root.changed(path);
    }
    // Every entry has its place: a stop from here on leaves the folder as
    // the archive makes it, for the next start to finish where the files'
    // data is sure to reach the disk.
    QString error;
    bool marked = false;
    if (placed) {
        const Folder aside = run.beside.child(at.asideName);
        marked = aside.isOpen() && writeMark(aside, PlacedMark, placedMarkText(bootId()), error);
        if (!marked)
            qWarning().noquote() << "archive: could not mark the placing of" << archive << "as ended -"
                                 << (aside.isOpen() ? error : aside.why());
    }
    // Every file written, and every name given, is on the disk before the
    // commit counts on it: one sync of the file system they are all on (a
    // rename cannot cross file systems), which costs far less than a sync of
    // each file. Once it has begun, the unpacking commits.
    if (placed) {
        bool synced = false;
        {
            Leavable leavable(marked);
            Unstoppable unstoppable;
            synced = run.beside.syncFileSystem();
        }
        if (!synced) {
            failed("sync", at.beside, FileWrite::systemError(errno));
        } else if (marked) {
            Unstoppable unstoppable;
            const Folder aside = run.beside.child(at.asideName);
            if (!aside.isOpen() || !writeMark(aside, SyncedMark, QByteArrayLiteral("synced\n"), error))
                qWarning().noquote() << "archive: could not mark the sync of" << archive << "-"
                                     << (aside.isOpen() ? error : aside.why());
        }
    }
    // The commit: from here on the folder is as the archive makes it.
    if (placed && dropAside(at, run.beside, error))
        return true;
    if (placed) {
        if (run.beside.kindAt(at.asideName) != Kind::Folder) {
            qWarning().noquote() << "archive: unpacked" << archive << "but could not remove" << error;
            return true;
        }
        qWarning().noquote() << "archive: could not finish" << archive << "-" << error;
    }
    Settled settled;
    if (undoAndDrop(at, run.beside, settled, error)) {
        qWarning().noquote() << "archive: took back the unpacking of" << archive << "-" << at.root
                             << QStringLiteral("is as it was: took away %1, put back %2")
                                    .arg(settled.takenAway)
                                    .arg(settled.putBack);
    } else {
        // The staging folder stays with it: its files are the ones the
        // journal knows the unpacking's files by.
        qWarning().noquote() << "archive:" << at.root << "is not as it was: what could not be put back waits in"
                             << at.aside() << "-" << error;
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

void setSyncHook(std::function<int(Synced, const QString &)> hook)
{
    syncHook() = std::move(hook);
}

void setBootId(std::function<QByteArray()> bootId)
{
    bootIdSeam() = std::move(bootId);
}

bool recover(const QString &folder)
{
    QMutexLocker lock(&oneAtATime());
    QString why;
    const Beside at(folder);
    if (recoverLocked(at, why))
        return true;
    qWarning().noquote() << "archive: could not recover" << at.root << "-" << why;
    return false;
}

bool recoverBeforeWindow(const QString &folder, bool *toFinish)
{
    QMutexLocker lock(&oneAtATime());
    QString why;
    const Beside at(folder);
    Settled settled;
    const bool settledNow = settleLocked(at, true, settled, why);
    if (toFinish)
        *toFinish = settledNow && settled.way != Settled::Way::Nothing;
    if (!settledNow)
        qWarning().noquote() << "archive: could not recover" << at.root << "-" << why;
    return settledNow;
}

namespace {

// Heeds `stopping` on this thread while it lives.
struct Heeded
{
    explicit Heeded(const Stopping &given) { stopping() = &given; }
    ~Heeded() { stopping() = nullptr; }
    Heeded(const Heeded &) = delete;
    Heeded &operator=(const Heeded &) = delete;
};

} // namespace

bool finishRecovery(const QString &folder, const Stopping &given)
{
    QMutexLocker lock(&oneAtATime());
    const Heeded heeded(given);
    QString why;
    const Beside at(folder);
    try {
        if (finishLocked(at, true, why))
            return true;
    } catch (const Stopped &) {
        qWarning().noquote() << "archive: stopped finishing the interrupted unpacking into" << at.root
                             << "- the next start goes on with it";
        return false;
    }
    qWarning().noquote() << "archive: could not recover" << at.root << "-" << why;
    return false;
}

namespace {

bool unpackLocked(const QString &archive, const QString &folder, const std::function<QStringList()> &toClear,
                  const Limits &limits)
{
    Unpacking run(folder);
    QString why;
    if (!recoverLocked(run.at, why))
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
    if (!judge(archive, run, limits, *backend) || !openFolders(archive, run))
        return false;
    QStringList clearing, cleared, replaced;
    Journal journal;
    if (!stage(archive, run, *backend) || !judgeClearing(archive, run, toClear, clearing)
        || !plan(archive, run, clearing, cleared, replaced, journal) || !judgeJournal(archive, run, limits, journal)
        || !openAside(archive, run, journal)) {
        // Not while an aside folder waits: its journal knows the staged files.
        if (run.beside.kindAt(run.at.asideName) != Kind::Folder)
            run.beside.removeTree(run.at.stagingName);
        return false;
    }
    return place(archive, run, cleared, replaced, journal);
}

} // namespace

bool unpack(const QString &archive, const QString &folder, const std::function<QStringList()> &toClear,
            const Limits &limits, const Stopping &given)
{
    QMutexLocker lock(&oneAtATime());
    // Only this thread's unpacking heeds the flag, and only while it runs.
    const Heeded heeded(given);
    try {
        return unpackLocked(archive, folder, toClear, limits);
    } catch (const Stopped &) {
        qWarning().noquote() << "archive: stopped the unpacking of" << archive << "into" << folder
                             << "- the next start finishes what it left";
        return false;
    }
}

} // namespace Archive
