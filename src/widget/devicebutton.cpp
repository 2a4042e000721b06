/*
 * Shows a stored copy of one device as a titled check box and reports the user's clicks on that
 * box by device name.
 */
#include "widget/devicebutton.h"
#include "ui_devicebutton.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

DeviceButton::DeviceButton(QWidget *parent)
    : QPushButton(parent)
    , ui(new Ui::DeviceButton)
{
    ui->setupUi(this);
    ui->layout->setContentsMargins(scaledMargins(12, 0, 12, 0));
    ui->checkBox->setStyleSheet(
        QStringLiteral("QCheckBox{color:rgb(102,102,102);}QCheckBox:checked{color:rgb(255,90,50);}"
                       "QCheckBox::indicator:checked{width:%1px;height:%1px;image:url(:/image/def_radio2.png);}"
                       "QCheckBox::indicator:unchecked{width:%1px;height:%1px;image:url(:/image/def_radio1.png);}")
            .arg(WidgetStyle::scaledNumber(11)));
    QFont font = WidgetStyle::uiFont(13);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    ui->checkBox->setFont(font);
}

DeviceButton::~DeviceButton()
{
    delete ui;
}

void DeviceButton::setDevice(const Device &device)
{
    // The parameter hides the member of the same name, hence this->; the lines below read the
    // parameter.
    this->device = device;
    ui->checkBox->setText(device.title);
    // Any non-zero value ticks the box. setChecked does not raise clicked, so powerChanged is not
    // emitted.
    ui->checkBox->setChecked(device.lumera != 0);
}

int DeviceButton::model() const
{
    return device.model;
}

void DeviceButton::on_checkBox_clicked(bool checked)
{
    // The copy's lumera is not updated here; it stays as it was until the device is set again.
    emit powerChanged(device.name, checked);
}
