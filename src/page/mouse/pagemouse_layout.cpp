// Scaling, placement and texts: the form's sizes, fonts and style sheets at
// the UI scale factor, the picture's zoom from the page size, the on-board
// tip's place, and the texts of the current language.

#include "page/mouse/pagemouse.h"
#include "ui_pagemouse.h"

#include "core/global.h"
#include "manager/dmmanager.h"
#include "page/keypanel.h"
#include "page/pagesheets.h"
#include "page/picturefit.h"
#include "widget/item/featureitem.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/widgetstyle.h"

#include <QListView>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

using WidgetStyle::scaledNumber;

namespace {

// The sheets kept as constants hold place markers, not sizes. The number is filled in each time a
// sheet is set, so a new scale factor takes effect; one arg() call replaces every %1 in the text.
const QString CountSheet = QStringLiteral(
    "QLineEdit{border-image:url(:/image/def_edit3.png);border-left: %1px;border-top: %1px;border-right: %1px;"
    "border-bottom: %1px;color:rgb(204,204,204);selection-background-color:rgba(255,90,50,128);}");

// The pop-up list's scroll bar, shared by the three combo boxes: %a the bar
// width and padding, %b the handle radius.
QString popupScrollBar(const QString &bar, const QString &radius)
{
    // The two-argument arg() fills both markers in one pass. The "50%" in the handle colour is
    // untouched, because a percent sign counts as a marker only with a digit after it.
    return QStringLiteral(
               "QComboBox QAbstractItemView QScrollBar:vertical{width:%1px;background:transparent;"
               "margin:0px,0px,0px,0px;padding-top:%1px;padding-bottom:%1px;}"
               "QComboBox QAbstractItemView QScrollBar::handle:vertical{width:%1px;"
               "background:rgba(128,128,128,50%);min-height:20;border-radius:%2px;}"
               "QComboBox QAbstractItemView QScrollBar::handle:vertical:hover{width:%1px;background:rgb(255,90,50);"
               "min-height:20;border-radius:%2px;}QComboBox QAbstractItemView QScrollBar::add-line:vertical{"
               "height:%1px;width:%1px;border-image:url(:/image/scroll_arrow_down1.png);subcontrol-position:bottom;}"
               "QComboBox QAbstractItemView QScrollBar::add-line:vertical:hover{height:%1px;width:%1px;"
               "border-image:url(:/image/scroll_arrow_down2.png);subcontrol-position:bottom;}"
               "QComboBox QAbstractItemView QScrollBar::sub-line:vertical{height:%1px;width:%1px;"
               "border-image:url(:/image/scroll_arrow_up1.png);subcontrol-position:top;}"
               "QComboBox QAbstractItemView QScrollBar::sub-line:vertical:hover{height:%1px;width:%1px;"
               "border-image:url(:/image/scroll_arrow_up2.png);subcontrol-position:top;}"
               "QComboBox QAbstractItemView QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{"
               "background:transparent;}")
        .arg(bar, radius);
}

QString optionBoxSheet()
{
    const QString pad = scaledNumber(7);
    // arg() binds before the plus, so it works on this text alone; the scroll bar part arrives
    // with its own numbers filled in, and its %1 and %2 have nothing to do with those here.
    return QStringLiteral(
               "QComboBox{border-image:url(:/image/def_border1.png);color:rgb(204,204,204);padding-left:%1px;}"
               "QComboBox:hover{border-image:url(:/image/def_border2.png);}"
               "QComboBox:drop-down{border-style:none;padding-right:%1px;}"
               "QComboBox::down-arrow{image:url(:/image/drop_down_arrow1.png);width:%1px;}"
               "QComboBox::down-arrow:hover{image:url(:/image/drop_down_arrow2.png);width:%1px;}"
               "QComboBox QAbstractItemView{color:rgb(204,204,204);background-color:rgb(26,26,26);}"
               "QComboBox QAbstractItemView::item{min-height:%2px;}")
               .arg(pad, scaledNumber(20))
           + popupScrollBar(scaledNumber(6), scaledNumber(3));
}

QString profileBoxSheet()
{
    const QString pad = scaledNumber(7);
    // Markers go by number, not by place: %3, the corner radius, stands first in the text but
    // takes the third argument, while %1 is the padding and arrow width and %2 the row height.
    return QStringLiteral(
               "QComboBox{background-color:rgb(15,15,15);border-radius:%3px;color:rgb(255,90,50);"
               "padding-left:%1px;}QComboBox:disabled{color:rgb(102,102,102);}"
               "QComboBox:drop-down{border-style:none;padding-right:%1px;}"
               "QComboBox::down-arrow{image:url(:/image/drop_down_arrow1.png);width:%1px;}"
               "QComboBox::down-arrow:hover{image:url(:/image/drop_down_arrow2.png);width:%1px;}"
               "QComboBox QAbstractItemView{color:rgb(204,204,204);background-color:rgb(15,15,15);}"
               "QComboBox QAbstractItemView::item{min-height:%2px;}")
               .arg(pad, scaledNumber(20), scaledNumber(2))
           + popupScrollBar(scaledNumber(6), scaledNumber(3));
}

QString popupListSheet(const char *background)
{
    // The background is a bare triple pasted into rgb(): "26,26,26" becomes rgb(26,26,26). A
    // selected row gets the same background, so only its text colour marks it.
    return QStringLiteral("QListView{border:0px solid gray;outline:0px;}QListView::Item{color:rgb(204,204,204);"
                          "background-color:rgb(%2);padding-left:%1px;}QListView::item:selected{"
                          "color:rgb(255,90,50);background-color:rgb(%2);}")
        .arg(scaledNumber(6), QLatin1String(background));
}

// The selector names the row by its object name, so the border and padding do not spread to the
// field and buttons inside it. Only the border width scales; radius and padding are fixed pixels.
const QString RenameSheet = QStringLiteral(
    "QWidget#rtEditLayout{background-color:rgb(15,15,15);border:%1px solid rgb(15,15,15);border-radius:5px;"
    "padding:2px 5px;}");

const QString EditOkSheet = QStringLiteral(
    "QPushButton{border-image:url(:/image/macro_ok1.png);border-left:%1px;border-top:%1px;border-right:%1px;"
    "border-bottom:%1px;}QPushButton:hover{border-image:url(:/image/macro_ok2.png)}");

const QString EditCancelSheet = QStringLiteral(
    "QPushButton{border-image:url(:/image/macro_cancel1.png);border-left:%1px;border-top:%1px;"
    "border-right:%1px;border-bottom:%1px;}QPushButton:hover{border-image:url(:/image/macro_cancel2.png)}");

const QString ProfileButtonSheet =
    QStringLiteral("QPushButton{background-color:rgb(15,15,15);border:outline;border-radius:%1px;}");

const QString RibEditSheet = QStringLiteral("QPushButton{background-color:rgb(26,26,26);border-radius:%1px;}");

const QString PowerSheet = QStringLiteral(
    "QCheckBox{color:rgb(204,204,204);}QCheckBox:checked{color:rgb(255,90,50);}"
    "QCheckBox::indicator{width:%1px;height:%1px;}"
    "QCheckBox::indicator:checked{image:url(:/image/def_radio3.png);}"
    "QCheckBox::indicator:unchecked{image:url(:/image/def_radio1.png);}"
    "QCheckBox:disabled{color:rgb(102,102,102);}"
    "QCheckBox::indicator:checked:disabled{image:url(:/image/def_checkbox6.png);}"
    "QCheckBox::indicator:unchecked:disabled{image:url(:/image/def_checkbox5.png);}");

// Has no markers and is set as it stands: the border and corners keep their pixel size at any
// scale factor.
const QString EditLumeraSheet = QStringLiteral(
    "QPushButton{background-color:rgb(15,15,15);color:rgb(255,90,50);border:2px solid rgb(255,90,50);"
    "border-radius:4px;}QPushButton:hover{background-color:rgb(255,90,50);color:rgb(0,0,0);}");

// The form mixes container widgets and bare layouts, hence an overload for each. Scaling happens
// in these helpers, so callers pass unscaled design numbers; a value already run through scaled()
// would be scaled twice.
void setMargins(QWidget *w, float l, float t, float r, float b)
{
    w->setContentsMargins(scaledMargins(l, t, r, b));
}

void setMargins(QLayout *layout, float l, float t, float r, float b)
{
    layout->setContentsMargins(scaledMargins(l, t, r, b));
}

void setSpacing(QWidget *w, float spacing)
{
    // The widget must already have a layout, since layout() returns null without one and is used
    // unchecked.
    w->layout()->setSpacing(scaled(spacing));
}

void setSpacing(QLayout *layout, float spacing)
{
    layout->setSpacing(scaled(spacing));
}

void setTexts(std::initializer_list<std::pair<QWidget *, const char *>> texts)
{
    // Only labels and buttons take a text; a widget of another class in the list is passed over
    // silently. The key must be Latin-1.
    for (const auto &[widget, key] : texts) {
        const QString text = languageText(QLatin1String(key));
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(text);
    }
}

void setFonts(std::initializer_list<QWidget *> widgets, const QFont &font)
{
    for (QWidget *w : widgets)
        w->setFont(font);
}

} // namespace

// Leaves the result in zoom, which fitPicture applies. Needs a scaleFactor above zero, and a page
// that already has its new size.
void PageMouse::computeZoom()
{
    const float s = scaleFactor;
    // The design page is 1280 by 564 units. At a scale factor of 1, a page of 1600 by 564 gives
    // 1.25 across and 1 down; the smaller one, 1, is taken so that the picture fits both ways.
    const float zoomW = float(width()) / (1280 * s);
    const float zoomH = float(height()) / (564 * s);
    zoom = zoomH > zoomW ? zoomW : zoomH;
    // Without a mouse there is no picture size to fit, so the zoom of the page stands.
    if (!currentManager)
        return;
    // Lowered where the picture with its label column would not fit the room
    // the shown columns, the zone buttons and the panels below leave it.
    const Device &device = currentManager->device;
    // These widths, and the 30 added to the height below, are the same as in fitPicture. Change
    // them in both places, or the zoom is worked out for another size than the picture gets.
    const int extraWidth = m_currentTab == QLatin1String("light") ? 200 : 440;
    // The header's height is fixed in layOut, which also sets its minimum, so minimumHeight()
    // gives the right number even before the layout has placed anything.
    const QSize room(width()
                         - PictureFit::shownWidth(this, {ui->leftLayout1, ui->leftLayout2, ui->leftLayout3,
                                                         ui->lightLayout}),
                     height() - ui->rightTopLayout->minimumHeight()
                         - PictureFit::shownHeight(this, ui->rightBottomLayout));
    zoom = PictureFit::zoomFor(zoom, QSize(device.width + extraWidth, device.height + 30), room);
}

void PageMouse::setScale()
{
    // Sizes and sheets come first, because the rows and the mouse's data are then put into widgets
    // that already have the new scale.
    layOut();
    setScaleContent();
}

void PageMouse::setScaleContent()
{
    if (currentManager)
        setCurrentTab(m_currentTab);
    // The list of assignment kinds, row 0 chosen, made again at the new scale.
    m_featureRowsDue = true;
    // With no mouse and no layout done yet, the rows are put off; the flag stays up and
    // ensureScaled makes them later.
    if (currentManager || m_pageScale.everLaidOut())
        ensureFeatureRows();
    ui->btnColor1->setStyleSheet(WidgetStyle::colorButtonStyle(QColor(255, 0, 0)));
    ui->btnColor2->setStyleSheet(WidgetStyle::colorButtonStyle(QColor(0, 255, 0)));
    // Before any value: a value clamped by a later range would reach the mouse.
    struct Range {
        MSlider *slider;
        int minimum;
        int maximum;
    };
    // Speed starts at 1 and the others at 0, so its three positions are 1, 2 and 3, while a 0 to 3
    // slider has four.
    for (const Range &r : {Range{ui->sliderBrightness, 0, 9}, Range{ui->sliderSpeed, 1, 3},
                           Range{ui->sliderWidth, 0, 4}, Range{ui->sliderReportRate, 0, 3},
                           Range{ui->sliderCorrection, 0, 3}}) {
        r.slider->setMinimum(r.minimum);
        r.slider->setMaximum(r.maximum);
        r.slider->setStep(1);
    }
    // Has to stay below the range loop and the row filling. A manager whose device has no name yet
    // is left out.
    if (currentManager && !currentManager->device.name.isEmpty())
        setCurrentDevice(currentManager->device.name);
}

void PageMouse::ensureFeatureRows()
{
    if (!m_featureRowsDue)
        return;
    // Lowered before the filling, so a call that comes back here meanwhile returns at once and
    // does not fill the list twice.
    m_featureRowsDue = false;
    KeyPanel::fillRows(KeyPanel::widgetsOf(ui, macroModeGroup, mediaGroup, mouseFunctionGroup), this, featureModel,
                       featureNames);
}

void PageMouse::ensureScaled()
{
    // Makes repeated calls cheap: the work below is done only when the page was not laid out for
    // the present scale. Slider ranges and the current tab are not touched here; they belong to
    // setScaleContent.
    if (m_pageScale.upToDate())
        return;
    layOut();
    ensureFeatureRows();
    if (currentManager && !currentManager->device.name.isEmpty())
        setCurrentDevice(currentManager->device.name);
}

// Each size is worked out from a fixed design number, not from the widget's present size, so
// running this again at another factor replaces the old sizes and does not pile up on them.
void PageMouse::layOut()
{
    m_pageScale.laidOut();
    // showToolTip repeats the widths of the left columns, 360 for the first two and 180 for the
    // third, to find its place. A change here has to be made there too.
    ui->leftLayout1->setFixedWidth(scaled(360));
    setMargins(ui->listLayout1, 32, 26, 0, 26);
    ui->itemLayout1->setFixedWidth(scaled(180));
    scaleDpiControls();

    ui->leftLayout2->setFixedWidth(scaled(360));
    ui->itemLayout2->setFixedWidth(scaled(180));
    ui->leftLayout3->setFixedWidth(scaled(180));
    setMargins(ui->listLayout3, 32, 26, 0, 26);
    setMargins(ui->listLayout2_1, 32, 26, 0, 0);
    setMargins(ui->btnLayout3, 0, 0, 32, 0);
    ui->btnEditLumera->setFixedHeight(scaled(23));
    ui->btnEditLumera->setStyleSheet(EditLumeraSheet);

    // The option column of the CUSTOMIZE panel.
    setMargins(ui->itemLayout1_1, 24, 36, 24, 0);
    setSpacing(ui->itemLayout1_1, 7);
    setMargins(ui->itemTitleLayout2, 0, 9, 0, 0);
    // The radio groups are widgets that carry a layout, so setSpacing goes through layout() for
    // them, while the bare layouts in this method take the other overload.
    for (QWidget *w : {ui->itemRadioLayout1, ui->itemRadioLayout2, ui->itemRadioLayout3}) {
        setMargins(w, 0, 3, 0, 3);
        setSpacing(w, 10);
    }
    setSpacing(ui->itemRadioLayout1_1, 5);
    setSpacing(ui->itemEditLayout, 5);
    setMargins(ui->itemBtnLayout1, 0, 9, 0, 0);
    setSpacing(ui->itemBtnLayout1, 5);
    ui->editKey->setFixedHeight(scaled(18));
    ui->cBoxMacro->setFixedHeight(scaled(20));
    ui->cBoxConfig->setFixedHeight(scaled(20));
    ui->btnTool->setFixedSize(scaledSize(18, 18));
    ui->btnTool->setIconSize(scaledSize(10, 10));
    ui->btnKeyCancel->setFixedHeight(scaled(22));
    ui->btnKeySave->setFixedHeight(scaled(22));

    // The parameter column of the LIGHTING panel.
    for (QWidget *w : {ui->itemLayout2_1, ui->itemLayout2_2}) {
        setMargins(w, 24, 36, 24, 0);
        setSpacing(w, 7);
    }
    setMargins(ui->itemRadioLayout4, 0, 3, 0, 12);
    setSpacing(ui->itemRadioLayout4, 10);
    for (QWidget *w : {ui->itemRadioLayout5, ui->itemColorLayout, ui->sliderLayout1, ui->sliderLayout2,
                       ui->sliderLayout3, ui->ribEditLayout, ui->centerBtnLayout})
        setMargins(w, 0, 3, 0, 12);
    setSpacing(ui->colorRadioLayout, 10);
    setSpacing(ui->colorRadioBtnLayout, 5);
    setSpacing(ui->itemColorLayout, 2);
    setMargins(ui->itemImageLayout, 0, 0, 0, 12);
    ui->itemImageLayout->setFixedSize(scaledSize(132, 54));
    ui->btnStaticColor->setFixedSize(scaledSize(20, 16));
    ui->btnColor1->setFixedSize(scaledSize(16, 16));
    ui->btnColor2->setFixedSize(scaledSize(16, 16));
    ui->colorRibbon->setFixedHeight(scaled(18));
    ui->btnRibEdit->setFixedSize(scaledSize(18, 18));
    ui->btnRibEdit->setIconSize(scaledSize(16, 16));
    // The corner radius is fixed in the sheet's text at the moment it is set, so the sheet has to
    // be set again at each new scale.
    ui->btnRibEdit->setStyleSheet(RibEditSheet.arg(scaledNumber(2)));
    for (QWidget *w : {ui->btnLightCancel, ui->btnLightSave, ui->btnLightErase, ui->btnCenter})
        w->setFixedHeight(scaled(22));
    ui->palette1->setScale();
    ui->ribbonSlider->setFixedHeight(scaled(35));
    ui->ribbonSlider->setScale();
    setMargins(ui->itemBtnLayout2, 24, 12, 24, 0);
    setSpacing(ui->itemBtnLayout2, 5);

    // Finds the radio buttons at any depth below the page, including those inside child widgets,
    // as far as they exist by now. One created later gets neither this sheet nor the font set from
    // the same list further down.
    const QList<QRadioButton *> radios = findChildren<QRadioButton *>();
    for (QRadioButton *r : radios)
        r->setStyleSheet(PageSheets::RadioSheet.arg(scaledNumber(11)));
    ui->editCount->setStyleSheet(CountSheet.arg(scaledNumber(1)));
    ui->editCount->setFixedSize(scaledSize(30, 16));

    // Header.
    ui->rightTopLayout->setFixedHeight(scaled(75));
    ui->rtLayout1->setFixedWidth(scaled(136));
    setMargins(ui->rtLayout1, 26, 32, 0, 0);
    setSpacing(ui->rtLayout1, 8);
    setMargins(ui->rtLayout2, 0, 32, 50, 0);
    setMargins(ui->rtLayout3, 0, 32, 26, 0);
    setSpacing(ui->rtbLayout, 5);
    ui->rtbLayout->setFixedHeight(scaled(35));
    setSpacing(ui->rtBoxLayout, 4);
    ui->rtBoxLayout->setFixedWidth(scaled(110));
    // The profile box and the rename row have the same size, 110 by 18, as wide as the column
    // around them, so either one can take that place without shifting the header.
    ui->configBox->setFixedSize(scaledSize(110, 18));
    ui->rtEditLayout->setFixedSize(scaledSize(110, 18));
    setSpacing(ui->rtEditLayout, 5);
    ui->lineEdit->setFixedHeight(scaled(18));
    ui->btnEditOk->setFixedSize(scaledSize(12, 12));
    ui->btnEditCancel->setFixedSize(scaledSize(12, 12));
    for (QWidget *w : {ui->btnKeyDefault, ui->btnKeyFn, ui->btnLightDefault, ui->btnLightLumera})
        w->setFixedSize(scaledSize(100, 22));
    ui->btnConfigEdit->setFixedSize(scaledSize(53, 18));
    ui->btnConfigEdit->setIconSize(scaledSize(10, 10));
    ui->btnOnboard->setFixedSize(scaledSize(53, 18));
    ui->btnOnboard->setIconSize(scaledSize(26, 12));

    // Zone buttons.
    setMargins(ui->lightLayout1, 13, 13, 13, 13);
    ui->lightLayout1->setFixedSize(scaledSize(188, 208));
    setSpacing(ui->btnLightLayout, 20);
    // The three zone names are set here and again in setLanguage. Both places must use the same
    // keys, or a name would change with the next scaling.
    ui->btnLight1->setText(languageText(QStringLiteral("lightEdge")));
    ui->btnLight1->setFixedHeight(scaled(56));
    ui->btnLight1->setIconSize(scaledSize(36, 44));
    ui->btnLight2->setIcons(QStringLiteral(":/image/icon_mouse_light2_1.png"),
                            QStringLiteral(":/image/icon_mouse_light2_2.png"));
    ui->btnLight2->setName(languageText(QStringLiteral("lightLogo")));
    ui->btnLight2->setFixedSize(scaledSize(71, 100));
    ui->btnLight3->setIcons(QStringLiteral(":/image/icon_mouse_light3_1.png"),
                            QStringLiteral(":/image/icon_mouse_light3_2.png"));
    ui->btnLight3->setName(languageText(QStringLiteral("lightScroll")));
    ui->btnLight3->setFixedSize(scaledSize(71, 100));
    for (QLayout *l : {ui->verticalLayout1, ui->verticalLayout2}) {
        setMargins(l, 0, 3, 0, 0);
        setSpacing(l, 3);
    }
    ui->btnLightArrow1->setFixedSize(scaledSize(22, 20));
    ui->btnLightArrow2->setFixedSize(scaledSize(22, 20));

    // Bottom row: DPI, performance and properties panels.
    setMargins(ui->rightBottomLayout, 0, 20, 0, 0);
    ui->rbLayout1->setFixedSize(scaledSize(316, 141));
    setMargins(ui->rbLayout1, 7, 5, 10, 12);
    ui->rbLayout2->setFixedSize(scaledSize(316, 92));
    setMargins(ui->rbLayout2, 7, 5, 12, 12);
    ui->rbItemLayout1->setFixedWidth(scaled(110));
    ui->rbItemLayout4->setFixedWidth(scaled(110));
    setMargins(ui->rbItemLayout2, 0, 32, 0, 28);
    setMargins(ui->rbItemLayout5, 0, 15, 0, 10);
    setMargins(ui->rbItemLayout3, 15, 0, 0, 0);
    setMargins(ui->rbItemLayout3_1, 3, 0, 0, 0);
    setMargins(ui->rbItemLayout3_2, 3, 5, 0, 0);
    // The slider has four positions, 0 to 3, and there are four labels for them. Their widths are
    // matched by hand to the slider's width of 150, so changing one without the other moves the
    // labels away from the steps. The same goes for layoutJd.
    ui->layoutHz->setFixedWidth(scaled(158));
    setMargins(ui->layoutHz, 4, 0, 0, 0);
    ui->labHz1->setFixedWidth(scaled(18));
    ui->labHz2->setFixedWidth(scaled(20));
    ui->labHz3->setFixedWidth(scaled(15));
    ui->layoutJd->setFixedWidth(scaled(154));
    setMargins(ui->layoutJd, 4, 0, 0, 0);
    ui->labJd1->setFixedWidth(scaled(10));
    ui->labJd2->setFixedWidth(scaled(9));
    ui->labJd3->setFixedWidth(scaled(10));
    ui->labJd4->setFixedWidth(scaled(10));
    setMargins(ui->rbItemLayout6, 18, 0, 0, 0);
    for (MSlider *s : {ui->sliderReportRate, ui->sliderCorrection}) {
        s->setFixedSize(scaledSize(150, 14));
        s->setScale();
    }
    ui->labMouseProperty->setFixedSize(scaledSize(57, 69));
    ui->labMouseDPI->setFixedSize(scaledSize(57, 69));
    ui->labWindowsIcon->setFixedSize(scaledSize(57, 50));
    // The DPI panel, its level buttons and editor.
    scaleDpiControls();

    // Fonts of the option widgets, the combo boxes' pop-ups and sheets, the
    // rename row and the profile buttons.
    const QFont font11 = WidgetStyle::uiFont(11);
    setFonts({ui->cBoxMacro, ui->cBoxConfig}, font11);
    for (QRadioButton *r : radios)
        r->setFont(font11);
    setFonts({ui->textEdit, ui->btnKeyCancel, ui->btnKeySave, ui->btnLightCancel, ui->btnLightSave,
              ui->btnLightErase, ui->btnCenter},
             font11);
    // Each box owns its pop-up view and frees the one it replaces.
    struct Box {
        QComboBox *box;
        const char *background;
        QString sheet;
    };
    // Each triple equals the pop-up background in the sheet beside it, 26,26,26 in optionBoxSheet
    // and 15,15,15 in profileBoxSheet. If they differed, the rows would stand out from the list
    // around them.
    for (const Box &b : {Box{ui->cBoxMacro, "26,26,26", optionBoxSheet()},
                         Box{ui->cBoxConfig, "26,26,26", optionBoxSheet()},
                         Box{ui->configBox, "15,15,15", profileBoxSheet()}}) {
        // A new view is made on every run, so a pointer to a box's earlier view must not be kept
        // across a scaling.
        auto *view = new QListView(this);
        view->setFont(font11);
        view->setStyleSheet(popupListSheet(b.background));
        b.box->setView(view);
        b.box->setFont(font11);
        b.box->setStyleSheet(b.sheet);
    }
    ui->rtEditLayout->setStyleSheet(RenameSheet.arg(scaledNumber(1)));
    ui->lineEdit->setFont(font11);
    ui->btnEditOk->setStyleSheet(EditOkSheet.arg(scaledNumber(1)));
    ui->btnEditCancel->setStyleSheet(EditCancelSheet.arg(scaledNumber(1)));
    ui->btnConfigEdit->setStyleSheet(ProfileButtonSheet.arg(scaledNumber(2)));
    ui->btnOnboard->setStyleSheet(ProfileButtonSheet.arg(scaledNumber(2)));

    ui->lightPower->setStyleSheet(PowerSheet.arg(scaledNumber(11)));

    setFonts({ui->labReportRate, ui->labCorrection, ui->labWinBtn, ui->btnKeyDefault, ui->btnKeyFn,
              ui->btnLightDefault, ui->btnLightLumera, ui->editCount},
             font11);
    setFonts({ui->labLd1, ui->labLd2, ui->labSd1, ui->labSd2, ui->labKd1, ui->labKd2}, WidgetStyle::uiFont(9));
    setFonts({ui->labGnTitle, ui->labGnItemTitle, ui->btnLight1, ui->labDirection, ui->labStyle, ui->labColor,
              ui->labBrightness, ui->labSpeed, ui->labWidth, ui->btnEditLumera, ui->lightPower,
              ui->labMouseTitle1, ui->labMouseTitle2, ui->labMouseTitle3},
             font11);
    QFont name = WidgetStyle::uiFont(16);
    // Changed on a font of its own, because font11 is shared by many widgets. Absolute spacing is
    // in pixels: -1 draws the letters one pixel closer at every scale factor.
    name.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    ui->labDeviceName->setFont(name);
    QFont key = WidgetStyle::uiFont(12);
    // Sets the spacing to exactly zero, whatever uiFont brings along.
    key.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    ui->editKey->setFont(key);
    QFont ticks = WidgetStyle::uiFont(8);
    ticks.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    setFonts({ui->labHz1, ui->labHz2, ui->labHz3, ui->labHz4, ui->labJd1, ui->labJd2, ui->labJd3, ui->labJd4},
             ticks);
}

void PageMouse::setLanguage()
{
    // The language can be set before the rows are made; without a model there is nothing to
    // relabel yet.
    if (featureModel) {
        for (int i = 0; i < featureModel->rowCount(); ++i) {
            const QModelIndex index = featureModel->index(i, 0);
            if (auto *item = qobject_cast<FeatureItem *>(ui->listViewZdy->indexWidget(index)))
                item->setLanguage();
            // The option column is rebuilt in the new language, shown or not.
            if (i == ui->listViewZdy->currentIndex().row())
                on_listViewZdy_clicked(index);
        }
    }

    setTexts({{ui->labGnItemTitle, "execution"},
              {ui->radioMacro1, "macroPlay1"},
              {ui->radioMacro2, "macroPlay2"},
              {ui->radioMacro3, "macroPlay3"},
              {ui->radioMacro4, "macroPlay4"},
              {ui->radioMedia1, "media1"},
              {ui->radioMedia2, "media2"},
              {ui->radioMedia3, "media3"},
              {ui->radioMedia4, "media4"},
              {ui->radioMedia5, "media5"},
              {ui->radioMedia6, "media6"},
              {ui->radioMedia7, "media7"},
              // The second function is the right click, the third the scroll click.
              {ui->radioMouse1, "mouse1"},
              {ui->radioMouse2, "mouse3"},
              {ui->radioMouse3, "mouse2"},
              {ui->radioMouse4, "mouse4"},
              {ui->radioMouse5, "mouse5"},
              {ui->radioMouse6, "mouse6"},
              {ui->radioMouse7, "mouse7"},
              {ui->radioMouse8, "mouse8"},
              {ui->radioMouse9, "mouse9"},
              {ui->radioMouse10, "mouse10"},
              {ui->radioMouse11, "mouse11"},
              {ui->btnKeySave, "button4"},
              {ui->btnKeyCancel, "button3"},
              {ui->labMouseTitle1, "performance"},
              {ui->labReportRate, "pollingRate"},
              {ui->labCorrection, "angleAdjust"},
              {ui->labMouseTitle2, "property2"},
              {ui->labWinBtn, "property2_1"},
              {ui->labMouseTitle3, "dpiSet"}});
    ui->dpiPalette->setLanguage();

    // Every row of a zone list follows; only the visible list rebuilds its column.
    const std::pair<QListView *, QStandardItemModel *> zones[] = {
        {ui->listView1, effectModel1}, {ui->listView2, effectModel2}, {ui->listView3, effectModel3}};
    for (const auto &[view, zoneModel] : zones) {
        // A zone list whose model has not been made yet is skipped; the other zones are still
        // done.
        if (!zoneModel)
            continue;
        for (int i = 0; i < zoneModel->rowCount(); ++i) {
            const QModelIndex index = zoneModel->index(i, 0);
            if (auto *item = qobject_cast<FeatureItem *>(view->indexWidget(index)))
                item->setLanguage();
            // Raising the view's own signal runs whatever is connected to a user's click.
            // isVisible() is also false while the page itself is hidden, and then only the row
            // texts change.
            if (i == view->currentIndex().row() && view->isVisible())
                emit view->clicked(index);
        }
    }

    setTexts({{ui->labDirection, "lightMode1"},
              {ui->labStyle, "lightMode6"},
              {ui->labColor, "lightMode2"},
              {ui->labBrightness, "lightMode3"},
              {ui->labSpeed, "lightMode4"},
              {ui->labWidth, "lightMode5"},
              {ui->radioDirection1, "direction1"},
              {ui->radioDirection2, "direction2"},
              {ui->radioDirection3, "direction3"},
              {ui->radioDirection4, "direction4"},
              {ui->radioDirection5, "direction5"},
              {ui->radioDirection6, "direction6"},
              {ui->radioDirection7, "direction7"},
              {ui->radioDirection8, "direction8"},
              {ui->radioStyle1, "mode1"},
              {ui->radioStyle2, "mode2"},
              {ui->radioColor1, "color1"},
              {ui->radioColor2, "color2"},
              {ui->labLd1, "lightness1"},
              {ui->labLd2, "lightness2"},
              {ui->labSd1, "speed1"},
              {ui->labSd2, "speed2"},
              {ui->labKd1, "width1"},
              {ui->labKd2, "width2"}});
    ui->palette1->setLanguage();
    setTexts({{ui->btnCenter, "setCenter"},
              {ui->btnLightSave, "button4"},
              {ui->btnLightCancel, "button3"},
              {ui->btnLightErase, "button5"},
              {ui->btnEditLumera, "editLumera"},
              {ui->lightPower, "lightPower"},
              {ui->btnLightDefault, "normalMode"},
              {ui->btnLightLumera, "lumeraMode"},
              {ui->btnKeyDefault, "normalKey"},
              {ui->btnKeyFn, "fnComKey"},
              {ui->btnLight1, "lightEdge"}});
    // These two take their name through setName, so they cannot go into the setTexts list. The
    // name is given before their own setLanguage runs.
    ui->btnLight2->setName(languageText(QStringLiteral("lightLogo")));
    ui->btnLight3->setName(languageText(QStringLiteral("lightScroll")));
    ui->btnLight2->setLanguage();
    ui->btnLight3->setLanguage();

    ui->device->setLanguage();
    // The page puts these texts together in the current language and the picture only receives
    // them, so they have to be built and handed over again after a switch.
    ui->device->setButtonTexts(buttonTexts());
}

void PageMouse::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // width() and height() already return the new size when a resize event arrives, so the zoom
    // can be worked out at once.
    fitPicture();
}

void PageMouse::fitPicture()
{
    // Must come first: the sizes below use the zoom it leaves behind. Its room also depends on
    // which columns and panels are shown, so the fit is out of date once one of them appears or
    // goes.
    computeZoom();
    const int w = currentManager ? currentManager->device.width : 0;
    const int h = currentManager ? currentManager->device.height : 0;
    if (m_currentTab == QLatin1String("zdy")) {
        // The picture gets 440 units more width here for its labels, against 200 on the light tab.
        // A mouse of 300 by 400 asks for 740 by 430 units, then sized by zoom. Without a mouse
        // only the extra 440 by 30 is left.
        ui->device->setFixedSize(scaledSizeBy(w + 440, h + 30, zoom));
        ui->device->setScale(zoom);
    } else if (m_currentTab == QLatin1String("light")) {
        ui->device->setFixedSize(scaledSizeBy(w + 200, h + 30, zoom));
    }
    // Runs on every tab, while setScale above is called on the "zdy" tab alone.
    ui->device->setImageScale(zoom);
}

void PageMouse::showToolTip(QWidget *anchor, const QString &title, const QString &text)
{
    // pos() counts from the box's parent, not from the page, so the width of the left columns on
    // show is added before mapToGlobal. At a factor of 1.5 with leftLayout1 visible, an x of 500
    // becomes 500 + 540 = 1040.
    QPoint p = ui->rtBoxLayout->pos();
    if (ui->leftLayout1->isVisible() || ui->leftLayout2->isVisible())
        p.setX(int(float(p.x()) + 360 * scaleFactor));
    else if (ui->leftLayout3->isVisible())
        p.setX(int(float(p.x()) + 180 * scaleFactor));
    const QPoint g = mapToGlobal(p);
    // Puts the tip one scaled unit to the right of the box. Only the anchor's height counts, not
    // its position: with a box 50 high and an anchor of 18, the tip starts 32 below the top of the
    // box, level with an anchor sitting at its bottom edge.
    toolTipPopUp->move(int(float(g.x()) + float(ui->rtBoxLayout->width()) + scaleFactor),
                       g.y() + ui->rtBoxLayout->height() - anchor->height());
    // The text goes in before show, so the tip does not flash up with the previous one.
    toolTipPopUp->setText(title, text);
    toolTipPopUp->show();
}
