#include "widget/popup/pageabout.h"

#include "core/global.h"
#include "core/product.h"
#include "widget/widgetstyle.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

PageAbout::PageAbout(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *mLayout = new QWidget(this);
    mLayout->setObjectName(QStringLiteral("mLayout"));
    mLayout->setAttribute(Qt::WA_StyledBackground);
    mLayout->setStyleSheet(QStringLiteral("QWidget#mLayout{background-color:rgb(15,15,15);}"));
    grid->addWidget(mLayout);
    auto *column = new QVBoxLayout(mLayout);
    column->setContentsMargins(scaledMargins(0, 25, 0, 0));
    column->setSpacing(0);

    auto *layout1 = new QHBoxLayout;
    layout1->setSpacing(scaled(30));
    layout1->addStretch();
    for (const auto &[name, picture] : {std::pair{"labWeChat", ":/image/image_wechat.png"},
                                        std::pair{"labWeibo", ":/image/image_weibo.png"}}) {
        auto *label = new QLabel(mLayout);
        label->setObjectName(QLatin1String(name));
        label->setFixedSize(scaledSize(63, 79));
        label->setScaledContents(true);
        label->setPixmap(QPixmap(QLatin1String(picture)));
        layout1->addWidget(label);
    }
    layout1->addStretch();
    column->addLayout(layout1);

    auto *layout2 = new QHBoxLayout;
    layout2->setContentsMargins(scaledMargins(0, 11, 0, 10));
    layout2->setSpacing(scaled(33));
    layout2->addStretch();
    const QString style = QStringLiteral("QPushButton{border:%1px solid rgb(255,90,50);color:rgb(255,90,50);}"
                                         "QPushButton:hover{background-color:rgb(255,90,50);color:rgb(0,0,0);}")
                              .arg(WidgetStyle::scaledNumber(1.5f));
    for (const auto &[name, key] : {std::pair{"btnWeb", "website"}, std::pair{"btnCont", "contact"}}) {
        auto *button = new QPushButton(languageText(QLatin1String(key)), mLayout);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(scaledSize(79, 20));
        button->setFont(WidgetStyle::uiFont(11));
        button->setStyleSheet(style);
        layout2->addWidget(button);
    }
    layout2->addStretch();
    column->addLayout(layout2);

    QString copyright = languageText(QStringLiteral("copyright"));
    // The English and Korean lines leave the comma to the program.
    if (languageCode == QLatin1String("en") || languageCode == QLatin1String("kr"))
        copyright = copyright.arg(QStringLiteral(","));
    auto *labCopyRight = new QLabel(copyright, mLayout);
    labCopyRight->setObjectName(QStringLiteral("labCopyRight"));
    labCopyRight->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204);}"));
    labCopyRight->setAlignment(Qt::AlignCenter);
    labCopyRight->setFont(WidgetStyle::uiFont(9));
    column->addWidget(labCopyRight);
    column->addStretch();

    QMetaObject::connectSlotsByName(this);
}

void PageAbout::on_btnWeb_clicked()
{
    QDesktopServices::openUrl(QUrl(Product::WebSiteUrl));
}

void PageAbout::on_btnCont_clicked()
{
    QDesktopServices::openUrl(QUrl(Product::ContactUrl));
}
