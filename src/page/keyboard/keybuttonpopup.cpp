/*
 * Fills and sizes a box of three texts and a note strip. setScale sets the fonts, and setInfo
 * measures with one of them to cut the function's text, so the scale has to be set first; after a
 * scale change the cut text stays as it was until setInfo runs again.
 */
#include "page/keyboard/keybuttonpopup.h"
#include "ui_keybuttonpopup.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

#include <QFontMetrics>

KeyButtonPopUp::KeyButtonPopUp(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::KeyButtonPopUp)
{
    ui->setupUi(this);
    // Mouse events pass through to the widget beneath, so the box cannot take the hover from the
    // key it describes.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setScale(1.0f);
}

KeyButtonPopUp::~KeyButtonPopUp()
{
    delete ui;
}

void KeyButtonPopUp::setScale(float zoom)
{
    const QString radius = WidgetStyle::scaledNumber(4);
    ui->layout->setStyleSheet(
        QStringLiteral("QWidget#layout{background-color:rgba(179,179,179,240);border-radius:%1px;}").arg(radius));
    ui->hLayout1->setContentsMargins(scaledMargins(8, 6, 8, 8));
    ui->hLayout2->setContentsMargins(scaledMargins(8, 0, 8, 6));
    ui->hLayout3->setContentsMargins(scaledMargins(8, 0, 8, 6));
    ui->hLayout4->setContentsMargins(scaledMargins(8, 0, 8, 0));
    ui->hLayout4->setStyleSheet(QStringLiteral("QWidget#hLayout4{background-color:rgba(15,15,15,180);"
                                               "border-bottom-left-radius:%1px;border-bottom-right-radius:%1px;}")
                                    .arg(radius));
    // The only size here that follows the zoom. The product is cut, not rounded: scale 1.5 and
    // zoom 0.5 give 37.5, so 37.
    ui->label1->setMinimumWidth(int(50 * scaleFactor * zoom));
    ui->label4->setMinimumHeight(scaled(20));
    ui->label1->setFont(WidgetStyle::uiFont(10));
    ui->label2->setFont(WidgetStyle::uiFont(11));
    ui->label4->setFont(WidgetStyle::uiFont(11));
    ui->label3->setFont(WidgetStyle::uiFont(13));
}

void KeyButtonPopUp::setInfo(const QString &name, const QString &title, const QString &text, bool note)
{
    ui->label1->setText(name);
    ui->label2->setText(title);
    const QFontMetrics metrics(ui->label3->font());
    ui->label3->setText(metrics.elidedText(text, Qt::ElideRight, scaled(160)));
    ui->hLayout4->setVisible(note);
    ui->label4->setText(languageText(QStringLiteral("notRemap")));
}
