/*
 * Builds the reset form and runs its two requests. The verify button checks the address and has
 * webClient mail a code, reporting in labTip1; the reset button checks all the fields, sends them
 * and passes the reply body to onResetReply, which reports in labTip2. Both buttons go through the
 * same webClient, so neither starts a request while the other's is out. showBusy comes before each
 * request, and its answer must call hideBusy whatever the outcome.
 */
#include "account/resetdialog.h"
#include "ui_resetdialog.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

#include <QJsonDocument>
#include <QJsonObject>

ResetDialog::ResetDialog(QWidget *parent)
    : AccountDialog(parent)
    , ui(new Ui::ResetDialog)
{
    // Comes first because everything below reaches into the widgets it creates. It also connects
    // the two on_..._clicked slots by name, so renaming a slot or its button loses the connection
    // without a compile error.
    ui->setupUi(this);

    styleFrame(ui);
    styleBackLink(ui->layoutBack, ui->labBackIcon, ui->labBack);
    setBackLink(ui->layoutBack);

    ui->mLayout3->setContentsMargins(scaledMargins(33, 61, 33, 0));
    styleIconRow(ui->layoutEmail, true, ui->labEmail, ui->editEmail);
    styleIconRow(ui->layoutVerify, false, nullptr, ui->editVerify);
    ui->btnVerify->setFixedSize(scaledSize(70, 27));
    ui->btnVerify->setStyleSheet(
        QStringLiteral("QPushButton{background-color:Transparent;border-style: outset;color:rgb(204,204,204);}\n"
                       "QPushButton:hover{background-color:rgb(255,90,50);color:rgb(15,15,15);}"));
    ui->btnVerify->setFont(WidgetStyle::uiFont(11));
    ui->btnVerify->setText(languageText(QStringLiteral("send")));
    // Two lines high: the code hint has two.
    styleTip(ui->labTip1, 30);
    styleIconRow(ui->layoutPassword1, true, ui->labPassword1, ui->editPassword1);
    styleIconRow(ui->layoutPassword2, false, ui->labPassword2, ui->editPassword2);
    styleTip(ui->labTip2, 50);
    ui->editEmail->setPlaceholderText(languageText(QStringLiteral("tipAccount")));
    ui->editVerify->setPlaceholderText(languageText(QStringLiteral("VerificationCode")));
    // Without an icon before it the text would touch the frame line.
    ui->editVerify->setTextMargins(scaled(6), 0, 0, 0);
    ui->editPassword1->setPlaceholderText(languageText(QStringLiteral("newPassword")));
    ui->editPassword2->setPlaceholderText(languageText(QStringLiteral("confirmPassword")));
    AccountRules::restrictToEmail(ui->editEmail);
    AccountRules::restrictToCode(ui->editVerify);
    AccountRules::restrictToPassword(ui->editPassword1);
    AccountRules::restrictToPassword(ui->editPassword2);

    ui->mLayout4->setContentsMargins(scaledMargins(33, 0, 33, 0));
    styleActionButton(ui->btnReset);
    ui->btnReset->setText(languageText(QStringLiteral("reset")));
}

ResetDialog::~ResetDialog()
{
    // The form object is no QObject child of the dialog, so nothing else frees it.
    delete ui;
}

void ResetDialog::on_btnVerify_clicked()
{
    // A press while a request is out is a repeat: it waits for the answer.
    if (webClient.busy())
        return;
    const QString email = ui->editEmail->text();
    if (!AccountRules::isEmail(email)) {
        ui->labTip1->setText(languageText(QStringLiteral("EmailFormat")));
        return;
    }
    showBusy();
    webClient.sendVerifyEmail(email, [this](bool sent) {
        // The hint only when a code is on its way; otherwise the user would wait for nothing.
        ui->labTip1->setText(
            languageText(sent ? QStringLiteral("viewVerification") : QStringLiteral("RegistrationFail2")));
        hideBusy();
    });
}

void ResetDialog::on_btnReset_clicked()
{
    // A press while a request is out is a repeat: it waits for the answer.
    if (webClient.busy())
        return;
    const QString email = ui->editEmail->text();
    const QString code = ui->editVerify->text();
    const QString password = ui->editPassword1->text();
    // The first failing check decides the message and the later ones are not made. The code
    // "12345" is refused because its size is 5, while six characters pass. The two passwords are
    // compared before the format is tested, so testing one of them covers both.
    QString fault;
    if (!AccountRules::isEmail(email))
        fault = QStringLiteral("EmailFormat");
    else if (code.size() <= 5)
        fault = QStringLiteral("VerificationFile");
    else if (password != ui->editPassword2->text())
        fault = QStringLiteral("PasswordsNotMatch");
    else if (!AccountRules::isPassword(password))
        fault = QStringLiteral("PasswordFormat");
    if (!fault.isEmpty()) {
        ui->labTip2->setText(languageText(fault));
        return;
    }
    showBusy();
    webClient.resetPassword(email, password, code, [this](const QByteArray &body) { onResetReply(body); });
}

// An empty body is the sign of success; a body of whatever content counts as a failure and leaves
// the dialog open for another try.
void ResetDialog::onResetReply(const QByteArray &body)
{
    hideBusy();
    if (body.isEmpty()) {
        ui->labTip2->setText(languageText(QStringLiteral("passwordResetSuccess")));
        closeAfterPause();
        return;
    }
    // The general text goes in first and is replaced only for a JSON object whose errcode is the
    // string "500501". A body that is not JSON gives a document that is no object, and a numeric
    // errcode reads as an empty string, so both keep the general text.
    ui->labTip2->setText(languageText(QStringLiteral("passwordResetFail")));
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject() && document.object().value(QStringLiteral("errcode")).toString() == QLatin1String("500501"))
        ui->labTip2->setText(languageText(QStringLiteral("VerificationError")));
}
