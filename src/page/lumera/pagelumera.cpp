#include "page/lumera/pagelumera.h"

#include <QDebug>

PageLumera::PageLumera(QWidget *parent)
    : QWidget(parent)
{
    qDebug() << "PageLumera created";
}

void PageLumera::setDeviceList(QList<Device> devices)
{
    qDebug() << "PageLumera setDeviceList" << devices.size();
    StandIn::note(calls, QStringLiteral("setDeviceList"));
    deviceList = devices;
}

void PageLumera::finishEdit(int choice)
{
    qDebug() << "PageLumera finishEdit" << choice;
    if (choice == 0 || choice == 1)
        isEdited = false;
}
