/*
 * Reads this process's figures from /proc and changes its file size limit for the lifetime of an
 * object, putting back the old limit and signal handler afterwards.
 */
#include "processlimits.h"

#include <QFile>

#include <csignal>
#include <sys/resource.h>

namespace QuorTest {

namespace {

// The value of `key` ("VmHWM:", "wchar:") in a /proc file, in its unit.
qint64 procValue(const char *path, const QByteArray &key)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // "VmHWM:   2048 kB" gives 2048: the unit after the number is cut off.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    savedCurrent = limit.rlim_cur;
    // Ignored before the limit drops, since SIGXFSZ by default ends the process.
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    handlerSaved = true;
    limit.rlim_cur = rlim_t(bytes);
    set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (set) {
        struct rlimit limit;
        // Read again so that only the soft limit changes; the handler comes back after the limit
        // is lifted.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(savedCurrent);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (handlerSaved)
        std::signal(SIGXFSZ, savedHandler);
}

void resetPeakMemory()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

qint64 peakMemoryBytes()
{
    const qint64 kib = procValue("/proc/self/status", "VmHWM:");
    // 2048 KiB become 2097152 bytes; the -1 for unknown is not scaled.
    return kib < 0 ? -1 : kib * 1024;
}

qint64 bytesWritten()
{
    return procValue("/proc/self/io", "wchar:");
}

} // namespace QuorTest
