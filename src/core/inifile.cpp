#include "core/inifile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace IniFile {

namespace {

// Holds the folder's lock: one writer at a time, across threads and
// processes. The kernel lets go of it when its holder dies, so a kill leaves
// no lock behind.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder)
        : fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        while (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd);
                fd = -1;
            }
        }
    }
    ~FolderLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool held() const { return fd >= 0; }

private:
    int fd;
};

// The temporary files of a write ("<.name>.XXXXXX", and the lock and
// temporary QSettings adds to it) that a killed writer left behind.
void removeLeftovers(const QFileInfo &info)
{
    QDir folder(info.absolutePath());
    const QStringList left = folder.entryList({QStringLiteral(".%1.*").arg(info.fileName())},
                                              QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : left) {
        if (folder.remove(name))
            qDebug().noquote() << "settings: removed" << name << "left by an earlier write";
    }
}

} // namespace

bool setValue(const QString &path, const QString &key, const QVariant &value)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    // Under the lock no other write is under way, so whatever temporary file
    // is there was left by a writer that died.
    const FolderLock lock(info.absolutePath());
    if (lock.held())
        removeLeftovers(info);
    QTemporaryFile next(info.absolutePath() + QStringLiteral("/.%1.XXXXXX").arg(info.fileName()));
    QString failure;
    if (!next.open()) {
        failure = next.errorString();
    } else {
        QFile old(path);
        if (old.exists()) {
            if (!old.open(QIODevice::ReadOnly)) {
                failure = old.errorString();
            } else {
                const QByteArray content = old.readAll();
                if (next.write(content) != content.size() || !next.flush())
                    failure = next.errorString();
            }
        }
        next.close();
    }
    if (failure.isEmpty()) {
        QSettings settings(next.fileName(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            failure = QStringLiteral("not written");
    }
    // Read back: a write cut short can still report no error.
    if (failure.isEmpty() && QSettings(next.fileName(), QSettings::IniFormat).value(key) != value)
        failure = QStringLiteral("not written whole");
    // QSettings caches a file by size and modification time; a new file of the
    // same size stamped within the same clock tick would read as unchanged.
    if (failure.isEmpty()) {
        const QDateTime before = QFileInfo(path).lastModified();
        QFile stamped(next.fileName());
        if (before.isValid() && QFileInfo(stamped).lastModified() <= before && stamped.open(QIODevice::ReadOnly))
            stamped.setFileTime(before.addMSecs(1), QFileDevice::FileModificationTime);
    }
    if (failure.isEmpty() && std::rename(QFile::encodeName(next.fileName()).constData(),
                                         QFile::encodeName(path).constData()) != 0)
        failure = QStringLiteral("not renamed");
    if (!failure.isEmpty()) {
        qWarning().noquote() << "settings not saved:" << path << failure;
        return false;
    }
    next.setAutoRemove(false);
    return true;
}

} // namespace IniFile
