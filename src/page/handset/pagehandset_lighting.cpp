// The headset page's lighting tab: one zone, its effect and options, the
// colour editor, Save and Cancel, the light power and the switch between
// normal effects and the lighting editor's modes.
//
// Only model-11 headsets show options and save; on the others a click in the
// effect list only marks its row. Save builds the zone from the record's
// defaults, so an effect writes only the fields it uses.

#include "page/handset/pagehandset.h"
#include "ui_pagehandset.h"

#include "core/defaultribbon.h"
#include "core/global.h"
#include "core/settingsxml.h"
#include "manager/dhmanager.h"
#include "page/effectpanel.h"
#include "page/pagelists.h"
#include "page/pagemanagers.h"
#include "widget/item/featureitem.h"
#include "widget/widgetstyle.h"

#include <QDebug>
#include <QStandardItemModel>

namespace {

// Mode numbers of the light-mode table that the headset treats apart.
enum Mode { Wheel = 0, ColorShift = 2, Breath = 3, Snake = 8, MusicalRhythm = 11, Chroma = 12, Static = 17 };

// Option groups an effect shows.
enum Option : unsigned {
    // One bit for each group, so that optionsOf can join them and callers can test them singly.
    // Wheel, for example, gets 1 + 2 + 8 + 16 = 27.
    Rotation = 1u << 0,
    Gradient = 1u << 1,
    StaticColour = 1u << 2,
    Brightness = 1u << 3,
    Speed = 1u << 4,
    // Shows a picture and nothing to edit, so Save has no field to write for it.
    ChromaPicture = 1u << 5,
};

// The click on an effect and Save both ask this, which keeps the options shown and the fields
// written the same. A mode given a new option here also needs that option handled in both places.
unsigned optionsOf(int mode)
{
    switch (mode) {
    case Wheel:
    case Snake:
        return Rotation | Gradient | Brightness | Speed;
    case ColorShift:
        return Gradient | Brightness | Speed;
    case MusicalRhythm:
        return Gradient;
    case Chroma:
        return ChromaPicture;
    case Static:
        return StaticColour;
    // Breath ends here too: its two colours reach Save through mainZoneRgbhx and not through an
    // option bit.
    default:
        return 0;
    }
}

} // namespace

using EffectPanel::buttonColor;
using EffectPanel::setShown;

// ---- loading and the effect list ------------------------------------------------

void PageHandset::loadLighting()
{
    // currentManager is used without a test, so a headset must be current before this is called.
    const LightZone &zone = currentManager->currentConfig.light;
    const bool power = zone.power != 0;
    ui->lightPower->setChecked(power);
    // Each list needs the light power and its own mode button; with the power off both are hidden.
    ui->leftLayout2->setVisible(ui->btnLightDefault->isChecked() && power);
    ui->leftLayout3->setVisible(ui->btnLightLumera->isChecked() && power);
    ui->btnLightDefault->setEnabled(power);
    ui->btnLightLumera->setEnabled(power);
    ui->sliderWidth->setValue(zone.width);
    // From here to keyLights the page takes working copies. The colour editor changes some of them
    // and Save writes them out, so the profile keeps its values until then and Cancel can copy
    // them again.
    mainZoneRgbhx = zone.rgbhx;
    centerX = zone.centerX;
    centerY = zone.centerY;
    mainZoneRibbon = zone.ribbon;
    keyLights = zone.keyLights;
}

// True also means that currentManager is set, so callers that test this need no null test of their
// own.
bool PageHandset::takesEffects() const
{
    return currentManager && currentManager->device.model == 11;
}

// Finds the list row of the profile's mode. Model 11 looks it up in list1: with modes 0, 3, 17
// there, mode 17 is row 2. On other models the mode number is the row, so 17 is row 17. No
// headset, or a mode absent from list1, gives -1.
int PageHandset::savedEffectRow() const
{
    if (!currentManager)
        return -1;
    const int mode = currentManager->currentConfig.light.mode;
    return takesEffects() ? currentManager->device.list1.indexOf(mode) : mode;
}

void PageHandset::enableLightButtons(bool on)
{
    ui->btnLightCancel->setEnabled(on);
    ui->btnLightSave->setEnabled(on);
}

// Brings the tab to a bare state before an effect shows its own options. The 0 put in chosenMode1
// is also the number of Wheel, so that value alone does not tell that nothing is chosen.
void PageHandset::hideEffectOptions()
{
    chosenMode1 = 0;
    EffectPanel::hideOptions(ui);
    ui->btnLightErase->hide();
    enableLightButtons(false);
}

// Hides the options of the last effect first, then shows those of the new one, so nothing is left
// over from an earlier choice.
void PageHandset::on_listView1_clicked(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0)
        return;
    EffectPanel::markEffectRow(ui, ui->listView1, row);
    hideEffectOptions();
    int mode = 0;
    // takesEffects has to stand first: it guards the use of currentManager in the second half.
    if (!takesEffects() || !PageLists::modeAt(currentManager->device.list1, row, mode))
        return;

    const LightZone &zone = currentManager->currentConfig.light;
    chosenMode1 = mode;
    // Only the profile's own effect shows the saved direction and gradient. Another one starts
    // with radioDirection7 and the default gradient of its mode, while brightness, speed and the
    // colours come from the profile either way.
    const bool saved = mode == zone.mode;
    const unsigned options = optionsOf(mode);
    if (options & Rotation) {
        setShown({ui->labDirection, ui->itemRadioLayout4, ui->directionLayout4}, true);
        (saved && zone.direction != 0 ? ui->radioDirection8 : ui->radioDirection7)->setChecked(true);
    }
    // The gradient and the static colour share this label, so either bit shows it.
    if (options & (Gradient | StaticColour))
        ui->labColor->show();
    if (options & Gradient)
        setShown({ui->itemColorLayout, ui->colorRibbon, ui->btnRibEdit}, true);
    if (options & StaticColour)
        ui->staticColorLayout->show();
    if (options & Brightness)
        setShown({ui->labBrightness, ui->sliderLayout1}, true);
    if (options & Speed)
        setShown({ui->labSpeed, ui->sliderLayout2}, true);
    if (options & ChromaPicture)
        ui->itemImageLayout->show();

    // rgbhx holds two colours of six hex digits in a row: FF000000FF00 gives FF0000 for the first
    // button and 00FF00 for the second.
    ui->btnColor1->setStyleSheet(WidgetStyle::colorButtonStyle(colorFromHex(zone.rgbhx.left(6))));
    ui->btnColor2->setStyleSheet(WidgetStyle::colorButtonStyle(colorFromHex(zone.rgbhx.mid(6, 6))));
    ui->btnStaticColor->setStyleSheet(WidgetStyle::colorButtonStyle(colorFromHex(zone.rgb)));
    // A mode the default table lacks leaves the strip as it was.
    ui->colorRibbon->setRibbonList(saved ? zone.ribbon : defRibbonList.value(mode).value(1));
    ui->sliderBrightness->setValue(zone.brightness);
    ui->sliderSpeed->setValue(zone.speed);
    // Choosing an effect counts as an edit, even with its options untouched. It comes last because
    // hideEffectOptions turned the buttons off above.
    enableLightButtons(true);
}

// ---- option edits -------------------------------------------------------------

void PageHandset::on_radioDirection1_clicked() { enableLightButtons(true); }
// Nothing is stored on a click. Save reads the buttons itself, and of the direction buttons only 7
// and 8.
void PageHandset::on_radioDirection2_clicked() { enableLightButtons(true); }
void PageHandset::on_radioDirection3_clicked() { enableLightButtons(true); }
void PageHandset::on_radioDirection4_clicked() { enableLightButtons(true); }
void PageHandset::on_radioDirection5_clicked() { enableLightButtons(true); }
void PageHandset::on_radioDirection6_clicked() { enableLightButtons(true); }
void PageHandset::on_radioDirection7_clicked() { enableLightButtons(true); }
void PageHandset::on_radioDirection8_clicked() { enableLightButtons(true); }
void PageHandset::on_radioColor1_clicked() { enableLightButtons(true); }
void PageHandset::on_radioColor2_clicked() { enableLightButtons(true); }

void PageHandset::on_sliderBrightness_valueChanged(int)
{
    enableLightButtons(true);
}

void PageHandset::on_sliderSpeed_valueChanged(int)
{
    enableLightButtons(true);
}

// The width is only read by Save; the headset has no preview to move.
void PageHandset::on_sliderWidth_valueChanged(int) {}

// ---- the colour editor ------------------------------------------------------------

void PageHandset::openPalettePanel(QPushButton *button)
{
    // The button serves as the store of its colour: buttonColor reads back what was set as its
    // style sheet. currentManager must be set, which the calling slots check.
    EffectPanel::openColourEditor(ui, currentManager->device.model, buttonColor(button));
}

void PageHandset::on_btnStaticColor_clicked()
{
    if (currentManager)
        openPalettePanel(ui->btnStaticColor);
}

void PageHandset::on_btnColor1_clicked()
{
    if (!currentManager)
        return;
    // Remembers which of the two colours is being edited, for on_palette1_btnOk_clicked to put the
    // result on the right button.
    editingColor1 = true;
    openPalettePanel(ui->btnColor1);
}

void PageHandset::on_btnColor2_clicked()
{
    if (!currentManager)
        return;
    editingColor1 = false;
    openPalettePanel(ui->btnColor2);
}

void PageHandset::on_btnRibEdit_clicked()
{
    if (!currentManager)
        return;
    EffectPanel::showEditor(ui);
    if (takesEffects()) {
        // Showing ribEditLayout does more than reveal it: the palette slots below test it to
        // decide whether a colour goes to the gradient slider. Snake is the one effect here that
        // also gets the width.
        if (chosenMode1 == Wheel || chosenMode1 == ColorShift || chosenMode1 == MusicalRhythm)
            ui->ribEditLayout->show();
        else if (chosenMode1 == Snake)
            setShown({ui->labWidth, ui->sliderLayout3, ui->ribEditLayout}, true);
    }
    const LightZone &zone = currentManager->currentConfig.light;
    // The centre starts from the saved profile each time the gradient editor opens.
    centerX = zone.centerX;
    centerY = zone.centerY;
    // The keyboard page's user gradient: both pages edit the same one.
    EffectPanel::openGradientEditor(ui, QStringLiteral("keyboard"), currentManager->device.model,
                                    colorFromHex(zone.rgb), chosenMode1);
}

void PageHandset::on_palette1_colorChanged(QColor color)
{
    // isVisibleTo asks about the layout relative to this page, so the answer does not depend on
    // the page itself being on screen.
    if (ui->ribEditLayout->isVisibleTo(this))
        ui->ribbonSlider->setCurrentColor(color);
}

void PageHandset::on_palette1_ribbonChanged(QList<RibbonItem> list)
{
    if (ui->ribEditLayout->isVisibleTo(this))
        ui->ribbonSlider->setRibbonList(list);
}

// Returns from the colour editor to the effect's options. It discards nothing itself, so OK can
// call it first and still read the palette and slider afterwards.
void PageHandset::closePalettePanel()
{
    ui->itemLayout2_1->show();
    ui->itemLayout2_2->hide();
    ui->btnCenter->setChecked(false);
    ui->itemBtnLayout2->show();
}

// Takes the edited colour or gradient into the page's widgets and working copies. The profile is
// not changed until Save.
void PageHandset::on_palette1_btnOk_clicked()
{
    closePalettePanel();
    if (!takesEffects())
        return;
    const QString colour = WidgetStyle::colorButtonStyle(ui->palette1->color());
    if (chosenMode1 == Static) {
        ui->btnStaticColor->setStyleSheet(colour);
    } else if (chosenMode1 == Breath) {
        (editingColor1 ? ui->btnColor1 : ui->btnColor2)->setStyleSheet(colour);
        // Built from both buttons although one was edited, so the other colour is kept and the
        // order stays the one that the split at six digits expects.
        mainZoneRgbhx = SettingsXml::colorToHex(buttonColor(ui->btnColor1))
                        + SettingsXml::colorToHex(buttonColor(ui->btnColor2));
    } else {
        mainZoneRibbon = ui->ribbonSlider->ribbonList();
        ui->colorRibbon->setRibbonList(mainZoneRibbon);
        // A failed write is reported, but the gradient stays on the strip and can still be saved
        // to the headset.
        if (!ui->palette1->saveRibbon(mainZoneRibbon, QStringLiteral("keyboard")))
            PageManagers::showSaveFailure(this);
    }
    enableLightButtons(true);
}

void PageHandset::on_palette1_btnCancel_clicked()
{
    closePalettePanel();
}

// ---- save and cancel ----------------------------------------------------------------

void PageHandset::on_btnLightSave_clicked()
{
    // Also covers the case of no headset, so currentManager can be used below.
    if (!takesEffects())
        return;
    LightZone zone;
    zone.mode = chosenMode1;
    // The width, centre, key lights and colour pair are written for each mode, whether or not the
    // effect shows them.
    zone.width = ui->sliderWidth->value();
    zone.centerX = centerX;
    zone.centerY = centerY;
    zone.rgbhx = mainZoneRgbhx;
    zone.keyLights = keyLights;
    zone.ribbon = mainZoneRibbon;
    const unsigned options = optionsOf(chosenMode1);
    if (options & Rotation) {
        // If neither button is checked the direction keeps the record's default.
        if (ui->radioDirection7->isChecked())
            zone.direction = 0;
        if (ui->radioDirection8->isChecked())
            zone.direction = 1;
    }
    // Replaces the ribbon set above. A newly clicked effect puts its default gradient on the strip
    // but not in mainZoneRibbon, so the strip holds what the user sees.
    if (options & Gradient)
        zone.ribbon = ui->colorRibbon->ribbonList();
    if (options & Brightness)
        zone.brightness = ui->sliderBrightness->value();
    if (options & Speed)
        zone.speed = ui->sliderSpeed->value();
    if (options & StaticColour)
        zone.rgb = SettingsXml::colorToHex(buttonColor(ui->btnStaticColor));
    // The capture has to run before the headset is switched to host-driven lighting.
    if (chosenMode1 == MusicalRhythm)
        emit soundLinkage();
    currentManager->setLight(zone);
    enableLightButtons(false);
}

// Copies the profile's values over the working ones, then goes back to the saved effect's row so
// that its options are shown again.
void PageHandset::on_btnLightCancel_clicked()
{
    if (!currentManager)
        return;
    const LightZone &zone = currentManager->currentConfig.light;
    mainZoneRgbhx = zone.rgbhx;
    centerX = zone.centerX;
    centerY = zone.centerY;
    mainZoneRibbon = zone.ribbon;
    keyLights = zone.keyLights;
    const int row = savedEffectRow();
    PageLists::clickRow(ui->listView1, zoneModel1, row, true);
    // Has to come last, since a click on an effect row ends by enabling both buttons.
    enableLightButtons(false);
}

// ---- light power and the kinds of lighting ---------------------------------------------

void PageHandset::on_lightPower_clicked(bool checked)
{
    if (!currentManager)
        return;
    currentManager->setLightPower(checked);
    ui->btnLightDefault->setEnabled(checked);
    ui->btnLightLumera->setEnabled(checked);
    if (checked) {
        // Power coming back shows the list of whichever mode button is checked, by the same rule
        // as loadLighting.
        ui->leftLayout2->setVisible(ui->btnLightDefault->isChecked());
        ui->leftLayout3->setVisible(ui->btnLightLumera->isChecked());
    } else {
        ui->leftLayout2->hide();
        ui->leftLayout3->hide();
        // An open colour editor is closed along with the lists, so the effect options are in front
        // when the light comes back.
        closePalettePanel();
    }
}

void PageHandset::on_btnLightDefault_clicked()
{
    if (!currentManager)
        return;
    currentManager->setLumeraMode(false);
    emit lumeraPowerChanged(currentManager->device.name, false);
    ui->leftLayout2->show();
    ui->leftLayout3->hide();
    // Goes back to the effect the profile holds; one that was chosen but not saved is not kept.
    const int row = savedEffectRow();
    PageLists::clickRow(ui->listView1, zoneModel1, row, false);
}

void PageHandset::on_btnLightLumera_clicked()
{
    // With no headset the panels still change over; only the command and the signal are left out.
    if (currentManager) {
        currentManager->setLumeraMode(true);
        emit lumeraPowerChanged(currentManager->device.name, true);
    }
    ui->leftLayout2->hide();
    ui->leftLayout3->show();
    // The colour editor belongs to the normal effects, so it does not stay open behind the other
    // list.
    closePalettePanel();
}

// ---- the lighting editor's modes ----------------------------------------------------

void PageHandset::on_listViewN_clicked(const QModelIndex &index)
{
    const int row = index.row();
    PageLists::markLumeraRow(ui->listViewN, lumeraModel, row);
    // The page marks the row and passes its number on; nothing is sent to the headset from here.
    emit lumeraIndexChanged(row);
}

void PageHandset::on_btnEditLumera_clicked()
{
    emit lumeraEdit();
}
