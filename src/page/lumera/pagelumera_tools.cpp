// The canvas tools: Select, Magic Wand, Pen, Paintbucket and Move, the removal
// of effects from the selected keys, the rubber band, dragging canvases and
// placing an effect's centre on the design area.

#include "page/lumera/pagelumera.h"
#include "ui_pagelumera.h"

#include "core/global.h"
#include "lumera/lumerathread.h"
#include "page/lumera/lumerahandset.h"
#include "page/lumera/lumerakeyboard.h"
#include "page/lumera/lumeramouse.h"
#include "widget/widgetstyle.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// chooseTool() hands the flags of one row to the canvases, and updateToolCursor() turns the
// picture fields into a cursor. The name is what toolName holds while the tool is active, and the
// event handlers compare against it.
struct Tool
{
    const char *name;
    const char *cursor;   // none: the arrow
    QSize size;           // at scale 1
    // Measured in unscaled picture pixels. It is multiplied by the same factor as the size, so the
    // active point stays on the same spot of the picture at each scale.
    QPoint hotSpot;
    bool visible;
    bool keyboardCheckable;
    bool mouseCheckable;
    bool handsetCheckable;
    bool moveFrame;
};

// Indexed by tool button number - 1.
const Tool Tools[] = {
    {"arrow", nullptr, {}, {}, true, true, true, true, false},
    {"similar", ":/image/cursorSimilar.png", {17, 19}, {0, 0}, true, true, true, true, false},
    {"pen", ":/image/cursorPen.png", {18, 16}, {0, 16}, true, false, false, true, false},
    {"paint", ":/image/cursorPaint.png", {19, 18}, {19, 9}, true, true, true, true, false},
    {"move", ":/image/cursorMove.png", {18, 18}, {9, 9}, false, false, false, false, true},
};

// chooseTool() asks for state 1 for a resting button, 3 for the chosen one and 4 for a disabled
// one; button 2 in state 3 gives ":/image/icon_lumera2_3.png".
QString toolIcon(int button, int state)
{
    return QStringLiteral(":/image/icon_lumera%1_%2.png").arg(button).arg(state);
}

} // namespace

// The list is built anew on each call, keyboards first, then mice, then handsets, and holds
// base-class pointers so that callers can treat the three kinds alike.
QList<LumeraCanvas *> PageLumera::allCanvases() const
{
    QList<LumeraCanvas *> list;
    for (LumeraKeyboard *c : keyboardCanvases)
        list << c;
    for (LumeraMouse *c : mouseCanvases)
        list << c;
    for (LumeraHandset *c : handsetCanvases)
        list << c;
    return list;
}

// An invalid QColor stands for "let what lies beneath show through". Run this again after canvases
// move, since the result depends on which widgets they overlap.
void PageLumera::updateBackdrops()
{
    // The board is transparent down to the window, so the window's own
    // background shows beneath the canvases. A canvas lying over another
    // widget must let it show through; a hidden page's window may not have
    // its style yet.
    QColor window;
    if (isVisible()) {
        // The local variable hides the window() method, hence the explicit this. A gradient or
        // texture brush has no single colour, so the backdrop then stays invalid.
        const QBrush &brush = this->window()->palette().brush(QPalette::Window);
        if (brush.style() == Qt::SolidPattern)
            window = brush.color();
    }
    const QObjectList &stack = ui->scrollContents->children();   // bottom first
    for (LumeraCanvas *canvas : allCanvases()) {
        QColor backdrop = window;
        // Only siblings stacked below the canvas count, so the walk ends at its own position. It
        // also ends early once one overlap has made the backdrop invalid.
        for (int i = 0, own = stack.indexOf(canvas); i < own && backdrop.isValid(); ++i) {
            const auto *below = qobject_cast<const QWidget *>(stack.at(i));
            if (below && !below->isHidden() && below->geometry().intersects(canvas->geometry()))
                backdrop = QColor();
        }
        canvas->setBackdrop(backdrop);
    }
}

// Canvases without a checked key get no entry, so isEmpty() on the result means that nothing is
// checked on the whole design area.
KeySelection PageLumera::gatherSelection() const
{
    KeySelection selection;
    for (const LumeraCanvas *canvas : allCanvases()) {
        const QList<KeyBtn> keys = canvas->checkedKeyBtns();
        if (!keys.isEmpty())
            selection.insert(canvas->deviceName(), keys);
    }
    return selection;
}

// Adds to both arguments without clearing them. The index form is made from the whole selection,
// so entries the caller passed in are converted along with the checked keys.
void PageLumera::selectedKeyMaps(KeySelection &selection, KeyZone &indexForm) const
{
    for (const LumeraCanvas *canvas : allCanvases()) {
        const QList<KeyBtn> keys = canvas->checkedKeyBtns();
        if (!keys.isEmpty())
            selection.insert(canvas->deviceName(), keys);
    }
    const KeyZone indexes = KeyZones::indexForm(selection);
    for (auto it = indexes.cbegin(); it != indexes.cend(); ++it)
        indexForm.insert(it.key(), it.value());
}

void PageLumera::removeKeysFromLayer(const KeyZone &keys, LumeraLayer &layer)
{
    KeyZones::removeKeysFromLayer(keys, layer);
}

// Works from toolName, so that must be set first. A tool without a picture, or a name found in no
// row, ends at the arrow cursor.
void PageLumera::updateToolCursor()
{
    for (const Tool &tool : Tools) {
        if (toolName != QLatin1String(tool.name) || !tool.cursor)
            continue;
        // The casts cut off fractions: at scale 1.5 the 17 by 19 picture gets a box of 25 by 28,
        // and the pen's hot spot (0, 16) becomes (0, 24).
        const QSize size(int(float(tool.size.width()) * scaleFactor), int(float(tool.size.height()) * scaleFactor));
        const QPixmap picture =
            QPixmap(QLatin1String(tool.cursor)).scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
        ui->scrollContents->setCursor(QCursor(picture, int(float(tool.hotSpot.x()) * scaleFactor),
                                              int(float(tool.hotSpot.y()) * scaleFactor)));
        return;
    }
    ui->scrollContents->setCursor(Qt::ArrowCursor);
}

// Takes a button number from 1 to 5 and uses it unchecked as a table index. Each switch of tool,
// even to the one already active, clears the selection on every canvas.
void PageLumera::chooseTool(int n)
{
    if (leftCover && !leftCover->isHidden())
        btnCenterOk_clicked();
    const Tool &tool = Tools[n - 1];
    toolName = QLatin1String(tool.name);
    updateToolCursor();

    QPushButton *const buttons[] = {ui->btnCon1, ui->btnCon2, ui->btnCon3, ui->btnCon4, ui->btnCon5};
    // This has to come before the icon loop, which reads the enabled state. Nothing here enables
    // the two buttons again.
    if (n == 1 || n == 2) {
        ui->btnCon3->setEnabled(false);
        ui->btnCon4->setEnabled(false);
    }
    for (int i = 1; i <= 5; ++i) {
        QPushButton *button = buttons[i - 1];
        const bool restsDisabled = (i == 3 || i == 4) && !button->isEnabled();
        // Disabled wins over chosen. With n = 1, button 1 gets state 3, buttons 2 and 5 get 1, and
        // buttons 3 and 4, just disabled, get 4.
        const int state = restsDisabled ? 4 : i == n ? 3 : 1;
        button->setIcon(QIcon(toolIcon(i, state)));
    }

    // The three kinds are walked separately because each has its own checkable flag: the pen, for
    // one, leaves only the handset keys checkable.
    for (LumeraKeyboard *c : qAsConst(keyboardCanvases)) {
        c->clearSelection();
        c->setButtonsVisible(tool.visible);
        c->setButtonsCheckable(tool.keyboardCheckable);
        c->setMoveFrame(tool.moveFrame);
    }
    for (LumeraMouse *c : qAsConst(mouseCanvases)) {
        c->clearSelection();
        c->setButtonsVisible(tool.visible);
        c->setButtonsCheckable(tool.mouseCheckable);
        c->setMoveFrame(tool.moveFrame);
    }
    for (LumeraHandset *c : qAsConst(handsetCanvases)) {
        c->clearSelection();
        c->setButtonsVisible(tool.visible);
        c->setButtonsCheckable(tool.handsetCheckable);
        c->setMoveFrame(tool.moveFrame);
    }
    // The move tool may have moved canvases.
    updateBackdrops();

    WidgetStyle::setShown(ui->btnQuick, n == 1);
    if (n == 1 || n == 2)
        ui->tipLayout->hide();
}

void PageLumera::on_btnCon1_clicked()
{
    chooseTool(1);
}

void PageLumera::on_btnCon2_clicked()
{
    chooseTool(2);
}

void PageLumera::on_btnCon3_clicked()
{
    chooseTool(3);
}

void PageLumera::on_btnCon4_clicked()
{
    chooseTool(4);
}

void PageLumera::on_btnCon5_clicked()
{
    chooseTool(5);
}

void PageLumera::on_btnCon6_clicked()
{
    // Ends the placing of a centre before the checked keys are read.
    if (!leftCover->isHidden())
        btnCenterOk_clicked();
    KeyZone keys;
    for (auto it = canvasMap.cbegin(); it != canvasMap.cend(); ++it) {
        QList<int> checked;
        for (const KeyBtn &k : it.value()->checkedKeyBtns())
            checked << k.index;
        if (!checked.isEmpty())
            keys.insert(it.key(), checked);
    }
    // With nothing checked the test stops at its first half, so missingLayerHint() is not called
    // at all.
    if (keys.isEmpty() || missingLayerHint())
        return;
    removeKeysFromLayer(keys, currentLayer);
    recordChange();
    showKeysWithoutEffect(false);
}

// What a key click means depends on toolName. The move tool has no branch here, so under it a
// click on a key changes nothing.
void PageLumera::keyboard_btn_clicked(QString devName, int index)
{
    // Without a layer there is nothing to put keys into, so the click is undone by clearing every
    // canvas.
    if (currentMode.layers.isEmpty()) {
        for (LumeraCanvas *canvas : allCanvases())
            canvas->clearSelection();
        return;
    }

    if (toolName == QLatin1String("arrow")) {
        // The selection is read from all canvases rather than from the clicked key, so keys
        // checked earlier, on other devices too, stay part of it.
        const KeySelection selection = gatherSelection();
        if (selection.isEmpty()) {
            on_palette1_btnCancel_clicked();
            showNoKeyState();
        } else {
            setKeySelection(selection);
        }
    } else if (toolName == QLatin1String("similar")) {
        // A result of 0 or more is a position in currentLayer.effects; a negative one means that
        // no effect of the layer holds the key.
        const int found = KeyZones::effectHolding(currentLayer, devName, index);
        if (found >= 0) {
            const KeyZone zone = currentLayer.effects.at(found).zone;
            for (LumeraCanvas *canvas : allCanvases()) {
                canvas->setZoneSelected(true);
                // A device missing from the zone yields an empty list, so its canvas is still
                // updated instead of keeping keys from an earlier click.
                canvas->setSelectedKeys(zone.value(canvas->deviceName()));
            }
        } else {
            // Every key that no effect of the layer lights.
            const KeyZone lit = KeyZones::litKeys(currentLayer);
            for (LumeraCanvas *canvas : allCanvases()) {
                QList<int> keys;
                for (const KeyBtn &k : canvas->keyBtnList())
                    keys << k.index;
                const QList<int> free = KeyZones::freeKeys(keys, lit.value(canvas->deviceName()));
                // Keyboards are put into the zone-selected state, while mice and handsets show the
                // free keys as hovered before these are selected.
                if (qobject_cast<LumeraKeyboard *>(canvas)) {
                    canvas->setZoneSelected(true);
                } else {
                    canvas->hoverKeys(free);
                }
                canvas->setSelectedKeys(free);
            }
        }
        const KeySelection selection = gatherSelection();
        if (!selection.isEmpty())
            setKeySelection(selection);
    } else if (toolName == QLatin1String("pen")) {
        // The pen changes the layer directly, with no check of the selection, and each click is
        // recorded as a change of its own.
        KeyZones::penKey(currentLayer, currentEffect.index, devName, index);
        recordChange();
    } else if (toolName == QLatin1String("paint")) {
        KeyZone keys;
        for (LumeraCanvas *canvas : allCanvases()) {
            QList<int> checked;
            for (const KeyBtn &k : canvas->checkedKeyBtns())
                checked << k.index;
            // The clicked key is painted even when its canvas does not report it as checked; the
            // contains() test keeps it from being listed twice.
            if (canvas->deviceName() == devName && !checked.contains(index))
                checked << index;
            // Must follow the reading of the checked keys, which would otherwise come out empty.
            canvas->uncheckButtons();
            keys.insert(canvas->deviceName(), checked);
        }
        // A false result leaves the method before anything is recorded, and the paint tool stays
        // active.
        if (!KeyZones::paintKeys(currentLayer, currentEffect.index, keys, devName, index))
            return;
        recordChange();
        // Goes back to the arrow through the button's own handler, so a successful paint ends the
        // tool, clears the selection and disables the pen and paint buttons.
        ui->btnCon1->click();
    }
}

// Previews the group that a click with the same tool would work on: the whole zone of the effect
// holding the key or, for an unlit key, every unlit key on all canvases.
void PageLumera::keyboard_btn_hover(QString devName, int index)
{
    if (toolName != QLatin1String("similar") && toolName != QLatin1String("paint"))
        return;
    const int found = KeyZones::effectHolding(currentLayer, devName, index);
    if (found >= 0) {
        const KeyZone zone = currentLayer.effects.at(found).zone;
        for (LumeraCanvas *canvas : allCanvases())
            canvas->hoverKeys(zone.value(canvas->deviceName()));
        return;
    }
    const KeyZone lit = KeyZones::litKeys(currentLayer);
    for (LumeraCanvas *canvas : allCanvases()) {
        QList<int> keys;
        for (const KeyBtn &k : canvas->keyBtnList())
            keys << k.index;
        canvas->hoverKeys(KeyZones::freeKeys(keys, lit.value(canvas->deviceName())));
    }
}

// The hover may have marked keys on every canvas, so all keys are released, whichever one the
// pointer left.
void PageLumera::keyboard_btn_leave(QString, int)
{
    if (toolName != QLatin1String("similar") && toolName != QLatin1String("paint"))
        return;
    for (LumeraCanvas *canvas : allCanvases()) {
        QList<int> keys;
        for (const KeyBtn &k : canvas->keyBtnList())
            keys << k.index;
        canvas->leaveKeys(keys);
    }
}

void PageLumera::onTimerOut()
{
    // Each timeout flips the view, which makes it blink. isHidden() tells of the widget's own
    // state, so the flip also works while a parent is hidden.
    ui->tipView->setVisible(ui->tipView->isHidden());
}

// Only looks on: the base class returns false, so the watched widget still gets each event after
// the handling here.
bool PageLumera::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->scrollContents || watched == ui->label)
        designAreaEvent(watched, event);
    else if (watched == ui->btnQuick && event->type() == QEvent::MouseButtonPress
             && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        openQuickPopUp();
    else if ((watched == ui->leftListLayout || watched == ui->leftLayout || watched == ui->rightLayout)
             && event->type() == QEvent::Resize)
        // The panels are laid out after the page's own resize, and again
        // when the page is shown after a resize while hidden.
        placeCovers();
    lookEvent(watched, event);
    return QWidget::eventFilter(watched, event);
}

// Sorts the events of the design area by tool. The second press of a double click arrives as a
// type of its own and is dropped with the other events not listed.
void PageLumera::designAreaEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == ui->label && type == QEvent::Paint) {
        paintBand();
        return;
    }
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove
                       || type == QEvent::MouseButtonRelease;
    if (!mouse)
        return;
    auto *m = static_cast<QMouseEvent *>(event);

    // Placing a centre comes before every tool.
    if (leftCover && !leftCover->isHidden()) {
        if (type == QEvent::MouseButtonPress && m->button() == Qt::LeftButton)
            pickCenter(m->pos());
        return;
    }

    if (toolName == QLatin1String("arrow")) {
        if (quickShown)
            return;
        // The click that closed the pop-up is no selection.
        if (quickClosed) {
            quickClosed = false;
            return;
        }
        bandEvent(event);
    } else if (toolName == QLatin1String("similar") || toolName == QLatin1String("paint")) {
        if (type == QEvent::MouseButtonPress && (m->buttons() & Qt::RightButton))
            clearKeySelection();
    } else if (toolName == QLatin1String("move")) {
        moveToolEvent(event);
    }
}

void PageLumera::pickCenter(const QPoint &position)
{
    // The factor between design coordinates, in which centres and device points are stored, and
    // pixels on the zoomed area.
    const float f = zoomSteps[zoomIndex] * scaleFactor;
    centerPoint = QPoint(int(float(position.x()) / f), int(float(position.y()) / f));
    const int halfW = centerMarker->width() / 2;
    const int halfH = centerMarker->height() / 2;
    // The marker is placed from the rounded centre, not from the click, so it shows what is
    // stored. With f = 1.5 a click at (100, 50) gives the centre (66, 33) and puts the marker's
    // middle at (99, 49).
    centerMarker->move(int(float(centerPoint.x()) * f) - halfW, int(float(centerPoint.y()) * f) - halfH);

    KeySelection selection;
    KeyZone indexes;
    selectedKeyMaps(selection, indexes);
    // The new effect is a copy of the current one, with the checked keys, a fresh index and the
    // chosen centre put in.
    LumeraEffect e = currentEffect;
    e.zone = indexes;
    e.index = nextEffectIndex();
    e.center = centerPoint;
    commitEffect(e);
}

// bandState is 0 at rest, 1 while dragging and 2 only during the last repaint on release. Any
// press shows the label, but the band starts only if the mode has a layer.
void PageLumera::bandEvent(QEvent *event)
{
    auto *m = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        ui->label->show();
        if ((m->buttons() & Qt::LeftButton) && bandState == 0 && !currentMode.layers.isEmpty()) {
            bandState = 1;
            bandStart = m->pos();
        } else if (m->buttons() & Qt::RightButton) {
            clearKeySelection();
        }
        break;
    case QEvent::MouseMove:
        ui->label->show();
        if (bandState == 1) {
            // Tells a drag from a plain click: a release without a move in between leaves the
            // selection alone.
            bandMoved = true;
            const int w = ui->scrollContents->width();
            const int h = ui->scrollContents->height();
            QPoint p = m->pos();
            // Keeps the end point within the area: at a width of 800, x = 805 becomes 798 and x =
            // -5 becomes 0.
            if (p.x() > w)
                p.setX(w - 2);
            if (p.y() > h)
                p.setY(h - 2);
            p.setX(qMax(0, p.x()));
            p.setY(qMax(0, p.y()));
            bandEnd = p;
            ui->label->update();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (bandState == 1) {
            bandState = 2;
            // repaint() paints at once, while state 2 still lets paintBand() draw. A deferred
            // update() would come after the reset to 0 and draw nothing.
            ui->label->repaint();
            bandState = 0;
            if (bandMoved) {
                // Shared by all the canvases, so a hit on any one of them is enough to take over
                // the selection.
                bool found = false;
                for (LumeraCanvas *canvas : allCanvases())
                    canvas->selectInRect(canvas->pos(), bandStart, bandEnd, found);
                const KeySelection selection = gatherSelection();
                if (found)
                    setKeySelection(selection);
                else
                    showNoKeyState();
            }
            bandMoved = false;
            bandStart = QPoint();
            bandEnd = QPoint();
        }
        ui->label->hide();
        break;
    default:
        break;
    }
}

void PageLumera::paintBand()
{
    // QPoint() equals (0, 0) and serves as "not set", which is what bandEvent() resets both ends
    // to.
    if (bandStart == QPoint() || bandEnd == QPoint() || (bandState != 1 && bandState != 2))
        return;
    const int w = qAbs(bandEnd.x() - bandStart.x());
    const int h = qAbs(bandEnd.y() - bandStart.y());
    // The corners are sorted, so the drag may run in any direction: from (120, 80) to (40, 200)
    // gives a rectangle at (40, 80), 80 wide and 120 high. A straight line still gets one pixel of
    // thickness.
    bandRect = QRect(qMin(bandStart.x(), bandEnd.x()), qMin(bandStart.y(), bandEnd.y()), qMax(w, 1), qMax(h, 1));
    // A widget can be painted only while it handles a paint event, so this method must be reached
    // through the label's own Paint event in the filter.
    QPainter painter(ui->label);
    painter.setPen(QPen(QColor(255, 90, 50), 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter.setBrush(QColor(255, 90, 50, 50));
    painter.drawRect(bandRect);
}

// Press picks the canvas, moves shift it, and release stores its place with the device and tells
// the engine.
void PageLumera::moveToolEvent(QEvent *event)
{
    // A canvas rebuilt away during the drag is gone; its pointer is only compared.
    auto isCanvas = [this](const LumeraCanvas *canvas) {
        return canvas && std::find(canvasMap.cbegin(), canvasMap.cend(), canvas) != canvasMap.cend();
    };
    auto *m = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (m->button() != Qt::LeftButton)
            return;
        // Generic, so that each list fills the member pointer of its own type. The first canvas
        // under the pointer is taken.
        auto grab = [&](const auto &canvases, auto *&dragged) {
            for (auto *canvas : canvases) {
                if (canvas->geometry().contains(m->pos())) {
                    dragged = canvas;
                    // The pointer's distance from the canvas corner, kept so the canvas does not
                    // jump: grabbed at (130, 70) with its corner at (100, 50), it goes to (170,
                    // 80) when the pointer reaches (200, 100).
                    dragOffset = m->pos() - canvas->pos();
                    return;
                }
            }
        };
        grab(keyboardCanvases, dragKeyboard);
        grab(mouseCanvases, dragMouse);
        grab(handsetCanvases, dragHandset);
        break;
    }
    case QEvent::MouseMove:
        for (LumeraCanvas *canvas : {static_cast<LumeraCanvas *>(dragKeyboard), static_cast<LumeraCanvas *>(dragMouse),
                                     static_cast<LumeraCanvas *>(dragHandset)}) {
            if (!isCanvas(canvas))
                continue;
            QPoint p = m->pos() - dragOffset;
            p.setX(qMax(0, p.x()));
            p.setY(qMax(0, p.y()));
            // Right and bottom limits: in an area 800 wide, a canvas 300 wide is held at x = 500
            // at most.
            if (p.x() + canvas->width() > ui->scrollContents->width())
                p.setX(ui->scrollContents->width() - canvas->width());
            if (p.y() + canvas->height() > ui->scrollContents->height())
                p.setY(ui->scrollContents->height() - canvas->height());
            const QRect wanted(p, canvas->size());
            for (const LumeraCanvas *other : qAsConst(canvasMap)) {
                // Canvases may not overlap. A step that would cause it is dropped whole, so the
                // canvas waits at its last free place until the pointer reaches another.
                if (other != canvas && other->geometry().intersects(wanted))
                    return;
            }
            canvas->move(p);
        }
        break;
    case QEvent::MouseButtonRelease: {
        const float f = zoomSteps[zoomIndex] * scaleFactor;
        for (LumeraCanvas *canvas : {static_cast<LumeraCanvas *>(dragKeyboard), static_cast<LumeraCanvas *>(dragMouse),
                                     static_cast<LumeraCanvas *>(dragHandset)}) {
            if (!isCanvas(canvas))
                continue;
            for (Device &d : deviceList) {
                if (d.name != canvas->deviceName())
                    continue;
                // Stored without zoom and scale, so that the point stays valid when either
                // changes.
                d.point = QPoint(int(float(canvas->x()) / f), int(float(canvas->y()) / f));
                // Only the point: the profiles belong to the device's manager.
                SettingsXml::writeDevicePoint(d.name, d.point, dataPath + QStringLiteral("/xml"));
                emit devicePoint_changed(d.name, d.point);
            }
        }
        // Comes after the loop so that the engine gets the list with the new points in it.
        if (engine)
            engine->setDeviceList(deviceList);
        dragKeyboard = nullptr;
        dragMouse = nullptr;
        dragHandset = nullptr;
        dragOffset = QPoint();
        break;
    }
    default:
        break;
    }
}
