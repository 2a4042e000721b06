#include "page/lumera/lumeralabel2.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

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
    const qreal w = width();
    const qreal h = height();
    const QPointF centre(w / 2, h / 2);

    QRadialGradient glow(centre, std::sqrt(w * w + h * h) / 2, centre);
    glow.setColorAt(0, m_color);
    glow.setColorAt(0.3, m_color);
    glow.setColorAt(1, QColor(0, 0, 0, 0));

    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(centre.x() - w, centre.y() - h, 2 * w, 2 * h));
}
