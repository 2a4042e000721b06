/*
 * Gives the palettes their common gradient stops, reads a colour back from a widget by rendering
 * it, and converts between channel values and text fields. The functions keep no state.
 */
#include "widget/colour/colourdisc.h"

#include <QConicalGradient>
#include <QImage>
#include <QLineEdit>
#include <QRadialGradient>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace ColourDisc {

void setHueStops(QConicalGradient &hue)
{
    hue.setColorAt(0, Qt::red);
    hue.setColorAt(1.0 / 6, Qt::yellow);
    hue.setColorAt(2.0 / 6, Qt::green);
    hue.setColorAt(3.0 / 6, Qt::cyan);
    hue.setColorAt(4.0 / 6, Qt::blue);
    hue.setColorAt(5.0 / 6, Qt::magenta);
    // The same colour as at 0, so the wheel closes without a seam.
    hue.setColorAt(1, Qt::red);
}

void setWhiteStops(QRadialGradient &white)
{
    white.setColorAt(0, Qt::white);
    white.setColorAt(0.03, Qt::white);
    white.setColorAt(0.6, QColor(255, 255, 255, 120));
    white.setColorAt(1, Qt::transparent);
}

QColor paintedAt(QWidget *widget, int x, int y)
{
    // One pixel high: render() puts the region's top left corner at the image origin, so row y
    // lands at 0.
    QImage row(x + 1, 1, QImage::Format_ARGB32_Premultiplied);
    row.fill(Qt::transparent);
    widget->render(&row, QPoint(), QRegion(0, y, x + 1, 1));
    return row.pixelColor(x, 0);
}

void showChannels(QLineEdit *const fields[3], const int values[3])
{
    for (int i = 0; i < 3; ++i) {
        if (!fields[i]->hasFocus())
            fields[i]->setText(QString::number(values[i]));
    }
}

int typedLevel(const QString &text)
{
    // 300 gives 255, and an empty text gives 0.
    return std::clamp(text.toInt(), 0, 255);
}

QColor withChannel(QColor c, int channel, int level)
{
    if (channel == 0)
        c.setRed(level);
    else if (channel == 1)
        c.setGreen(level);
    else
        c.setBlue(level);
    return c;
}

} // namespace ColourDisc
