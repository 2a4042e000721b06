/*
 * Constructs an empty widget and logs that it was created.
 */
#include "pagemacro.h"

#include <QDebug>

PageMacro::PageMacro(QWidget *parent)
    : QWidget(parent)
{
    qDebug() << "PageMacro created";
}
