#pragma once
// Small helpers shared by the styled controls: numbers for style sheets and
// the interface font, both following the UI scale factor.

#include <QFont>
#include <QString>

namespace WidgetStyle {

// A design length times scaleFactor as style sheets take it: the shortest
// decimal with at most six significant digits (3 at 1.25 gives "3.75").
QString scaledNumber(float length);

// The interface font, normal weight, with a design pixel size times
// scaleFactor cut to whole pixels.
QFont uiFont(float pixelSize);

} // namespace WidgetStyle
