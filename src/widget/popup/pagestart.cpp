#include "widget/popup/pagestart.h"

#include "core/global.h"
#include "platform/autostart.h"
#include "widget/widgetstyle.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

PageStart::PageStart(QWidget *parent)
    : QWidget(parent)
    , programPath(QCoreApplication::applicationFilePath())
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *mLayout = new QWidget(this);
    mLayout->setObjectName(QStringLiteral("mLayout"));
    mLayout->setAttribute(Qt::WA_StyledBackground);
    mLayout->setStyleSheet(QStringLiteral("QWidget#mLayout{background-color:rgb(15,15,15);}"));
    grid->addWidget(mLayout);
    auto *row = new QHBoxLayout(mLayout);
    row->setContentsMargins(scaledMargins(110, 64, 110, 64));
    row->setSpacing(0);

    const QString style =
        QStringLiteral("QCheckBox{color:rgb(204,204,204);}QCheckBox:checked{color:rgb(255,90,50);}"
                       "QCheckBox:!enabled{color:rgb(102,102,102);}"
                       "QCheckBox::indicator:checked{width:%1px;height:%1px;image:url(:/image/def_radio3.png);}"
                       "QCheckBox::indicator:unchecked{width:%1px;height:%1px;image:url(:/image/def_radio1.png);}"
                       "QCheckBox::indicator:!enabled{width:%1px;height:%1px;image:url(:/image/def_radio5.png);}")
            .arg(WidgetStyle::scaledNumber(11));

    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    checkBox1 = new QCheckBox(languageText(QStringLiteral("autoLaunch")), mLayout);
    checkBox1->setObjectName(QStringLiteral("checkBox1"));
    checkBox1->setFont(WidgetStyle::uiFont(11));
    checkBox1->setStyleSheet(style);
    left->addWidget(checkBox1);

    auto *lLayout1 = new QHBoxLayout;
    lLayout1->setContentsMargins(scaledMargins(6, 0, 0, 0));
    lLayout1->setSpacing(scaled(2));
    auto *lLayout2 = new QVBoxLayout;
    lLayout2->setSpacing(0);
    labLine = new QLabel(mLayout);
    labLine->setObjectName(QStringLiteral("labLine"));
    labLine->setFixedSize(scaledSize(12, 24));
    labLine->setScaledContents(true);
    lLayout2->addWidget(labLine);
    lLayout2->addStretch();
    auto *lLayout3 = new QVBoxLayout;
    lLayout3->setSpacing(scaled(6));
    auto *labPs = new QLabel(languageText(QStringLiteral("startTip")), mLayout);
    labPs->setObjectName(QStringLiteral("labPs"));
    labPs->setStyleSheet(QStringLiteral("QLabel{color:rgb(102,102,102);}"));
    labPs->setFont(WidgetStyle::uiFont(9));
    checkBox2 = new QCheckBox(languageText(QStringLiteral("satrtMin")), mLayout);
    checkBox2->setObjectName(QStringLiteral("checkBox2"));
    checkBox2->setFont(WidgetStyle::uiFont(11));
    checkBox2->setStyleSheet(style);
    checkBox2->setEnabled(false);
    lLayout3->addWidget(labPs);
    lLayout3->addWidget(checkBox2);
    lLayout1->addLayout(lLayout2);
    lLayout1->addLayout(lLayout3);
    left->addLayout(lLayout1);
    left->addStretch();
    row->addLayout(left);
    row->addStretch();

    auto *right = new QVBoxLayout;
    right->addStretch();
    auto *labLogo = new QLabel(mLayout);
    labLogo->setObjectName(QStringLiteral("labLogo"));
    labLogo->setFixedSize(scaledSize(70, 48));
    labLogo->setScaledContents(true);
    labLogo->setPixmap(QPixmap(QStringLiteral(":/image/logo2.png")));
    right->addWidget(labLogo);
    right->addStretch();
    row->addLayout(right);

    QMetaObject::connectSlotsByName(this);
    readAutoLaunch();
}

void PageStart::showLine(bool on)
{
    labLine->setPixmap(QPixmap(on ? QStringLiteral(":/image/about_line2.png") : QStringLiteral(":/image/about_line1.png")));
}

void PageStart::readAutoLaunch()
{
    bool present = false;
    const QString command = AutoStart::command(&present);
    checkBox1->setChecked(present);
    checkBox2->setEnabled(present);
    showLine(present);
    if (present)
        checkBox2->setChecked(command.contains(QLatin1String("-autorun")));
}

void PageStart::on_checkBox1_clicked(bool checked)
{
    checkBox2->setEnabled(checked);
    showLine(checked);
    if (checked) {
        if (!AutoStart::write(programPath, false))
            qDebug() << "PageStart: the autostart entry could not be written";
        return;
    }
    checkBox2->setChecked(false);
    if (!AutoStart::remove())
        qDebug() << "PageStart: the autostart entry could not be removed";
}

void PageStart::on_checkBox2_clicked(bool checked)
{
    if (!AutoStart::write(programPath, checked))
        qDebug() << "PageStart: the autostart entry could not be written";
}
