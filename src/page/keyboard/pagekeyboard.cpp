/*
 * Shows the keyboard that currentManager points to, with the profile chosen for it. The
 * constructor builds the fixed widgets, groups and watchers and subscribes to broadcasts.
 * setCurrentDevice picks a manager, chooses the effect lists by device.model, makes a first
 * profile when there is none, and then loads the profile's values into the widgets and page
 * members. setCurrentTab decides which columns and buttons show for editing keys or light; it
 * reads the same manager and profile, so it does nothing until a device is set. A resize fits the
 * picture again.
 */
#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include "core/defaultribbon.h"
#include "core/global.h"
#include "core/product.h"
#include "core/quorbroadcast.h"
#include "manager/dkmanager.h"
#include "page/pagemanagers.h"
#include "page/pagesheets.h"
#include "page/keyboard/keybuttonpopup.h"
#include "widget/item/featureitem.h"
#include "page/keypanel.h"
#include "page/pagelists.h"
#include "page/picturefit.h"
#include "widget/pictureonpolish.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/virtualkeyboard.h"
#include "widget/formslots.h"
#include "widget/mstackedwidget.h"

#include <QButtonGroup>
#include <QDebug>
#include <QIntValidator>
#include <QStandardItemModel>

namespace {

// A button group is exclusive by default, so checking one button unchecks the others even when
// they sit in different layouts. The page owns the group.
QButtonGroup *buttonGroup(QWidget *page, std::initializer_list<QAbstractButton *> buttons)
{
    auto *group = new QButtonGroup(page);
    for (QAbstractButton *button : buttons)
        group->addButton(button);
    return group;
}

// Both ends are included: "light", 1, 3 gives light1, light2, light3. A last below first gives an
// empty list.
QStringList numberedKeys(const QString &stem, int first, int last)
{
    QStringList keys;
    for (int n = first; n <= last; ++n)
        keys << stem + QString::number(n);
    return keys;
}

// Kept as a constant because setCurrentDevice empties zoneEffects2 for some models and has to be
// able to put this order back.
const QStringList DefaultZone2Effects = {QStringLiteral("light2"), QStringLiteral("light4"), QStringLiteral("light3"),
                                         QStringLiteral("light9"), QStringLiteral("light5"), QStringLiteral("light15")};

} // namespace

PageKeyboard::PageKeyboard(QWidget *parent)
    : QWidget(MStackedWidget::pageParent(parent))
    , ui(new Ui::PageKeyboard)
{
    qDebug() << "PageKeyboard created";
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    FormSlots::connectByName(this);
    pageZoom = computePageZoom();
    readDefaultRibbons(QStringLiteral(":/xml/default_ribbon.xml"), QStringLiteral("keyboard"), defRibbonKeyboard);

    featureKeys = numberedKeys(QStringLiteral("feature"), 1, 11);
    zoneEffects1 = numberedKeys(QStringLiteral("light"), 1, 13);
    zoneEffects2 = DefaultZone2Effects;
    mediaKeys = numberedKeys(QStringLiteral("media"), 1, 7);
    mouseKeys = numberedKeys(QStringLiteral("mouse"), 1, 5);

    // Created before the loop below, which installs the event filter on it as well.
    bandOverlay = new QLabel(this);
    bandOverlay->hide();

    for (QObject *watched : std::initializer_list<QObject *>{
             ui->btnRibEdit, ui->editKey, ui->btnTool, ui->btnConfigEdit, ui->btnEditOk, ui->lineEdit,
             ui->btnOnboard, ui->labWinBtn, ui->rightLayout, bandOverlay})
        watched->installEventFilter(this);

    macroGroup = buttonGroup(this, {ui->radioMacro1, ui->radioMacro2, ui->radioMacro3, ui->radioMacro4});
    mediaGroup = buttonGroup(this, {ui->radioMedia1, ui->radioMedia2, ui->radioMedia3, ui->radioMedia4,
                                    ui->radioMedia5, ui->radioMedia6, ui->radioMedia7});
    mouseGroup = buttonGroup(this, {ui->radioMouse1, ui->radioMouse2, ui->radioMouse3, ui->radioMouse4,
                                    ui->radioMouse5});
    directionGroup = buttonGroup(this, {ui->radioDirection1, ui->radioDirection2, ui->radioDirection3,
                                        ui->radioDirection4, ui->radioDirection5, ui->radioDirection6,
                                        ui->radioDirection7, ui->radioDirection8});
    colorGroup = buttonGroup(this, {ui->radioColor1, ui->radioColor2});
    keyLayerGroup = buttonGroup(this, {ui->btnKeyDefault, ui->btnKeyFn});
    lightKindGroup = buttonGroup(this, {ui->btnLightDefault, ui->btnLightLumera});

    // A validator still accepts an empty field while the user types, so code that reads the count
    // has to cope with no number.
    ui->editCount->setValidator(new QIntValidator(0, 1000, ui->editCount));
    KeyPanel::connectChanges(KeyPanel::widgetsOf(ui, macroGroup, mediaGroup, mouseGroup), this,
                             [this] { optionChanged(); });

    // The casts give the braced list a single element type; with list views and plain widgets
    // mixed it could not be deduced.
    for (QWidget *w : {ui->checkBoxLayout, static_cast<QWidget *>(ui->listView2),
                       static_cast<QWidget *>(ui->listView3), ui->itemLayout2_2, ui->rtEditLayout})
        w->hide();

    initFeatureOptions(0);
    keyPopUp = new KeyButtonPopUp(this);
    keyPopUp->hide();

    // A child of the page and not of leftLayout2, so no layout keeps it in size; resizeEvent and
    // showEvent copy the column's size to it.
    centerFrame = new QFrame(this);
    centerFrame->setStyleSheet(QStringLiteral("QFrame{background-color:rgba(15,15,15,80%);}"));
    centerFrame->hide();
    centerOkButton = new QPushButton(centerFrame);
    centerOkButton->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:rgb(255,90,50);color:rgb(0,0,0);border-radius:4px;}"
        "QPushButton:hover{background-color:rgb(15,15,15);border:2px solid rgb(255,90,50);border-radius:4px;"
        "padding:2px 4px;color:rgb(255,90,50);}"));
    centerOkButton->setText(languageText(QStringLiteral("button2")));
    connect(centerOkButton, &QPushButton::clicked, this, &PageKeyboard::btnCenterOk_clicked);

    virtualKeyboard = new VirtualKeyboard(this);
    virtualKeyboard->hide();
    // Both signals and slots are overloaded and matched by their text at run time. Renaming a
    // parameter type still compiles, but the connection then fails with only a warning.
    connect(virtualKeyboard, SIGNAL(keyClicked(Key)), this, SLOT(onVirtualKeyboardClicked(Key)));
    connect(virtualKeyboard, SIGNAL(keyClicked(QList<VirKeyBtn>)), this, SLOT(onVirtualKeyboardClicked(QList<VirKeyBtn>)));
    virtualKeyboard->installEventFilter(this);

    toolTipPopUp = new ToolTipInfoPopUp(this);
    toolTipPopUp->hide();

    // A column or the boxes below coming or going change the picture's room.
    PictureFit::whenShownOrHidden(this, {ui->leftLayout1, ui->leftLayout2, ui->leftLayout3, ui->rightBottomLayout},
                                  [this] { fitPicture(); });
    PictureFit::whenFontChanged(this, {ui->btnLight1, ui->btnLight2, ui->btnLight3}, [this] { fitZoneTabTexts(); });

    // In the window's stack the page is laid out when it first comes on
    // screen; what its lists hold is there from the start.
    if (MStackedWidget::laysOutOnShowing(this))
        setScaleContent();
    else
        setScale();

    // Subscribed at the end, when the widgets and lists are in place, so no broadcast reaches a
    // half-built page.
    if (QuorBroadcast *bus = QuorBroadcast::instance()) {
        bus->subscribe(CUSTOM_EVENT_LUMERA_KEYBOARD, this, &PageKeyboard::onLumeraReportEvent);
        bus->subscribe(CUSTOM_EVENT_OPEN_BOOT, this, &PageKeyboard::onOpenBootEvent);
    }
}

PageKeyboard::~PageKeyboard()
{
    // The managers go first, while the form still exists, because releasing them runs a member of
    // this page.
    PageManagers::releaseAll(managerList, currentManager, [this](DKManager *m) { releaseManager(m); });
    // The form's widgets go once this body has run; none may call the page
    // then (an edited field still says it changed as it goes).
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    delete ui;
}

float PageKeyboard::computePageZoom() const
{
    // The smaller ratio wins, so the whole design area fits. At scale 1 a page of 1920 by 1128
    // gives 1.5 and 2.0, and the zoom is 1.5.
    return qMin(width() / (1280 * scaleFactor), height() / (564 * scaleFactor));
}

QString PageKeyboard::currentDevice() const
{
    return currentManager ? currentManager->device.name : QString();
}

// ---- the current keyboard --------------------------------------------------

void PageKeyboard::setCurrentDevice(const QString &name)
{
    qDebug().noquote() << "setCurrentDevice" << name;
    // A name that is not in managerList leaves the current manager in place, so the call then
    // refreshes the keyboard already shown. Only a page without a manager returns early.
    if (DKManager *manager = PageManagers::byName(managerList, name))
        currentManager = manager;
    if (!currentManager)
        return;
    ensureFeatureRows();
    const Device &device = currentManager->device;

    // A keyboard without an Fn layer is put on the default layer. One that has it keeps the layer
    // already chosen, and falls back to the default only when neither button is checked.
    if (!device.hasFn || (!ui->btnKeyDefault->isChecked() && !ui->btnKeyFn->isChecked()))
        ui->btnKeyDefault->setChecked(true);

    // The page holds one battery reading, tagged with a device name; it must not appear on another
    // keyboard.
    if (batteryDeviceName == device.name)
        showBattery();
    else
        ui->battery->hide();

    PageSheets::fitDeviceHeader(ui, device.width);
    ui->listBtnLayout->hide();
    ui->itemLayout2_1->setContentsMargins(scaledMargins(24, 36, 24, 0));

    ui->btnLight1->setChecked(true);
    ui->btnLight2->setChecked(false);
    ui->btnLight3->setChecked(false);
    ui->btnLight3->hide();
    // The last rule is left open on purpose of the lines below: each button appends its own
    // rounded corners and the closing brace. Used alone, this string is not a complete style
    // sheet.
    const QString zoneSheet = QStringLiteral(
        "QPushButton{background-color:rgb(26,26,26);color:rgb(204,204,204);border:none;}"
        "QPushButton:checked{background-color:rgb(15,15,15);color:rgb(255,90,50);");
    const QString radius = QString::number(8 * scaleFactor);
    ui->btnLight1->setStyleSheet(zoneSheet + QStringLiteral("border-bottom-right-radius:%1px;}").arg(radius));
    ui->btnLight2->setStyleSheet(zoneSheet + QStringLiteral("border-bottom-left-radius:%1px;}").arg(radius));
    ui->btnLight3->setStyleSheet(
        zoneSheet + QStringLiteral("border-bottom-left-radius:%1px;border-bottom-right-radius:%1px;}").arg(radius));
    ui->palette2->hide();

    const bool lightTab = m_currentTab == QLatin1String("light");
    if (device.model == 5) {
        // Gives eleven rows: light14 first, then light1 to light11 without light3.
        zoneEffects1 = QStringList{QStringLiteral("light14")} + numberedKeys(QStringLiteral("light"), 1, 11);
        zoneEffects1.removeOne(QStringLiteral("light3"));
    } else if (device.model == 2) {
        // Eight rows: light1 to light6, then light8 and light11.
        zoneEffects1 = numberedKeys(QStringLiteral("light"), 1, 6) + QStringList{QStringLiteral("light8"), QStringLiteral("light11")};
        if (lightTab)
            ui->rtbLayout->hide();
        ui->listBtnLayout->show();
        ui->listLayout2_1->setContentsMargins(scaledMargins(32, 10, 0, 0));
        ui->itemLayout2_1->setContentsMargins(scaledMargins(24, 47, 24, 0));
        ui->itemLayout2_2->hide();
        ui->btnLight1->setText(languageText(QStringLiteral("AuroraMode")));
        ui->btnLight2->setText(languageText(QStringLiteral("oneColorMode")));
        fitZoneTabTexts();
    } else {
        // Emptied first, because only model 10 fills the third list; otherwise the rows of an
        // earlier keyboard would stay in it.
        zoneEffects1.clear();
        zoneEffects2.clear();
        zoneEffects3.clear();
        if (device.model == 10) {
            // These lists come from the device itself, so a row is a position in device.list1 and
            // not a mode number. Code that selects a row has to look the mode up.
            zoneEffects1 = PageLists::modeKeys(device.list1);
            zoneEffects2 = PageLists::modeKeys(device.list2);
            zoneEffects3 = PageLists::modeKeys(device.list3);
        } else {
            zoneEffects1 = numberedKeys(QStringLiteral("light"), 1, 13);
            zoneEffects2 = DefaultZone2Effects;
        }
        if (lightTab) {
            ui->rtbLayout->show();
            ui->btnKeyDefault->hide();
            ui->btnKeyFn->hide();
            ui->btnLightDefault->show();
            ui->btnLightLumera->show();
        }
        if (device.model == 4 || device.model == 10) {
            ui->listBtnLayout->show();
            ui->itemLayout2_1->setContentsMargins(scaledMargins(24, 63, 24, 0));
            ui->btnLight1->setText(languageText(QStringLiteral("keyArea")));
            if (device.model == 4) {
                ui->btnLight2->setText(languageText(QStringLiteral("lightEdge")));
            } else {
                ui->btnLight2->setText(languageText(QStringLiteral("sideLight")));
                ui->btnLight3->setText(languageText(QStringLiteral("lightEdge")));
                ui->btnLight3->show();
            }
        }
        fitZoneTabTexts();
        ui->btnLightDefault->setChecked(device.lumera == 0);
        ui->btnLightLumera->setChecked(device.lumera != 0);
    }

    // Must follow the choice of effects above and come before a row is clicked below, since the
    // click needs the new models.
    fillZoneLists();

    // Writing the first profile waits for the keyboard: it may leave, or
    // another one be chosen, meanwhile; what is current then is shown already.
    if (device.configs.isEmpty()
        && !PageManagers::stillCurrentAfter(currentManager, [this](DKManager *) { makeFirstProfile(); }))
        return;
    // currentConfig is read only after this succeeds. On failure the method ends before any
    // profile value reaches the widgets.
    if (!currentManager->takeCurrentProfile())
        return;
    const DeviceConfig &profile = currentManager->currentConfig;
    fillProfileBoxes();
    ui->cBoxMacro->clear();
    for (const Macro &macro : qAsConst(macroList))
        ui->cBoxMacro->addItem(macro.name);

    const LightZone &zone = profile.light;
    const bool power = zone.power != 0;
    if (power)
        ui->lightPower->setChecked(true);

    const bool lightKinds = device.model == 3 || device.model == 4 || device.model == 10;
    if (lightKinds) {
        // The two kind buttons are in one exclusive group, so at most one of these columns shows,
        // and neither does while the light is off.
        ui->leftLayout2->setVisible(ui->btnLightDefault->isChecked() && power);
        ui->leftLayout3->setVisible(ui->btnLightLumera->isChecked() && power);
    } else {
        ui->leftLayout2->setVisible(device.model == 2 || device.model == 5);
        ui->leftLayout3->hide();
    }
    ui->btnLightDefault->setEnabled(power);
    ui->btnLightLumera->setEnabled(power);
    ui->sliderWidth->setValue(zone.width);

    // The page works on these members, so they are loaded at every switch; otherwise values of the
    // previous profile would carry over to this one.
    mainZoneRgbhx = zone.rgbhx;
    centerX = zone.centerX;
    centerY = zone.centerY;
    mainZoneRibbon = zone.ribbon;
    keyLights = zone.keyLights;

    ui->wlCheckBox1->setChecked(profile.feature1 != 0);
    ui->wlCheckBox2->setChecked(profile.feature2 != 0);
    ui->wlCheckBox3->setChecked(profile.feature3 != 0);
    ui->wlCheckBox4->setChecked(profile.feature4 != 0);

    // The zoom is computed once and used for both the widget's size and its contents, so the two
    // agree.
    pageZoom = fittedPageZoom();
    ui->device->setFixedSize(scaledSizeBy(device.width, device.height, pageZoom));
    ui->device->setDevice(device, pageZoom);
    ui->device->setCenter(centerX, centerY);

    ui->labDeviceName->setText(device.title);
    showOnboardIcon();

    // The key tab is applied again in full, since its marks and buttons depend on the new device.
    // The light tab only has its row selected here.
    if (m_currentTab == QLatin1String("zdy")) {
        setCurrentTab(QStringLiteral("zdy"));
    } else if (lightTab) {
        const QList<int> &modes = device.list1;
        // With list1 holding 1, 4, 7 and mode 4 the row is 1. A mode that is not in the list gives
        // -1.
        const int row = modes.indexOf(zone.mode);
        PageLists::clickRow(ui->listView1, zoneModel1, row, false);
        btnCenterOk_clicked();
    }

    if (device.model == 2) {
        ui->palette2->setDeviceType(2);
        // The colour is stored without its leading sign: "ff5a32" becomes "#ff5a32", the form
        // QColor parses.
        ui->palette2->setColor(QColor(QLatin1Char('#') + zone.rgb));
        ui->palette2->setRibbonsVisible(false);
        ui->palette2->setButtonsVisible(false);
        const bool aurora = zone.type == 1;
        // On this model the two buttons choose between two modes, not zones, and the palette is
        // offered only for the second.
        ui->btnLight1->setChecked(aurora);
        ui->btnLight2->setChecked(!aurora);
        ui->palette2->setVisible(!aurora);
    }
}

// Has to run again whenever one of the zoneEffects lists changes; the views do not follow the
// lists by themselves.
void PageKeyboard::fillZoneLists()
{
    PageLists::fillFeatureRows(this, ui->listView1, zoneModel1, zoneEffects1);
    PageLists::fillFeatureRows(this, ui->listView2, zoneModel2, zoneEffects2);
    PageLists::fillFeatureRows(this, ui->listView3, zoneModel3, zoneEffects3);
}

void PageKeyboard::makeFirstProfile()
{
    // A reference to the manager's own device, so the new profile and the index stay with it after
    // this method.
    Device &device = currentManager->device;
    int number = 1;
    currentManager->nextConfigIndex(number);
    const DeviceConfig config = currentManager->newProfile(number, ui->colorRibbon->ribbonList());
    centerX = config.light.centerX;
    centerY = config.light.centerY;
    // The profile is appended and its number made the device's index before takeCurrentProfile,
    // which would otherwise have nothing new to choose. Applying and saving come last, once the
    // new profile is current.
    device.configs.append(config);
    device.index = number;
    currentManager->takeCurrentProfile();
    currentManager->applyAllAndSave();
}

void PageKeyboard::showBattery()
{
    // State 1 with number 0 is not displayed at all; state 1 with 40 goes on to the indicator,
    // which shows only on a device with hasBT.
    if (batteryState == 1 && batteryNumber == 0) {
        ui->battery->hide();
        return;
    }
    ui->battery->setState(batteryState, batteryNumber);
    ui->battery->setVisible(currentManager->device.hasBT);
}

void PageKeyboard::showOnboardIcon()
{
    const Device &device = currentManager->device;
    const int number = currentManager->currentConfig.index;
    // Stays in use when none of the four slots holds the profile.
    QString icon = QStringLiteral(":/image/icon_onboard1.png");
    // Slot 4 first, so the lowest slot holding the profile wins.
    const int held[4] = {device.mr4, device.mr3, device.mr2, device.mr1};
    // For a profile held in slots 2 and 4, i = 0 picks icon 4 and i = 2 then replaces it with icon
    // 2.
    for (int i = 0; i < 4; ++i)
        if (held[i] == number)
            icon = QStringLiteral(":/image/icon_onboard_in%1.png").arg(4 - i);
    setOnboardIcon(icon);
}

// Only "zdy" and "light" change the columns; with another name just the tab's name and the right
// margin are set. It can be called again for the same tab to bring the widgets in line with a
// changed device or profile.
void PageKeyboard::setCurrentTab(const QString &tab)
{
    if (!currentManager)
        return;
    m_currentTab = tab;
    const Device &device = currentManager->device;
    const DeviceConfig &profile = currentManager->currentConfig;
    const int rightMargin = device.pid == Product::pidWideButtonRow ? 200 : 0;
    ui->rtbLayout->setContentsMargins(scaledMargins(0, 0, rightMargin, 0));
    const bool lightKinds = device.model == 3 || device.model == 4 || device.model == 10;

    if (tab == QLatin1String("zdy")) {
        btnCenterOk_clicked();
        ui->leftLayout1->hide();
        ui->leftLayout2->hide();
        ui->leftLayout3->hide();
        ui->lightPower->hide();
        ui->btnOnboard->setVisible(!device.viaDongle);
        ui->rtbLayout->setVisible(device.hasFn);
        if (device.hasFn) {
            ui->btnKeyDefault->show();
            ui->btnKeyFn->show();
            ui->btnLightDefault->hide();
            ui->btnLightLumera->hide();
        }
        ui->rbLayout1->setVisible(device.pid != Product::pidNoWinLock);
        ui->rightBottomLayout->show();
        // Keys are chosen one at a time on this tab. The light tab may leave multiple selection
        // on, so it is switched off here.
        ui->device->setKeysCheckable(true);
        ui->device->showEditedMarks(true);
        ui->device->setMultiSelect(false);
        ui->device->showColorWindow(false);
        const QList<int> edited = profile.keySet.keys();
        if (device.hasFn) {
            // The marks follow the layer on screen: the default layer takes the keys of keySet,
            // the Fn layer those of fnSet together with the list that getFnKeys fills.
            if (ui->btnKeyDefault->isChecked())
                ui->device->markEditedKeys(edited);
            if (ui->btnKeyFn->isChecked()) {
                QList<int> fnKeys;
                currentManager->getFnKeys(fnKeys);
                ui->device->markEditedFnKeys(profile.fnSet.keys(), fnKeys);
            }
        } else {
            ui->device->markEditedKeys(edited);
        }
    } else if (tab == QLatin1String("light")) {
        const bool power = ui->lightPower->isChecked();
        ui->leftLayout1->hide();
        if (lightKinds) {
            ui->leftLayout2->setVisible(ui->btnLightDefault->isChecked() && power);
            ui->leftLayout3->setVisible(ui->btnLightLumera->isChecked() && power);
        } else {
            ui->leftLayout2->setVisible(device.model == 2 || device.model == 5);
            ui->leftLayout3->hide();
        }
        const int mode = profile.light.mode;
        // The mode serves directly as the row, except on model 10, whose list can hold its modes
        // in another order. There list1 of 1, 4, 7 turns mode 7 into row 2, and an unknown mode
        // into row 0.
        int row = mode;
        if (device.model != 2) {
            // click() and not setChecked(), so that the handlers of the clicked signal run too.
            // Model 2 is left out because this button would choose a mode there.
            ui->btnLight1->click();
            if (device.model == 10)
                row = qMax(0, device.list1.indexOf(mode));
        }
        PageLists::clickRow(ui->listView1, zoneModel1, row, true);
        // Disabled after the row has been clicked: whatever that click enables, the tab opens with
        // nothing to save or cancel.
        ui->btnLightCancel->setEnabled(false);
        ui->btnLightSave->setEnabled(false);
        ui->lightPower->show();
        ui->btnOnboard->hide();
        if (lightKinds) {
            ui->rtbLayout->show();
            ui->btnKeyDefault->hide();
            ui->btnKeyFn->hide();
            ui->btnLightDefault->show();
            ui->btnLightLumera->show();
            ui->btnLightDefault->setEnabled(power);
            ui->btnLightLumera->setEnabled(power);
        } else {
            ui->rtbLayout->hide();
        }
        ui->rightBottomLayout->hide();
        if (device.model == 2 || lightKinds) {
            // Keys can be selected together only in the mode that colours them singly: 7 on model
            // 2, 10 on the others. Model 4 in mode 10 with lumera 1 gives false, and the keys are
            // not checkable.
            const bool painting = device.model == 2 ? mode == 7 : mode == 10 && device.lumera == 0;
            ui->device->setKeysCheckable(painting);
            ui->device->setMultiSelect(painting);
        }
        ui->device->showEditedMarks(false);
    }
}

void PageKeyboard::refreshConfig()
{
    if (!currentManager)
        return;
    const DeviceConfig &profile = currentManager->currentConfig;
    ui->wlCheckBox1->setChecked(profile.feature1 != 0);
    ui->wlCheckBox2->setChecked(profile.feature2 != 0);
    ui->wlCheckBox3->setChecked(profile.feature3 != 0);
    ui->wlCheckBox4->setChecked(profile.feature4 != 0);
    // setCurrentDevice applies the tab in full only for "zdy", so setCurrentTab follows for the
    // others. The current manager may change or go during the first call; setCurrentTab checks it
    // again.
    setCurrentDevice(currentManager->device.name);
    setCurrentTab(m_currentTab);
}

void PageKeyboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // isVisible() is also false while the page itself is hidden, so a resize in that time leaves
    // the frame's size alone; showEvent makes up for it.
    if (centerFrame->isVisible())
        centerFrame->setFixedSize(ui->leftLayout2->size());
    fitPicture();
}

void PageKeyboard::showEvent(QShowEvent *event)
{
    // The base class goes first; the frame is then matched to the column's size as it stands when
    // the page appears.
    QWidget::showEvent(event);
    if (centerFrame->isVisible())
        centerFrame->setFixedSize(ui->leftLayout2->size());
}
