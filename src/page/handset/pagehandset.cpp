/*
 * Builds the headset page and brings the current headset's record onto the form. setCurrentDevice
 * does the main work: it picks the manager, makes sure a profile exists, fills the profile box,
 * audio, lighting and picture from it, then refreshes the open tab. setCurrentTab decides which
 * panels show, and refreshConfig runs both in that order. They share currentManager and
 * m_currentTab, and do nothing while no headset is current.
 */
#include "page/handset/pagehandset.h"
#include "ui_pagehandset.h"

#include "core/global.h"
#include "core/quorbroadcast.h"
#include "manager/dhmanager.h"
#include "page/pagemanagers.h"
#include "page/pagesheets.h"
#include "page/pagelists.h"
#include "page/picturefit.h"
#include "page/profilebar.h"
#include "widget/formslots.h"
#include "widget/mstackedwidget.h"
#include "widget/pictureonpolish.h"

#include <QButtonGroup>
#include <QDebug>
#include <QStandardItemModel>

namespace {

QButtonGroup *buttonGroup(QWidget *page, std::initializer_list<QAbstractButton *> buttons)
{
    // Owned by the page. A QButtonGroup is exclusive by default, so checking one checkable button
    // unchecks the others.
    auto *group = new QButtonGroup(page);
    for (QAbstractButton *button : buttons)
        group->addButton(button);
    return group;
}

} // namespace

PageHandset::PageHandset(QWidget *parent)
    : QWidget(MStackedWidget::pageParent(parent))
    , ui(new Ui::PageHandset)
{
    qDebug() << "PageHandset created";
    // Must come before anything below that touches a widget of the form.
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    FormSlots::connectByName(this);
    pageZoom = computePageZoom();

    // Starting effect keys; setCurrentDevice replaces them with those of the headset's own list1.
    zoneEffects1 = QStringList{QStringLiteral("light14"), QStringLiteral("light2"), QStringLiteral("light3"),
                               QStringLiteral("light9"),  QStringLiteral("light12"), QStringLiteral("light13")};
    // Literal in every language, as the headset's own menus name them.
    v3dModes = QStringList{QStringLiteral("Wide Normal"),    QStringLiteral("Wide Expanded"),
                           QStringLiteral("Middle Clarity"), QStringLiteral("Middle Clarity Expanded"),
                           QStringLiteral("Mono"),           QStringLiteral("Stereo Enhance"),
                           QStringLiteral("Stereo Enhance Max")};
    scenes = QStringList{QStringLiteral("电影模式"), QStringLiteral("音乐模式"), QStringLiteral("游戏模式")};

    directionGroup = buttonGroup(this, {ui->radioDirection1, ui->radioDirection2, ui->radioDirection3,
                                        ui->radioDirection4, ui->radioDirection5, ui->radioDirection6,
                                        ui->radioDirection7, ui->radioDirection8});
    colorGroup = buttonGroup(this, {ui->radioColor1, ui->radioColor2});
    lightKindGroup = buttonGroup(this, {ui->btnLightDefault, ui->btnLightLumera});

    ui->itemLayout2_2->hide();
    ui->rtEditLayout->hide();
    // A column or the space below coming or going change the picture's room.
    PictureFit::whenShownOrHidden(this, {ui->leftLayout1, ui->leftLayout2, ui->leftLayout3, ui->rightBottomLayout},
                                  [this] { fitPicture(); });

    // In the window's stack the page is laid out when it first comes on
    // screen; what its lists hold is there from the start.
    if (MStackedWidget::laysOutOnShowing(this))
        setScaleContent();
    else
        setScale();

    if (QuorBroadcast *bus = QuorBroadcast::instance()) {
        bus->subscribe(CUSTOM_EVENT_LUMERA_HANDSET, this, &PageHandset::onLumeraReportEvent);
        bus->subscribe(CUSTOM_EVENT_OPEN_BOOT, this, &PageHandset::onOpenBootEvent);
    }
}

PageHandset::~PageHandset()
{
    // Managers go before the form, so anything their release calls back in the page still finds
    // its widgets.
    PageManagers::releaseAll(managerList, currentManager, [this](DHManager *m) { releaseManager(m); });
    delete ui;
}

float PageHandset::computePageZoom() const
{
    // The smaller ratio wins, so the 1280 by 564 design fits both ways: at scale factor 1, a page
    // of 1600 by 564 gives min(1.25, 1.0) = 1.0.
    return qMin(width() / (1280 * scaleFactor), height() / (564 * scaleFactor));
}

QString PageHandset::currentDevice() const
{
    return currentManager ? currentManager->device.name : QString();
}

// ---- the current headset -----------------------------------------------------

void PageHandset::setCurrentDevice(const QString &name)
{
    qDebug().noquote() << "setCurrentDevice" << name;
    // An unknown name leaves the previous headset current, and the rest then refreshes that one.
    if (DHManager *manager = PageManagers::byName(managerList, name))
        currentManager = manager;
    if (!currentManager)
        return;
    // The effect list may still be waiting to be set up, and the rows filled in below go into it.
    ensureFeatureRows();
    const Device &device = currentManager->device;

    PageSheets::fitDeviceHeader(ui, device.width + 300);

    zoneEffects1 = PageLists::modeKeys(device.list1);

    if (m_currentTab == QLatin1String("light")) {
        ui->rtbLayout->show();
        ui->btnLightDefault->show();
        ui->btnLightLumera->show();
    }
    // Any value other than 0 selects the Lumera button.
    ui->btnLightDefault->setChecked(device.lumera == 0);
    ui->btnLightLumera->setChecked(device.lumera != 0);

    PageLists::fillFeatureRows(this, ui->listView1, zoneModel1, zoneEffects1);

    // The first profile's write waits for the headset (see the keyboard page).
    if (device.configs.isEmpty()
        && !PageManagers::stillCurrentAfter(currentManager, [this](DHManager *) { makeFirstProfile(); }))
        return;
    // Everything below shows the profile taken here; without one, the audio and lighting panels
    // keep what they had.
    if (!currentManager->takeCurrentProfile())
        return;
    ProfileBar::fillBox(ui->configBox, device);

    loadAudio(true);

    loadLighting();

    ui->device->setFixedSize(scaledSize(device.width, device.height));
    ui->device->setDevice(device);
    fitPicture();
    ui->labDeviceName->setText(device.title);

    if (m_currentTab == QLatin1String("zdy")) {
        setCurrentTab(QStringLiteral("zdy"));
    } else if (m_currentTab == QLatin1String("light")) {
        // Only the row is selected again here; panel visibility is left to setCurrentTab. A mode
        // missing from list1 gives -1, where setCurrentTab falls back to row 0.
        const int row = device.list1.indexOf(currentManager->currentConfig.light.mode);
        PageLists::clickRow(ui->listView1, zoneModel1, row, false);
    }
}

void PageHandset::makeFirstProfile()
{
    // Needs a current manager, which setCurrentDevice has checked.
    Device &device = currentManager->device;
    int number = 1;
    currentManager->nextConfigIndex(number);
    // Takes its gradient from the stops the form's colour strip holds now. The profile must be
    // appended and device.index set before takeCurrentProfile can find it, and taken before it is
    // applied.
    device.configs.append(currentManager->newProfile(number, ui->colorRibbon->ribbonList()));
    device.index = number;
    currentManager->takeCurrentProfile();
    currentManager->applyAllAndSave();
}

void PageHandset::setCurrentTab(const QString &tab)
{
    // The tab is not remembered either, so a call made before a headset is current has no effect.
    if (!currentManager)
        return;
    m_currentTab = tab;
    ui->rtbLayout->setContentsMargins(0, 0, 0, 0);
    const DeviceConfig &profile = currentManager->currentConfig;

    if (tab == QLatin1String("zdy")) {
        // The left audio column shows only while the profile's DPS power is on; the switch itself
        // stays visible so it can be turned back on.
        ui->leftLayout1->setVisible(profile.dpsPower != 0);
        ui->leftLayout2->hide();
        ui->leftLayout3->hide();
        ui->dpsPower->show();
        ui->lightPower->hide();
        ui->rtbLayout->hide();
        ui->rightBottomLayout->show();
    } else if (tab == QLatin1String("light")) {
        // Read from the switch, not the profile, so the switch must be up to date by now. With
        // power off, both lighting columns stay hidden whichever button is checked.
        const bool power = ui->lightPower->isChecked();
        ui->leftLayout1->hide();
        ui->leftLayout2->setVisible(ui->btnLightDefault->isChecked() && power);
        ui->leftLayout3->setVisible(ui->btnLightLumera->isChecked() && power);
        // An effect the headset does not list gives -1, raised to 0 so that the first row is
        // chosen.
        const int row = qMax(0, currentManager->device.list1.indexOf(profile.light.mode));
        PageLists::clickRow(ui->listView1, zoneModel1, row, true);
        // After the row click, so the buttons end up disabled whatever the click's handling did to
        // them.
        ui->btnLightCancel->setEnabled(false);
        ui->btnLightSave->setEnabled(false);
        ui->dpsPower->hide();
        ui->lightPower->show();
        ui->rtbLayout->show();
        ui->btnLightDefault->show();
        ui->btnLightLumera->show();
        ui->btnLightDefault->setEnabled(profile.light.power != 0);
        ui->btnLightLumera->setEnabled(profile.light.power != 0);
        ui->rightBottomLayout->hide();
    }
}

void PageHandset::refreshConfig()
{
    if (!currentManager)
        return;
    // Both calls are needed: on the lighting tab, setCurrentDevice alone would not update which
    // columns are shown.
    setCurrentDevice(currentManager->device.name);
    setCurrentTab(m_currentTab);
}

void PageHandset::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first; the picture is then fitted to the new room.
    QWidget::resizeEvent(event);
    fitPicture();
}
