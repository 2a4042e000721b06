// Page navigation: the title bar's page buttons, the tab strip, the device
// chooser, the question about unsaved lighting-editor changes, and the relays
// that carry one page's news to the others and to the window's device list.

#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "core/global.h"
#include "core/hidlink.h"
#include "core/macrobindings.h"
#include "core/settingsxml.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "page/mouse/pagemouse.h"
#include "widget/popup/mmessagebox.h"
#include "widget/devicebutton.h"
#include "widget/popup/devicepopup.h"
#include "widget/letterspacing.h"
#include "widget/overlay.h"
#include "widget/tabbutton.h"
#include "widget/popup/tipdialog.h"

#include <QDebug>

namespace {

// Text colours of the three device buttons: the accent marks the one whose page is open, and
// resetPageButtons() puts the plain colour back on all three.
const QColor textColour(204, 204, 204);
const QColor accentColour(255, 90, 50);
// Both names are exchanged with the device pages through currentTab() and setCurrentTab() and
// compared as strings, so a change here must be matched in the pages.
const QString customizeTab = QStringLiteral("zdy");
const QString lightTab = QStringLiteral("light");

// A keyboard of this model has no lighting of its own.
constexpr int unlitKeyboardModel = 1;

QFont titleFont()
{
    return uiFont(13);
}

// A device page changed a device's record: the window's copy follows.
void replaceKnown(QList<Device> &known, const Device &device)
{
    // The search uses Device's own equality. A device the window does not hold is ignored, not
    // added.
    const int at = known.indexOf(device);
    if (at >= 0)
        known[at] = device;
}

// How the pages name the keys or buttons of a device that no page shows.
MacroBindings::KeyNamer keyNamer(const Device &device, const PageMouse *pageMouse)
{
    if (device.type == DeviceType::Mouse)
        return pageMouse->buttonNamer();
    return MacroBindings::tableNamer(keyTableForVariant(device.layoutVariant));
}

} // namespace

// Calls f with the page and title bar button that belong to a device type, each under its concrete
// class. A generic lambda passed here is compiled for all three pages, so whatever it calls must
// exist on each of them. For any other number f is not called and the result is false.
template<class F>
bool MainWindow::withDevicePage(int type, F &&f)
{
    switch (type) {
    case DeviceType::Keyboard: f(ui->pageKeyboard, ui->btnKeyboard); return true;
    case DeviceType::Mouse: f(ui->pageMouse, ui->btnMouse); return true;
    case DeviceType::Handset: f(ui->pageHandset, ui->btnHandset); return true;
    default: return false;
    }
}

// Looks a device up by name alone, through a probe with no other field filled in. The pointer
// leads into deviceList itself, so writing through it changes the window's record; it must not be
// kept across a change to the list. An unknown name gives null.
Device *MainWindow::knownDevice(const QString &name)
{
    Device probe;
    probe.name = name;
    const int at = deviceList.indexOf(probe);
    return at < 0 ? nullptr : &deviceList[at];
}

// ---- title bar and tab strip ---------------------------------------------

void MainWindow::resetPageButtons()
{
    const QFont font = titleFont();
    for (QPushButton *button : {ui->btnHome, ui->btnMacro, ui->btnLumera}) {
        button->setFont(font);
        applyLetterSpacing(button, -1);
    }
    for (TabButton *button : {ui->btnKeyboard, ui->btnMouse, ui->btnHandset}) {
        button->setTextStyle(font, textColour);
        button->setLetterSpacing(-1);
    }
    // The element type is spelled out because the braces mix two button classes, from which a loop
    // could not deduce one type.
    const QList<QPushButton *> pageButtons = {ui->btnHome,    ui->btnKeyboard, ui->btnMouse,
                                              ui->btnHandset, ui->btnMacro,    ui->btnLumera};
    for (QPushButton *button : pageButtons)
        button->setChecked(false);
}

// Sets the title bar and tab strip to match page w, starting from nothing checked and nothing
// shown, so each branch adds only what its page needs. It does not bring the page to the front:
// callers switch the stack themselves. A widget that is none of the known pages leaves the strip
// empty.
void MainWindow::initTabButton(QWidget *w)
{
    resetPageButtons();
    const QList<QWidget *> stripItems = {ui->btnTabDevice, ui->btnTabCustomize, ui->btnTabLight, ui->btnTabMacro,
                                         ui->deviceLayout};
    for (QWidget *item : stripItems)
        item->hide();

    // Zero stands for "not a device page", which works as long as no device type is numbered 0.
    int type = 0;
    if (w == ui->pageKeyboard)
        type = DeviceType::Keyboard;
    else if (w == ui->pageMouse)
        type = DeviceType::Mouse;
    else if (w == ui->pageHandset)
        type = DeviceType::Handset;

    if (w == ui->pageHome) {
        ui->btnHome->setChecked(true);
        ui->btnTabDevice->show();
    } else if (type) {
        withDevicePage(type, [this, type](auto *page, TabButton *button) {
            button->setTextStyle(titleFont(), accentColour);
            button->setChecked(true);
            ui->btnTabCustomize->show();
            ui->btnTabLight->show();
            checkTab(page->currentTab());
            // Only reached with a device on the page; an empty page keeps its current device.
            const QList<Device> devices = page->deviceList();
            if (devices.isEmpty())
                return;
            // An unlit keyboard has no lighting tab to return to. If the page was last on "light",
            // the button checked just above is hidden again and both strip and page move to "zdy".
            if (type == DeviceType::Keyboard && devices.first().model == unlitKeyboardModel) {
                ui->btnTabLight->hide();
                checkTab(customizeTab);
                page->setCurrentTab(customizeTab);
            }
            page->setCurrentDevice(devices.first().name);
        });
    } else if (w == ui->pageMacro) {
        ui->btnMacro->setChecked(true);
        ui->btnTabMacro->show();
    } else if (w == ui->pageLumera) {
        ui->btnLumera->setChecked(true);
        ui->deviceLayout->show();
    }
}

// Opens the page of one particular device, picked in the chooser or on the home page, where
// initTabButton() takes the page's first. The argument is a copy, so it can be replaced by the
// page's newer record before it is used.
void MainWindow::onDevicePopUpItemClicked(Device device)
{
    // A device that left while it was offered opens no page; one that is
    // there opens as its page now holds it.
    bool gone = false;
    // The presence check comes before any button is touched, so a device that has left leaves the
    // title bar and strip as they were.
    withDevicePage(device.type, [&device, &gone](auto *page, TabButton *) {
        const QList<Device> devices = page->deviceList();
        const int at = devices.indexOf(device);
        gone = at < 0;
        if (!gone)
            device = devices.at(at);
    });
    if (gone)
        return;

    resetPageButtons();
    ui->btnTabDevice->hide();
    ui->btnTabMacro->hide();
    ui->deviceLayout->hide();
    ui->btnTabCustomize->show();
    ui->btnTabLight->show();

    withDevicePage(device.type, [this, &device](auto *page, TabButton *button) {
        button->setChecked(true);
        button->setTextStyle(titleFont(), accentColour);
        button->setLetterSpacing(-1);
        page->setCurrentDevice(device.name);
        // Read after the device is set, so this is the tab the page holds for the chosen device,
        // not for the one before it.
        const QString tab = page->currentTab();
        if (tab == customizeTab || tab == lightTab) {
            checkTab(tab);
            page->setCurrentTab(tab);
        }
        if (device.type == DeviceType::Keyboard) {
            ui->btnTabLight->show();
            // This comes after the page's own tab has been applied, so it overrides a remembered
            // "light" for a keyboard without lighting.
            if (device.model == unlitKeyboardModel) {
                ui->btnTabLight->hide();
                checkTab(customizeTab);
                page->setCurrentTab(customizeTab);
            }
        }
        // The page comes to the front last, with its device and tab already in place.
        ui->stackedWidget->setCurrentWidget(page);
    });
}

void MainWindow::checkTab(const QString &tab)
{
    // Any other name leaves both buttons as they are; a known one checks its own button and
    // unchecks the other, so the two never end up checked together here.
    if (tab != customizeTab && tab != lightTab)
        return;
    ui->btnTabCustomize->setChecked(tab == customizeTab);
    ui->btnTabLight->setChecked(tab == lightTab);
}

// The device pages stand at indexes 1 to 3 of the stack, as their device types are numbered.
void MainWindow::chooseTab(const QString &tab)
{
    // Runs even when the tab is already open, so a click that toggled its button off is undone. On
    // a page outside indexes 1 to 3 this is all that happens.
    checkTab(tab);
    withDevicePage(ui->stackedWidget->currentIndex(), [&tab](auto *page, TabButton *) {
        if (page->currentTab() != tab)
            page->setCurrentTab(tab);
    });
}

void MainWindow::on_btnTabCustomize_clicked()
{
    chooseTab(customizeTab);
}

void MainWindow::on_btnTabLight_clicked()
{
    chooseTab(lightTab);
}

// ---- page buttons --------------------------------------------------------

void MainWindow::syncMacros()
{
    // Macros edited on the macro page reach the device pages when the user moves on: the handlers
    // of the other page buttons call this first. With nothing edited, the pages are not disturbed.
    const QList<int> edited = ui->pageMacro->takeEditedMacros();
    if (edited.isEmpty())
        return;
    ui->pageKeyboard->onMacroChanged(edited);
    ui->pageMouse->onMacroChanged(edited);
}

// Lists the known keyboards and mice that no manager serves at the moment, one entry for each
// settings file that may be read later. macroUsers() and releaseMacro() work on these files
// directly, since no page answers for them.
QList<Device> MainWindow::devicesOffline() const
{
    // Holds the names with a live manager and, as the loop goes on, those already listed, so a
    // name appears at most once in the result.
    QStringList served;
    for (const DKManager *m : ui->pageKeyboard->managers())
        served << m->device.name;
    for (const DMManager *m : ui->pageMouse->managers())
        served << m->device.name;
    QList<Device> offline;
    for (const Device &d : deviceList) {
        if (d.type != DeviceType::Keyboard && d.type != DeviceType::Mouse)
            continue;
        // An edition keyboard keeps a file of its own beside its model's, and
        // either may be read again: the keyboard comes back as either.
        QList<Device> files{d};
        for (const HidLink::Edition &edition : HidLink::editions()) {
            // Only the device's side is put into upper case, so the edition table must hold its
            // pids in upper case to match.
            if (d.pid.toUpper() != edition.pid)
                continue;
            // One record becomes two that differ in name and title but share the rest, such as the
            // layout variant that keyNamer() needs. If the edition's own name is being served,
            // only the model's entry is added, and the other way round.
            Device model = d;
            model.name = edition.catalogueName;
            model.title = edition.catalogueTitle;
            Device own = d;
            own.name = edition.name;
            own.title = edition.title;
            // The former name is the model's: its file is not the edition's.
            own.oldname.clear();
            files = {model, own};
        }
        for (const Device &file : qAsConst(files)) {
            if (served.contains(file.name))
                continue;
            served << file.name;
            offline.append(file);
        }
    }
    return offline;
}

// Tells where a macro is in use: the pages answer first, then the files of the devices without a
// manager are read. Nothing is changed here; releaseMacro() goes over the same ground to clear the
// uses.
QStringList MainWindow::macroUsers(int number) const
{
    QStringList lines = ui->pageKeyboard->macroUsers(number) + ui->pageMouse->macroUsers(number);
    const QString folder = dataPath + QStringLiteral("/xml");
    for (const Device &d : devicesOffline())
        lines += MacroBindings::describe(d.title.isEmpty() ? d.name : d.title,
                                         MacroBindings::usesInFile(d, folder, number, keyNamer(d, ui->pageMouse)));
    return lines;
}

void MainWindow::releaseMacro(int number)
{
    ui->pageKeyboard->releaseMacro(number);
    ui->pageMouse->releaseMacro(number);
    // A device plugged in later reads its file: no key there may keep the number.
    const QString folder = dataPath + QStringLiteral("/xml");
    bool failed = false;
    for (const Device &d : devicesOffline()) {
        // Fresh for each device, so a file is uploaded only if the macro was really removed from
        // it and a user is logged in.
        bool changed = false;
        if (!MacroBindings::releaseInFile(d, folder, number, changed)) {
            // One failed file does not stop the loop. The others are still released, and the user
            // sees a single warning at the end however many failed.
            qWarning().noquote() << "settings file of" << d.name << "not written";
            failed = true;
        } else if (changed && isLogin) {
            httpManager.uploadUserConf(d.name, SettingsXml::deviceFilePath(folder, d.name));
        }
    }
    if (failed)
        MMessageBox::showWarning(this, QStringLiteral("saveFail"));
}

// Returns true when unsaved lighting changes hold up a page change, and the caller must then do
// nothing more. The question has been answered by that time, and after a discard the target page
// may already be open. For "mouse", discarding leads through goPendingTarget() back to
// on_btnMouse_clicked(), which asks here again; that passes only if finishEdit() has left the
// editor unedited.
bool MainWindow::editorInterrupts(const QString &target)
{
    if (!ui->pageLumera->isEdited())
        return false;
    // Must be set before the question is asked, because the discard branch reads it while
    // askSaveLumera() is still running.
    pendingTarget = target;
    // Puts the editor in front for the question and moves the checked state back from the clicked
    // button to the editor's own.
    on_btnLumera_clicked();
    askSaveLumera();
    return true;
}

// Opens a device page according to how many devices it has: with none nothing opens, with one the
// page opens at once, with more a chooser appears and onDevicePopUpItemClicked() finishes the job.
void MainWindow::openDevicePage(int type)
{
    if (ui->pageMacro->takeMacrosSaved()) {
        ui->pageKeyboard->updateMacros();
        ui->pageMouse->updateMacros();
    }
    // A chooser left from an earlier click goes first, whichever type it was for, so two are not
    // offered side by side.
    if (chooser)
        chooser->close();
    withDevicePage(type, [this, type](auto *page, TabButton *button) {
        const QList<Device> devices = page->deviceList();
        // The click toggled the button; until a page opens, the title bar stays as it was.
        button->setChecked(ui->stackedWidget->currentWidget() == page);
        if (devices.size() == 1) {
            initTabButton(page);
            ui->stackedWidget->setCurrentWidget(page);
        } else if (devices.size() > 1) {
            // The page opens only once the user has chosen one.
            chooser = new DevicePopUp(this);
            // Remembered so that chooserFollows() can tell which page's device changes concern
            // this chooser.
            chooserType = type;
            chooser->setDeviceList(devices);
            // Placed in screen coordinates with its top left corner at the button's bottom left: a
            // button at (400, 10) that is 40 high puts it at (400, 50).
            chooser->move(button->mapToGlobal(QPoint(0, 0)) + QPoint(0, button->height()));
            chooser->show();
            connect(chooser, &DevicePopUp::deviceItemClicked, this, &MainWindow::onDevicePopUpItemClicked);
        }
    });
}

// Keeps an open chooser in step with its page's devices as they come and go, and closes it when
// none is left. Changes of another device type do not touch it.
void MainWindow::chooserFollows(int type)
{
    // Hidden, it has chosen or closed and is on its way out.
    if (!chooser || chooser->isHidden() || chooserType != type)
        return;
    withDevicePage(type, [this](auto *page, TabButton *) {
        const QList<Device> devices = page->deviceList();
        if (devices.isEmpty())
            chooser->close();
        else
            chooser->setDeviceList(devices);
    });
}

void MainWindow::on_btnHome_clicked()
{
    // Comes before the editor's question, so macro edits reach the pages even if the user then
    // stays in the editor.
    syncMacros();
    if (editorInterrupts(QStringLiteral("home")))
        return;
    ui->stackedWidget->setCurrentWidget(ui->pageHome);
    initTabButton(ui->pageHome);
}

void MainWindow::on_btnKeyboard_clicked()
{
    syncMacros();
    if (!editorInterrupts(QStringLiteral("keyboard")))
        openDevicePage(DeviceType::Keyboard);
}

void MainWindow::on_btnMouse_clicked()
{
    syncMacros();
    if (!editorInterrupts(QStringLiteral("mouse")))
        openDevicePage(DeviceType::Mouse);
}

void MainWindow::on_btnHandset_clicked()
{
    syncMacros();
    if (!editorInterrupts(QStringLiteral("handset")))
        openDevicePage(DeviceType::Handset);
}

void MainWindow::on_btnMacro_clicked()
{
    // No syncMacros() of its own: the edits belong to the page being opened, and they are
    // collected when the user goes on from there.
    if (editorInterrupts(QStringLiteral("macro")))
        return;
    ui->stackedWidget->setCurrentWidget(ui->pageMacro);
    initTabButton(ui->pageMacro);
}

// Does not ask about unsaved changes, since it leads to the editor and not away from it.
// editorInterrupts() itself calls this, so asking here would go round in a circle.
void MainWindow::on_btnLumera_clicked()
{
    syncMacros();
    ui->stackedWidget->setCurrentWidget(ui->pageLumera);
    initTabButton(ui->pageLumera);
}

void MainWindow::askSaveLumera()
{
    TipDialog dialog(this);
    dialog.setGeometry(geometry());
    dialog.setButtonsVisible(true, true, true);
    dialog.setText(languageText(QStringLiteral("warning")), languageText(QStringLiteral("saveLight")));
    // exec() waits for the answer. Discarding is the one answer that goes on to the pending
    // target; a dialog that ends with none of the three results tells the editor nothing.
    switch (dialog.exec()) {
    case TipDialog::SaveResult:
        // Saved; the editor stays in front.
        ui->pageLumera->finishEdit(0);
        break;
    case TipDialog::DiscardResult:
        ui->pageLumera->finishEdit(1);
        goPendingTarget();
        break;
    case TipDialog::CancelResult:
        ui->pageLumera->finishEdit(2);
        break;
    default:
        break;
    }
}

// Goes through the click handlers rather than switching pages directly, so a resumed change gets
// the same macro sync, chooser and tab handling as a click. An unknown or empty target does
// nothing.
void MainWindow::goPendingTarget()
{
    if (pendingTarget == QLatin1String("home")) {
        on_btnHome_clicked();
    } else if (pendingTarget == QLatin1String("keyboard")) {
        on_btnKeyboard_clicked();
    } else if (pendingTarget == QLatin1String("mouse")) {
        on_btnMouse_clicked();
    } else if (pendingTarget == QLatin1String("handset")) {
        on_btnHandset_clicked();
    } else if (pendingTarget == QLatin1String("macro")) {
        on_btnMacro_clicked();
    } else if (pendingTarget == QLatin1String("exit")) {
        // Logged in or not: a logout costs nothing when nobody is.
        quitAfterLogout(true);
    }
}

// ---- relays --------------------------------------------------------------

void MainWindow::on_pageHome_itemClicked(QString pid)
{
    // Only the pid is filled in, so the match rests on Device's equality accepting that alone. The
    // page's full record, not this probe, is what gets opened.
    Device probe;
    probe.pid = pid;
    for (int type : {DeviceType::Keyboard, DeviceType::Mouse, DeviceType::Handset}) {
        withDevicePage(type, [this, &probe](auto *page, TabButton *) {
            const QList<Device> devices = page->deviceList();
            const int at = devices.indexOf(probe);
            if (at >= 0)
                onDevicePopUpItemClicked(devices.at(at));
        });
    }
}

void MainWindow::on_pageKeyboard_deviceChanged(Device device)
{
    replaceKnown(deviceList, device);
}

void MainWindow::on_pageMouse_deviceChanged(Device device)
{
    replaceKnown(deviceList, device);
}

void MainWindow::on_pageHandset_deviceChanged(Device device)
{
    replaceKnown(deviceList, device);
}

void MainWindow::on_pageKeyboard_device_count_changed(int count)
{
    qDebug() << "device count:" << count;
    // The chooser is brought up to date first, so it no longer offers a keyboard that has left
    // when the page below it changes.
    chooserFollows(DeviceType::Keyboard);
    ui->btnKeyboard->setCount(count);
    if (count <= 0)
        on_btnHome_clicked();
    // The title bar and strip are set again for the page in front, as the first keyboard may now
    // be another one, with or without a lighting tab. A stack shows one page at a time, so the
    // first visible one is enough; with the window hidden none is visible and nothing is done.
    for (int i = 0; i < ui->stackedWidget->count(); ++i) {
        QWidget *page = ui->stackedWidget->widget(i);
        if (page->isVisible()) {
            initTabButton(page);
            break;
        }
    }
}

void MainWindow::on_pageMouse_device_count_changed(int count)
{
    chooserFollows(DeviceType::Mouse);
    ui->btnMouse->setCount(count);
    if (count <= 0)
        on_btnHome_clicked();
}

void MainWindow::on_pageHandset_device_count_changed(int count)
{
    chooserFollows(DeviceType::Handset);
    ui->btnHandset->setCount(count);
    if (count <= 0)
        on_btnHome_clicked();
}

void MainWindow::on_pageKeyboard_macroChanged()
{
    ui->pageMacro->refreshMacroList();
}

void MainWindow::on_pageMouse_macroChanged()
{
    ui->pageMacro->refreshMacroList();
}

void MainWindow::on_pageKeyboard_lumeraPowerChanged(QString devName, bool power)
{
    // The window's record is updated before the list goes to the editor, which would otherwise be
    // given the old state. An unknown name changes no record, but the list is still sent.
    if (Device *device = knownDevice(devName))
        device->lumera = power ? 1 : 0;
    ui->pageLumera->setDeviceList(deviceList);
}

void MainWindow::on_pageMouse_lumeraPowerChanged(QString devName, bool power)
{
    // The keyboard's handler serves here too: it finds the device by name in the shared list and
    // does nothing specific to keyboards.
    on_pageKeyboard_lumeraPowerChanged(devName, power);
}

void MainWindow::on_pageHandset_lumeraPowerChanged(QString devName, bool power)
{
    on_pageKeyboard_lumeraPowerChanged(devName, power);
}

void MainWindow::on_pageKeyboard_lumeraIndexChanged(int index)
{
    // The other two device pages and the editor follow; the page that reported the index is not
    // told it again. The mouse and handset handlers below keep the same rule.
    ui->pageMouse->setLumeraIndex(index);
    ui->pageHandset->setLumeraIndex(index);
    ui->pageLumera->setLumeraIndex(index);
}

void MainWindow::on_pageMouse_lumeraIndexChanged(int index)
{
    ui->pageKeyboard->setLumeraIndex(index);
    ui->pageHandset->setLumeraIndex(index);
    ui->pageLumera->setLumeraIndex(index);
}

void MainWindow::on_pageHandset_lumeraIndexChanged(int index)
{
    ui->pageKeyboard->setLumeraIndex(index);
    ui->pageMouse->setLumeraIndex(index);
    ui->pageLumera->setLumeraIndex(index);
}

void MainWindow::on_pageKeyboard_lumeraEdit()
{
    on_btnLumera_clicked();
}

void MainWindow::on_pageMouse_lumeraEdit()
{
    on_btnLumera_clicked();
}

void MainWindow::on_pageHandset_lumeraEdit()
{
    on_btnLumera_clicked();
}

void MainWindow::on_pageLumera_devicePoint_changed(QString devName, QPoint point)
{
    // Kept in the window's record as well, because setDeviceList() later hands the whole list back
    // to the editor and would bring the old position with it.
    if (Device *device = knownDevice(devName))
        device->point = point;
    ui->pageKeyboard->setDevicePoint(devName, point.x(), point.y());
    ui->pageMouse->setDevicePoint(devName, point.x(), point.y());
    ui->pageHandset->setDevicePoint(devName, point.x(), point.y());
}

// The opposite way to the pages' lumeraPowerChanged handlers: a button in the strip switches the
// lighting, and the record's type picks the one page that is told.
void MainWindow::onDeviceButtonClicked(QString devName, bool power)
{
    if (Device *device = knownDevice(devName)) {
        device->lumera = power ? 1 : 0;
        withDevicePage(device->type, [&devName, power](auto *page, TabButton *) {
            page->setLumeraPower(devName, power);
        });
    }
    ui->pageLumera->setDeviceList(deviceList);
}

// The editor's devices as a row of check buttons in the tab strip, rebuilt whole.
void MainWindow::on_pageLumera_deviceList_changed(QList<Device> devList)
{
    QLayout *row = ui->deviceLayout->layout();
    // A list of its own, so taking buttons out of the row does not disturb the loop.
    const QList<DeviceButton *> old = ui->deviceLayout->findChildren<DeviceButton *>();
    for (DeviceButton *button : old) {
        // Cut off at once, since the button lives on until the event loop deletes it and must not
        // switch lighting in the meantime.
        disconnect(button, &DeviceButton::powerChanged, this, &MainWindow::onDeviceButtonClicked);
        row->removeWidget(button);
        button->hide();
        // Not deleted on the spot: the rebuild may have been set off by this very button's signal,
        // which would then return into a destroyed object.
        button->deleteLater();
    }
    for (const Device &device : qAsConst(devList)) {
        auto *button = new DeviceButton(this);
        button->setDevice(device);
        button->setFixedSize(device.model == 6 ? scaledSize(189, 28) : scaledSize(182, 28));
        connect(button, &DeviceButton::powerChanged, this, &MainWindow::onDeviceButtonClicked);
        // Adding it to the row also moves the button from the window to the row's widget as its
        // parent, which is where the next rebuild looks for it.
        row->addWidget(button);
    }
}
