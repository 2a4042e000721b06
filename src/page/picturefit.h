#pragma once
// The device pages' picture zoom. A page's own zoom follows its size against
// its design size; a device whose picture is larger than the room the shown
// panels leave gets a smaller zoom still, so that no panel lies over a key or
// a button label and no part of the picture runs out of the window.

#include <QSize>

#include <functional>
#include <initializer_list>

class QWidget;

namespace PictureFit {

// The largest zoom up to `pageZoom` at which `design` (96 dpi pixels, times
// the scale factor) fits `room`; `pageZoom` for an empty design.
float zoomFor(float pageZoom, QSize design, QSize room);

// The summed width of those `columns` that are shown within `page`.
int shownWidth(const QWidget *page, std::initializer_list<const QWidget *> columns);
// The height `panel` takes while shown within `page`; 0 while hidden.
int shownHeight(const QWidget *page, const QWidget *panel);

// `refit` runs each time one of `panels` is shown or hidden, also while the
// page itself is off screen (its tab or column changes then too).
void whenShownOrHidden(QWidget *page, std::initializer_list<QWidget *> panels, std::function<void()> refit);
// `refit` runs each time one of `widgets` gets another font, unless `refit`
// itself gave it.
void whenFontChanged(QWidget *page, std::initializer_list<QWidget *> widgets, std::function<void()> refit);

} // namespace PictureFit
