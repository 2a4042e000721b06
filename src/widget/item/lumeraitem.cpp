/*
 * Sets up a list row from its form, scaling margins, spacing and font once in the constructor,
 * then switches the label's colour and the background between a selected and a plain look.
 */
#include "widget/item/lumeraitem.h"
#include "ui_lumeraitem.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

LumeraItem::LumeraItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LumeraItem)
{
    ui->setupUi(this);
    ui->layout->setContentsMargins(scaledMargins(0, 4, 0, 4));
    ui->itemLayout->setContentsMargins(scaledMargins(17, 0, 0, 0));
    ui->horizontalLayout_2->setSpacing(scaled(13));
    ui->label->setFont(WidgetStyle::uiFont(11));
}

LumeraItem::~LumeraItem()
{
    delete ui;
}

void LumeraItem::setText(const QString &text)
{
    ui->label->setText(text);
}

void LumeraItem::setSelected(bool selected)
{
    if (selected) {
        ui->label->setStyleSheet(QStringLiteral("QLabel{color:rgb(255,90,50)}"));
        // Selecting by object name keeps the picture on this one widget; a bare rule would pass
        // down to its children too.
        ui->itemLayout->setStyleSheet(
            QStringLiteral("QWidget#itemLayout{border-image:url(:/image/feature_bg_r.png);}"));
    } else {
        ui->label->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204)}"));
        ui->itemLayout->setStyleSheet(QStringLiteral("QWidget#itemLayout{border:none;}"));
    }
}
