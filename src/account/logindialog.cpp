/*
 * Runs the login panel: an e-mail and password form, the QR-code login beside it, and the choice
 * of account that follows when a QR login has no account yet. Button slots check the input, raise
 * the busy box and send a request through webClient; the reply handlers take the box down again
 * and decide what comes next. bindMode, qrShown and unionId carry the state between these steps,
 * and setMode turns bindMode into a layout. A finished login emits loginSuccess first and closes
 * the dialog after it.
 */
#include "account/logindialog.h"
#include "ui_logindialog.h"

#include "account/qrcodedialog.h"
#include "account/registerdialog.h"
#include "account/resetdialog.h"
#include "account/tools.h"
#include "core/global.h"
#include "platform/webview.h"
#include "widget/widgetstyle.h"

#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>

namespace {

// %1 takes a colour as "r,g,b". The #vLayout selector confines the colour to that one widget;
// without it the children would be painted too.
const QString InnerStyle = QStringLiteral("QWidget#vLayout{background-color:rgb(%1);}");

} // namespace

LoginDialog::LoginDialog(QWidget *parent)
    : AccountDialog(parent)
    , ui(new Ui::LoginDialog)
{
    // The on_..._clicked slots have no connect here: setupUi connects them by name, as
    // on_<object>_<signal>. Renaming a button in the form or a slot in the class breaks the link
    // without a compile error.
    ui->setupUi(this);

    styleFrame(ui);
    styleBackLink(ui->layoutBack, ui->labBackIcon, ui->labBack);

    ui->mLayout3->setContentsMargins(scaledMargins(33, 61, 33, 0));
    styleIconRow(ui->layoutEmail, true, ui->labEmail, ui->editEmail);
    styleIconRow(ui->layoutPassword, false, ui->labPassword, ui->editPassword);
    styleTip(ui->labTip, 50);
    ui->editEmail->setPlaceholderText(languageText(QStringLiteral("tipAccount")));
    ui->editPassword->setPlaceholderText(languageText(QStringLiteral("tipPassword")));
    AccountRules::restrictToEmail(ui->editEmail);
    AccountRules::restrictToPassword(ui->editPassword);
    ui->btnForget->setFixedSize(scaledSize(50, 27));
    ui->btnForget->setFont(WidgetStyle::uiFont(11));
    ui->btnForget->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;border:none;color:rgb(204,204,204);}"
        "QPushButton:hover{background-color:rgb(255,90,50);color:rgb(15,15,15);}"));
    ui->btnForget->setText(languageText(QStringLiteral("forgetPassword")));

    ui->mLayout4->setFixedHeight(scaled(90));
    ui->labTip1->setStyleSheet(QStringLiteral("QLabel{color:rgb(255,90,50);}"));
    ui->labTip1->setFont(WidgetStyle::uiFont(12));
    ui->labTip1->setAlignment(Qt::AlignCenter);
    ui->labTip1->setText(languageText(QStringLiteral("WeChatTip1")));
    ui->labTip2->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204);}"));
    ui->labTip2->setFont(WidgetStyle::uiFont(11));
    ui->labTip2->setAlignment(Qt::AlignCenter);
    ui->labTip2->setText(languageText(QStringLiteral("WeChatTip2")));
    ui->labTip3->setFixedSize(13, 13);
    ui->labTip3->setAlignment(Qt::AlignCenter);

    ui->mLayout5->setFixedHeight(scaled(55));
    ui->mLayout5->setContentsMargins(scaledMargins(33, 0, 33, 0));
    styleActionButton(ui->btnLogin);
    ui->btnRegist->setFixedHeight(scaled(27));
    ui->btnRegist->setFont(WidgetStyle::uiFont(14));
    ui->btnRegist->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;color:rgb(204,204,204);}"
                                                "QPushButton:hover{border:%1px solid rgb(204,204,204);}")
                                     .arg(WidgetStyle::scaledNumber(1)));

    ui->mLayout6->setContentsMargins(scaledMargins(130, 38, 130, 0));
    ui->btnWechat->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
    ui->btnWechat->setFixedSize(scaledSize(30, 30));
    ui->btnWechat->setIconSize(scaledSize(30, 30));

    // The back link is no button with a clicked signal, and the QR button's picture changes on
    // hover, so both are handled in eventFilter.
    ui->layoutBack->installEventFilter(this);
    ui->btnWechat->installEventFilter(this);
    // Comes last, since it sets the visibility and the button texts that the styling above leaves
    // open.
    setMode();
}

LoginDialog::~LoginDialog()
{
    // Done while ui still exists: this cuts the window's connections to slots that use ui.
    closeQrWindow();
    delete ui;
}

// Takes a translation key, not display text; languageText looks up the wording.
void LoginDialog::showTip(const char *key)
{
    ui->labTip->setText(languageText(QLatin1String(key)));
}

// Starts from a clean tip line and sets all parts that differ between the two modes, so it can be
// called from whatever layout is up. The choice between an existing and a new account is not one
// of its layouts: onWechatReply builds that on top of the bind mode.
void LoginDialog::setMode()
{
    ui->labTip->clear();
    if (bindMode) {
        ui->layoutBack->show();
        ui->mLayout3->show();
        ui->btnForget->hide();
        ui->mLayout4->hide();
        ui->mLayout6->hide();
        ui->btnLogin->setText(languageText(QStringLiteral("bind")));
        ui->btnRegist->hide();
        ui->btnLogin->show();
        ui->btnWechat->hide();
        return;
    }
    ui->mLayout3->show();
    ui->btnForget->show();
    ui->mLayout4->hide();
    ui->mLayout6->show();
    ui->btnLogin->setText(languageText(QStringLiteral("login")));
    ui->btnRegist->setText(languageText(QStringLiteral("regist")));
    ui->btnLogin->show();
    ui->btnRegist->show();
    ui->layoutBack->hide();
    ui->btnWechat->show();
    // Any return to the plain form empties both fields, also when it happens behind a registration
    // dialog just opened. The bind branch returns earlier and leaves them as they are.
    ui->editEmail->clear();
    ui->editPassword->clear();
}

void LoginDialog::on_btnLogin_clicked()
{
    // A press while a request is out is a repeat: it waits for the answer.
    if (webClient.busy())
        return;
    ui->labTip->clear();
    // The button's text tells which step is showing. In the account choice a press sends nothing:
    // bindMode is still true, so setMode brings up the form with the "bind" text, and the next
    // press gets past this test. The translation of "bindAccount1" must therefore differ from
    // those of "bind" and "login".
    if (ui->btnLogin->text() == languageText(QStringLiteral("bindAccount1"))) {
        setMode();
        return;
    }
    const QString email = ui->editEmail->text();
    const QString password = ui->editPassword->text();
    if (!AccountRules::isEmail(email)) {
        showTip("EmailFormat");
        return;
    }
    if (!AccountRules::isPassword(password)) {
        showTip("PasswordFormat");
        return;
    }
    showBusy();
    webClient.loginAccount(email, password, [this](const QByteArray &reply) { onLoginReply(reply); });
}

// Takes the checks in order: no answer, unreadable answer, known error codes, then the echoed
// address. Nothing is stored or reported until all of them are passed.
void LoginDialog::onLoginReply(const QByteArray &reply)
{
    hideBusy();
    if (reply.isEmpty()) {
        showTip("loginFail");
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    // Text that does not parse gives a null document, which is no object either, so both cases end
    // here.
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    // Codes count only as JSON strings, the way the service sends them.
    const QString code = object.value(QStringLiteral("errcode")).toString();
    if (code == QLatin1String("403003")) {
        showTip("usernamePasswordError");
        return;
    }
    if (code == QLatin1String("500501")) {
        showTip("emailActivateFail");
        return;
    }
    // The service confirms a login by returning the address. Case is ignored, so a reply in lower
    // case still matches capitals typed by the user; a reply without the field gives an empty
    // string and does not match.
    const QString email = ui->editEmail->text();
    const QString replyEmail = object.value(QStringLiteral("email")).toString();
    if (replyEmail.toLower() != email.toLower())
        return;
    Tools::setAutoLogin(true);
    // Stored in the user's own spelling, while loginSuccess carries the spelling of the reply.
    Tools::storeCredentials(email, ui->editPassword->text());
    if (!bindMode) {
        emit loginSuccess(replyEmail);
        on_btnClose_clicked();
        return;
    }
    // The account is bound before the login is reported, whatever the binding's outcome.
    showBusy();
    // replyEmail is captured by value, because the local variable is gone by the time the answer
    // arrives. The callback gets no result, so a failed binding still ends in a successful login.
    webClient.bindWechat(unionId, [this, replyEmail] {
        hideBusy();
        emit loginSuccess(replyEmail);
        on_btnClose_clicked();
    });
}

// Grey (51,51,51) behind the QR view, near black (15,15,15) behind the form.
void LoginDialog::setInnerBackground(bool qrView)
{
    ui->vLayout->setStyleSheet(InnerStyle.arg(qrView ? QStringLiteral("51,51,51") : QStringLiteral("15,15,15")));
}

// Does nothing when no window is open, so callers need not check first.
void LoginDialog::closeQrWindow()
{
    if (!qrDialog)
        return;
    disconnect(qrDialog, nullptr, this, nullptr);
    // deleteLater leaves the object alive until control is back in the event loop, so code of the
    // window still on the call stack can finish.
    qrDialog->close();
    qrDialog->deleteLater();
    // The QPointer would clear itself only at the real deletion; until then qrWindow() would hand
    // out a window that is closing.
    qrDialog = nullptr;
}

void LoginDialog::releaseWindows()
{
    closeQrWindow();
}

void LoginDialog::on_btnWechat_clicked()
{
    // The button is a toggle: a second press takes the QR view down. The back link uses this
    // branch too, by setting qrShown before it calls this slot.
    if (qrShown) {
        qrShown = false;
        setInnerBackground(false);
        ui->layoutBack->hide();
        closeQrWindow();
        return;
    }
    // Without the web view there is no page to show.
    if (!WebView::available()) {
        showTip("loginFail");
        return;
    }
    qrShown = true;
    setInnerBackground(true);
    ui->layoutBack->show();
    // The QR window is a top-level window, so move() needs screen coordinates: the panel's corner
    // on the screen plus the logo row's place inside the panel. The offsets are cut to whole
    // pixels: at a scale of 1.5, 13 gives 19 and 5 gives 7.
    const QPoint panel = mapToGlobal(ui->layout->pos());
    const QPoint logo = ui->mLayout2->pos();
    const QPoint at(panel.x() + logo.x() + int(13 * scaleFactor), panel.y() + logo.y() + int(5 * scaleFactor));
    // The constructor already asks for the page. A signal emitted before the connects below would
    // be lost.
    qrDialog = new QRcodeDialog(this);
    qrDialog->move(at);
    qrDialog->show();
    connect(qrDialog, &QRcodeDialog::qrcodeShow, this, &LoginDialog::onQRcodeShow);
    // Queued: the view reports from inside its navigation, and the fetch waits in an event loop.
    connect(qrDialog, &QRcodeDialog::callback, this, &LoginDialog::onQRcodeCallback, Qt::QueuedConnection);
    // Queued as well: the view reports from inside its load, and this closes it.
    connect(qrDialog, &QRcodeDialog::loadFailed, this, &LoginDialog::onQRcodeLoadFailed, Qt::QueuedConnection);
    // Stays up until the page is shown or its failure is reported.
    showBusy();
}

void LoginDialog::onQRcodeShow()
{
    hideBusy();
}

void LoginDialog::onQRcodeCallback(QString url)
{
    qrShown = false;
    setInnerBackground(false);
    // The back link goes with the QR view; the bind choice shows it again.
    ui->layoutBack->hide();
    closeQrWindow();
    // A failed page request arrives as an empty URL: back to the login form, saying so.
    if (url.isEmpty() || !QRcodeDialog::isCallback(url)) {
        // The page may never have been shown, in which case the box from on_btnWechat_clicked is
        // still up.
        hideBusy();
        showTip("loginFail");
        return;
    }
    // onQRcodeShow took the first box down when the page appeared; fetching the callback URL is a
    // new wait.
    showBusy();
    webClient.getUrl(url, [this](const QByteArray &reply) { onWechatReply(reply); });
}

void LoginDialog::onQRcodeLoadFailed()
{
    // A report still queued from a window closed meanwhile is old news.
    if (sender() != qrDialog)
        return;
    // An empty URL takes the failure branch there, so both kinds of failure restore the form and
    // show the same tip.
    onQRcodeCallback(QString());
}

void LoginDialog::onWechatReply(const QByteArray &reply)
{
    hideBusy();
    if (reply.isEmpty()) {
        showTip("loginFail");
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    const QString email = object.value(QStringLiteral("email")).toString();
    // Kept before the address is looked at: if no account is found, the bind request or the
    // registration dialog needs it later.
    unionId = object.value(QStringLiteral("wechatUnionid")).toString();
    // A valid address means that the identity already has an account. There is no password in this
    // case, so storeCredentials is not called.
    if (AccountRules::isEmail(email)) {
        Tools::setAutoLogin(true);
        emit loginSuccess(email);
        on_btnClose_clicked();
        return;
    }
    bindMode = true;
    // Must come before the lines below. It lays out the bind form, which they then turn into the
    // choice by swapping mLayout3 for mLayout4 and showing both buttons; called after them, it
    // would hide the choice again.
    setMode();
    hideBusy();
    ui->mLayout3->hide();
    ui->mLayout4->show();
    ui->mLayout6->hide();
    ui->btnLogin->setText(languageText(QStringLiteral("bindAccount1")));
    ui->btnRegist->setText(languageText(QStringLiteral("bindAccount2")));
    ui->btnLogin->show();
    ui->btnRegist->show();
}

// Serves both the plain form and the "new account" side of the bind choice.
void LoginDialog::on_btnRegist_clicked()
{
    auto *dialog = new RegisterDialog(this);
    dialog->setGeometry(geometry());
    // Has to be read before bindMode is reset below. Outside the bind mode the identity is not
    // passed on, though unionId may still hold one from an earlier QR login.
    if (bindMode)
        dialog->setWechatUnionid(unionId);
    dialog->show();
    // From here the new dialog carries the binding, so the panel underneath goes back to the plain
    // login form.
    bindMode = false;
    setMode();
}

void LoginDialog::on_btnForget_clicked()
{
    auto *dialog = new ResetDialog(this);
    dialog->setGeometry(geometry());
    dialog->show();
}

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->layoutBack && event->type() == QEvent::MouseButtonPress
        && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
        // Back leads to the plain form from the bind layouts and from the QR view alike. Setting
        // qrShown forces the closing branch of on_btnWechat_clicked, which resets the background
        // and hides the link; with no QR window open its closeQrWindow does nothing.
        bindMode = false;
        setMode();
        qrShown = true;
        on_btnWechat_clicked();
    } else if (watched == ui->btnWechat) {
        if (event->type() == QEvent::Enter)
            ui->btnWechat->setIcon(QIcon(QStringLiteral(":/image/login_wechat2.png")));
        else if (event->type() == QEvent::Leave)
            ui->btnWechat->setIcon(QIcon(QStringLiteral(":/image/login_wechat1.png")));
    }
    // The event is passed on in every case, so the filter watches without swallowing clicks or
    // hover events.
    return AccountDialog::eventFilter(watched, event);
}

void LoginDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An alpha of 200 out of 255 lets about a fifth of what lies beneath show through, which dims
    // it around the panel.
    painter.fillRect(rect(), QColor(15, 15, 15, 200));
}
