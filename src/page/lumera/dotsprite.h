#pragma once
// The glow an LED dot paints, as an image. Frames arrive 25 times a second
// for every dot of every canvas, so the radial falloff of each shape is
// worked out once per size and tinted once per colour; the tinted dots are
// kept, shared by every dot of the same size, shape and colour (a frame
// colours whole rows or columns alike), up to a fixed number of bytes. The
// result is what the radial gradients of the dots give: a colour whose alpha
// falls off with the distance from the widget's centre.

#include <QColor>
#include <QImage>

namespace DotSprite {

enum class Shape {
    Key,       // faint halo over the inscribed ellipse, bright core of radius 14 x scale
    Zone,      // full colour out to half the half-diagonal, then fading
    MouseZone  // full colour out to 0.3 of the half-diagonal, then fading
};

// What the kept tinted dots and falloffs may take; what outgrows its budget
// is dropped whole. An effect cycles each dot through its colours, and a
// cache smaller than one cycle misses on every look-up: a Wave over a
// keyboard, a mouse and a headset cycles through some 800 tinted dots, about
// 5 MB at zoom 1, so the budget holds that cycle also zoomed in.
constexpr int SpriteCacheBytes = 16 << 20;
constexpr int FalloffCacheBytes = 1 << 20;

// The dot for a widget of `size`; null for an empty size. An invalid colour
// paints as opaque black, as a gradient stop does. The reference is to the
// kept dot and holds only until the next call: a frame paints a hundred dots,
// and a copy apiece costs an atomic count each way. Copy it to keep it.
const QImage &image(const QSize &size, Shape shape, float scale, const QColor &colour);

} // namespace DotSprite
