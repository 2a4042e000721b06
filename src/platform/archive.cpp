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

bool refuse(const QString &archive, const QString &why)
{
    qWarning().noquote() << "archive: refused the archive" << archive << "-" << why;
    return false;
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

// What blocks an entry from taking its place at `target` below `root`: a
// file (or a link that leads to no folder) where a folder must be, or a
// folder where a file would go. Empty when nothing does.
QString inTheWay(const QString &root, const QString &target, bool directory)
{
    const auto blocks = [](const QString &path) {
        const QFileInfo info(path);
        return (info.exists() || info.isSymLink()) && !info.isDir();
    };
    for (int slash = target.indexOf(QLatin1Char('/'), root.size() + 1); slash > 0;
         slash = target.indexOf(QLatin1Char('/'), slash + 1)) {
        if (blocks(target.left(slash)))
            return QStringLiteral("%1 is not a folder").arg(target.left(slash));
    }
    if (directory ? blocks(target) : QFileInfo(target).isDir())
        return QStringLiteral("%1 is %2").arg(target, directory ? QStringLiteral("not a folder")
                                                                : QStringLiteral("a folder"));
    return QString();
}

// The entries taking their places, each step noted so that a failure part-way
// can be undone: the folders made, and the files placed with where the files
// they replaced wait until the whole archive is in.
class Placement
{
public:
    explicit Placement(const QString &aside)
        : aside(aside)
    {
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
            if (::mkdir(QFile::encodeName(level).constData(), 0777) != 0) {
                error = FileWrite::systemError(errno);
                return false;
            }
            steps.append({level, QString(), true});
        }
        return true;
    }

    // Renames the staged file onto `target` (`relative` below the folder).
    bool placeFile(const QString &staged, const QString &target, const QString &relative)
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
            saved = aside + relative;
            if (!QDir().mkpath(QFileInfo(saved).path()))
                return fail();
            // A second name keeps the old file while rename(2) still replaces
            // it in one step; without hard links it moves aside.
            const QByteArray keep = QFile::encodeName(saved);
            if (::link(to.constData(), keep.constData()) != 0 && ::rename(to.constData(), keep.constData()) != 0)
                return fail();
        }
        if (std::rename(QFile::encodeName(staged).constData(), to.constData()) != 0) {
            fail();
            struct stat now;
            if (!saved.isEmpty() && ::lstat(to.constData(), &now) != 0)
                std::rename(QFile::encodeName(saved).constData(), to.constData());
            return false;
        }
        steps.append({target, saved, false});
        return true;
    }

    // Takes back every step, the last first: the folder is as it was.
    void undo()
    {
        for (int i = steps.size() - 1; i >= 0; --i) {
            const Step &step = steps.at(i);
            const QByteArray path = QFile::encodeName(step.path);
            const bool undone = step.folder            ? ::rmdir(path.constData()) == 0
                                : step.saved.isEmpty() ? ::unlink(path.constData()) == 0
                                                       : std::rename(QFile::encodeName(step.saved).constData(),
                                                                     path.constData()) == 0;
            if (!undone)
                qWarning().noquote() << "archive: could not take back" << step.path << "-"
                                     << FileWrite::systemError(errno);
        }
        steps.clear();
    }

    QString error;

private:
    struct Step
    {
        QString path;
        QString saved;   // where the file it replaced waits; empty when there was none
        bool folder;
    };

    bool fail()
    {
        error = FileWrite::systemError(errno);
        return false;
    }

    QString aside;
    QVector<Step> steps;
};

} // namespace

void setBackendFactory(std::function<ArchiveBackend *()> factory)
{
    testFactory() = std::move(factory);
}

bool unpack(const QString &archive, const QString &folder, const std::function<void()> &beforePlacing,
            const Limits &limits)
{
    static QMutex one;
    QMutexLocker lock(&one);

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
    QString error;
    if (!backend->open(archive, limits.entries, entries, error))
        return refuse(archive, error);

    // Everything is judged before a byte is written.
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList targets;
    qint64 total = 0;
    for (const ArchiveBackend::Entry &entry : qAsConst(entries)) {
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

    // Beside the folder, so that clearing the folder leaves it alone; what a
    // killed run left there goes first.
    const QString beside = QFileInfo(root).path() + QStringLiteral("/.") + QFileInfo(root).fileName();
    const QString staging = beside + QStringLiteral(".unpacking");
    const QString aside = beside + QStringLiteral(".replaced");
    QDir(staging).removeRecursively();
    QDir(aside).removeRecursively();
    const auto staged = [&](int i) { return staging + targets.at(i).mid(root.size()); };
    bool written = QDir().mkpath(staging);
    for (int i = 0; written && i < entries.size(); ++i) {
        if (entries.at(i).directory)
            written = QDir().mkpath(staged(i));
        else if (!writeEntry(*backend, i, entries.at(i).size, staged(i), error))
            written = refuse(archive, QStringLiteral("the entry %1: %2").arg(entries.at(i).name, error));
    }
    // An entry whose place the folder holds in another form (a file where it
    // needs a folder, a folder where it puts a file) could not take it.
    const QFileInfo rootInfo(root);
    if (written && (rootInfo.exists() || rootInfo.isSymLink()) && !rootInfo.isDir())
        written = refuse(archive, QStringLiteral("%1 is not a folder").arg(root));
    for (int i = 0; written && i < entries.size(); ++i) {
        const QString blocked = inTheWay(root, targets.at(i), entries.at(i).directory);
        if (!blocked.isEmpty())
            written = refuse(archive, QStringLiteral("the entry %1: %2").arg(entries.at(i).name, blocked));
    }
    if (!written) {
        QDir(staging).removeRecursively();
        return false;
    }

    if (beforePlacing)
        beforePlacing();
    Placement placement(aside);
    bool placed = placement.makeFolder(root);
    QSet<QString> done;
    for (int i = 0; placed && i < entries.size(); ++i) {
        const QString &target = targets.at(i);
        if (done.contains(target))
            continue;   // a name stored twice: the later copy was staged
        done.insert(target);
        placed = entries.at(i).directory ? placement.makeFolder(target)
                                         : placement.placeFile(staged(i), target, target.mid(root.size()));
        if (!placed)
            qWarning().noquote() << "archive: could not place" << target << "from" << archive << "-"
                                 << placement.error << "- the folder is left as it was";
    }
    if (!placed)
        placement.undo();
    QDir(staging).removeRecursively();
    QDir(aside).removeRecursively();
    return placed;
}

} // namespace Archive
