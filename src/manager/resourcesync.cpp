/*
 * Decides whether a file kept here is older than the one on the web service and, if so, starts a
 * download that carries the service's time. A ResourceSync passes refusal(), asks for the file's
 * date, hands the answer to decide() and reaches startDownload() only when the decision is
 * Started. run() walks this path in one function, while the enqueue() functions walk it as nested
 * callbacks on the ResourceQueue. What links one check to the next is the time stored under each
 * key in the config file, which this code reads itself but leaves to FileManager to store.
 */
#include "manager/resourcesync.h"

#include "core/catalogue.h"
#include "core/device.h"
#include "core/global.h"
#include "core/product.h"
#include "manager/filemanager.h"
#include "manager/modelrules.h"
#include "manager/resourcequeue.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QSettings>

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

// Text that does not match TimeFormat in full, empty text included, gives an invalid QDateTime,
// which earlier() then ranks.
QDateTime parseTime(const QString &text)
{
    return QDateTime::fromString(text.trimmed(), TimeFormat);
}

// An unreadable time is earlier than every readable one.
bool earlier(const QDateTime &a, const QDateTime &b)
{
    // Two unreadable times count as equal, so neither is earlier: decide() then finds nothing
    // newer on the service.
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
    // The name "abc" with kind 3 gives "abc_3.bin".
    r.fileName = QStringLiteral("%1_%2.bin").arg(name).arg(kind);
    r.serviceFolder = QStringLiteral("%1/bin").arg(name);
    r.localFolder = QStringLiteral("%1/bin").arg(dataPath);
    r.key = QStringLiteral("/bin/%1").arg(name);
    // For a dongle the stored time counts as it stands, even when it lies before defaultFileTime.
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
    // decide() goes by the times alone here: a package deleted locally is not fetched again until
    // the service has a newer one.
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
    // Pictures get a folder for each device name, whereas firmware images share one bin folder and
    // driver packages one driver folder.
    r.localFolder = QStringLiteral("%1/image/%2").arg(dataPath, deviceName);
    r.key = QStringLiteral("/image/%1").arg(picture);
    return r;
}

ResourceSync::Outcome ResourceSync::run(const QObject *context, const std::function<void(int)> &waitMs) const
{
    // No context means no owner to watch. Without this branch the guard below would be null from
    // the start and the run would end as Abandoned.
    if (!context)
        return run(std::function<bool()>(), waitMs);
    // The QPointer becomes null when the context is deleted, so the lambda can still be asked when
    // a raw pointer would dangle.
    QPointer<const QObject> guard(context);
    return run([guard] { return !guard.isNull(); }, waitMs);
}

// The names are tested before the connection, so a bad name gives Refused even while offline. Both
// tests come before the date query, since servicePath() is built from these names.
std::optional<ResourceSync::Outcome> ResourceSync::refusal() const
{
    // Names from the catalogue or the device become paths and URLs.
    if (!isSafeName(owner) || !isSafeName(fileName)) {
        qWarning().noquote() << "resource sync: refused the name" << owner << fileName;
        return Refused;
    }
    if (!FileManager::canFetch())
        return Offline;
    return std::nullopt;
}

ResourceSync::Decision ResourceSync::decide(const QByteArray &answer) const
{
    // Tested before the text is parsed: the message would otherwise pass for an unreadable time,
    // and a missing local file would start a download of something the service does not have.
    if (answer.contains("No such file")) {
        qDebug().noquote() << QStringLiteral("No such file:%1").arg(fileName);
        return {NotOnService, QDateTime()};
    }
    const QDateTime serverTime = parseTime(QString::fromUtf8(answer));
    const QDateTime defaultTime = parseTime(defaultFileTime);
    // The default time stands in when the key has never been stored.
    QDateTime storedTime = defaultTime;
    {
        QSettings config(configPath(), QSettings::IniFormat);
        if (config.contains(key)) {
            storedTime = parseTime(config.value(key).toString());
            // Say March is stored, the default is June and the service answers May. Raised to
            // June, the file is up to date; left at March, it is fetched. An unreadable stored
            // time is raised as well, provided the default is readable.
            if (raiseToDefault && earlier(storedTime, defaultTime))
                storedTime = defaultTime;
        }
    }
    // A missing file is fetched whatever the times say, even when the service's time is
    // unreadable.
    const bool missing = testLocalFile && !QFile::exists(QStringLiteral("%1/%2").arg(localFolder, fileName));
    if (!missing && !earlier(storedTime, serverTime))
        return {UpToDate, serverTime};
    return {Started, serverTime};
}

FileManager *ResourceSync::startDownload(const QDateTime &serverTime) const
{
    auto *files = new FileManager(ResourceQueue::instance());
    // The setters and the connection come before download(), so that they are in place however
    // soon it finishes. deleteLater waits for the event loop, so the caller can still use the
    // returned pointer until control goes back there.
    files->setImageName(owner);
    // Stored once the file is in place (an archive unpacked): a download or
    // an unpacking that fails is fetched again at the next check.
    files->setTimeToStore(key, serverTime.isValid() ? serverTime.toString(TimeFormat) : QString());
    QObject::connect(files, &FileManager::finished, files, &QObject::deleteLater);
    files->download(fileName, serviceFolder, localFolder);
    return files;
}

ResourceSync::Outcome ResourceSync::run(const std::function<bool()> &stillWanted,
                                        const std::function<void(int)> &waitMs) const
{
    if (const auto refused = refusal())
        return *refused;
    // An empty stillWanted means the owner is wanted throughout.
    const auto abandoned = [&stillWanted] { return stillWanted && !stillWanted(); };
    // This temporary FileManager serves the date query only and is gone after the statement; a
    // download gets its own in startDownload().
    const QByteArray answer = FileManager().lastModified(servicePath());
    if (abandoned())
        return Abandoned;
    const Decision decision = decide(answer);
    if (decision.outcome != Started)
        return decision.outcome;
    if (waitMs)
        waitMs(downloadPauseMs);
    // Asked again because the owner may also go during the pause; without this a download would
    // start for nobody.
    if (abandoned())
        return Abandoned;
    // Started means here that the download has begun, whereas a queued job reports it after the
    // download has ended.
    startDownload(decision.serverTime);
    return Started;
}

void ResourceSync::enqueue(const Job &job) const
{
    ResourceQueue::Options options;
    options.owner = job.owner;
    options.stillWanted = job.stillWanted;
    options.urgent = job.urgent;
    options.label = servicePath();
    options.done = job.done;
    // Copied because the job runs after enqueue() has returned, when this object may be gone; the
    // callbacks below pass the copy on by value for the same reason.
    const ResourceSync sync = *this;
    const int pauseMs = job.pauseMs;
    ResourceQueue::instance()->add(options, [sync, pauseMs](ResourceJob &first) {
        // Asked when the job's turn comes, not when it is queued, so the connection is judged at
        // that moment. Each step either finishes the job or hands it to the next callback.
        if (const auto refused = sync.refusal())
            return first.finish(*refused);
        first.askDate(sync.servicePath(), [sync, pauseMs](ResourceJob &asked, const QByteArray &answer) {
            const Decision decision = sync.decide(answer);
            if (decision.outcome != Started)
                return asked.finish(decision.outcome);
            asked.pause(pauseMs, [sync, decision](ResourceJob &paused) {
                paused.await(sync.startDownload(decision.serverTime),
                             [](ResourceJob &fetched) { fetched.finish(Started); });
            });
        });
    });
}

// Works without decide(): Catalogue::newerArchiveTime compares the times, and no local file is
// looked for, so an archive whose unpacked files were deleted is not fetched again until the
// service has a newer one.
void ArchiveSync::enqueue(const QObject *owner, const std::function<void(ResourceSync::Outcome)> &done) const
{
    ResourceQueue::Options options;
    options.owner = owner;
    options.label = archive;
    options.done = done;
    const ArchiveSync sync = *this;
    ResourceQueue::instance()->add(options, [sync](ResourceJob &first) {
        first.askDate(sync.archive, [sync](ResourceJob &asked, const QByteArray &answer) {
            if (answer.contains("No such file")) {
                qDebug().noquote() << QStringLiteral("No such file:%1").arg(sync.archive);
                return asked.finish(ResourceSync::NotOnService);
            }
            const QString stored = QSettings(configPath(), QSettings::IniFormat).value(sync.key, sync.storedDefault).toString();
            // An empty result means there is nothing newer; otherwise it holds the service's time,
            // which is stored below.
            const auto server = Catalogue::newerArchiveTime(answer, stored, sync.floor);
            if (!server)
                return asked.finish(ResourceSync::UpToDate);
            auto *files = new FileManager(ResourceQueue::instance());
            if (!sync.imageName.isEmpty())
                files->setImageName(sync.imageName);
            // Stored once the archive is unpacked: one that fails, or is undone,
            // is fetched again at the next check.
            files->setTimeToStore(sync.key, server->toString(TimeFormat));
            QObject::connect(files, &FileManager::finished, files, &QObject::deleteLater);
            files->download(sync.archive, sync.folder);
            asked.await(files, [](ResourceJob &fetched) { fetched.finish(ResourceSync::Started); });
        });
    });
}

// With the base "m1" and edition1 2, full is "m1_2" and the list starts with "m1_2", "m1_2_in" and
// "m1_out". Names built on base are the same for all editions, those built on full differ.
QList<SyncedPicture> devicePictures(int deviceType, const Device &device)
{
    const QString base = deviceImageName(device.name, device.layoutVariant);
    QString full = base;
    // Keyboards with these pids use the base name even when edition1 is set.
    const bool plain = deviceType == DeviceType::Keyboard && Product::PlainPicturePids.contains(device.pid);
    if (device.edition1 != 0 && !plain)
        full = QStringLiteral("%1_%2").arg(base).arg(device.edition1);

    QList<SyncedPicture> list = {{full, false}, {full + QStringLiteral("_in"), false},
                                 {base + QStringLiteral("_out"), false}};
    // Models without extra pictures stop at three; with them a keyboard has four, a mouse seven
    // and a handset five.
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
