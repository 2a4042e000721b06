#pragma once
// A download on its way to disk. The body goes to "<target>.download" beside
// the target, every write checked, and takes the target's name by one atomic
// rename only once it is whole: every write, the flush, the sync and the
// close worked and, when the service announced a length, exactly that many
// bytes arrived. Until then the old file stays as it was. Whatever has not
// been committed or kept is removed, also when the object goes.

#include <QFile>
#include <QString>

class QNetworkReply;

class DownloadFile
{
public:
    static const QString TemporarySuffix;   // ".download"

    explicit DownloadFile(const QString &target);
    ~DownloadFile();
    DownloadFile(const DownloadFile &) = delete;
    DownloadFile &operator=(const DownloadFile &) = delete;

    QString target() const { return targetPath; }
    QString temporaryPath() const { return file.fileName(); }

    // Creates or empties the temporary file.
    bool open();
    // False, and nothing more is written, once a write has failed.
    bool write(const QByteArray &data);
    // Moves what `reply` has so far into the file. An error page (a status
    // other than 200) is read and dropped, never stored. Past the reply's
    // cap (ReplyLimits), or when a write fails, the reply is aborted: its
    // finished signal then comes from within this call.
    void readFrom(QNetworkReply *reply);
    qint64 written() const { return count; }
    // Flushes, syncs and closes. True when all of it worked and, with
    // `expectedLength` of 0 or more, exactly that many bytes were written.
    bool close(qint64 expectedLength = -1);
    // Renames the closed temporary onto the target, replacing it in one step.
    bool commit();
    // Leaves the temporary file where it is.
    void keep();
    // Removes the temporary file.
    void discard();
    // What went wrong last, for the log.
    QString failure() const { return why; }

private:
    QString targetPath;
    QFile file;
    qint64 count = 0;
    bool failed = false;
    bool settled = true;   // committed, kept, discarded or never opened
    QString why;
};
