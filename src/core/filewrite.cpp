#include "core/filewrite.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileWrite {

namespace {

const QLatin1String Mark(".quor-save.");
// The temporary file's random part, and the letters of the one QSaveFile
// (under QSettings) makes beside the INI writer's temporary file.
const char RandomCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const char SaveFileLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int RandomLength = 6;
const QLatin1String LockSuffix(".lock");
// The longest a name gets past the prefix: the random part and QSaveFile's
// "." and six letters (QSettings' ".lock" is shorter).
constexpr int LongestAddition = RandomLength + 1 + RandomLength;

// The longest name, in bytes, the folder's file system takes.
int nameLimit(const QString &folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 && limit < INT_MAX ? int(limit) : NAME_MAX;
}

bool randomPart(const QStringRef &text, const char *characters)
{
    if (text.size() != RandomLength)
        return false;
    for (const QChar c : text) {
        if (c.unicode() > 127 || !std::strchr(characters, char(c.unicode())))
            return false;
    }
    return true;
}

// Exactly a name a write with this prefix makes: the temporary file, or, for
// the INI writer, QSettings' lock or own temporary file on it. Only there: a
// user's ".<name>.quor-save.abcdef.backup" beside an export is no leftover.
bool isLeftover(const QString &entry, const QString &prefix, bool settings)
{
    if (!entry.startsWith(prefix))
        return false;
    const QStringRef rest = entry.midRef(prefix.size());
    if (!randomPart(rest.left(RandomLength), RandomCharacters))
        return false;
    const QStringRef added = rest.mid(RandomLength);
    return added.isEmpty()
           || (settings
               && (added == LockSuffix
                   || (added.startsWith(QLatin1Char('.')) && randomPart(added.mid(1), SaveFileLetters))));
}

// Where QSaveFile, which the writers used before, puts a file named through a
// symbolic link: at the end of the chain, unless it is too long to follow.
QString followedLinks(const QString &path)
{
    QFileInfo info(path);
    int depth = 128;
    while (--depth && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

// Waits for the folder's lock; -1 when the folder cannot be opened.
int lockedFolder(const QString &folder)
{
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            fd = -1;
        }
    }
    return fd;
}

void removeLeftovers(const QString &folder, const QString &fileName, bool settings)
{
    const QString prefix = temporaryPrefix(folder, fileName);
    QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (isLeftover(entry, prefix, settings) && dir.remove(entry))
            qDebug().noquote() << "file write: removed" << entry << "left by an earlier write";
    }
}

} // namespace

QString systemError(int error)
{
    return qt_error_string(error);
}

bool writeAll(QFileDevice &file, const char *data, qint64 size, QString &why)
{
    if (!file.isOpen() || !file.flush()) {
        why = file.errorString();
        return false;
    }
    const int fd = file.handle();
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            why = systemError(errno);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

QString temporaryPrefix(const QString &folder, const QString &fileName)
{
    const QString whole = QLatin1Char('.') + fileName + Mark;
    const int room = nameLimit(folder) - LongestAddition;
    const QByteArray wholeBytes = QFile::encodeName(whole);
    if (wholeBytes.size() <= room)
        return whole;
    // The start of the name, a hash of all of it, so that the next write of
    // the same file finds what this one leaves, and the mark.
    const QByteArray name = QFile::encodeName(fileName);
    const QByteArray hash = QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(8);
    const int fixed = int(wholeBytes.size() - name.size()) + 1 + hash.size();
    int keep = qBound(0, room - fixed, name.size());
    // Never in the middle of a character.
    while (keep > 0 && keep < name.size() && (uchar(name.at(keep)) & 0xC0) == 0x80)
        --keep;
    return QFile::decodeName('.' + name.left(keep) + '~' + hash + Mark.latin1());
}

Replacement::Replacement(const QString &path, Writer writer)
    : path(path)
    , writer(writer)
{
}

Replacement::~Replacement()
{
    if (!temporaryName.isEmpty()) {
        temporary.close();
        ::unlink(QFile::encodeName(temporaryName).constData());
    }
    if (folder >= 0)
        ::close(folder);
}

bool Replacement::fail(int error)
{
    why = systemError(error);
    return false;
}

bool Replacement::open()
{
    path = followedLinks(path);
    const QByteArray target = QFile::encodeName(path);
    struct stat old;
    const bool replacing = ::stat(target.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    if (replacing && ::access(target.constData(), W_OK) != 0)
        return fail(errno);

    const QFileInfo info(path);
    // Without the lock (no such folder) nothing is removed, and creating the
    // temporary file says what is wrong.
    folder = lockedFolder(info.absolutePath());
    if (folder >= 0)
        removeLeftovers(info.absolutePath(), info.fileName(), writer == Writer::Settings);

    const QString stem = info.absolutePath() + QLatin1Char('/') + temporaryPrefix(info.absolutePath(), info.fileName());
    QString name;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        name = stem;
        for (int i = 0; i < RandomLength; ++i)
            name += QLatin1Char(
                RandomCharacters[QRandomGenerator::global()->bounded(int(sizeof RandomCharacters) - 1)]);
        // Private until it has the old file's permissions; a new file gets
        // what the umask leaves of 0666.
        fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    replacing ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(errno);
    temporaryName = name;
    // Where the file system has no modes to set, it keeps its own, as with QSaveFile.
    if (replacing)
        ::fchmod(fd, old.st_mode & 0777);
    temporary.setFileName(name);
    if (!temporary.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why = temporary.errorString();
        return false;
    }
    return true;
}

bool Replacement::commit()
{
    if (temporaryName.isEmpty())
        return false;
    if (temporary.isOpen()) {
        bool ok = temporary.flush();
        if (!ok)
            why = temporary.errorString();
        // On disk before it takes the file's name.
        else if (::fsync(temporary.handle()) != 0)
            ok = fail(errno);
        temporary.close();
        if (ok && temporary.error() != QFileDevice::NoError) {
            ok = false;
            why = temporary.errorString();
        }
        if (!ok)
            return false;
    }
    // rename(2) replaces the old file in one step; QFile::rename would not.
    if (std::rename(QFile::encodeName(temporaryName).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(errno);
    temporaryName.clear();
    return true;
}

bool replace(const QString &path, const QByteArray &data, QString &why)
{
    Replacement file(path);
    const bool done = file.open() && writeAll(file.file(), data, why) && file.commit();
    if (!done && why.isEmpty())
        why = file.failure();
    return done;
}

} // namespace FileWrite
