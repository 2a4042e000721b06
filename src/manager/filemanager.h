#pragma once
// Fetches one resource file from the web service: its last-modified time,
// then on request the file itself, streamed to "<name>.download" in the
// target folder and given its final name once whole (see DownloadFile), the
// writes, the sync and the rename on the disk worker. Archives are unpacked
// where they landed, all or nothing (see Archive), on the unpacker's worker
// (see Unpacker), straight from their temporary file: an archive takes its
// name only once its unpacking has committed, so that a name standing there
// says its content is in place. Once unpacked the bus is told that a
// catalogue (10001), pictures (20001) or a driver package (20002) arrived,
// and `finished` follows.
//
// The service's time of the file (setTimeToStore) is stored only once the
// file is in place, or the archive unpacked: a download or an unpacking that
// fails or is undone leaves the old time, so the next check fetches it again.
//
// Each request has one deadline from its start, a download's growing with
// its length, and a size cap by the kind of file (see ReplyLimits); past
// either it is aborted and counts as failed. A failed download leaves the old
// file whole and no temporary file; only a complete body under MinimumBytes
// stays under its temporary name.
//
// One object serves one query and at most one download. Callers own it and
// release it when no download follows, or on `finished`. GUI thread only.
//
// A reply counts only with no network error and HTTP 200: an error body is
// never stored. Nothing downloaded is ever executed here.

#include "core/downloadfile.h"
#include "core/replylimits.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QNetworkReply;
class QUrl;

class FileManager : public QObject
{
    Q_OBJECT

public:
    explicit FileManager(QObject *parent = nullptr);
    ~FileManager() override;

    // The service's answer for release/<path>: a time "yyyy-MM-dd hh:mm:ss.zzz"
    // or a text holding "No such file"; empty when the request failed. Waits
    // in a nested event loop: the background jobs use the two below instead.
    QByteArray lastModified(const QString &path);
    // Sends the same query and returns at once; null when nothing can be
    // asked (an unsafe path, no usable root). The caller owns the reply.
    static QNetworkReply *askLastModified(const QString &path, int deadlineMs = ReplyLimits::RequestDeadlineMs);
    // The answer of a finished query, as lastModified gives it.
    static QByteArray lastModifiedAnswer(QNetworkReply *reply);
    // Posted with events 20001 and 20002.
    void setImageName(const QString &name);
    // Stored under `key` in data/config.ini (on the disk worker) once the
    // download is in place, before `finished`.
    void setTimeToStore(const QString &key, const QString &time);
    // Starts fetching release/<name> (or release/<folder>/<name>) into `dir`
    // and returns at once; `finished` follows, also when nothing started.
    void download(const QString &name, const QString &dir);
    void download(const QString &name, const QString &folder, const QString &dir);

    // True once `finished` was emitted (it may come from within `download`).
    bool hasFinished() const { return m_finished; }

    // False when nothing can be fetched: no network access manager yet, or a
    // service root that is neither https nor on this machine.
    static bool canFetch();

    // A request ends as a failure this long after its start; a download has
    // one second more for every ReplyLimits::MinimumBytesPerSecond of its length.
    int transferTimeoutMs = ReplyLimits::RequestDeadlineMs;
    // A finished download shorter than this is left under its temporary name.
    static constexpr qint64 MinimumBytes = 10;

signals:
    // The download has ended, or did not start; the object may go.
    void finished();

private slots:
    void httpReadyRead();
    void fileDownloadProgress(qint64 bytesRead, qint64 totalBytes);
    void httpFinished();

private:
    void start(const QString &name, const QString &servicePath, const QString &dir);
    static QUrl address(const QString &endpoint, const QString &path);
    static bool makeDir(const QString &path);
    // The carousel's pictures, which its archive replaces.
    static QStringList adsImages();
    // Goes on once the body is on disk, or has failed.
    void landed(const DownloadFile::Outcome &outcome, bool archive);
    void unpackArchive();
    // Goes on from an unpacking on the GUI thread.
    void archiveUnpacked(const QString &target, bool unpacked);
    // Stores the time on the disk worker, where one was set, then calls `then`.
    void storeTime(std::function<void()> then);
    void finish();

    QString dir;
    QString filePath;
    QString imageName;
    QString timeKey;
    QString timeValue;
    std::unique_ptr<DownloadFile> file;
    QNetworkReply *reply = nullptr;
    bool m_finished = false;
};
