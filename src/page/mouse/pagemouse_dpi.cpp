/*
 * Ties the DPI rows, the DPI editor and the two performance sliders to the mouse on show. An edit
 * made in the editor is written to the level in currentConfig first, then copied to the open row,
 * and then passed on through the manager. Which level is being edited is not stored separately: it
 * is the checked row, so opening the editor checks one row and closing it unchecks them all. The
 * slots that write do nothing without a manager.
 */
#include "page/mouse/pagemouse.h"
#include "ui_pagemouse.h"

#include "core/global.h"
#include "manager/dmmanager.h"
#include "widget/dpi/dpiitem.h"
#include "widget/dpi/dpipalette.h"
#include "widget/mslider.h"

#include <QDebug>

// Performance and DPI levels.

namespace {

// The level shown at button position `index`: levels are found by their own
// index, so a list stored out of order still changes the level on show.
DpiLevel *levelAt(QList<DpiLevel> &levels, int index)
{
    // Walks by reference, so the pointer returned leads into the manager's own list and writing
    // through it changes the stored level. It holds only until the list itself is altered.
    for (DpiLevel &level : levels) {
        if (level.index == index)
            return &level;
    }
    return nullptr;
}

} // namespace

void PageMouse::connectDpiItems()
{
    // These are plain connections, so running this twice would deliver each click twice; dpiItems
    // has to be filled beforehand.
    for (DpiItem *item : qAsConst(dpiItems)) {
        connect(item, &DpiItem::boxChecked, this, &PageMouse::btnDpi_boxChecked);
        connect(item, &DpiItem::radioClicked, this, &PageMouse::btnDpi_radioClicked);
    }
}

void PageMouse::configureDpiEditor(int model)
{
    const bool large = model == 6;
    ui->dpiPalette->setMaxDpi(large ? 160 : 62);
    ui->dpiPalette->setXYEnabled(large);
}

void PageMouse::showDpiLevels()
{
    const DeviceConfig &config = currentManager->currentConfig;
    for (const DpiLevel &level : config.dpiLevels) {
        // at() needs a valid position, so a stored index without a row, such as 6 with six rows,
        // is passed over.
        if (level.index < 0 || level.index >= dpiItems.size())
            continue;
        DpiItem *item = dpiItems.at(level.index);
        item->setDpiLevel(level);
        item->setCurrent(level.index == config.dpiIndex);
    }
}

void PageMouse::scaleDpiControls()
{
    ui->rbLayout3->setFixedSize(scaledSize(356, 233));
    ui->rbLayout3->setContentsMargins(scaledMargins(7, 5, 12, 12));
    ui->rbItemLayout7->setFixedWidth(scaled(100));
    ui->rbItemLayout8->setContentsMargins(scaledMargins(0, 60, 0, 55));
    ui->rbItemLayout9->setContentsMargins(scaledMargins(18, 18, 14, 10));
    ui->rbItemLayout9_1->setSpacing(scaled(13));
    for (DpiItem *item : qAsConst(dpiItems)) {
        item->setFixedHeight(scaled(16));
        item->setScale();
    }
    // After setScale, which hides the word again.
    ui->btnDpi6->setSniper(true);
    ui->dpiPalette->setFixedSize(scaledSize(316, 233));
    ui->dpiPalette->setScale();
}

// The result is -1 while no row is checked. levelAt then finds nothing as long as stored indexes
// are 0 or more, and the editor's slots skip their change.
int PageMouse::openDpiPosition() const
{
    for (int i = 0; i < dpiItems.size(); ++i) {
        if (dpiItems.at(i)->isChecked())
            return i;
    }
    return -1;
}

void PageMouse::restyleDpiItems()
{
    for (DpiItem *item : qAsConst(dpiItems))
        item->updateStyle();
}

void PageMouse::openDpiLevel(int position)
{
    for (int i = 0; i < dpiItems.size(); ++i)
        dpiItems.at(i)->setChecked(i == position);
    ui->rbLayout->hide();
    ui->dpiLayout->show();
    restyleDpiItems();
    // The editor loads from the row's copy of the level, which is why each slot that edits the
    // open level hands it back to the row.
    ui->dpiPalette->setDpiLevel(dpiItems.at(position)->dpiLevel());
}

void PageMouse::on_sliderReportRate_valueChanged(int value)
{
    if (currentManager)
        currentManager->setReportRate(value);
}

void PageMouse::on_sliderCorrection_valueChanged(int value)
{
    if (currentManager)
        currentManager->setCorrection(value);
}

void PageMouse::on_btnDpi1_clicked() { openDpiLevel(0); }
void PageMouse::on_btnDpi2_clicked() { openDpiLevel(1); }
void PageMouse::on_btnDpi3_clicked() { openDpiLevel(2); }
void PageMouse::on_btnDpi4_clicked() { openDpiLevel(3); }
void PageMouse::on_btnDpi5_clicked() { openDpiLevel(4); }
void PageMouse::on_btnDpi6_clicked() { openDpiLevel(5); }

void PageMouse::btnDpi_radioClicked(int index)
{
    if (!currentManager)
        return;
    for (int i = 0; i < dpiItems.size(); ++i) {
        dpiItems.at(i)->setCurrent(i == index);
        if (i == index)
            currentManager->currentConfig.dpiIndex = index;
    }
    currentManager->setDpiIndex(true);
}

void PageMouse::btnDpi_boxChecked(int index, bool checked)
{
    if (!currentManager)
        return;
    DpiLevel *level = levelAt(currentManager->currentConfig.dpiLevels, index);
    if (!level)
        return;
    level->state = checked ? 1 : 0;
    currentManager->setDpiLevels(true);
}

void PageMouse::on_dpiPalette_closed()
{
    for (DpiItem *item : qAsConst(dpiItems))
        item->setChecked(false);
    ui->rbLayout->show();
    ui->dpiLayout->hide();
    restyleDpiItems();
}

void PageMouse::on_dpiPalette_colorChanged(QColor color)
{
    if (!currentManager)
        return;
    const int open = openDpiPosition();
    if (DpiLevel *level = levelAt(currentManager->currentConfig.dpiLevels, open)) {
        level->rgb = colorToHex(color);
        dpiItems.at(open)->setDpiLevel(*level);
    }
    currentManager->setDpiLevels(true);
}

void PageMouse::on_dpiPalette_slider_valueChanged(int no, int value)
{
    if (!currentManager)
        return;
    const int open = openDpiPosition();
    if (DpiLevel *level = levelAt(currentManager->currentConfig.dpiLevels, open)) {
        // With isXY at 0 one value drives both axes: 20 gives dpiX 20 and dpiY 20, whatever no is.
        // Otherwise no picks the axis, 1 for X and 2 for Y.
        if (level->isXY == 0) {
            level->dpiX = value;
            level->dpiY = value;
        } else if (no == 1) {
            level->dpiX = value;
        } else if (no == 2) {
            level->dpiY = value;
        }
        dpiItems.at(open)->setDpiLevel(*level);
    }
    // Every step is saved; the table goes to the mouse at release.
    currentManager->setDpiLevels(false);
}

void PageMouse::on_dpiPalette_slider_valueChanged()
{
    // The values are already in the config from the stepping overload, so only the call with true
    // is left to do.
    if (currentManager)
        currentManager->setDpiLevels(true);
}

void PageMouse::on_dpiPalette_checkStateChanged(bool checked)
{
    if (!currentManager)
        return;
    const int open = openDpiPosition();
    if (DpiLevel *level = levelAt(currentManager->currentConfig.dpiLevels, open)) {
        level->isXY = checked ? 1 : 0;
        // Back to one value: Y takes over X, so 30/45 becomes 30/30 and the old Y is gone.
        if (!checked)
            level->dpiY = level->dpiX;
        dpiItems.at(open)->setDpiLevel(*level);
        // The editor is reloaded as well, since Y may have changed without its slider being moved.
        ui->dpiPalette->setDpiLevel(*level);
    }
    currentManager->setDpiLevels(true);
}

// Moves the marks only; dpiIndex in the config is not written here. A direct call has no sender
// and passes the check.
void PageMouse::onDeviceDpiChanged(int index)
{
    // Every mouse's manager is connected here; only the one on show moves the marks.
    if (sender() && sender() != currentManager)
        return;
    qDebug() << "onDeviceDpiChanged" << index;
    for (int i = 0; i < dpiItems.size(); ++i)
        dpiItems.at(i)->setCurrent(i == index);
}
