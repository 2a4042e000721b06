#include "core/filewrite.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace FileWrite {

namespace {

bool isLeftover(const QString &entry, const QString &name, Temporaries temporaries)
{
    if (temporaries == Temporaries::Hidden)
        return entry.startsWith(QLatin1Char('.') + name + QLatin1Char('.'));
    const QString prefix = name + QLatin1Char('.');
    if (entry.size() != prefix.size() + 6 || !entry.startsWith(prefix))
        return false;
    for (int i = prefix.size(); i < entry.size(); ++i) {
        const ushort c = entry.at(i).unicode();
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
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

Turn::Turn(const QString &path, Temporaries temporaries)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return;
    QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (isLeftover(entry, info.fileName(), temporaries) && dir.remove(entry))
            qDebug().noquote() << "settings: removed" << entry << "left by an earlier write";
    }
}

Turn::~Turn()
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace FileWrite
