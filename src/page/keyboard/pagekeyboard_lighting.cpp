// The lighting zones, their effects, save and cancel on the keyboard page.
//
// Nothing reaches the keyboard while the user edits: the lists, the option
// widgets and the page's pending members hold the choice of the zone whose
// button is checked until Save hands a whole zone record to the manager. The
// light power and the normal/editor switch act at once.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include "core/global.h"
#include "core/settingsxml.h"
#include "manager/dkmanager.h"
#include "page/effectpanel.h"
#include "page/pagelists.h"
#include "page/pagemanagers.h"
#include "widget/item/featureitem.h"
#include "widget/widgetstyle.h"

#include <QButtonGroup>
#include <QDebug>
#include <QRadioButton>
#include <QStandardItemModel>

#include <iterator>

namespace {

// Mode numbers of the light-mode table.
enum Mode {
    // These numbers are what a zone's mode field holds and what the show and save tables switch
    // on, so renumbering one would make saved profiles select another effect. Lists whose rows are
    // not these numbers, such as those of classes 2 and 5, have their own tables below.
    Wheel = 0,
    Wave = 1,
    ColorShift = 2,
    Breath = 3,
    Twinkle = 4,
    Reactive = 5,
    Laser = 6,
    Ripple = 7,
    Snake = 8,
    TypingSpeed = 9,
    Custom = 10,
    MusicalRhythm = 11,
    Chroma = 12,
    AudioMeter = 13,
    Static = 17,
};

// Option groups an effect shows, and the fields Save sets.
enum Option : unsigned {
    // The bits are combined freely in one unsigned value. Laser, for instance, carries
    // SpreadGather, Gradient, Brightness and Speed, and showOptions() turns each bit into its
    // group of widgets.
    LeftRight = 1u << 0,     // directionLayout1
    UpDown = 1u << 1,        // directionLayout2
    SpreadGather = 1u << 2,  // directionLayout3
    Rotation = 1u << 3,      // directionLayout4
    Gradient = 1u << 4,
    TwoColours = 1u << 5,
    StaticColour = 1u << 6,
    Brightness = 1u << 7,
    Speed = 1u << 8,
    ChromaPicture = 1u << 9,
    // showOptions() does not act on this bit. The show methods test it themselves, because
    // painting also needs the palette and the pending key colours set up.
    PaintPanel = 1u << 10,
};
constexpr unsigned AllWaveDirections = LeftRight | UpDown | SpreadGather;
// A mask for asking whether an effect has any direction at all, which decides whether the
// direction label and the box around the radio rows appear.
constexpr unsigned Directions = AllWaveDirections | Rotation;

// How the direction radios are read and checked. Rotation, Spread and UpDown
// are two radios giving 0 and 1; Wave uses six radios; the side light's Wave
// has only up (5) and down (4).
enum class Radios { None, Rotation, Spread, UpDown, Wave, SideWave, Colours };

// One type serves two kinds of table. In the ...Effect functions it says which widgets to show and
// which radio to check; in the ...Fields functions it says which zone fields readOptions() writes
// and how the direction is read. The two tables of a list are separate, so a new effect needs an
// entry in both.
struct Effect
{
    // The defaults make an empty Effect show nothing and save nothing beyond the fields the caller
    // sets, which is what the tables return for a row or mode they do not know.
    unsigned options = 0;
    Radios radios = Radios::None;
};

// The main zone's fixed and device lists by mode (list kinds 1 and 2).
Effect mainZoneEffect(int mode, bool deviceList)
{
    switch (mode) {
    case Wheel:
        return {Rotation | Gradient | Brightness | Speed, Radios::Rotation};
    case Wave:
        return {AllWaveDirections | Gradient | Brightness | Speed, Radios::Wave};
    case ColorShift:
    case Twinkle:
    case Reactive:
        return {Gradient | Brightness | Speed};
    case Breath:
        // Radios::Colours concerns the two colour radios, not a direction, so no direction row is
        // requested along with it.
        return {TwoColours | Brightness | Speed, Radios::Colours};
    case Laser:
    case Ripple:
        return {SpreadGather | Gradient | Brightness | Speed, Radios::Spread};
    case Snake:
        return deviceList ? Effect() : Effect{Rotation | Gradient | Brightness | Speed, Radios::Rotation};
    case TypingSpeed:
        // Speed is left out on purpose of the table: this effect has neither the slider here nor
        // the field in mainZoneFields().
        return {UpDown | Gradient | Brightness, Radios::UpDown};
    case Custom:
        return {Brightness | PaintPanel};
    case MusicalRhythm:
        return {Gradient};
    case Chroma:
        return {ChromaPicture};
    default:
        return {};
    }
}

// Model class 5's list: its rows are its modes, Static first.
Effect model5Effect(int row)
{
    // These rows are not Mode numbers: row 1 behaves as Wheel does and row 2 as Wave does, one
    // higher than in the enum. Row 10 does coincide with Custom. No row asks for a colour or
    // gradient group.
    switch (row) {
    case 0:
        return {Brightness};
    case 1:
    case 8:
        return {Rotation | Brightness | Speed, Radios::Rotation};
    case 2:
        return {AllWaveDirections | Brightness | Speed, Radios::Wave};
    case 3:
    case 4:
    case 5:
        return {Brightness | Speed};
    case 6:
    case 7:
        return {SpreadGather | Brightness | Speed, Radios::Spread};
    case 9:
        return {UpDown | Brightness, Radios::UpDown};
    case 10:
        return {Brightness | PaintPanel};
    default:
        return {};
    }
}

// Model class 2's list: Wheel, Wave, Color shift, Breath, Twinkle, Reactive, Ripple, Custom.
Effect model2Effect(int row)
{
    switch (row) {
    case 0:
        return {Rotation | Brightness | Speed, Radios::Rotation};
    case 1:
        return {AllWaveDirections | Brightness | Speed, Radios::Wave};
    case 3:
        return {Brightness | Speed, Radios::Colours};
    case 2:
    case 4:
    case 5:
        return {Brightness | Speed};
    case 6:
        return {SpreadGather | Brightness | Speed, Radios::Spread};
    // The custom row asks for brightness alone. Its palette is a different widget, which
    // showModel2Effect() shows itself, so PaintPanel is not used here.
    case 7:
        return {Brightness};
    default:
        return {};
    }
}

// Model class 4's light edge: Wave, Breath, Color shift, Snake, Twinkle,
// Collision; each row's default gradient is that of a fixed mode.
Effect edgeEffect(int row)
{
    // Rows here are stored directly as the second zone's mode. They are not Mode numbers: row 0 is
    // Wave, while Mode 0 is Wheel, so on_btnRibEdit_clicked() translates them before it configures
    // the gradient preview.
    switch (row) {
    case 0:
    case 3:
        return {Rotation | Gradient | Brightness | Speed, Radios::Rotation};
    case 1:
        return {TwoColours | Brightness | Speed, Radios::Colours};
    case 2:
    case 4:
    case 5:
        return {Gradient | Brightness | Speed};
    default:
        return {};
    }
}
// Indexed by the edge list's row; the value is an entry of defRibbonKeyboard. Row 3 (Snake) gives
// entry 8, and row 5 (Collision) shares it. The array must grow with the list, since rows past its
// end get no default gradient.
constexpr int EdgeDefaultGradient[] = {1, 3, 2, 8, 4, 8};

// Model class 10's side light, by mode.
Effect sideEffect(int mode)
{
    switch (mode) {
    case Wave:
        // Wave and Snake show the same two radios but store different codes: the first radio means
        // 5 for Wave and 0 for Snake. Hence SideWave here and UpDown there.
        return {UpDown | Gradient | Brightness | Speed, Radios::SideWave};
    case ColorShift:
        return {Gradient | Brightness | Speed};
    case Breath:
        return {TwoColours | Brightness | Speed, Radios::Colours};
    case Snake:
        return {UpDown | Gradient | Brightness | Speed, Radios::UpDown};
    case TypingSpeed:
        return {UpDown | Gradient | Brightness, Radios::UpDown};
    case AudioMeter:
        return {Gradient};
    default:
        return {};
    }
}

// Model class 10's light edge, by mode.
Effect thirdZoneEffect(int mode)
{
    switch (mode) {
    case Breath:
        return {TwoColours | Brightness | Speed, Radios::Colours};
    case Static:
        // The single colour is the whole choice for this mode; neither brightness nor speed is
        // shown or saved with it.
        return {StaticColour};
    case ColorShift:
        return {Gradient | Brightness | Speed};
    default:
        return {};
    }
}

// What Save writes besides the mode, by list kind. It differs from what the
// lists show in a few places (a model-10 Snake shows nothing, model 5's
// Typing Speed takes the strip's stops), and the keyboards expect it so.
Effect mainZoneFields(int mode)
{
    switch (mode) {
    case Wheel:
    case Snake:
        return {Gradient | Speed | Brightness, Radios::Rotation};
    case Wave:
        return {Gradient | Speed | Brightness, Radios::Wave};
    case ColorShift:
    case Twinkle:
    case Reactive:
        return {Gradient | Speed | Brightness};
    case Breath:
        // No Radios value is needed for the two-colour effect, because readOptions() takes the
        // type from the colour radios through the TwoColours bit. Radios here governs the
        // direction field alone.
        return {TwoColours | Speed | Brightness};
    case Laser:
    case Ripple:
        return {Gradient | Speed | Brightness, Radios::Spread};
    case TypingSpeed:
        return {Gradient | Brightness, Radios::UpDown};
    case Custom:
        return {Brightness};
    case MusicalRhythm:
        return {Gradient};
    default:
        return {};
    }
}

Effect model5Fields(int row)
{
    // Indexed by row as in model5Effect(). Apart from row 9, no row sets a colour field, so the
    // saved zone keeps the defaults of a new LightZone there.
    switch (row) {
    case 0:
    case 10:
        return {Brightness};
    case 1:
    case 8:
        return {Speed | Brightness, Radios::Rotation};
    case 2:
        return {Speed | Brightness, Radios::Wave};
    case 3:
    case 4:
    case 5:
        return {Speed | Brightness};
    case 6:
    case 7:
        return {Speed | Brightness, Radios::Spread};
    case 9:
        return {Gradient | Brightness, Radios::UpDown};
    default:
        return {};
    }
}

Effect model2Fields(int row)
{
    // No row sets TwoColours, which matters for the type field: mainZoneToSave() fills it from the
    // zone buttons before readOptions() runs, and that bit would let the colour radios overwrite
    // it.
    switch (row) {
    case 0:
        return {Speed | Brightness, Radios::Rotation};
    case 1:
        return {Speed | Brightness, Radios::Wave};
    case 2:
    case 3:
    case 4:
    case 5:
        return {Speed | Brightness};
    case 6:
        return {Speed | Brightness, Radios::Spread};
    case 7:
        return {Brightness};
    default:
        return {};
    }
}

Effect edgeFields(int row)
{
    // Uses the row numbers of edgeEffect(), so the two switches must be kept in step when the edge
    // list changes.
    switch (row) {
    case 0:
    case 3:
        return {Gradient | Speed | Brightness, Radios::Rotation};
    case 1:
        return {TwoColours | Speed | Brightness};
    case 2:
    case 4:
    case 5:
        return {Gradient | Speed | Brightness};
    default:
        return {};
    }
}

Effect sideFields(int mode)
{
    switch (mode) {
    case Wave:
        // The direction is stored as 5 or 4 here, whereas Snake and Typing Speed below store 0 or
        // 1 from the same radios.
        return {Gradient | Speed | Brightness, Radios::SideWave};
    case ColorShift:
        return {Gradient | Speed | Brightness};
    case Breath:
        return {TwoColours | Speed | Brightness};
    case Snake:
        return {Gradient | Speed | Brightness, Radios::UpDown};
    case TypingSpeed:
        return {Gradient | Brightness, Radios::UpDown};
    case AudioMeter:
        return {Gradient};
    default:
        return {};
    }
}

Effect thirdZoneFields(int mode)
{
    // Static's colour is not written by readOptions(); subZoneToSave() looks at the StaticColour
    // bit and reads the button itself.
    switch (mode) {
    case ColorShift:
        return {Gradient | Speed | Brightness};
    case Breath:
        return {TwoColours | Speed | Brightness};
    case Static:
        return {StaticColour};
    default:
        return {};
    }
}

using EffectPanel::buttonColor;
using EffectPanel::setShown;

QList<RibbonItem> defaultGradient(const RibbonTable &table, int entry)
{
    // The gradient is the element at index 1 of the entry. Both steps use value(), which in Qt's
    // containers answers a missing index with a default-made element instead of failing, so the -1
    // passed by showZone2Effect() ends up as an empty list.
    return table.value(entry).value(1);
}

void showOptions(Ui::PageKeyboard *ui, unsigned options)
{
    // Apart from the four direction rows, groups are shown but not hidden here. The list handlers
    // therefore call hideEffectOptions() first; without that, the previous effect's sliders and
    // colours would stay on screen.
    if (options & Directions) {
        ui->labDirection->show();
        ui->itemRadioLayout4->show();
    }
    // The rows are set both ways because they share one container. Wave's mask has the three
    // lowest bits, so rows 1 to 3 appear and row 4 goes; Laser keeps row 3 alone.
    ui->directionLayout1->setVisible(options & LeftRight);
    ui->directionLayout2->setVisible(options & UpDown);
    ui->directionLayout3->setVisible(options & SpreadGather);
    ui->directionLayout4->setVisible(options & Rotation);
    if (options & (Gradient | TwoColours | StaticColour))
        ui->labColor->show();
    if (options & (Gradient | TwoColours))
        ui->itemColorLayout->show();
    if (options & Gradient) {
        ui->colorRibbon->show();
        ui->btnRibEdit->show();
    }
    if (options & TwoColours)
        ui->colorRadioLayout->show();
    if (options & StaticColour)
        ui->staticColorLayout->show();
    if (options & Brightness) {
        ui->labBrightness->show();
        ui->sliderLayout1->show();
    }
    if (options & Speed) {
        ui->labSpeed->show();
        ui->sliderLayout2->show();
    }
    if (options & ChromaPicture)
        ui->itemImageLayout->show();
}

QRadioButton *directionRadio(const Ui::PageKeyboard *ui, int n)
{
    // The order of this array is the numbering used by checkRadio() and readDirection(): entry 0
    // is radio 1.
    QRadioButton *const radios[8] = {ui->radioDirection1, ui->radioDirection2, ui->radioDirection3,
                                     ui->radioDirection4, ui->radioDirection5, ui->radioDirection6,
                                     ui->radioDirection7, ui->radioDirection8};
    // n must be 1 to 8; there is no range check, and 0 would read before the array.
    return radios[n - 1];
}

// Checks an effect's radio: the saved choice when the zone was saved with
// this effect, else the first choice.
void checkRadio(Ui::PageKeyboard *ui, Radios radios, bool saved, int direction, int type)
{
    // setChecked() does not emit clicked(), so checking a radio from here does not run the
    // on_radio..._clicked() slots and does not count as a user's edit.
    auto check = [ui](int n) { directionRadio(ui, n)->setChecked(true); };
    switch (radios) {
    case Radios::None:
        break;
    case Radios::Rotation:
        // A stored direction of 1 with the saved effect checks radio 8. With another effect the
        // stored direction belongs to that other effect, so radio 7 is checked whatever the value.
        check(saved && direction != 0 ? 8 : 7);
        break;
    case Radios::Spread:
        check(saved && direction != 0 ? 6 : 5);
        break;
    case Radios::UpDown:
        check(saved && direction != 0 ? 4 : 3);
        break;
    case Radios::SideWave:
        // Compared with 4 and not with 0, since this effect stores 4 or 5. A stored 5, any other
        // value and an effect that was not saved all give the up radio.
        check(saved && direction == 4 ? 4 : 3);
        break;
    case Radios::Wave: {
        // Stored direction -> radio: 0 right, 1 left, 2 spread, 3 gather, 4 down, others up.
        static const int radioOf[5] = {2, 1, 5, 6, 4};
        // Examples: saved direction 3 checks radio 6, saved direction 5 lies outside the table and
        // checks radio 3, and an unsaved effect checks radio 1. The table is the inverse of
        // codes[] in readDirection(), so change both together or a saved direction comes back as
        // another one.
        check(!saved ? 1 : direction >= 0 && direction <= 4 ? radioOf[direction] : 3);
        break;
    }
    case Radios::Colours:
        (saved && type != 1 ? ui->radioColor2 : ui->radioColor1)->setChecked(true);
        break;
    }
}

// The direction code of the checked radio; `direction` is left alone when
// none of the radios the effect uses is checked.
void readDirection(const Ui::PageKeyboard *ui, Radios radios, int &direction)
{
    auto checked = [ui](int n) { return directionRadio(ui, n)->isChecked(); };
    // Writes through the reference only when one of the two radios is checked, so the caller's
    // starting value serves as the fallback. If both were checked, the first would win.
    auto pair = [&](int zero, int one) {
        if (checked(zero))
            direction = 0;
        else if (checked(one))
            direction = 1;
    };
    switch (radios) {
    case Radios::Rotation:
        pair(7, 8);
        break;
    case Radios::Spread:
        pair(5, 6);
        break;
    case Radios::UpDown:
        pair(3, 4);
        break;
    case Radios::SideWave:
        // Radio 3 is up and radio 4 is down, matching the SideWave case of checkRadio().
        if (checked(3))
            direction = 5;
        else if (checked(4))
            direction = 4;
        break;
    case Radios::Wave: {
        // Radio 1..6 -> stored direction.
        static const int codes[7] = {0, 1, 0, 5, 4, 2, 3};
        // Entry 0 of the table is filler, since radios count from 1. Radio 4, for instance, gives
        // 4 (down) and radio 6 gives 3 (gather).
        for (int n = 1; n <= 6; ++n)
            if (checked(n))
                direction = codes[n];
        break;
    }
    // None and Colours land here: neither has a direction, so the field keeps what the caller put
    // in it.
    default:
        break;
    }
}

// The two colours of the colour buttons as "rrggbbrrggbb".
QString twoColourText(Ui::PageKeyboard *ui)
{
    // The order matters: styleColourButtons() cuts the text again at six characters, the first
    // half for btnColor1 and the second for btnColor2.
    return SettingsXml::colorToHex(buttonColor(ui->btnColor1)) + SettingsXml::colorToHex(buttonColor(ui->btnColor2));
}

void styleColourButtons(Ui::PageKeyboard *ui, const QString &rgbhx)
{
    // The buttons hold the pending colours themselves, and twoColourText() reads them back at save
    // time. The text "ff000000ff00" makes the first button red and the second green.
    ui->btnColor1->setStyleSheet(WidgetStyle::colorButtonStyle(colorFromHex(rgbhx.left(6))));
    ui->btnColor2->setStyleSheet(WidgetStyle::colorButtonStyle(colorFromHex(rgbhx.mid(6, 6))));
}

// Fills the fields an effect sets from the option widgets.
template <typename Zone>
void readOptions(Ui::PageKeyboard *ui, const Effect &fields, Zone &zone)
{
    // Works for LightZone and LightSubZone, which share the field names used here. Fields whose
    // bit is not set stay untouched, so callers put their fallbacks in first and call this
    // afterwards; the widgets' values then replace them.
    readDirection(ui, fields.radios, zone.direction);
    if (fields.options & Gradient)
        zone.ribbon = ui->colorRibbon->ribbonList();
    if (fields.options & TwoColours) {
        // The same coding as in checkRadio(): type 1 is the first radio, 0 the second. With
        // neither checked the type stays as it was.
        if (ui->radioColor1->isChecked())
            zone.type = 1;
        else if (ui->radioColor2->isChecked())
            zone.type = 0;
        zone.rgbhx = twoColourText(ui);
    }
    if (fields.options & Speed)
        zone.speed = ui->sliderSpeed->value();
    if (fields.options & Brightness)
        zone.brightness = ui->sliderBrightness->value();
}


} // namespace

// ---- showing a zone and its effect ------------------------------------------

void PageKeyboard::setLightButtonsEnabled(bool enabled)
{
    // Both buttons go together and stand for "there is something to save or drop". Edits and row
    // clicks enable them, while Save and Cancel disable them as their last step.
    ui->btnLightCancel->setEnabled(enabled);
    ui->btnLightSave->setEnabled(enabled);
}

void PageKeyboard::hideEffectOptions()
{
    // All three choices are cleared whichever list was clicked, so this must run before the show
    // method that records the new one. It also ends key painting, which depends on chosenMode1
    // being Custom.
    chosenMode1 = 0;
    chosenMode2 = 0;
    chosenMode3 = 0;
    EffectPanel::hideOptions(ui);
    setLightButtonsEnabled(false);
    ui->btnLightErase->hide();
    // Keys can be picked in the custom effect alone; its show method turns this on again after
    // this reset.
    ui->device->setKeysCheckable(false);
    ui->device->setMultiSelect(false);
}

int PageKeyboard::rowOfMode(int zone, int mode) const
{
    if (!currentManager)
        return -1;
    const Device &device = currentManager->device;
    // For the other classes a list row is itself the stored mode, so no lookup is needed. Class 10
    // has lists supplied by the device, where the row is just a position.
    if (device.model != 10)
        return mode;
    const QList<int> &modes = zone == 1 ? device.list1 : zone == 2 ? device.list2 : device.list3;
    // With a list of 1, 2, 3 a saved mode 3 gives row 2. A mode the device does not list gives -1.
    return modes.indexOf(mode);
}

void PageKeyboard::clickEffectRow(int zone, int row)
{
    // Any zone other than 1 or 2 means the third, in this choice and the next, so the view and its
    // model stay a matching pair.
    QListView *view = zone == 1 ? ui->listView1 : zone == 2 ? ui->listView2 : ui->listView3;
    QStandardItemModel *model = zone == 1 ? zoneModel1 : zone == 2 ? zoneModel2 : zoneModel3;
    PageLists::clickRow(view, model, row, true);
}

int PageKeyboard::effectRow(const QListView *view, int savedMode) const
{
    // The fallback is valid because this is used for lists whose rows are their modes. Class 10
    // uses the chosenMode members instead.
    const int row = view->currentIndex().row();
    return row >= 0 ? row : savedMode;
}


void PageKeyboard::on_listView1_clicked(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0)
        return;
    EffectPanel::markEffectRow(ui, ui->listView1, row);
    // Must come before the show methods: it clears the chosen modes, hides the old options and
    // disables Save, all of which those methods then set for the new row.
    hideEffectOptions();
    if (!currentManager)
        return;
    // Classes 3 and 4 use the fixed list, where the row is the mode (kind 1); class 10 looks the
    // mode up in its device list (kind 2). For a class not named here the options stay hidden and
    // Save stays disabled.
    switch (currentManager->device.model) {
    case 2:
        showModel2Effect(row);
        break;
    case 3:
    case 4:
        showMainZoneEffect(1, row);
        break;
    case 5:
        showModel5Effect(row);
        break;
    case 10:
        showMainZoneEffect(2, row);
        break;
    default:
        break;
    }
}

void PageKeyboard::on_listView2_clicked(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0)
        return;
    EffectPanel::markEffectRow(ui, ui->listView2, row);
    hideEffectOptions();
    if (!currentManager)
        return;
    // Class 10 translates the row through the device's second list, while class 4 uses the row as
    // it is.
    if (currentManager->device.model == 10)
        showModel10Zone2Effect(row);
    else if (currentManager->device.model == 4)
        showZone2Effect(row);
}

void PageKeyboard::on_listView3_clicked(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0)
        return;
    EffectPanel::markEffectRow(ui, ui->listView3, row);
    hideEffectOptions();
    if (!currentManager)
        return;
    // No class is tested here. The lookup in the device's third list decides, and a row without a
    // mode leaves the options hidden.
    showZone3Effect(row);
}


void PageKeyboard::showPaintPanel()
{
    ui->itemLayout2_2->show();
    ui->itemBtnLayout2->show();
    ui->btnLightErase->show();
    // Hiding the gradient row does more than tidy up: on_palette1_colorChanged() checks whether
    // that row is shown to decide if a colour goes to a gradient stop or to the checked keys.
    setShown({ui->labWidth, ui->sliderLayout3, ui->ribEditLayout, ui->centerBtnLayout}, false);
}

void PageKeyboard::showMainZoneEffect(int kind, int row)
{
    const Device &device = currentManager->device;
    const LightZone &zone = currentManager->currentConfig.light;
    // For kind 1 the row is the mode. For kind 2 the lookup below replaces it, and a failed lookup
    // leaves before anything is shown or Save is enabled.
    int mode = row;
    if (kind == 2) {
        if (!PageLists::modeAt(device.list1, row, mode)) {
            ui->device->showEditedMarks(false);
            return;
        }
        // Kept because Save, the gradient editor and the palette's OK need the mode itself, which
        // for class 10 cannot be told from the row.
        chosenMode1 = mode;
    }
    // Direction, type and gradient belong to the effect they were saved with. For another effect
    // they are ignored in favour of its first radio and default gradient; brightness and speed
    // further down carry over to any effect.
    const bool saved = zone.mode == mode;
    const Effect effect = mainZoneEffect(mode, kind == 2);
    showOptions(ui, effect.options);
    checkRadio(ui, effect.radios, saved, zone.direction, zone.type);
    if (effect.options & PaintPanel) {
        showPaintPanel();
        ui->palette1->setDeviceType(device.model);
        ui->palette1->setColor(colorFromHex(zone.rgb));
        ui->palette1->setRibbonsVisible(false);
        ui->palette1->setButtonsVisible(false);
        // Hands over the page's pending key colours, not the saved ones, so painting that has not
        // been saved survives a change of effect and back.
        ui->device->setKeyLightList(keyLights);
    }

    // The fixed lists restyle the colour buttons for any mode; a device list does so just for
    // Breath, the one mode there that shows them.
    if (kind == 1 || mode == Breath) {
        styleColourButtons(ui, zone.rgbhx);
    }
    // The default tables are looked up by row, for both kinds.
    ui->colorRibbon->setRibbonList(
        saved ? zone.ribbon : defaultGradient(kind == 1 ? defRibbonKeyboard : defRibbonList, row));
    ui->sliderBrightness->setValue(zone.brightness);
    ui->sliderSpeed->setValue(zone.speed);
    // The sliders emit valueChanged() just when their value really changes, so the buttons are
    // enabled explicitly and do not depend on the two calls above.
    setLightButtonsEnabled(true);
    ui->device->showColorWindow(false);
    const bool custom = mode == Custom;
    // For the fixed lists this is the one case that records a mode; on_palette1_colorChanged()
    // needs it before it will paint keys.
    if (custom)
        chosenMode1 = Custom;
    ui->device->setKeysCheckable(custom);
    ui->device->setMultiSelect(custom);
    ui->device->showEditedMarks(false);
}

void PageKeyboard::showModel5Effect(int row)
{
    const Device &device = currentManager->device;
    const LightZone &zone = currentManager->currentConfig.light;
    const Effect effect = model5Effect(row);
    showOptions(ui, effect.options);
    // The row is compared with the stored mode directly, as this class saves its rows as modes.
    checkRadio(ui, effect.radios, zone.mode == row, zone.direction, zone.type);
    if (effect.options & PaintPanel) {
        showPaintPanel();
        ui->palette1->setDeviceType(device.model);
        ui->palette1->setColorMode(device.edition2);
        ui->palette1->setColor(colorFromHex(zone.rgb));
        ui->palette1->setRibbonsVisible(false);
        ui->palette1->setButtonsVisible(false);
        ui->device->setKeyLightList(keyLights);
    }
    ui->sliderBrightness->setValue(zone.brightness);
    ui->sliderSpeed->setValue(zone.speed);
    setLightButtonsEnabled(true);
    ui->device->showColorWindow(false);
    // The row number happens to equal Custom here, unlike class 2, where the custom row is 7.
    const bool custom = row == 10;
    if (custom)
        chosenMode1 = Custom;
    ui->device->setKeysCheckable(custom);
    ui->device->setMultiSelect(custom);
    ui->device->showEditedMarks(false);
}

void PageKeyboard::showModel2Effect(int row)
{
    const LightZone &zone = currentManager->currentConfig.light;
    // The separate palette is visible in two cases: while the second button is checked, or,
    // further down, for the custom row. Hiding it first covers a move away from the custom row.
    ui->palette2->hide();
    if (ui->btnLight2->isChecked())
        ui->palette2->show();
    const Effect effect = model2Effect(row);
    showOptions(ui, effect.options);
    checkRadio(ui, effect.radios, zone.mode == row, zone.direction, zone.type);
    const bool custom = row == 7;
    if (custom) {
        ui->btnLightErase->show();
        ui->palette2->show();
        ui->device->setKeyLightList(keyLights);
    }
    ui->sliderBrightness->setValue(zone.brightness);
    ui->sliderSpeed->setValue(zone.speed);
    setLightButtonsEnabled(true);
    ui->device->showColorWindow(false);
    // Records the Mode number 10 although the row is 7. It marks key painting as active; Save
    // takes the mode from the row, so 7 is what gets stored.
    if (custom)
        chosenMode1 = Custom;
    ui->device->setKeysCheckable(custom);
    ui->device->setMultiSelect(custom);
    ui->device->showEditedMarks(false);
}

void PageKeyboard::showZone2Effect(int row)
{
    const LightSubZone &zone = currentManager->currentConfig.light2;
    const bool saved = zone.mode == row;
    const Effect effect = edgeEffect(row);
    showOptions(ui, effect.options);
    checkRadio(ui, effect.radios, saved, zone.direction, zone.type);
    styleColourButtons(ui, zone.rgbhx);
    // The range check protects the array from a row beyond it. Row 3 gives entry 8; anything
    // outside 0 to 5 gives -1 and with it no default gradient.
    const int defaultEntry = row >= 0 && row < int(std::size(EdgeDefaultGradient)) ? EdgeDefaultGradient[row] : -1;
    ui->colorRibbon->setRibbonList(saved ? zone.ribbon : defaultGradient(defRibbonKeyboard, defaultEntry));
    ui->sliderBrightness->setValue(zone.brightness);
    ui->sliderSpeed->setValue(zone.speed);
    setLightButtonsEnabled(true);
    ui->device->showColorWindow(false);
}

void PageKeyboard::showModel10Zone2Effect(int row)
{
    // The lookup writes chosenMode2 directly, and Save later sends that value. When it fails, the
    // options hidden by the list handler stay hidden.
    if (!PageLists::modeAt(currentManager->device.list2, row, chosenMode2))
        return;
    const LightSubZone &zone = currentManager->currentConfig.light2;
    const bool saved = zone.mode == chosenMode2;
    const Effect effect = sideEffect(chosenMode2);
    showOptions(ui, effect.options);
    checkRadio(ui, effect.radios, saved, zone.direction, zone.type);
    if (chosenMode2 == Breath) {
        styleColourButtons(ui, zone.rgbhx);
    }
    // An effect that was not saved starts with entry 0 of the default table whatever its mode,
    // unlike the main zone, which looks up by row.
    ui->colorRibbon->setRibbonList(saved ? zone.ribbon : defaultGradient(defRibbonList, 0));
    ui->sliderBrightness->setValue(zone.brightness);
    ui->sliderSpeed->setValue(zone.speed);
    setLightButtonsEnabled(true);
    ui->device->showColorWindow(false);
}

void PageKeyboard::showZone3Effect(int row)
{
    if (!PageLists::modeAt(currentManager->device.list3, row, chosenMode3))
        return;
    const LightSubZone &zone = currentManager->currentConfig.light3;
    const bool saved = zone.mode == chosenMode3;
    const Effect effect = thirdZoneEffect(chosenMode3);
    showOptions(ui, effect.options);
    checkRadio(ui, effect.radios, saved, zone.direction, zone.type);
    if (chosenMode3 == Breath) {
        styleColourButtons(ui, zone.rgbhx);
    } else if (chosenMode3 == Static) {
        // The single colour is kept in rgb, apart from the pair in rgbhx that Breath uses. Save
        // reads it back from this button.
        ui->btnStaticColor->setStyleSheet(WidgetStyle::colorButtonStyle(colorFromHex(zone.rgb)));
    }
    ui->colorRibbon->setRibbonList(saved ? zone.ribbon : defaultGradient(defRibbonList, 0));
    ui->sliderBrightness->setValue(zone.brightness);
    ui->sliderSpeed->setValue(zone.speed);
    setLightButtonsEnabled(true);
    ui->device->showColorWindow(false);
}

// ---- zones --------------------------------------------------------------------

void PageKeyboard::setZoneTabSheets(int selected)
{
    // The sheets are joined from fragments: this one opens the normal block, the "checked"
    // fragment closes it and opens the :checked block, and a final brace ends that. What stands
    // before "checked" therefore styles the unselected button, and what stands after it the
    // selected one.
    const QString plain = QStringLiteral("QPushButton{background-color:rgb(26,26,26);color:rgb(204,204,204);border:none;");
    const QString edge = QStringLiteral("QPushButton{background-color:rgb(40,40,40);color:rgb(204,204,204);border:none;");
    const QString checked = QStringLiteral("}QPushButton:checked{background-color:rgb(15,15,15);color:rgb(255,90,50);");
    const QString toRight = QStringLiteral("text-align:right;padding-right:%2px;");
    const QString toLeft = QStringLiteral("text-align:left;padding-left:%2px;");
    const QString right = QStringLiteral("border-bottom-right-radius:%1px;");
    const QString left = QStringLiteral("border-bottom-left-radius:%1px;");
    QString sheets[3];
    switch (selected) {
    case 1:
        sheets[0] = plain + checked + right + QLatin1Char('}');
        sheets[1] = plain + toRight + checked + left + QLatin1Char('}');
        sheets[2] = edge + right + toRight + checked + left + right + QLatin1Char('}');
        break;
    case 2:
        sheets[0] = plain + toLeft + checked + right + QLatin1Char('}');
        sheets[1] = plain + checked + left + QLatin1Char('}');
        sheets[2] = edge + left + toLeft + checked + left + right + QLatin1Char('}');
        break;
    // Stands for the third button, and for any other number.
    default:
        sheets[0] = plain + toLeft + checked + right + QLatin1Char('}');
        sheets[1] = plain + toRight + checked + left + QLatin1Char('}');
        sheets[2] = plain + checked + left + right + QLatin1Char('}');
        break;
    }
    const double radius = 8 * scaleFactor;
    const double padding = 6 * scaleFactor;
    QPushButton *buttons[3] = {ui->btnLight1, ui->btnLight2, ui->btnLight3};
    for (int i = 0; i < 3; ++i) {
        // Replacing text copes with a sheet that lacks a marker, as the selected button's sheet
        // has no %2, where QString::arg() would print a warning. With a scale factor of 1.5 the
        // radius becomes 12 px and the padding 9 px.
        QString sheet = sheets[i];
        sheet.replace(QLatin1String("%1"), QString::number(radius, 'g', 6));
        sheet.replace(QLatin1String("%2"), QString::number(padding, 'g', 6));
        buttons[i]->setStyleSheet(sheet);
    }
}

void PageKeyboard::on_btnLight1_clicked()
{
    // The three buttons are kept exclusive by hand. Their state is set before anything else
    // because the show and save methods ask it which zone is being edited.
    ui->btnLight1->setChecked(true);
    ui->btnLight2->setChecked(false);
    ui->btnLight3->setChecked(false);
    if (!currentManager)
        return;
    const int model = currentManager->device.model;
    const LightZone &zone = currentManager->currentConfig.light;
    // For class 2 the two buttons pick a colour type and not a zone: the list stays as it is, and
    // the checked button becomes the type field on Save. The palette is needed here just for the
    // custom mode, row 7.
    if (model == 2) {
        ui->palette2->setVisible(zone.mode == 7);
        setLightButtonsEnabled(true);
        return;
    }
    if (model != 3 && model != 4 && model != 10)
        return;
    if (model == 10) {
        // Each lower() sends its button to the very bottom, so the stack ends, from the bottom, as
        // second, third, first, with the selected button on top.
        ui->btnLight1->raise();
        ui->btnLight3->lower();
        ui->btnLight2->lower();
        setZoneTabSheets(1);
    }
    // Despite their names these two members hold the pending colours and gradient of whichever
    // zone is being edited. Loading them from the saved zone drops unsaved edits of the zone just
    // left.
    mainZoneRgbhx = zone.rgbhx;
    mainZoneRibbon = zone.ribbon;
    ui->checkBoxLayout->hide();
    ui->listView1->show();
    ui->listView2->hide();
    ui->listView3->hide();
    // Clicking the saved mode's row refills all option widgets, so this comes after the list has
    // been shown.
    clickEffectRow(1, rowOfMode(1, zone.mode));
}

void PageKeyboard::on_btnLight2_clicked()
{
    ui->btnLight1->setChecked(false);
    ui->btnLight2->setChecked(true);
    ui->btnLight3->setChecked(false);
    if (!currentManager)
        return;
    const int model = currentManager->device.model;
    // For class 2 this button means the palette's own colour, so the palette shows for any effect.
    if (model == 2) {
        ui->palette2->show();
        setLightButtonsEnabled(true);
        return;
    }
    if (model != 4 && model != 10)
        return;
    if (model == 10) {
        ui->btnLight2->raise();
        ui->btnLight3->lower();
        ui->btnLight1->lower();
        setZoneTabSheets(2);
    }
    const LightSubZone &zone = currentManager->currentConfig.light2;
    mainZoneRgbhx = zone.rgbhx;
    mainZoneRibbon = zone.ribbon;
    ui->checkBoxLayout->show();
    ui->listView1->hide();
    // A linkage of 0 is the checked box. The zone then has no effect of its own to choose, so the
    // lists and option panels are hidden; any other value shows the second list at its saved mode.
    if (zone.linkage != 0) {
        ui->checkBox->setChecked(false);
        ui->itemBtnLayout2->setContentsMargins(scaledMargins(24, 12, 24, 0));
        ui->listView2->show();
        clickEffectRow(2, rowOfMode(2, zone.mode));
        ui->listView3->hide();
    } else {
        ui->checkBox->setChecked(true);
        ui->itemBtnLayout2->setContentsMargins(scaledMargins(24, 63, 24, 0));
        setShown({ui->listView2, ui->listView3, ui->itemLayout2_1, ui->itemLayout2_2}, false);
    }
    // Needed for the checked-box branch, where no row is clicked and so no show method has enabled
    // the buttons.
    setLightButtonsEnabled(true);
}

void PageKeyboard::on_btnLight3_clicked()
{
    // The appearance changes even without a keyboard, as the manager is checked further down. No
    // class is checked at all, so the caller's layout decides when this button can be reached.
    ui->btnLight3->raise();
    ui->btnLight1->lower();
    ui->btnLight2->lower();
    setZoneTabSheets(3);
    ui->btnLight1->setChecked(false);
    ui->btnLight2->setChecked(false);
    ui->btnLight3->setChecked(true);
    if (!currentManager)
        return;
    const LightSubZone &zone = currentManager->currentConfig.light3;
    mainZoneRgbhx = zone.rgbhx;
    mainZoneRibbon = zone.ribbon;
    ui->checkBoxLayout->hide();
    ui->itemBtnLayout2->setContentsMargins(scaledMargins(24, 63, 24, 0));
    ui->listView1->hide();
    ui->listView2->hide();
    ui->listView3->show();
    clickEffectRow(3, rowOfMode(3, zone.mode));
    setLightButtonsEnabled(true);
}

void PageKeyboard::on_checkBox_clicked(bool checked)
{
    if (!currentManager)
        return;
    const int model = currentManager->device.model;
    if (model != 4 && model != 10)
        return;
    // Both branches repeat the layouts of on_btnLight2_clicked() for linkage 0 and 1. Nothing is
    // stored yet: subZoneToSave() turns the box into the linkage field.
    if (checked) {
        ui->itemBtnLayout2->setContentsMargins(scaledMargins(24, 63, 24, 0));
        setShown({ui->listView2, ui->listView3, ui->itemLayout2_1, ui->itemLayout2_2}, false);
    } else {
        ui->itemBtnLayout2->setContentsMargins(scaledMargins(24, 12, 24, 0));
        ui->listView2->show();
        // Returns to the saved effect and not to the row that was selected before the box was
        // checked.
        clickEffectRow(2, rowOfMode(2, currentManager->currentConfig.light2.mode));
        ui->listView3->hide();
    }
    setLightButtonsEnabled(true);
}

// ---- options --------------------------------------------------------------------

void PageKeyboard::on_radioDirection1_clicked() { on_radioColor1_clicked(); }
// The radio slots all lead to on_radioColor1_clicked(), since the choice stays in the radio itself
// until readOptions() reads it; a click just has to enable Save and Cancel.
void PageKeyboard::on_radioDirection2_clicked() { on_radioColor1_clicked(); }
void PageKeyboard::on_radioDirection3_clicked() { on_radioColor1_clicked(); }
void PageKeyboard::on_radioDirection4_clicked() { on_radioColor1_clicked(); }
void PageKeyboard::on_radioDirection5_clicked() { on_radioColor1_clicked(); }
void PageKeyboard::on_radioDirection6_clicked() { on_radioColor1_clicked(); }
void PageKeyboard::on_radioDirection7_clicked() { on_radioColor1_clicked(); }
void PageKeyboard::on_radioDirection8_clicked() { on_radioColor1_clicked(); }
void PageKeyboard::on_radioColor2_clicked() { on_radioColor1_clicked(); }

void PageKeyboard::on_radioColor1_clicked()
{
    if (currentManager)
        setLightButtonsEnabled(true);
}

void PageKeyboard::on_sliderBrightness_valueChanged(int value)
{
    // The value is not copied anywhere, because the slider holds it until Save. This slot also
    // runs when a show method moves the slider, not just for the user.
    Q_UNUSED(value)
    if (currentManager)
        setLightButtonsEnabled(true);
}

void PageKeyboard::on_sliderSpeed_valueChanged(int value)
{
    on_sliderBrightness_valueChanged(value);
}

void PageKeyboard::on_sliderWidth_valueChanged(int value)
{
    // The preview over the keyboard belongs to the main zone, so a width change for another zone
    // is kept in the slider alone.
    if (!currentManager || !ui->btnLight1->isChecked())
        return;
    ui->device->showColorWindow(true);
    ui->device->setColorWindowRibbon(ui->colorRibbon->ribbonList(), centerX, centerY, value);
}

// ---- colour and gradient editing ----------------------------------------------------

void PageKeyboard::openPalettePanel(QPushButton *button)
{
    // Requires a current manager; the three button slots that call this check it first.
    EffectPanel::openColourEditor(ui, currentManager->device.model, buttonColor(button));
}

void PageKeyboard::on_btnColor1_clicked()
{
    if (!currentManager)
        return;
    // Remembers which of the two buttons gets the colour, as on_palette1_btnOk_clicked() has no
    // other way to tell.
    editingColor1 = true;
    openPalettePanel(ui->btnColor1);
    ui->device->showColorWindow(false);
}

void PageKeyboard::on_btnColor2_clicked()
{
    if (!currentManager)
        return;
    editingColor1 = false;
    openPalettePanel(ui->btnColor2);
    ui->device->showColorWindow(false);
}

void PageKeyboard::on_btnStaticColor_clicked()
{
    if (!currentManager)
        return;
    // Leaves editingColor1 alone: for this button the OK slot goes by the chosen mode, Static, and
    // not by the flag.
    openPalettePanel(ui->btnStaticColor);
}

void PageKeyboard::on_btnRibEdit_clicked()
{
    if (!currentManager)
        return;
    EffectPanel::showEditor(ui);

    const Device &device = currentManager->device;
    const DeviceConfig &profile = currentManager->currentConfig;
    // Spread and gather start from a point, so Wave offers the centre button for these two
    // directions and not for the others.
    const bool spreading = ui->radioDirection5->isChecked() || ui->radioDirection6->isChecked();
    // The main zone's rules; `snakeAsLaser` for the fixed lists, whose Snake
    // stretches like Laser.
    auto mainZoneRules = [&](int mode, bool snakeAsLaser, int &k) {
        // Shows the controls the effect's gradient can use and sets k, the direction for the
        // preview. Modes without a direction leave k at the caller's 0.
        switch (mode) {
        case Wheel:
            setShown({ui->ribEditLayout, ui->centerBtnLayout}, true);
            k = ui->radioDirection8->isChecked() ? 1 : 0;
            break;
        case Wave: {
            setShown({ui->labWidth, ui->sliderLayout3, ui->ribEditLayout}, true);
            if (spreading)
                ui->centerBtnLayout->show();
            int direction = 0;
            // Gives the same code Save would store, so the preview runs the way the keyboard will:
            // radio 3 yields 5, for example.
            readDirection(ui, Radios::Wave, direction);
            k = direction;
            break;
        }
        case Snake:
            if (!snakeAsLaser)
                break;
            Q_FALLTHROUGH();
        case Laser:
        case Ripple:
            setShown({ui->labWidth, ui->sliderLayout3, ui->ribEditLayout}, true);
            break;
        case ColorShift:
        case Twinkle:
        case Reactive:
        case TypingSpeed:
        case MusicalRhythm:
            ui->ribEditLayout->show();
            break;
        default:
            break;
        }
    };

    // m is the Mode number and k the direction handed to the preview. overlay is set just by the
    // branches that edit the main zone.
    int m = 0;
    int k = 0;
    bool overlay = false;
    QColor colour = colorFromHex(profile.light.rgb);
    if (device.model == 10 && ui->btnLight2->isChecked()) {
        m = chosenMode2;
        switch (m) {
        case ColorShift:
        case Breath:
        case TypingSpeed:
        case AudioMeter:
            ui->ribEditLayout->show();
            break;
        case Snake:
            setShown({ui->labWidth, ui->sliderLayout3, ui->ribEditLayout}, true);
            break;
        case Wave:
            setShown({ui->labWidth, ui->sliderLayout3, ui->ribEditLayout}, true);
            if (spreading)
                ui->centerBtnLayout->show();
            // The codes match readDirection() for SideWave: 4 is down and 5 is up.
            k = ui->radioDirection4->isChecked() ? 4 : ui->radioDirection3->isChecked() ? 5 : 0;
            break;
        default:
            break;
        }
        colour = colorFromHex(profile.light2.rgb);
    } else if (device.model == 10 && ui->btnLight3->isChecked()) {
        m = chosenMode3;
        if (m == ColorShift || m == Breath)
            ui->ribEditLayout->show();
        colour = colorFromHex(profile.light3.rgb);
    } else if (device.model == 10) {
        m = chosenMode1;
        mainZoneRules(m, false, k);
        overlay = true;
    } else if (device.model == 4 && ui->btnLight2->isChecked()) {
        // The edge list's rows are turned into Mode numbers for the editor and the preview. Rows 2
        // and 4 already equal ColorShift and Twinkle, and Collision (5) is treated as Snake.
        const int row = effectRow(ui->listView2, profile.light2.mode);
        // Rows end at 5, so a larger value can come just from the saved-mode fallback; the main
        // list's effect then sets the rules.
        if (row > 5) {
            m = effectRow(ui->listView1, profile.light.mode);
            mainZoneRules(m, true, k);
        } else if (row == 0) {
            m = Wave;
            mainZoneRules(m, true, k);
        } else if (row == 1) {
            m = Breath;
        } else if (row == 2 || row == 4) {
            m = row;
            ui->ribEditLayout->show();
        } else if (row == 3 || row == 5) {
            m = Snake;
            setShown({ui->labWidth, ui->sliderLayout3, ui->ribEditLayout}, true);
        }
    } else {
        m = effectRow(ui->listView1, profile.light.mode);
        mainZoneRules(m, true, k);
        overlay = true;
    }

    // The centre starts from the saved main zone on each opening, whichever zone is being edited.
    centerX = profile.light.centerX;
    centerY = profile.light.centerY;
    // Taken from the strip before the editor opens, so the preview starts with the gradient the
    // user was looking at.
    const QList<RibbonItem> stops = ui->colorRibbon->ribbonList();
    EffectPanel::openGradientEditor(ui, QStringLiteral("keyboard"), device.model, colour, m);
    ui->device->showColorWindow(overlay);
    ui->device->setColorWindowRibbon(stops, centerX, centerY, ui->sliderWidth->value());
    ui->device->setColorWindowMode(m, k);
}

void PageKeyboard::on_palette1_colorChanged(QColor color)
{
    // isVisibleTo(this) asks whether the row is hidden within the page, so the answer does not
    // depend on the page itself being on screen. With the gradient row shown the colour goes to
    // the current stop; otherwise it paints keys, and just in the custom effect.
    if (ui->ribEditLayout->isVisibleTo(this))
        ui->ribbonSlider->setCurrentColor(color);
    else if (chosenMode1 == Custom)
        ui->device->paintCheckedKeys(color);
}

void PageKeyboard::on_palette1_ribbonChanged(QList<RibbonItem> list)
{
    if (!ui->ribEditLayout->isVisibleTo(this))
        return;
    ui->ribbonSlider->setRibbonList(list);
    // The preview takes the list back from the slider, so both show the same stops.
    ui->device->setColorWindowRibbon(ui->ribbonSlider->ribbonList(), centerX, centerY, ui->sliderWidth->value());
}

void PageKeyboard::closePalettePanel()
{
    ui->itemLayout2_1->show();
    ui->itemLayout2_2->hide();
    ui->device->showColorWindow(false);
    // Unchecking the button from code does not emit clicked(), so the centre step's own slot is
    // called directly on the next line.
    ui->btnCenter->setChecked(false);
    btnCenterOk_clicked();
    ui->itemBtnLayout2->show();
}

void PageKeyboard::on_palette1_btnOk_clicked()
{
    closePalettePanel();
    if (!currentManager)
        return;
    const Device &device = currentManager->device;
    // Decides what the palette was opened for: a two-colour button if true, the gradient if false.
    // It is worked out again from the zone and effect, since the open panel does not record it.
    bool colour = false;
    if (device.model == 4 && ui->btnLight2->isChecked()) {
        colour = effectRow(ui->listView2, currentManager->currentConfig.light2.mode) == 1;
    } else if (device.model == 10) {
        const int mode = ui->btnLight2->isChecked() ? chosenMode2
                         : ui->btnLight3->isChecked() ? chosenMode3
                                                      : chosenMode1;
        // The colour stays on the button, where Save reads it. Returning here keeps it out of the
        // two-colour text and the gradient.
        if (mode == Static) {
            ui->btnStaticColor->setStyleSheet(WidgetStyle::colorButtonStyle(ui->palette1->color()));
            setLightButtonsEnabled(true);
            return;
        }
        colour = mode == Breath;
    } else {
        // Row 3 is Breath in the fixed lists and in class 2's list.
        colour = effectRow(ui->listView1, currentManager->currentConfig.light.mode) == 3;
    }

    if (colour) {
        (editingColor1 ? ui->btnColor1 : ui->btnColor2)
            ->setStyleSheet(WidgetStyle::colorButtonStyle(ui->palette1->color()));
        // Rebuilt from both buttons, because the stored text holds the pair and just one of them
        // has changed.
        mainZoneRgbhx = twoColourText(ui);
    } else {
        mainZoneRibbon = ui->ribbonSlider->ribbonList();
        ui->colorRibbon->setRibbonList(mainZoneRibbon);
        // Storing the gradient for the palette is separate from the zone. If it fails the user is
        // told, but the strip keeps the new gradient and it can still be saved with the zone.
        if (!ui->palette1->saveRibbon(mainZoneRibbon, QStringLiteral("keyboard")))
            PageManagers::showSaveFailure(this);
    }
    setLightButtonsEnabled(true);
}

void PageKeyboard::on_palette1_btnCancel_clicked()
{
    // Nothing has to be undone for the colour buttons and the strip, since the OK slot is what
    // copies the editor's values into them.
    closePalettePanel();
}

// ---- save and cancel ----------------------------------------------------------------

LightZone PageKeyboard::mainZoneToSave(int kind) const
{
    const LightZone &saved = currentManager->currentConfig.light;
    // Starts from a new record and not from the saved one, so a field that neither the kind nor
    // the effect sets goes out with its default. The caller must have checked the manager.
    LightZone zone;
    Effect fields;
    // The kinds are 1 for the fixed list, 2 for class 10's device list, 3 for class 5 and, as the
    // default, 4 for class 2. on_btnLightSave_clicked() picks them.
    switch (kind) {
    case 1:
    case 2:
        zone.mode = kind == 1 ? effectRow(ui->listView1, saved.mode) : chosenMode1;
        zone.width = ui->sliderWidth->value();
        zone.centerX = centerX;
        zone.centerY = centerY;
        zone.rgbhx = mainZoneRgbhx;
        zone.ribbon = mainZoneRibbon;
        fields = mainZoneFields(zone.mode);
        break;
    case 3:
        zone.mode = effectRow(ui->listView1, saved.mode);
        fields = model5Fields(zone.mode);
        break;
    default:
        zone.mode = effectRow(ui->listView1, saved.mode);
        zone.width = ui->sliderWidth->value();
        zone.centerX = centerX;
        zone.centerY = centerY;
        zone.rgb = SettingsXml::colorToHex(ui->palette2->color());
        zone.rgbhx = mainZoneRgbhx;
        // For class 2 the type records which of the two buttons is checked;
        // on_btnLightCancel_clicked() uses it to press that button again.
        zone.type = ui->btnLight1->isChecked() ? 1 : 0;
        zone.ribbon = mainZoneRibbon;
        fields = model2Fields(zone.mode);
        break;
    }
    zone.keyLights = keyLights;
    // Comes last so that the widgets win: for a gradient effect the strip's stops replace
    // mainZoneRibbon, and for a two-colour effect the buttons' text replaces mainZoneRgbhx. Other
    // effects keep the pending values set above.
    readOptions(ui, fields, zone);
    return zone;
}

LightSubZone PageKeyboard::subZoneToSave(int kind) const
{
    const DeviceConfig &profile = currentManager->currentConfig;
    LightSubZone zone;
    zone.width = ui->sliderWidth->value();
    zone.rgbhx = mainZoneRgbhx;
    zone.ribbon = mainZoneRibbon;
    Effect fields;
    // Kind 5 is class 4's edge, where the row is the mode; 6 and 7 are class 10's second and third
    // zones, whose modes were recorded when the row was clicked.
    switch (kind) {
    case 5:
        zone.mode = effectRow(ui->listView2, profile.light2.mode);
        fields = edgeFields(zone.mode);
        break;
    case 6:
        zone.mode = chosenMode2;
        fields = sideFields(zone.mode);
        break;
    default:
        zone.mode = chosenMode3;
        fields = thirdZoneFields(zone.mode);
        break;
    }
    // The box belongs to the second zone, so the third keeps the default linkage. Checked is
    // stored as 0, the reverse of what one might expect.
    if (kind != 7)
        zone.linkage = ui->checkBox->isChecked() ? 0 : 1;

    readOptions(ui, fields, zone);
    if (fields.options & StaticColour)
        zone.rgb = SettingsXml::colorToHex(buttonColor(ui->btnStaticColor));
    return zone;
}

void PageKeyboard::on_btnLightSave_clicked()
{
    if (!currentManager)
        return;
    const int model = currentManager->device.model;
    const bool second = ui->btnLight2->isChecked();
    const bool third = ui->btnLight3->isChecked();
    if ((model == 4 && second) || (model == 10 && (second || third))) {
        // Class 4 reaches this with the second zone alone, giving 5. For class 10 the second zone
        // gives 6 and the third 7.
        const int kind = model == 4 ? 5 : second ? 6 : 7;
        const LightSubZone zone = subZoneToSave(kind);
        if (second) {
            // The sound-driven modes need the capture running before the keyboard is switched.
            if (kind == 6 && zone.mode == AudioMeter)
                emit soundLinkage();
            currentManager->setLight2(zone);
        } else {
            currentManager->setLight3(zone);
        }
    } else {
        int kind = 0;
        switch (model) {
        case 2: kind = 4; break;
        case 3:
        case 4: kind = 1; break;
        case 5: kind = 3; break;
        case 10: kind = 2; break;
        default:
            // An unknown class leaves before anything is sent and before the buttons are disabled.
            return;
        }
        const LightZone zone = mainZoneToSave(kind);
        // The kind is tested because 11 means this mode just in lists that use Mode numbers;
        // classes 2 and 5 store their own row numbers.
        if ((kind == 1 || kind == 2) && zone.mode == MusicalRhythm)
            emit soundLinkage();
        currentManager->setLight(zone);
    }
    setLightButtonsEnabled(false);
}

void PageKeyboard::on_btnLightCancel_clicked()
{
    if (!currentManager)
        return;
    const DeviceConfig &profile = currentManager->currentConfig;
    if (ui->btnLight2->isChecked()) {
        // The pending members go back first, then the click refills the widgets from the saved
        // zone. Doing just one would leave the other half of the edit to be saved later.
        mainZoneRgbhx = profile.light2.rgbhx;
        mainZoneRibbon = profile.light2.ribbon;
        clickEffectRow(2, rowOfMode(2, profile.light2.mode));
    } else if (ui->btnLight3->isChecked()) {
        mainZoneRgbhx = profile.light3.rgbhx;
        mainZoneRibbon = profile.light3.ribbon;
        clickEffectRow(3, rowOfMode(3, profile.light3.mode));
    } else {
        const LightZone &zone = profile.light;
        mainZoneRgbhx = zone.rgbhx;
        centerX = zone.centerX;
        centerY = zone.centerY;
        mainZoneRibbon = zone.ribbon;
        // Must precede the click: for the custom effect the show method passes these key colours
        // to the keyboard picture.
        keyLights = zone.keyLights;
        clickEffectRow(1, rowOfMode(1, zone.mode));
    }
    // The click runs the button's slot, which enables Save and Cancel again. That is why the
    // buttons are disabled after this and not before.
    if (currentManager->device.model == 2)
        (profile.light.type == 1 ? ui->btnLight1 : ui->btnLight2)->click();
    setLightButtonsEnabled(false);
}

// ---- light power and the normal or editor effects --------------------------------------

void PageKeyboard::on_lightPower_clicked(bool checked)
{
    if (!currentManager)
        return;
    ui->btnLightDefault->setEnabled(checked);
    ui->btnLightLumera->setEnabled(checked);
    const int model = currentManager->device.model;
    if (checked) {
        // These two classes have the normal panel alone. Classes 3, 4 and 10 also have the editor
        // panel, so there the checked button decides which of the two returns.
        if (model == 2 || model == 5) {
            ui->leftLayout2->show();
            ui->leftLayout3->hide();
        } else if (model == 3 || model == 4 || model == 10) {
            ui->leftLayout2->setVisible(ui->btnLightDefault->isChecked());
            ui->leftLayout3->setVisible(ui->btnLightLumera->isChecked());
        } else {
            ui->leftLayout2->hide();
            ui->leftLayout3->hide();
        }
    } else {
        ui->leftLayout2->hide();
        ui->leftLayout3->hide();
        // An open colour or gradient editor is closed with the light, so that it is not still open
        // when the power comes back.
        on_palette1_btnCancel_clicked();
    }
    currentManager->setLightPower(checked);
}

void PageKeyboard::on_btnLightDefault_clicked()
{
    if (!currentManager)
        return;
    // 0 stands for the normal effects and 2 for the editor, as set in on_btnLightLumera_clicked().
    bandState = 0;
    ui->leftLayout2->show();
    ui->leftLayout3->hide();
    ui->btnLight1->click();
    // For classes 3, 4 and 10 the click above has already selected this row. Classes 2 and 5 leave
    // that slot early, so their effect is shown by this call.
    clickEffectRow(1, rowOfMode(1, currentManager->currentConfig.light.mode));
    currentManager->setLumeraMode(false);
    emit lumeraPowerChanged(currentManager->device.name, false);
}

void PageKeyboard::on_btnLightLumera_clicked()
{
    // The page switches its panels even without a keyboard; just the command and the signal, which
    // need a device, are skipped.
    if (currentManager) {
        currentManager->setLumeraMode(true);
        emit lumeraPowerChanged(currentManager->device.name, true);
    }
    bandState = 2;
    ui->leftLayout2->hide();
    ui->leftLayout3->show();
    ui->device->showColorWindow(false);
    // Ends any key picking left from the custom effect, as on_btnLightLumera_clicked() does not go
    // through hideEffectOptions().
    ui->device->setKeysCheckable(false);
    ui->device->setMultiSelect(false);
    on_palette1_btnCancel_clicked();
}
