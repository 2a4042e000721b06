// The left panel: the effect under the selected keys, its properties and the
// colour editor. Every change gives the selected keys a new effect in the
// current layer and takes them from the layer's other effects.

#include "page/lumera/pagelumera.h"
#include "ui_pagelumera.h"

#include "core/global.h"
#include "page/lumera/lumeracanvas.h"
#include "widget/item/featureitem.h"

#include <QDebug>
#include <QStandardItemModel>

namespace {

// Number of effect kinds, and so of rows in the effect list.
constexpr int EffectKinds = 10;

// A list view without a current row reports row -1, and a kind read from a file can be any number.
// Both must be turned away here before they index ribbonModes or the effect model.
bool isKind(int kind)
{
    return kind >= 0 && kind < EffectKinds;
}

// The style sheet holds a button's colour only as text and without alpha. Under this dynamic
// property showButtonColour keeps the QColor itself, so buttonColour gets back exactly what was
// shown.
const char *const ColourProperty = "shownColour";

} // namespace

// Row i carries name i, so a row number in listView1 is also the effect's kind. The click handler,
// the palette and setEffectRowSelected all rely on that equality, so rows must not be reordered or
// filtered here.
void PageLumera::initEffectList()
{
    QStandardItemModel *old = effectModel;
    effectModel = new QStandardItemModel(this);
    // The view releases the rows of the old model with it.
    ui->listView1->setModel(effectModel);
    // The old model may go only after the view has switched to the new one. A null pointer is fine
    // here, as delete ignores it.
    delete old;
    for (int i = 0; i < effectNames.size(); ++i) {
        auto *item = new QStandardItem;
        // A widget set on an index does not size its row, so the item's hint has to. The width of
        // 148 is what layOut leaves of the 180 wide list panel after its left margin of 32.
        item->setSizeHint(scaledSize(148, 35));
        auto *row = new FeatureItem(this);
        row->setFeature(i, effectNames.at(i));
        row->setSelected(false);
        // The item has to be in the model before the widget is attached: until then index(i, 0) is
        // invalid and the view would ignore the call.
        effectModel->appendRow(item);
        ui->listView1->setIndexWidget(effectModel->index(i, 0), row);
    }
}

// Builds the rows at most once for each time setScaleContent marks them due, so calling it again
// costs nothing.
void PageLumera::ensureEffectRows()
{
    if (!m_effectRowsDue)
        return;
    m_effectRowsDue = false;
    initEffectList();
}

// Marks one row of the effect list (none for a row outside it).
void PageLumera::setEffectRowSelected(int row)
{
    if (!effectModel)
        return;
    // Every row is visited, so the former choice loses its mark in the same pass. The -1 that
    // showNoKeyState passes matches no row and clears them all.
    for (int i = 0; i < effectModel->rowCount(); ++i) {
        if (auto *item = qobject_cast<FeatureItem *>(ui->listView1->indexWidget(effectModel->index(i, 0))))
            item->setSelected(i == row);
    }
}

QString PageLumera::colorButtonStyle(const QColor &colour)
{
    // Each arg call replaces every occurrence of the lowest marker left, so three calls fill both
    // the plain and the hover rule: QColor(255, 0, 0) gives rgb(255,0,0) in each.
    return QStringLiteral("QPushButton{border:2px solid rgb(102,102,102);background-color:rgb(%1,%2,%3);"
                          "border-radius:2px;}QPushButton:hover{border:2px solid rgb(204,204,204);"
                          "background-color:rgb(%1,%2,%3);border-radius:2px;}")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue());
}

void PageLumera::sortRibbon(QList<RibbonItem> &list)
{
    SettingsXml::sortRibbonItems(list);
}

void PageLumera::showButtonColour(QPushButton *button, const QColor &colour)
{
    button->setStyleSheet(colorButtonStyle(colour));
    button->setProperty(ColourProperty, colour);
}

// A button that has not been through showButtonColour lacks the property and yields an invalid
// QColor.
QColor PageLumera::buttonColour(const QPushButton *button) const
{
    return button->property(ColourProperty).value<QColor>();
}

int PageLumera::nextEffectIndex() const
{
    return KeyZones::nextEffectIndex(currentLayer);
}

QPoint PageLumera::selectionCenter(const KeySelection &selection) const
{
    return KeyZones::selectionCenter(selection, deviceList);
}

// Takes a language key, not the text itself. Afterwards the effect list is covered, btnCon3 and
// btnCon4 are disabled and no property is shown, so the panel offers nothing that could make an
// effect.
void PageLumera::showNoKeyState(const char *hint)
{
    ui->tipLayout->hide();
    ui->btnCon3->setEnabled(false);
    ui->btnCon4->setEnabled(false);
    ui->labTip2->setText(languageText(QLatin1String(hint)));
    ui->labTip2->show();
    // The size is taken afresh because the list panel may have changed since layOut. Raising comes
    // last so that the cover lies over its siblings.
    listCover->setFixedSize(ui->leftListLayout->size());
    listCover->move(0, 0);
    listCover->show();
    listCover->raise();
    setEffectRowSelected(-1);
    hideEffectProperties();
}

// Serves both as a test and as the hint's language key. Null means the mode has a layer to work
// in; otherwise a missing mode is named before a missing layer, since a layer needs a mode to
// belong to.
const char *PageLumera::missingLayerHint() const
{
    if (!currentMode.layers.isEmpty())
        return nullptr;
    return lumera.modes.isEmpty() ? "createModeTip" : "addLayerTip";
}

// Brings the panel into line with the selected keys. It ends in one of three states: covered with
// a hint, showing the effect the lookup found, or open with no row marked so that a new effect can
// be chosen.
void PageLumera::setKeySelection(const KeySelection &selection)
{
    // An effect made now would belong to no layer that is kept: the list
    // stays covered and the hint says what to do first.
    if (const char *hint = missingLayerHint()) {
        showNoKeyState(hint);
        return;
    }
    centerPoint = selectionCenter(selection);
    const KeyZones::SelectionLook look = KeyZones::lookAt(KeyZones::indexForm(selection), currentLayer);

    // A negative value means no single effect to show, and must not reach the at() call below,
    // which needs a valid index.
    if (look.effect >= 0) {
        ui->tipLayout->hide();
        ui->btnCon3->setEnabled(true);
        ui->btnCon4->setEnabled(true);
        ui->labTip2->hide();
        listCover->hide();
        // This is a copy. Property handlers build on it through effectForSelection, and the layer
        // changes only when commitEffect appends the result.
        currentEffect = currentLayer.effects.at(look.effect);
        // The effect's own centre replaces the one computed from the selection, so the marker
        // opens where the effect really has it.
        centerPoint = currentEffect.center;
        if (effectModel && isKind(currentEffect.mode))
            ui->listView1->setCurrentIndex(effectModel->index(currentEffect.mode, 0));
        showEffectProperties(currentEffect, currentEffect.mode);
        return;
    }

    // The tip is for keys that are not all empty yet have no one effect to show. Its visibility is
    // also state: on_listView1_clicked reads it to choose what a new effect starts from.
    showKeysWithoutEffect(!look.allEmpty());
}

void PageLumera::showKeysWithoutEffect(bool tipShown)
{
    ui->tipLayout->setVisible(tipShown);
    ui->btnCon3->setEnabled(false);
    ui->btnCon4->setEnabled(false);
    ui->labTip2->setText(languageText(QStringLiteral("keyTip2")));
    ui->labTip2->show();
    listCover->hide();
    setEffectRowSelected(-1);
    hideEffectProperties();
}

// The kind k may differ from e.mode: on a click in the list, e still has its former kind. Stored
// direction, angle, random flag and ribbon are shown only when the two agree; otherwise the
// controls get the defaults of k, which the click handler then reads back.
void PageLumera::showEffectProperties(const LumeraEffect &e, int k)
{
    ui->itemLayout1->show();
    ui->itemLayout2->hide();
    // Everything is hidden first and the blocks below show only what k needs, so nothing of the
    // kind shown before stays behind.
    hideEffectProperties();
    // A kind read from a file may lie outside the list: nothing to show.
    if (!isKind(k)) {
        setEffectRowSelected(-1);
        return;
    }
    setEffectRowSelected(k);

    // The same two kinds are left out when on_listView1_clicked stores the ribbon; a new kind
    // without a ribbon has to be excluded in both places.
    const bool gradient = k != EffectBreath && k != EffectStatic;
    if (k == EffectWheel || k == EffectSpread || k == EffectRipple) {
        ui->labDirection->show();
        ui->itemRadioLayout1->show();
        if (k == EffectWheel) {
            ui->directionLayout2->show();
            (e.mode == k && e.direction != 0 ? ui->radioDirection4 : ui->radioDirection3)->setChecked(true);
        } else {
            ui->directionLayout1->show();
            (e.mode == k && e.direction != 0 ? ui->radioDirection2 : ui->radioDirection1)->setChecked(true);
        }
    }
    // An effect turned into a wave from another kind starts at 90 degrees instead of its unused
    // old angle.
    if (k == EffectWave) {
        ui->labAngle->show();
        ui->angleLayout->show();
        ui->spinAngle->setValue(e.mode == EffectWave ? e.angle : 90);
    }
    if (gradient) {
        ui->labColor->show();
        ui->itemColorLayout->show();
        ui->colorRibbon->show();
        ui->btnRibEdit->show();
    }
    // Another kind turned into breath checks radioColor1, which the click handler stores as random
    // 1. An existing breath effect checks it only if its random is exactly 1.
    if (k == EffectBreath) {
        ui->labColor->show();
        ui->itemColorLayout->show();
        ui->colorRadioLayout->show();
        (e.mode == EffectBreath && e.random != 1 ? ui->radioColor2 : ui->radioColor1)->setChecked(true);
    }
    if (k == EffectStatic) {
        ui->labColor->show();
        ui->staticColorLayout->show();
    }
    if (k != EffectStatic && k != EffectAudioMeter) {
        ui->labSpeed->show();
        ui->sliderLayout1->show();
    }
    if (k == EffectWave || k == EffectSpread || k == EffectRipple) {
        ui->labWidth->show();
        ui->sliderLayout2->show();
    }
    if (k == EffectWheel || k == EffectSpread)
        ui->centerBtnLayout->show();

    // Both btnStaticColor and btnColor1 show color1, so a static colour carries over when the keys
    // change to breath and back.
    showButtonColour(ui->btnStaticColor, e.color1);
    showButtonColour(ui->btnColor1, e.color1);
    showButtonColour(ui->btnColor2, e.color2);

    if (k == e.mode)
        ui->colorRibbon->setRibbonList(e.ribbon);
    else
        ui->colorRibbon->setRibbonList(defRibbonKeyboard.value(ribbonModes[k]).value(1));

    ui->sliderSpeed->setValue(e.speed);
    ui->sliderWidth->setValue(e.width);
}

// Copies the current effect with all its settings and replaces just the keys and the index, so a
// caller need set only the property that changed.
LumeraEffect PageLumera::effectForSelection(const KeySelection &selection) const
{
    LumeraEffect e = currentEffect;
    e.zone = KeyZones::indexForm(selection);
    e.index = nextEffectIndex();
    return e;
}

// The one way by which this panel's changes enter the layer. When it returns early, currentEffect
// and the undo history stay as they were.
void PageLumera::commitEffect(const LumeraEffect &effect)
{
    // An effect without keys would only linger in the file; one without a
    // layer in the mode would be kept nowhere, yet count as a change to save.
    if (effect.zone.isEmpty() || missingLayerHint())
        return;
    // Removal must come before the append, or the new effect would lose its own keys too. If an
    // effect covers A, S and D and the new one takes A and S, the old one keeps D.
    removeKeysFromLayer(effect.zone, currentLayer);
    currentLayer.effects.append(effect);
    // The next property change starts from this effect, so successive changes add up.
    currentEffect = effect;
    recordChange();
}

// The order matters: commitEffect changed only currentLayer, while initNoteList copies lumera. The
// two updates have to carry the change there first, or the undo entry would lack it.
void PageLumera::recordChange()
{
    updateLayer();
    updateLightMode();
    initNoteList();
    refreshEffect(currentMode);
}

void PageLumera::on_listView1_clicked(QModelIndex index)
{
    const int k = index.row();
    if (!isKind(k))
        return;
    if (const char *hint = missingLayerHint()) {
        showNoKeyState(hint);
        return;
    }
    if (ui->labTip2->isVisible())
        ui->labTip2->hide();

    // With the tip hidden the new effect inherits the settings of the last current one; with it
    // shown, the keys differ and the default is the starting point.
    LumeraEffect e = ui->tipLayout->isHidden() ? currentEffect : defaultNewEffect();
    e.index = nextEffectIndex();
    btnCenterOk_clicked();
    // Must run while e.mode still holds the former kind, since that comparison selects the
    // defaults. Changing static to wave puts 90 in the angle box, and the lines below then read
    // that 90 into e.angle.
    showEffectProperties(e, k);
    e.mode = k;

    if (k == EffectWheel)
        e.direction = ui->radioDirection4->isChecked() ? 1 : 0;
    if (k == EffectSpread || k == EffectRipple)
        e.direction = ui->radioDirection2->isChecked() ? 1 : 0;
    if (k == EffectWave)
        e.angle = ui->spinAngle->value();
    if (k == EffectBreath)
        e.random = ui->radioColor1->isChecked() ? 1 : 0;
    if (k != EffectBreath && k != EffectStatic)
        e.ribbon = ui->colorRibbon->ribbonList();

    const KeySelection selection = gatherSelection();
    e.zone = KeyZones::indexForm(selection);
    // Choosing a kind puts the centre back to the middle of the selection, even if the former
    // effect had one placed elsewhere.
    e.center = selectionCenter(selection);
    commitEffect(e);
    ui->tipLayout->hide();
}

// The route shared by the single-property handlers. The setter receives an effect whose keys and
// index are already filled in, and the selection for those that need a new centre. With no keys
// selected commitEffect drops the result.
void PageLumera::changeProperty(const std::function<void(LumeraEffect &, const KeySelection &)> &set)
{
    const KeySelection selection = gatherSelection();
    LumeraEffect e = effectForSelection(selection);
    set(e, selection);
    commitEffect(e);
}

// The pair radioDirection1 and 2 serves spread and ripple, 3 and 4 serve the wheel. Both pairs
// write the same field, 0 for the first button and 1 for the second.
void PageLumera::on_radioDirection1_clicked()
{
    changeProperty([&](LumeraEffect &e, const KeySelection &selection) {
        e.direction = 0;
        e.center = selectionCenter(selection);
    });
}

void PageLumera::on_radioDirection2_clicked()
{
    changeProperty([&](LumeraEffect &e, const KeySelection &selection) {
        e.direction = 1;
        e.center = selectionCenter(selection);
    });
}

void PageLumera::on_radioDirection3_clicked()
{
    changeProperty([&](LumeraEffect &e, const KeySelection &selection) {
        e.direction = 0;
        e.center = selectionCenter(selection);
    });
}

void PageLumera::on_radioDirection4_clicked()
{
    changeProperty([&](LumeraEffect &e, const KeySelection &selection) {
        e.direction = 1;
        e.center = selectionCenter(selection);
    });
}

// Showing an effect sets the box too; only the user's typing is a change.
void PageLumera::on_spinAngle_valueChanged(int value)
{
    if (!ui->spinAngle->hasFocus())
        return;
    changeProperty([&](LumeraEffect &e, const KeySelection &) {
        e.angle = value;
    });
}

void PageLumera::on_radioColor1_clicked()
{
    changeProperty([&](LumeraEffect &e, const KeySelection &) {
        e.random = 1;
    });
}

void PageLumera::on_radioColor2_clicked()
{
    changeProperty([&](LumeraEffect &e, const KeySelection &) {
        e.random = 0;
        // The colours come from what the buttons show, so the effect matches the panel.
        e.color1 = buttonColour(ui->btnColor1);
        e.color2 = buttonColour(ui->btnColor2);
    });
}

void PageLumera::on_sliderSpeed_valueChanged(int value)
{
    changeProperty([&](LumeraEffect &e, const KeySelection &) {
        e.speed = value;
    });
}

void PageLumera::on_sliderWidth_valueChanged(int value)
{
    changeProperty([&](LumeraEffect &e, const KeySelection &) {
        e.width = value;
    });
}

void PageLumera::openColourPalette(const QPushButton *button)
{
    // Hiding this layout is also the switch that keeps the palette's signals away from the ribbon
    // slider: both palette handlers test it.
    ui->ribEditLayout->hide();
    ui->itemLayout1->hide();
    ui->labWidth->hide();
    ui->centerBtnLayout->hide();
    ui->itemLayout2->show();
    ui->palette1->setDeviceType(100);
    ui->palette1->setColor(buttonColour(button));
    ui->palette1->setRibbonsVisible(false);
    ui->palette1->setButtonsVisible(true);
}

void PageLumera::on_btnColor1_clicked()
{
    // Remembers which of the two breath colours the palette is open for; on_palette1_btnOk_clicked
    // reads it when the choice is confirmed.
    editColor1 = true;
    openColourPalette(ui->btnColor1);
}

void PageLumera::on_btnColor2_clicked()
{
    editColor1 = false;
    openColourPalette(ui->btnColor2);
}

void PageLumera::on_btnStaticColor_clicked()
{
    openColourPalette(ui->btnStaticColor);
}

void PageLumera::on_btnRibEdit_clicked()
{
    ui->itemLayout1->hide();
    ui->itemLayout2->show();
    ui->ribEditLayout->show();
    // The slider works on its own list. The panel's ribbon and the effect stay as they are until
    // OK, so Cancel has nothing to undo.
    ui->ribbonSlider->setRibbonList(ui->colorRibbon->ribbonList());
    ui->palette1->loadRibbon(QStringLiteral("lumera"));
    ui->palette1->setDeviceType(100);
    ui->palette1->setColor(currentEffect.color1);
    const int row = ui->listView1->currentIndex().row();
    if (isKind(row))
        ui->palette1->loadDefaultRibbons(ribbonModes[row]);
    ui->palette1->setRibbonsVisible(true);
    ui->palette1->setButtonsVisible(true);
}

void PageLumera::on_palette1_colorChanged(QColor color)
{
    if (!ui->ribEditLayout->isHidden())
        ui->ribbonSlider->setCurrentColor(color);
}

void PageLumera::on_palette1_ribbonChanged(QList<RibbonItem> list)
{
    // The list arrived by value, so sorting it does not touch the sender's.
    sortRibbon(list);
    if (!ui->ribEditLayout->isHidden())
        ui->ribbonSlider->setRibbonList(list);
}

void PageLumera::on_palette1_btnCancel_clicked()
{
    ui->itemLayout1->show();
    ui->itemLayout2->hide();
}

void PageLumera::on_palette1_btnOk_clicked()
{
    ui->itemLayout1->show();
    ui->itemLayout2->hide();
    const int k = ui->listView1->currentIndex().row();
    const KeySelection selection = gatherSelection();
    LumeraEffect e = effectForSelection(selection);
    if (k == EffectBreath) {
        // Opaque black, with alpha 255, is kept. Only 0, 0, 0 with alpha 0 is replaced, by red for
        // the first colour or green for the second.
        QColor c = ui->palette1->color();
        // Fully transparent black is no colour to breathe in.
        if (c.red() == 0 && c.green() == 0 && c.blue() == 0 && c.alpha() == 0)
            c = editColor1 ? QColor(255, 0, 0) : QColor(0, 255, 0);
        if (editColor1) {
            e.color1 = c;
            showButtonColour(ui->btnColor1, c);
        } else {
            e.color2 = c;
            showButtonColour(ui->btnColor2, c);
        }
    } else if (k == EffectStatic) {
        e.center = selectionCenter(selection);
        e.color1 = ui->palette1->color();
        showButtonColour(ui->btnStaticColor, e.color1);
    } else {
        e.center = selectionCenter(selection);
        // The stops are sorted once, so the effect, the panel and the saved ribbon all hold the
        // same order. A failed save is reported, yet the effect is still committed below.
        QList<RibbonItem> stops = ui->ribbonSlider->ribbonList();
        sortRibbon(stops);
        e.ribbon = stops;
        ui->colorRibbon->setRibbonList(stops);
        if (!ui->palette1->saveRibbon(stops, QStringLiteral("lumera")))
            showWriteFailure();
    }
    commitEffect(e);
}

void PageLumera::on_btnCenter_clicked()
{
    ui->scrollContents->setCursor(Qt::CrossCursor);
    // The cover lies over the left panel from the page's corner.
    QRect r(ui->centerBtnLayout->mapTo(this, QPoint(0, 0)), ui->centerBtnLayout->size());
    // Left and right move alike, so the width stays. The 3 and 12 are the row's margins from
    // layOut: at scale 1 a row of 3 + 22 + 12 = 37 shrinks by 15 to 22, the height of btnCenter.
    r.adjust(int(180 * scaleFactor), int(3 * scaleFactor), int(180 * scaleFactor), -int(12 * scaleFactor));
    btnCenterOk->setGeometry(r);
    leftCover->setFixedSize(ui->leftLayout->size());
    leftCover->move(0, 0);
    rightCover->setFixedSize(ui->rightLayout->size());
    rightCover->move(0, 0);
    leftCover->show();
    leftCover->raise();
    rightCover->show();
    rightCover->raise();
    ui->label->show();
    // centerPoint is kept free of zoom and UI scale, so both are applied here. With both at 1.0, a
    // centre of (100, 50) and an 18 wide marker, the marker's corner goes to (91, 41).
    const float z = zoomSteps[zoomIndex] * scaleFactor;
    centerMarker->move(int(z * centerPoint.x() - centerMarker->width() / 2.0f),
                       int(z * centerPoint.y() - centerMarker->height() / 2.0f));
    centerMarker->show();
    centerMarker->raise();
}
