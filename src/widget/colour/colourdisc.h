#pragma once
// What the colour discs of the palettes share: the hue wheel and its white
// centre, the colour under the pointer as painted, and the R, G, B fields.

#include <QColor>

class QConicalGradient;
class QLineEdit;
class QRadialGradient;
class QString;
class QWidget;

namespace ColourDisc {

// Red at the top, then yellow, green, cyan, blue and magenta round to red.
void setHueStops(QConicalGradient &hue);
// White in the middle fading out towards the rim.
void setWhiteStops(QRadialGradient &white);

// The colour `widget` paints at (x, y). Only the row up to the point is
// rendered, so a press stays cheap; the row starts at the left edge because
// the gradients are computed stepwise along a row, and a span starting
// elsewhere can differ from the painted disc by a level.
QColor paintedAt(QWidget *widget, int x, int y);

// Shows the three values in the fields; the field being typed in keeps what
// the user typed.
void showChannels(QLineEdit *const fields[3], const int values[3]);

// A field's text as a channel level: not a number reads as 0, and the fields'
// validators keep out more than 255.
int typedLevel(const QString &text);
// `c` with channel 0 (red), 1 (green) or 2 (blue) set to `level`.
QColor withChannel(QColor c, int channel, int level);

} // namespace ColourDisc
