#include "widget/widgetstyle.h"

#include "core/global.h"

namespace WidgetStyle {

QString scaledNumber(float length)
{
    return QString::number(double(length) * double(scaleFactor), 'g', 6);
}

QFont uiFont(float pixelSize)
{
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setWeight(QFont::Normal);
    font.setPixelSize(qMax(1, scaled(pixelSize)));
    return font;
}

} // namespace WidgetStyle
