/*
 * Draws a mouse dot whose look depends only on its size and colour. sprite serves both a canvas
 * that paints the dot itself and the widget's own paintEvent.
 */
#include "page/lumera/lumeralabel2.h"

#include "page/lumera/dotboard.h"

#include <QPainter>

LumeraLabel2::LumeraLabel2(QWidget *parent)
    : QLabel(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LumeraLabel2"));
    resize(240, 320);
    setWindowTitle(QStringLiteral("Form"));
}

void LumeraLabel2::setColor(const QColor &color)
{
    // Frames repeat most colours; an unchanged dot needs no repaint.
    if (storeColor(color))
        DotBoard::repaintItem(this);
}

bool LumeraLabel2::storeColor(const QColor &color)
{
    // The comparison includes alpha, so a change of opacity alone also counts.
    if (color == m_color)
        return false;
    m_color = color;
    return true;
}

const QImage &LumeraLabel2::sprite() const
{
    // The scale is fixed at 1, since a canvas zoom reaches this dot through its size.
    return DotSprite::image(size(), DotSprite::Shape::MouseZone, 1.0f, m_color);
}

void LumeraLabel2::paintEvent(QPaintEvent *)
{
    const QImage &dot = sprite();
    if (!dot.isNull())
        QPainter(this).drawImage(0, 0, dot);
}
