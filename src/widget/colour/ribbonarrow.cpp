/*
 * Draws one stop marker with style sheets and pixmaps and turns a press on it into clicked with
 * the index it was given. A marker does not select itself: RibbonSlider receives the signal and
 * answers by calling setSelected on all its markers.
 */
#include "widget/colour/ribbonarrow.h"
#include "ui_ribbonarrow.h"

#include "core/global.h"
#include "widget/pictureonpolish.h"

#include <QMouseEvent>

RibbonArrow::RibbonArrow(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::RibbonArrow)
{
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    ui->gridLayout_2->setContentsMargins(scaledMargins(2, 2, 2, 2));
    ui->widget->setFixedSize(scaledSize(10, 10));
    ui->labArrow->setFixedSize(scaledSize(10, 6));
}

RibbonArrow::~RibbonArrow()
{
    delete ui;
}

void RibbonArrow::setIndex(int index)
{
    m_index = index;
}

void RibbonArrow::setColor(const QColor &color)
{
    ui->labColor->setStyleSheet(QStringLiteral("QLabel{background-color:rgba(%1,%2,%3,%4)}")
                                    .arg(color.red())
                                    .arg(color.green())
                                    .arg(color.blue())
                                    .arg(color.alpha()));
}

void RibbonArrow::setSelected(bool selected)
{
    // The flag is kept as well as the look because RibbonSlider finds the stop to edit by asking
    // isSelected. Selected gives picture number 2, unselected 1, for border and arrow alike.
    m_selected = selected;
    const int look = selected ? 2 : 1;
    ui->widget->setStyleSheet(QStringLiteral("QWidget#widget{border-image:url(:/image/ribbon_border%1.png);}").arg(look));
    ui->labArrow->setPixmap(QPixmap(QStringLiteral(":/image/ribbon_arrow%1.png").arg(look)));
}

void RibbonArrow::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit clicked(m_index);
}
