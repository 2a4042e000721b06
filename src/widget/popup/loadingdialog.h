#pragma once
// Busy overlay shown while a web request runs: it darkens the owner's window,
// blocks input to the whole application while visible and shows the logo
// with a row of three dots, one of which is lit and moves on every 300 ms
// while the overlay is shown.

#include <QDialog>
#include <QPixmap>

class QTimer;

namespace Ui {
class LoadingDialog;
}

class LoadingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoadingDialog(QWidget *parent = nullptr);
    ~LoadingDialog() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void onTimerOut();

private:
    Ui::LoadingDialog *ui;
    int dotIndex = 0;   // the dot lit at the next tick
    QTimer *timer;
    QPixmap lit, unlit;   // read on the first tick
};
