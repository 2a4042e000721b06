#include "page/lumera/dotsprite.h"

#include <QHash>
#include <QVector>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using DotSprite::Shape;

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

// Size, shape and, for a key, the scale of its core: what a falloff depends on.
struct FalloffKey
{
    QSize size;
    Shape shape;
    float scale;
    bool operator==(const FalloffKey &o) const { return size == o.size && shape == o.shape && scale == o.scale; }
};

// Mixed, not xor-ed: sizes, shapes and colours share their low bits, and
// xor-ed they would pile a thousand dots into a few chains.
uint qHash(const FalloffKey &key, uint seed = 0)
{
    const QtPrivate::QHashCombine mix;
    seed = mix(seed, key.size.width());
    seed = mix(seed, key.size.height() << 2 | int(key.shape));
    return mix(seed, key.scale);
}

struct Falloff
{
    QVector<quint8> main;   // core strength of a key, glow strength of a zone (0..255)
    QVector<quint8> halo;   // a key's halo alpha
    QVector<quint8> opaque; // a key's alpha in an opaque colour: core over halo
};

Falloff *buildFalloff(const FalloffKey &key)
{
    const int w = key.size.width();
    const int h = key.size.height();
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    const double r = std::sqrt(double(w) * w + double(h) * h) / 2;
    const double core = CoreRadius * double(key.scale);
    auto *f = new Falloff;
    f->main.resize(w * h);
    f->halo.resize(key.shape == Shape::Key ? w * h : 0);
    f->opaque.resize(key.shape == Shape::Key ? w * h : 0);

    int i = 0;
    for (int y = 0; y < h; ++y) {
        const double dy = y + 0.5 - cy;
        for (int x = 0; x < w; ++x, ++i) {
            const double dx = x + 0.5 - cx;
            const double d = std::sqrt(dx * dx + dy * dy);
            switch (key.shape) {
            case Shape::Key: {
                // The halo fills only the ellipse inscribed in the widget.
                const double ex = dx / cx;
                const double ey = dy / cy;
                const double t = d / r;
                const double halo = t <= 0.5 ? 40 + 80 * t : 160 * (1 - t);
                f->halo[i] = ex * ex + ey * ey <= 1 ? byte(halo) : 0;
                f->main[i] = core > 0 ? byte(255 * falloff(d / core, 0.7)) : 0;
                f->opaque[i] = quint8(f->main[i] + div255(f->halo[i] * (255u - f->main[i])));
                break;
            }
            case Shape::Zone:
                f->main[i] = byte(255 * falloff(d / r, 0.5));
                break;
            case Shape::MouseZone:
                f->main[i] = byte(255 * falloff(d / r, 0.3));
                break;
            }
        }
    }
    return f;
}

QImage tint(const Falloff &f, const QSize &size, Shape shape, QRgb colour)
{
    const int w = size.width();
    const int h = size.height();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const uint red = qRed(colour);
    const uint green = qGreen(colour);
    const uint blue = qBlue(colour);
    const uint alpha = qAlpha(colour);

    // The colour premultiplied with every alpha.
    QRgb shade[256];
    for (uint a = 0; a < 256; ++a)
        shade[a] = qRgba(div255(red * a), div255(green * a), div255(blue * a), a);

    const quint8 *main = f.main.constData();
    if (shape != Shape::Key) {
        QRgb glow[256];
        for (uint v = 0; v < 256; ++v)
            glow[v] = shade[div255(alpha * v)];
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = glow[*main++];
        }
    } else if (alpha == 255) {
        const quint8 *opaque = f.opaque.constData();
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = shade[*opaque++];
        }
    } else {
        // The core lies over the halo; both carry the colour's own red, green
        // and blue, the halo with its own alpha.
        const quint8 *halo = f.halo.constData();
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const uint core = div255(alpha * *main++);
                line[x] = shade[core + div255(*halo++ * (255 - core))];
            }
        }
    }
    return image;
}

// Tinted dots by colour in one array, open addressing: a frame looks up
// every dot of every canvas, and between frames the cache forgets them; a
// hash of separately allocated nodes costs a miss on a far page per look-up,
// the array's slots lie together.
class DotsByColour
{
public:
    const QImage *find(QRgb colour) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = slotOf(colour);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot &slot = m_slots[i];
            if (!slot.used)
                return nullptr;
            if (slot.colour == colour)
                return &slot.image;
        }
    }

    // The kept dot, valid until the next insert or clear.
    const QImage &insert(QRgb colour, const QImage &image)
    {
        // At most half full, so a look-up soon meets an empty slot.
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        for (std::size_t i = slotOf(colour);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot &slot = m_slots[i];
            if (!slot.used) {
                slot = {colour, true, image};
                ++m_count;
                return slot.image;
            }
            if (slot.colour == colour) {
                slot.image = image;
                return slot.image;
            }
        }
    }

    void clear()
    {
        m_slots.clear();
        m_count = 0;
    }

private:
    struct Slot
    {
        QRgb colour = 0;
        // Tested on every probe, so a plain flag rather than a call into the image.
        bool used = false;
        QImage image;
    };

    std::size_t slotOf(QRgb colour) const
    {
        // Fibonacci hashing: neighbouring colours land far apart.
        return std::size_t((quint64(colour) * 0x9E3779B97F4A7C15ull) >> 32) & (m_slots.size() - 1);
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.resize(old.empty() ? 64 : old.size() * 2);
        m_count = 0;
        for (const Slot &slot : old) {
            if (slot.used)
                insert(slot.colour, slot.image);
        }
    }

    std::vector<Slot> m_slots; // a power of two long
    std::size_t m_count = 0;
};

// The falloff of one size and shape with the dots tinted from it, looked
// up by colour alone.
struct Tints
{
    Falloff falloff;
    DotsByColour dots;
};

} // namespace

const QImage &DotSprite::image(const QSize &size, Shape shape, float scale, const QColor &colour)
{
    static const QImage none;
    if (size.isEmpty())
        return none;
    // GUI thread only, where every dot paints. What outgrows its budget is
    // dropped whole: an effect cycles through its colours, and a cache too
    // small for the cycle misses on every look-up whatever it drops.
    static QHash<FalloffKey, Tints> kept;
    static qint64 falloffBytes = 0;
    static qint64 dotBytes = 0;

    // Only a key's core depends on the scale.
    const FalloffKey key{size, shape, shape == Shape::Key ? scale : 0.0f};
    const QRgb rgba = colour.rgba();
    // Most dots of a canvas share their size and shape: the table of the last
    // one is kept at hand (a hash's node stays put until it is removed).
    static FalloffKey lastKey{};
    static Tints *last = nullptr;
    if (!last || !(lastKey == key)) {
        auto found = kept.find(key);
        if (found == kept.end()) {
            std::unique_ptr<Falloff> falloff(buildFalloff(key));
            const qint64 bytes = falloff->main.size() + falloff->halo.size() + falloff->opaque.size();
            if (falloffBytes + bytes > FalloffCacheBytes) {
                kept.clear();
                falloffBytes = 0;
                dotBytes = 0;
            }
            falloffBytes += bytes;
            found = kept.insert(key, Tints{*falloff, {}});
        }
        last = &found.value();
        lastKey = key;
    }
    Tints *tints = last;
    if (const QImage *keptDot = tints->dots.find(rgba))
        return *keptDot;

    const QImage dot = tint(tints->falloff, size, shape, rgba);
    if (dotBytes + dot.sizeInBytes() > SpriteCacheBytes) {
        for (Tints &each : kept)
            each.dots.clear();
        dotBytes = 0;
    }
    dotBytes += dot.sizeInBytes();
    return tints->dots.insert(rgba, dot);
}
