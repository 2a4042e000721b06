/*
 * Sets up the lighting editor page and keeps its canvases, undo history and covers in step with
 * the devices and the lighting file. The constructor reads the saved files and starts the engine;
 * setDeviceList then filters the devices, has rebuildCanvases place the flagged ones, and hands
 * the list and the current mode to the engine. Places are held in design units and multiplied by
 * the zoom step and scaleFactor to get pixels. A save writes the file first, then resets the
 * history, then uploads, so a failed write leaves the unsaved changes as they were.
 */
#include "page/lumera/pagelumera.h"
#include "ui_pagelumera.h"

#include "core/global.h"
#include "core/product.h"
#include "core/quorbroadcast.h"
#include "lumera/lumerathread.h"
#include "page/lumera/canvasplaces.h"
#include "page/lumera/lumerahandset.h"
#include "page/lumera/lumerakeyboard.h"
#include "page/lumera/lumeramenupopup.h"
#include "page/lumera/lumeramouse.h"
#include "page/lumera/quickpopup.h"
#include "widget/pictureonpolish.h"
#include "widget/popup/mmessagebox.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/popup/tooltippopup.h"
#include "widget/formslots.h"
#include "widget/mstackedwidget.h"
#include "widget/visibletimer.h"

#include <QButtonGroup>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <iterator>

namespace {

const QString CoverStyle = QStringLiteral("QFrame{background-color:rgba(15,15,15,80%);}");

// Kinds and models the editor lights.
bool isEditorModel(const Device &d)
{
    // setDeviceList applies this test twice, to decide whether the engine runs and to choose the
    // devices it keeps, so both follow this one list.
    return d.model == 3 || d.model == 4 || d.model == 6 || d.model == 10 || d.model == 11;
}

bool isSpecialKeyboard(const Device &d)
{
    return d.type == DeviceType::Keyboard
           && d.pid.compare(Product::SpecialLayoutKeyboardPid, Qt::CaseInsensitive) == 0;
}

} // namespace

PageLumera::PageLumera(QWidget *parent)
    : QWidget(MStackedWidget::pageParent(parent))
    , ui(new Ui::PageLumera)
{
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    FormSlots::connectByName(this);
    qDebug() << "PageLumera created";

    // Without a bus the page still works, but key presses are not delivered to it.
    if (QuorBroadcast *bus = QuorBroadcast::instance())
        bus->subscribe(CUSTOM_EVENT_LUMERA_KEYPRESS, this, &PageLumera::onKeyPressEvent);
    // Nothing read while the page starts is a change.
    noteLocked = true;

    effectNames = QStringList{QStringLiteral("light1"), QStringLiteral("light2"), QStringLiteral("light17"),
                              QStringLiteral("light3"), QStringLiteral("light4"), QStringLiteral("light14"),
                              QStringLiteral("light5"), QStringLiteral("light8"), QStringLiteral("light6"),
                              QStringLiteral("light18")};

    ui->tipLayout->hide();
    // No key is selected and no change is recorded yet, so the tools that need keys and Undo, Redo
    // and Save start disabled.
    for (QWidget *w : {static_cast<QWidget *>(ui->btnCon3), static_cast<QWidget *>(ui->btnCon4),
                       static_cast<QWidget *>(ui->btnBack), static_cast<QWidget *>(ui->btnForword),
                       static_cast<QWidget *>(ui->btnSave)})
        w->setEnabled(false);

    // The element type is spelled out because the widgets are of different classes, from which a
    // braced list cannot deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->btnRibEdit, ui->btnEditOk, ui->lineEdit, ui->btnCon1, ui->btnCon2, ui->btnCon3, ui->btnCon4,
             ui->btnCon5, ui->btnCon6, ui->btnConMax, ui->btnConMin, ui->btnBack, ui->btnForword, ui->btnAdd,
             ui->btnDelete, ui->btnTool, ui->btnQuick, ui->labQuick2, ui->scrollContents, ui->label,
             ui->leftListLayout, ui->leftLayout, ui->rightLayout})
        w->installEventFilter(this);
    ui->midEditLayout->hide();

    // A QButtonGroup is exclusive by default: checking one button unchecks the others even where
    // the form gives them different parents.
    directionGroup = new QButtonGroup(this);
    for (QAbstractButton *b : {ui->radioDirection1, ui->radioDirection2, ui->radioDirection3, ui->radioDirection4})
        directionGroup->addButton(b);
    colorGroup = new QButtonGroup(this);
    colorGroup->addButton(ui->radioColor1);
    colorGroup->addButton(ui->radioColor2);
    styleGroup = new QButtonGroup(this);
    styleGroup->addButton(ui->radioStyle1);
    styleGroup->addButton(ui->radioStyle2);
    toolGroup = new QButtonGroup(this);
    for (QAbstractButton *b : {ui->btnCon1, ui->btnCon2, ui->btnCon3, ui->btnCon4, ui->btnCon5})
        toolGroup->addButton(b);
    // setChecked emits no clicked signal, so click() follows to run the tool's slot. In an
    // exclusive group the click leaves the checked button checked.
    ui->btnCon1->setChecked(true);
    ui->btnCon1->click();

    centerMarker = new QLabel(ui->scrollContents);
    centerMarker->setPixmap(QPixmap(QStringLiteral(":/image/icon_center.png")));
    centerMarker->setScaledContents(true);
    centerMarker->hide();

    blinkTimer = new QTimer(this);
    blinkTimer->setInterval(500);
    connect(blinkTimer, &QTimer::timeout, this, &PageLumera::onTimerOut);
    // The hint blinks only while it is on screen.
    new VisibleTimer(blinkTimer, ui->tipLayout);

    // The engine has no parent, so the destructor must delete it. It runs from the start, and
    // setDeviceList stops it when no opened editor device has its lumera flag set.
    engine = new LumeraThread;
    connect(engine, &LumeraThread::colorChanged, this, &PageLumera::onColorChanged);
    engine->restart();

    lumeraPath = QStringLiteral("%1/%2").arg(dataPath, QStringLiteral("xml/quor_lumera.xml"));
    scalePath = QStringLiteral("%1/%2").arg(dataPath, QStringLiteral("xml/quor_lumeraScale.xml"));
    readScale();
    readLumeraFile();
    readQuickSelections();

    listCover = new QFrame(this);
    listCover->setStyleSheet(CoverStyle);
    listCover->hide();
    leftCover = new QFrame(this);
    leftCover->setStyleSheet(CoverStyle);
    leftCover->hide();
    // As a child of leftCover the button appears and disappears with it. It is made here and not
    // in the form, so it is connected by hand.
    btnCenterOk = new QPushButton(leftCover);
    btnCenterOk->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:rgb(255,90,50);color:rgb(0,0,0);border-radius:4px;}"
        "QPushButton:hover{background-color:rgb(15,15,15);border:2px solid rgb(255,90,50);border-radius:4px;"
        "padding:2px 4px;color:rgb(255,90,50);}"));
    btnCenterOk->setText(languageText(QStringLiteral("button2")));
    connect(btnCenterOk, &QPushButton::clicked, this, &PageLumera::btnCenterOk_clicked);
    rightCover = new QFrame(ui->rightLayout);
    rightCover->setStyleSheet(CoverStyle);
    rightCover->hide();

    toolTip = new ToolTipPopUp(this);
    toolTip->hide();
    infoTip = new ToolTipInfoPopUp(this);
    infoTip->hide();

    ui->labTip2->show();
    hideEffectProperties();
    ui->itemLayout2->hide();
    // In the window's stack the page is laid out when it first comes on
    // screen; the saved mode is entered now all the same.
    if (MStackedWidget::laysOutOnShowing(this))
        setScaleContent();
    else
        setScale();
}

PageLumera::~PageLumera()
{
    if (engine) {
        // wait() blocks until the thread has ended. Deleting a thread object that is still running
        // is fatal in Qt, so the delete must stay last.
        engine->stop();
        engine->wait();
        delete engine;
    }
    delete ui;
}

void PageLumera::setDeviceList(QList<Device> list)
{
    qDebug() << "PageLumera setDeviceList" << list.size();
    const bool wanted = std::any_of(list.cbegin(), list.cend(), [](const Device &d) {
        return isEditorModel(d) && d.opened && d.lumera != 0;
    });
    if (engine) {
        // The running flag is checked both ways, so a new list that changes nothing about the need
        // for the engine neither restarts nor stops it.
        if (wanted && !engine->runningFlag())
            engine->restart();
        else if (!wanted && engine->runningFlag())
            engine->stop();
    }

    deviceList.clear();
    for (Device d : qAsConst(list)) {
        if (!isEditorModel(d) || !d.opened)
            continue;
        // Its lights are addressed by their own numbering.
        if (isSpecialKeyboard(d)) {
            // Copying lightIndex gives the same result when repeated, which matters because
            // reloadFile sends the already converted list through here again.
            for (KeyBtn &key : d.keys)
                key.index = key.lightIndex;
        }
        // An opened editor device with lumera 0 stays in the list and reaches the engine, but gets
        // no mode report and no canvas.
        deviceList.append(d);
        if (d.lumera != 0)
            enterLumeraMode(d);
    }

    // This must come before the signal and the engine's copy below, because it writes the final
    // canvas points back into deviceList.
    rebuildCanvases();
    emit deviceList_changed(deviceList);

    if (engine) {
        engine->setDeviceList(deviceList);
        refreshEffect(currentMode);
    }

    if (quickPopUp) {
        // The signals are cut before close(), so nothing the pop-up emits while closing can reach
        // the page's slots.
        disconnect(quickPopUp, &QuickPopUp::all_selected, this, &PageLumera::onQuickAllChecked);
        disconnect(quickPopUp, &QuickPopUp::device_selected, this, &PageLumera::onQuickItemChecked);
        disconnect(quickPopUp, &QuickPopUp::mShow, this, &PageLumera::onQuickShow);
        quickPopUp->close();
        quickPopUp->deleteLater();
        quickPopUp = nullptr;
    }

    ui->btnCon1->setChecked(true);
    ui->btnCon1->click();
}

void PageLumera::rebuildCanvases()
{
    // The map points at the same widgets as the three lists, so it is emptied before they go and
    // no lookup finds a canvas awaiting deletion.
    canvasMap.clear();
    auto drop = [](auto &canvases) {
        for (QWidget *canvas : canvases) {
            // Taking the parent away removes the canvas from the view at once, while deleteLater
            // puts off its destruction until control is back in the event loop, in case one of its
            // own signals led here.
            canvas->setParent(nullptr);
            canvas->deleteLater();
        }
        canvases.clear();
    };
    drop(keyboardCanvases);
    drop(mouseCanvases);
    drop(handsetCanvases);

    // Step 5 is zoom 1.0, so the canvases are first built at plain scale. With scaleFactor 1 the
    // area is 2510 by 1800 pixels; the rescaleCanvases call at the end applies the zoom in use.
    const float f = zoomSteps[5] * scaleFactor;
    ui->scrollContents->setMinimumSize(int(DesignWidth * f), int(DesignHeight * f));
    ui->label->setGeometry(0, 0, int(DesignWidth * f), int(DesignHeight * f));

    const QRect designArea(0, 0, DesignWidth, DesignHeight);
    // What the user sees is needed only to move a canvas, and on a page not
    // shown yet it costs laying the whole page out.
    std::optional<QRect> view;
    QList<QRect> taken;
    for (int i = 0; i < deviceList.size(); ++i) {
        Device d = deviceList.at(i);
        if (d.lumera != 1)
            continue;
        LumeraCanvas *canvas = nullptr;
        switch (d.type) {
        case DeviceType::Keyboard: {
            auto *c = new LumeraKeyboard(ui->scrollContents);
            keyboardCanvases.append(c);
            canvas = c;
            break;
        }
        case DeviceType::Mouse: {
            auto *c = new LumeraMouse(ui->scrollContents);
            mouseCanvases.append(c);
            canvas = c;
            break;
        }
        case DeviceType::Handset: {
            auto *c = new LumeraHandset(ui->scrollContents);
            handsetCanvases.append(c);
            canvas = c;
            break;
        }
        default:
            continue;
        }

        // A canvas keeps its saved place while it is free; one without a
        // place (0, 0) or whose place an earlier canvas took goes to the
        // nearest free place, in sight where there is room.
        // The canvas is the picture with a 2-unit margin on every side.
        const QSize extent(d.width + 4, d.height + 4);
        QPoint point = d.point;
        if (!CanvasPlaces::isFree(QRect(point, extent), taken)) {
            // The intersection keeps the preferred area inside the design area even when the
            // viewport is larger than the contents.
            if (!view)
                view = visibleDesignRect() & designArea;
            point = CanvasPlaces::place(d.point, extent, taken, *view, designArea);
        }
        // Each accepted place is reserved, moved or not. If two 400 by 200 devices are both saved
        // at (100, 100), the first keeps its place and reserves 404 by 204 units there, and the
        // second has to move.
        taken.append(QRect(point, extent));
        // The comparison must precede the assignment below. Only a moved point is written to the
        // settings, while devicePoint_changed is sent for every canvas placed.
        const bool moved = point != d.point;
        d.point = point;
        const QRect r = scaledRect(d.point.x(), d.point.y(), d.width, d.height);

        canvas->setGeometry(r);
        canvas->setScale(scaleFactor);
        canvas->setDevice(d);
        canvas->show();
        connect(canvas, &LumeraCanvas::btn_clicked, this, &PageLumera::keyboard_btn_clicked);
        connect(canvas, &LumeraCanvas::btn_hover, this, &PageLumera::keyboard_btn_hover);
        connect(canvas, &LumeraCanvas::btn_leave, this, &PageLumera::keyboard_btn_leave);

        canvasMap.insert(d.name, canvas);
        // d is a copy, so the chosen point has to be stored back; rescaleCanvases looks points up
        // in deviceList.
        deviceList[i] = d;
        if (moved)
            SettingsXml::writeDevicePoint(d.name, d.point, dataPath + QStringLiteral("/xml"));
        emit devicePoint_changed(d.name, d.point);
    }

    rescaleCanvases(zoomIndex);
    // New child widgets stack above older ones, so the label is raised again over the canvases
    // just made.
    ui->label->raise();
}

QRect PageLumera::visibleDesignRect()
{
    // A page not shown yet has never been laid out: it is, at the size its
    // stack gives it, so that the view is the one the user will see.
    if (!isVisible() && parentWidget()) {
        resize(parentWidget()->contentsRect().size());
        if (layout())
            layout()->activate();
    }
    // Scroll positions and sizes are pixels, and dividing by s turns them into design units. At
    // zoom 0.5 and scaleFactor 1, a scroll of 300 and a width of 800 give x 600 and width 1600.
    const float s = zoomSteps[zoomIndex] * scaleFactor;
    const QRect seen(ui->scrollArea->horizontalScrollBar()->value(), ui->scrollArea->verticalScrollBar()->value(),
                     ui->scrollArea->contentsRect().width(), ui->scrollArea->contentsRect().height());
    return QRect(int(seen.x() / s), int(seen.y() / s), int(seen.width() / s), int(seen.height() / s));
}

void PageLumera::rescaleCanvases(int n)
{
    // Steps 0 to 8 are accepted; another number leaves the canvases and the area untouched.
    if (n < 0 || n >= int(std::size(zoomSteps)))
        return;
    const float s = zoomSteps[n] * scaleFactor;
    // The lambda is generic because the three lists hold different canvas classes, which are
    // handled through their common base.
    auto place = [&](const auto &canvases) {
        for (LumeraCanvas *canvas : canvases) {
            const QString name = canvas->deviceName();
            const auto d = std::find_if(deviceList.cbegin(), deviceList.cend(),
                                        [&](const Device &x) { return x.name == name; });
            if (d == deviceList.cend())
                continue;
            // Sizes are computed from the stored design values, not from the current geometry, so
            // rounding does not build up over repeated zooming. At zoom 1.25 and scaleFactor 1, x
            // 100 becomes 125 and a width of 240 becomes 300.
            canvas->setGeometry(int(d->point.x() * s), int(d->point.y() * s), int(d->width * s),
                                int(d->height * s));
            canvas->rescale(s);
        }
    };
    place(keyboardCanvases);
    place(mouseCanvases);
    place(handsetCanvases);
    ui->scrollContents->setMinimumSize(int(DesignWidth * s), int(DesignHeight * s));
    ui->label->setGeometry(0, 0, int(DesignWidth * s), int(DesignHeight * s));
    // Backdrops depend on whether the canvases lie apart, so they are updated after the new
    // geometry is set.
    updateBackdrops();
}

void PageLumera::reloadFile()
{
    readLumeraFile();
    // The downloaded state is the new starting point: an Undo or a discard
    // must not bring back what was shown before the download.
    startCleanHistory();
    // The file changes what is shown, not the layout.
    setScaleContent();
    // The parameter is taken by value, so it keeps its entries while setDeviceList clears the
    // member. The pass rebuilds the canvases and gives the engine the reloaded mode.
    setDeviceList(QList<Device>(deviceList));
}

void PageLumera::setVolume(float volume)
{
    if (engine)
        engine->setVolume(volume);
}

void PageLumera::setLumeraIndex(int index)
{
    qDebug() << "PageLumera setLumeraIndex" << index;
    if (index < 0 || index >= lumera.modes.size())
        return;
    // Setting the index from code does not emit activated, so the slot is called directly to make
    // the mode current before it is saved.
    ui->cboxMode->setCurrentIndex(index);
    on_cboxMode_activated(index);
    on_btnSave_clicked();
}

void PageLumera::refreshEffect(const LumeraMode &mode)
{
    qDebug() << "refreshEffect";
    if (engine)
        engine->setLightMode(mode);
}

bool PageLumera::saveLumera()
{
    if (!SettingsXml::writeLumeraFile(lumera, lumeraPath))
        return false;
    emit lumera_changed(lumera);
    return true;
}

void PageLumera::on_btnSave_clicked()
{
    // A visible leftCover means a centre is still being picked; that is finished first, so the
    // page does not stay covered after the save.
    if (leftCover->isVisible())
        btnCenterOk_clicked();
    if (!saveLumera()) {
        showWriteFailure();
        return;
    }
    // This is reached only after a successful write. On failure the history and the edit mark
    // stay, and the user can save again.
    startCleanHistory();
    uploadLumeraFile();
}

void PageLumera::finishEdit(int choice)
{
    qDebug() << "PageLumera finishEdit" << choice;
    // Centre picking ends for all choices, also for 2, which otherwise changes nothing.
    btnCenterOk_clicked();
    if (choice == 0) {
        if (!saveLumera()) {
            showWriteFailure();
            return;
        }
        // A later discard must come back to what was saved here, not to
        // the state before it.
        startCleanHistory();
        // The next login would otherwise bring the older server copy back.
        uploadLumeraFile();
    } else if (choice == 1) {
        // The first history entry is the last saved state. With an empty history the working value
        // is kept as it is.
        if (!noteList.isEmpty())
            lumera = noteList.first();
        // The mode is shown from the restored value before the history is reset, so an edit mark
        // set while the controls refill is cleared again.
        showSelectedMode();
        startCleanHistory();
        clearKeySelection();
    }
}

void PageLumera::startCleanHistory()
{
    noteIndex = 0;
    // The old entries are replaced, not added to: a history of four entries with the cursor on 3
    // becomes one entry with the cursor on 0.
    noteList = {lumera};
    edited = false;
    ui->btnBack->setEnabled(false);
    ui->btnForword->setEnabled(false);
    ui->btnSave->setEnabled(false);
}

void PageLumera::uploadLumeraFile()
{
    // The upload is given the file's path, not the value in memory, so callers must have written
    // the file first. Without a login nothing is sent.
    if (isLogin)
        httpManager.uploadUserConf(QStringLiteral("lumera"), lumeraPath);
}

void PageLumera::showWriteFailure()
{
    auto *box = new MMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(languageText(QStringLiteral("warning")), languageText(QStringLiteral("writeFail")));
    box->open();
}

void PageLumera::markEdited()
{
    edited = true;
    ui->btnSave->setEnabled(true);
}

void PageLumera::clearKeySelection()
{
    for (LumeraCanvas *canvas : qAsConst(canvasMap)) {
        canvas->setZoneSelected(false);
        canvas->clearSelection();
    }
    on_palette1_btnCancel_clicked();
    ui->tipLayout->hide();
    ui->btnCon3->setEnabled(false);
    ui->btnCon4->setEnabled(false);
    ui->labTip2->setText(languageText(QStringLiteral("keyTip")));
    ui->labTip2->show();
    listCover->show();
    listCover->setFixedSize(ui->leftListLayout->size());
    listCover->move(0, 0);
    listCover->raise();
    // Row -1 matches no effect, so the list is left without a marked row.
    setEffectRowSelected(-1);
    hideEffectProperties();
}

void PageLumera::hideEffectProperties()
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->labDirection, ui->itemRadioLayout1, ui->directionLayout1, ui->directionLayout2, ui->labAngle,
             ui->angleLayout, ui->labStyle, ui->itemRadioLayout2, ui->labColor, ui->itemColorLayout,
             ui->staticColorLayout, ui->colorRibbon, ui->btnRibEdit, ui->colorRadioLayout, ui->labSpeed,
             ui->sliderLayout1, ui->labWidth, ui->sliderLayout2, ui->centerBtnLayout})
        w->hide();
}

void PageLumera::on_btnTool_clicked()
{
    auto *menu = new LumeraMenuPopUp(this);
    const QPoint at = mapToGlobal(ui->btnTool->mapTo(this, QPoint(0, 0)));
    menu->move(at.x(), at.y() + ui->btnTool->height());
    connect(menu, &LumeraMenuPopUp::itemClicked, this, &PageLumera::onMenuPopUpItemClicked);
    menu->show();
}

void PageLumera::on_btnEditCancel_clicked()
{
    ui->cboxMode->show();
    ui->btnTool->show();
    ui->midEditLayout->hide();
}

// Saving and finishEdit call this slot as well as the button. Hiding a hidden widget has no
// effect, so finishEdit need not check whether a centre was being picked.
void PageLumera::btnCenterOk_clicked()
{
    updateToolCursor();
    ui->label->hide();
    centerMarker->hide();
    leftCover->hide();
    rightCover->hide();
}

void PageLumera::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCovers();
}

void PageLumera::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Backdrops are given only while the page shows, so they have to be refreshed when it appears.
    updateBackdrops();
}

void PageLumera::placeCovers()
{
    // isHidden is false for a cover that was shown on a page not yet on screen, so listCover is
    // sized even then; isVisible, used for the other two, also needs the page to be showing. The
    // null checks allow a call before the covers exist.
    if (listCover && !listCover->isHidden()) {
        listCover->setFixedSize(ui->leftListLayout->size());
        listCover->move(0, 0);
    }
    if (leftCover && leftCover->isVisible()) {
        leftCover->setFixedSize(ui->leftLayout->size());
        leftCover->move(0, 0);
    }
    if (rightCover && rightCover->isVisible()) {
        // rightCover is a child of rightLayout, so (0, 0) is that panel's corner, while for the
        // other two covers it is the page's corner.
        rightCover->setFixedSize(ui->rightLayout->size());
        rightCover->move(0, 0);
    }
}

void PageLumera::showToolTip(QWidget *button, const QString &text)
{
    QPoint pos = button->mapTo(this, QPoint(0, 0));
    if (button == ui->btnAdd || button == ui->btnDelete)
        pos = button->pos() + QPoint(ui->rightLayout->x(), 0);
    const QPoint p = mapToGlobal(pos);
    // The tip's top edge goes above the button by an offset that grows with the page: at
    // scaleFactor 1.5 it is int(25.5), or 25 pixels.
    toolTip->move(p.x(), p.y() - int(17 * scaleFactor));
    toolTip->setText(text);
    toolTip->show();
}

void PageLumera::showInfoTip(QWidget *widget, const QString &title, const QString &text)
{
    const QPoint p = mapToGlobal(widget->mapTo(this, QPoint(0, 0)));
    // The tip opens at the widget's right edge, level with its top, so it does not hide what it
    // explains.
    infoTip->move(int(p.x() + widget->width() + scaleFactor), p.y());
    infoTip->setText(title, text);
    infoTip->show();
}
