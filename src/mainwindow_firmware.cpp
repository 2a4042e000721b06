// The main window's driver check, bootloader handle and firmware offers.
// Stand-ins until they are built: they only log that they were asked.

#include "mainwindow.h"

#include <QDebug>

void MainWindow::checkDongleDriver(Dongle *dongle)
{
    if (dongle)
        qDebug().noquote() << "checkDongleDriver" << dongle->name;
}

void MainWindow::checkDeviceDriver(Device &device)
{
    qDebug().noquote() << "checkDeviceDriver" << device.name;
}

void MainWindow::initBootHandle()
{
    qDebug() << "initBootHandle";
}
