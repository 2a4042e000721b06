/*
 * Shows one mouse at a time and lets the user switch its profiles, buttons and lighting, while
 * passing macro, volume and lighting messages on to the managers of the connected mice. Each mouse
 * has a DMManager in managerList; currentManager is the one on screen and can be null, so entry
 * points test it before drawing. setCurrentDevice does the main work: it makes sure a profile
 * exists, copies the device's current one into currentConfig and fills lists, boxes and picture
 * from it. refreshConfig repeats that after a change, and setCurrentTab decides which panels can
 * be seen. Calls that name a device or product search the whole managerList, whichever mouse is
 * shown.
 */
#include "page/mouse/pagemouse.h"
#include "page/pagemanagers.h"
#include "page/picturefit.h"
#include "ui_pagemouse.h"

#include "core/global.h"
#include "core/quorbroadcast.h"
#include "manager/dmmanager.h"
#include "thread/datathread.h"
#include "page/keypanel.h"
#include "page/pagelists.h"
#include "page/pagesheets.h"
#include "widget/item/featureitem.h"
#include "widget/pictureonpolish.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/formslots.h"
#include "widget/mstackedwidget.h"

#include <QButtonGroup>
#include <QDebug>
#include <QIntValidator>
#include <QStandardItemModel>

#include <algorithm>
#include <cstring>

namespace {

// For models other than 10 a row's position here is the lighting mode's number, so the order must
// not change: mode 3 of zone 1 is the fourth entry, light4. Adding a name in the middle would
// shift each mode after it.
const QStringList zone1Keys = {"light14", "light3", "light2",  "light4",  "light5", "light9",
                               "light15", "light10", "light16", "light12", "light13"};
const QStringList zone23Keys = {"light14", "light3", "light4", "light16"};

// The buttons get no ids of their own, so Qt assigns negative ones; id() is not a position in the
// list. The group belongs to parent, while the buttons stay with the form.
QButtonGroup *makeGroup(QObject *parent, const QList<QAbstractButton *> &buttons)
{
    auto *group = new QButtonGroup(parent);
    group->setExclusive(true);
    for (QAbstractButton *button : buttons)
        group->addButton(button);
    return group;
}

} // namespace

PageMouse::PageMouse(QWidget *parent)
    : QWidget(MStackedWidget::pageParent(parent))
    , ui(new Ui::PageMouse)
{
    qDebug() << "PageMouse created";
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    FormSlots::connectByName(this);
    computeZoom();
    readDefaultRibbons();

    for (int i = 1; i <= 11; ++i)
        featureNames << QStringLiteral("feature%1").arg(i);
    effectNames1 = zone1Keys;
    effectNames2 = zone23Keys;
    effectNames3 = zone23Keys;
    for (int i = 1; i <= 7; ++i)
        mediaNames << QStringLiteral("media%1").arg(i);
    // In the order of the functions' values: right click before scroll click.
    mouseNames << QStringLiteral("mouse1") << QStringLiteral("mouse3") << QStringLiteral("mouse2");
    // From here on a name's index is its number less one: mouse4 stands at index 3 and mouse11 at
    // index 10.
    for (int i = 4; i <= 11; ++i)
        mouseNames << QStringLiteral("mouse%1").arg(i);

    for (QWidget *w : {static_cast<QWidget *>(ui->btnRibEdit), static_cast<QWidget *>(ui->editKey),
                       static_cast<QWidget *>(ui->btnTool), static_cast<QWidget *>(ui->btnConfigEdit),
                       static_cast<QWidget *>(ui->btnEditOk), static_cast<QWidget *>(ui->lineEdit),
                       static_cast<QWidget *>(ui->btnOnboard), static_cast<QWidget *>(ui->labWinBtn)})
        w->installEventFilter(this);

    macroModeGroup = makeGroup(this, {ui->radioMacro1, ui->radioMacro2, ui->radioMacro3, ui->radioMacro4});
    mediaGroup = makeGroup(this, {ui->radioMedia1, ui->radioMedia2, ui->radioMedia3, ui->radioMedia4,
                                  ui->radioMedia5, ui->radioMedia6, ui->radioMedia7});
    mouseFunctionGroup = makeGroup(this, {ui->radioMouse1, ui->radioMouse2, ui->radioMouse3, ui->radioMouse4,
                                          ui->radioMouse5, ui->radioMouse6, ui->radioMouse7, ui->radioMouse8,
                                          ui->radioMouse9, ui->radioMouse10, ui->radioMouse11});
    directionGroup = makeGroup(this, {ui->radioDirection1, ui->radioDirection2, ui->radioDirection3,
                                      ui->radioDirection4, ui->radioDirection5, ui->radioDirection6,
                                      ui->radioDirection7, ui->radioDirection8});
    colorModeGroup = makeGroup(this, {ui->radioColor1, ui->radioColor2});
    styleGroup = makeGroup(this, {ui->radioStyle1, ui->radioStyle2});
    layerGroup = makeGroup(this, {ui->btnKeyDefault, ui->btnKeyFn});
    lightSourceGroup = makeGroup(this, {ui->btnLightDefault, ui->btnLightLumera});

    dpiItems = {ui->btnDpi1, ui->btnDpi2, ui->btnDpi3, ui->btnDpi4, ui->btnDpi5, ui->btnDpi6};
    connectDpiItems();

    ui->editCount->setValidator(new QIntValidator(0, 1000, ui->editCount));
    // Has to come after the groups are made, since the panel is handed their pointers. All these
    // widgets lead to the one slot optionChanged.
    KeyPanel::connectChanges(KeyPanel::widgetsOf(ui, macroModeGroup, mediaGroup, mouseFunctionGroup), this,
                             [this] { optionChanged(); });
    for (QWidget *w : {static_cast<QWidget *>(ui->listView2), static_cast<QWidget *>(ui->listView3),
                       ui->itemLayout2_2, ui->dpiLayout, ui->rtEditLayout})
        w->hide();

    initFeatureOptions(0);
    createVirtualKeyboard();

    toolTipPopUp = new ToolTipInfoPopUp(this);
    toolTipPopUp->hide();

    // A column, the zone buttons or the panels below coming or going change
    // the picture's room.
    PictureFit::whenShownOrHidden(
        this, {ui->leftLayout1, ui->leftLayout2, ui->leftLayout3, ui->lightLayout, ui->rightBottomLayout},
        [this] { fitPicture(); });

    // In the window's stack the page is laid out when it first comes on
    // screen; what its lists hold is there from the start.
    if (MStackedWidget::laysOutOnShowing(this))
        setScaleContent();
    else
        setScale();

    // There may be no broadcast object, and the page then works without these two messages. Both
    // handlers unpack loosely typed data before calling the method that does the work.
    if (QuorBroadcast *bus = QuorBroadcast::instance()) {
        bus->subscribe(CUSTOM_EVENT_LUMERA_MOUSE, this, &PageMouse::onLumeraReportEvent);
        bus->subscribe(CUSTOM_EVENT_OPEN_BOOT, this, &PageMouse::onOpenBootEvent);
    }
}

PageMouse::~PageMouse()
{
    // The managers are let go while the form still exists, since the release step runs a method of
    // this page for each of them.
    PageManagers::releaseAll(managerList, currentManager, [this](DMManager *m) { releaseManager(m); });
    // The form's widgets go once this body has run; none may call the page
    // then (a focused field says its editing finished as it goes).
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    delete ui;
}

QString PageMouse::currentDevice() const
{
    return currentManager ? currentManager->device.name : QString();
}

// For these modes the lighting panel stays hidden. The numbers depend on the model: mode 9 counts
// for model 6 but for no other, and mode 11 for the others but not for model 6.
bool PageMouse::isHostDrivenMode(int model, int mode)
{
    if (model == 6)
        return mode == 9 || mode == 10;
    return mode == 11 || mode == 12 || mode == 13;
}

QString PageMouse::onboardIcon(const Device &device, int profileIndex)
{
    // The plain icon stays when none of the four slots holds the profile.
    QString icon = QStringLiteral(":/image/icon_onboard1.png");
    // Slot 4 first, so that the lowest slot holding the profile wins.
    const int held[] = {device.mr4, device.mr3, device.mr2, device.mr1};
    // There is no break, so a later match replaces an earlier one. If mr3 and mr1 both hold
    // profile 2, i = 1 picks icon_onboard_in3 and i = 3 then replaces it with icon_onboard_in1.
    for (int i = 0; i < 4; ++i) {
        if (held[i] == profileIndex)
            icon = QStringLiteral(":/image/icon_onboard_in%1.png").arg(4 - i);
    }
    return icon;
}

// Gives six lowercase digits without a leading #, each part padded to two: (255, 90, 5) becomes
// ff5a05. Without the padding the 5 would shorten the text and shift the digits. Alpha is dropped.
QString PageMouse::colorToHex(const QColor &color)
{
    return QStringLiteral("%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'));
}

// ---- showing a mouse ------------------------------------------------------

void PageMouse::setCurrentDevice(const QString &name)
{
    qDebug().noquote() << "setCurrentDevice" << name;
    // A name no manager has leaves currentManager as it was, so the mouse already on screen is
    // drawn again. The method ends early only when there was none before either.
    if (DMManager *manager = PageManagers::byName(managerList, name))
        currentManager = manager;
    if (!currentManager)
        return;
    ensureFeatureRows();
    const Device &device = currentManager->device;

    PageSheets::fitDeviceHeader(ui, device.width + 440);
    computeZoom();
    configureDpiEditor(device.model);
    // The first profile's write waits for the mouse (see the keyboard page).
    if (device.configs.isEmpty()
        && !PageManagers::stillCurrentAfter(currentManager, [this](DMManager *) { createFirstProfile(); }))
        return;
    // The order counts: fillProfileBoxes copies the profile into currentConfig, and the lighting
    // source, the zones, the sliders and the onboard icon below are all read from that copy. Run
    // earlier, they would show the profile from before.
    fillEffectLists();
    fillProfileBoxes();
    fillLightingSource();

    const LightZone &light = currentManager->currentConfig.light;
    ui->sliderWidth->setValue(light.width);
    // Colours picked earlier but not applied are dropped here: the pending ones start again from
    // the profile now shown, so they cannot carry over from another mouse or profile.
    pendingRgb = light.rgb;
    pendingRgbhx = light.rgbhx;
    pendingRibbon = light.ribbon;

    fillZones();
    fillPerformance();
    showPicture(440);
    ui->device->setDevice(currentManager->device);
    ui->device->setScale(zoom);
    fillLayer();
    ui->labDeviceName->setText(currentManager->device.title);
    ui->btnOnboard->setIcon(QIcon(onboardIcon(currentManager->device, currentManager->currentConfig.index)));

    // The new picture has its design size and default buttons, so the open tab has to set its
    // width and button visibility again. The extra width is 440 beside the button labels and 200
    // on the lighting tab, where the labels are hidden.
    if (m_currentTab == QLatin1String("zdy")) {
        setCurrentTab(m_currentTab);
        showPicture(440);
        ui->device->setButtonsVisible(true);
    } else if (m_currentTab == QLatin1String("light")) {
        const Device &d = currentManager->device;
        const int at = d.list1.indexOf(light.mode);
        PageLists::clickRow(ui->listView1, effectModel1, at, false);
        showPicture(200);
        ui->device->setButtonsVisible(false);
        // The panel needs all three: lighting switched on, a mode that is not host driven, and the
        // device's own lighting as the source.
        ui->lightLayout->setVisible(light.power != 0 && !isHostDrivenMode(d.model, light.mode) && d.lumera == 0);
    }
    // The new picture came in at its design size: fitted to the room this
    // tab's panels leave, also where no panel was shown or hidden.
    fitPicture();
}

// Needs a current manager. The profile list, the device's current number and currentConfig are set
// together before applyAllAndSave, so what is saved agrees in all three places. The number is
// passed by reference and may be changed by nextConfigIndex before the profile is made.
void PageMouse::createFirstProfile()
{
    int number = 1;
    currentManager->nextConfigIndex(number);
    // The manager's new profile: switched on, centred, DPI level 1 of its default levels.
    DeviceConfig config = currentManager->newProfile(number, {});
    config.light.power = 1;
    currentManager->device.configs.append(config);
    currentManager->device.index = number;
    currentManager->currentConfig = config;
    currentManager->applyAllAndSave();
}

// zone counts from 1, and any value other than 1 or 2 is taken as zone 3. Model 10 lists its modes
// in the device's own order, so there a row is a position in that list: with list1 = {0, 5, 2},
// mode 5 stands in row 1. For other models the row is the mode itself. setCurrentTab relies on the
// same distinction when it turns a mode back into a row.
QStringList PageMouse::zoneKeys(int zone) const
{
    const Device &device = currentManager->device;
    if (device.model != 10)
        return zone == 1 ? effectNames1 : zone == 2 ? effectNames2 : effectNames3;
    const QList<int> &modes = zone == 1 ? device.list1 : zone == 2 ? device.list2 : device.list3;
    QStringList keys;
    for (int mode : modes)
        keys << lightNames.value(mode);   // a number beyond the table gives an empty row
    return keys;
}

void PageMouse::fillEffectLists()
{
    QListView *views[] = {ui->listView1, ui->listView2, ui->listView3};
    // Addresses of the members, not the models, so that replaceModel can put the new model into
    // effectModel1 to effectModel3 itself.
    QStandardItemModel **models[] = {&effectModel1, &effectModel2, &effectModel3};
    for (int k = 0; k < 3; ++k) {
        replaceModel(views[k], models[k]);
        // Must be read after replaceModel, which has just scheduled the old model for deletion.
        QStandardItemModel *model = *models[k];
        const QStringList keys = zoneKeys(k + 1);
        for (int row = 0; row < keys.size(); ++row) {
            auto *item = new QStandardItem;
            item->setSizeHint(scaledSize(148, 35));
            model->appendRow(item);
            auto *feature = new FeatureItem(this);
            feature->setFeature(row, keys.at(row));
            // Row 0 is just a starting point; the row of the stored mode is selected later, once
            // the tab is set up.
            feature->setSelected(row == 0);
            views[k]->setIndexWidget(model->index(row, 0), feature);
        }
    }
}

void PageMouse::replaceModel(QListView *view, QStandardItemModel **model)
{
    // The rows' widgets go with the model they were made for.
    QList<QWidget *> rowWidgets;
    // The widgets are collected before setModel, because indexWidget finds them by indexes of the
    // old model and would return null once the view has changed over. On the first call there is
    // no old model and the list stays empty.
    if (QStandardItemModel *old = *model) {
        for (int row = 0; row < old->rowCount(); ++row) {
            if (QWidget *w = view->indexWidget(old->index(row, 0)))
                rowWidgets << w;
        }
    }
    auto *fresh = new QStandardItemModel(this);
    view->setModel(fresh);
    // deleteLater waits for the event loop, so a row whose own signal led to this refill is not
    // destroyed while its handler still runs.
    for (QWidget *w : qAsConst(rowWidgets))
        w->deleteLater();
    // setModel does not delete the model it replaces. Without this, each refill would leave one
    // more model behind as a child of the page.
    if (*model)
        (*model)->deleteLater();
    *model = fresh;
}

// Needs at least one profile, since at(position) is read even when nothing matches;
// setCurrentDevice creates one beforehand if the list is empty.
void PageMouse::fillProfileBoxes()
{
    DMManager *m = currentManager;
    int position = 0;
    for (int i = 0; i < m->device.configs.size(); ++i) {
        // The device stores a profile's number, whereas the boxes work by position. With profiles
        // numbered 1, 3 and 4 and current number 3, position becomes 1.
        if (m->device.configs.at(i).index == m->device.index) {
            position = i;
            break;
        }
    }
    // An unknown current number shows the first profile; the device's number stays.
    m->currentConfig = m->device.configs.at(position);
    // Clearing and filling does not switch a profile: on_configBox_activated hangs on the
    // activated signal, which comes from the user's choice and not from setCurrentIndex.
    ui->configBox->clear();
    ui->cBoxConfig->clear();
    for (const DeviceConfig &config : qAsConst(m->device.configs)) {
        ui->configBox->addItem(config.name);
        ui->cBoxConfig->addItem(config.name);
    }
    ui->configBox->setCurrentIndex(position);
    ui->cBoxMacro->clear();
    for (const Macro &macro : qAsConst(macroList))
        ui->cBoxMacro->addItem(macro.name);
}

void PageMouse::fillLightingSource()
{
    const bool lumera = currentManager->device.lumera != 0;
    // The two buttons form an exclusive group, and Qt ignores unchecking its checked button. When
    // lumera becomes true the first call thus does nothing, and checking the second button is what
    // releases the first. Both calls are needed to cover both directions.
    ui->btnLightDefault->setChecked(!lumera);
    ui->btnLightLumera->setChecked(lumera);
    const bool on = currentManager->currentConfig.light.power != 0;
    ui->lightPower->setChecked(on);
    // At most one of the two columns is visible, and neither while the lighting is off. The source
    // buttons are disabled in that case as well.
    ui->leftLayout2->setVisible(!lumera && on);
    ui->leftLayout3->setVisible(lumera && on);
    ui->btnLightDefault->setEnabled(on);
    ui->btnLightLumera->setEnabled(on);
}

void PageMouse::fillZones()
{
    ui->btnLight1->setChecked(true);
    // setChecked does not send clicked, so the slot is called by hand.
    on_btnLight1_clicked(true);
    const DeviceConfig &config = currentManager->currentConfig;
    // A linkage other than 0 means the zone follows zone 1. Zones 2 and 3 go through the same
    // three steps, and a change to one belongs in the other too.
    ui->btnLight2->setChecked(config.light2.linkage != 0);
    showZoneLinkage(2, config.light2.linkage != 0);
    on_btnLight2_linkageChanged(config.light2.linkage != 0, false);
    ui->btnLight3->setChecked(config.light3.linkage != 0);
    showZoneLinkage(3, config.light3.linkage != 0);
    on_btnLight3_linkageChanged(config.light3.linkage != 0, false);
}

void PageMouse::fillPerformance()
{
    const DeviceConfig &config = currentManager->currentConfig;
    ui->sliderReportRate->setValue(config.reportRate);
    ui->sliderCorrection->setValue(config.correction);
    showDpiLevels();
}

// The extra width and height are design units added before scaling, so they grow with the picture:
// a mouse 300 wide with 440 extra is scaled from 740.
void PageMouse::showPicture(int extraWidth)
{
    const Device &device = currentManager->device;
    ui->device->setFixedSize(scaledSizeBy(device.width + extraWidth, device.height + 30, zoom));
}

void PageMouse::fillLayer()
{
    // The Fn layer chosen earlier is kept for the next mouse if that one has it. Without an Fn
    // layer, or with neither button checked, the page falls back to the default layer so that
    // there is always one to name the buttons by.
    if (!currentManager->device.hasFn || (!ui->btnKeyDefault->isChecked() && !ui->btnKeyFn->isChecked()))
        ui->btnKeyDefault->setChecked(true);
    if (ui->btnKeyDefault->isChecked())
        ui->device->setButtonTexts(buttonTexts());
    else
        ui->device->setFnButtonTexts(fnButtonTexts());
}

// ---- tabs -------------------------------------------------------------------

void PageMouse::showZoneRow(QListView *view, int row, bool current)
{
    PageLists::clickRow(view, view->model(), row, current);
}

void PageMouse::setCurrentTab(const QString &tab)
{
    if (!currentManager)
        return;
    // Stored before the name is looked at, because setCurrentDevice and refreshConfig read it to
    // bring the same tab back. A name other than "zdy" or "light" is remembered but changes no
    // panel.
    m_currentTab = tab;
    const Device &device = currentManager->device;
    const DeviceConfig &config = currentManager->currentConfig;

    if (tab == QLatin1String("zdy")) {
        for (QWidget *w : {ui->leftLayout1, ui->leftLayout2, ui->leftLayout3, static_cast<QWidget *>(ui->lightPower)})
            w->hide();
        ui->btnOnboard->show();
        ui->rtbLayout->setVisible(device.hasFn);
        // The layer buttons and the lighting source buttons take turns: this tab hides one pair
        // where the lighting tab hides the other. Without an Fn layer neither pair needs
        // switching, because rtbLayout is hidden here.
        if (device.hasFn) {
            ui->btnKeyDefault->show();
            ui->btnKeyFn->show();
            ui->btnLightDefault->hide();
            ui->btnLightLumera->hide();
        }
        ui->rightBottomLayout->show();
        ui->lightLayout->hide();
        showPicture(440);
        ui->device->clearSelection();
        ui->device->setButtonsVisible(true);
        return;
    }
    if (tab != QLatin1String("light"))
        return;

    ui->leftLayout1->hide();
    ui->leftLayout2->setVisible(ui->btnLightDefault->isChecked() && ui->lightPower->isChecked());
    ui->leftLayout3->setVisible(ui->btnLightLumera->isChecked() && ui->lightPower->isChecked());

    const bool model10 = device.model == 10;
    if (ui->btnLight1->isChecked()) {
        // Model 10 looks the mode up in its list, and a mode missing there gives -1, which is
        // raised to row 0. So zone 1 has a row selected even then, unlike zones 2 and 3 below.
        const int row = model10 ? std::max(0, device.list1.indexOf(config.light.mode)) : config.light.mode;
        showZoneRow(ui->listView1, row, true);
    }
    // Zones 2 and 3 that follow zone 1 keep their rows; a model-10 mode that
    // their list lacks selects nothing.
    if (config.light2.linkage == 0 && ui->btnLight2->isChecked())
        showZoneRow(ui->listView2, model10 ? device.list2.indexOf(config.light2.mode) : config.light2.mode, true);
    if (config.light3.linkage == 0 && ui->btnLight3->isChecked())
        showZoneRow(ui->listView3, model10 ? device.list3.indexOf(config.light3.mode) : config.light3.mode, true);

    // Comes after the rows have been selected, so that opening the tab does not leave the two
    // buttons enabled before the user has changed anything.
    ui->btnLightCancel->setEnabled(false);
    ui->btnLightSave->setEnabled(false);
    ui->lightPower->show();
    ui->btnOnboard->hide();
    ui->rightBottomLayout->hide();
    ui->rtbLayout->show();
    ui->btnKeyDefault->hide();
    ui->btnKeyFn->hide();
    ui->btnLightDefault->show();
    ui->btnLightLumera->show();

    if (isHostDrivenMode(device.model, config.light.mode)) {
        ui->lightLayout->hide();
        ui->btnLightDefault->setEnabled(config.light.power != 0);
        ui->btnLightLumera->setEnabled(config.light.power != 0);
    } else {
        ui->lightLayout->setVisible(device.lumera == 0);
    }
    showPicture(200);
    ui->device->setButtonsVisible(false);
}

// Calling setCurrentDevice with the name already shown redraws all of it from the manager's data.
// It restores the lighting tab just in part, so setCurrentTab follows to set the remaining panels;
// that one tests currentManager again itself.
void PageMouse::refreshConfig()
{
    if (!currentManager)
        return;
    fillPerformance();
    setCurrentDevice(currentManager->device.name);
    setCurrentTab(m_currentTab);
}

void PageMouse::onDeviceConfigSwitched(int index)
{
    // index is a position in configBox, not a profile number, and is checked before the refresh.
    if (index < 0 || index >= ui->configBox->count())
        return;
    refreshConfig();
    // Has to follow refreshConfig, which empties and refills the box and would undo an earlier
    // selection. On a hidden page the box keeps the position that fillProfileBoxes found.
    if (isVisible())
        ui->configBox->setCurrentIndex(index);
}

void PageMouse::on_configBox_activated(int index)
{
    if (!currentManager)
        return;
    // The page is redrawn only if the same manager is still current after the switch; otherwise
    // another mouse is on screen by then and this choice no longer concerns it.
    if (PageManagers::stillCurrentAfter(currentManager, [index](DMManager *m) { m->switchConfig(index); }))
        refreshConfig();
}

void PageMouse::onDeviceChanged(Device device)
{
    // The replacement has an effect only because Device's == can hold for two devices whose
    // contents differ. A device not in the list is not added, but the signal goes out all the
    // same.
    const int at = m_deviceList.indexOf(device);
    if (at >= 0)
        m_deviceList[at] = device;
    emit deviceChanged(device);
}

void PageMouse::onDeviceSoundLinkage()
{
    emit soundLinkage();
}

void PageMouse::onDeviceMacroChanged()
{
    emit macroChanged();
}

// ---- forwards ---------------------------------------------------------------

void PageMouse::updateMacros()
{
    for (DMManager *manager : qAsConst(managerList))
        manager->updateMacros();
}

void PageMouse::onMacroChanged(QList<int> edList)
{
    for (DMManager *manager : qAsConst(managerList))
        manager->onMacroChanged(edList);
}

QStringList PageMouse::macroUsers(int number) const
{
    return PageManagers::macroUsers(managerList, number, buttonNamer());
}

MacroBindings::KeyNamer PageMouse::buttonNamer() const
{
    // The lambda holds the picture's pointer rather than the page's, so the namer must not be used
    // after the form is gone.
    const DeviceMouse *picture = ui->device;
    return [picture](int vkCode) { return picture->buttonName(vkCode); };
}

void PageMouse::releaseMacro(int number)
{
    if (PageManagers::releaseMacro(managerList, currentManager, number))
        refreshConfig();
}

void PageMouse::setLumeraPower(const QString &devName, bool power)
{
    for (DMManager *manager : qAsConst(managerList)) {
        // The loop does not stop at a match, so each manager with this device name gets the call.
        // A name nobody has is passed over silently.
        if (manager->device.name == devName)
            manager->setLumeraPower(power);
    }
}

void PageMouse::setVolume(float level)
{
    for (DMManager *manager : qAsConst(managerList))
        manager->sendLevelFrame(level);
}

void PageMouse::setDevicePoint(const QString &devName, int x, int y)
{
    for (DMManager *manager : qAsConst(managerList)) {
        // Written straight into the manager's device; nothing is saved or announced from here, and
        // the copy in m_deviceList stays as it is.
        if (manager->device.name == devName)
            manager->device.point = QPoint(x, y);
    }
}

void PageMouse::setChromaColors(const ChromaEffect *effect)
{
    if (!effect)
        return;
    // A local list, so moving its stops leaves the effect alone. chromaStops must return at least
    // three entries, as positions 1 and 2 are overwritten below.
    QList<RibbonItem> stops = PageManagers::chromaStops(*effect);
    // The mouse's inner stops sit at 0.333 and 0.666, not at exact thirds.
    stops[1].point = 0.333f;
    stops[2].point = 0.666f;
    PageManagers::forAll(managerList, [&stops](DMManager *m) { m->sendChromaFrame(stops); });
}

void PageMouse::restoreLighting()
{
    qDebug().noquote() << "PageMouse restoreLighting";
    for (DMManager *manager : qAsConst(managerList))
        manager->restoreLighting();
}

void PageMouse::sendLumeraReport(const QString &name, const QByteArray &report, int type, bool pause)
{
    // The first 65 bytes are the report; missing ones are zero.
    QByteArray bytes = report.left(ReportBytes);
    // left() returns a shorter report whole, and this line fills it up: 10 bytes get 55 zeros,
    // while 70 are cut to 65 and get none. The managers receive a bare pointer without a length,
    // so the buffer must have its full size.
    bytes.append(QByteArray(ReportBytes - bytes.size(), '\0'));
    // Points into bytes, which therefore must stay unchanged until the loop has ended.
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (DMManager *manager : qAsConst(managerList)) {
        if (manager->device.name == name)
            manager->sendLumeraReport(data, type, pause);
    }
}

void PageMouse::openBoot(const QString &pid)
{
    // Matched by pid and not by name, so every listed mouse with that pid is called, not just the
    // one on screen.
    for (DMManager *manager : qAsConst(managerList)) {
        if (manager->device.pid == pid)
            manager->openBoot();
    }
}

void PageMouse::onLumeraReportEvent(const QVariantList &data)
{
    // The order of the list is name, report, type, pause. value() gives an invalid QVariant for a
    // missing entry, so a short list turns into an empty text, 0 or false instead of reading past
    // the end.
    sendLumeraReport(data.value(0).toString(), data.value(1).toByteArray(), data.value(2).toInt(),
                     data.value(3).toBool());
}

void PageMouse::onOpenBootEvent(const QVariant &value)
{
    const QString pid = value.toString();
    qDebug().noquote() << "收到广播：CUSTOM_EVENT_OPEN_BOOT" << pid;
    // An empty pid is dropped here because it would match any device whose own pid is empty.
    if (!pid.isEmpty())
        openBoot(pid);
}
