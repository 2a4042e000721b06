#pragma once
// Where a device canvas goes on the lighting editor's design area. A canvas
// keeps its saved place while no canvas placed before it covers any of it;
// otherwise it moves to the nearest place that is free, inside the part of
// the area the user sees when one is free there, and never past the area's
// edges. All in design units.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace CanvasPlaces {

// Whether a canvas at `r` covers none of `taken`.
bool isFree(const QRect &r, const QList<QRect> &taken);

// The top-left corner for a canvas of `size` saved at `saved`, with `taken`
// already placed, on `area`, of which the user sees `view`.
QPoint place(QPoint saved, QSize size, const QList<QRect> &taken, const QRect &view, const QRect &area);

} // namespace CanvasPlaces
