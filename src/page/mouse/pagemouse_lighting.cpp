/*
 * Runs the mouse lighting panel for device models 6 and 10. Picking a row in a zone's list leads
 * to chooseEffect, which turns the row into a mode, looks the mode up in the constant effect
 * tables and shows and fills the matching widgets. The pending members carry the mode, colours and
 * gradient between the zone buttons, the colour editor and Save. Save builds a fresh zone record
 * from them and the widgets and hands it to currentManager, while Cancel loads the stored zone
 * again. Zones 2 and 3 can be linked to zone 1, and the panel then works on zone 1.
 */
#include "page/mouse/pagemouse.h"
#include "ui_pagemouse.h"

// Lighting: zones, effect lists and parameters, colours, light power and the
// lighting editor's modes.

#include "core/defaultribbon.h"
#include "core/global.h"
#include "core/settingsxml.h"
#include "manager/dmmanager.h"
#include "page/effectpanel.h"
#include "page/pagelists.h"
#include "page/pagemanagers.h"
#include "widget/item/lumeraitem.h"
#include "widget/widgetstyle.h"

#include <QDebug>
#include <QStandardItemModel>

namespace {

// What an effect shows in the panel (groups) and what Save takes from the
// widgets (fields); everything else keeps the fresh record's default.
enum Group : unsigned {
    Direction = 1u << 0,
    Style = 1u << 1,
    DpiStyle = 1u << 2,        // style radios with the DPI indicator's captions
    Gradient = 1u << 3,
    TwoColours = 1u << 4,
    StaticColour = 1u << 5,
    Brightness = 1u << 6,
    Speed = 1u << 7,
    Picture = 1u << 8,
    // Works the other way round from the flags above: it hides lightLayout, which
    // hideEffectOptions shows again before the next effect is set up.
    NoZoneButtons = 1u << 9,
};

enum Field : unsigned {
    SaveDirection = 1u << 0,
    SaveClick = 1u << 1,
    SaveDpi = 1u << 2,
    SaveGradient = 1u << 3,
    SaveBrightness = 1u << 4,
    SaveSpeed = 1u << 5,
    // Covers the radio pair of the two-colour group; the colours themselves go with
    // SaveTwoColours.
    SaveType = 1u << 6,
    SaveTwoColours = 1u << 7,
    SaveColour = 1u << 8,
    // Takes nothing from the widgets. It makes Save emit soundLinkage before the record goes to
    // the manager.
    SoundLinkage = 1u << 9,
};

// The radio pair of a direction and the values it stores.
enum class Turn {
    None,
    Rotation,   // clockwise 0, counter-clockwise 1
    UpDown,     // up 0, down 1
    Wave,       // up 4, down 5; up unless a stored Wave says 5
};

// Groups and fields are independent sets, so an effect can save a value whose widget it does not
// show. Members left out of a braced list keep the defaults given here.
struct Effect
{
    unsigned groups = 0;
    unsigned fields = 0;
    Turn turn = Turn::None;
};

const Effect Static{StaticColour, SaveColour};
const Effect ColourShift{Style | Gradient | Brightness | Speed, SaveClick | SaveGradient | SaveBrightness | SaveSpeed};
const Effect RotatingWave{Direction | Style | Gradient | Brightness | Speed,
                          SaveDirection | SaveClick | SaveGradient | SaveBrightness | SaveSpeed, Turn::Rotation};
const Effect Breath{TwoColours | Brightness | Speed, SaveType | SaveTwoColours | SaveBrightness | SaveSpeed};
// The speed is saved although its slider stays hidden. chooseEffect loads the slider with the
// stored speed for any effect, so Save writes that value back.
const Effect Twinkle{Gradient | Brightness, SaveGradient | SaveBrightness | SaveSpeed};
const Effect Typing{Direction | Gradient | Brightness, SaveDirection | SaveGradient | SaveBrightness, Turn::UpDown};
const Effect DpiIndicator{DpiStyle | Brightness, SaveDpi | SaveBrightness};
const Effect Musical{Gradient | NoZoneButtons, SaveGradient | SoundLinkage};
// With no fields, a saved record gets just the mode, the width and the pending colours and
// gradient; the rest stays at the record's defaults.
const Effect Broadcast{Picture | NoZoneButtons, 0};
const Effect UpDownWave{Direction | Style | Gradient | Brightness | Speed,
                        SaveDirection | SaveClick | SaveGradient | SaveBrightness | SaveSpeed, Turn::Wave};

// Model 6 numbers its modes by row of the fixed lists.
const QList<Effect> model6Zone1 = {Static,  ColourShift, RotatingWave, Breath,    Twinkle,  RotatingWave,
                                   ColourShift, Typing,   DpiIndicator, Musical, Broadcast};
// The row is the index here, so order matters: Breath is row 2 in this list but row 3 in zone 1.
// on_palette1_btnOk_clicked has these two numbers written out and must change with the lists.
const QList<Effect> model6SubZone = {Static, ColourShift, Breath, DpiIndicator};
// Model 10 numbers them as the light-name table does.
const QMap<int, Effect> model10Zone1 = {{1, UpDownWave}, {2, ColourShift}, {3, Breath},     {4, Twinkle},
                                        {8, RotatingWave}, {9, Typing},   {11, Musical},    {12, Broadcast},
                                        {14, ColourShift}, {16, DpiIndicator}, {17, Static}};
// A mode missing from the map gives a null effect. Modes 2, 3, 16 and 17 mean the same here as in
// zone 1.
const QMap<int, Effect> model10SubZone = {{2, ColourShift}, {3, Breath}, {16, DpiIndicator}, {17, Static}};

// The effect of a mode in a zone; null when it shows nothing.
const Effect *effectOf(int model, int zone, int mode)
{
    // The result points into the constant tables above, so it stays valid while the program runs
    // and the caller must not delete it. Zones 2 and 3 share one table. Example: model 6, zone 2,
    // mode 3 gives DpiIndicator, and mode 4 is past the end and gives null.
    if (model == 6) {
        const QList<Effect> &list = zone == 1 ? model6Zone1 : model6SubZone;
        return mode >= 0 && mode < list.size() ? &list.at(mode) : nullptr;
    }
    if (model == 10) {
        const QMap<int, Effect> &map = zone == 1 ? model10Zone1 : model10SubZone;
        const auto it = map.constFind(mode);
        return it == map.cend() ? nullptr : &it.value();
    }
    return nullptr;
}

// A zone's stored values, the main zone and the other two alike.
struct ZoneValues
{
    int mode = 0;
    int type = 0;
    int dpiLight = 0;
    int clickLight = 0;
    int direction = 0;
    int speed = 2;
    int brightness = 9;
    QString rgb;
    QString rgbhx;
    QList<RibbonItem> ribbon;
};

template<class Zone>
ZoneValues valuesOf(const Zone &z)
{
    // The braces fill ZoneValues by position, so this order must follow the order of its members.
    // Two swapped ints would still compile and show the wrong value.
    return {z.mode, z.type, z.dpiLight, z.clickLight, z.direction, z.speed, z.brightness, z.rgb, z.rgbhx, z.ribbon};
}

// Returns a copy, so the caller's values do not move when the configuration changes later. Any
// zone other than 2 or 3, including 0, yields the main zone.
ZoneValues storedZone(const DeviceConfig &config, int zone)
{
    if (zone == 2)
        return valuesOf(config.light2);
    if (zone == 3)
        return valuesOf(config.light3);
    return valuesOf(config.light);
}

// The reference points into the device passed in and must not outlive it. Position in the list is
// the row on screen, the number stored there is the mode.
const QList<int> &layoutList(const Device &device, int zone)
{
    return zone == 1 ? device.list1 : zone == 2 ? device.list2 : device.list3;
}

// The button's style sheet is the place where its colour is kept; buttonColour reads it back from
// there. Setting another style sheet on such a button would lose the colour that Save needs.
void setButtonColour(QPushButton *button, const QColor &colour)
{
    button->setStyleSheet(WidgetStyle::colorButtonStyle(colour));
}

QColor buttonColour(const QPushButton *button)
{
    return WidgetStyle::colorOfButtonStyle(button->styleSheet());
}

} // namespace

// Fills defRibbonMouse, from which chooseEffect takes the default gradients of model 6, so it has
// to run before effects are chosen. The leading :: is needed because the member would otherwise
// hide the free function of the same name.
void PageMouse::readDefaultRibbons()
{
    ::readDefaultRibbons(QStringLiteral(":/xml/default_ribbon.xml"), QStringLiteral("mouse"), defRibbonMouse);
}

// ---- effect panel -----------------------------------------------------------

void PageMouse::hideEffectOptions()
{
    // The casts give the braced list a single element type; a range-for over pointers to different
    // classes does not compile.
    for (QWidget *w : {static_cast<QWidget *>(ui->labDirection), ui->itemRadioLayout4, ui->directionLayout1,
                       ui->directionLayout2, ui->directionLayout3, ui->directionLayout4,
                       static_cast<QWidget *>(ui->labStyle), ui->itemRadioLayout5, static_cast<QWidget *>(ui->labColor),
                       ui->itemColorLayout, ui->staticColorLayout, static_cast<QWidget *>(ui->colorRibbon),
                       static_cast<QWidget *>(ui->btnRibEdit), ui->colorRadioLayout,
                       static_cast<QWidget *>(ui->labBrightness), ui->sliderLayout1,
                       static_cast<QWidget *>(ui->labSpeed), ui->sliderLayout2, ui->itemImageLayout})
        w->hide();
    // Save and Cancel start disabled, and chooseEffect enables them at its very end. If it returns
    // early, for example for a row without a mode, they stay off.
    ui->itemBtnLayout2->show();
    ui->lightLayout->show();
    ui->btnLightCancel->setEnabled(false);
    ui->btnLightSave->setEnabled(false);
    ui->btnLightErase->hide();
}

// Anything other than 1 or 2 gives the third list, so a caller holding zone 0 has to stop before
// calling this.
QListView *PageMouse::effectView(int zone) const
{
    return zone == 1 ? ui->listView1 : zone == 2 ? ui->listView2 : ui->listView3;
}

// Qt's automatic connection matches slots by the on_object_signal pattern, so renaming the slot or
// the widget would break that match without a compile error.
void PageMouse::on_listView1_clicked(QModelIndex index)
{
    chooseEffect(1, index);
}

void PageMouse::on_listView2_clicked(QModelIndex index)
{
    chooseEffect(2, index);
}

void PageMouse::on_listView3_clicked(QModelIndex index)
{
    chooseEffect(3, index);
}

// Resets the panel first, then finds the mode, compares it with the stored zone and shows the
// groups its table entry asks for. Radios and gradient follow the stored values when the mode is
// the stored one and fall back to defaults otherwise; colours, brightness and speed come from the
// stored zone in both cases.
void PageMouse::chooseEffect(int zone, const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0)
        return;
    QListView *view = effectView(zone);
    // The marked row is the list's current row: Save and the colour editor read it.
    view->setCurrentIndex(index);
    PageLists::markRow(view, row);
    ui->itemLayout2_1->show();
    ui->itemLayout2_2->hide();
    hideEffectOptions();
    // The DPI indicator replaces these captions with its own, so they are put back before each
    // effect is set up.
    ui->radioStyle1->setText(languageText(QStringLiteral("mode1")));
    ui->radioStyle2->setText(languageText(QStringLiteral("mode2")));

    if (!currentManager)
        return;
    // Zone 2 is filled in only while its button is checked and the main one is not. A linked zone
    // has both checked and stops here. Callers therefore set the zone buttons before they choose
    // an effect.
    if (zone == 2 && !(ui->btnLight2->isChecked() && !ui->btnLight1->isChecked()))
        return;
    if (zone == 3 && !(ui->btnLight3->isChecked() && !ui->btnLight1->isChecked() && !ui->btnLight2->isChecked()))
        return;
    const Device &device = currentManager->device;
    int mode = row;
    if (device.model == 10) {
        // Model 10 translates the row through the layout list: with a list of 17, 2, 3, row 1 is
        // mode 2. The mode is also kept in the zone's pending member, because Save and the colour
        // editor read it there instead of the row.
        const QList<int> &modes = layoutList(device, zone);
        if (row >= modes.size())
            return;
        mode = modes.at(row);
        (zone == 1 ? pendingMode1 : zone == 2 ? pendingMode2 : pendingMode3) = mode;
    } else if (device.model != 6) {
        return;
    }

    const ZoneValues stored = storedZone(currentManager->currentConfig, zone);
    // True when the user picked the effect the zone already has, so its stored direction, style,
    // type and gradient apply.
    const bool same = mode == stored.mode;
    // An unknown mode shows no groups, yet the code below still fills the hidden widgets and
    // enables Save.
    if (const Effect *effect = effectOf(device.model, zone, mode)) {
        const unsigned g = effect->groups;
        if (g & Direction) {
            ui->labDirection->show();
            ui->itemRadioLayout4->show();
            const bool rotation = effect->turn == Turn::Rotation;
            (rotation ? ui->directionLayout4 : ui->directionLayout2)->show();
            switch (effect->turn) {
            case Turn::Rotation:
                (same && stored.direction != 0 ? ui->radioDirection8 : ui->radioDirection7)->setChecked(true);
                break;
            case Turn::UpDown:
                (same && stored.direction != 0 ? ui->radioDirection4 : ui->radioDirection3)->setChecked(true);
                break;
            // With the stored mode, direction 4 checks radioDirection3 and 5 checks
            // radioDirection4. Coming from another mode checks radioDirection3, whatever direction
            // is stored.
            case Turn::Wave:
                (!same || stored.direction == 4 ? ui->radioDirection3 : ui->radioDirection4)->setChecked(true);
                break;
            case Turn::None:
                break;
            }
        }
        if (g & (Style | DpiStyle)) {
            ui->labStyle->show();
            ui->itemRadioLayout5->show();
            const bool dpi = g & DpiStyle;
            if (dpi) {
                ui->radioStyle1->setText(languageText(QStringLiteral("mode3")));
                ui->radioStyle2->setText(languageText(QStringLiteral("mode4")));
                ui->btnColor1->hide();
                ui->btnColor2->hide();
            }
            // The two style groups share one pair of radios but are stored in separate fields, so
            // the value has to be read from the one that belongs to the effect.
            const int value = dpi ? stored.dpiLight : stored.clickLight;
            (same && value != 0 ? ui->radioStyle2 : ui->radioStyle1)->setChecked(true);
        }
        if (g & Gradient) {
            for (QWidget *w : {static_cast<QWidget *>(ui->labColor), ui->itemColorLayout,
                               static_cast<QWidget *>(ui->colorRibbon), static_cast<QWidget *>(ui->btnRibEdit)})
                w->show();
        }
        if (g & TwoColours) {
            // The DPI indicator hides the two colour buttons; the two-colour group brings them back.
            for (QWidget *w : {static_cast<QWidget *>(ui->labColor), ui->itemColorLayout, ui->colorRadioLayout,
                               static_cast<QWidget *>(ui->btnColor1), static_cast<QWidget *>(ui->btnColor2)})
                w->show();
            (same && stored.type != 1 ? ui->radioColor2 : ui->radioColor1)->setChecked(true);
        }
        if (g & StaticColour) {
            ui->labColor->show();
            ui->staticColorLayout->show();
        }
        if (g & Brightness) {
            ui->labBrightness->show();
            ui->sliderLayout1->show();
        }
        if (g & Speed) {
            ui->labSpeed->show();
            ui->sliderLayout2->show();
        }
        if (g & Picture)
            ui->itemImageLayout->show();
        if (g & NoZoneButtons)
            ui->lightLayout->hide();
    }

    // rgbhx holds two colours of six hex digits in a row: 112233445566 gives 112233 for the first
    // button and 445566 for the second.
    setButtonColour(ui->btnColor1, colorFromHex(stored.rgbhx.left(6)));
    setButtonColour(ui->btnColor2, colorFromHex(stored.rgbhx.mid(6, 6)));
    setButtonColour(ui->btnStaticColor, colorFromHex(stored.rgb));
    // An effect other than the stored one shows the default gradient of its
    // row (the tables are keyed by row, not by mode).
    const RibbonTable &defaults = device.model == 6 ? defRibbonMouse : defRibbonList;
    ui->colorRibbon->setRibbonList(same ? stored.ribbon : defaults.value(row).value(1));
    ui->sliderBrightness->setValue(stored.brightness);
    ui->sliderSpeed->setValue(stored.speed);
    // Choosing an effect enables both buttons even if it is the stored one. Code that wants them
    // off, such as Cancel, has to disable them after the choice.
    ui->btnLightCancel->setEnabled(true);
    ui->btnLightSave->setEnabled(true);
}

// The radios and sliders only tell that something changed (the sliders
// report only the user's moves).
void PageMouse::enableLightingButtons()
{
    ui->btnLightCancel->setEnabled(true);
    ui->btnLightSave->setEnabled(true);
}

// Qt emits clicked for a user's click and not for setChecked, so chooseEffect can set these radios
// without coming through here.
void PageMouse::on_radioDirection1_clicked() { enableLightingButtons(); }
void PageMouse::on_radioDirection2_clicked() { enableLightingButtons(); }
void PageMouse::on_radioDirection3_clicked() { enableLightingButtons(); }
void PageMouse::on_radioDirection4_clicked() { enableLightingButtons(); }
void PageMouse::on_radioDirection5_clicked() { enableLightingButtons(); }
void PageMouse::on_radioDirection6_clicked() { enableLightingButtons(); }
void PageMouse::on_radioDirection7_clicked() { enableLightingButtons(); }
void PageMouse::on_radioDirection8_clicked() { enableLightingButtons(); }
void PageMouse::on_radioStyle1_clicked() { enableLightingButtons(); }
void PageMouse::on_radioStyle2_clicked() { enableLightingButtons(); }
void PageMouse::on_radioColor1_clicked() { enableLightingButtons(); }
void PageMouse::on_radioColor2_clicked() { enableLightingButtons(); }

void PageMouse::on_sliderBrightness_valueChanged(int value)
{
    Q_UNUSED(value)
    enableLightingButtons();
}

void PageMouse::on_sliderSpeed_valueChanged(int value)
{
    Q_UNUSED(value)
    enableLightingButtons();
}

// ---- zone buttons and linkage -------------------------------------------------

void PageMouse::showZoneLinkage(int zone, bool linkage)
{
    // Meant for zones 2 and 3, as the main zone has no linkage; any number other than 2 picks
    // btnLight3.
    SquareButton *button = zone == 2 ? ui->btnLight2 : ui->btnLight3;
    button->updateLook(linkage);
    button->setLinkage(linkage);
}

void PageMouse::updateLinkageArrow(QPushButton *arrow, bool linkage)
{
    arrow->setIcon(QIcon(linkage ? QStringLiteral(":/image/mouse_linkage_arrow1.png")
                                 : QStringLiteral(":/image/mouse_linkage_arrow2.png")));
}

void PageMouse::loadPendingFrom(int zone)
{
    // Replaces the pending colours and gradient with the stored ones, which drops edits not yet
    // saved. Needs currentManager to be set; the callers check it.
    const ZoneValues stored = storedZone(currentManager->currentConfig, zone);
    pendingRgb = stored.rgb;
    pendingRgbhx = stored.rgbhx;
    pendingRibbon = stored.ribbon;
}

void PageMouse::showZone(int zone)
{
    // Leaves at most one list shown, which visibleZone relies on to tell which zone Save writes.
    for (int k = 1; k <= 3; ++k)
        effectView(k)->setVisible(k == zone);
}

// Chooses the zone's stored effect again: model 10 by its position in the
// layout list (row 0 or nothing when the list lacks it), other mice by row.
void PageMouse::reselectEffect(int zone, bool firstRowWhenMissing)
{
    // Callers must have checked currentManager. For model 10 with the list 17, 2, 3, stored mode 3
    // becomes row 2; stored mode 8 is not found and gives -1, or row 0 when firstRowWhenMissing is
    // set.
    const Device &device = currentManager->device;
    const int mode = storedZone(currentManager->currentConfig, zone).mode;
    int row = mode;
    if (device.model == 10) {
        row = layoutList(device, zone).indexOf(mode);
        if (row < 0 && firstRowWhenMissing)
            row = 0;
    } else if (device.model != 6) {
        return;
    }
    QListView *view = effectView(zone);
    PageLists::clickRow(view, view->model(), row, false);
}

void PageMouse::on_btnLight1_clicked(bool checked)
{
    Q_UNUSED(checked)
    if (!currentManager)
        return;
    // The state is set here and not taken from the click, so clicking the selected zone again
    // keeps it selected.
    ui->btnLight1->setChecked(true);
    ui->btnLight1->setIcon(QIcon(QStringLiteral(":/image/icon_mouse_light1_2.png")));
    for (SquareButton *b : {ui->btnLight2, ui->btnLight3}) {
        b->setChecked(false);
        b->updateLook(false);
    }
    loadPendingFrom(1);
    showZone(1);
    reselectEffect(1, false);
    // Linked zones follow the main one, so their buttons light up again beside it once the main
    // effect has been chosen.
    for (SquareButton *b : {ui->btnLight2, ui->btnLight3}) {
        b->setChecked(b->isLinkage());
        b->updateLook(b->isLinkage());
    }
}

void PageMouse::on_btnLight2_clicked(bool checked)
{
    Q_UNUSED(checked)
    if (!currentManager)
        return;
    // The main button has to be off and this one on before reselectEffect runs, or chooseEffect
    // would return early for zone 2.
    ui->btnLight1->setChecked(false);
    ui->btnLight1->setIcon(QIcon(QStringLiteral(":/image/icon_mouse_light1_1.png")));
    ui->btnLight2->setChecked(true);
    ui->btnLight2->updateLook(true);
    ui->btnLight3->setChecked(false);
    ui->btnLight3->updateLook(false);
    loadPendingFrom(2);
    showZone(2);
    reselectEffect(2, true);
    if (ui->btnLight2->isLinkage()) {
        // A linked zone shows the main zone it follows.
        ui->btnLight1->setChecked(true);
        ui->btnLight1->setIcon(QIcon(QStringLiteral(":/image/icon_mouse_light1_2.png")));
        // Button 2 stays checked beside the main one, and button 3 joins them only if it is linked
        // as well. From here the main list is the visible one, so Save writes the main zone.
        ui->btnLight3->setChecked(ui->btnLight3->isLinkage());
        ui->btnLight3->updateLook(ui->btnLight3->isLinkage());
        loadPendingFrom(1);
        showZone(1);
        reselectEffect(1, false);
    }
}

void PageMouse::on_btnLight3_clicked(bool checked)
{
    Q_UNUSED(checked)
    if (!currentManager)
        return;
    // Mirrors the zone 2 handler. chooseEffect is stricter for zone 3: buttons 1 and 2 must both
    // be off, so they are cleared before the effect is chosen.
    ui->btnLight1->setChecked(false);
    ui->btnLight1->setIcon(QIcon(QStringLiteral(":/image/icon_mouse_light1_1.png")));
    ui->btnLight3->setChecked(true);
    ui->btnLight3->updateLook(true);
    ui->btnLight2->setChecked(false);
    ui->btnLight2->updateLook(false);
    loadPendingFrom(3);
    showZone(3);
    reselectEffect(3, true);
    if (ui->btnLight3->isLinkage()) {
        ui->btnLight1->setChecked(true);
        ui->btnLight1->setIcon(QIcon(QStringLiteral(":/image/icon_mouse_light1_2.png")));
        ui->btnLight2->setChecked(ui->btnLight2->isLinkage());
        ui->btnLight2->updateLook(ui->btnLight2->isLinkage());
        loadPendingFrom(1);
        showZone(1);
        reselectEffect(1, false);
    }
}

void PageMouse::on_btnLight2_linkageChanged(bool linkage, bool focus)
{
    // Unlinking just clears the button. Linking moves the panel to the main zone if zone 1 or 2 is
    // selected; when zone 3 alone is selected, its view is left as it is.
    if (!linkage) {
        ui->btnLight2->setChecked(false);
        ui->btnLight2->updateLook(false);
    } else if (ui->btnLight1->isChecked() || ui->btnLight2->isChecked()) {
        on_btnLight1_clicked(true);
    }
    updateLinkageArrow(ui->btnLightArrow1, linkage);
    // A load (focus false) sends the flag without saving the profile.
    if (currentManager)
        currentManager->setLightLinkage(linkage, focus, true);
}

void PageMouse::on_btnLight3_linkageChanged(bool linkage, bool focus)
{
    if (!linkage) {
        ui->btnLight3->setChecked(false);
        ui->btnLight3->updateLook(false);
    } else {
        if (ui->btnLight1->isChecked() || ui->btnLight3->isChecked())
            on_btnLight1_clicked(true);
        // Linking zone 3 may leave the main handler uncalled, so a linked zone 2 gets its checked
        // look here in either case.
        if (ui->btnLight2->isLinkage()) {
            ui->btnLight2->setChecked(true);
            ui->btnLight2->updateLook(true);
        }
    }
    // The last argument of setLightLinkage below tells the zones apart: true for zone 2, false for
    // zone 3.
    updateLinkageArrow(ui->btnLightArrow2, linkage);
    if (currentManager)
        currentManager->setLightLinkage(linkage, focus, false);
}

// ---- save and cancel ------------------------------------------------------------

int PageMouse::visibleZone() const
{
    // isHidden looks at the list's own hidden state, so the answer holds even while the page
    // around it is not on screen, where isVisible would be false for all three. The result is 0
    // when all lists are hidden.
    for (int k = 1; k <= 3; ++k) {
        if (!effectView(k)->isHidden())
            return k;
    }
    return 0;
}

namespace {

// Fills a fresh zone record from the panel; fields the effect does not take
// keep the record's defaults.
template<class Zone>
void fillZone(Zone &z, const Effect *effect, Ui::PageMouse *ui)
{
    // A null effect takes no fields, so the record stays as the caller prepared it.
    const unsigned f = effect ? effect->fields : 0;
    if (f & SaveColour)
        z.rgb = SettingsXml::colorToHex(buttonColour(ui->btnStaticColor));
    if (f & SaveTwoColours)
        z.rgbhx = SettingsXml::colorToHex(buttonColour(ui->btnColor1)) + SettingsXml::colorToHex(buttonColour(ui->btnColor2));
    if (f & SaveGradient)
        z.ribbon = ui->colorRibbon->ribbonList();
    if (f & SaveBrightness)
        z.brightness = ui->sliderBrightness->value();
    if (f & SaveSpeed)
        z.speed = ui->sliderSpeed->value();
    if (f & SaveClick)
        z.clickLight = ui->radioStyle2->isChecked() ? 1 : 0;
    if (f & SaveDpi)
        z.dpiLight = ui->radioStyle2->isChecked() ? 1 : 0;
    // Here the first radio stores 1 and the second 0, the reverse of the style radios.
    // chooseEffect reads it back the same way, checking radioColor1 for type 1.
    if (f & SaveType)
        z.type = ui->radioColor1->isChecked() ? 1 : 0;
    if (f & SaveDirection) {
        switch (effect->turn) {
        case Turn::Rotation:
            z.direction = ui->radioDirection8->isChecked() ? 1 : 0;
            break;
        case Turn::UpDown:
            z.direction = ui->radioDirection4->isChecked() ? 1 : 0;
            break;
        case Turn::Wave:
            // Wave stores 4 or 5 where UpDown stores 0 or 1 for the same two radios, so the turn
            // has to decide the number.
            z.direction = ui->radioDirection3->isChecked() ? 4 : 5;
            break;
        case Turn::None:
            break;
        }
    }
}

} // namespace

// Works out zone and mode, builds one fresh record and passes it to the manager's setter for that
// zone. Models other than 6 and 10, or no visible list, end it without saving.
void PageMouse::on_btnLightSave_clicked()
{
    if (!currentManager)
        return;
    const int model = currentManager->device.model;
    const int zone = visibleZone();
    if ((model != 6 && model != 10) || zone == 0)
        return;
    // The row is -1 when the list has no current row, and for model 6 the check below then stops
    // the save. Model 10 uses the mode that chooseEffect left in the pending member.
    const int row = effectView(zone)->currentIndex().row();
    const int mode = model == 6 ? row : zone == 1 ? pendingMode1 : zone == 2 ? pendingMode2 : pendingMode3;
    if (mode < 0)
        return;
    const Effect *effect = effectOf(model, zone, mode);
    // The pending values go in first and fillZone overwrites what the effect takes from the
    // widgets. Saving Static, for example, takes rgb from its button, keeps the two colours and
    // the gradient from the pending values, and leaves brightness and speed at the record's
    // defaults. The auto parameter lets one lambda serve both record types.
    auto fresh = [&](auto z) {
        z.mode = mode;
        z.width = ui->sliderWidth->value();
        z.rgb = pendingRgb;
        z.rgbhx = pendingRgbhx;
        z.ribbon = pendingRibbon;
        fillZone(z, effect, ui);
        return z;
    };
    const LightZone main = zone == 1 ? fresh(LightZone()) : LightZone();
    const LightSubZone sub = zone == 1 ? LightSubZone() : fresh(LightSubZone());
    // The capture has to run before the manager starts the sound-driven mode.
    if (effect && (effect->fields & SoundLinkage))
        emit soundLinkage();
    if (zone == 1)
        currentManager->setLight(main);
    else if (zone == 2)
        currentManager->setLight2(sub);
    else
        currentManager->setLight3(sub);
    ui->btnLightCancel->setEnabled(false);
    ui->btnLightSave->setEnabled(false);
}

void PageMouse::on_btnLightCancel_clicked()
{
    if (!currentManager)
        return;
    int zone = 0;
    // The main zone is tested first because linked zones have their buttons checked beside it, and
    // the panel then shows the main zone.
    if (ui->btnLight1->isChecked())
        zone = 1;
    else if (ui->btnLight2->isChecked())
        zone = 2;
    else if (ui->btnLight3->isChecked())
        zone = 3;
    if (zone != 0) {
        loadPendingFrom(zone);
        if (zone == 1)
            on_btnLight1_clicked(true);
        else if (zone == 2)
            on_btnLight2_clicked(true);
        else
            on_btnLight3_clicked(true);
        reselectEffect(zone, false);
    }
    // Has to come after the reselection, since choosing an effect enables both buttons.
    ui->btnLightCancel->setEnabled(false);
    ui->btnLightSave->setEnabled(false);
}

// ---- colour editor --------------------------------------------------------------

int PageMouse::editedZone() const
{
    // Goes by the main button first and by the visible list after that, unlike visibleZone, which
    // looks at the lists alone.
    if (ui->btnLight1->isChecked())
        return 1;
    if (!ui->listView2->isHidden())
        return 2;
    if (!ui->listView3->isHidden())
        return 3;
    return 0;
}

void PageMouse::openColourEditor(QPushButton *button)
{
    // Starts the editor from the colour the button shows now, which may be an edit not yet saved.
    // Needs currentManager to be set.
    EffectPanel::openColourEditor(ui, currentManager->device.model, buttonColour(button));
}

void PageMouse::on_btnStaticColor_clicked()
{
    if (currentManager)
        openColourEditor(ui->btnStaticColor);
}

void PageMouse::on_btnColor1_clicked()
{
    if (!currentManager)
        return;
    // Remembers which half of the pair is being edited; the editor's OK uses it to pick the button
    // to recolour.
    editingColor1 = true;
    openColourEditor(ui->btnColor1);
}

void PageMouse::on_btnColor2_clicked()
{
    if (!currentManager)
        return;
    editingColor1 = false;
    openColourEditor(ui->btnColor2);
}

// Opens the gradient editor and decides from the zone's effect whether the width slider goes with
// it. The number compared is the row for model 6 and the pending mode for other models.
void PageMouse::on_btnRibEdit_clicked()
{
    if (!currentManager)
        return;
    EffectPanel::showEditor(ui);

    const Device &device = currentManager->device;
    // The stop editor, with the width slider for the effects that have a width.
    auto show = [&](bool width) {
        ui->ribEditLayout->show();
        ui->labWidth->setVisible(width);
        ui->sliderLayout3->setVisible(width);
    };
    int d = 0;
    const int zone = visibleZone();
    if (device.model == 6) {
        if (zone != 0)
            d = effectView(zone)->currentIndex().row();
        if (zone == 1) {
            // Together the two tests name the zone 1 rows whose effect has the Gradient group.
            // Rows 2 and 5 share one table entry but differ in width, so the choice cannot come
            // from the table, and a new gradient effect has to be added here too.
            if (d == 1 || d == 2 || d == 4 || d == 7 || d == 9)
                show(false);
            else if (d == 5 || d == 6)
                show(true);
        } else if (zone != 0 && d == 1) {
            show(false);
        }
    } else if (zone == 1) {
        d = pendingMode1;
        if (d == 1 || d == 2 || d == 4 || d == 9 || d == 11)
            show(false);
        else if (d == 8 || d == 14)
            show(true);
    } else if (zone != 0) {
        d = zone == 2 ? pendingMode2 : pendingMode3;
        if (d == 2)
            show(false);
    }
    // A list without a current row gives -1, which is raised to 0 before it is passed on.
    d = qMax(d, 0);

    // The colour passed in is the main zone's stored one, whichever zone is being edited.
    EffectPanel::openGradientEditor(ui, QStringLiteral("mouse"), device.model,
                                    colorFromHex(currentManager->currentConfig.light.rgb), d);
}

void PageMouse::on_palette1_colorChanged(QColor color)
{
    // The palette also serves the single-colour editor. Then the stop editor is hidden and the
    // slider is left alone; OK reads the colour from the palette itself.
    if (!ui->ribEditLayout->isHidden())
        ui->ribbonSlider->setCurrentColor(color);
}

void PageMouse::on_palette1_ribbonChanged(QList<RibbonItem> list)
{
    if (!ui->ribEditLayout->isHidden())
        ui->ribbonSlider->setRibbonList(list);
}

// Closes the editor and puts the result into the pending values and the matching widgets. The
// zone's record reaches the manager later, through Save. The effect decides between one colour,
// one of a pair and a gradient.
void PageMouse::on_palette1_btnOk_clicked()
{
    ui->itemLayout2_1->show();
    ui->itemLayout2_2->hide();
    ui->btnCenter->setChecked(false);
    ui->itemBtnLayout2->show();

    const int zone = editedZone();
    const int row = zone != 0 ? effectView(zone)->currentIndex().row() : -1;
    // For model 6, Static is row 0 in both lists and Breath is row 3 in zone 1 and row 2 in the
    // others. Without a zone the row is -1, neither test holds and the gradient branch runs.
    bool single = row == 0;
    bool pair = row == (zone == 1 ? 3 : 2);
    // A model-10 mouse numbers its rows by its layout lists: the mode decides.
    if (currentManager && currentManager->device.model == 10 && zone != 0) {
        const int mode = zone == 1 ? pendingMode1 : zone == 2 ? pendingMode2 : pendingMode3;
        single = mode == 17;
        pair = mode == 3;
    }
    if (single) {
        const QColor c = ui->palette1->color();
        setButtonColour(ui->btnStaticColor, c);
        pendingRgb = SettingsXml::colorToHex(c);
    } else if (pair) {
        // The edited button must be recoloured first, because both halves of pendingRgbhx are read
        // back from the buttons: 112233 and 445566 become 112233445566.
        setButtonColour(editingColor1 ? ui->btnColor1 : ui->btnColor2, ui->palette1->color());
        pendingRgbhx = SettingsXml::colorToHex(buttonColour(ui->btnColor1))
                       + SettingsXml::colorToHex(buttonColour(ui->btnColor2));
    } else {
        pendingRibbon = ui->ribbonSlider->ribbonList();
        ui->colorRibbon->setRibbonList(pendingRibbon);
        // On failure the user gets a message, but the gradient stays pending and on show, so it
        // can still be saved to the zone.
        if (!ui->palette1->saveRibbon(pendingRibbon, QStringLiteral("mouse")))
            PageManagers::showSaveFailure(this);
    }
    ui->btnLightCancel->setEnabled(true);
    ui->btnLightSave->setEnabled(true);
}

void PageMouse::on_palette1_btnCancel_clicked()
{
    // Just closes the editor. The pending values need no reset because OK is what writes the
    // editor's result into them.
    ui->itemLayout2_1->show();
    ui->itemLayout2_2->hide();
    ui->itemBtnLayout2->show();
}

// ---- light power and the lighting editor's modes -------------------------------------

void PageMouse::on_lightPower_clicked(bool checked)
{
    if (!currentManager)
        return;
    currentManager->setLightPower(checked);
    ui->btnLightDefault->setEnabled(checked);
    ui->btnLightLumera->setEnabled(checked);
    if (checked) {
        // Switching on brings back the side that was selected before, judged by which of the two
        // mode buttons is checked.
        ui->leftLayout2->setVisible(ui->btnLightDefault->isChecked());
        ui->leftLayout3->setVisible(ui->btnLightLumera->isChecked());
        const Device &device = currentManager->device;
        // The zone buttons return only if the stored main mode is not host-driven and the device's
        // lumera value is 0.
        ui->lightLayout->setVisible(!isHostDrivenMode(device.model, currentManager->currentConfig.light.mode)
                                    && device.lumera == 0);
    } else {
        ui->lightLayout->hide();
        ui->leftLayout2->hide();
        ui->leftLayout3->hide();
        // Closes a colour editor that may still be open when the light goes off.
        on_palette1_btnCancel_clicked();
    }
}

void PageMouse::on_btnLightDefault_clicked()
{
    if (!currentManager)
        return;
    // The manager gets the change first and the signal follows, so listeners hear of it after the
    // device's manager has been told.
    currentManager->setLumeraMode(false);
    emit lumeraPowerChanged(currentManager->device.name, false);
    ui->leftLayout2->show();
    ui->leftLayout3->hide();
    // No check of the lumera value is needed as in on_lightPower_clicked, since that mode has just
    // been switched off.
    ui->lightLayout->setVisible(
        !isHostDrivenMode(currentManager->device.model, currentManager->currentConfig.light.mode));
}

void PageMouse::on_btnLightLumera_clicked()
{
    if (!currentManager)
        return;
    currentManager->setLumeraMode(true);
    emit lumeraPowerChanged(currentManager->device.name, true);
    // The zone buttons and the default side give way to the lumera list, whatever the stored
    // effect is.
    ui->lightLayout->hide();
    ui->leftLayout2->hide();
    ui->leftLayout3->show();
}

void PageMouse::setLumera(Lumera lumera)
{
    // Takes the address of lumeraModel, so the pointer used below is the one it leaves there.
    replaceModel(ui->listViewN, &lumeraModel);
    // qAsConst keeps the range-for from detaching, and so copying, the shared Qt container.
    for (const LumeraMode &mode : qAsConst(lumera.modes)) {
        auto *item = new QStandardItem;
        item->setSizeHint(scaledSize(148, 35));
        // The item has to be in the model before setIndexWidget, which needs a valid index. It
        // supplies the row's size, while the LumeraItem draws the text. The model owns the item
        // and the view takes over the widget.
        lumeraModel->appendRow(item);
        auto *row = new LumeraItem(this);
        row->setText(mode.name);
        // Selection compares the mode's own index with the current one, not its position in the
        // list.
        row->setSelected(mode.index == lumera.index);
        ui->listViewN->setIndexWidget(lumeraModel->index(lumeraModel->rowCount() - 1, 0), row);
    }
}

void PageMouse::setLumeraIndex(int index)
{
    PageLists::selectLumeraRow(ui->listViewN, lumeraModel, index);
}

void PageMouse::on_listViewN_clicked(QModelIndex index)
{
    PageLists::markLumeraRow(ui->listViewN, ui->listViewN->model(), index.row());
    // The signal carries the clicked row number; the mark is moved first, so the list already
    // shows the choice when listeners run.
    emit lumeraIndexChanged(index.row());
}

void PageMouse::on_btnEditLumera_clicked()
{
    emit lumeraEdit();
}
