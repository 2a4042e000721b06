#pragma once
// Signs a user in with e-mail and password, or through the QR-code login of
// the messaging service; when such a login finds no account behind it, the
// dialog offers to bind the identity to an existing or a new account. Laid
// over the main window; the registration and reset dialogs open over it.
// Ends itself after a successful login and on its close button.

#include "account/accountdialog.h"
#include "account/qrcodedialog.h"

#include <QPointer>

namespace Ui {
class LoginDialog;
}

class LoginDialog : public AccountDialog
{
    Q_OBJECT

public:
    explicit LoginDialog(QWidget *parent);
    ~LoginDialog() override;

    // Lays the panel out for the current bindMode.
    void setMode();

    QRcodeDialog *qrWindow() const { return qrDialog; }

signals:
    void loginSuccess(QString email);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void releaseWindows() override;

private slots:
    void on_btnForget_clicked();
    void on_btnLogin_clicked();
    void on_btnRegist_clicked();
    void on_btnWechat_clicked();
    void onQRcodeShow();
    void onQRcodeCallback(QString url);
    // The login page could not be shown: back to the form, saying so.
    void onQRcodeLoadFailed();

private:
    void onLoginReply(const QByteArray &reply);
    void onWechatReply(const QByteArray &reply);
    void setInnerBackground(bool qrView);
    void closeQrWindow();
    void showTip(const char *key);

    Ui::LoginDialog *ui;
    bool bindMode = false;
    bool qrShown = false;
    QPointer<QRcodeDialog> qrDialog;
    QString unionId;
};
