#include "page/lumera/lumeralabel2.h"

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
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void LumeraLabel2::paintEvent(QPaintEvent *)
{
    const QImage &dot = m_sprite.image(size(), DotSprite::Shape::MouseZone, 1.0f, m_color);
    if (!dot.isNull())
        QPainter(this).drawImage(0, 0, dot);
}
