// The main window's side of the user account: the account button, what a
// login brings (the account's settings files, then the device list for every
// page), the user pop-up, log-out and the automatic login at start-up.

#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "account/logindialog.h"
#include "account/tools.h"
#include "account/updatedialog.h"
#include "account/userinfopopup.h"
#include "core/global.h"
#include "core/hidlink.h"
#include "widget/popup/loadingdialog.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

void MainWindow::on_btnLogin_clicked()
{
    if (isLogin) {
        auto *popup = new UserInfoPopUp(this);
        popup->setEmail(userEmail);
        const QPoint at = mapToGlobal(ui->btnLogin->parentWidget()->mapTo(this, ui->btnLogin->pos()));
        popup->move(at + QPoint(0, ui->btnLogin->height()));
        popup->show();
        connect(popup, &UserInfoPopUp::itemClicked, this, &MainWindow::onUserInfoPopUpItemClicked);
        return;
    }
    auto *dialog = new LoginDialog(this);
    dialog->setGeometry(geometry());
    dialog->show();
    connect(dialog, &LoginDialog::loginSuccess, this, &MainWindow::onLoginSuccess);
}

void MainWindow::onLoginSuccess(QString email)
{
    qDebug() << "login Success!!!";
    userEmail = email;
    isLogin = true;
    ui->btnLogin->setIcon(QIcon(QStringLiteral(":/image/icon_login_in.png")));
    loadingDialog->hide();
    downloadUserConfs();
    handDeviceListToPages();
    on_btnHome_clicked();
}

void MainWindow::onUserInfoPopUpItemClicked(QString type)
{
    if (type == QLatin1String("update")) {
        auto *dialog = new UpdateDialog(this);
        dialog->setGeometry(geometry());
        dialog->show();
    } else if (type == QLatin1String("exit")) {
        httpManager.sendLogout();
        isLogin = false;
        ui->btnLogin->setIcon(QIcon(QStringLiteral(":/image/icon_login_out.png")));
        userEmail.clear();
        Tools::setAutoLogin(false);
    }
}

bool MainWindow::loginAutomatically()
{
    QString email;
    QString password;
    if (!Tools::readCredentials(email, password))
        return false;
    loadingDialog->setGeometry(geometry());
    loadingDialog->show();
    QEventLoop loop;
    QTimer::singleShot(autoLoginWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    parseLoginReply(httpManager.loginAccount(email, password), email);
    return isLogin;
}

void MainWindow::parseLoginReply(const QByteArray &reply, const QString &storedEmail)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    const QString email = document.object().value(QStringLiteral("email")).toString();
    if (document.isObject() && !email.isEmpty() && email.toLower() == storedEmail.toLower())
        onLoginSuccess(email);
    loadingDialog->hide();
}

void MainWindow::downloadUserConfs()
{
    if (!isLogin)
        return;
    for (const Device &device : qAsConst(deviceList)) {
        // The two edition keyboards keep a second file under the edition's name.
        QString plain = device.name;
        for (const HidLink::Edition &edition : HidLink::editions()) {
            if (device.pid.toUpper() == edition.pid) {
                downloadUserConf(edition.name);
                plain = edition.catalogueName;
            }
        }
        downloadUserConf(plain);
    }
    if (downloadUserConf(QStringLiteral("macro")))
        ui->pageMacro->reloadMacros();
    // The editor shows the account's copy, or its next save would write the
    // older document over it and upload that.
    if (downloadUserConf(QStringLiteral("lumera")))
        ui->pageLumera->reloadFile();
}

bool MainWindow::downloadUserConf(const QString &name)
{
    if (!isSafeName(name)) {
        qWarning().noquote() << "account: skipped a settings file with an unusable name";
        return false;
    }
    const QByteArray body = httpManager.downloadUserConf(name);
    // An empty answer, a failed request or an error page never replaces a file.
    if (body.isEmpty() || !QString::fromUtf8(body).contains(QLatin1String("?xml")))
        return false;
    QSaveFile file(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        qWarning().noquote() << "account: could not store the account's" << name << "file";
        return false;
    }
    return true;
}
