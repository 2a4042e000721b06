#include "page/lumera/dotsprite.h"

#include <cmath>

namespace {

constexpr double CoreRadius = 14;

// Linear fall from 1 at `full` to 0 at 1.
double falloff(double t, double full)
{
    if (t <= full)
        return 1;
    if (t >= 1)
        return 0;
    return (1 - t) / (1 - full);
}

quint8 byte(double value)
{
    return quint8(std::lround(qBound(0.0, value, 255.0)));
}

} // namespace

const QImage &DotSprite::image(const QSize &size, Shape shape, float scale, const QColor &colour)
{
    // An invalid colour paints as opaque black, as a gradient stop does.
    const QRgb rgba = colour.rgba();
    if (size != m_size || shape != m_shape || (shape == Shape::Key && scale != m_scale)) {
        m_size = size;
        m_shape = shape;
        m_scale = scale;
        m_hasFalloff = false;
        m_hasImage = false;
    }
    if (size.isEmpty()) {
        m_image = QImage();
        return m_image;
    }
    if (!m_hasFalloff)
        buildFalloff();
    if (!m_hasImage || rgba != m_colour) {
        m_colour = rgba;
        tint();
    }
    return m_image;
}

void DotSprite::buildFalloff()
{
    const int w = m_size.width();
    const int h = m_size.height();
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    const double r = std::sqrt(double(w) * w + double(h) * h) / 2;
    const double core = CoreRadius * double(m_scale);
    m_main.resize(w * h);
    m_halo.resize(m_shape == Shape::Key ? w * h : 0);

    int i = 0;
    for (int y = 0; y < h; ++y) {
        const double dy = y + 0.5 - cy;
        for (int x = 0; x < w; ++x, ++i) {
            const double dx = x + 0.5 - cx;
            const double d = std::sqrt(dx * dx + dy * dy);
            switch (m_shape) {
            case Shape::Key: {
                // The halo fills only the ellipse inscribed in the widget.
                const double ex = dx / cx;
                const double ey = dy / cy;
                const double t = d / r;
                const double halo = t <= 0.5 ? 40 + 80 * t : 160 * (1 - t);
                m_halo[i] = ex * ex + ey * ey <= 1 ? byte(halo) : 0;
                m_main[i] = core > 0 ? byte(255 * falloff(d / core, 0.7)) : 0;
                break;
            }
            case Shape::Zone:
                m_main[i] = byte(255 * falloff(d / r, 0.5));
                break;
            case Shape::MouseZone:
                m_main[i] = byte(255 * falloff(d / r, 0.3));
                break;
            }
        }
    }
    m_hasFalloff = true;
}

void DotSprite::tint()
{
    const int w = m_size.width();
    const int h = m_size.height();
    if (m_image.size() != m_size)
        m_image = QImage(m_size, QImage::Format_ARGB32_Premultiplied);
    const uint red = qRed(m_colour);
    const uint green = qGreen(m_colour);
    const uint blue = qBlue(m_colour);
    const uint alpha = qAlpha(m_colour);
    const bool key = m_shape == Shape::Key;

    int i = 0;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (int x = 0; x < w; ++x, ++i) {
            // The core lies over the halo; both carry the colour's own red,
            // green and blue, the halo with its own alpha.
            uint a = (alpha * m_main[i] + 127) / 255;
            if (key)
                a += (m_halo[i] * (255 - a) + 127) / 255;
            line[x] = qRgba((red * a + 127) / 255, (green * a + 127) / 255, (blue * a + 127) / 255, a);
        }
    }
    m_hasImage = true;
}
