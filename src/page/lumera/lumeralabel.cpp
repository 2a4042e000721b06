/*
 * Holds a dot's scale, shape and colour, and asks DotSprite for the matching image whenever the
 * dot is drawn. setColor repaints through the board, while storeColor leaves that to the caller.
 */
#include "page/lumera/lumeralabel.h"

#include "page/lumera/dotboard.h"

#include <QPainter>

LumeraLabel::LumeraLabel(QWidget *parent)
    : QLabel(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LumeraLabel"));
    resize(240, 320);
    setWindowTitle(QStringLiteral("Form"));
}

void LumeraLabel::setColor(const QColor &color)
{
    // Frames repeat most colours; an unchanged dot needs no repaint.
    if (storeColor(color))
        DotBoard::repaintItem(this);
}

bool LumeraLabel::storeColor(const QColor &color)
{
    // A new dot holds an invalid colour, which differs from black, so storing black first counts
    // as a change.
    if (color == m_color)
        return false;
    m_color = color;
    return true;
}

void LumeraLabel::setName(const QString &name)
{
    m_name = name;
    // Only the exact name "light" selects the zone glow.
    m_shape = name == QLatin1String("light") ? DotSprite::Shape::Zone : DotSprite::Shape::Key;
}

const QImage &LumeraLabel::sprite() const
{
    return DotSprite::image(size(), m_shape, m_scale, m_color);
}

void LumeraLabel::paintEvent(QPaintEvent *)
{
    const QImage &dot = sprite();
    if (!dot.isNull())
        QPainter(this).drawImage(0, 0, dot);
}
