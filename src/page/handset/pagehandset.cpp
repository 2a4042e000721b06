#include "page/handset/pagehandset.h"

#include <QDebug>

PageHandset::PageHandset(QWidget *parent)
    : StandInDevicePage(3, parent)
{
    qDebug() << "PageHandset created";
}
