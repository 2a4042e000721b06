#include "page/lumera/lumeralabel.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {
const QColor Transparent(0, 0, 0, 0);
constexpr qreal CoreRadius = 14;
} // namespace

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
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void LumeraLabel::paintEvent(QPaintEvent *)
{
    const qreal w = width();
    const qreal h = height();
    const QPointF centre(w / 2, h / 2);
    const qreal r = std::sqrt(w * w + h * h) / 2;

    QPainter painter(this);
    painter.setPen(Qt::NoPen);

    if (m_name == QLatin1String("light")) {
        QRadialGradient glow(centre, r, centre);
        glow.setColorAt(0, m_color);
        glow.setColorAt(0.5, m_color);
        glow.setColorAt(1, Transparent);
        painter.setBrush(glow);
        painter.drawEllipse(QRectF(centre.x() - w, centre.y() - h, 2 * w, 2 * h));
        return;
    }

    // The halo takes its own alpha, so even a transparent key leaves a faint trace.
    QRadialGradient halo(centre, r, centre);
    halo.setColorAt(0, QColor(m_color.red(), m_color.green(), m_color.blue(), 40));
    halo.setColorAt(0.5, QColor(m_color.red(), m_color.green(), m_color.blue(), 80));
    halo.setColorAt(1, Transparent);
    painter.setBrush(halo);
    painter.drawEllipse(QRectF(0, 0, w, h));

    const qreal radius = CoreRadius * qreal(m_scale);
    QRadialGradient core(centre, radius, centre);
    core.setColorAt(0, m_color);
    core.setColorAt(0.7, m_color);
    core.setColorAt(1, Transparent);
    painter.setBrush(core);
    painter.drawEllipse(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
}
