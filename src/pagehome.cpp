/*
 * Keeps the device list it is given, logging creation and each new list.
 */
#include "pagehome.h"

#include <QDebug>

PageHome::PageHome(QWidget *parent)
    : QWidget(parent)
{
    qDebug() << "PageHome created";
}

void PageHome::setDeviceList(QList<Device> devices)
{
    qDebug() << "PageHome setDeviceList" << devices.size();
    m_devices = devices;
}
