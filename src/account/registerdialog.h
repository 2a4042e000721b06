#pragma once
// Creates an account on the web service in two steps on one button: the
// first press registers the address and password (bound to a WeChat union id
// when the login dialog hands one over), every press after the service has
// confirmed the address sends the code it mailed. Laid over the login dialog;
// closes itself a second after a successful verification.

#include "account/accountdialog.h"

namespace Ui {
class RegisterDialog;
}

class RegisterDialog : public AccountDialog
{
    Q_OBJECT

public:
    explicit RegisterDialog(QWidget *parent);
    ~RegisterDialog() override;

    // Sent with the registration; the button then reads "bind".
    void setWechatUnionid(const QString &unionid);

private slots:
    void on_btnRegist_clicked();

private:
    void registerAccount();
    void onRegisterReply(const QByteArray &body);
    void verifyCode();
    void onVerifyReply(const QByteArray &body);

    Ui::RegisterDialog *ui;
    QString unionId;
    bool verifyStep = false;
    QString accountEmail;   // as the service returned it; the code is sent for it
};
