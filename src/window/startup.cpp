#include "window/startup.h"

#include "core/barelog.h"
#include "core/catalogue.h"
#include "core/global.h"
#include "core/product.h"
#include "platform/archive/archive.h"
#include "platform/instancelock.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <limits>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One lock for the whole process: it serialises the open-write-close of the
// log file and guards the clock.
QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<QDateTime()> &logClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime nowLocked()
{
    const auto &clock = logClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

QString prefixFor(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("Debug:");
    case QtWarningMsg: return QStringLiteral("Warning:");
    case QtCriticalMsg: return QStringLiteral("Critical:");
    case QtFatalMsg: return QStringLiteral("Fatal:");
    case QtInfoMsg: break;
    }
    return QString();
}

} // namespace

void setLogClock(std::function<QDateTime()> clock)
{
    QMutexLocker locker(&logMutex());
    logClock() = std::move(clock);
}

QDateTime logClockNow()
{
    QMutexLocker locker(&logMutex());
    return nowLocked();
}

QString logFilePath(const QDateTime &now)
{
    return QStringLiteral("%1/xml/log(%2).txt").arg(dataPath, now.toString(QStringLiteral("yyyy-MM-dd-hh")));
}

QString logLine(QtMsgType type, const QMessageLogContext &context, const QString &message,
                const QDateTime &now)
{
    if (context.category && qstrcmp(context.category, BareLogCategory) == 0)
        return message;
    QString text = now.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz"));
    if (context.file)
        text += QStringLiteral(" [%1-->%2]").arg(QString::fromUtf8(context.file)).arg(context.line);
    text += QLatin1Char(' ') + message;
    return prefixFor(type) + QLatin1Char(' ') + text;
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker locker(&logMutex());
    if (dataPath.isEmpty())
        return;
    const QDateTime now = nowLocked();
    // A link planted at the log's name is not followed.
    const QByteArray path = QFile::encodeName(logFilePath(now));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const QByteArray line = (logLine(type, context, message, now) + QStringLiteral("\r\n")).toLocal8Bit();
    for (qint64 done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

void removeOldLogs()
{
    const QDir folder(dataPath + QStringLiteral("/xml"));
    if (dataPath.isEmpty() || !folder.exists())
        return;
    const QDate today = logClockNow().date();
    const QStringList names = folder.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!name.contains(QLatin1String("log")))
            continue;
        const int open = name.indexOf(QLatin1Char('('));
        // The date and at least one more character must follow the parenthesis.
        if (open < 0 || open + 11 >= name.size())
            continue;
        const QDate day = QDate::fromString(name.mid(open + 1, 10), QStringLiteral("yyyy-MM-dd"));
        const qint64 age = day.isValid() ? day.daysTo(today) : 0;
        if (age <= 7)
            continue;
        const QString path = folder.filePath(name);
        if (QFile::exists(path) && QFile::remove(path))
            qDebug().noquote() << QStringLiteral("已删除日志：%1").arg(name);
    }
}

QStringList finishInterruptedUnpackings()
{
    QStringList toFinish;
    if (dataPath.isEmpty())
        return toFinish;
    // A stopped unpacking leaves ".<folder>.unpacking" or ".<folder>.replaced"
    // beside its folder. Only the folders the program unpacks into are
    // finished: the catalogue's first (the device pictures' names come from
    // it), the carousel's, the drivers' and the update's, and then each
    // device's pictures. Whatever else has such a name is not the program's,
    // and stays. With nothing left over this is eight look-ups and one
    // listing.
    const auto leftOver = [](const QString &folder) {
        const QFileInfo info(folder);
        for (const QLatin1String &suffix : {QLatin1String(".unpacking"), QLatin1String(".replaced")}) {
            struct stat there;
            const QString path = info.path() + QStringLiteral("/.") + info.fileName() + suffix;
            if (::lstat(QFile::encodeName(path).constData(), &there) == 0 || errno != ENOENT)
                return true;
        }
        return false;
    };
    // What cannot be finished is logged, and waits for the folder's next unpacking.
    const auto settle = [&toFinish](const QString &folder) {
        // Said first: a judgement of a deep journal can take a while.
        qWarning().noquote() << "start: finishing the stopped unpacking into" << folder
                             << "- the sync and removing what it staged follow once the window is there";
        bool more = false;
        if (Archive::recoverBeforeWindow(folder, &more) && more)
            toFinish << folder;
    };
    const QString images = dataPath + QStringLiteral("/image");
    for (const QString &folder : {Catalogue::folder(), images, dataPath + QStringLiteral("/driver"),
                                  dataPath + QStringLiteral("/file")}) {
        if (leftOver(folder))
            settle(folder);
    }
    const QStringList names = QDir(images).entryList({QStringLiteral(".*.unpacking"), QStringLiteral(".*.replaced")},
                                                     QDir::AllEntries | QDir::Hidden | QDir::System);
    if (names.isEmpty())
        return toFinish;
    QSet<QString> devices;
    for (const QString &file : {QStringLiteral("/keyboard.tml"), QStringLiteral("/mouse.tml")}) {
        for (const Device &device : Catalogue::readDevices(Catalogue::folder() + file))
            devices.insert(device.name);
    }
    QSet<QString> folders;
    for (const QString &name : names) {
        const QString folder = name.mid(1, name.lastIndexOf(QLatin1Char('.')) - 1);
        if (devices.contains(folder))
            folders.insert(folder);
    }
    for (const QString &folder : qAsConst(folders))
        settle(images + QLatin1Char('/') + folder);
    return toFinish;
}

bool isFirstInstance()
{
    // Held until the process ends; the lock file goes with it.
    static std::unique_ptr<InstanceLock> held;
    if (held)
        return false;
    auto lock = std::make_unique<InstanceLock>(Product::InstanceName);
    if (lock->heldElsewhere())
        return false;
    held = std::move(lock);
    return true;
}

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(Product::OrganizationName);
    QCoreApplication::setApplicationName(Product::ApplicationName);
    QCoreApplication::setApplicationVersion(Product::version());
}

void disableBearerPolling()
{
    // The network module polls the configurations every 10 s on a thread of
    // its own as long as an access manager exists. An interval beyond any
    // session stops that; -1 would be logged as a bad timer at every start.
    if (qEnvironmentVariableIsEmpty("QT_BEARER_POLL_TIMEOUT"))
        qputenv("QT_BEARER_POLL_TIMEOUT", QByteArray::number(std::numeric_limits<int>::max()));
}

void disableToolkitScaling()
{
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    for (const char *name : {"QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR",
                             "QT_SCREEN_SCALE_FACTORS", "QT_DEVICE_PIXEL_RATIO"})
        qunsetenv(name);
}
