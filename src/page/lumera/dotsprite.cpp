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

// x / 255 rounded, for x up to 255 * 255.
inline uint div255(uint x)
{
    return (x + (x >> 8) + 0x80) >> 8;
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
    m_opaque.resize(m_shape == Shape::Key ? w * h : 0);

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
                m_opaque[i] = quint8(m_main[i] + div255(m_halo[i] * (255u - m_main[i])));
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

    // The colour premultiplied with every alpha.
    QRgb shade[256];
    for (uint a = 0; a < 256; ++a)
        shade[a] = qRgba(div255(red * a), div255(green * a), div255(blue * a), a);

    const quint8 *main = m_main.constData();
    if (m_shape != Shape::Key) {
        QRgb glow[256];
        for (uint v = 0; v < 256; ++v)
            glow[v] = shade[div255(alpha * v)];
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = glow[*main++];
        }
    } else if (alpha == 255) {
        const quint8 *opaque = m_opaque.constData();
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = shade[*opaque++];
        }
    } else {
        // The core lies over the halo; both carry the colour's own red, green
        // and blue, the halo with its own alpha.
        const quint8 *halo = m_halo.constData();
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const uint core = div255(alpha * *main++);
                line[x] = shade[core + div255(*halo++ * (255 - core))];
            }
        }
    }
    m_hasImage = true;
}
