/*
 * Drives a modal waiting overlay from one repeating timer. The constructor only sizes the form and
 * prepares the timer; the show and hide events start and stop it, and each tick repaints all three
 * dots from dotIndex and moves that index on.
 */
#include "widget/popup/loadingdialog.h"
#include "ui_loadingdialog.h"

#include "core/global.h"
#include "widget/overlay.h"
#include "widget/pictureonpolish.h"

#include <QTimer>

LoadingDialog::LoadingDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::LoadingDialog)
{
    makeOverlayWindow(this);
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    setWindowModality(Qt::ApplicationModal);

    ui->layout->setFixedSize(scaledSize(120, 130));
    ui->layout->setContentsMargins(scaledMargins(3, 3, 3, 4));
    ui->layout2->setContentsMargins(scaledMargins(0, 10, 0, 0));
    ui->verticalLayout_2->setSpacing(scaled(6));
    ui->labLogo1->setFixedSize(scaledSize(69, 69));
    ui->labLogo2->setFixedSize(scaledSize(90, 10));
    ui->hLayout3->setSpacing(scaled(10));
    for (QLabel *dot : {ui->label1, ui->label2, ui->label3})
        dot->setFixedSize(scaledSize(8, 8));

    // Runs only while the dialog is shown: hidden, it would wake the program
    // three times a second for nothing.
    timer = new QTimer(this);
    timer->setInterval(300);
    connect(timer, &QTimer::timeout, this, &LoadingDialog::onTimerOut);
}

LoadingDialog::~LoadingDialog()
{
    delete ui;
}

void LoadingDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Starting a running QTimer restarts its interval, so a further show event must leave it
    // alone.
    if (!timer->isActive())
        timer->start();
}

void LoadingDialog::hideEvent(QHideEvent *event)
{
    timer->stop();
    QDialog::hideEvent(event);
}

void LoadingDialog::onTimerOut()
{
    // A null pixmap marks the pictures as not loaded yet, so a dialog hidden before its first tick
    // never reads them.
    if (lit.isNull()) {
        lit = QPixmap(QStringLiteral(":/image/loading_image2.png"));
        unlit = QPixmap(QStringLiteral(":/image/loading_image1.png"));
    }
    QLabel *const dots[] = {ui->label1, ui->label2, ui->label3};
    // An index other than 0 or 1 counts as 2, so the array access stays in range. With dotIndex 2
    // the third dot lights and (2 + 1) % 3 returns to the first.
    const int lighted = (dotIndex == 0 || dotIndex == 1) ? dotIndex : 2;
    for (int i = 0; i < 3; ++i)
        dots[i]->setPixmap(i == lighted ? lit : unlit);
    dotIndex = (lighted + 1) % 3;
}

void LoadingDialog::paintEvent(QPaintEvent *)
{
    paintOverlay(this);
}
