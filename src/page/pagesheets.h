#pragma once
// The run-time style sheets and scaling steps the keyboard and headset pages
// share. Sheets carry their lengths at the current scale factor, as the
// untruncated decimal text style sheets take.

#include <QString>

#include <initializer_list>

class QListView;
class QObject;
class QStandardItemModel;
class QWidget;

namespace PageSheets {

// Filled with the indicator size.
extern const QString RadioSheet;
extern const QString CheckSheet;
extern const QString EditorButtonSheet;
// %1 the left padding, %2 the item background.
extern const QString PopupListSheet;

// The option boxes: framed, grey text, the frame lit under the pointer.
QString comboSheet();
// The headset's audio boxes: as comboSheet, the frame lit all the time, and
// a dim frame and text while disabled.
QString audioComboSheet();
// The profile box: a dark panel with accent text.
QString profileComboSheet();
// A picture button whose picture changes under the pointer.
QString borderImageSheet(const QString &normal, const QString &hover);
// The frame of the profile rename row.
QString renameFrameSheet();
// The small buttons of the profile bar.
QString profileBarButtonSheet();
// The gradient's edit button.
QString smallDarkButtonSheet();

// Margins and spacing of a layout itself, or of the layout a widget holds,
// found by object name under `page`.
void setMargins(QObject *page, const char *name, float l, float t, float r, float b);
void setSpacing(QObject *page, const char *name, float spacing);
void setFonts(std::initializer_list<QWidget *> widgets, float pixelSize);

// Each row's FeatureItem re-reads its text; the view's current row then runs
// its click handler again, so its options follow the language.
void retranslateRows(QListView *view, QStandardItemModel *model);

} // namespace PageSheets
