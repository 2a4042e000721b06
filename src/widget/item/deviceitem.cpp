/*
 * Fills a chooser tile from a device and works out the width it needs: setDevice scales the
 * picture and computes itemWidth, then setFirst adjusts the margins and adds the separator's
 * share.
 */
#include "widget/item/deviceitem.h"
#include "ui_deviceitem.h"

#include "core/global.h"
#include "widget/picture/devicepicture.h"
#include "widget/widgetstyle.h"

#include <QPixmap>

#include <cmath>

DeviceItem::DeviceItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeviceItem)
{
    ui->setupUi(this);
    ui->layout->setSpacing(scaled(2));
    ui->layout1->setContentsMargins(scaledMargins(0, 25, 0, 25));
    ui->layout2->setContentsMargins(scaledMargins(13, 10, 13, 10));
    ui->labName->setFont(WidgetStyle::uiFont(11));
}

DeviceItem::~DeviceItem()
{
    delete ui;
}

QString DeviceItem::picturePath(const Device &device)
{
    return DevicePicture::path(device, QString(), true);
}

void DeviceItem::setDevice(const Device &d)
{
    device = d;
    // A downloaded title: markup in it is shown as it stands.
    ui->labName->setTextFormat(Qt::PlainText);
    ui->labName->setText(d.title);
    const QSize box = scaledSize(float(d.width / 3.84), float(d.height / 3.84));
    const QString path = picturePath(d);
    QPixmap picture;
    if (!path.isEmpty())
        picture.load(path);
    // An empty path or a failed load leaves a null pixmap, which Qt warns about when scaled. The
    // tile then has no picture, but its width still follows the device's size.
    if (!picture.isNull())
        picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::FastTransformation);
    ui->labImage->setPixmap(picture);
    itemWidth = int(std::trunc(box.width() + 4 * double(scaleFactor) + 26 * double(scaleFactor)));
}

void DeviceItem::setFirst(bool first)
{
    if (first) {
        ui->layout->setContentsMargins(0, 0, 0, 0);
        ui->layout1->hide();
    } else {
        ui->layout->setContentsMargins(scaledMargins(2, 0, 0, 0));
        ui->layout1->show();
        // Adds to what setDevice computed, so it runs after setDevice and once for it: at scale 1
        // a width of 130 becomes 132, and a second call would make it 134.
        itemWidth = int(std::trunc(itemWidth + 2 * double(scaleFactor)));
    }
}
