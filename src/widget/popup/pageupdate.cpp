/*
 * Checks for a newer release, downloads it and hands its package to the installer, all from one
 * button. stateText decides what a click does: "check" asks for the version, "update" starts the
 * download, and "downloading" ignores clicks. A download runs from startDownload through
 * httpReadyRead and httpFinished to handOverDownload, which unpacks an archive first, and ends in
 * handOver. The members reply and file describe the running transfer and are cleared once it is
 * settled. Failures after the update click end in fail(), which offers the update again.
 */
#include "widget/popup/pageupdate.h"
#include "ui_pageupdate.h"

#include "core/downloadfile.h"
#include "core/global.h"
#include "core/resolvingaccessmanager.h"
#include "core/version.h"
#include "platform/installerhandover.h"
#include "platform/archive/unpacker.h"
#include "widget/widgetstyle.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QXmlStreamReader>

#include <utility>

namespace {

const QString ArchiveName = QStringLiteral("Kestro_Quor_Engine.zip");

} // namespace

PageUpdate::PageUpdate(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PageUpdate)
{
    ui->setupUi(this);
    scaleForm();
    versionChecker.transferTimeoutMs = transferTimeoutMs;
    setRunningVersion(QCoreApplication::applicationVersion());
}

PageUpdate::~PageUpdate()
{
    // Closing the box abandons a running download: nothing more is written or
    // handed over, and what had arrived goes with the file object.
    if (reply) {
        // abort() emits finished, which would otherwise run httpFinished on a page that is being
        // destroyed.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
    file.reset();
    delete ui;
}

void PageUpdate::scaleForm()
{
    ui->mLayout->setAttribute(Qt::WA_StyledBackground);
    ui->verticalLayout->setContentsMargins(scaledMargins(0, 17, 0, 0));
    ui->labLogo1->setFixedSize(scaledSize(45, 45));
    ui->layout2->setContentsMargins(scaledMargins(0, 13, 0, 6));
    ui->labLogo2->setFixedSize(scaledSize(101, 13));
    ui->labVersion1->setFont(WidgetStyle::uiFont(9));

    ui->layout3->setFixedHeight(scaled(35));
    ui->horizontalLayout->setContentsMargins(scaledMargins(0, 13, 0, 6));
    ui->labTitle->setText(languageText(QStringLiteral("lastVersion1")));
    for (QLabel *label : {ui->labTitle, ui->labVersion2}) {
        label->setFont(WidgetStyle::uiFont(9));
        label->hide();
    }

    ui->frame->setFixedSize(scaledSize(110, 20));
    ui->btnUpdate->setText(languageText(QStringLiteral("checkUpdate")));
    ui->btnUpdate->setFont(WidgetStyle::uiFont(11));
    ui->btnUpdate->setStyleSheet(QStringLiteral("QPushButton{border:%1px solid rgb(255,90,50);color:rgb(255,90,50);}"
                                                "QPushButton:hover{background-color:rgb(255,90,50);color:rgb(0,0,0);}")
                                     .arg(WidgetStyle::scaledNumber(1.5f)));
    // The button lies over the bar, both filling the frame.
    for (QWidget *w : {static_cast<QWidget *>(ui->progressBar), static_cast<QWidget *>(ui->btnUpdate)}) {
        w->move(0, 0);
        w->setFixedSize(scaledSize(110, 20));
    }
    ui->btnUpdate->raise();
}

// The version is kept in parts and joined again for display and comparison: "4.2.1" becomes 4, 2,
// 1 and is shown as "4.2.1".
void PageUpdate::setRunningVersion(const QString &version)
{
    versionParts = version.split(QLatin1Char('.'));
    ui->labVersion1->setText(QStringLiteral("Kestro Quor Engine %1").arg(versionParts.join(QLatin1Char('.'))));
}

bool PageUpdate::isNewer(const QString &version) const
{
    return Version::isNewer(version, versionParts.join(QLatin1Char('.')));
}

// Turns the button from a check into an offer when the given version is newer. Otherwise only info
// is replaced, and the texts and the button's state stay as they are. The download later takes its
// address from info.
void PageUpdate::setVersionInfo(QHash<QString, QString> newInfo)
{
    info = newInfo;
    const QString version = info.value(QStringLiteral("version"));
    if (!isNewer(version))
        return;
    isAppUpdate = true;
    ui->labVersion2->setText(QStringLiteral("Kestro Quor Engine %1").arg(version));
    ui->labTitle->setText(languageText(QStringLiteral("lastVersion1")));
    ui->labTitle->show();
    ui->labVersion2->show();
    ui->btnUpdate->setText(languageText(QStringLiteral("update1")));
    stateText = QStringLiteral("update");
}

bool PageUpdate::makeDir(const QString &path)
{
    // mkpath also creates missing parent folders.
    return QDir(path).exists() || QDir().mkpath(path);
}

void PageUpdate::on_btnUpdate_clicked()
{
    if (stateText == QLatin1String("check")) {
        // stateText stays "check" while the request runs, so that a failed check can be repeated;
        // this flag is what keeps a second click from sending another request.
        if (checking)
            return;
        checking = true;
        // Copied again before each check, since the value may have been changed after the
        // constructor passed it on.
        versionChecker.transferTimeoutMs = transferTimeoutMs;
        versionChecker.getVersion([this](const QHash<QString, QString> &fetched, bool answered) {
            checking = false;
            // A failed check says so; the button still offers the check.
            if (!answered) {
                ui->labTitle->setText(languageText(VersionManager::failureKey()));
                ui->labTitle->show();
                return;
            }
            info = fetched;
            if (isNewer(info.value(QStringLiteral("version")))) {
                setVersionInfo(info);
                return;
            }
            ui->labTitle->setText(languageText(QStringLiteral("lastVersion")));
            ui->labTitle->show();
        });
        return;
    }
    // This also drops clicks made while a download or the hand-over is under way.
    if (stateText != QLatin1String("update"))
        return;
    // Set before any step that can fail, because fail() puts the state back to "update"; set
    // later, it would overwrite that and leave the button dead.
    stateText = QStringLiteral("downloading");
    ui->progressBar->setValue(0);
    ui->btnUpdate->setText(languageText(QStringLiteral("appDownload")));

    const QString url = info.value(QStringLiteral("url"));
    // Such an address is a web page whose first link leads to the archive. Any other address is
    // taken as the package itself.
    if (url.contains(QLatin1String("filedownload"))) {
        fetchLinkOnPage(QUrl(url), [this, url](const QString &link) {
            if (link.isEmpty()) {
                fail();
                return;
            }
            // The archive gets a fixed local name, so nothing in the link decides where the file
            // is written.
            filePath = dataPath + QLatin1Char('/') + ArchiveName;
            // The link may be relative to its page: "b.zip" found on /a/filedownload becomes
            // /a/b.zip. An absolute link stays as it is, and startDownload checks the result
            // either way.
            startDownload(QUrl(url).resolved(QUrl(link)));
        });
        return;
    }
    // fileName() is the part after the last slash, so a path that ends in a slash gives an empty
    // name, which the .deb test below refuses.
    const QUrl address(url);
    // Only a Debian package is ever fetched directly, under its own checked name.
    const QString name = address.fileName();
    if (!isSafeName(name) || !name.endsWith(QLatin1String(".deb"), Qt::CaseInsensitive)) {
        qDebug().noquote() << "PageUpdate: refused the download name" << name;
        fail();
        return;
    }
    filePath = dataPath + QLatin1Char('/') + name;
    startDownload(address);
}

// Passes the target of the page's first link to found, or an empty string when the page is
// refused, fails or has no link. Callers need to test only for the empty string.
void PageUpdate::fetchLinkOnPage(const QUrl &page, std::function<void(const QString &)> found)
{
    if (!VersionManager::isTrustedAddress(page) || !sharedNetworkManager()) {
        qDebug().noquote() << "PageUpdate: refused the page" << page.toDisplayString(QUrl::RemoveQuery);
        // Answered from the event loop, as a network reply would be, so found never runs inside
        // this call.
        QTimer::singleShot(0, this, [found] { found(QString()); });
        return;
    }
    QNetworkReply *pending = VersionManager::get(networkManager, page, ReplyLimits::request(transferTimeoutMs));
    // The shared manager outlives this page: the reply goes on its own when
    // the page has gone, and nobody hears of it.
    connect(pending, &QNetworkReply::finished, pending, &QObject::deleteLater);
    connect(pending, &QNetworkReply::finished, this, [pending, found] {
        if (!VersionManager::counts(pending) || !ReplyLimits::withinCap(pending)) {
            qDebug().noquote() << "PageUpdate: the download page failed:" << pending->errorString();
            found(QString());
            return;
        }
        // The page is read as XML, so a markup error ahead of the first link ends the loop and
        // gives an empty result. Only the first "a" element counts; one without an href also gives
        // an empty string.
        QXmlStreamReader xml(pending->readAll());
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("a")) {
                found(xml.attributes().value(QStringLiteral("href")).toString());
                return;
            }
        }
        found(QString());
    });
}

// Expects filePath to be set already. The address is checked before the disk is touched, and each
// refusal goes through fail(), so the caller has nothing to undo.
void PageUpdate::startDownload(const QUrl &address)
{
    if (!VersionManager::isTrustedAddress(address)) {
        qDebug().noquote() << "PageUpdate: refused the download from" << address.toDisplayString(QUrl::RemoveQuery);
        fail();
        return;
    }
    // Lets go of an earlier attempt's file before a new one is made.
    file.reset();
    if (!makeDir(dataPath)) {
        qDebug() << "file open error!!!";
        fail();
        return;
    }
    // Written beside its final name, which it takes only once whole.
    file = std::make_unique<DownloadFile>(filePath);
    file->open();
    // A write that failed aborts the reply; room on the disk worker reads on,
    // and once the reply has ended and is read, the download ends.
    file->setListener(this, [this] {
        // finished is emitted only once. When httpFinished had to return because data was still
        // waiting, this listener is what calls it again after more has been read.
        httpReadyRead();
        if (reply && reply->isFinished())
            httpFinished();
    });
    // Made on the first download and reused for later attempts. As a child of the page it goes
    // with it, unlike the shared manager used for the link page.
    if (!downloadManager)
        downloadManager = new ResolvingAccessManager(this);
    reply = VersionManager::get(downloadManager, address,
                                ReplyLimits::download(ReplyLimits::Kind::Archive, transferTimeoutMs));
    connect(reply, &QNetworkReply::readyRead, this, &PageUpdate::httpReadyRead);
    connect(reply, &QNetworkReply::finished, this, &PageUpdate::httpFinished);
    connect(reply, &QNetworkReply::downloadProgress, this, &PageUpdate::updateDataReadProgress);
}

void PageUpdate::httpReadyRead()
{
    if (reply && file)
        file->readFrom(reply);
}

void PageUpdate::updateDataReadProgress(qlonglong bytesRead, qlonglong totalBytes)
{
    // A server that announces no length gives a total of -1; the bar then stays where it is.
    if (totalBytes <= 0 || bytesRead < 0 || bytesRead > totalBytes)
        return;
    // 3 of 8 bytes give 37.5, which is cut to 37.
    const int value = int(float(bytesRead) / float(totalBytes) * 100.0f);
    if (value >= 0 && value <= 100)
        ui->progressBar->setValue(value);
}

void PageUpdate::httpFinished()
{
    // Reached from the reply's signal and from the file's listener. Once one of them has settled
    // the download, the pointers are null and a later call does nothing.
    if (!reply || !file)
        return;
    // What the reply still holds is read as the disk worker makes room, not
    // in one stretch here.
    if (!file->takeRest(reply))
        return;
    // Clearing the member first marks the transfer as settled, so neither the listener nor fail()
    // touches this reply again. deleteLater keeps the object usable for the rest of this method.
    QNetworkReply *finished = std::exchange(reply, nullptr);
    finished->deleteLater();
    // Only a whole transfer counts: status 200, no error and every announced byte.
    if (!VersionManager::counts(finished) || ReplyLimits::exceeded(finished) != ReplyLimits::Exceeded::None) {
        // Copied because the reply may be gone by the time the callback logs it.
        const QString failure = finished->errorString();
        file->discard(this, [this, failure](const QString &why) {
            qDebug().noquote() << "PageUpdate: the download failed:" << failure << why;
            fail();
        });
        file.reset();
        return;
    }
    // Synced and renamed on the disk worker; the page goes on once it is done.
    file->finish(ReplyLimits::announcedLength(finished), 0, true, this, [this](const DownloadFile::Outcome &outcome) {
        // Only a committed file has its final name, so any other outcome must not reach the
        // hand-over.
        if (outcome.state != DownloadFile::Outcome::Committed) {
            qDebug().noquote() << "PageUpdate: the download failed:" << outcome.failure;
            fail();
            return;
        }
        // stateText is still "downloading" here, so the button shows success but does not react
        // while the package is unpacked.
        ui->btnUpdate->setText(languageText(QStringLiteral("appDownloadSuccess")));
        handOverDownload();
    });
    file.reset();
}

void PageUpdate::handOverDownload()
{
    // A directly fetched package needs no unpacking and goes straight on.
    if (!filePath.contains(QLatin1String(".zip"))) {
        handOver(filePath);
        return;
    }
    const QString target = dataPath + QStringLiteral("/file");
    // What an earlier release left there goes only once this one is unpacked.
    const auto earlierRelease = [target] {
        QStringList paths;
        const QFileInfoList found =
            QDir(target).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &info : found)
            paths << info.absoluteFilePath();
        return paths;
    };
    // On the unpacker's worker; nothing follows once this page has gone.
    Unpacker::instance()->unpack(filePath, target, earlierRelease, this, [this, target](bool unpacked) {
        if (!unpacked) {
            // An empty path stands for "no package" and takes the common failure route in
            // handOver.
            handOver(QString());
            return;
        }
        // The folder is searched only after settleMs has passed. With the page as context, the
        // timer's call is dropped if the page goes first.
        QTimer::singleShot(settleMs, this, [this, target] { handOver(packageIn(target)); });
    });
}

QString PageUpdate::packageIn(const QString &folder) const
{
    // Looks only at the top level of the folder and skips symbolic links. The sort ignores case,
    // so of "b.deb" and "A.deb" the second is taken; with no match the result is empty.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.deb")}, QDir::Files | QDir::NoSymLinks,
                                                     QDir::Name | QDir::IgnoreCase);
    return names.isEmpty() ? QString() : folder + QLatin1Char('/') + names.first();
}

void PageUpdate::handOver(const QString &package)
{
    if (package.isEmpty() || !InstallerHandover::open(package)) {
        qDebug().noquote() << "PageUpdate: no package handed over";
        fail();
        return;
    }
    // Emitted only after the package has been opened, so a failed hand-over leaves the program
    // running with the update still on offer.
    emit closeApp();
}

// Can be called at any stage, even before a reply or file exists. info is kept, so the next click
// starts the same download from the beginning.
void PageUpdate::fail()
{
    if (reply) {
        // Disconnected before the abort, since the finished signal it emits would otherwise lead
        // back into httpFinished.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }
    file.reset();
    stateText = QStringLiteral("update");
    ui->btnUpdate->setText(languageText(QStringLiteral("appDownloadFail")));
}
