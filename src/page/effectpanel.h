#pragma once
// The steps of the lighting tab's effect panel that the device pages share,
// by the object names their forms give it: hiding the option rows, marking
// the chosen effect, and putting the colour or gradient editor in the
// options' place. The page keeps what differs (which options an effect
// shows, what its own preview does).

#include <QColor>
#include <QString>

#include <initializer_list>

#include "core/global.h"
#include "page/pagelists.h"

class QListView;
class QWidget;

namespace EffectPanel {

void setShown(std::initializer_list<QWidget *> widgets, bool shown);

// A colour button shows its colour only through its style sheet; a polished
// button carries it as its window brush.
QColor buttonColor(QWidget *button);

// Every option row hidden, the light buttons' row shown at its usual margins.
template<class Form>
void hideOptions(Form *ui)
{
    ui->itemBtnLayout2->setContentsMargins(scaledMargins(24, 12, 24, 0));
    setShown({ui->labDirection, ui->itemRadioLayout4, ui->directionLayout1, ui->directionLayout2,
              ui->directionLayout3, ui->directionLayout4, ui->labColor, ui->staticColorLayout, ui->itemColorLayout,
              ui->colorRibbon, ui->btnRibEdit, ui->colorRadioLayout, ui->labBrightness, ui->sliderLayout1,
              ui->labSpeed, ui->sliderLayout2, ui->itemImageLayout},
             false);
    ui->itemBtnLayout2->show();
}

// `row` of an effect list drawn as chosen, the options in the editor's place.
template<class Form>
void markEffectRow(Form *ui, QListView *view, int row)
{
    PageLists::markRow(view, row);
    ui->itemLayout2_1->show();
    ui->itemLayout2_2->hide();
}

// The editor in the options' place, with none of its own rows shown yet.
template<class Form>
void showEditor(Form *ui)
{
    ui->itemLayout2_1->hide();
    ui->itemLayout2_2->show();
    setShown({ui->itemBtnLayout2, ui->labWidth, ui->sliderLayout3, ui->ribEditLayout, ui->centerBtnLayout}, false);
}

// The editor for one colour button, starting from `colour`.
template<class Form>
void openColourEditor(Form *ui, int model, const QColor &colour)
{
    showEditor(ui);
    ui->palette1->setDeviceType(model);
    ui->palette1->setColor(colour);
    ui->palette1->setRibbonsVisible(false);
    ui->palette1->setButtonsVisible(true);
}

// The gradient editor (whose rows the caller has chosen) over the strip's
// stops, with the user gradient kept under `store` and the default
// gradients of `mode`.
template<class Form>
void openGradientEditor(Form *ui, const QString &store, int model, const QColor &colour, int mode)
{
    ui->ribbonSlider->setRibbonList(ui->colorRibbon->ribbonList());
    ui->palette1->loadRibbon(store);
    ui->palette1->setDeviceType(model);
    ui->palette1->setColor(colour);
    ui->palette1->loadDefaultRibbons(mode);
    ui->palette1->setRibbonsVisible(true);
    ui->palette1->setButtonsVisible(true);
}

} // namespace EffectPanel
