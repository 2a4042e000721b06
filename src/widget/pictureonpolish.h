#pragma once
// A form's pictures decoded when their widget is first polished instead of
// when the form is built. Most forms sit on pages or dialogs that are not on
// screen at start; decoding their pictures then costs time and memory for
// nothing. The form names the picture by a resource path in a dynamic
// property instead of the pixmap or icon: "pixmapOnPolish" on a label,
// "iconOnPolish" on a button (the icon's normal, off state).

class QWidget;

namespace PictureOnPolish {

// Watches the widgets of `form` that name a picture: each gets it at its
// polish, before its first layout or paint. One polished already gets it
// now. A picture the code has set by then is kept.
void watch(QWidget *form);

} // namespace PictureOnPolish
