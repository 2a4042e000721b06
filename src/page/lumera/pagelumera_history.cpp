// The lighting editor's zoom over nine steps, kept in the zoom file, and the
// undo history: every change appends a copy of the working value (the copies
// share all that did not change), Undo and Redo move a cursor through them.

#include "page/lumera/pagelumera.h"
#include "ui_pagelumera.h"

#include <QDebug>
#include <QFrame>

#include <iterator>

namespace {
constexpr int ZoomStepCount = int(std::size(PageLumera::zoomSteps));
constexpr int DefaultZoomStep = 5;   // factor 1.0
} // namespace

void PageLumera::readScale()
{
    const QDomElement root = SettingsXml::rootElement(scalePath);
    zoomIndex = root.attribute(QStringLiteral("scale")).toInt();
    // Only a step the page wrote is taken.
    if (zoomIndex < 0 || zoomIndex >= ZoomStepCount)
        zoomIndex = DefaultZoomStep;
    qDebug() << "---------------devSizePoint:" << zoomIndex;
}

bool PageLumera::saveScale()
{
    if (SettingsXml::writeScale(zoomIndex, scalePath))
        return true;
    qWarning().noquote() << "zoom step not stored:" << scalePath;
    return false;
}

void PageLumera::on_btnConMax_clicked()
{
    if (leftCover->isVisible())
        btnCenterOk_clicked();
    if (zoomIndex + 1 >= ZoomStepCount) {
        zoomIndex = ZoomStepCount - 1;
        return;
    }
    ++zoomIndex;
    rescaleCanvases(zoomIndex);
    saveScale();
}

void PageLumera::on_btnConMin_clicked()
{
    if (leftCover->isVisible())
        btnCenterOk_clicked();
    if (zoomIndex - 1 < 0) {
        zoomIndex = 0;
        return;
    }
    --zoomIndex;
    rescaleCanvases(zoomIndex);
    saveScale();
}

void PageLumera::initNoteList()
{
    qDebug() << "initNoteList";
    if (noteLocked)
        return;
    // A change after an Undo drops the entries that could have been redone.
    if (noteIndex + 1 < noteList.size())
        noteList.erase(noteList.begin() + qMax(noteIndex + 1, 0), noteList.end());
    noteList.append(lumera);
    noteIndex = noteList.size() - 1;
    if (noteList.size() > 1)
        ui->btnBack->setEnabled(true);
    if (isVisible()) {
        markEdited();
        ui->btnForword->setEnabled(false);
    }
}

void PageLumera::showSelectedMode()
{
    fillModeBox();
    int row = 0;
    for (int i = 0; i < lumera.modes.size(); ++i) {
        if (lumera.modes.at(i).index == lumera.index)
            row = i;
    }
    if (lumera.modes.isEmpty()) {
        // No mode to choose: nothing of an earlier mode may stay listed or lit.
        currentMode = LumeraMode();
        initLayerList();
        refreshEffect(currentMode);
        showCheckedKeys();
        return;
    }
    currentMode = lumera.modes.at(row);
    ui->cboxMode->setCurrentIndex(row);
    on_cboxMode_activated(row);
}

void PageLumera::on_btnBack_clicked()
{
    if (leftCover->isVisible())
        btnCenterOk_clicked();
    noteLocked = true;
    --noteIndex;
    if (noteIndex < 0) {
        noteIndex = 0;
        ui->btnBack->setEnabled(false);
        noteLocked = false;
        return;
    }
    if (noteIndex == 0)
        ui->btnBack->setEnabled(false);
    ui->btnForword->setEnabled(true);
    restoreNote();
}

void PageLumera::on_btnForword_clicked()
{
    if (leftCover->isVisible())
        btnCenterOk_clicked();
    noteLocked = true;
    ++noteIndex;
    if (noteIndex >= noteList.size()) {
        noteIndex = qMax(noteList.size() - 1, 0);
        ui->btnForword->setEnabled(false);
        noteLocked = false;
        return;
    }
    if (noteIndex == noteList.size() - 1)
        ui->btnForword->setEnabled(false);
    if (noteIndex > 0)
        ui->btnBack->setEnabled(true);
    restoreNote();
}

void PageLumera::restoreNote()
{
    if (noteIndex >= 0 && noteIndex < noteList.size()) {
        lumera = noteList.at(noteIndex);
        showSelectedMode();
        if (isVisible())
            markEdited();
    }
    noteLocked = false;
}
