#pragma once
// Question whether pending changes are to be saved: save, discard or cancel,
// on the same overlay panel as the message box. exec() returns SaveResult,
// DiscardResult or CancelResult, or 0 when dismissed with Escape.

#include <QDialog>

namespace Ui {
class TipDialog;
}

class TipDialog : public QDialog
{
    Q_OBJECT

public:
    enum Result { SaveResult = 0x10001, DiscardResult = 0x10002, CancelResult = 0x10003 };

    explicit TipDialog(QWidget *parent = nullptr);
    ~TipDialog() override;

    void setText(const QString &title, const QString &text);
    void setButtonsVisible(bool save, bool discard, bool cancel);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_btnOk_clicked();
    void on_btnNotOk_clicked();
    void on_btnCancel_clicked();

private:
    Ui::TipDialog *ui;
};
