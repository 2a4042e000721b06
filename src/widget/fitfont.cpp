/*
 * Tries fonts from large to small, three stretches per size, and sets the first whose measured
 * advance fits the width.
 */
#include "widget/fitfont.h"

#include "widget/widgetstyle.h"

#include <QFontMetrics>
#include <QWidget>

namespace FitFont {

void fit(QWidget *widget, const QString &text, int width, float pixelSize)
{
    constexpr float SmallestSize = 7;
    const int stretches[] = {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed};
    QFont font = WidgetStyle::uiFont(SmallestSize);
    // From 9 the sizes tried are 9, 8 and 7; a start below 7 skips the loop and leaves the font
    // set above.
    for (float size = pixelSize; size >= SmallestSize; size -= 1) {
        for (const int stretch : stretches) {
            QFont candidate = WidgetStyle::uiFont(size);
            candidate.setStretch(stretch);
            font = candidate;
            if (QFontMetrics(candidate).horizontalAdvance(text) <= width) {
                widget->setFont(candidate);
                return;
            }
        }
    }
    widget->setFont(font);
}

} // namespace FitFont
