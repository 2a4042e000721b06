// The main window's messages to the user, the about box, the application
// update check and the relay of the lighting editor's modes to the device
// pages. GUI thread only.

#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "core/global.h"
#include "core/version.h"
#include "widget/popup/aboutdialog.h"
#include "widget/popup/mmessagebox.h"

#include <QDebug>

#include <utility>

void MainWindow::showMessage(const QString &text)
{
    const QVariantList forOffer = std::exchange(tipOffer, QVariantList());
    messageBox->setGeometry(geometry());
    messageBox->setText(languageText(QStringLiteral("warning")), text);
    // The message on screen keeps waiting for its answer.
    if (messageBox->isVisible())
        return;
    const int answer = messageBox->exec();
    if (answer != MMessageBox::OkResult && answer != MMessageBox::CancelResult)
        return;
    messageBox->hide();
    // Only the offer this message was about is answered by it.
    if (!forOffer.isEmpty() && !firmwareOffers.isEmpty() && firmwareOffers.first() == forOffer)
        firmwareOffers.removeFirst();
    showFirmwareDialog();
}

void MainWindow::openAboutBox(int page)
{
    auto *about = new AboutDialog(this);
    // Not tracked: a box lives until the user closes it, and every click makes one.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setGeometry(geometry());
    about->setVersionInfo(releaseInfo);
    about->setCurrentPage(page);
    about->show();
    connect(about, &AboutDialog::closeApp, this, &MainWindow::appQuit);
    // An update on offer holds firmware offers back until the box closes.
    connect(about, &QDialog::finished, this, [this] { showFirmwareDialog(); }, Qt::QueuedConnection);
}

void MainWindow::on_btnMore_clicked()
{
    openAboutBox(0);
}

int MainWindow::autoUpdateDelayMs = 2000;

void MainWindow::appUpdate(bool init)
{
    // The answer goes on here once the service has given it.
    const auto answered = [this, init](const QHash<QString, QString> &release, bool ok) {
        releaseInfo = release;
        // A check that failed says so, and claims nothing about the release.
        if (!ok) {
            if (!init)
                showMessage(languageText(VersionManager::failureKey()));
            return;
        }
        if (Version::isNewer(releaseInfo.value(QStringLiteral("version")), versionParts.join(QLatin1Char('.')))) {
            openAboutBox(1);
            return;
        }
        if (!init)
            showMessage(languageText(QStringLiteral("lastVersion")));
    };
    // The user's check goes out at once, within its own deadline; only the
    // automatic one waits its turn behind the resource checks.
    if (init)
        versionManager.checkInBackground(answered);
    else
        versionManager.getVersion(answered);
}

void MainWindow::appUpdateAuto()
{
    if (startupTimer->isActive()) {
        updateCheckAfterStartUp = true;
        return;
    }
    qDebug() << "自动检查更新";
    appUpdate(true);
}

void MainWindow::on_pageLumera_lumera_changed(Lumera lumera)
{
    ui->pageKeyboard->setLumera(lumera);
    ui->pageMouse->setLumera(lumera);
    ui->pageHandset->setLumera(lumera);
}
