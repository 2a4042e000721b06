#pragma once
// Sets a new password for a forgotten one: "send" asks the web service to
// mail a code to the address, the reset button sends the address, the code
// and the new password. Laid over the login dialog; closes itself a second
// after a successful reset.

#include "account/accountdialog.h"

namespace Ui {
class ResetDialog;
}

class ResetDialog : public AccountDialog
{
    Q_OBJECT

public:
    explicit ResetDialog(QWidget *parent);
    ~ResetDialog() override;

private slots:
    void on_btnVerify_clicked();
    void on_btnReset_clicked();

private:
    void onResetReply(const QByteArray &body);

    Ui::ResetDialog *ui;
};
