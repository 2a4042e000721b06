#pragma once
// A label's picture from its form, decoded when the label is first polished
// instead of when the form is built. Most forms sit on pages or dialogs that
// are not on screen at start; decoding their pictures then costs time and
// memory for nothing. The form names the picture in the label's dynamic
// property "pixmapOnPolish" (a resource path) instead of its pixmap.

class QWidget;

namespace PictureOnPolish {

// Watches the labels of `form` that name a picture: each gets it at its
// polish, before its first layout or paint. A label polished already gets it
// now. A picture the code has set by then is kept.
void watch(QWidget *form);

} // namespace PictureOnPolish
