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
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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

std::function<void()> &stepHook()
{
    static std::function<void()> hook;
    return hook;
}

// Called before every change on disk, where a test may stop the unpacking.
void changing()
{
    if (stepHook())
        stepHook()();
}

bool makePath(const QString &path)
{
    changing();
    return QDir().mkpath(path);
}

bool removeTree(const QString &path)
{
    changing();
    return QDir(path).removeRecursively();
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
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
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

enum class Kind { None, Folder, Link, Other };

// What is at `path`, links not followed.
Kind kindAt(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::None;
    return S_ISLNK(info.st_mode) ? Kind::Link : S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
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
        if (slash < 0 && !directory)
            return kind == Kind::Folder ? QStringLiteral("%1 is a folder").arg(level) : QString();
        if (kind == Kind::Link)
            return QStringLiteral("%1 is a link").arg(level);
        if (kind == Kind::Other)
            return QStringLiteral("%1 is not a folder").arg(level);
    }
    return QString();
}

// Puts the old version waiting at `saved` back at `path`, winning over what a
// killed unpacking put there. One rename per entry, a folder's entries one by
// one where a folder of that name stands again: a kill at any moment leaves
// each entry aside or in place, and doing it again finishes the job.
bool putBack(const QString &saved, const QString &path, QString &error)
{
    const Kind old = kindAt(saved);
    const Kind now = kindAt(path);
    const auto failed = [&](const QString &what) {
        error = QStringLiteral("%1: %2").arg(what, FileWrite::systemError(errno));
        return false;
    };
    if (old == Kind::Folder && now == Kind::Folder) {
        const QStringList names =
            QDir(saved).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            if (!putBack(saved + QLatin1Char('/') + name, path + QLatin1Char('/') + name, error))
                return false;
        }
        changing();
        return ::rmdir(QFile::encodeName(saved).constData()) == 0 || failed(saved);
    }
    if (now == Kind::Folder) {
        if (!removeTree(path))
            return failed(path);
    } else if (now != Kind::None && old == Kind::Folder) {
        changing();
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            return failed(path);
    } else if (now != Kind::None) {
        // Killed between giving the old file its second name and replacing it:
        // both names are the old file, and rename(2) would leave both.
        struct stat here, there;
        if (::lstat(QFile::encodeName(saved).constData(), &there) == 0
            && ::lstat(QFile::encodeName(path).constData(), &here) == 0 && here.st_dev == there.st_dev
            && here.st_ino == there.st_ino) {
            changing();
            return ::unlink(QFile::encodeName(saved).constData()) == 0 || failed(saved);
        }
    }
    return move(saved, path) || failed(saved);
}

// The entries taking their places, each step noted so that a failure part-way
// can be undone: what was cleared and the files replaced, which wait aside
// until the whole archive is in, the folders made and the files placed.
class Placement
{
public:
    Placement(const QString &root, const QString &aside)
        : root(root)
        , aside(aside)
    {
    }

    // Moves `path` (below the folder) aside, with everything below it.
    bool clear(const QString &path)
    {
        const QString saved = aside + path.mid(root.size());
        if (!makePath(QFileInfo(saved).path()) || !move(path, saved))
            return fail();
        steps.append({path, saved, false});
        return true;
    }

    // Makes `path` and whatever levels above it are missing.
    bool makeFolder(const QString &path)
    {
        QStringList missing;
        for (QString level = path; !QFileInfo(level).isDir(); level = QFileInfo(level).path()) {
            if (QFileInfo(level).isRoot())
                return false;
            missing.prepend(level);
        }
        for (const QString &level : qAsConst(missing)) {
            changing();
            if (::mkdir(QFile::encodeName(level).constData(), 0777) != 0)
                return fail();
            steps.append({level, QString(), true});
        }
        return true;
    }

    // Renames the staged file onto `target`.
    bool placeFile(const QString &staged, const QString &target)
    {
        if (!makeFolder(QFileInfo(target).path()))
            return false;
        const QByteArray to = QFile::encodeName(target);
        QString saved;
        struct stat old;
        if (::lstat(to.constData(), &old) == 0) {
            if (S_ISDIR(old.st_mode)) {
                errno = EISDIR;
                return fail();
            }
            saved = aside + target.mid(root.size());
            if (!makePath(QFileInfo(saved).path()))
                return fail();
            // A second name keeps the old file while rename(2) still replaces
            // it in one step; without hard links it moves aside.
            changing();
            if (::link(to.constData(), QFile::encodeName(saved).constData()) != 0 && !move(target, saved))
                return fail();
        }
        if (!move(staged, target)) {
            fail();
            struct stat now;
            if (!saved.isEmpty() && ::lstat(to.constData(), &now) != 0)
                move(saved, target);
            return false;
        }
        steps.append({target, saved, false});
        return true;
    }

    // Takes back every step, the last first. False when some could not be:
    // what they kept stays aside.
    bool undo()
    {
        bool whole = true;
        for (int i = steps.size() - 1; i >= 0; --i) {
            const Step &step = steps.at(i);
            const QByteArray path = QFile::encodeName(step.path);
            if (step.folder || step.saved.isEmpty())
                changing();
            const bool undone = step.folder            ? ::rmdir(path.constData()) == 0
                                : step.saved.isEmpty() ? ::unlink(path.constData()) == 0
                                                       : move(step.saved, step.path);
            if (!undone) {
                qWarning().noquote() << "archive: could not take back" << step.path << "-"
                                     << FileWrite::systemError(errno);
                whole = false;
            }
        }
        steps.clear();
        return whole;
    }

    QString error;

private:
    struct Step
    {
        QString path;
        QString saved;   // where what was there waits; empty when there was nothing
        bool folder;
    };

    bool fail()
    {
        error = FileWrite::systemError(errno);
        return false;
    }

    QString root;
    QString aside;
    QVector<Step> steps;
};

} // namespace

void setBackendFactory(std::function<ArchiveBackend *()> factory)
{
    testFactory() = std::move(factory);
}

void setRenameFault(std::function<int(const QString &, const QString &)> fault)
{
    renameFault() = std::move(fault);
}

void setStepHook(std::function<void()> hook)
{
    stepHook() = std::move(hook);
}

namespace {

QMutex &oneAtATime()
{
    static QMutex one;
    return one;
}

// The two names an unpacking keeps beside its folder, so that clearing the
// folder leaves them alone.
struct Beside
{
    explicit Beside(const QString &folder)
        : root(QDir::cleanPath(QDir(folder).absolutePath()))
    {
        const QString prefix = QFileInfo(root).path() + QStringLiteral("/.") + QFileInfo(root).fileName();
        staging = prefix + QStringLiteral(".unpacking");
        aside = prefix + QStringLiteral(".replaced");
    }
    QString root;
    QString staging;   // the entries as they are written
    QString aside;     // what the unpacking replaces, until every entry is in
};

// A kill (a crash, a power cut) may have stopped an earlier unpacking
// half-way: the old versions it set aside come back in place of its new ones,
// so that the next one starts from the folder as it was before.
bool recoverLocked(const Beside &at, QString &why)
{
    const QString &root = at.root;
    const QString &aside = at.aside;
    if (kindAt(aside) == Kind::Folder) {
        const QStringList names =
            QDir(aside).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString error;
        bool back = true;
        if (!names.isEmpty() && !QFileInfo(root).isDir()) {
            changing();
            back = ::mkdir(QFile::encodeName(root).constData(), 0777) == 0;
            if (!back)
                error = QStringLiteral("%1: %2").arg(root, FileWrite::systemError(errno));
        }
        for (int i = 0; back && i < names.size(); ++i)
            back = putBack(aside + QLatin1Char('/') + names.at(i), root + QLatin1Char('/') + names.at(i), error);
        if (back) {
            changing();
            back = ::rmdir(QFile::encodeName(aside).constData()) == 0;
            if (!back)
                error = QStringLiteral("%1: %2").arg(aside, FileWrite::systemError(errno));
        }
        if (!back) {
            why = QStringLiteral("%1 holds what an earlier unpacking set aside, and it cannot be put back - %2")
                      .arg(aside, error);
            return false;
        }
        if (!names.isEmpty())
            qWarning().noquote() << "archive: put back in" << root << "what an interrupted unpacking had set aside";
    }
    if (kindAt(at.staging) == Kind::Folder)
        removeTree(at.staging);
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

// Writes every entry below `staging`.
bool stage(const QString &archive, const QString &root, const QString &staging, ArchiveBackend &backend,
           const QList<ArchiveBackend::Entry> &entries, const QStringList &targets)
{
    QString error;
    const auto staged = [&](int i) { return staging + targets.at(i).mid(root.size()); };
    bool written = makePath(staging) || refuse(archive, QStringLiteral("cannot make the folder %1").arg(staging));
    for (int i = 0; written && i < entries.size(); ++i) {
        changing();
        if (entries.at(i).directory)
            written = QDir().mkpath(staged(i))
                   || refuse(archive, QStringLiteral("the entry %1: cannot make the folder").arg(entries.at(i).name));
        else if (!writeEntry(backend, i, entries.at(i).size, staged(i), error))
            written = refuse(archive, QStringLiteral("the entry %1: %2").arg(entries.at(i).name, error));
    }
    return written;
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

// Clears what goes and renames every staged entry onto its place; takes it
// all back when one cannot take its place.
bool place(const QString &archive, const Beside &at, const QList<ArchiveBackend::Entry> &entries,
           const QStringList &targets, const QStringList &clearing)
{
    const QString &root = at.root;
    const QString &aside = at.aside;
    const auto staged = [&](int i) { return at.staging + targets.at(i).mid(root.size()); };
    Placement placement(root, aside);
    bool placed = true;
    bool moved = false;
    for (int i = 0; placed && i < clearing.size(); ++i) {
        if (kindAt(clearing.at(i)) == Kind::None)
            continue;   // gone already, or with a folder above it
        placed = placement.clear(clearing.at(i));
        if (placed)
            moved = true;
        else
            qWarning().noquote() << "archive: could not clear" << clearing.at(i) << "for" << archive << "-"
                                 << placement.error;
    }
    if (placed && !placement.makeFolder(root)) {
        placed = false;
        qWarning().noquote() << "archive: could not make" << root << "for" << archive << "-" << placement.error;
    }
    QSet<QString> done;
    for (int i = 0; placed && i < entries.size(); ++i) {
        const QString &target = targets.at(i);
        if (done.contains(target))
            continue;   // a name stored twice: the later copy was staged
        done.insert(target);
        placed = entries.at(i).directory ? placement.makeFolder(target) : placement.placeFile(staged(i), target);
        if (!placed)
            qWarning().noquote() << "archive: could not place" << target << "from" << archive << "-"
                                 << placement.error;
    }
    bool tidy = true;
    if (!placed) {
        tidy = placement.undo();
        const QString restored = moved ? QStringLiteral(", what was cleared from it put back") : QString();
        if (tidy)
            qWarning().noquote() << "archive: took back the unpacking of" << archive << "-"
                                 << root + QStringLiteral(" is as it was") + restored;
        else
            qWarning().noquote() << "archive:" << root << "is not as it was: what could not be put back waits in"
                                 << aside;
    }
    removeTree(at.staging);
    // What waited aside goes in one rename, so that a kill while it is
    // removed cannot bring a part of it back.
    if (tidy && kindAt(aside) != Kind::None) {
        if (move(aside, at.staging))
            removeTree(at.staging);
        else
            removeTree(aside);
    }
    return placed;
}

} // namespace

bool recover(const QString &folder)
{
    QMutexLocker lock(&oneAtATime());
    QString why;
    if (recoverLocked(Beside(folder), why))
        return true;
    qWarning().noquote() << "archive:" << why;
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
    QStringList clearing;
    if (!stage(archive, at.root, at.staging, *backend, entries, targets)
        || !judgeClearing(archive, at.root, entries, targets, toClear, clearing)) {
        removeTree(at.staging);
        return false;
    }
    return place(archive, at, entries, targets, clearing);
}

} // namespace Archive
