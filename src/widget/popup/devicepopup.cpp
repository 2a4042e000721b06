/*
 * Lays out one tile per device in a dark strip and turns a left press on a tile into
 * deviceItemClicked(). setDeviceList() rebuilds the tiles and derives the strip's fixed width from
 * theirs, while the height is fixed in the constructor. The pop-up is the event filter of its
 * tiles, which is how their presses arrive in eventFilter().
 */
#include "widget/popup/devicepopup.h"

#include "core/global.h"
#include "widget/item/deviceitem.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>

#include <cmath>

DevicePopUp::DevicePopUp(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DevicePopUp"));
    setWindowTitle(QStringLiteral("Form"));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    layout = new QWidget(this);
    layout->setObjectName(QStringLiteral("layout"));
    layout->setStyleSheet(QStringLiteral("QWidget#layout{background-color:rgb(15,15,15);}"));
    horizontalLayout = new QHBoxLayout(layout);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(layout, 0, 0);

    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closed without a choice (click outside, Escape), it is freed all the same.
    setAttribute(Qt::WA_DeleteOnClose);
    // 102 for a tile plus the margins of 2 above and below it.
    setFixedHeight(scaled(106));
    layout->setContentsMargins(scaledMargins(2, 2, 2, 2));
}

void DevicePopUp::setDeviceList(const QList<Device> &devices)
{
    // The row has made the tiles children of the strip, which the recursive search covers; a plain
    // delete also takes them out of the row at once.
    for (DeviceItem *old : findChildren<DeviceItem *>())
        delete old;
    double total = 0;
    for (int i = 0; i < devices.size(); ++i) {
        auto *item = new DeviceItem(this);
        item->setFixedHeight(scaled(102));
        item->setDevice(devices.at(i));
        item->setFirst(i == 0);
        total += item->itemWidth;
        // A mouse tile counts 100 scaled units more: at a scale of 1.5, a total of 120.5 becomes
        // 270.5 and is cut to 270.
        if (devices.at(i).type == DeviceType::Mouse)
            total = std::trunc(total + 100 * double(scaleFactor));
        item->installEventFilter(this);
        horizontalLayout->addWidget(item);
    }
    // The 4 covers the left and right margins of 2.
    setFixedWidth(int(std::trunc(total + 4 * double(scaleFactor))));
}

bool DevicePopUp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (auto *item = qobject_cast<DeviceItem *>(watched)) {
            // Hidden first: what the choice sets off sees a closed chooser and
            // leaves its tiles alone while this press is still theirs.
            hide();
            emit deviceItemClicked(item->device);
            // hide() does not trigger the delete-on-close attribute, so the deletion is asked for
            // here.
            deleteLater();
        }
    }
    return QWidget::eventFilter(watched, event);
}
