#pragma once
// Small helpers shared by the styled controls: numbers for style sheets and
// the interface font, both following the UI scale factor.

#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>
#include <QVector>

class QAbstractButton;
class QSvgRenderer;
class QWidget;

namespace WidgetStyle {

// Family of the interface font.
inline const QString FontFamily = QStringLiteral("Microsoft YaHei UI");

// Lets the interface font family stand for the installed CJK font, so that
// Chinese and Korean texts never show as boxes. Called once at start-up.
void installFontSubstitutes();

// A design length times scaleFactor as style sheets take it: the shortest
// decimal with at most six significant digits (3 at 1.25 gives "3.75").
QString scaledNumber(float length);

// The interface font, normal weight, with a design pixel size times
// scaleFactor cut to whole pixels.
QFont uiFont(float pixelSize);

// Where the sliders paint their scale: one tick per whole value, that is
// `intervals` + 1 offsets spread over `usableLength` pixels and starting 3
// design pixels in, each cut to whole pixels; none for a negative count.
QVector<int> tickOffsets(int intervals, int usableLength);

// Pen of the painted ticks.
QPen tickPen();

// Style of a lighting page's colour button: the colour as its background,
// a grey frame under the pointer. The button shows its colour only through it.
QString colorButtonStyle(const QColor &color);
// The colour a style sheet made by colorButtonStyle shows; invalid for any other sheet.
QColor colorOfButtonStyle(const QString &styleSheet);

// Gives `button` the icon at `path` and keeps the path in its "iconPath"
// property, the one record of which picture a hover state shows.
void setIconPath(QAbstractButton *button, const QString &path);

// setVisible, except that a widget never shown or hidden by hand, whose parent
// is off screen, is left alone when asked to show: it comes up with its parent
// anyway, and showing it now would lay it out, and measure its texts, for nothing.
void setShown(QWidget *widget, bool visible);

// The one renderer of the picture at `path` that every widget drawing it
// shares, parsed when first asked for and kept for the run. GUI thread only.
QSvgRenderer *svgRenderer(const QString &path);

} // namespace WidgetStyle
