#pragma once
// The update tab of the about box: offers a newer release, checks on a click,
// downloads the release and hands its Debian package to the desktop's
// software installer, then asks the program to quit (`closeApp`).
//
// States: "check" (the button checks), "update" (the button downloads),
// "downloading" (clicks do nothing, also while the archive unpacks). Nothing
// waits for the service or the disk: the check, the link page, the download
// and the unpacking go on in their slots, and a click
// while a check is out does nothing. A check that fails says so and stays in
// "check". A download that fails, or leaves no package to hand over, says so
// and returns to "update". Closing the tab abandons a running download. GUI
// thread only.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include "manager/versionmanager.h"

class DownloadFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace Ui {
class PageUpdate;
}

class PageUpdate : public QWidget
{
    Q_OBJECT

public:
    explicit PageUpdate(QWidget *parent = nullptr);
    ~PageUpdate() override;

    // Stores the release and offers it when it is newer than the running version.
    void setVersionInfo(QHash<QString, QString> info);
    QHash<QString, QString> versionInfo() const { return info; }
    QString state() const { return stateText; }
    // The version compared with; the program's own unless set.
    void setRunningVersion(const QString &version);

    // True when the folder exists or could be made.
    static bool makeDir(const QString &path);

    // Deadline of the release query and the link page from their start; the
    // download has one second more for every ReplyLimits::MinimumBytesPerSecond
    // of its length, and is held to the archives' size cap.
    int transferTimeoutMs = ReplyLimits::RequestDeadlineMs;
    // Pause after unpacking before the package is looked for.
    int settleMs = 200;

    VersionManager versionChecker;

signals:
    void closeApp();

public slots:
    void on_btnUpdate_clicked();
    void httpReadyRead();
    void httpFinished();
    void updateDataReadProgress(qlonglong bytesRead, qlonglong totalBytes);

private:
    void scaleForm();
    bool isNewer(const QString &version) const;
    void startDownload(const QUrl &address);
    // Fetches the page and hands the address of its first link (empty when
    // none) to `found`, unless this page went meanwhile.
    void fetchLinkOnPage(const QUrl &page, std::function<void(const QString &link)> found);
    // Unpacks an archive on the unpacker's worker, then hands the package to
    // the installer settleMs after it has ended.
    void handOverDownload();
    QString packageIn(const QString &folder) const;
    void handOver(const QString &package);
    void fail();

    Ui::PageUpdate *ui;

    QString stateText = QStringLiteral("check");
    bool checking = false;   // the release query of a click is out
    QHash<QString, QString> info;
    QStringList versionParts;
    std::unique_ptr<DownloadFile> file;
    QString filePath;
    QNetworkAccessManager *downloadManager = nullptr;
    QNetworkReply *reply = nullptr;
};
