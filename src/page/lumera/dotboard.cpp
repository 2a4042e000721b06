#include "page/lumera/dotboard.h"

#include <QPaintEvent>
#include <QPainter>

DotBoard::DotBoard(QWidget *parent)
    : QFrame(parent)
{
}

void DotBoard::repaintItem(QWidget *item)
{
    if (item->updatesEnabled())
        item->update();
    else if (QWidget *parent = item->parentWidget())
        parent->update(item->geometry());
}

void DotBoard::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!paintItems)
        return;
    QPainter painter(this);
    paintItems(painter, event->region());
}
