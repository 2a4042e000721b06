// Quick selections: predefined key groups per device, chosen in the pop-up
// under the quick-selection button while the Select tool is active.

#include "page/lumera/pagelumera.h"
#include "ui_pagelumera.h"

#include "page/lumera/lumerahandset.h"
#include "page/lumera/lumerakeyboard.h"
#include "page/lumera/lumeramouse.h"
#include "page/lumera/quickpopup.h"

#include <QEventLoop>
#include <QTimer>

void PageLumera::readQuickSelections()
{
    quickSets = KeyZones::readQuickSets(QStringLiteral(":/xml/quick_selection.xml"));
}

// Tells whether the box with this number should appear ticked, given the checked key indexes of
// the device. A known device is tested against its own key layout; for an unknown name only the
// key groups 1 to 6 can be answered, and other numbers give false.
bool PageLumera::quickZoneChecked(const QString &name, int number, const QList<int> &checked) const
{
    for (const Device &d : deviceList) {
        if (d.name == name)
            return KeyZones::quickZoneChecked(quickSets, d.keys, number, checked);
    }
    // The key groups need no layout.
    return number >= 1 && number <= 6 && KeyZones::quickZoneChecked(quickSets, {}, number, checked);
}

// Tests boxes 0 to 9 for each canvas, the same numbers that onQuickItemChecked receives. A device
// without a ticked box gets no entry at all, so a reader of the map must treat a missing name as
// nothing ticked.
void PageLumera::quickCheckedMap(QMap<QString, QList<int>> &map) const
{
    for (const LumeraCanvas *canvas : allCanvases()) {
        QList<int> checked;
        for (const KeyBtn &k : canvas->checkedKeyBtns())
            checked << k.index;
        QList<int> boxes;
        for (int number = 0; number <= 9; ++number) {
            if (quickZoneChecked(canvas->deviceName(), number, checked))
                boxes << number;
        }
        if (!boxes.isEmpty())
            map.insert(canvas->deviceName(), boxes);
    }
}

// Returns the global point one pixel below the button's lower left corner: a button at y 200 with
// a height of 30 gives 231. It is worked out anew on each call, since the button can move with the
// layout.
QPoint PageLumera::quickPopUpPosition() const
{
    const QPoint at = mapToGlobal(ui->btnQuick->mapTo(this, QPoint(0, 0)));
    return QPoint(at.x(), at.y() + ui->btnQuick->height() + 1);
}

void PageLumera::openQuickPopUp()
{
    QMap<QString, QList<int>> checked;
    quickCheckedMap(checked);
    const QPoint position = quickPopUpPosition();
    // Only the newest pop-up speaks to the page; an older one is released.
    if (quickPopUp) {
        // Disconnected before hiding, so an mShow sent by the old pop-up on its way out cannot
        // reach onQuickShow and set quickClosed while a new one is opening.
        disconnect(quickPopUp, SIGNAL(all_selected(bool)), this, SLOT(onQuickAllChecked(bool)));
        disconnect(quickPopUp, SIGNAL(device_selected(QString,int,bool)), this,
                   SLOT(onQuickItemChecked(QString,int,bool)));
        disconnect(quickPopUp, SIGNAL(mShow(bool)), this, SLOT(onQuickShow(bool)));
        quickPopUp->hide();
        // Deleted later and not at once, as the old pop-up may still be in the middle of handling
        // an event.
        quickPopUp->deleteLater();
    }
    quickPopUp = new QuickPopUp(this);
    quickPopUp->move(position);
    quickPopUp->setDeviceList(QList<Device>(deviceList));
    quickPopUp->setCheckedMap(checked);
    // Connected before it shows: its first word is that it is showing.
    connect(quickPopUp, SIGNAL(all_selected(bool)), this, SLOT(onQuickAllChecked(bool)));
    connect(quickPopUp, SIGNAL(device_selected(QString,int,bool)), this, SLOT(onQuickItemChecked(QString,int,bool)));
    connect(quickPopUp, SIGNAL(mShow(bool)), this, SLOT(onQuickShow(bool)));
    quickPopUp->show();
}

// quickShown follows both states, while quickClosed is only ever set here, on hiding; showing does
// not clear it.
void PageLumera::onQuickShow(bool isShow)
{
    quickShown = isShow;
    if (!isShow)
        quickClosed = true;
}

void PageLumera::onQuickAllChecked(bool checked)
{
    for (LumeraCanvas *canvas : allCanvases())
        canvas->setAllChecked(checked);
    // Gathered after all canvases have changed, so the panel sees the final selection and not a
    // state in between.
    const KeySelection selection = gatherSelection();
    if (selection.isEmpty()) {
        on_palette1_btnCancel_clicked();
        showNoKeyState();
    } else {
        setKeySelection(selection);
    }
    followQuickPopUp();
}

// Carries out one box of the pop-up on the canvases with this device name. 0 is the whole device
// for all three kinds; 1 to 6 are key groups on keyboards; 7 and 8 are scroll and logo on mice; 9
// is the light on both of these. A number that does not fit the kind changes nothing, such as 7 on
// a keyboard.
void PageLumera::onQuickItemChecked(QString deviceName, int index, bool checked)
{
    for (LumeraKeyboard *c : qAsConst(keyboardCanvases)) {
        if (c->deviceName() != deviceName)
            continue;
        // The loop goes on after a match, so several canvases with the same name change together.
        if (index == 0)
            c->setAllChecked(checked);
        else if (index >= 1 && index <= 6)
            c->setKeysChecked(quickSets.value(index), checked);
        else if (index == 9)
            c->setLightChecked(checked);
    }
    for (LumeraMouse *c : qAsConst(mouseCanvases)) {
        if (c->deviceName() != deviceName)
            continue;
        if (index == 0)
            c->setAllChecked(checked);
        else if (index == 7)
            c->setScrollChecked(checked);
        else if (index == 8)
            c->setLogoChecked(checked);
        else if (index == 9)
            c->setLightChecked(checked);
    }
    for (LumeraHandset *c : qAsConst(handsetCanvases)) {
        if (c->deviceName() == deviceName && index == 0)
            c->setAllChecked(checked);
    }

    const KeySelection selection = gatherSelection();
    if (selection.isEmpty()) {
        ui->tipLayout->hide();
        ui->btnCon3->setEnabled(false);
        ui->btnCon4->setEnabled(false);
    } else {
        setKeySelection(selection);
    }
    // Kept as the last step: it runs an event loop, and the page may no longer exist when it
    // returns.
    followQuickPopUp();
}

// The panel may have changed the page's layout: after a short pause the
// pop-up moves back under its button. Clicks go on meanwhile, so the page and
// the pop-up may both be gone by then.
void PageLumera::followQuickPopUp()
{
    // Cleared by Qt when the page is destroyed, which makes it the only thing that can be asked
    // after the loop; members may be read only once it has passed the test.
    QPointer<PageLumera> self(this);
    QEventLoop loop;
    // The local loop is the timer's context object, so the timer cannot fire into it after it is
    // gone.
    QTimer::singleShot(quickFollowMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!self)
        return;
    // The pop-up may have been closed or replaced during the wait, so the member is read afresh.
    // One that is not the active window stays where it is.
    if (quickPopUp && quickPopUp->isActiveWindow())
        quickPopUp->move(quickPopUpPosition());
}
