#include "manager/filemanager.h"

#include "core/diskworker.h"
#include "core/downloadfile.h"
#include "core/global.h"
#include "core/inifile.h"
#include "core/product.h"
#include "core/quorbroadcast.h"
#include "platform/archive/unpacker.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <utility>

namespace {

// A path on the service made of names that may become part of a URL and,
// locally, of a file path.
bool isSafePath(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (!isSafeName(part))
            return false;
    }
    return true;
}

// Only https, or http that never leaves the machine: firmware from here ends
// up in the devices.
bool usableRoot(const QUrl &root)
{
    if (!root.isValid() || root.host().isEmpty())
        return false;
    if (root.scheme() == QLatin1String("https"))
        return true;
    if (root.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress address(root.host());
    return root.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

bool counts(QNetworkReply *reply)
{
    return reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

// The cap a download gets, by what the file is.
ReplyLimits::Kind kindOf(const QString &name)
{
    if (name.endsWith(QLatin1String(".bin")))
        return ReplyLimits::Kind::Firmware;
    if (name.endsWith(QLatin1String(".png")))
        return ReplyLimits::Kind::Picture;
    if (name == QLatin1String("device_list.zip"))
        return ReplyLimits::Kind::Catalogue;
    return ReplyLimits::Kind::Archive;
}

} // namespace

FileManager::FileManager(QObject *parent)
    : QObject(parent)
{
}

FileManager::~FileManager()
{
    // A download still running must not call back into a gone object.
    if (reply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void FileManager::setImageName(const QString &name)
{
    imageName = name;
}

void FileManager::setTimeToStore(const QString &key, const QString &time)
{
    timeKey = key;
    timeValue = time;
}

bool FileManager::canFetch()
{
    return sharedNetworkManager() && usableRoot(QUrl(Product::serviceRoot()));
}

QUrl FileManager::address(const QString &endpoint, const QString &path)
{
    const QString root = Product::serviceRoot();
    if (!usableRoot(QUrl(root))) {
        // Once per root, not once per request.
        static QString logged;
        if (logged != root) {
            logged = root;
            qWarning().noquote() << "FileManager: the root" << root
                                 << "is neither https nor on this machine, nothing is fetched from it";
        }
        return QUrl();
    }
    QUrl url(root + QStringLiteral("v1/") + endpoint, QUrl::TolerantMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("pn"), QStringLiteral("release/") + path);
    url.setQuery(query);
    return url;
}

QNetworkReply *FileManager::askLastModified(const QString &path, int deadlineMs)
{
    qDebug().noquote() << "FileManager lastModified" << path;
    if (!isSafePath(path)) {
        qWarning().noquote() << "FileManager: refused the service path" << path;
        return nullptr;
    }
    const QUrl url = address(QStringLiteral("file/last-modified"), path);
    if (url.isEmpty() || !sharedNetworkManager())
        return nullptr;
    QNetworkReply *reply = networkManager->get(QNetworkRequest(url));
    ReplyLimits::watch(reply, ReplyLimits::request(deadlineMs));
    return reply;
}

QByteArray FileManager::lastModifiedAnswer(QNetworkReply *reply)
{
    if (reply && counts(reply) && ReplyLimits::withinCap(reply))
        return reply->readAll();
    return QByteArray();
}

QByteArray FileManager::lastModified(const QString &path)
{
    QPointer<QNetworkReply> pending = askLastModified(path, transferTimeoutMs);
    if (!pending)
        return QByteArray();
    reply = pending;
    QPointer<FileManager> self(this);
    if (!pending->isFinished()) {
        QEventLoop loop;
        connect(pending, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The owner may have let this object go while the service answered; its
    // destructor took care of the reply.
    if (!self || !pending)
        return QByteArray();
    reply = nullptr;
    const QByteArray result = lastModifiedAnswer(pending);
    pending->deleteLater();
    return result;
}

void FileManager::download(const QString &name, const QString &dir)
{
    start(name, name, dir);
}

void FileManager::download(const QString &name, const QString &folder, const QString &dir)
{
    start(name, folder + QStringLiteral("/%1").arg(name), dir);
}

void FileManager::start(const QString &name, const QString &servicePath, const QString &dir)
{
    qDebug().noquote() << "FileManager download" << servicePath << "to" << dir << "as" << imageName;
    if (!isSafeName(name) || !isSafePath(servicePath)) {
        qWarning().noquote() << "FileManager: refused the download of" << servicePath;
        finish();
        return;
    }
    const QUrl url = address(QStringLiteral("file"), servicePath);
    if (url.isEmpty() || !sharedNetworkManager() || !makeDir(dir)) {
        finish();
        return;
    }
    this->dir = dir;
    filePath = QStringLiteral("%1/%2").arg(dir, name);

    file = std::make_unique<DownloadFile>(filePath);
    file->open();
    // A write that failed aborts the reply; room on the worker reads on, and
    // once the reply has ended and is read, the download ends.
    file->setListener(this, [this] {
        httpReadyRead();
        if (reply && reply->isFinished())
            httpFinished();
    });
    reply = networkManager->get(QNetworkRequest(url));
    ReplyLimits::watch(reply, ReplyLimits::download(kindOf(name), transferTimeoutMs));
    connect(reply, &QNetworkReply::readyRead, this, &FileManager::httpReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &FileManager::fileDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, &FileManager::httpFinished);
}

bool FileManager::makeDir(const QString &path)
{
    if (QDir(path).exists())
        return true;
    // One level only: the parent must be there already.
    return QDir().mkdir(path);
}

void FileManager::httpReadyRead()
{
    if (reply && file)
        file->readFrom(reply);
}

void FileManager::fileDownloadProgress(qint64 bytesRead, qint64 totalBytes)
{
    Q_UNUSED(bytesRead)
    Q_UNUSED(totalBytes)
}

void FileManager::httpFinished()
{
    if (!reply || !file)
        return;
    // What the reply still holds is read as the disk worker makes room: read
    // whole here it would be copied in one stretch of the window's thread.
    if (!file->takeRest(reply))
        return;
    QNetworkReply *done = std::exchange(reply, nullptr);
    done->deleteLater();
    std::unique_ptr<DownloadFile> download = std::move(file);
    const ReplyLimits::Exceeded exceeded = ReplyLimits::exceeded(done);
    if (!counts(done) || exceeded != ReplyLimits::Exceeded::None) {
        QString failure;
        if (exceeded == ReplyLimits::Exceeded::Size)
            failure = QStringLiteral("over its size cap");
        else if (exceeded == ReplyLimits::Exceeded::Deadline)
            failure = QStringLiteral("past its deadline");
        else if (done->error() != QNetworkReply::NoError)
            failure = done->errorString();
        else
            failure = QStringLiteral("HTTP %1").arg(done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        const bool overLimit = exceeded != ReplyLimits::Exceeded::None;
        // `finished` once the partial file has gone. A write that failed (a
        // full disk) made the reply abort: its reason is the one to log.
        download->discard(this, [this, failure, overLimit](const QString &why) {
            qWarning().noquote() << "FileManager: download of" << filePath
                                 << "failed:" << (overLimit || why.isEmpty() ? failure : why);
            finish();
        });
        return;
    }
    const bool archive = filePath.contains(QLatin1String(".zip"));
    download->finish(ReplyLimits::announcedLength(done), MinimumBytes, !archive, this,
                     [this, archive](const DownloadFile::Outcome &outcome) { landed(outcome, archive); });
}

void FileManager::landed(const DownloadFile::Outcome &outcome, bool archive)
{
    switch (outcome.state) {
    case DownloadFile::Outcome::Failed:
        // A write failed (a full disk), the body was cut short, or the rename failed.
        qWarning().noquote() << "FileManager: download of" << filePath << "failed:" << outcome.failure;
        finish();
        return;
    case DownloadFile::Outcome::TooShort:
        qDebug().noquote() << "FileManager: download too short, kept as" << filePath + DownloadFile::TemporarySuffix
                           << outcome.written;
        finish();
        return;
    case DownloadFile::Outcome::Whole:
        if (archive) {
            unpackArchive();
            return;
        }
        finish();
        return;
    case DownloadFile::Outcome::Committed:
        break;
    }
    qDebug() << "rename file:" << true;
    storeTime([this] {
        QuorBroadcast *bus = QuorBroadcast::instance();
        if (filePath.contains(QLatin1String(".png")) && bus)
            bus->broadcast(CUSTOM_EVENT_IMAGE, QVariant(imageName));
        finish();
    });
}

void FileManager::unpackArchive()
{
    const QString target = filePath;
    const QString temporary = target + DownloadFile::TemporarySuffix;
    std::function<QStringList()> toClear;
    if (target.contains(QLatin1String("image_ads.zip")))
        toClear = [] { return adsImages(); };   // the old pictures go only once the new ones are all unpacked
    const QString config = dataPath + QStringLiteral("/data/config.ini");
    const QString key = timeKey;
    const QString time = timeValue;
    QPointer<FileManager> self(this);
    // On the unpacker's worker: its sync may wait for other programs' writes.
    // What follows is settled also for a downloader let go meanwhile, with
    // the disk worker standing in as the context.
    Unpacker::instance()->unpack(temporary, dir, toClear, DiskWorker::instance(), [=](bool unpacked) {
        DiskWorker::instance()->run(
            [=] {
                if (!unpacked) {
                    QFile::remove(temporary);
                    return;
                }
                // rename(2) replaces an earlier archive of that name atomically.
                if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
                    QFile::remove(temporary);
                if (!key.isEmpty())
                    IniFile::setValue(config, key, time);
            },
            self.data(), [self, target, unpacked] {
                if (self)
                    self->archiveUnpacked(target, unpacked);
            });
    });
}

void FileManager::storeTime(std::function<void()> then)
{
    if (timeKey.isEmpty()) {
        then();
        return;
    }
    const QString config = dataPath + QStringLiteral("/data/config.ini");
    const QString key = timeKey;
    const QString time = timeValue;
    DiskWorker::instance()->run([config, key, time] { IniFile::setValue(config, key, time); }, this, std::move(then));
}

void FileManager::archiveUnpacked(const QString &target, bool unpacked)
{
    QuorBroadcast *bus = QuorBroadcast::instance();
    if (unpacked && bus && !target.contains(QLatin1String("image_ads.zip"))) {
        if (target.contains(QLatin1String("/image")))
            bus->broadcast(CUSTOM_EVENT_IMAGE, QVariant(imageName));
        if (target.contains(QLatin1String("/driver")))
            bus->broadcast(CUSTOM_EVENT_DRIVER, QVariant(imageName));
        if (target.contains(QLatin1String("device_list.zip")))
            bus->broadcast(CUSTOM_EVENT_TML);
    }
    finish();
}

void FileManager::finish()
{
    m_finished = true;
    emit finished();
}

QStringList FileManager::adsImages()
{
    const QString folder = QStringLiteral("%1/image/ads").arg(dataPath);
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")},
                                                     QDir::Files | QDir::NoSymLinks);
    QStringList paths;
    for (const QString &name : names)
        paths << QStringLiteral("%1/%2").arg(folder, name);
    return paths;
}
