#pragma once
// Texts that must fit a fixed width (a tab's visible half, a pop-up's title)
// keep their words: the font gets a size smaller, or a narrower cut, instead.

#include <QString>

class QWidget;

namespace FitFont {

// Gives `widget` the interface font at the largest design size, from
// `pixelSize` down, at which `text` fits `width` pixels on one line, a
// narrower cut of it before a smaller size; the smallest tried when none fits.
void fit(QWidget *widget, const QString &text, int width, float pixelSize);

} // namespace FitFont
