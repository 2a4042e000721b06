// Per-key colours, the effect centre and the lighting editor's list on the keyboard page.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include "core/global.h"
#include "manager/dkmanager.h"
#include "page/pagelists.h"

#include <QMouseEvent>
#include <QPainter>

// ---- per-key colours --------------------------------------------------------

void PageKeyboard::on_palette2_colorChanged(QColor color)
{
    // The colour reaches the checked keys only while row 7 of the list is current; the two buttons
    // are enabled whichever row it is.
    if (ui->listView1->currentIndex().row() == 7)
        ui->device->paintCheckedKeys(color);
    ui->btnLightCancel->setEnabled(true);
    ui->btnLightSave->setEnabled(true);
}

void PageKeyboard::on_btnLightErase_clicked()
{
    ui->device->eraseCheckedKeys();
    ui->btnLightCancel->setEnabled(true);
    ui->btnLightSave->setEnabled(true);
}

void PageKeyboard::on_device_keyLightListChanged(QList<KeyLight> list)
{
    // The page's own copy is replaced even when no keyboard is current; the manager gets the list
    // only when there is one.
    keyLights = list;
    if (currentManager)
        currentManager->setKeyLightList(list);
    ui->btnLightCancel->setEnabled(true);
    ui->btnLightSave->setEnabled(true);
}

// ---- rubber band ------------------------------------------------------------

QRect PageKeyboard::selectionRect(QPoint a, QPoint b)
{
    // The corners may come in any order: (30, 5) and (10, 25) give left 10, top 5, width 20 and
    // height 20. A side is never below 1, so a perfectly straight drag still spans a rectangle
    // that can hit keys.
    const int width = qMax(1, qAbs(a.x() - b.x()));
    const int height = qMax(1, qAbs(a.y() - b.y()));
    return QRect(qMin(a.x(), b.x()), qMin(a.y(), b.y()), width, height);
}

void PageKeyboard::bandEventFilter(QObject *watched, QEvent *event)
{
    // The overlay is given the panel's geometry, so a mouse position means the same point
    // whichever of the two widgets reports it.
    if (watched != ui->rightLayout && watched != bandOverlay)
        return;
    if (m_currentTab != QLatin1String("light") || !currentManager || chosenMode1 != 10)
        return;

    // The overlay is the page's child; it covers the panel wherever the panel sits.
    const QRect panel(ui->rightLayout->mapTo(this, QPoint(0, 0)), ui->rightLayout->size());
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        bandOverlay->setGeometry(panel);
        bandOverlay->show();
        bandOverlay->raise();
        // buttons() holds every button that is down, so the state check keeps a second button
        // pressed during a drag from moving the start point.
        if ((mouse->buttons() & Qt::LeftButton) && bandState == 0) {
            bandState = 1;
            bandStart = mouse->localPos().toPoint();
        }
        if (mouse->buttons() & Qt::RightButton)
            ui->device->uncheckAll();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        bandOverlay->setGeometry(panel);
        bandOverlay->show();
        bandOverlay->raise();
        // Moves without a running drag still place and show the overlay, but leave the band's
        // points alone.
        if (bandState != 1)
            break;
        bandMoved = true;
        QPoint end = mouse->localPos().toPoint();
        // A pointer dragged outside doesn't pull the band along: with a panel 400 wide, an x of
        // 430 becomes 398 and an x of -15 becomes 0.
        if (end.x() > panel.width())
            end.setX(panel.width() - 2);
        if (end.x() < 1)
            end.setX(0);
        if (end.y() > panel.height())
            end.setY(panel.height() - 2);
        if (end.y() < 1)
            end.setY(0);
        bandEnd = end;
        update();
        bandOverlay->update();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (bandState == 1) {
            update();
            bandState = 0;
            // A press and release without a move selects nothing, as no end point was recorded for
            // it.
            if (bandMoved) {
                // Subtracting the device's position makes the points relative to the device: with
                // the device at (20, 30), a start of (50, 70) becomes (30, 40).
                const QPoint offset = ui->device->pos();
                ui->device->selectKeysInRect(bandStart - offset, bandEnd - offset);
                bandMoved = false;
            }
            bandStart = QPoint();
            bandEnd = QPoint();
        }
        bandOverlay->hide();
        break;
    case QEvent::Paint:
        // Qt lets a painter work on a widget only during that widget's paint event, so the band is
        // drawn here and the mouse cases merely ask for an update.
        if (watched == bandOverlay)
            paintBand();
        break;
    default:
        break;
    }
}

void PageKeyboard::paintBand()
{
    // After a press the end point is still null, so the first band appears with the first move.
    if (bandStart.isNull() || bandEnd.isNull() || (bandState != 1 && bandState != 2))
        return;
    QPainter painter(bandOverlay);
    painter.setPen(QPen(QColor(255, 90, 50), 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    const QRect rect = selectionRect(bandStart, bandEnd);
    painter.drawRect(rect);
    painter.fillRect(rect, QColor(255, 90, 50, 50));
}

// ---- effect centre ----------------------------------------------------------

void PageKeyboard::on_btnCenter_clicked()
{
    ui->device->setCenterVisible(true);
    const QRect row = ui->centerBtnLayout->geometry();
    const float s = scaleFactor;
    // The button takes the row's rectangle moved right by 180 scaled units, with its top 3 units
    // lower and its bottom 12 units higher.
    centerOkButton->setGeometry(QRect(QPoint(int(row.left() + 180 * s), int(row.top() + 3 * s)),
                                      QPoint(int(row.right() + 180 * s), int(row.bottom() - 12 * s))));
    centerFrame->setFixedSize(ui->leftLayout2->size());
    centerFrame->show();
    centerFrame->raise();
}

void PageKeyboard::btnCenterOk_clicked()
{
    centerFrame->hide();
    ui->device->setCenterVisible(false);
    // The centre is read back only on OK; until then centerX and centerY keep their former values.
    const QPoint center = ui->device->center();
    centerX = center.x();
    centerY = center.y();
}

// ---- the lighting editor's list ---------------------------------------------

void PageKeyboard::setLumera(Lumera lumera)
{
    // The old rows' widgets and model go at once: the editor sends a new list on every change.
    PageLists::fillLumeraRows(this, ui->listViewN, lumeraModel, lumera);
}

void PageKeyboard::setLumeraIndex(int index)
{
    PageLists::selectLumeraRow(ui->listViewN, lumeraModel, index);
}

void PageKeyboard::on_listViewN_clicked(const QModelIndex &index)
{
    // A click both selects the row and reports it, whereas setLumeraIndex, which takes the row
    // from its caller, emits nothing itself.
    PageLists::selectLumeraRow(ui->listViewN, lumeraModel, index.row());
    emit lumeraIndexChanged(index.row());
}

void PageKeyboard::on_btnEditLumera_clicked()
{
    emit lumeraEdit();
}
