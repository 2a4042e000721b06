/*
 * Joins a vertical QSlider with its range labels, caption and icon, scaled once in the
 * constructor. Each range setter changes the printed number, the slider and the ticks together, so
 * that the three agree. The slot setupUi connects by name passes value changes on only while the
 * inner slider has the focus.
 */
#include "widget/mvslider.h"
#include "ui_mvslider.h"

#include "core/global.h"
#include "widget/pictureonpolish.h"
#include "widget/widgetstyle.h"

#include <QPainter>

MvSlider::MvSlider(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MvSlider)
{
    using WidgetStyle::scaledNumber;
    using WidgetStyle::uiFont;
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    ui->sliderLayout->setContentsMargins(scaledMargins(10, 0, 0, 0));
    ui->vSlider->setFixedWidth(scaled(13));
    ui->frame->setFixedWidth(scaled(2));
    // The frame only reserves room for the ticks painted beneath it; a styled
    // panel border would cover them.
    ui->frame->setStyleSheet(QStringLiteral("QFrame#frame{border:none;background:transparent;}"));
    ui->label->setFont(uiFont(11));
    ui->label->setContentsMargins(scaledMargins(0, 3, 0, 0));
    for (QLabel *number : {ui->labMax, ui->labMin}) {
        number->setFont(uiFont(8));
        number->setFixedWidth(scaled(15));
    }
    ui->labLayout->setContentsMargins(scaledMargins(2, 0, 0, 0));
    ui->iconLayout->setContentsMargins(scaledMargins(0, 6, 0, 0));
    ui->labIcon->setFixedSize(scaledSize(32, 32));

    // The handle is 2 + 5 + 5 = 12 design pixels across, since the negative margin widens it on
    // both sides of the groove, and so fits the slider's width of 13.
    const QString w = scaledNumber(2);
    const QString r = scaledNumber(1);
    const QString h = scaledNumber(8);
    const QString m = scaledNumber(-5);
    const QString handleRule = QStringLiteral("{border-image:url(%1);height:%2px;margin-left:%3px;margin-right:%3px;}");
    // Qt's sub-page runs from the top of the groove to the handle, and a vertical slider has its
    // maximum at the top. The filled orange part is therefore add-page here, where the horizontal
    // slider uses sub-page.
    ui->vSlider->setStyleSheet(
        QStringLiteral("QSlider::groove:vertical{width:%1px;border-radius:%2px;}").arg(w, r)
        + QStringLiteral("QSlider::sub-page:vertical{background:rgb(204,204,204);width:%1px;border-radius:%2px;}").arg(w, r)
        + QStringLiteral("QSlider::add-page:vertical{background:rgb(255,90,50);width:%1px;border-radius:%2px;}").arg(w, r)
        + QStringLiteral("QSlider::handle:vertical")
        + handleRule.arg(QStringLiteral(":/image/def_slider5.png"), h, m)
        + QStringLiteral("QSlider::handle:vertical:hover")
        + handleRule.arg(QStringLiteral(":/image/def_slider6.png"), h, m));
}

MvSlider::~MvSlider()
{
    delete ui;
}

void MvSlider::setText(const QString &text)
{
    ui->label->setText(text);
}

void MvSlider::setMinimum(int value)
{
    // Keep the minimum at or below the maximum: QSlider would otherwise move its own maximum,
    // while labMax keeps the number set last.
    ui->labMin->setText(QString::number(value));
    ui->vSlider->setMinimum(value);
    update();
}

void MvSlider::setMaximum(int value)
{
    ui->labMax->setText(QString::number(value));
    ui->vSlider->setMaximum(value);
    update();
}

void MvSlider::setStep(int value)
{
    ui->vSlider->setSingleStep(value);
    ui->vSlider->setPageStep(value);
}

void MvSlider::setValue(int value)
{
    ui->vSlider->setValue(value);
}

int MvSlider::value() const
{
    return ui->vSlider->value();
}

void MvSlider::setIcon(const QString &path)
{
    // A path that cannot be loaded gives a null pixmap, which leaves the icon blank.
    ui->labIcon->setPixmap(QPixmap(path));
}

void MvSlider::on_vSlider_valueChanged(int value)
{
    if (ui->vSlider->hasFocus())
        emit valueChanged(value);
}

void MvSlider::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(WidgetStyle::tickPen());
    const QRect frame = ui->frame->geometry();
    // The ticks share the frame's height less 8 scaled pixels: a frame 108 high at factor 1 leaves
    // 100. Each line then crosses the full width of the frame.
    const int usable = int(frame.height() - 8 * scaleFactor);
    for (int y : WidgetStyle::tickOffsets(ui->vSlider->maximum() - ui->vSlider->minimum(), usable))
        painter.drawLine(frame.left(), y, frame.left() + frame.width(), y);
}
