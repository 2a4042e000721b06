#include "page/lumera/lumerakeyboard.h"

#include "core/product.h"
#include "page/lumera/lumerabutton.h"
#include "page/lumera/lumeralabel.h"

namespace {

const QString ButtonStyle = QStringLiteral(
    "QPushButton{background:transparent;}"
    "QPushButton:hover{border:%1px solid rgb(255,90,50);border-radius:%1px;}"
    "QPushButton:checked{border:%1px solid rgb(255,90,50);border-radius:%1px;}");

constexpr int EdgeColumnFirst = 0;
constexpr int EdgeColumnLast = 18;

int cut(float value)
{
    return int(value);
}

// The rectangle (x + dx, y + dy, width + dw, height + dh) at scale s; the
// position is cut before it is scaled.
QRect grown(const KeyBtn &key, float s, int dx, int dy, int dw, int dh)
{
    return QRect(cut(float(cut(key.x + float(dx))) * s), cut(float(cut(key.y + float(dy))) * s),
                 cut(float(key.width + dw) * s), cut(float(key.height + dh) * s));
}

} // namespace

LumeraKeyboard::LumeraKeyboard(QWidget *parent)
    : LumeraCanvas(Kind::Keyboard, "LumeraKeyboard", QSize(525, 264), parent)
{
}

QRect LumeraKeyboard::dotRect(const Device &device, const KeyBtn &key, float s)
{
    if (key.tag != QLatin1String("light"))
        return grown(key, s, -6, -6, 12, 12);
    if (device.pid != Product::SpecialLayoutKeyboardPid) {
        // Zones of model 10 sit on their own rectangle, and so do those of the
        // other keyboards: unplaced, they would glow from the frame's corner.
        return grown(key, s, 0, 0, 0, 0);
    }
    // The special layout's edge zones grow toward the keys they frame.
    switch (key.row) {
    case 1:
        return grown(key, s, 0, 0, 0, 6);
    case 6:
        return grown(key, s, 0, -6, 0, 6);
    case 7:
        if (key.column == EdgeColumnFirst)
            return grown(key, s, 0, 0, 6, 0);
        if (key.column == EdgeColumnLast)
            return grown(key, s, -6, 0, 6, 0);
        return grown(key, s, -6, 0, 12, 0);
    default:
        return grown(key, s, 0, -6, 0, 12);
    }
}

QString LumeraKeyboard::buttonStyle(float s)
{
    return ButtonStyle.arg(QString::number(double(1.5f * s), 'g', 6));
}

QLabel *LumeraKeyboard::newDot(QWidget *frame, const KeyBtn &key)
{
    auto *dot = new LumeraLabel(frame);
    dot->setGeometry(dotRect(m_device, key, m_scale));
    dot->setScale(m_scale);
    dot->setName(key.tag);
    dot->setColor(QColor(0, 0, 0));
    return dot;
}

void LumeraKeyboard::rescaleDot(QLabel *dot, const KeyBtn &key)
{
    auto *label = static_cast<LumeraLabel *>(dot);
    label->setGeometry(dotRect(m_device, key, m_scale));
    label->setScale(m_scale);
    label->setName(key.tag);
}

bool LumeraKeyboard::storeDotColor(QLabel *dot, const QColor &colour)
{
    return static_cast<LumeraLabel *>(dot)->storeColor(colour);
}

const QImage &LumeraKeyboard::dotImage(const QLabel *dot) const
{
    return static_cast<const LumeraLabel *>(dot)->sprite();
}

QRect LumeraKeyboard::buttonRect(const KeyBtn &key) const
{
    return grown(key, m_scale, 0, 0, 0, 0);
}

void LumeraKeyboard::restyle(LumeraButton *button)
{
    const QString style = buttonStyle(m_scale);
    if (button->styleSheet() != style)
        button->setStyleSheet(style);
}
