#include "page/mouse/pagemouse.h"

#include <QDebug>

PageMouse::PageMouse(QWidget *parent)
    : StandInDevicePage(2, parent)
{
    qDebug() << "PageMouse created";
}
