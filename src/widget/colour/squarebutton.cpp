/*
 * Combines two independent states: the button's own checked state, which picks the picture and the
 * name's colour, and the check box's state, which is the link. A click on the button swaps the
 * look through onClicked, while a click on the check box goes out as linkageChanged. The setters
 * only change what is shown.
 */
#include "widget/colour/squarebutton.h"
#include "ui_squarebutton.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

#include <QPixmap>

SquareButton::SquareButton(QWidget *parent)
    : QPushButton(parent)
    , ui(new Ui::SquareButton)
{
    ui->setupUi(this);
    // Connected by hand because the slot's name lacks the on_object_signal form that setupUi
    // connects by itself, as it does for on_checkBox_clicked.
    connect(this, &QPushButton::clicked, this, &SquareButton::onClicked);

    ui->topLayout->setContentsMargins(scaledMargins(0, 12, 0, 6));
    ui->labIcon->setFixedSize(scaledSize(36, 44));
    ui->labName->setFixedHeight(scaled(20));
    ui->checkBox->setFixedHeight(scaled(22));
    ui->checkBox->setStyleSheet(
        QStringLiteral("QCheckBox{color:rgb(255,90,50);}"
                       "QCheckBox::indicator:checked{width:%1px;height:%1px;image:url(:/image/def_radio3.png);}"
                       "QCheckBox::indicator:unchecked{width:%1px;height:%1px;image:url(:/image/def_radio4.png);}")
            .arg(WidgetStyle::scaledNumber(11)));
    const QFont font = WidgetStyle::uiFont(11);
    ui->labName->setFont(font);
    ui->checkBox->setFont(font);
}

SquareButton::~SquareButton()
{
    delete ui;
}

void SquareButton::setIcons(const QString &normal, const QString &checked)
{
    normalIcon = normal;
    checkedIcon = checked;
    updateLook(isChecked());
}

void SquareButton::updateLook(bool checked)
{
    ui->labIcon->setPixmap(QPixmap(checked ? checkedIcon : normalIcon));
    ui->labName->setStyleSheet(checked ? QStringLiteral("QLabel{color:rgb(0,0,0)}")
                                       : QStringLiteral("QLabel{color:rgb(204,204,204)}"));
}

void SquareButton::setName(const QString &name)
{
    ui->labName->setText(name);
}

void SquareButton::setLinkage(bool linkage)
{
    // setChecked does not raise clicked, so on_checkBox_clicked stays out of it and no
    // linkageChanged follows.
    ui->checkBox->setChecked(linkage);
}

bool SquareButton::isLinkage() const
{
    return ui->checkBox->isChecked();
}

void SquareButton::setLanguage()
{
    // Any other language code keeps the font set before; only the text changes.
    if (languageCode == QLatin1String("zh")) {
        ui->checkBox->setFont(WidgetStyle::uiFont(11));
    } else if (languageCode == QLatin1String("en")) {
        QFont font = WidgetStyle::uiFont(9);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
        ui->checkBox->setFont(font);
    }
    ui->checkBox->setText(languageText(QStringLiteral("lightLink")));
}

void SquareButton::onClicked(bool checked)
{
    updateLook(checked);
}

void SquareButton::on_checkBox_clicked(bool checked)
{
    emit linkageChanged(checked, true);
}
