// The main window's side of the user account: the account button, what a
// login brings (the account's settings files, then the device list for every
// page), the user pop-up, log-out and the automatic login at start-up.

#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "account/logindialog.h"
#include "account/tools.h"
#include "account/updatedialog.h"
#include "account/userinfopopup.h"
#include "core/filewrite.h"
#include "core/global.h"
#include "core/hidlink.h"
#include "widget/popup/loadingdialog.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <utility>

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

void MainWindow::showBusy()
{
    if (!loadingDialog)
        loadingDialog = new LoadingDialog(this);
    loadingDialog->setGeometry(geometry());
    loadingDialog->show();
}

void MainWindow::hideBusy()
{
    if (loadingDialog)
        loadingDialog->hide();
}

void MainWindow::onLoginSuccess(QString email)
{
    qDebug() << "login Success!!!";
    userEmail = email;
    isLogin = true;
    ui->btnLogin->setIcon(QIcon(QStringLiteral(":/image/icon_login_in.png")));
    // The pages make their managers only once the account's files are
    // stored: no manager reads a file while it is being replaced. The busy
    // overlay stays up meanwhile, so no edit is made to a file about to be
    // replaced; the window still paints and serves its devices.
    showBusy();
    downloadUserConfs([this] {
        hideBusy();
        handDeviceListToPages();
        on_btnHome_clicked();
        if (std::exchange(loggingInAtStart, false))
            endStartUp();
    });
}

void MainWindow::onUserInfoPopUpItemClicked(QString type)
{
    if (type == QLatin1String("update")) {
        auto *dialog = new UpdateDialog(this);
        dialog->setGeometry(geometry());
        dialog->show();
    } else if (type == QLatin1String("exit")) {
        // Logged out here at once; the request goes on without us.
        logOutNow();
        isLogin = false;
        ui->btnLogin->setIcon(QIcon(QStringLiteral(":/image/icon_login_out.png")));
        userEmail.clear();
        Tools::setAutoLogin(false);
    }
}

void MainWindow::logOutNow(HttpManager::Done done)
{
    // Not behind a request of ours still out (a stalled heartbeat): queued,
    // it would go after a login the dialog makes meanwhile and end that new
    // session with its cookie. Sent now, it carries the session it ends;
    // what the client had out goes on unread.
    httpManager.abandon();
    httpManager.sendLogout(std::move(done));
}

bool MainWindow::loginAutomatically()
{
    QString email;
    QString password;
    if (!Tools::readCredentials(email, password))
        return false;
    loggingInAtStart = true;
    showBusy();
    QTimer::singleShot(autoLoginWaitMs, this, [this, email, password] {
        httpManager.loginAccount(email, password, [this, email](const QByteArray &reply) {
            // A success goes on through onLoginSuccess, which ends the start-up
            // once the account's files are stored.
            parseLoginReply(reply, email);
            if (!isLogin && std::exchange(loggingInAtStart, false)) {
                handDeviceListToPages();
                endStartUp();
            }
        });
    });
    return true;
}

void MainWindow::parseLoginReply(const QByteArray &reply, const QString &storedEmail)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    const QString email = document.object().value(QStringLiteral("email")).toString();
    if (document.isObject() && !email.isEmpty() && email.toLower() == storedEmail.toLower())
        onLoginSuccess(email);
    else
        hideBusy();
}

void MainWindow::downloadUserConfs(std::function<void()> done)
{
    const int session = ++accountSession;
    QList<AccountFile> files;
    if (isLogin) {
        for (const Device &device : qAsConst(deviceList)) {
            // The two edition keyboards keep a second file under the edition's name.
            QString plain = device.name;
            for (const HidLink::Edition &edition : HidLink::editions()) {
                if (device.pid.toUpper() == edition.pid) {
                    files.append({edition.name, {}});
                    plain = edition.catalogueName;
                }
            }
            files.append({plain, {}});
        }
        files.append({QStringLiteral("macro"), [this] { ui->pageMacro->reloadMacros(); }});
        // The editor shows the account's copy, or its next save would write the
        // older document over it and upload that.
        files.append({QStringLiteral("lumera"), [this] { ui->pageLumera->reloadFile(); }});
    }
    fetchAccountFiles(session, files, std::move(done));
}

void MainWindow::fetchAccountFiles(int session, QList<AccountFile> files, std::function<void()> done)
{
    // A later login runs its own downloads and ends them itself.
    if (session != accountSession)
        return;
    // One after another, each going on from the answer before it.
    if (files.isEmpty() || !isLogin) {
        done();
        return;
    }
    const AccountFile file = files.takeFirst();
    if (!isSafeName(file.name)) {
        qWarning().noquote() << "account: skipped a settings file with an unusable name";
        fetchAccountFiles(session, files, std::move(done));
        return;
    }
    httpManager.downloadUserConf(file.name, [this, session, file, files, done](const QByteArray &body) {
        if (isLogin && session == accountSession && storeAccountFile(file.name, body) && file.stored)
            file.stored();
        fetchAccountFiles(session, files, done);
    });
}

bool MainWindow::storeAccountFile(const QString &name, const QByteArray &body)
{
    // An empty answer, a failed request or an error page never replaces a file.
    if (body.isEmpty() || !QString::fromUtf8(body).contains(QLatin1String("?xml")))
        return false;
    QString why;
    if (!FileWrite::replace(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(name), body, why)) {
        qWarning().noquote() << "account: could not store the account's" << name << "file:" << why;
        return false;
    }
    return true;
}
