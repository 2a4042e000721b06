#include "core/downloadfile.h"

#include "core/filewrite.h"
#include "core/replylimits.h"

#include <QDebug>
#include <QNetworkReply>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

const QString DownloadFile::TemporarySuffix = QStringLiteral(".download");

DownloadFile::DownloadFile(const QString &target)
    : targetPath(target)
    , file(target + TemporarySuffix)
{
}

DownloadFile::~DownloadFile()
{
    if (!settled)
        discard();
}

bool DownloadFile::open()
{
    count = 0;
    failed = false;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        why = file.errorString();
        return false;
    }
    settled = false;
    return true;
}

bool DownloadFile::write(const QByteArray &data)
{
    if (failed || !file.isOpen())
        return false;
    // Straight to the file: a full disk shows at the write that meets it.
    if (!FileWrite::writeAll(file, data, why)) {
        failed = true;
        return false;
    }
    count += data.size();
    return true;
}

void DownloadFile::readFrom(QNetworkReply *reply)
{
    // An aborted reply is closed: nothing more to read.
    if (!reply->isOpen())
        return;
    const bool store = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    if (store && !ReplyLimits::withinCap(reply, count))
        return;
    const QByteArray data = reply->readAll();
    if (store && !write(data)) {
        qWarning().noquote() << "download: cannot write" << file.fileName() << why;
        // The owner may let this object go as the reply finishes.
        reply->abort();
    }
}

bool DownloadFile::close(qint64 expectedLength)
{
    if (!file.isOpen())
        return false;
    bool ok = !failed && file.flush();
    // On disk before it takes the target's name.
    if (ok && ::fsync(file.handle()) != 0) {
        ok = false;
        why = FileWrite::systemError(errno);
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        ok = false;
        why = file.errorString();
    }
    if (ok && expectedLength >= 0 && count != expectedLength) {
        ok = false;
        why = QStringLiteral("%1 of %2 bytes").arg(count).arg(expectedLength);
    }
    return ok && !failed;
}

bool DownloadFile::commit()
{
    if (file.isOpen())
        return false;
    // rename(2) replaces an existing target atomically; QFile::rename would not.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(targetPath).constData()) != 0) {
        why = FileWrite::systemError(errno);
        discard();
        return false;
    }
    settled = true;
    return true;
}

void DownloadFile::keep()
{
    settled = true;
}

void DownloadFile::discard()
{
    if (file.isOpen())
        file.close();
    QFile::remove(file.fileName());
    settled = true;
}
