#pragma once
// The frame of a window drawn without the system's frame: which part of the
// window a point lies on (a resize band along each edge and corner, the
// title bar or the inside), and handing a resize or a move to the window
// system, which then follows the pointer itself.

#include <QPoint>
#include <QSize>
#include <Qt>

class QWidget;

namespace WindowFrame {

// Numbered as the system's hit-test answers.
enum Hit {
    Client = 1,       // not the frame's: the widgets' own
    Caption = 2,      // moves the window
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
};

// Where `point` (window coordinates) lies in a window of `size` whose resize
// bands are `border` pixels wide, bounds included. Until resizing is enabled
// every point answers Caption.
Hit hitTest(const QPoint &point, const QSize &size, int border, bool resizeEnabled);

// The window edges a resize from `hit` moves; none for Client and Caption.
Qt::Edges edges(Hit hit);

// Let the window system resize `window` from `hit`, or move it; false where
// it cannot (then the caller moves the window itself).
bool startSystemResize(QWidget *window, Hit hit);
bool startSystemMove(QWidget *window);

} // namespace WindowFrame
