#pragma once
// The program's message box: a title, a text and an OK button (and CANCEL for
// a question) on a panel in the middle of a dark overlay that covers the
// owner's window. exec() returns OkResult, CancelResult, or 0 when the box is
// dismissed with Escape.

#include <QDialog>

namespace Ui {
class MMessageBox;
}

class MMessageBox : public QDialog
{
    Q_OBJECT

public:
    enum Result { OkResult = 0x10001, CancelResult = 0x10002 };

    explicit MMessageBox(QWidget *parent = nullptr);
    ~MMessageBox() override;

    void setText(const QString &title, const QString &text);
    // A question shows CANCEL beside OK; a message shows OK alone.
    void setCancelVisible(bool visible);

    // A box over `owner`'s window with the text of the language key `key`
    // under "Warning"; it does not wait for the answer and frees itself.
    static void showWarning(QWidget *owner, const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    Ui::MMessageBox *ui;
};
