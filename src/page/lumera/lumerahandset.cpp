/*
 * Answers the base canvas's layout questions for a headset. The base asks hasItem which keys take
 * part, then has newDot and buttonRect place a dot and a button for each. A rescale runs the same
 * rectangles again through rescaleDot, and colour frames reach the dots through storeDotColor.
 */
#include "page/lumera/lumerahandset.h"

#include "page/lumera/lumerabutton.h"
#include "page/lumera/lumeralabel.h"

namespace {
constexpr int ZonePictureOffset = 2000;
} // namespace

LumeraHandset::LumeraHandset(QWidget *parent)
    : LumeraCanvas(Kind::Handset, "LumeraHandset", QSize(400, 300), parent)
{
}

bool LumeraHandset::hasItem(const KeyBtn &key) const
{
    // Only the tag "key" is left out; a key with another tag gets both a dot and a button.
    return key.tag != QLatin1String("key");
}

// A light zone's dot covers its own rectangle; other dots reach 6 units further on each side. With
// x 10, width 20 and scale 1.5, such a dot starts at 6 and is 48 wide.
QRect LumeraHandset::dotRect(const KeyBtn &key) const
{
    const float s = m_scale;
    if (key.tag == QLatin1String("light"))
        return QRect(cut(key.x * s), cut(key.y * s), cut(float(key.width) * s), cut(float(key.height) * s));
    // Grown before scaling; only the product is cut.
    return QRect(cut((key.x - 6) * s), cut((key.y - 6) * s), cut(float(key.width + 12) * s),
                 cut(float(key.height + 12) * s));
}

QLabel *LumeraHandset::newDot(QWidget *frame, const KeyBtn &key)
{
    auto *dot = new LumeraLabel(frame);
    dot->setGeometry(dotRect(key));
    dot->setScale(m_scale);
    dot->setName(key.tag);
    dot->setColor(QColor(0, 0, 0));
    return dot;
}

void LumeraHandset::rescaleDot(QLabel *dot, const KeyBtn &key)
{
    // The unchecked cast relies on newDot making every dot of this canvas. The colour is left
    // alone, so the dot keeps its last one.
    auto *label = static_cast<LumeraLabel *>(dot);
    label->setGeometry(dotRect(key));
    label->setScale(m_scale);
    label->setName(key.tag);
}

bool LumeraHandset::storeDotColor(QLabel *dot, const QColor &colour)
{
    return static_cast<LumeraLabel *>(dot)->storeColor(colour);
}

const QImage &LumeraHandset::dotImage(const QLabel *dot) const
{
    return static_cast<const LumeraLabel *>(dot)->sprite();
}

QRect LumeraHandset::buttonRect(const KeyBtn &key) const
{
    const float s = m_scale;
    return QRect(cut(key.x2 * s), cut(key.y2 * s), cut(float(key.width2) * s), cut(float(key.height2) * s));
}

void LumeraHandset::restyle(LumeraButton *button)
{
    applyZoneStyle(button, ZonePictureOffset);
}
