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

void DotBoard::setBackdrop(const QColor &colour)
{
    const QColor backdrop = colour.isValid() && colour.alpha() == 255 ? colour : QColor();
    if (backdrop == m_backdrop)
        return;
    m_backdrop = backdrop;
    setAttribute(Qt::WA_OpaquePaintEvent, m_backdrop.isValid());
    update();
}

void DotBoard::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Clipped to the repainted region.
    if (m_backdrop.isValid())
        painter.fillRect(event->rect(), m_backdrop);
    // A colour frame repaints dots well inside the panel's edge; asking the
    // style to draw an edge the painter then clips away costs more than the
    // dots themselves.
    if (!contentsRect().contains(event->rect()))
        drawFrame(&painter);
    if (paintItems)
        paintItems(painter, event->region());
}
