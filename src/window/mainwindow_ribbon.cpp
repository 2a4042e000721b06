/*
 * Fills defRibbonList from an XML file built into the Qt resources.
 */
#include "window/mainwindow.h"

#include "core/defaultribbon.h"

void MainWindow::loadDefaultRibbon()
{
    readDefaultRibbons(QStringLiteral(":/xml/default_ribbon_rgb.xml"), QStringLiteral("list"),
                       defRibbonList);
}
