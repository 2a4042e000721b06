/*
 * Shows a row whose icon and text both derive from the stored `key`, so selection and language
 * changes can rebuild them without the caller passing it again. setFeature comes first, as the
 * other methods read that key.
 */
#include "widget/item/featureitem.h"
#include "ui_featureitem.h"

#include "core/global.h"
#include "widget/pictureonpolish.h"
#include "widget/widgetstyle.h"

FeatureItem::FeatureItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FeatureItem)
{
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    ui->layout->setContentsMargins(scaledMargins(0, 4, 0, 4));
    ui->itemLayout->setContentsMargins(scaledMargins(17, 0, 0, 0));
    ui->horizontalLayout_2->setSpacing(scaled(13));
    ui->labIcon->setFixedSize(scaledSize(17, 17));
    ui->labText->setFont(WidgetStyle::uiFont(11));
}

FeatureItem::~FeatureItem()
{
    delete ui;
}

// Look 1 is the plain icon, 2 the selected one.
void FeatureItem::showIcon(int look)
{
    ui->labIcon->setPixmap(QPixmap(QStringLiteral(":/image/icon_%1_%2.png").arg(key).arg(look)));
}

void FeatureItem::setFeature(int index, const QString &key)
{
    this->index = index;
    this->key = key;
    // Needs the key stored above. It brings back the plain icon but leaves the text colour and
    // background, so setSelected is what makes the whole look agree.
    showIcon(1);
    ui->labText->setText(languageText(key));
}

void FeatureItem::setSelected(bool selected)
{
    showIcon(selected ? 2 : 1);
    if (selected) {
        ui->labText->setStyleSheet(QStringLiteral("QLabel{color:rgb(255,90,50)}"));
        // The name in the selector keeps the picture on itemLayout itself; a bare style sheet
        // would cascade to its child widgets.
        ui->itemLayout->setStyleSheet(QStringLiteral("QWidget#itemLayout{border-image:url(:/image/feature_bg.png);}"));
    } else {
        ui->labText->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204)}"));
        ui->itemLayout->setStyleSheet(QStringLiteral("QWidget#itemLayout{border:none;}"));
    }
}

void FeatureItem::setLanguage()
{
    ui->labText->setText(languageText(key));
}
