/*
 * Supplies the style sheets the pages share and small helpers that apply scaled margins, spacing
 * and fonts to them. Constant sheets with %1 or %2 are templates for the caller to fill in, while
 * the functions return finished text with the scale of the moment baked in, so they have to be
 * called again after the scale changes. The combo box sheets are joined from a box part, an arrow
 * part and a scroll bar part. Margins and spacing are applied by object name.
 */
#include "page/pagesheets.h"

#include "core/global.h"
#include "widget/item/featureitem.h"
#include "widget/widgetstyle.h"

#include <QLayout>
#include <QListView>
#include <QStandardItemModel>
#include <QWidget>

using WidgetStyle::scaledNumber;

namespace PageSheets {

// %1 is the indicator's side in pixels, the same for both states so that the text does not shift
// when the button is checked.
const QString RadioSheet = QStringLiteral(
    "QRadioButton{color:rgb(204,204,204);}QRadioButton:checked{color:rgb(255,90,50);}"
    "QRadioButton::indicator:checked{width:%1px;height:%1px;image:url(:/image/def_radio2.png);}"
    "QRadioButton::indicator:unchecked{width:%1px;height:%1px;image:url(:/image/def_radio1.png);}");

// Order matters here: the :checked and :disabled colour rules are equally specific, so the later
// one wins and a checked box that is disabled turns grey.
const QString CheckSheet = QStringLiteral(
    "QCheckBox{color:rgb(204,204,204);}QCheckBox:checked{color:rgb(255,90,50);}"
    "QCheckBox:disabled{color:rgb(102,102,102);}"
    "QCheckBox::indicator{width:%1px;height:%1px;}"
    "QCheckBox::indicator:checked{image:url(:/image/def_radio3.png);}"
    "QCheckBox::indicator:unchecked{image:url(:/image/def_radio1.png);}"
    "QCheckBox::indicator:checked:disabled{image:url(:/image/def_checkbox6.png);}"
    "QCheckBox::indicator:unchecked:disabled{image:url(:/image/def_checkbox5.png);}");

// Has no placeholders, so it is used as it stands; its border and radius do not follow the scale.
const QString EditorButtonSheet = QStringLiteral(
    "QPushButton{background-color:rgb(15,15,15);color:rgb(255,90,50);border:2px solid rgb(255,90,50);"
    "border-radius:4px;}QPushButton:hover{background-color:rgb(255,90,50);color:rgb(0,0,0);}");

// %1 is the left padding and %2 the background. The background is repeated for the selected state,
// so a selected row differs only in its text colour.
const QString PopupListSheet = QStringLiteral(
    "QListView{border:0px solid gray;outline:0px;}QListView::Item{color:rgb(204,204,204);"
    "background-color:%2;padding-left:%1px;}QListView::item:selected{color:rgb(255,90,50);"
    "background-color:%2;}");

namespace {

// The item view's scroll bar: %1 widths and paddings, %2 the handle's radius.
const QString ComboScrollSheet = QStringLiteral(
    "QComboBox QAbstractItemView QScrollBar:vertical{width:%1px;background:transparent;margin:0px,0px,0px,0px;"
    "padding-top:%1px;padding-bottom:%1px;}"
    "QComboBox QAbstractItemView QScrollBar::handle:vertical{width:%1px;background:rgba(128,128,128,50%);"
    "min-height:20;border-radius:%2px;}"
    "QComboBox QAbstractItemView QScrollBar::handle:vertical:hover{width:%1px;background:rgb(255,90,50);"
    "min-height:20;border-radius:%2px;}"
    "QComboBox QAbstractItemView QScrollBar::add-line:vertical{height:%1px;width:%1px;"
    "border-image:url(:/image/scroll_arrow_down1.png);subcontrol-position:bottom;}"
    "QComboBox QAbstractItemView QScrollBar::add-line:vertical:hover{height:%1px;width:%1px;"
    "border-image:url(:/image/scroll_arrow_down2.png);subcontrol-position:bottom;}"
    "QComboBox QAbstractItemView QScrollBar::sub-line:vertical{height:%1px;width:%1px;"
    "border-image:url(:/image/scroll_arrow_up1.png);subcontrol-position:top;}"
    "QComboBox QAbstractItemView QScrollBar::sub-line:vertical:hover{height:%1px;width:%1px;"
    "border-image:url(:/image/scroll_arrow_up2.png);subcontrol-position:top;}"
    "QComboBox QAbstractItemView QScrollBar::add-page:vertical,"
    "QComboBox QAbstractItemView QScrollBar::sub-page:vertical{background:transparent;}");

// %1 padding and arrow width, %2 item height.
const QString ComboArrowSheet = QStringLiteral(
    "QComboBox::drop-down{border:none;padding-right:%1px;}"
    "QComboBox::down-arrow{image:url(:/image/drop_down_arrow1.png);width:%1px;}"
    "QComboBox::down-arrow:hover{image:url(:/image/drop_down_arrow2.png);width:%1px;}"
    "QComboBox QAbstractItemView::item{min-height:%2px;}");

// The box's own rules; drop-down, arrow, item view and scroll bar as the option boxes.
QString framedCombo(const QString &box)
{
    // Each part numbers its placeholders from %1, so each is filled before the parts are joined.
    // Joined first, the padding of 7 would also land in the scroll bar's widths, which take 6. The
    // 50% in the scroll bar's colour survives arg(), as no digit follows the percent sign.
    return box.arg(scaledNumber(7))
        + QStringLiteral("QComboBox QAbstractItemView{color:rgb(204,204,204);background-color:rgb(26,26,26);}")
        + ComboArrowSheet.arg(scaledNumber(7), scaledNumber(20)) + ComboScrollSheet.arg(scaledNumber(6), scaledNumber(3));
}

} // namespace

QString comboSheet()
{
    return framedCombo(
        QStringLiteral("QComboBox{border-image:url(:/image/def_border1.png);color:rgb(204,204,204);padding-left:%1px;}"
                       "QComboBox:hover{border-image:url(:/image/def_border2.png);}"));
}

// Differs from comboSheet in its own box rules: it has the highlighted border and text at rest,
// and a disabled look in place of a hover one.
QString audioComboSheet()
{
    return framedCombo(
        QStringLiteral("QComboBox{border-image:url(:/image/def_border2.png);color:rgb(255,90,50);padding-left:%1px;}"
                       "QComboBox:disabled{border-image:url(:/image/def_border3.png);color:rgb(102,102,102);}"));
}

// Built without framedCombo, whose single arg() would leave this box's %2 radius unfilled and
// whose item view has a lighter background than the one wanted here.
QString profileComboSheet()
{
    return QStringLiteral(
               "QComboBox{background-color:rgb(15,15,15);border-radius:%2px;color:rgb(255,90,50);"
               "padding-left:%1px;}QComboBox:disabled{color:rgb(102,102,102);}"
               "QComboBox QAbstractItemView{color:rgb(204,204,204);background-color:rgb(15,15,15);}")
               .arg(scaledNumber(7), scaledNumber(2))
        + ComboArrowSheet.arg(scaledNumber(7), scaledNumber(20))
        + ComboScrollSheet.arg(scaledNumber(6), scaledNumber(3));
}

QString borderImageSheet(const QString &normal, const QString &hover)
{
    // The three values go in with one arg() call, so a percent sign followed by a digit in a path
    // is not taken for a placeholder. The paths stand unquoted inside url().
    return QStringLiteral("QPushButton{border-image:url(%2);border-width:%1px %1px %1px %1px;}"
                          "QPushButton:hover{border-image:url(%3);border-width:%1px %1px %1px %1px;}")
        .arg(scaledNumber(1), normal, hover);
}

// The selector names the object, so the rules reach only a QWidget called rtEditLayout and do not
// spill over to the field and buttons inside it. The border has the background's colour and so
// adds size without showing as a line.
QString renameFrameSheet()
{
    return QStringLiteral("QWidget#rtEditLayout{background-color:rgb(15,15,15);border:%1px solid rgb(15,15,15);"
                          "border-radius:5px;padding:2px 5px;}")
        .arg(scaledNumber(1));
}

QString profileBarButtonSheet()
{
    return QStringLiteral("QPushButton{background-color:rgb(15,15,15);border:outline;border-radius:%1px;}")
        .arg(scaledNumber(2));
}

QString smallDarkButtonSheet()
{
    return QStringLiteral("QPushButton{background-color:rgb(26,26,26);border-radius:%1px;}").arg(scaledNumber(2));
}

// Searches the page's whole tree of children for the name, which may belong to a layout or a
// widget. An unknown name finds null, both casts then give null and nothing happens.
void setMargins(QObject *page, const char *name, float l, float t, float r, float b)
{
    QObject *o = page->findChild<QObject *>(QLatin1String(name));
    if (auto *layout = qobject_cast<QLayout *>(o))
        layout->setContentsMargins(scaledMargins(l, t, r, b));
    else if (auto *widget = qobject_cast<QWidget *>(o))
        widget->setContentsMargins(scaledMargins(l, t, r, b));
}

void setSpacing(QObject *page, const char *name, float spacing)
{
    QObject *o = page->findChild<QObject *>(QLatin1String(name));
    QLayout *layout = qobject_cast<QLayout *>(o);
    // A widget's name stands for the layout installed on it. A widget without one gives null,
    // which the check below catches.
    if (auto *widget = qobject_cast<QWidget *>(o))
        layout = widget->layout();
    if (layout)
        layout->setSpacing(scaled(spacing));
}

// One font is built and shared by the whole list. The pointers are used unchecked, so none may be
// null.
void setFonts(std::initializer_list<QWidget *> widgets, float pixelSize)
{
    const QFont font = WidgetStyle::uiFont(pixelSize);
    for (QWidget *w : widgets)
        w->setFont(font);
}

void retranslateRows(QListView *view, QStandardItemModel *model)
{
    if (!model)
        return;
    // Read once before the loop, since the slots run by clicked below could move the current row.
    // It is -1 when no row is current, and then no click is sent.
    const int current = view->currentIndex().row();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, 0);
        if (auto *item = qobject_cast<FeatureItem *>(view->indexWidget(index)))
            item->setLanguage();
        // Sent after the row's own text has been renewed, so that whatever the page shows for the
        // current row is refreshed too.
        if (r == current)
            emit view->clicked(index);
    }
}

} // namespace PageSheets
