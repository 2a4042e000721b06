/*
 * Unpacks an archive into a folder so that the files appear by renames, addressing each file and
 * folder by its full path. The entries are checked and written to a staging folder beside the
 * target, then compared with what the target already holds to make a plan of what is replaced and
 * what is placed. That plan goes to disk as a journal before the first file in the target is
 * touched. Old files are then saved, staged ones moved in, the file system synced, and the
 * journal's folder renamed away as the commit. Each step relies on the one before, and the first
 * failure ends the run with false.
 */
#include "pathwalk.h"

#include "core/filewrite.h"
#include "platform/archive/archivebackend.h"
#include "platform/module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace PathWalk {

namespace {

// None means certainly absent and Unknown that the path could not be examined. The callers refuse
// to go on with Unknown, so a failed lstat is not mistaken for a free name.
enum class Kind { None, Folder, Link, Other, Unknown };

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

Kind kindOf(const struct stat &info)
{
    return S_ISLNK(info.st_mode) ? Kind::Link : S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
}

Kind kindAt(const QString &path)
{
    struct stat info;
    if (::lstat(encoded(path).constData(), &info) != 0)
        return errno == ENOENT ? Kind::None : Kind::Unknown;
    return kindOf(info);
}

// Opens folders only, because of O_DIRECTORY. An fsync of a folder makes the names in it durable,
// which a rename needs; syncfs covers the whole file system the folder is on.
bool syncPath(const QString &path, bool fileSystem)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = (fileSystem ? ::syncfs(fd) : ::fsync(fd)) == 0;
    ::close(fd);
    return synced;
}

// A path already gone counts as removed, and a link is unlinked, not followed. After a failure the
// remaining names are still tried, but the folder itself is then kept and the result is false.
bool removeTree(const QString &path)
{
    struct stat info;
    if (::lstat(encoded(path).constData(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(encoded(path).constData()) == 0;
    DIR *dir = ::opendir(encoded(path).constData());
    if (!dir)
        return false;
    // The names are gathered and the folder closed before anything is removed, so the listing does
    // not change while it is read and the recursion holds no open handle per level.
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << QFile::decodeName(name);
    }
    ::closedir(dir);
    bool whole = true;
    for (const QString &name : qAsConst(names))
        whole = removeTree(path + QLatin1Char('/') + name) && whole;
    return whole && ::rmdir(encoded(path).constData()) == 0;
}

bool move(const QString &from, const QString &to)
{
    return std::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

QString landing(const QString &root, const ArchiveBackend::Entry &entry)
{
    if (entry.name.isEmpty() || QDir::isAbsolutePath(entry.name))
        return QString();
    // cleanPath resolves ".." before the prefix is compared. With root /t/image, "../image2/x"
    // becomes /t/image2/x, which the slash after the root's name keeps out. An empty result means
    // refused.
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + entry.name);
    return path.startsWith(root + QLatin1Char('/')) ? path : QString();
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool writeEntry(ArchiveBackend &backend, int index, qint64 announced, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    QFile file;
    // Once QFile has taken the descriptor it closes it; if that open fails, it must be closed by
    // hand.
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    qint64 written = 0;
    QString error;
    const bool read = backend.extract(
        index,
        [&](const char *data, qint64 size) {
            // Checked before writing, so no more than the announced size reaches the disk: with 10
            // announced and 8 written, a block of 4 stops the extraction.
            if (written + size > announced || !FileWrite::writeAll(file, data, size, error))
                return false;
            written += size;
            return true;
        },
        error);
    // Closing flushes what QFile still buffers, so the error is read only afterwards. The size
    // comparison catches an entry that ended early.
    file.close();
    return read && file.error() == QFileDevice::NoError && written == announced;
}

// Walks down from the first level below the root. An absent level ends the search, as nothing can
// exist beneath it. A link or file where a folder is needed is in the way, and so is a folder
// where a file should land; an existing file at a file's own place is not, since it gets replaced.
bool inTheWay(const QString &root, const QString &path, bool directory)
{
    for (int slash = root.size(); slash >= 0;) {
        slash = path.indexOf(QLatin1Char('/'), slash + 1);
        const QString level = path.left(slash);
        const Kind kind = kindAt(level);
        if (kind == Kind::None)
            return false;
        if (kind == Kind::Unknown)
            return true;
        if (slash < 0 && !directory)
            return kind == Kind::Folder;
        if (kind != Kind::Folder)
            return true;
    }
    return false;
}

QByteArray journalLine(const char *what, const struct stat &info, bool timed, const QString &relative)
{
    QByteArray line = QByteArray(what) + ' ' + QByteArray::number(quint64(info.st_dev)) + ' '
                      + QByteArray::number(quint64(info.st_ino)) + ' ';
    if (timed)
        line += QByteArray::number(qint64(info.st_mtim.tv_sec)) + ' '
                + QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' ';
    // Percent-encoding leaves no space or line break in the name, so the fields stay separable by
    // spaces and each record keeps to one line.
    return line + encoded(relative).toPercentEncoding() + '\n';
}

} // namespace

bool unpack(const QString &archive, const QString &folder)
{
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString beside = QFileInfo(root).path();
    const QString name = QFileInfo(root).fileName();
    const QString staging = beside + QStringLiteral("/.") + name + QStringLiteral(".unpacking");
    const QString aside = beside + QStringLiteral("/.") + name + QStringLiteral(".replaced");
    const QString files = staging + QStringLiteral("/files");
    const QString preparing = staging + QStringLiteral("/replaced");
    const auto relative = [&](const QString &path) { return path == root ? QStringLiteral(".") : path.mid(root.size() + 1); };

    // A killed run's leftovers.
    if (kindAt(aside) != Kind::None || kindAt(staging) != Kind::None)
        return false;
    const QFileInfo packed(archive);
    if (!packed.isFile())
        return false;
    const auto factory = reinterpret_cast<ArchiveBackendFactory>(
        Module::resolve(QStringLiteral("quor_archive"), QUOR_ARCHIVE_BACKEND_FACTORY));
    std::unique_ptr<ArchiveBackend> backend(factory ? factory() : nullptr);
    QList<ArchiveBackend::Entry> entries;
    QString error;
    if (!backend || !backend->open(archive, 10000, entries, error))
        return false;
    QStringList targets;
    for (const ArchiveBackend::Entry &entry : qAsConst(entries)) {
        const QString target = landing(root, entry);
        // Depth counts levels below the root: "a/b.png" is 2, and 256 is still allowed. All
        // entries pass here before the first is staged, so one bad name refuses the whole archive.
        if (std::any_of(entry.name.cbegin(), entry.name.cend(), isControl) || target.isEmpty() || entry.link
            || target.count(QLatin1Char('/')) - root.count(QLatin1Char('/')) > 256)
            return false;
        targets << target;
    }
    if (!QFileInfo::exists(beside))
        QDir().mkpath(beside);
    const Kind rootKind = kindAt(root);
    if (rootKind != Kind::None && rootKind != Kind::Folder)
        return false;

    // Staging.
    const auto staged = [&](const QString &path) { return files + path.mid(root.size()); };
    // mkdir fails if the staging folder exists, where mkpath would accept it.
    if (::mkdir(encoded(staging).constData(), 0777) != 0 || !QDir().mkpath(files))
        return false;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).directory ? !QDir().mkpath(staged(targets.at(i)))
                                    : !writeEntry(*backend, i, entries.at(i).size, staged(targets.at(i))))
            return false;
    }

    // Judging and the plan.
    if (rootKind == Kind::Folder) {
        for (int i = 0; i < entries.size(); ++i)
            if (inTheWay(root, targets.at(i), entries.at(i).directory))
                return false;
    }
    QByteArray journal = "quor-unpacking 2\n";
    QByteArray placedLines;
    QStringList replaced, placed;
    QSet<QString> done;
    const auto placeWhole = [&](const QString &path) {
        done.insert(path);
        struct stat info;
        // The staged file is examined before its move because a rename keeps the inode, so the
        // record still fits it once placed.
        if (::lstat(encoded(staged(path)).constData(), &info) != 0)
            return false;
        placed << path;
        placedLines += journalLine("placed", info, true, relative(path));
        return true;
    };
    if (rootKind == Kind::None) {
        if (!placeWhole(root))
            return false;
    } else {
        for (int i = 0; i < entries.size(); ++i) {
            const QString &target = targets.at(i);
            for (int slash = root.size(); slash >= 0;) {
                slash = target.indexOf(QLatin1Char('/'), slash + 1);
                const QString level = target.left(slash);
                // Covered by an earlier entry: a folder placed whole brings its contents along,
                // and a repeated file name is planned once.
                if (done.contains(level))
                    break;
                struct stat info;
                const bool there = ::lstat(encoded(level).constData(), &info) == 0;
                if (!there && errno != ENOENT)
                    return false;
                // The topmost absent level moves in one rename. If a exists and a/b does not,
                // a/b/c.png plans only a/b.
                if (!there) {
                    if (!placeWhole(level))
                        return false;
                    break;
                }
                if (slash < 0 && !entries.at(i).directory) {
                    replaced << level;
                    journal += journalLine("saved", info, false, relative(level));
                    if (!placeWhole(level))
                        return false;
                }
            }
        }
    }
    journal += placedLines + "end\n";

    // The journal, on the disk under its aside name.
    if (!QDir().mkpath(preparing))
        return false;
    {
        QFile file(preparing + QStringLiteral("/journal"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !FileWrite::writeAll(file, journal, error)
            || !file.flush() || ::fsync(file.handle()) != 0)
            return false;
    }
    // The journal's folder takes its final name only when its contents are synced, and that name
    // is synced before any file of the target moves.
    if (!syncPath(preparing, false) || !move(preparing, aside) || !syncPath(beside, false))
        return false;

    // Placing, the sync and the commit.
    const QString old = aside + QStringLiteral("/old");
    for (const QString &path : qAsConst(replaced)) {
        const QString saved = old + path.mid(root.size());
        if (!QDir().mkpath(QFileInfo(saved).path()))
            return false;
        // A hard link saves the old file while its name stays in place until the new one is
        // renamed over it. Where linking fails, the file is moved instead.
        if (::link(encoded(path).constData(), encoded(saved).constData()) != 0 && !move(path, saved))
            return false;
    }
    for (const QString &path : qAsConst(placed))
        if (!move(staged(path), path))
            return false;
    // The staged files were not synced one by one; this single sync covers their data and the
    // renames, and must come before the commit.
    if (!syncPath(beside, true))
        return false;
    const QString bin = staging + QStringLiteral("/done");
    // Renaming the journal's folder into staging is the commit: the saved files go with it and are
    // deleted along with staging.
    if (kindAt(staging) != Kind::Folder || kindAt(bin) != Kind::None || !move(aside, bin) || !syncPath(beside, false))
        return false;
    return removeTree(staging);
}

} // namespace PathWalk
