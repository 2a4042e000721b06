#pragma once
// The glow an LED dot paints, as an image. Frames arrive 25 times a second
// for every dot of every canvas, so the radial falloff of each shape is
// worked out once per size and only tinted when the colour changes. The
// result is what the radial gradients of the dots give: a colour whose alpha
// falls off with the distance from the widget's centre.

#include <QColor>
#include <QImage>
#include <QVector>

class DotSprite
{
public:
    enum class Shape {
        Key,       // faint halo over the inscribed ellipse, bright core of radius 14 x scale
        Zone,      // full colour out to half the half-diagonal, then fading
        MouseZone  // full colour out to 0.3 of the half-diagonal, then fading
    };

    // The dot for a widget of `size`; null for an empty size.
    const QImage &image(const QSize &size, Shape shape, float scale, const QColor &colour);

private:
    void buildFalloff();
    void tint();

    QSize m_size;
    Shape m_shape = Shape::Key;
    float m_scale = 0;
    QRgb m_colour = 0;
    bool m_hasFalloff = false;
    bool m_hasImage = false;
    QVector<quint8> m_main;   // core strength of a key, glow strength of a zone (0..255)
    QVector<quint8> m_halo;   // a key's halo alpha
    QVector<quint8> m_opaque; // a key's alpha in an opaque colour: core over halo
    QImage m_image;
};
