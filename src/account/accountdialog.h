#pragma once
// What the account dialogs (registration, password reset, password change)
// share: the account input rules, the panel's styles, the busy box laid over
// the dialog while a request runs, and closing. A dialog is laid over the
// window that opens it and is used once: closing hides it, releases the busy
// box and deletes it later; a delayed close after a success does nothing once
// the user has closed it.

#include "account/httpmanager.h"
#include "core/global.h"

#include <QDialog>
#include <QPointer>

class LoadingDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace AccountRules {

// The whole text is an e-mail address: runs of letters and digits joined by
// single "_", "|" or "." on both sides of "@", ending in "." and 2 or 3 letters.
bool isEmail(const QString &text);
// At least 8 characters, all letters, digits or "_".
bool isPassword(const QString &text);

// Validators that let only what can still become a valid text be typed.
void restrictToEmail(QLineEdit *edit);
void restrictToPassword(QLineEdit *edit);
void restrictToCode(QLineEdit *edit);

} // namespace AccountRules

namespace AccountStyle {

// The panel's styles, with frame lines following the UI scale.
QString lineEdit();
QString tip();
QString actionButton();
QString closeButton();
// A row of a framed block: the first row of a block has the full border,
// the rows under it only left, right and bottom, so lines are never doubled.
QString framedRow(const QString &objectName, bool firstOfBlock);

} // namespace AccountStyle

class AccountDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AccountDialog(QWidget *parent);
    ~AccountDialog() override;

    HttpManager webClient;
    // Pause between a success and the close; tests shorten it.
    int closeDelayMs = 1000;

    // Escape closes like the close button: the dialog is not kept hidden.
    void reject() override;

protected:
    // Closes what the dialog opened besides the busy box; run once by the close.
    virtual void releaseWindows() {}
    // The back link: a left press on it closes the dialog.
    void setBackLink(QWidget *link);
    bool eventFilter(QObject *watched, QEvent *event) override;

    void showBusy();
    void hideBusy();
    // Closes the dialog after closeDelayMs unless the user has closed it by then.
    void closeAfterPause();

    // Sizes and looks of the shared parts.
    // The centred panel: a dark inner area in a 6-pixel lighter frame.
    static void stylePanel(QWidget *panel, QWidget *inner);
    static void styleCloseButton(QPushButton *button);
    static void styleBackLink(QWidget *link, QLabel *icon, QLabel *text);
    static void styleIconRow(QWidget *row, bool firstOfBlock, QLabel *icon, QLineEdit *edit);
    static void styleTip(QLabel *tip, int designHeight);
    static void styleActionButton(QPushButton *button);
    static void styleLogo(QLabel *logo);
    // The parts every account form shares by name: the panel, the close
    // button and the logo row.
    template<class Form>
    static void styleFrame(Form *ui)
    {
        stylePanel(ui->layout, ui->vLayout);
        styleCloseButton(ui->btnClose);
        ui->mLayout2->setContentsMargins(scaledMargins(0, 18, 0, 0));
        styleLogo(ui->labLogo);
    }

protected slots:
    void on_btnClose_clicked();

private:
    QPointer<LoadingDialog> loading;
    QWidget *backLink = nullptr;
    bool closed = false;
};
