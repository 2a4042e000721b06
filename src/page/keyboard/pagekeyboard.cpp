#include "page/keyboard/pagekeyboard.h"

#include <QDebug>

PageKeyboard::PageKeyboard(QWidget *parent)
    : StandInDevicePage(1, parent)
{
    qDebug() << "PageKeyboard created";
}
