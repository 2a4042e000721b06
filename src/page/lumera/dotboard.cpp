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
    // A colour frame repaints dots well inside the panel's edge; asking the
    // style to draw an edge the painter then clips away costs more than the
    // dots themselves.
    if (event->region().intersects(QRegion(frameRect()).subtracted(contentsRect())))
        QFrame::paintEvent(event);
    if (!paintItems)
        return;
    QPainter painter(this);
    paintItems(painter, event->region());
}
