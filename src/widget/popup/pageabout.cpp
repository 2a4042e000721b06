#include "widget/popup/pageabout.h"
#include "ui_pageabout.h"

#include "core/global.h"
#include "core/product.h"
#include "widget/weblink.h"
#include "widget/widgetstyle.h"

#include <utility>

PageAbout::PageAbout(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PageAbout)
{
    ui->setupUi(this);
    // Lets the container draw its background from a style sheet.
    ui->mLayout->setAttribute(Qt::WA_StyledBackground);
    ui->verticalLayout->setContentsMargins(scaledMargins(0, 25, 0, 0));
    ui->layout1->setSpacing(scaled(30));
    for (QLabel *label : {ui->labWeChat, ui->labWeibo})
        label->setFixedSize(scaledSize(63, 79));

    ui->layout2->setContentsMargins(scaledMargins(0, 11, 0, 10));
    ui->layout2->setSpacing(scaled(33));
    const QString style = QStringLiteral("QPushButton{border:%1px solid rgb(255,90,50);color:rgb(255,90,50);}"
                                         "QPushButton:hover{background-color:rgb(255,90,50);color:rgb(0,0,0);}")
                              .arg(WidgetStyle::scaledNumber(1.5f));
    // Each button is paired with the language key of its caption, so both pass through the same
    // styling loop.
    const std::pair<QPushButton *, const char *> buttons[] = {{ui->btnWeb, "website"}, {ui->btnCont, "contact"}};
    for (const auto &[button, key] : buttons) {
        button->setText(languageText(QLatin1String(key)));
        button->setFixedSize(scaledSize(79, 20));
        button->setFont(WidgetStyle::uiFont(11));
        button->setStyleSheet(style);
    }

    // Only the texts with a place marker go through arg(); on a text without one, Qt would log a
    // warning and return it unchanged.
    QString copyright = languageText(QStringLiteral("copyright"));
    // The English and Korean lines leave the comma to the program.
    if (languageCode == QLatin1String("en") || languageCode == QLatin1String("kr"))
        copyright = copyright.arg(QStringLiteral(","));
    ui->labCopyRight->setText(copyright);
    ui->labCopyRight->setFont(WidgetStyle::uiFont(9));
}

PageAbout::~PageAbout()
{
    delete ui;
}

void PageAbout::on_btnWeb_clicked()
{
    WebLink::open(this, Product::WebSiteUrl);
}

void PageAbout::on_btnCont_clicked()
{
    WebLink::open(this, Product::ContactUrl);
}
