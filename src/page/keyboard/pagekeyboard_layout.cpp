// Scale and texts of the keyboard page. The form holds design values at 96 dpi;
// setScale re-applies every length times scaleFactor, setLanguage every text.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include "core/global.h"
#include "manager/dkmanager.h"
#include "page/keyboard/keybuttonpopup.h"
#include "page/pagesheets.h"
#include "page/picturefit.h"
#include "widget/fitfont.h"
#include "widget/item/featureitem.h"
#include "widget/widgetstyle.h"

#include <QItemSelectionModel>
#include <QLayout>
#include <QListView>
#include <QStandardItemModel>

using WidgetStyle::scaledNumber;
using WidgetStyle::uiFont;
using namespace PageSheets;

namespace {

// The placeholder takes a whole declaration, not a number, because each tab rounds different
// corners. It sits in the checked rule, so an unchecked tab keeps square corners.
const QString TabSheet = QStringLiteral(
    "QPushButton{background-color:rgb(26,26,26);color:rgb(204,204,204);}"
    "QPushButton:checked{background-color:rgb(15,15,15);color:rgb(255,90,50);%1}");

// One call of arg() with a single value fills all four places, since QString replaces each
// occurrence of the lowest placeholder.
const QString CountEditSheet = QStringLiteral(
    "QLineEdit{border-image:url(:/image/def_edit3.png);border-width:%1px %1px %1px %1px;"
    "color:rgb(204,204,204);selection-background-color:rgba(255,90,50,128);}");

} // namespace

// Gives a view a new empty model and frees what belonged to the old one. The model is passed by
// reference, so the page's member points to the new model when the view switches to it.
void PageKeyboard::replaceModel(QAbstractItemView *view, QStandardItemModel *&model)
{
    QStandardItemModel *old = model;
    if (old) {
        // Widgets set on rows belong to the view and not to the model, so they are deleted while
        // the old model can still supply their indexes. For a row without a widget indexWidget
        // returns null, and deleting null does nothing.
        for (int r = 0; r < old->rowCount(); ++r)
            delete view->indexWidget(old->index(r, 0));
    }
    model = new QStandardItemModel(this);
    // A view keeps the selection model of its previous model.
    QItemSelectionModel *oldSelection = view->selectionModel();
    // The old model and its selection model are deleted only after this switch, so the view never
    // refers to freed objects. The selection model had to be fetched earlier, because setModel
    // installs a new one.
    view->setModel(model);
    delete oldSelection;
    delete old;
}

void PageKeyboard::setScale()
{
    layOut();
    setScaleContent();
}

void PageKeyboard::setScaleContent()
{
    // A copy is passed, so the argument keeps its value even if m_currentTab is written during the
    // call.
    setCurrentTab(QString(m_currentTab));
    // The function list, made again at the new scale.
    m_featureRowsDue = true;
    // With no keyboard and a page that was never laid out, the rows are not built yet. The flag
    // stays set, and ensureScaled makes up for it through ensureFeatureRows.
    if (currentManager || m_pageScale.everLaidOut())
        ensureFeatureRows();
    // The current keyboard's profile, shown in the lists just filled.
    if (currentManager && !currentManager->device.name.isEmpty())
        setCurrentDevice(currentManager->device.name);
}

void PageKeyboard::ensureFeatureRows()
{
    if (!m_featureRowsDue)
        return;
    // Cleared before the work, so a nested call returns at once and the rows are built once for
    // each time the flag is set.
    m_featureRowsDue = false;
    buildFeatureRows();
    PageSheets::fillEffectPanel(ui);
}

void PageKeyboard::ensureScaled()
{
    // Does the work of setScale when it is due, and costs nothing once the scale is up to date.
    // The order matters: the keyboard is chosen last, because its profile is shown in rows that
    // must exist by then.
    if (m_pageScale.upToDate())
        return;
    layOut();
    ensureFeatureRows();
    if (currentManager && !currentManager->device.name.isEmpty())
        setCurrentDevice(currentManager->device.name);
}

void PageKeyboard::layOut()
{
    // Tells m_pageScale that the page is laid out, which is the state that ensureScaled and
    // setScaleContent ask about.
    m_pageScale.laidOut();

    // Customize column.
    ui->leftLayout1->setFixedWidth(scaled(360));
    // Layouts are addressed by their object names, as strings the compiler cannot check: a layout
    // renamed in the form has to be renamed here as well.
    setMargins(this, "listLayout1", 32, 26, 0, 26);
    ui->itemLayout1->setFixedWidth(scaled(180));

    // Lighting column.
    ui->leftLayout2->setFixedWidth(scaled(360));
    ui->listBtnLayout->setFixedHeight(scaled(27));
    // In design pixels the first tab covers 0 to 90 and the second 91 to 181, with a gap of 1
    // between them. The third starts at 45 and ends at 135, so it lies over nearly half of each
    // neighbour.
    ui->btnLight1->setGeometry(scaledRect(0, 0, 90, 27));
    ui->btnLight2->setGeometry(scaledRect(91, 0, 90, 27));
    ui->btnLight3->setGeometry(scaledRect(45, 0, 90, 27));
    const QString radius = scaledNumber(8);
    // The radius goes into the inner text first, and the finished declaration then fills the
    // sheet's placeholder. The outer tabs round only the bottom corner that faces the other tab,
    // the middle one rounds both.
    ui->btnLight1->setStyleSheet(TabSheet.arg(QStringLiteral("border-bottom-right-radius:%1px;").arg(radius)));
    ui->btnLight2->setStyleSheet(TabSheet.arg(QStringLiteral("border-bottom-left-radius:%1px;").arg(radius)));
    ui->btnLight3->setStyleSheet(TabSheet.arg(
        QStringLiteral("border-bottom-left-radius:%1px;border-bottom-right-radius:%1px;").arg(radius)));
    setMargins(this, "checkBoxLayout", 20, 0, 0, 0);
    ui->checkBox->setFixedHeight(scaled(35));
    setMargins(this, "listLayout2_1", 32, 26, 0, 0);
    ui->itemLayout2->setFixedWidth(scaled(180));

    // Back to the size without zoom; fitPicture gives the box the page's zoom again.
    if (keyPopUp)
        keyPopUp->setScale(1.0f);

    // Editor column.
    ui->leftLayout3->setFixedWidth(scaled(180));
    setMargins(this, "listLayout3", 32, 26, 0, 26);
    setMargins(this, "btnLayout3", 0, 0, 32, 0);
    ui->btnEditLumera->setFixedHeight(scaled(23));
    ui->btnEditLumera->setStyleSheet(EditorButtonSheet);

    // Key panel.
    setMargins(this, "itemLayout1_1", 24, 36, 24, 0);
    setSpacing(this, "itemLayout1_1", 7);
    setMargins(this, "itemTitleLayout2", 0, 9, 0, 0);
    setMargins(this, "itemRadioLayout1", 0, 3, 0, 3);
    setSpacing(this, "itemRadioLayout1", 10);
    setSpacing(this, "itemRadioLayout1_1", 5);
    for (const char *name : {"itemRadioLayout2", "itemRadioLayout3"}) {
        setMargins(this, name, 0, 3, 0, 3);
        setSpacing(this, name, 10);
    }
    setMargins(this, "itemBtnLayout1", 0, 9, 0, 0);
    setSpacing(this, "itemBtnLayout1", 5);
    setSpacing(this, "itemEditLayout", 5);
    ui->editKey->setFixedHeight(scaled(18));
    ui->cBoxMacro->setFixedHeight(scaled(20));
    ui->cBoxConfig->setFixedHeight(scaled(20));
    ui->btnTool->setFixedSize(scaledSize(18, 18));
    ui->btnTool->setIconSize(scaledSize(10, 10));
    ui->btnKeyCancel->setFixedHeight(scaled(22));
    ui->btnKeySave->setFixedHeight(scaled(22));

    // Effect options.
    scaleEffectPanel(this, ui);
    ui->palette2->setScale();

    // Named lists, because they serve twice: for the style sheet just below and for the fonts
    // further down. The array behind such a list lives as long as the variable, so both uses are
    // valid.
    const std::initializer_list<QWidget *> keyRadios = {
        ui->radioMacro1, ui->radioMacro2, ui->radioMacro3, ui->radioMacro4, ui->radioMedia1, ui->radioMedia2,
        ui->radioMedia3, ui->radioMedia4, ui->radioMedia5, ui->radioMedia6, ui->radioMedia7, ui->radioMouse1,
        ui->radioMouse2, ui->radioMouse3, ui->radioMouse4, ui->radioMouse5};
    const std::initializer_list<QWidget *> effectRadios = {
        ui->radioDirection1, ui->radioDirection2, ui->radioDirection3, ui->radioDirection4, ui->radioDirection5,
        ui->radioDirection6, ui->radioDirection7, ui->radioDirection8, ui->radioColor1, ui->radioColor2};
    const QString radioSheet = RadioSheet.arg(scaledNumber(11));
    for (QWidget *radio : keyRadios)
        radio->setStyleSheet(radioSheet);
    for (QWidget *radio : effectRadios)
        radio->setStyleSheet(radioSheet);
    // The border of 1 design pixel is scaled like any other length, and the fixed size below
    // includes it.
    ui->editCount->setStyleSheet(CountEditSheet.arg(scaledNumber(1)));
    ui->editCount->setFixedSize(scaledSize(30, 16));

    // Device column, top.
    scaleDeviceHeader(this, ui);
    // The key layer buttons and the lighting mode buttons share one size, so a change here affects
    // both pairs.
    for (QWidget *w : {ui->btnKeyDefault, ui->btnKeyFn, ui->btnLightDefault, ui->btnLightLumera})
        w->setFixedSize(scaledSize(100, 22));

    // Device column, bottom.
    setMargins(this, "rightBottomLayout", 0, 44, 0, 0);
    setSpacing(this, "rightBottomLayout", 22);
    for (QWidget *w : {ui->rbLayout1, ui->rbLayout2}) {
        w->setFixedSize(scaledSize(316, 134));
        w->setContentsMargins(scaledMargins(7, 5, 12, 12));
    }
    ui->rbItemLayout1->setFixedWidth(scaled(142));
    ui->rbItemLayout4->setFixedWidth(scaled(112));
    setSpacing(this, "rbItemLayout1_1", 5);
    setSpacing(this, "rbItemLayout4_1", 5);
    setMargins(this, "rbItemLayout4_1", 25, 0, 0, 0);
    setMargins(this, "rbItemLayout2", 0, 30, 0, 25);
    setMargins(this, "rbItemLayout5", 0, 30, 0, 25);
    setMargins(this, "rbItemLayout3", 18, 0, 0, 0);
    setSpacing(this, "rbItemLayout3", 8);
    setMargins(this, "rbItemLayout6", 18, 0, 0, 10);
    ui->labWinLockIcon->setFixedSize(scaledSize(57, 50));
    ui->labWindowsIcon->setFixedSize(scaledSize(57, 50));

    setFonts({ui->cBoxMacro, ui->cBoxConfig}, 11);
    setFonts(keyRadios, 11);
    setFonts({ui->textEdit, ui->btnKeyCancel, ui->btnKeySave}, 11);
    setFonts(effectRadios, 11);
    setFonts({ui->btnLightCancel, ui->btnLightSave, ui->btnLightErase, ui->btnCenter, centerOkButton}, 11);

    // Drop-downs. The combo box frees the view it replaces.
    const QFont font11 = uiFont(11);
    const QString popupSheet = PopupListSheet.arg(scaledNumber(6), QStringLiteral("rgb(26,26,26)"));
    for (QComboBox *box : {ui->cBoxMacro, ui->cBoxConfig}) {
        // A fresh view is made on each run, styled before it is handed over. The view set here is
        // the one that the next scale change replaces.
        auto *view = new QListView(this);
        view->setFont(font11);
        view->setStyleSheet(popupSheet);
        box->setView(view);
        box->setFont(font11);
        box->setStyleSheet(comboSheet());
    }
    styleProfileBar(this, ui);
    ui->btnOnboard->setFixedSize(scaledSize(53, 18));
    ui->btnOnboard->setIconSize(scaledSize(26, 12));
    ui->btnOnboard->setStyleSheet(profileBarButtonSheet());

    const QString checkSheet = CheckSheet.arg(scaledNumber(11));
    for (QWidget *w : {ui->checkBox, ui->lightPower, ui->wlCheckBox1, ui->wlCheckBox2, ui->wlCheckBox3,
                       ui->wlCheckBox4})
        w->setStyleSheet(checkSheet);
    ui->battery->setScale();
    ui->battery->setFixedHeight(scaled(15));

    setFonts({ui->wlCheckBox1, ui->wlCheckBox2, ui->wlCheckBox3, ui->wlCheckBox4, ui->labWinBtn, ui->btnKeyDefault,
              ui->btnKeyFn, ui->btnLightDefault, ui->btnLightLumera, ui->editCount},
             11);
    setFonts({ui->labLd1, ui->labLd2, ui->labSd1, ui->labSd2, ui->labKd1, ui->labKd2}, 9);
    setFonts({ui->labGnTitle, ui->labGnItemTitle, ui->btnLight1, ui->btnLight2, ui->btnLight3, ui->checkBox,
              ui->labDirection, ui->labColor, ui->labBrightness, ui->labSpeed, ui->labWidth, ui->btnEditLumera,
              ui->lightPower, ui->labWinLock, ui->labWindows},
             11);
    QFont nameFont = uiFont(16);
    // AbsoluteSpacing counts in pixels and is not put through the scaling, so the letters of the
    // name move together by the same 1 pixel at every scale.
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    ui->labDeviceName->setFont(nameFont);
    QFont keyFont = uiFont(12);
    keyFont.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    ui->editKey->setFont(keyFont);
}

void PageKeyboard::setLanguage()
{
    auto T = [](const char *key) { return languageText(QLatin1String(key)); };

    // The rows are translated in place; unlike a scale change, a new language does not make the
    // list again.
    retranslateRows(ui->listViewZdy, featureModel);

    if (currentManager) {
        // Only these models name their zone tabs here, and only model 10 uses the third one. For
        // other models, or without a keyboard, the tab texts stay as they are.
        switch (currentManager->device.model) {
        case 2:
            ui->btnLight1->setText(T("AuroraMode"));
            ui->btnLight2->setText(T("oneColorMode"));
            break;
        case 4:
            ui->btnLight1->setText(T("keyArea"));
            ui->btnLight2->setText(T("lightEdge"));
            break;
        case 10:
            ui->btnLight1->setText(T("keyArea"));
            ui->btnLight2->setText(T("sideLight"));
            ui->btnLight3->setText(T("lightEdge"));
            break;
        default:
            break;
        }
        // Texts in another language can be longer, so the fonts are fitted again after the tabs
        // have their new words.
        fitZoneTabTexts();
    }

    // An entry names either a button or a label and leaves the other null. The button is tried
    // first, so an entry without a button must have a label.
    struct Text
    {
        QAbstractButton *button;
        QLabel *label;
        const char *key;
    };
    auto apply = [&](std::initializer_list<Text> texts) {
        for (const Text &t : texts) {
            if (t.button)
                t.button->setText(T(t.key));
            else
                t.label->setText(T(t.key));
        }
    };

    apply({{nullptr, ui->labGnItemTitle, "execution"},
           {ui->radioMacro1, nullptr, "macroPlay1"},
           {ui->radioMacro2, nullptr, "macroPlay2"},
           {ui->radioMacro3, nullptr, "macroPlay3"},
           {ui->radioMacro4, nullptr, "macroPlay4"},
           {ui->radioMedia1, nullptr, "media1"},
           {ui->radioMedia2, nullptr, "media2"},
           {ui->radioMedia3, nullptr, "media3"},
           {ui->radioMedia4, nullptr, "media4"},
           {ui->radioMedia5, nullptr, "media5"},
           {ui->radioMedia6, nullptr, "media6"},
           {ui->radioMedia7, nullptr, "media7"},
           {ui->radioMouse1, nullptr, "mouse1"},
           {ui->radioMouse2, nullptr, "mouse2"},
           {ui->radioMouse3, nullptr, "mouse3"},
           {ui->radioMouse4, nullptr, "mouse4"},
           {ui->radioMouse5, nullptr, "mouse5"},
           {ui->btnKeySave, nullptr, "button4"},
           {ui->btnKeyCancel, nullptr, "button3"},
           {nullptr, ui->labWinLock, "winLock"},
           {ui->wlCheckBox1, nullptr, "winLock1"},
           {ui->wlCheckBox2, nullptr, "winLock2"},
           {ui->wlCheckBox3, nullptr, "winLock3"},
           {ui->wlCheckBox4, nullptr, "winLock4"},
           {nullptr, ui->labWindows, "property1"},
           {nullptr, ui->labWinBtn, "property1_1"}});

    // The three lighting lists are translated in place too, each with its own model.
    retranslateRows(ui->listView1, zoneModel1);
    retranslateRows(ui->listView2, zoneModel2);
    retranslateRows(ui->listView3, zoneModel3);

    apply({{nullptr, ui->labDirection, "lightMode1"},
           {nullptr, ui->labColor, "lightMode2"},
           {nullptr, ui->labBrightness, "lightMode3"},
           {nullptr, ui->labSpeed, "lightMode4"},
           {nullptr, ui->labWidth, "lightMode5"},
           {ui->radioDirection1, nullptr, "direction1"},
           {ui->radioDirection2, nullptr, "direction2"},
           {ui->radioDirection3, nullptr, "direction3"},
           {ui->radioDirection4, nullptr, "direction4"},
           {ui->radioDirection5, nullptr, "direction5"},
           {ui->radioDirection6, nullptr, "direction6"},
           {ui->radioDirection7, nullptr, "direction7"},
           {ui->radioDirection8, nullptr, "direction8"},
           {ui->radioColor1, nullptr, "color1"},
           {ui->radioColor2, nullptr, "color2"},
           {nullptr, ui->labLd1, "lightness1"},
           {nullptr, ui->labLd2, "lightness2"},
           {nullptr, ui->labSd1, "speed1"},
           {nullptr, ui->labSd2, "speed2"},
           {nullptr, ui->labKd1, "width1"},
           {nullptr, ui->labKd2, "width2"}});
    // The palettes and the battery hold texts of their own, which the tables here cannot reach, so
    // they are asked to translate themselves.
    ui->palette1->setLanguage();
    ui->palette2->setLanguage();
    apply({{ui->btnCenter, nullptr, "setCenter"},
           {centerOkButton, nullptr, "button2"},
           {ui->btnLightSave, nullptr, "button4"},
           {ui->btnLightCancel, nullptr, "button3"},
           {ui->btnLightErase, nullptr, "button5"},
           {ui->btnEditLumera, nullptr, "editLumera"}});
    ui->battery->setLanguage();
    apply({{ui->lightPower, nullptr, "lightPower"},
           {ui->btnLightDefault, nullptr, "normalMode"},
           {ui->btnLightLumera, nullptr, "lumeraMode"},
           {ui->btnKeyDefault, nullptr, "normalKey"},
           {ui->btnKeyFn, nullptr, "fnComKey"}});
}

// ---- the picture's room ---------------------------------------------------------

float PageKeyboard::fittedPageZoom() const
{
    // Without a keyboard there is no picture to fit, and the zoom of the page is returned
    // unchanged.
    const float zoom = computePageZoom();
    if (!currentManager)
        return zoom;
    const Device &device = currentManager->device;
    // The room is what the page has left beside the left columns and between the header and the
    // bottom row. A page 1200 wide with 360 taken by a column leaves 840; one 800 high with a
    // header of 90 and a bottom row of 160 leaves 550. The device's design size is then fitted
    // into that.
    const QSize room(width() - PictureFit::shownWidth(this, {ui->leftLayout1, ui->leftLayout2, ui->leftLayout3}),
                     height() - ui->rightTopLayout->minimumHeight()
                         - PictureFit::shownHeight(this, ui->rightBottomLayout));
    return PictureFit::zoomFor(zoom, QSize(device.width, device.height), room);
}

void PageKeyboard::fitPicture()
{
    // Stored before anything is resized, because the picture's size, the scale of its keys and the
    // hover box all take it from here, and the hover handler places its box with it. To be called
    // again whenever a column is shown or hidden, since the room changes with it.
    pageZoom = fittedPageZoom();
    if (currentManager) {
        const Device &device = currentManager->device;
        ui->device->setFixedSize(scaledSizeBy(device.width, device.height, pageZoom));
    }
    ui->device->setScale(pageZoom);
    if (keyPopUp)
        keyPopUp->setScale(pageZoom);
}

// With the middle tab shown the three overlap: a tab not chosen shows only
// the half of it the others leave, its text aligned there by its sheet with
// the sheet's padding. Long texts get a smaller or narrower font until they
// fit that half; the texts themselves stay as they are.
void PageKeyboard::fitZoneTabTexts()
{
    // isHidden asks for the tab's own flag, so the answer is right even while the whole page is
    // not on screen.
    const bool overlapping = !ui->btnLight3->isHidden();
    const int shown = overlapping ? scaled(45) : scaled(90);
    // The padding takes 9 design pixels from the visible part. At scale 1 a tab has 36 pixels for
    // its text when the three overlap and 81 when the middle tab is hidden.
    const int room = shown - scaled(6) - scaled(3);
    for (QPushButton *tab : {ui->btnLight1, ui->btnLight2, ui->btnLight3})
        FitFont::fit(tab, tab->text(), room, 11);
}
