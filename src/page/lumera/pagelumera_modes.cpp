// The lighting editor's light modes and layers: choosing, creating, renaming,
// copying and deleting modes, and the layer list with its add, delete,
// opacity and power. Every change goes from the working copies into the
// working value, into the history, and as a copy of the mode to the engine.

#include "page/lumera/pagelumera.h"
#include "ui_pagelumera.h"

#include "core/global.h"
#include "page/lumera/layeritem.h"
#include "page/lumera/lumerahandset.h"
#include "page/lumera/lumerakeyboard.h"
#include "page/lumera/lumeramouse.h"

#include <QDebug>
#include <QStandardItemModel>

#include <algorithm>

// Gives a new layer its one starting effect: red, green, and a ribbon holding a single fully
// transparent stop at position 0. Both on_btnAdd_clicked and the "create" menu entry start from
// it, so a new layer never begins with an empty effect list.
LumeraEffect PageLumera::defaultNewEffect()
{
    LumeraEffect effect;
    effect.color1 = QColor(255, 0, 0);
    effect.color2 = QColor(0, 255, 0);
    effect.ribbon = {RibbonItem{QColor(0, 0, 0, 0), 0.0f}};
    return effect;
}

// Copies the whole of currentLayer over the layer with the same index in currentMode. Any field
// that is stale in currentLayer therefore overwrites the newer value, which is why the opacity and
// power handlers keep both copies in step.
void PageLumera::updateLayer()
{
    for (LumeraLayer &layer : currentMode.layers) {
        if (layer.index == currentLayer.index) {
            layer = currentLayer;
            return;
        }
    }
}

// Writes currentMode back into lumera.modes, matched by index and not by position; without a match
// the list stays as it is. It has to run after each edit of currentMode, because
// on_cboxMode_activated reloads the mode from that list and would drop an edit that was not
// written back.
void PageLumera::updateLightMode()
{
    qDebug() << "updateLightMode";
    for (LumeraMode &mode : lumera.modes) {
        if (mode.index == currentMode.index) {
            mode = currentMode;
            return;
        }
    }
}

// Returns the lowest index from 1 upwards that no layer of the mode uses, so gaps left by
// deletions are filled: with layers 1, 2 and 4 the result is 3. The list is finite, so the loop
// ends.
int PageLumera::nextLayerIndex() const
{
    for (int index = 1;; ++index) {
        const bool used = std::any_of(currentMode.layers.cbegin(), currentMode.layers.cend(),
                                      [index](const LumeraLayer &l) { return l.index == index; });
        if (!used)
            return index;
    }
}

void PageLumera::initLayerList()
{
    qDebug() << "initLayerList";
    // The view does not own its model, so the old one is released here, and only after the view
    // has been switched to the new one.
    QStandardItemModel *old = layerModel;
    layerModel = new QStandardItemModel(this);
    ui->listView2->setModel(layerModel);
    // The rows of the old model go with it.
    if (old)
        old->deleteLater();
    for (const LumeraLayer &layer : qAsConst(currentMode.layers)) {
        auto *item = new QStandardItem;
        // The row size follows the page's scale and is cut down to whole pixels: at a factor of
        // 1.5 it is 228 by 52, from 228 by 52.5.
        item->setSizeHint(QSize(int(152 * scaleFactor), int(35 * scaleFactor)));
        layerModel->appendRow(item);
        auto *row = new LayerItem(this);
        // The row reports its opacity while it takes the layer's values.
        row->setLayer(layer);
        // Connected after setLayer, so filling a row does not run onLayerItemTranChanged, which
        // would write the mode back and refresh the effect while the list is still being built.
        connect(row, &LayerItem::powerChanged, this, &PageLumera::onLayerItemPowerChanged);
        connect(row, &LayerItem::tranChanged, this, &PageLumera::onLayerItemTranChanged);
        ui->listView2->setIndexWidget(item->index(), row);
    }
}

void PageLumera::fillModeBox()
{
    ui->cboxMode->clear();
    for (const LumeraMode &mode : qAsConst(lumera.modes))
        ui->cboxMode->addItem(mode.name);
}

void PageLumera::showCheckedKeys()
{
    QMap<QString, QList<KeyBtn>> selection;
    QMap<QString, QList<int>> indexForm;
    selectedKeyMaps(selection, indexForm);
    if (selection.isEmpty()) {
        ui->tipLayout->hide();
        ui->btnCon3->setEnabled(false);
        ui->btnCon4->setEnabled(false);
    } else {
        setKeySelection(selection);
    }
}

// Loads the chosen mode into the working copy and rebuilds what depends on it. currentMode must be
// set before initLayerList, which makes its rows from it, and the row can be selected only once
// the new model exists.
void PageLumera::on_cboxMode_activated(int index)
{
    qDebug() << "on_cboxMode_activated" << index << lumera.modes.size();
    if (index < 0 || index >= lumera.modes.size())
        return;
    currentMode = lumera.modes.at(index);
    lumera.index = currentMode.index;
    initNoteList();
    initLayerList();
    ui->listView2->setCurrentIndex(layerModel->index(0, 0));
    // Setting the current index in code does not emit clicked, so the slot is called directly to
    // load currentLayer and mark its row.
    on_listView2_clicked(layerModel->index(0, 0));
    refreshEffect(currentMode);
    showCheckedKeys();
}

void PageLumera::on_listView2_clicked(QModelIndex index)
{
    const int row = index.isValid() ? index.row() : -1;
    // A row number is also a position in currentMode.layers, since initLayerList appends the rows
    // in that order. An invalid index becomes -1 and fails this test.
    if (layerModel && row >= 0 && row < currentMode.layers.size()) {
        currentLayer = currentMode.layers.at(row);
        for (int r = 0; r < layerModel->rowCount(); ++r) {
            if (auto *item = qobject_cast<LayerItem *>(ui->listView2->indexWidget(layerModel->index(r, 0))))
                item->setSelected(r == row);
        }
    }
    showCheckedKeys();
}

void PageLumera::on_btnAdd_clicked()
{
    // Without a light mode the layer would belong to nothing that is kept.
    if (lumera.modes.isEmpty())
        return;
    LumeraLayer layer;
    layer.index = nextLayerIndex();
    layer.name = QStringLiteral("%1 %2").arg(QStringLiteral("Effect Layer")).arg(layer.index);
    layer.effects = {defaultNewEffect()};
    // The new layer goes to the front, so it is row 0, the row selected further down.
    currentMode.layers.prepend(layer);
    initLayerList();
    updateLightMode();
    initNoteList();
    ui->listView2->setCurrentIndex(layerModel->index(0, 0));
    on_listView2_clicked(layerModel->index(0, 0));
    refreshEffect(currentMode);
}

void PageLumera::on_btnDelete_clicked()
{
    if (!currentMode.layers.isEmpty()) {
        // Read before initLayerList, because the new model discards the view's current row. With
        // no current row this is -1 and nothing is removed.
        const int row = ui->listView2->currentIndex().row();
        if (row >= 0 && row < currentMode.layers.size())
            currentMode.layers.removeAt(row);
        initLayerList();
        updateLightMode();
        initNoteList();
        ui->listView2->setCurrentIndex(layerModel->index(0, 0));
        on_listView2_clicked(layerModel->index(0, 0));
    }
    refreshEffect(currentMode);
}

// Finds the layer by its own index, not by its row, so the signal reaches the right layer even
// when another one is selected.
void PageLumera::onLayerItemTranChanged(int index, int tran)
{
    for (LumeraLayer &layer : currentMode.layers) {
        if (layer.index == index) {
            layer.tran = tran;
            break;
        }
    }
    // currentLayer is a separate copy. Left alone, it would bring the old opacity back at the next
    // updateLayer.
    if (currentLayer.index == index)
        currentLayer.tran = tran;
    updateLightMode();
    initNoteList();
    refreshEffect(currentMode);
}

void PageLumera::onLayerItemPowerChanged(int index, bool power)
{
    for (LumeraLayer &layer : currentMode.layers) {
        if (layer.index == index) {
            layer.power = power;
            break;
        }
    }
    if (currentLayer.index == index)
        currentLayer.power = power;
    updateLightMode();
    initNoteList();
    refreshEffect(currentMode);
}

// Takes the mode by value, so "copy" can pass currentMode and have the number and name replaced
// without touching the original. The number is one above that of the last mode: after modes 1, 2
// and 5 comes 6, named EFFECT6. The layers keep their own indexes.
void PageLumera::appendLightMode(LumeraMode mode)
{
    mode.index = lumera.modes.isEmpty() ? 1 : lumera.modes.last().index + 1;
    mode.name = QStringLiteral("EFFECT%1").arg(mode.index);
    lumera.modes.append(mode);
    fillModeBox();
    const int last = lumera.modes.size() - 1;
    ui->cboxMode->setCurrentIndex(last);
    // The combo box emits activated only for a user's choice, so the slot is called here to load
    // the new mode.
    on_cboxMode_activated(last);
}

void PageLumera::onMenuPopUpItemClicked(QString type)
{
    qDebug() << "PageLumera light-mode menu" << type;
    if (type == QLatin1String("create")) {
        clearKeySelection();
        LumeraLayer layer;
        // A fixed 1 cannot clash, as this is the only layer of the new mode.
        layer.index = 1;
        layer.name = QStringLiteral("%1 %2").arg(languageText(QStringLiteral("effectLayer"))).arg(1);
        currentEffect = defaultNewEffect();
        layer.effects = {currentEffect};
        LumeraMode mode;
        mode.layers = {layer};
        appendLightMode(mode);
    } else if (type == QLatin1String("rename")) {
        // Only swaps the mode box for the edit field; the name changes in on_btnEditOk_clicked.
        ui->cboxMode->hide();
        ui->btnTool->hide();
        ui->midEditLayout->show();
        ui->lineEdit->setText(currentMode.name);
        ui->lineEdit->setFocus();
    } else if (type == QLatin1String("import")) {
        clearKeySelection();
        importLightModeFile();
    } else if (type == QLatin1String("export")) {
        if (!lumera.modes.isEmpty())
            exportLightModeFile();
    } else if (type == QLatin1String("copy")) {
        clearKeySelection();
        appendLightMode(currentMode);
    } else if (type == QLatin1String("delete")) {
        // The last remaining mode cannot be deleted, so the list is not emptied here.
        if (lumera.modes.size() < 2)
            return;
        clearKeySelection();
        int removed = -1;
        for (int i = 0; i < lumera.modes.size(); ++i) {
            if (lumera.modes.at(i).index == lumera.index) {
                removed = i;
                break;
            }
        }
        if (removed >= 0)
            lumera.modes.removeAt(removed);
        fillModeBox();
        // The mode above the removed one; with none removed, the last one.
        const int row = removed < 0 ? lumera.modes.size() - 1 : qMax(removed - 1, 0);
        // With the third mode removed (position 2) this selects row 1; with the first removed it
        // stays at row 0, which now holds the mode that followed.
        ui->cboxMode->setCurrentIndex(row);
        on_cboxMode_activated(row);
    }
}

// Applies the name typed in the edit field and saves at once; an empty name is dropped and the old
// one stays. Either way the mode box and tool button come back.
void PageLumera::on_btnEditOk_clicked()
{
    const QString name = ui->lineEdit->text();
    if (!name.isEmpty()) {
        currentMode.name = name;
        // Must come before fillModeBox, which takes the names from lumera.modes and not from
        // currentMode.
        updateLightMode();
        // The history restarts and the upload begins only after a successful save. After a failure
        // the new name still stays in the working value.
        if (saveLumera()) {
            startCleanHistory();
            uploadLumeraFile();
        } else {
            showWriteFailure();
        }
        fillModeBox();
        int row = 0;
        // Refilling the box lost its current row, so the row is found again through lumera.index,
        // with row 0 as the fallback.
        for (int i = 0; i < lumera.modes.size(); ++i) {
            if (lumera.modes.at(i).index == lumera.index)
                row = i;
        }
        if (!lumera.modes.isEmpty())
            currentMode = lumera.modes.at(row);
        ui->cboxMode->setCurrentIndex(row);
    }
    ui->cboxMode->show();
    ui->btnTool->show();
    ui->midEditLayout->hide();
}
