/*
 * Scales each zone's stored place to canvas pixels for its dot and its button, and clips the dots
 * of "light" zones. Creating and rescaling a dot both end in placeDot, which reads m_mask, so
 * prepareLayout has to refresh the mask for a new scale before the dots are placed.
 */
#include "page/lumera/lumeramouse.h"

#include "core/global.h"
#include "page/lumera/lumerabutton.h"
#include "page/lumera/lumeralabel2.h"

namespace {
constexpr int ZonePictureOffset = 1000;
} // namespace

LumeraMouse::LumeraMouse(QWidget *parent)
    : LumeraCanvas(Kind::Mouse, "LumeraMouse", QSize(240, 320), parent)
{
}

bool LumeraMouse::hasItem(const KeyBtn &key) const
{
    return key.tag != QLatin1String("key");
}

void LumeraMouse::prepareLayout()
{
    const QString folder = pictureFolder();
    const QString path = folder.isEmpty()
        ? QString()
        : folder + deviceImageName(m_device.name, m_device.layoutVariant) + QStringLiteral("_tran2.png");
    // The picture is brought to the scaled device size, so the region shares the coordinates of
    // the dot rectangles.
    m_mask = zoneRegion(path, QSize(cut(m_scale * float(m_device.width)), cut(m_scale * float(m_device.height))));
}

void LumeraMouse::placeDot(QLabel *dot, const KeyBtn &key)
{
    const QRect rect(cut(float(cut(key.x)) * m_scale), cut(float(cut(key.y)) * m_scale),
                     cut(float(key.width) * m_scale), cut(float(key.height) * m_scale));
    // A widget's mask counts from its own corner, so the canvas region is shifted back: a part
    // starting at (50, 80) under a dot placed there starts at (0, 0).
    dot->setGeometry(rect);
    // An empty mask (no mask picture) clips nothing.
    if (key.tag == QLatin1String("light"))
        dot->setMask(m_mask.intersected(rect).translated(-rect.topLeft()));
}

QLabel *LumeraMouse::newDot(QWidget *frame, const KeyBtn &key)
{
    auto *dot = new LumeraLabel2(frame);
    placeDot(dot, key);
    return dot;
}

void LumeraMouse::rescaleDot(QLabel *dot, const KeyBtn &key)
{
    placeDot(dot, key);
    // The cast holds because newDot creates a LumeraLabel2.
    static_cast<LumeraLabel2 *>(dot)->setColor(QColor(0, 0, 0, 0));
}

bool LumeraMouse::storeDotColor(QLabel *dot, const QColor &colour)
{
    return static_cast<LumeraLabel2 *>(dot)->storeColor(colour);
}

const QImage &LumeraMouse::dotImage(const QLabel *dot) const
{
    return static_cast<const LumeraLabel2 *>(dot)->sprite();
}

QRect LumeraMouse::buttonRect(const KeyBtn &key) const
{
    return QRect(cut(float(cut(key.x2)) * m_scale), cut(float(cut(key.y2)) * m_scale),
                 cut(float(key.width2) * m_scale), cut(float(key.height2) * m_scale));
}

void LumeraMouse::restyle(LumeraButton *button)
{
    applyZoneStyle(button, ZonePictureOffset);
}
