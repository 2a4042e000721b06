#include "manager/resourcesync.h"

#include "core/device.h"
#include "core/global.h"
#include "core/inifile.h"
#include "core/product.h"
#include "manager/filemanager.h"
#include "manager/modelrules.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QSettings>

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

QDateTime parseTime(const QString &text)
{
    return QDateTime::fromString(text.trimmed(), TimeFormat);
}

// An unreadable time is earlier than every readable one.
bool earlier(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid())
        return b.isValid();
    return b.isValid() && a < b;
}

QString configPath()
{
    return dataPath + QStringLiteral("/data/config.ini");
}

} // namespace

int ResourceSync::downloadPauseMs = 200;

ResourceSync ResourceSync::firmware(const QString &name, int kind, bool dongle)
{
    ResourceSync r;
    r.owner = name;
    r.fileName = QStringLiteral("%1_%2.bin").arg(name).arg(kind);
    r.serviceFolder = QStringLiteral("%1/bin").arg(name);
    r.localFolder = QStringLiteral("%1/bin").arg(dataPath);
    r.key = QStringLiteral("/bin/%1").arg(name);
    r.raiseToDefault = !dongle;
    return r;
}

ResourceSync ResourceSync::driver(const QString &name, bool dongle)
{
    ResourceSync r;
    r.owner = name;
    r.fileName = QStringLiteral("%1.zip").arg(name);
    r.serviceFolder = QStringLiteral("%1/driver").arg(name);
    r.localFolder = QStringLiteral("%1/driver").arg(dataPath);
    r.key = QStringLiteral("/driver/%1").arg(name);
    r.testLocalFile = false;
    r.raiseToDefault = !dongle;
    return r;
}

ResourceSync ResourceSync::picture(const QString &deviceName, const QString &picture, bool archive)
{
    ResourceSync r;
    r.owner = deviceName;
    r.fileName = picture + (archive ? QStringLiteral(".zip") : QStringLiteral(".png"));
    r.serviceFolder = QStringLiteral("%1/image").arg(deviceName);
    r.localFolder = QStringLiteral("%1/image/%2").arg(dataPath, deviceName);
    r.key = QStringLiteral("/image/%1").arg(picture);
    return r;
}

ResourceSync::Outcome ResourceSync::run(const QObject *context, const std::function<void(int)> &waitMs) const
{
    if (!context)
        return run(std::function<bool()>(), waitMs);
    QPointer<const QObject> guard(context);
    return run([guard] { return !guard.isNull(); }, waitMs);
}

ResourceSync::Outcome ResourceSync::run(const std::function<bool()> &stillWanted,
                                        const std::function<void(int)> &waitMs) const
{
    // Names from the catalogue or the device become paths and URLs.
    if (!isSafeName(owner) || !isSafeName(fileName)) {
        qWarning().noquote() << "resource sync: refused the name" << owner << fileName;
        return Refused;
    }
    if (!FileManager::canFetch())
        return Offline;
    const auto abandoned = [&stillWanted] { return stillWanted && !stillWanted(); };
    auto *files = new FileManager;
    const QByteArray answer = files->lastModified(serviceFolder + QLatin1Char('/') + fileName);
    if (abandoned()) {
        delete files;
        return Abandoned;
    }
    if (answer.contains("No such file")) {
        qDebug().noquote() << QStringLiteral("No such file:%1").arg(fileName);
        delete files;
        return NotOnService;
    }

    const QDateTime serverTime = parseTime(QString::fromUtf8(answer));
    const QDateTime defaultTime = parseTime(defaultFileTime);
    QDateTime storedTime = defaultTime;
    {
        QSettings config(configPath(), QSettings::IniFormat);
        if (config.contains(key)) {
            storedTime = parseTime(config.value(key).toString());
            if (raiseToDefault && earlier(storedTime, defaultTime))
                storedTime = defaultTime;
        }
    }
    const bool missing = testLocalFile && !QFile::exists(QStringLiteral("%1/%2").arg(localFolder, fileName));
    if (!missing && !earlier(storedTime, serverTime)) {
        delete files;
        return UpToDate;
    }

    if (waitMs)
        waitMs(downloadPauseMs);
    if (abandoned()) {
        delete files;
        return Abandoned;
    }
    files->setImageName(owner);
    QObject::connect(files, &FileManager::finished, files, &QObject::deleteLater);
    files->download(fileName, serviceFolder, localFolder);
    // Stored as the download starts; a lost image or picture is fetched
    // again by its local-file test.
    IniFile::setValue(configPath(), key, serverTime.isValid() ? serverTime.toString(TimeFormat) : QString());
    return Started;
}

QList<SyncedPicture> devicePictures(int deviceType, const Device &device)
{
    const QString base = deviceImageName(device.name, device.layoutVariant);
    QString full = base;
    const bool plain = deviceType == DeviceType::Keyboard && Product::PlainPicturePids.contains(device.pid);
    if (device.edition1 != 0 && !plain)
        full = QStringLiteral("%1_%2").arg(base).arg(device.edition1);

    QList<SyncedPicture> list = {{full, false}, {full + QStringLiteral("_in"), false},
                                 {base + QStringLiteral("_out"), false}};
    if (!modelRules(deviceType, device.model).extraPictures)
        return list;
    switch (deviceType) {
    case DeviceType::Keyboard:
        list << SyncedPicture{full + QStringLiteral("_tran"), false};
        break;
    case DeviceType::Mouse:
        list << SyncedPicture{full + QStringLiteral("_tran"), false}
             << SyncedPicture{base + QStringLiteral("_tran2"), false}
             << SyncedPicture{base + QStringLiteral("_button"), true}
             << SyncedPicture{base + QStringLiteral("_line"), true};
        break;
    case DeviceType::Handset:
        list << SyncedPicture{full + QStringLiteral("_tran"), false}
             << SyncedPicture{base + QStringLiteral("_button"), true};
        break;
    default:
        break;
    }
    return list;
}
