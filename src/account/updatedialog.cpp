/*
 * Builds the three-field form and carries one password change from the button to the service and
 * on to the password store. on_btnReset_clicked checks the input and sends it; onChangeReply shows
 * the outcome and, on success only, calls Tools::storePassword before the dialog closes. labTip
 * serves for the password rule at the start and for each later message.
 */
#include "account/updatedialog.h"
#include "ui_updatedialog.h"

#include "account/tools.h"
#include "core/global.h"
#include "widget/overlay.h"
#include "widget/widgetstyle.h"

UpdateDialog::UpdateDialog(QWidget *parent)
    : AccountDialog(parent)
    , ui(new Ui::UpdateDialog)
{
    // Creates the widgets used below and connects on_btnReset_clicked by its name, which must
    // therefore keep matching the button's.
    ui->setupUi(this);

    styleFrame(ui);

    ui->mLayout3->setContentsMargins(scaledMargins(33, 61, 33, 0));
    styleIconRow(ui->layoutPwd1, true, ui->labPwdOld, ui->editPwdOld);
    styleIconRow(ui->layoutPwd2, false, ui->labPwdNew1, ui->editPwdNew1);
    styleIconRow(ui->layoutPwd3, false, ui->labPwdNew2, ui->editPwdNew2);
    ui->editPwdOld->setPlaceholderText(languageText(QStringLiteral("oldPassword")));
    ui->editPwdNew1->setPlaceholderText(languageText(QStringLiteral("newPassword")));
    ui->editPwdNew2->setPlaceholderText(languageText(QStringLiteral("confirmPassword")));
    for (QLineEdit *edit : {ui->editPwdOld, ui->editPwdNew1, ui->editPwdNew2})
        AccountRules::restrictToPassword(edit);
    styleTip(ui->labTip, 50);
    ui->labTip->setText(languageText(QStringLiteral("PasswordFormat")));

    ui->mLayout4->setContentsMargins(scaledMargins(33, 0, 33, 0));
    styleActionButton(ui->btnReset);
    ui->btnReset->setText(languageText(QStringLiteral("reset")));
}

UpdateDialog::~UpdateDialog()
{
    delete ui;
}

void UpdateDialog::paintEvent(QPaintEvent *)
{
    paintOverlay(this);
}

void UpdateDialog::on_btnReset_clicked()
{
    // A press while a request is out is a repeat: it waits for the answer.
    if (webClient.busy())
        return;
    const QString oldPassword = ui->editPwdOld->text();
    const QString newPassword = ui->editPwdNew1->text();
    // Only the form of the old password can be judged here; whether it is the right one is left to
    // the service's reply.
    if (!AccountRules::isPassword(oldPassword)) {
        ui->labTip->setText(languageText(QStringLiteral("PasswordFail1")));
        return;
    }
    // A malformed new password and a repetition that differs share one message.
    if (!AccountRules::isPassword(newPassword) || newPassword != ui->editPwdNew2->text()) {
        ui->labTip->setText(languageText(QStringLiteral("PasswordFail2")));
        return;
    }
    showBusy();
    webClient.changePassword(oldPassword, newPassword, [this](const QByteArray &body) { onChangeReply(body); });
}

// An empty body means the change was taken. With any other body the method returns before
// storePassword, so the remembered password stays the one from before.
void UpdateDialog::onChangeReply(const QByteArray &body)
{
    hideBusy();
    if (!body.isEmpty()) {
        ui->labTip->setText(languageText(QStringLiteral("passwordResetFail2")));
        return;
    }
    ui->labTip->setText(languageText(QStringLiteral("passwordResetSuccess2")));
    Tools::storePassword(ui->editPwdNew1->text());
    closeAfterPause();
}
