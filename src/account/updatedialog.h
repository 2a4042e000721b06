#pragma once
// Changes the password of the logged-in account: old password and the new
// one twice. After the service has taken the change, the remembered password
// of the automatic login becomes the new one. Laid over the main window,
// which it dims; closes itself a second after a success.

#include "account/accountdialog.h"

namespace Ui {
class UpdateDialog;
}

class UpdateDialog : public AccountDialog
{
    Q_OBJECT

public:
    explicit UpdateDialog(QWidget *parent);
    ~UpdateDialog() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_btnReset_clicked();

private:
    void onChangeReply(const QByteArray &body);

    Ui::UpdateDialog *ui;
};
