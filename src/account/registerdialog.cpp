/*
 * Registers an account in two steps on one panel: first the address and password form, then the
 * code that confirms the address. One button serves both, and verifyStep decides which step a
 * press belongs to. The form's reply stores accountEmail and swaps the panels; the code is then
 * sent together with that address. If setWechatUnionid was called beforehand, its identity travels
 * with the registration request, so no separate bind request follows from here.
 */
#include "account/registerdialog.h"
#include "ui_registerdialog.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

#include <QJsonDocument>
#include <QJsonObject>

RegisterDialog::RegisterDialog(QWidget *parent)
    : AccountDialog(parent)
    , ui(new Ui::RegisterDialog)
{
    // Also connects on_btnRegist_clicked by its name, so the button and the slot must be renamed
    // together.
    ui->setupUi(this);

    styleFrame(ui);
    styleBackLink(ui->layoutBack, ui->labBackIcon, ui->labBack);
    setBackLink(ui->layoutBack);

    ui->mLayout3->setContentsMargins(scaledMargins(33, 61, 33, 0));
    styleIconRow(ui->layoutEmail, true, ui->labEmail, ui->editEmail);
    styleIconRow(ui->layoutPassword1, false, ui->labPassword1, ui->editPassword1);
    styleIconRow(ui->layoutPassword2, false, ui->labPassword2, ui->editPassword2);
    styleTip(ui->labTip, 50);
    ui->editEmail->setPlaceholderText(languageText(QStringLiteral("tipAccount")));
    ui->editPassword1->setPlaceholderText(languageText(QStringLiteral("tipPassword")));
    ui->editPassword2->setPlaceholderText(languageText(QStringLiteral("tipPasswordAgain")));
    AccountRules::restrictToEmail(ui->editEmail);
    AccountRules::restrictToPassword(ui->editPassword1);
    AccountRules::restrictToPassword(ui->editPassword2);

    ui->mLayout4->setContentsMargins(scaledMargins(33, 61, 33, 0));
    // Holds the code step; onRegisterReply shows it in place of mLayout3.
    ui->mLayout4->hide();
    ui->labTip3->setStyleSheet(AccountStyle::tip());
    ui->labTip3->setFont(WidgetStyle::uiFont(11));
    ui->labTip3->setWordWrap(true);
    ui->labTip3->setText(languageText(QStringLiteral("viewVerification")));
    ui->editVerify->setFixedHeight(scaled(27));
    ui->editVerify->setFont(WidgetStyle::uiFont(11));
    ui->editVerify->setStyleSheet(
        QStringLiteral("QLineEdit{background:transparent;border:%1px solid rgb(102,102,102);color:rgb(204,204,204);"
                       "selection-background-color:rgba(255,90,50,50%);}")
            .arg(WidgetStyle::scaledNumber(1)));
    // Goes with the length check in verifyCode, which refuses 5 characters or fewer: together they
    // let exactly 6 through. Change both if the code's length changes.
    ui->editVerify->setMaxLength(6);
    ui->editVerify->setPlaceholderText(languageText(QStringLiteral("VerificationCode")));
    // Without an icon before it the text would touch the frame line.
    ui->editVerify->setTextMargins(scaled(6), 0, 0, 0);
    AccountRules::restrictToCode(ui->editVerify);
    styleTip(ui->labTip2, 50);

    ui->mLayout5->setContentsMargins(scaledMargins(33, 0, 33, 0));
    styleActionButton(ui->btnRegist);
    ui->btnRegist->setText(languageText(QStringLiteral("regist")));
}

RegisterDialog::~RegisterDialog()
{
    delete ui;
}

// To be called before the form is sent, because registerAccount reads unionId at that moment. The
// button then says "bind", but a press takes the same path as a plain registration.
void RegisterDialog::setWechatUnionid(const QString &unionid)
{
    unionId = unionid;
    ui->btnRegist->setText(languageText(QStringLiteral("bind")));
}

void RegisterDialog::on_btnRegist_clicked()
{
    // A press while a request is out is a repeat: it waits for the answer.
    if (webClient.busy())
        return;
    if (verifyStep)
        verifyCode();
    else
        registerAccount();
}

// The checks stop at the first fault, so one tip is shown at a time, and nothing is sent until all
// three are passed.
void RegisterDialog::registerAccount()
{
    const QString email = ui->editEmail->text();
    const QString password = ui->editPassword1->text();
    if (!AccountRules::isEmail(email)) {
        ui->labTip->setText(languageText(QStringLiteral("EmailFormat")));
        return;
    }
    // Equality first: two different short passwords are a mismatch, not a format fault.
    if (password != ui->editPassword2->text()) {
        ui->labTip->setText(languageText(QStringLiteral("PasswordsNotMatch")));
        return;
    }
    if (!AccountRules::isPassword(password)) {
        ui->labTip->setText(languageText(QStringLiteral("PasswordFormat")));
        return;
    }
    showBusy();
    // unionId goes along in either case; it is the one thing that sets a binding registration
    // apart from a plain one.
    webClient.registerAccount(email, password, unionId, [this](const QByteArray &body) { onRegisterReply(body); });
}

// The error codes are looked at before the address; the panel moves on to the code step only if
// the reply names the address that was entered.
void RegisterDialog::onRegisterReply(const QByteArray &body)
{
    hideBusy();
    if (body.isEmpty()) {
        ui->labTip->setText(languageText(QStringLiteral("RegistrationFail")));
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Unreadable text ends here as well, since it parses to a null document.
    if (!document.isObject())
        return;
    const QJsonObject reply = document.object();
    // Codes count only as JSON strings, the way the service sends them.
    const QString code = reply.value(QStringLiteral("errcode")).toString();
    if (code == QLatin1String("200000")) {
        ui->labTip->setText(languageText(QStringLiteral("RegistrationFail2")));
        return;
    }
    if (code == QLatin1String("200001")) {
        ui->labTip->setText(languageText(QStringLiteral("accountExists")));
        return;
    }
    accountEmail = reply.value(QStringLiteral("email")).toString();
    // Compared exactly, unlike in the login dialog, where case is ignored. A reply without the
    // field gives an empty string, which cannot equal an address that passed isEmail.
    if (accountEmail != ui->editEmail->text())
        return;
    // From now on the button leads to verifyCode. Nothing below sets this back, so the form is not
    // sent a second time.
    verifyStep = true;
    ui->mLayout3->hide();
    ui->mLayout4->show();
    ui->btnRegist->setText(languageText(QStringLiteral("verify")));
}

// Uses the address stored from the reply rather than the edit field, so the code is checked
// against the account just registered.
void RegisterDialog::verifyCode()
{
    const QString code = ui->editVerify->text();
    // Too short a code is refused here without a request; the field's own limit keeps longer ones
    // out.
    if (code.size() <= 5) {
        ui->labTip2->setText(languageText(QStringLiteral("VerificationFile")));
        return;
    }
    showBusy();
    webClient.verifyRegistration(accountEmail, code, [this](const QByteArray &body) { onVerifyReply(body); });
}

void RegisterDialog::onVerifyReply(const QByteArray &body)
{
    hideBusy();
    // Up to the first zero byte, compared exactly: the service answers the bare word.
    if (QByteArray(body.constData()) == "true") {
        ui->labTip2->setText(languageText(QStringLiteral("VerificatgionSuccess")));
        closeAfterPause();
    } else {
        // The code step stays up, so the user can correct the code and press again.
        ui->labTip2->setText(languageText(QStringLiteral("VerificationFail")));
    }
}
