/*
 * Loads a picture and a caption into a button built from a form and sizes both for the current UI
 * scale; the constructor applies the scale but no language, so the caption is filled only when
 * setLanguage is called.
 */
#include "page/home/homebutton.h"
#include "ui_homebutton.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

#include <QPixmap>

HomeButton::HomeButton(QWidget *parent)
    : QPushButton(parent)
    , ui(new Ui::HomeButton)
{
    ui->setupUi(this);
    setScale();
}

HomeButton::~HomeButton()
{
    delete ui;
}

void HomeButton::setScale()
{
    ui->labImage->setPixmap(QPixmap(QStringLiteral(":/image/home_icon1.png"))
                                .scaled(scaledSize(30, 30), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ui->labText->setFont(WidgetStyle::uiFont(12));
    ui->layout->setContentsMargins(scaledMargins(0, 12, 0, 6));
}

void HomeButton::setLanguage()
{
    ui->labText->setText(languageText(QStringLiteral("home1")));
}
