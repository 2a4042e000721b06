/*
 * Compares a point with a band along each side of the window, and hands the resulting zone, as Qt
 * edge flags, to the native window for a resize.
 */
#include "platform/windowframe.h"

#include <QWidget>
#include <QWindow>

namespace WindowFrame {

Hit hitTest(const QPoint &point, const QSize &size, int border, bool resizeEnabled)
{
    if (!resizeEnabled)
        return Caption;
    const int x = point.x();
    const int y = point.y();
    // With border 5 and width 100, x from 0 to 5 is left and 95 to 100 is right; where a small
    // window makes the bands overlap, left and top win.
    const bool left = x >= 0 && x <= border;
    const bool right = x >= size.width() - border && x <= size.width();
    const bool top = y >= 0 && y <= border;
    const bool bottom = y >= size.height() - border && y <= size.height();
    if (left)
        return top ? TopLeft : bottom ? BottomLeft : Left;
    if (right)
        return top ? TopRight : bottom ? BottomRight : Right;
    if (top)
        return Top;
    if (bottom)
        return Bottom;
    return Client;
}

Qt::Edges edges(Hit hit)
{
    switch (hit) {
    case Left: return Qt::LeftEdge;
    case Right: return Qt::RightEdge;
    case Top: return Qt::TopEdge;
    case Bottom: return Qt::BottomEdge;
    case TopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case TopRight: return Qt::TopEdge | Qt::RightEdge;
    case BottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case BottomRight: return Qt::BottomEdge | Qt::RightEdge;
    default: return Qt::Edges();
    }
}

bool startSystemResize(QWidget *window, Hit hit)
{
    const Qt::Edges moved = edges(hit);
    QWindow *handle = window->windowHandle();
    // Without edges, or while the widget has no native window and so a null handle, this is false
    // and the system is not asked.
    return moved && handle && handle->startSystemResize(moved);
}

bool startSystemMove(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    return handle && handle->startSystemMove();
}

} // namespace WindowFrame
