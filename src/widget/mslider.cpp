/*
 * Wraps the form's horizontal QSlider, styles it through one generated style sheet and paints tick
 * marks below it. Range setters go to the inner slider and repaint, because the ticks follow from
 * that range. Value changes come back through the slot that setupUi connects by name, so renaming
 * the slot or the form's slider would break the link.
 */
#include "widget/mslider.h"
#include "ui_mslider.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

#include <QPainter>

MSlider::MSlider(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MSlider)
{
    ui->setupUi(this);
    setFixedHeight(scaled(18));
    ui->layout->setSpacing(scaled(2));
    ui->hSlider->setFixedHeight(scaled(13));
    // The frame only reserves room for the ticks painted beneath it; a styled
    // panel border would cover them.
    ui->frame->setStyleSheet(QStringLiteral("QFrame#frame{border:none;background:transparent;}"));
    applyStyle(QStringLiteral(":/image/def_slider1.png"), QStringLiteral(":/image/def_slider2.png"), 3, 1, 5, -5);
}

MSlider::~MSlider()
{
    delete ui;
}

// Lengths are design pixels, scaled here. A negative handle margin lets the handle reach beyond
// the groove: groove 3 with margin -5 gives 3 + 5 + 5 = 13, the slider's height in the
// constructor, and setScale's 2 + 3 + 3 = 8 matches its height as well.
void MSlider::applyStyle(const QString &handle, const QString &hoverHandle, float groove, float radius,
                         float handleWidth, float handleMargin)
{
    using WidgetStyle::scaledNumber;
    const QString g = scaledNumber(groove);
    const QString r = scaledNumber(radius);
    const QString w = scaledNumber(handleWidth);
    const QString m = scaledNumber(handleMargin);
    const QString handleRule = QStringLiteral("{border-image:url(%1);width:%2px;margin-top:%3px;margin-bottom:%3px;}");
    ui->hSlider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal{height:%1px;border-radius:%2px;}").arg(g, r)
        + QStringLiteral("QSlider::sub-page:horizontal{background:rgb(255,90,50);height:%1px;border-radius:%2px;}").arg(g, r)
        + QStringLiteral("QSlider::add-page:horizontal{background:rgb(204,204,204);height:%1px;border-radius:%2px;}").arg(g, r)
        + QStringLiteral("QSlider::handle:horizontal") + handleRule.arg(handle, w, m)
        + QStringLiteral("QSlider::handle:horizontal:hover") + handleRule.arg(hoverHandle, w, m));
}

void MSlider::setScale()
{
    setFixedHeight(scaled(14));
    ui->hSlider->setFixedHeight(scaled(8));
    applyStyle(QStringLiteral(":/image/def_slider3.png"), QStringLiteral(":/image/def_slider4.png"), 2, 1, 8, -3);
}

void MSlider::setMinimum(int value)
{
    ui->hSlider->setMinimum(value);
    // The ticks belong to this widget, not to the inner slider, so it has to be repainted itself.
    update();
}

void MSlider::setMaximum(int value)
{
    ui->hSlider->setMaximum(value);
    update();
}

void MSlider::setStep(int value)
{
    ui->hSlider->setSingleStep(value);
    ui->hSlider->setPageStep(value);
}

void MSlider::setValue(int value)
{
    ui->hSlider->setValue(value);
}

int MSlider::value() const
{
    return ui->hSlider->value();
}

void MSlider::on_hSlider_valueChanged(int value)
{
    // The inner slider also emits this for changes made by code; the focus test holds those back
    // while the focus is elsewhere.
    if (ui->hSlider->hasFocus())
        emit valueChanged(value);
}

void MSlider::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(WidgetStyle::tickPen());
    // Tick offsets depend on the distance between the ends, so a range of 1 to 5 passes 4, and on
    // the frame's width less 6 scaled pixels, cut to a whole number.
    const int usable = int(ui->frame->width() - 6 * scaleFactor);
    const int top = height() - ui->frame->height();
    for (int x : WidgetStyle::tickOffsets(ui->hSlider->maximum() - ui->hSlider->minimum(), usable))
        painter.drawLine(x, top, x, height());
}
