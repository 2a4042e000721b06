// The page's sizes, fonts and style sheets at the UI scale factor, its texts
// in the current language, and the look its buttons take under the pointer.

#include "page/lumera/pagelumera.h"
#include "ui_pagelumera.h"

#include "core/global.h"
#include "page/lumera/layeritem.h"
#include "widget/item/featureitem.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/popup/tooltippopup.h"
#include "widget/widgetstyle.h"

#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>

using WidgetStyle::scaledNumber;

namespace {

// In these templates the numbered markers are design lengths that sheet() scales and fills in. A
// marker that occurs several times is one length used in several places. Lengths written out, such
// as the 5px radius in EditSheet, stay the same at every scale.
const QString RadiusSheet = QStringLiteral("QPushButton{background-color:rgb(26,26,26);border-radius:%1px;}");

// One length serves as width and height of the indicator in both states, so the button does not
// shift when it is checked.
const QString RadioSheet = QStringLiteral(
    "QRadioButton{color:rgb(204,204,204);}QRadioButton:checked{color:rgb(255,90,50);}"
    "QRadioButton::indicator:checked{width:%1px;height:%1px;image:url(:/image/def_radio2.png);}"
    "QRadioButton::indicator:unchecked{width:%1px;height:%1px;image:url(:/image/def_radio1.png);}");

// The first length is the corner radius, the second the width of the picture border under the
// pointer.
const QString SaveSheet = QStringLiteral(
    "QPushButton{background-color:rgb(255,90,50);color:rgb(0,0,0);border-radius:%1px;}"
    "QPushButton:hover{background:transparent;border-image:url(:/image/tab_button.png);border-left:%2px;"
    "border-top:%2px;border-right:%2px;border-bottom:%2px;color:rgb(255,90,50);}"
    "QPushButton:!enabled{background-color:rgba(255,90,50,128);color:rgb(0,0,0);}");

// The selector names the widget by its id. A plain QWidget selector would also match the labels
// inside and give each of them the background and the rounded corners.
const QString QuickSheet =
    QStringLiteral("QWidget#btnQuick{background-color:rgb(15,15,15);border:outline;border-radius:%1px;}");

const QString ToolSheet =
    QStringLiteral("QPushButton{background-color:rgb(15,15,15);border:outline;border-radius:%1px;}");

// Selected by id for the same reason: the line edit and the two buttons inside must keep their own
// look.
const QString EditSheet = QStringLiteral(
    "QWidget#midEditLayout{background-color:rgb(15,15,15);border:%1px solid rgb(15,15,15);border-radius:5px;"
    "padding:2px 5px;}");

// The hover rule names only the picture; the border widths of the plain rule go on applying.
const QString EditOkSheet = QStringLiteral(
    "QPushButton{border-image:url(:/image/macro_ok1.png);border-left:%1px;border-top:%1px;border-right:%1px;"
    "border-bottom:%1px;}QPushButton:hover{border-image:url(:/image/macro_ok2.png)}");

const QString EditCancelSheet = QStringLiteral(
    "QPushButton{border-image:url(:/image/macro_cancel1.png);border-left:%1px;border-top:%1px;"
    "border-right:%1px;border-bottom:%1px;}QPushButton:hover{border-image:url(:/image/macro_cancel2.png)}");

// The rule for disabled buttons stands last on purpose: it weighs as much as the one for checked
// buttons, and the later rule wins, so a button that is both checked and disabled is grey.
const QString ToolButtonSheet = QStringLiteral(
    "QPushButton{background-color:rgb(15,15,15);border-radius:%1px;}QPushButton:checked{background-color:"
    "rgb(255,90,50);}QPushButton:!enabled{background-color:rgb(74,74,74);}");

const QString LayerButtonSheet = QStringLiteral(
    "QPushButton{background-color:rgb(26,26,26);border-radius:%1px;}QPushButton:checked{background-color:"
    "rgb(255,90,50);}");

// The lengths are, in order, the bar's width and arrow size, the padding at both ends, and the
// handle's radius. With 6, 7 and 3 the padding leaves one unit between arrow and handle track, and
// the radius of half the width rounds the handle's ends fully.
const QString VScrollSheet = QStringLiteral(
    "QScrollBar:vertical{width:%1px;background:transparent;margin:0px,0px,0px,0px;padding-top:%2px;"
    "padding-bottom:%2px;}QScrollBar::handle:vertical{width:%1px;background:rgba(128,128,128,50%);"
    "min-height:20;border-radius:%3px;}QScrollBar::handle:vertical:hover{width:%1px;background:rgb(255,90,50);"
    "min-height:20;border-radius:%3px;}QScrollBar::add-line:vertical{height:%1px;width:%1px;"
    "border-image:url(:/image/scroll_arrow_down1.png);subcontrol-position:bottom;}"
    "QScrollBar::add-line:vertical:hover{height:%1px;width:%1px;border-image:url(:/image/scroll_arrow_down2.png);"
    "subcontrol-position:bottom;}QScrollBar::sub-line:vertical{height:%1px;width:%1px;"
    "border-image:url(:/image/scroll_arrow_up1.png);subcontrol-position:top;}"
    "QScrollBar::sub-line:vertical:hover{height:%1px;width:%1px;border-image:url(:/image/scroll_arrow_up2.png);"
    "subcontrol-position:top;}QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:"
    "transparent;}");

// The vertical sheet turned on its side, with the lengths in the same order. layOut passes the
// same three to both, so a change to the markers in one needs the same change in the other.
const QString HScrollSheet = QStringLiteral(
    "QScrollBar:horizontal{height:%1px;background:transparent;margin:0px,0px,0px,0px;padding-left:%2px;"
    "padding-right:%2px;}QScrollBar::handle:horizontal{height:%1px;background:rgba(128,128,128,50%);"
    "min-width:20;border-radius:%3px;}QScrollBar::handle:horizontal:hover{height:%1px;"
    "background:rgb(255,90,50);min-width:20;border-radius:%3px;}QScrollBar::add-line:horizontal{height:%1px;"
    "width:%1px;border-image:url(:/image/scroll_arrow_right1.png);subcontrol-position:right;}"
    "QScrollBar::add-line:horizontal:hover{height:%1px;width:%1px;"
    "border-image:url(:/image/scroll_arrow_right2.png);subcontrol-position:right;}"
    "QScrollBar::sub-line:horizontal{height:%1px;width:%1px;border-image:url(:/image/scroll_arrow_left1.png);"
    "subcontrol-position:left;}QScrollBar::sub-line:horizontal:hover{height:%1px;width:%1px;"
    "border-image:url(:/image/scroll_arrow_left2.png);subcontrol-position:left;}"
    "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:transparent;}");

const QString SpinSheet = QStringLiteral(
    "QSpinBox{border-image:url(:/image/def_border1.png);border-left:%1px;border-top:%1px;border-right:%1px;"
    "border-bottom:%1px;color:rgb(204,204,204);selection-background-color:rgba(255,90,50,50%);}");

// The markers do not appear in numerical order, so the lengths must be matched by number. For 7,
// 20, 2, 6, 3: 7 is the side padding and arrow width, 20 the height of a list row, 2 the box's
// radius, 6 the scroll bar's width and arrow size, 3 its handle's radius.
const QString ModeBoxSheet = QStringLiteral(
    "QComboBox{background-color:rgb(15,15,15);border-radius:%3px;color:rgb(255,90,50);padding-left:%1px;}"
    "QComboBox:drop-down{border-style:none;padding-right:%1px;}QComboBox::down-arrow{image:url(:/image/"
    "drop_down_arrow1.png);width:%1px;}QComboBox::down-arrow:hover{image:url(:/image/drop_down_arrow2.png);"
    "width:%1px;}QComboBox QAbstractItemView{color:rgb(204,204,204);background-color:rgb(15,15,15);}"
    "QComboBox QAbstractItemView::item{min-height:%2px;}QComboBox QAbstractItemView QScrollBar:vertical{"
    "width:%4px;background:transparent;margin:0px,0px,0px,0px;padding-top:%4px;padding-bottom:%4px;}"
    "QComboBox QAbstractItemView QScrollBar::handle:vertical{width:%4px;background:rgba(128,128,128,50%);"
    "min-height:20;border-radius:%5px;}QComboBox QAbstractItemView QScrollBar::handle:vertical:hover{"
    "width:%4px;background:rgb(255,90,50);min-height:20;border-radius:%5px;}QComboBox QAbstractItemView "
    "QScrollBar::add-line:vertical{height:%4px;width:%4px;border-image:url(:/image/scroll_arrow_down1.png);"
    "subcontrol-position:bottom;}QComboBox QAbstractItemView QScrollBar::add-line:vertical:hover{height:%4px;"
    "width:%4px;border-image:url(:/image/scroll_arrow_down2.png);subcontrol-position:bottom;}QComboBox "
    "QAbstractItemView QScrollBar::sub-line:vertical{height:%4px;width:%4px;border-image:url(:/image/"
    "scroll_arrow_up1.png);subcontrol-position:top;}QComboBox QAbstractItemView QScrollBar::sub-line:vertical"
    ":hover{height:%4px;width:%4px;border-image:url(:/image/scroll_arrow_up2.png);subcontrol-position:top;}"
    "QComboBox QAbstractItemView QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:"
    "transparent;}");

const QString ModeListSheet = QStringLiteral(
    "QListView{border:0px solid gray;outline:0px;}QListView::Item{color:rgb(204,204,204);"
    "background-color:rgb(15,15,15);padding-left:%1px;}QListView::item:selected{color:rgb(255,90,50);"
    "background-color:rgb(15,15,15);}");

// Fills the placeholders in order, each with a design length as style sheets take it.
QString sheet(QString templ, std::initializer_list<float> lengths)
{
    // Each pass uses up the lowest marker left, wherever it occurs: the lengths 6, 7, 3 become %1,
    // %2 and %3 in turn. The list must be as long as the highest marker, or the rest stay in the
    // text and spoil the sheet.
    for (float length : lengths)
        templ = templ.arg(scaledNumber(length));
    return templ;
}

QIcon picture(const char *name)
{
    return QIcon(QString::fromLatin1(name));
}

} // namespace

// The order matters: layOut notes on m_pageScale that the page has been laid out, and
// setScaleContent asks for that before it builds the effect rows. The other way round, the first
// call would leave them due.
void PageLumera::setScale()
{
    layOut();
    setScaleContent();
}

// May run on a page that was never laid out. The effect rows then stay due until ensureEffectRows
// is called, while the mode is still selected and announced.
void PageLumera::setScaleContent()
{
    // Until keys are chosen the effect list is covered.
    listCover->show();
    listCover->raise();
    // The rows carry scaled size hints, so every change of scale needs new ones.
    m_effectRowsDue = true;
    if (m_pageScale.everLaidOut())
        ensureEffectRows();
    ui->btnColor1->setStyleSheet(colorButtonStyle(QColor(255, 0, 0)));
    ui->btnColor2->setStyleSheet(colorButtonStyle(QColor(0, 255, 0)));
    // Speed and width are steps from 0 to 9. The ranges are set before showSelectedMode below
    // brings in a mode's values.
    for (MSlider *s : {ui->sliderSpeed, ui->sliderWidth}) {
        s->setMinimum(0);
        s->setMaximum(9);
        s->setStep(1);
    }
    ui->ribbonSlider->setMosaic(true);
    ui->label->hide();
    // Entering the selected mode is no edit: nothing is recorded and no save
    // is asked for. It hands the mode to the engine, which lights the devices
    // in the editor's mode whether or not the page was ever shown.
    const bool locked = noteLocked;
    // While this is set, initNoteList returns at once, so entering the mode adds no undo entry and
    // does not mark the page as edited.
    noteLocked = true;
    showSelectedMode();
    // Put back as it was found rather than cleared, so that a caller that already held the lock
    // keeps it.
    noteLocked = locked;
    emit lumera_changed(lumera);
}

// Each size is worked out anew from its design length, never from the current size, so the method
// can run again after every change of the scale factor without errors adding up.
void PageLumera::layOut()
{
    m_pageScale.laidOut();
    // The two groups share size, icon size and font but have different style sheets, which is why
    // they are joined in some loops below and kept apart in others.
    const QList<QPushButton *> toolButtons = {ui->btnCon1, ui->btnCon2, ui->btnCon3,   ui->btnCon4,
                                              ui->btnCon5, ui->btnCon6, ui->btnConMax, ui->btnConMin,
                                              ui->btnBack, ui->btnForword};
    const QList<QPushButton *> layerButtons = {ui->btnAdd, ui->btnDelete};

    ui->leftListLayout->setContentsMargins(scaledMargins(32, 26, 0, 26));
    // The width of 180 less the left margin of 32 leaves 148, the row width that initEffectList
    // asks for. Change these together.
    ui->leftListLayout->setFixedWidth(scaled(180));
    ui->leftItemLayout->setFixedWidth(scaled(180));
    // A first size only: showNoKeyState takes the list panel's size again whenever it shows the
    // cover.
    listCover->setFixedSize(ui->leftListLayout->size());
    listCover->move(0, 0);

    for (QWidget *w : {ui->itemLayout1, ui->itemLayout2}) {
        w->setContentsMargins(scaledMargins(24, 36, 24, 0));
        w->layout()->setSpacing(scaled(7));
    }
    ui->itemRadioLayout1->setContentsMargins(scaledMargins(0, 3, 0, 12));
    ui->itemRadioLayout1->layout()->setSpacing(scaled(10));
    // on_btnCenter_clicked cuts the same 3 and 12 off the centerBtnLayout row to place btnCenterOk
    // over btnCenter. A change of these margins has to be made there as well.
    for (QWidget *w : {ui->itemRadioLayout2, ui->angleLayout, ui->itemColorLayout, ui->sliderLayout2,
                       ui->sliderLayout1, ui->ribEditLayout, ui->centerBtnLayout})
        w->setContentsMargins(scaledMargins(0, 3, 0, 12));
    ui->spinAngle->setFixedSize(scaledSize(50, 18));
    ui->colorRadioLayout->layout()->setSpacing(scaled(10));
    ui->colorRadioBtnLayout->setSpacing(scaled(5));
    ui->btnStaticColor->setFixedSize(scaledSize(20, 16));
    ui->btnColor1->setFixedSize(scaledSize(16, 16));
    ui->btnColor2->setFixedSize(scaledSize(16, 16));
    ui->itemColorLayout->layout()->setSpacing(scaled(2));
    ui->colorRibbon->setFixedHeight(scaled(18));
    ui->btnRibEdit->setFixedSize(scaledSize(18, 18));
    ui->btnRibEdit->setIconSize(scaledSize(16, 16));
    ui->palette1->setScale();
    ui->btnRibEdit->setStyleSheet(sheet(RadiusSheet, {2}));
    ui->ribbonSlider->setFixedHeight(scaled(35));
    ui->ribbonSlider->setScale();
    ui->btnCenter->setFixedHeight(scaled(22));
    for (QRadioButton *r : {ui->radioDirection1, ui->radioDirection2, ui->radioDirection3, ui->radioDirection4,
                            ui->radioStyle1, ui->radioStyle2, ui->radioColor1, ui->radioColor2})
        r->setStyleSheet(sheet(RadioSheet, {11}));

    ui->midTopLayout->setContentsMargins(scaledMargins(16, 16, 13, 8));
    ui->midTopLayout->setSpacing(scaled(8));
    ui->midBtnLayout1->setContentsMargins(scaledMargins(0, 0, 29, 0));
    ui->midBtnLayout1->setSpacing(scaled(5));
    ui->midBtnLayout2->setSpacing(scaled(5));
    ui->midLineLayout->setContentsMargins(scaledMargins(13, 0, 13, 0));
    ui->midCenterLayout->setContentsMargins(scaledMargins(13, 5, 13, 0));
    ui->midCenterLayout->setSpacing(scaled(5));
    ui->tipLayout->setContentsMargins(scaledMargins(2, 0, 0, 0));
    ui->tipLayout->setFixedSize(scaledSize(90, 17));
    ui->labTipIcon->setFixedSize(scaledSize(12, 12));
    ui->btnSave->setFixedSize(scaledSize(70, 17));
    ui->btnSave->setStyleSheet(sheet(SaveSheet, {2, 1}));
    ui->rightLayout->setFixedWidth(scaled(165));
    ui->rightTopLayout->setContentsMargins(scaledMargins(13, 16, 13, 8));
    ui->rightBtnLayout->setSpacing(scaled(5));
    ui->rightLineLayout->setContentsMargins(scaledMargins(13, 0, 13, 0));
    ui->rightTitleLayout->setContentsMargins(scaledMargins(0, 5, 13, 0));
    // Captions in languages other than Chinese need the wider box. setLanguage repeats this choice
    // and has to keep the same two widths.
    ui->btnQuick->setFixedSize(languageCode == QLatin1String("zh") ? scaledSize(70, 17) : scaledSize(105, 17));
    ui->btnQuick->setContentsMargins(scaledMargins(5, 0, 3, 0));
    ui->btnQuick->setStyleSheet(sheet(QuickSheet, {2}));
    ui->labQuick2->setFixedSize(scaledSize(7, 7));
    ui->btnTool->setFixedSize(scaledSize(17, 17));
    ui->btnTool->setIconSize(scaledSize(10, 10));
    ui->btnTool->setStyleSheet(sheet(ToolSheet, {2}));
    ui->midEditLayout->setFixedSize(scaledSize(102, 17));
    ui->midEditLayout->setStyleSheet(sheet(EditSheet, {1}));
    ui->midEditLayout->layout()->setSpacing(scaled(5));
    ui->lineEdit->setFixedHeight(scaled(18));
    ui->btnEditOk->setFixedSize(scaledSize(12, 12));
    ui->btnEditCancel->setFixedSize(scaledSize(12, 12));
    ui->btnEditOk->setStyleSheet(sheet(EditOkSheet, {1}));
    ui->btnEditCancel->setStyleSheet(sheet(EditCancelSheet, {1}));
    for (QPushButton *b : toolButtons + layerButtons)
        b->setFixedSize(scaledSize(17, 17));
    for (QPushButton *b : toolButtons + layerButtons)
        b->setIconSize(scaledSize(17, 17));
    for (QPushButton *b : toolButtons)
        b->setStyleSheet(sheet(ToolButtonSheet, {2}));
    for (QPushButton *b : layerButtons)
        b->setStyleSheet(sheet(LayerButtonSheet, {2}));
    ui->scrollArea->verticalScrollBar()->setStyleSheet(sheet(VScrollSheet, {6, 7, 3}));
    ui->scrollArea->horizontalScrollBar()->setStyleSheet(sheet(HScrollSheet, {6, 7, 3}));
    // The drawing area never gets smaller than the design size at the current factor; beyond the
    // visible part the scroll bars take over.
    ui->scrollContents->setMinimumSize(scaledSize(DesignWidth, DesignHeight));
    // The label spans the whole design area from its corner. It is hidden in setScaleContent and
    // shown while a centre is being chosen.
    ui->label->setGeometry(scaledRect(0, 0, DesignWidth, DesignHeight));
    // on_btnCenter_clicked subtracts half of this size to put the marker's middle on the centre,
    // so it must be set before the marker is placed.
    centerMarker->setFixedSize(scaledSize(18, 18));
    // The canvases follow the new factor at the zoom step they are shown at.
    rescaleCanvases(zoomIndex);

    const QFont font13 = WidgetStyle::uiFont(13);
    const QFont font11 = WidgetStyle::uiFont(11);
    const QFont font8 = WidgetStyle::uiFont(8);
    for (QWidget *w : {ui->labLumera, ui->labLayer})
        w->setFont(font13);
    for (QWidget *w : {ui->labDirection, ui->labAngle, ui->labStyle, ui->labColor, ui->labSpeed, ui->labWidth})
        w->setFont(font11);
    for (QPushButton *b : toolButtons + layerButtons)
        b->setFont(font8);
    // The element type is spelled out because the list mixes labels, buttons and edit fields, from
    // which no common type could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->lineEdit, ui->labQuick1, ui->labTip2, ui->radioDirection1, ui->radioDirection2, ui->radioDirection3,
             ui->radioDirection4, ui->btnSave, ui->radioStyle1, ui->radioStyle2, ui->radioColor1, ui->radioColor2,
             ui->btnCenter, btnCenterOk, ui->labTip, ui->spinAngle})
        w->setFont(font11);

    // Lengths may be fractions: the border is 1.5 design units before scaling.
    ui->spinAngle->setStyleSheet(sheet(SpinSheet, {1.5f}));

    // The box owns its drop-down view and frees the one it replaces.
    auto *view = new QListView(this);
    // Every call installs a new view, which knows nothing of the former one's look, so its font
    // and sheet have to be set again each time.
    view->setFont(font11);
    view->setStyleSheet(sheet(ModeListSheet, {6}));
    ui->cboxMode->setView(view);
    ui->cboxMode->setFont(font11);
    ui->cboxMode->setStyleSheet(sheet(ModeBoxSheet, {7, 20, 2, 6, 3}));
    ui->cboxMode->setFixedSize(scaledSize(80, 17));

    ui->labTitle->setFont(font11);
    const QFont font7 = WidgetStyle::uiFont(7);
    for (QWidget *w : {ui->labSd1, ui->labSd2, ui->labKd1, ui->labKd2})
        w->setFont(font7);
}

// Writes all captions again from their language keys, so it can be called whenever the language
// changes. Rows of the effect and layer lists are separate widgets and get their own call,
// provided their model exists.
void PageLumera::setLanguage()
{
    if (effectModel) {
        for (int i = 0; i < effectModel->rowCount(); ++i) {
            if (auto *item = qobject_cast<FeatureItem *>(ui->listView1->indexWidget(effectModel->index(i, 0))))
                item->setLanguage();
        }
    }
    // Pairs a widget with a language key. The key is looked up only when the caption is applied,
    // so it follows the language in force at that moment.
    struct Caption {
        QWidget *widget;
        const char *key;
    };
    // QWidget has no setText, so the class is found out at run time. Radio and push buttons share
    // the QAbstractButton branch; a widget that is neither label nor button would be passed over
    // without notice.
    const auto apply = [](std::initializer_list<Caption> captions) {
        for (const Caption &c : captions) {
            const QString text = languageText(QLatin1String(c.key));
            if (auto *label = qobject_cast<QLabel *>(c.widget))
                label->setText(text);
            else if (auto *button = qobject_cast<QAbstractButton *>(c.widget))
                button->setText(text);
        }
    };
    apply({{ui->labDirection, "lightMode1"},
           {ui->labAngle, "lightMode7"},
           {ui->labColor, "lightMode2"},
           {ui->labSpeed, "lightMode4"},
           {ui->labWidth, "lightMode5"},
           {ui->radioDirection1, "direction5"},
           {ui->radioDirection2, "direction6"},
           {ui->radioDirection3, "direction7"},
           {ui->radioDirection4, "direction8"},
           {ui->radioColor1, "color1"},
           {ui->radioColor2, "color2"},
           {ui->labSd1, "speed1"},
           {ui->labSd2, "speed2"},
           {ui->labKd1, "width1"},
           {ui->labKd2, "width2"}});
    ui->palette1->setLanguage();
    apply({{ui->btnCenter, "setCenter"}, {btnCenterOk, "button2"}, {ui->labLumera, "lumeraEditor"}});
    // Set here as well as in layOut, because a change of language alone need not lay the page out
    // again.
    ui->btnQuick->setFixedSize(languageCode == QLatin1String("zh") ? scaledSize(70, 17) : scaledSize(105, 17));
    apply({{ui->labQuick1, "quickSel"},
           {ui->labTip2, "keyTip"},
           {ui->btnSave, "button4"},
           {ui->labLayer, "layer"},
           {ui->labTitle, "opacity"},
           {ui->labTip, "mixedMode"}});
    if (layerModel) {
        for (int i = 0; i < layerModel->rowCount(); ++i) {
            if (auto *item = qobject_cast<LayerItem *>(ui->listView2->indexWidget(layerModel->index(i, 0))))
                item->setLanguage();
        }
    }
}

// Handles events in three groups: loss of focus in the name field, a change of the enabled state
// of btnCon3 and btnCon4, and the pointer entering or leaving a widget. The first two must come
// before the test that drops everything but Enter and Leave.
void PageLumera::lookEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == ui->lineEdit) {
        // A click on OK takes the focus first; only that loss keeps the editor open.
        if (type == QEvent::FocusOut && !overEditOk)
            on_btnEditCancel_clicked();
        return;
    }
    // Follows setEnabled calls such as those in setKeySelection, which need no pointer movement.
    // The style sheet changes only the background, so the picture has to be swapped here.
    if (type == QEvent::EnabledChange && (watched == ui->btnCon3 || watched == ui->btnCon4)) {
        auto *b = static_cast<QPushButton *>(watched);
        const bool three = b == ui->btnCon3;
        if (b->isEnabled())
            b->setIcon(picture(three ? ":/image/icon_lumera3_1.png" : ":/image/icon_lumera4_1.png"));
        else
            b->setIcon(picture(three ? ":/image/icon_lumera3_4.png" : ":/image/icon_lumera4_4.png"));
        return;
    }
    const bool enter = type == QEvent::Enter;
    if (!enter && type != QEvent::Leave)
        return;

    if (watched == ui->btnEditOk) {
        // The focus branch above reads this flag: if the pointer is over OK when the field loses
        // focus, the edit is not cancelled before the click arrives.
        overEditOk = enter;
        return;
    }
    if (watched == ui->labQuick2) {
        ui->labQuick2->setPixmap(
            QPixmap(enter ? QStringLiteral(":/image/drop_down_arrow2.png") : QStringLiteral(":/image/drop_down_arrow1.png")));
        return;
    }
    // Null for watched objects that are not push buttons, which have no hover picture here.
    auto *b = qobject_cast<QPushButton *>(watched);
    if (!b)
        return;
    if (b == ui->btnTool) {
        b->setIcon(picture(enter ? ":/image/def_more2.png" : ":/image/def_more1.png"));
        return;
    }
    if (b == ui->btnRibEdit) {
        b->setIcon(picture(enter ? ":/image/icon_ribEdit2.png" : ":/image/icon_ribEdit1.png"));
        return;
    }

    // The five tools: a large tip; the active tool keeps its picture.
    struct Tool {
        // The number selects both the help text and the picture. Entering the enabled btnCon3
        // shows the text of lumeraInfo3 and the picture icon_lumera3_2.png.
        QPushButton *button;
        int number;
        const char *title;
    };
    const Tool tools[] = {{ui->btnCon1, 1, "lumeraCon1"}, {ui->btnCon2, 2, "lumeraCon2"},
                          {ui->btnCon3, 3, "lumeraCon3"}, {ui->btnCon4, 4, "lumeraCon4"},
                          {ui->btnCon5, 5, "lumeraCon5"}, {ui->btnCon6, 6, "clear"}};
    for (const Tool &t : tools) {
        if (t.button != b)
            continue;
        // The tip is dealt with before the test for the active tool, so that tool keeps its
        // picture but still shows and hides its tip.
        if (enter)
            showInfoTip(b, languageText(QLatin1String(t.title)), languageText(QStringLiteral("lumeraInfo%1").arg(t.number)));
        else
            infoTip->hide();
        // Number 6 is exempt, so its picture follows the pointer whether or not it is checked.
        if (t.number != 6 && b->isChecked())
            return;
        // The state is the last figure of the picture's name: 1 at rest, 2 under the pointer, 4
        // for a disabled btnCon3 or btnCon4. The disabled test comes after and overrides the
        // pointer.
        int state = enter ? 2 : 1;
        // Pen and Paintbucket show their disabled picture while off.
        if ((t.number == 3 || t.number == 4) && !b->isEnabled())
            state = 4;
        b->setIcon(QIcon(QStringLiteral(":/image/icon_lumera%1_%2.png").arg(t.number).arg(state)));
        return;
    }

    // The other buttons: a small tip.
    struct Small {
        // For Undo and Redo the hover picture doubles as the dimmed one, so changing it alters
        // their disabled look too.
        QPushButton *button;
        const char *tip;
        const char *normal;
        const char *hover;
    };
    const Small smalls[] = {
        {ui->btnConMax, "zoom", ":/image/icon_lumera7_1.png", ":/image/icon_lumera7_2.png"},
        {ui->btnConMin, "minify", ":/image/icon_lumera8_1.png", ":/image/icon_lumera8_2.png"},
        {ui->btnBack, "forward", ":/image/icon_lumera9_1.png", ":/image/icon_lumera9_2.png"},
        {ui->btnForword, "backward", ":/image/icon_lumera10_1.png", ":/image/icon_lumera10_2.png"},
        {ui->btnAdd, "create", ":/image/icon_add1.png", ":/image/icon_add2.png"},
        {ui->btnDelete, "delete", ":/image/icon_delete1.png", ":/image/icon_delete2.png"},
    };
    for (const Small &s : smalls) {
        if (s.button != b)
            continue;
        if (enter) {
            showToolTip(b, languageText(QLatin1String(s.tip)));
            b->setIcon(picture(s.hover));
        } else {
            toolTip->hide();
            // Undo and Redo out of steps keep the dimmed picture.
            const bool history = b == ui->btnBack || b == ui->btnForword;
            b->setIcon(picture(history && !b->isEnabled() ? s.hover : s.normal));
        }
        return;
    }
}
