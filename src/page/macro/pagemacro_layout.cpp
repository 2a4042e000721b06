// The form's scaled sizes, its texts, the width of the macro rows and the
// hover look and tips of the page's buttons.

#include "page/macro/pagemacro.h"

#include "ui_pagemacro.h"

#include "core/global.h"
#include "page/macro/macroitem.h"
#include "page/macro/recorditem.h"
#include "widget/popup/tooltippopup.h"
#include "widget/widgetstyle.h"

#include <QScrollBar>
#include <QStandardItemModel>

using WidgetStyle::scaledNumber;

namespace {

// Truncates toward zero instead of rounding: at a scale of 1.5, times(17) gives 25 from 25.5.
// Sizes built with it can therefore come out a pixel under the exact product.
int times(float n)
{
    return int(n * scaleFactor);
}

// %1 is the width of the bar and the side of its arrows, %2 the padding above and below that keeps
// the handle off the arrows, and %3 the corner radius. The px unit stands in the text, so the
// arguments must be bare numbers. The handle's least height of 20 has no placeholder and stays the
// same at any scale.
const QString ScrollBarSheet = QStringLiteral(
    "QScrollBar:vertical{width:%1px;background:transparent;margin:0px,0px,0px,0px;padding-top:%2px;"
    "padding-bottom:%2px;}QScrollBar::handle:vertical{width:%1px;background:rgb(128,128,128);min-height:20;"
    "border-radius:%3px;}QScrollBar::handle:vertical:hover{width:%1px;background:rgb(255,90,50);"
    "min-height:20;border-radius:%3px;}QScrollBar::add-line:vertical{height:%1px;width:%1px;"
    "border-image:url(:/image/scroll_arrow_down1.png);subcontrol-position:bottom;}"
    "QScrollBar::add-line:vertical:hover{height:%1px;width:%1px;border-image:url(:/image/"
    "scroll_arrow_down2.png);subcontrol-position:bottom;}QScrollBar::sub-line:vertical{height:%1px;"
    "width:%1px;border-image:url(:/image/scroll_arrow_up1.png);subcontrol-position:top;}"
    "QScrollBar::sub-line:vertical:hover{height:%1px;width:%1px;border-image:url(:/image/"
    "scroll_arrow_up2.png);subcontrol-position:top;}QScrollBar::add-page:vertical,"
    "QScrollBar::sub-page:vertical{background:transparent;}");

// %1 is a bare "r,g,b" triple that goes inside rgb(), and %2 the corner radius without its unit.
// The checked and disabled colours are shared by all the icon buttons, so just the resting
// background varies.
const QString IconButtonSheet = QStringLiteral(
    "QPushButton{background-color:rgb(%1);border-radius:%2px;}QPushButton:checked{background-color:"
    "rgb(255,90,50);}QPushButton:!enabled{background-color:rgb(74,74,74);}");

} // namespace

void PageMacro::setScale()
{
    layOut();
    setScaleContent();
}

void PageMacro::setScaleContent()
{
    // The macro lists are filled as macros change, whatever the scale.
}

// Works out each size from its design number and the current scale, never from the size a widget
// has now, so it can run again after a scale change without the sizes adding up. The macro rows
// are not touched here: resizeEvent gives them their size.
void PageMacro::layOut()
{
    m_pageScale.laidOut();
    ui->leftLayout->setContentsMargins(scaledMargins(25, 0, 25, 22));
    ui->middleLayout->setContentsMargins(scaledMargins(45, 0, 45, 10));
    ui->rightLayout->setContentsMargins(scaledMargins(0, 36, 36, 0));
    for (QLayout *l : {ui->leftTopLayout, ui->middleTopLayout, ui->rightTopLayout})
        l->setContentsMargins(scaledMargins(3, 16, 3, 8));

    // One QFont serves the whole method. setFont stores a copy, so changing the pixel size further
    // down leaves the widgets already served as they are. It also means that each setFont call
    // depends on the last setPixelSize above it, and moving a block changes its text size.
    QFont font = WidgetStyle::uiFont(13);
    // The casts give the braced list one element type; labels and a button side by side would not
    // let the compiler deduce one.
    for (QWidget *w : {static_cast<QWidget *>(ui->labTitle1), static_cast<QWidget *>(ui->labTitle2),
                       static_cast<QWidget *>(ui->labTitle3), static_cast<QWidget *>(ui->labTitleDelay1),
                       static_cast<QWidget *>(ui->labTitleType), static_cast<QWidget *>(ui->labTitleKey),
                       static_cast<QWidget *>(ui->btnRecord), static_cast<QWidget *>(ui->labTitleDelay2),
                       static_cast<QWidget *>(ui->labDelay2)})
        w->setFont(font);

    // The two lists are kept apart because the buttons lie on different backgrounds: the left ones
    // rest at 15,15,15 and the event ones at 26,26,26. Their sizes are the same, so the loop below
    // runs over both joined.
    const QList<QPushButton *> leftButtons = {ui->btnMacroAdd, ui->btnMacroImport};
    const QList<QPushButton *> eventButtons = {ui->btnInset, ui->btnClear, ui->btnDelete, ui->btnUp, ui->btnDown};
    for (QPushButton *b : leftButtons + eventButtons) {
        b->setFixedSize(scaledSize(17, 17));
        b->setIconSize(scaledSize(17, 17));
    }
    ui->leftTopBtnLayout->setContentsMargins(scaledMargins(0, 2, 0, 0));
    ui->leftTopBtnLayout->setSpacing(times(5));
    ui->middleTopBtnLayout->setContentsMargins(scaledMargins(0, 2, 0, 0));
    ui->middleTopBtnLayout->setSpacing(times(5));
    const QString radius = scaledNumber(2);
    font.setPixelSize(times(8));
    for (QPushButton *b : leftButtons) {
        b->setStyleSheet(IconButtonSheet.arg(QStringLiteral("15,15,15"), radius));
        b->setFont(font);
    }
    for (QPushButton *b : eventButtons) {
        b->setStyleSheet(IconButtonSheet.arg(QStringLiteral("26,26,26"), radius));
        b->setFont(font);
    }

    ui->letfListLayout->setContentsMargins(scaledMargins(3, 15, 3, 46));
    // Just the height is fixed. The width still follows the window, which is why resizeEvent
    // watches this list's width.
    ui->listView1->setFixedHeight(times(143));
    ui->middleBottomLayout->setContentsMargins(scaledMargins(0, 15, 0, 0));
    ui->rightDelayLayout->setContentsMargins(scaledMargins(3, 20, 3, 15));
    ui->rightDelayLayout->setSpacing(times(5));
    ui->rightTypeLayout->setContentsMargins(scaledMargins(3, 0, 3, 6));
    ui->rightRadioLayout1->setContentsMargins(scaledMargins(3, 0, 3, 15));
    ui->rightRadioLayout1->setSpacing(times(40));
    ui->rightKeyLayout->setContentsMargins(scaledMargins(3, 0, 3, 6));
    ui->rightKeyLayout->setSpacing(times(5));
    ui->rightRadioLayout2->setContentsMargins(scaledMargins(0, 3, 3, 0));
    ui->rightRadioLayout2->setSpacing(times(40));

    // The argument order is that of the placeholders: width 6, padding 7, radius 3. The radius is
    // half the width, which rounds the ends of the handle fully.
    const QString scrollSheet = ScrollBarSheet.arg(scaledNumber(6), scaledNumber(7), scaledNumber(3));
    ui->listView1->verticalScrollBar()->setStyleSheet(scrollSheet);
    ui->listView2->verticalScrollBar()->setStyleSheet(scrollSheet);

    // Listed once and used twice: for the style sheet here and for the 11 pixel font further down,
    // once the font has been resized.
    const QList<QWidget *> radios = {ui->radioDelay1, ui->radioDelay2,    ui->radioDelay3,      ui->radioKey,
                                     ui->radioMouse,  ui->radioMouseLeft, ui->radioMouseMiddle, ui->radioMouseRight};
    const QString radioSheet =
        QStringLiteral("QRadioButton{color:rgb(204,204,204);}QRadioButton:checked{color:rgb(255,90,50);}"
                       "QRadioButton::indicator:checked{width:%1px;height:%1px;image:url(:/image/def_radio2.png);}"
                       "QRadioButton::indicator:unchecked{width:%1px;height:%1px;image:url(:/image/"
                       "def_radio1.png);}")
            .arg(scaledNumber(11));
    for (QWidget *r : radios)
        r->setStyleSheet(radioSheet);
    ui->mSpacer1->setFixedHeight(times(8));
    ui->leftRadioLayout->setContentsMargins(scaledMargins(3, 18, 3, 0));
    ui->leftRadioLayout->setSpacing(times(24));
    ui->leftRadioLayout2->setSpacing(times(5));
    font.setPixelSize(times(11));
    for (QWidget *r : radios)
        r->setFont(font);
    ui->labDelay1->setFont(font);

    // The look is read from the radio button because a new layout can come while any delay choice
    // is active. Resetting it to grey without asking would make the field look unused although
    // recordEvent still takes its number from it.
    if (ui->radioDelay3->isChecked()) {
        ui->labDelay1->setStyleSheet(QStringLiteral("QLabel{color:rgb(255,90,50);}"));
        ui->editDelay1->setStyleSheet(QStringLiteral(
            "QLineEdit{border-image:url(:/image/def_edit2.png);border-left: 1px;border-top: 1px;border-right: "
            "1px;border-bottom: 1px;color:rgb(255,90,50);selection-background-color:rgba(255,90,50,50%);}"));
    } else {
        ui->labDelay1->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204);}"));
        ui->editDelay1->setStyleSheet(QStringLiteral(
            "QLineEdit{border-image:url(:/image/def_edit1.png);border-left: 1px;border-top: 1px;border-right: "
            "1px;border-bottom: 1px;color:rgb(204,204,204);selection-background-color:rgba(255,90,50,50%);}"));
    }
    ui->editDelay1->setFixedSize(scaledSize(35, 14));
    // The smaller text belongs to the delay field that is 14 high; the two fields of height 18 get
    // 12 pixels below.
    font.setPixelSize(times(9));
    ui->editDelay1->setFont(font);
    ui->editDelay2->setFixedSize(scaledSize(35, 18));
    font.setPixelSize(times(12));
    ui->editDelay2->setFont(font);
    ui->editKey->setFixedSize(scaledSize(160, 18));
    ui->editKey->setFont(font);

    ui->btnRecord->setFixedSize(scaledSize(240, 40));
    ui->btnRecord->setIconSize(scaledSize(11, 11));
    // A single arg() call replaces every %1, so all eight border widths, plain and hovered, get
    // the same scaled 6.
    ui->btnRecord->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/image/macro_record_btn1.png);border-left: %1px;"
                       "border-top: %1px;border-right: %1px;border-bottom: %1px;color:rgb(255,90,50);}"
                       "QPushButton:hover{border-image:url(:/image/macro_record_btn2.png);border-left: %1px;"
                       "border-top: %1px;border-right: %1px;border-bottom: %1px;color:rgb(0,0,0);}")
            .arg(scaledNumber(6)));
}

// Changes the look alone: the field and its unit go grey because this choice does not use the
// typed number. The choice itself is stored nowhere, as recordEvent asks the radio buttons for
// each event. A click triggers this but setChecked does not, so layOut has to set the same look on
// its own.
void PageMacro::on_radioDelay1_clicked()
{
    ui->editDelay1->setStyleSheet(
        QStringLiteral("QLineEdit{border-image:url(:/image/def_edit1.png);border-left: 1px;border-top: 1px;"
                       "border-right: 1px;border-bottom: 1px;%1;}")
            .arg(QStringLiteral("color:rgb(204,204,204)")));
    ui->labDelay1->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204);}"));
}

// Both of the first two choices leave the typed number unused (measured time, or zero), so they
// share one look.
void PageMacro::on_radioDelay2_clicked()
{
    on_radioDelay1_clicked();
}

// The highlighted look marks the choice under which recordEvent reads editDelay1 and bounds the
// number to 0 to 60000.
void PageMacro::on_radioDelay3_clicked()
{
    ui->editDelay1->setStyleSheet(
        QStringLiteral("QLineEdit{border-image:url(:/image/def_edit2.png);border-left: 1px;border-top: 1px;"
                       "border-right: 1px;border-bottom: 1px;%1;}")
            .arg(QStringLiteral("color:rgb(255,90,50)")));
    ui->labDelay1->setStyleSheet(QStringLiteral("QLabel{color:rgb(255,90,50);}"));
}

// Can be called at any moment, also during a recording and before there is an event list. Texts
// already on screen are replaced in place; no row is rebuilt, so the selection stays.
void PageMacro::setLanguage()
{
    const std::pair<QWidget *, const char *> texts[] = {
        {ui->labTitle1, "macro"},         {ui->labTitleDelay1, "delaySet"}, {ui->radioDelay1, "delay1"},
        {ui->radioDelay2, "delay2"},      {ui->radioDelay3, "delay3"},      {ui->labDelay1, "delay4"},
        {ui->labDelay2, "delay4"},        {ui->labTitle2, "recording"},     {ui->labTitle3, "property"},
        {ui->labTitleDelay2, "delay"},    {ui->labTitleType, "event"},      {ui->radioKey, "event1"},
        {ui->radioMouse, "event2"},       {ui->labTitleKey, "key"},         {ui->radioMouseLeft, "mouse1"},
        {ui->radioMouseMiddle, "mouse2"}, {ui->radioMouseRight, "mouse3"},
    };
    // Labels and radio buttons have no common base class with a setText, but both have a "text"
    // property, so one loop can serve them by name. A widget without that property would silently
    // keep its text.
    for (const auto &[widget, key] : texts)
        widget->setProperty("text", languageText(QLatin1String(key)));
    // The caption depends on the recording state, so a language change in the middle of a
    // recording must not bring back the text for starting one.
    ui->btnRecord->setText(QStringLiteral("    %1").arg(
        languageText(recording ? QStringLiteral("record2") : QStringLiteral("record1"))));

    // Before the first event list is made there is no model. The cast gives null both for a row
    // without a widget and for a widget of another class, and such rows are skipped.
    if (eventModel) {
        for (int i = 0; i < eventModel->rowCount(); ++i) {
            if (auto *row = qobject_cast<RecordItem *>(ui->listView2->indexWidget(eventModel->index(i, 0))))
                row->setLanguage();
        }
    }
}

// The row widgets are given their width by hand whenever the list's width changes. A change of
// height alone ends early, so dragging the window's lower edge does not walk through the rows.
void PageMacro::resizeEvent(QResizeEvent *)
{
    const int width = ui->listView1->width();
    if (width == listWidth)
        return;
    listWidth = width;
    if (!macroModel)
        return;
    for (int i = 0; i < macroModel->rowCount(); ++i) {
        if (QWidget *row = ui->listView1->indexWidget(macroModel->index(i, 0)))
            row->resize(width, times(24));
    }
}

// Only observes: each path ends in QWidget::eventFilter, which returns false, so the watched
// widgets still get their events. Returning true anywhere here would stop a button from seeing the
// pointer enter or leave, or the key field from getting the focus.
bool PageMacro::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == ui->editKey) {
        // The key field captures input just while it has the focus. It uses the mode "editMacro",
        // distinct from the "macro" mode of a recording, so that a captured key can be told from a
        // recorded event.
        if (type == QEvent::FocusIn)
            emit recordStart(QStringLiteral("editMacro"));
        else if (type == QEvent::FocusOut)
            emit recordStop();
        return QWidget::eventFilter(watched, event);
    }
    if (type != QEvent::Enter && type != QEvent::Leave)
        return QWidget::eventFilter(watched, event);
    const bool enter = type == QEvent::Enter;

    if (watched == ui->btnRecord) {
        // Kept up to date during a recording too, because recordMouseEvent uses it to leave out
        // clicks on this button and stopRecording picks the icon by it. The icon itself must wait:
        // while recording it stays macro_record3, whatever the pointer does.
        recordHovered = enter;
        if (!recording)
            ui->btnRecord->setIcon(QIcon(enter ? QStringLiteral(":/image/macro_record2.png")
                                               : QStringLiteral(":/image/macro_record1.png")));
        return QWidget::eventFilter(watched, event);
    }

    // tip is a key for languageText, and icon the picture's name without its closing number.
    struct Hover
    {
        QPushButton *button;
        const char *tip;
        const char *icon;
    };
    const Hover hovers[] = {
        {ui->btnMacroAdd, "create", "icon_add"},  {ui->btnMacroImport, "import", "icon_import"},
        {ui->btnInset, "insert", "icon_insert"},  {ui->btnClear, "clear", "icon_clear"},
        {ui->btnDelete, "delete", "icon_delete"}, {ui->btnUp, "moveUp", "icon_moveUp"},
        {ui->btnDown, "moveDown", "icon_moveDown"},
    };
    for (const Hover &h : hovers) {
        if (watched != h.button)
            continue;
        if (enter)
            showToolTip(h.button, languageText(QLatin1String(h.tip)));
        else
            toolTip->hide();
        // The number chooses the picture: entering btnMacroAdd loads :/image/icon_add2.png and
        // leaving it loads :/image/icon_add1.png.
        h.button->setIcon(QIcon(QStringLiteral(":/image/%1%2.png").arg(QLatin1String(h.icon)).arg(enter ? 2 : 1)));
    }
    return QWidget::eventFilter(watched, event);
}

void PageMacro::showToolTip(QWidget *button, const QString &text)
{
    // pos() is relative to the button's own parent, while mapToGlobal here counts from the page.
    // The column's x is added to make up for that: a button at 200 inside a column at 300 gets its
    // tip 500 from the page's left edge. The tip is then raised by 17, the height of a button, so
    // that it does not cover the one it describes.
    QPoint point = mapToGlobal(button->pos());
    const bool left = button == ui->btnMacroAdd || button == ui->btnMacroImport;
    point.rx() += (left ? ui->leftLayout : ui->middleLayout)->x();
    point.ry() -= times(17);
    toolTip->move(point);
    toolTip->setText(text);
    toolTip->show();
}
