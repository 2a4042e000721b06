// Profiles, Win-lock options, on-board slots and the battery of the keyboard
// page. The manager does the work on profiles, files and the keyboard; the
// page collects the choice, calls it and reloads its widgets.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include "core/global.h"
#include "manager/dkmanager.h"
#include "page/pagemanagers.h"
#include "page/profilebar.h"
#include "widget/popup/onboardpopup.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/widgetstyle.h"

#include <QEvent>
#include <QIcon>

namespace {

QString slotIcon(int slot)
{
    return QStringLiteral(":/image/icon_onboard_in%1.png").arg(slot);
}

const QString RestingOnboardIcon = QStringLiteral(":/image/icon_onboard1.png");
const QString HoveredOnboardIcon = QStringLiteral(":/image/icon_onboard2.png");

} // namespace

// ------------------------------------------------------------ profile box

void PageKeyboard::on_configBox_activated(int index)
{
    if (!currentManager)
        return;
    if (PageManagers::stillCurrentAfter(currentManager, [index](DKManager *m) { m->switchConfig(index); }))
        refreshConfig();
}

void PageKeyboard::onDeviceConfigSwitched(int index)
{
    // Another keyboard's switch says nothing about the one shown.
    if (!currentManager || (sender() && sender() != currentManager))
        return;
    if (index < 0 || index >= ui->configBox->count())
        return;
    refreshConfig();
    if (isVisible())
        ui->configBox->setCurrentIndex(index);
}

void PageKeyboard::fillProfileBoxes()
{
    // The key panel's list only offers the names: the key shown picks its entry.
    ProfileBar::fillBox(ui->configBox, currentManager->device);
    ProfileBar::fillNames(ui->cBoxConfig, currentManager->device);
}

// ------------------------------------------------------------ rename

void PageKeyboard::on_btnEditOk_clicked()
{
    ProfileBar::commitRename(ProfileBar::widgetsOf(this, ui), currentManager, [this] { fillProfileBoxes(); });
}

void PageKeyboard::on_btnEditCancel_clicked()
{
    ProfileBar::endRename(ProfileBar::widgetsOf(this, ui));
}

// ------------------------------------------------------------ profile menu

void PageKeyboard::on_btnConfigEdit_clicked()
{
    if (currentManager)
        ProfileBar::openMenu(ProfileBar::widgetsOf(this, ui), m_currentTab, this,
                             &PageKeyboard::onMenuPopUpItemClicked);
}

void PageKeyboard::reloadAfterProfileListChange()
{
    const QString name = currentManager->device.name;
    setCurrentDevice(name);
    setCurrentTab(m_currentTab);
    // A refused delete or a failed import leaves the editor's hold on the keyboard.
    if (currentManager && currentManager->device.lumera == 0)
        emit lumeraPowerChanged(name, false);
}

void PageKeyboard::onMenuPopUpItemClicked(const QString &key)
{
    if (!currentManager)
        return;
    // Another keyboard may have become current while a file chooser was open.
    const ProfileBar::After after = ProfileBar::runChoice(
        this, currentManager, key, ui->colorRibbon->ribbonList(), ui->configBox->currentIndex(),
        [this](DeviceManager *manager) { return manager == currentManager; });
    if (!currentManager)
        return;
    switch (after) {
    case ProfileBar::After::Rename:
        ProfileBar::startRename(ProfileBar::widgetsOf(this, ui), currentManager->currentConfig.name);
        break;
    case ProfileBar::After::Reload:
        reloadAfterProfileListChange();
        break;
    case ProfileBar::After::Reset: {
        showWinLock(currentManager->currentConfig);
        const DeviceConfig &config = currentManager->currentConfig;
        if (ui->btnKeyDefault->isChecked())
            ui->device->markEditedKeys(config.keySet.keys());
        if (ui->btnKeyFn->isChecked()) {
            QList<int> fnKeys;
            currentManager->getFnKeys(fnKeys);
            ui->device->markEditedFnKeys(config.fnSet.keys(), fnKeys);
        }
        on_btnKeyCancel_clicked();
        break;
    }
    case ProfileBar::After::Nothing:
        break;
    }
}

// ------------------------------------------------------------ Win-lock

void PageKeyboard::showWinLock(const DeviceConfig &config)
{
    ui->wlCheckBox1->setChecked(config.feature1 != 0);
    ui->wlCheckBox2->setChecked(config.feature2 != 0);
    ui->wlCheckBox3->setChecked(config.feature3 != 0);
    ui->wlCheckBox4->setChecked(config.feature4 != 0);
}

void PageKeyboard::setWinLockOption(int option, bool on)
{
    if (currentManager)
        currentManager->setWinLock(option, on);
}

void PageKeyboard::on_wlCheckBox1_clicked(bool checked)
{
    setWinLockOption(1, checked);
}

void PageKeyboard::on_wlCheckBox2_clicked(bool checked)
{
    setWinLockOption(2, checked);
}

void PageKeyboard::on_wlCheckBox3_clicked(bool checked)
{
    setWinLockOption(3, checked);
}

void PageKeyboard::on_wlCheckBox4_clicked(bool checked)
{
    setWinLockOption(4, checked);
}

// ------------------------------------------------------------ on-board slots

void PageKeyboard::on_btnOnboard_clicked()
{
    if (!currentManager)
        return;
    auto *popup = new OnboardPopUp(this);
    popup->setDevice(currentManager->device);
    popup->move(ProfileBar::menuPoint(ProfileBar::widgetsOf(this, ui)));
    popup->show();
    // Queued: writing a slot may wait on the keyboard, and the pop-up may
    // close and be freed meanwhile.
    connect(popup, &OnboardPopUp::mrIndexChanged, this, &PageKeyboard::onMrIndexChanged, Qt::QueuedConnection);
}

void PageKeyboard::onMrIndexChanged(int slot, int number)
{
    if (!currentManager)
        return;
    if (!PageManagers::stillCurrentAfter(currentManager,
                                         [slot, number](DKManager *m) { m->setMrConfig(slot, number); }))
        return;
    // The icon shows the slot changed last, until the next reload.
    if (slot >= 1 && slot <= 4)
        setOnboardIcon(number != 0 ? slotIcon(slot) : RestingOnboardIcon);
}

void PageKeyboard::setOnboardIcon(const QString &icon)
{
    WidgetStyle::setIconPath(ui->btnOnboard, icon);
}

// ------------------------------------------------------------ battery

void PageKeyboard::onDeviceBatteryState(QString pid, int number, int state)
{
    // Reports of keyboards not shown are dropped.
    if (!currentManager || currentManager->device.pid != pid)
        return;
    batteryDeviceName = currentManager->device.name;
    batteryNumber = number;
    batteryState = state;
    showBattery();
}

// ------------------------------------------------------------ tool tip and event filter

void PageKeyboard::showToolTip(QWidget *anchor, const QString &title, const QString &text)
{
    // Beside the profile column, its foot level with the anchor's.
    const QPoint g = ui->rtBoxLayout->mapToGlobal(QPoint(0, 0));
    toolTipPopUp->move(int(g.x() + ui->rtBoxLayout->width() + scaleFactor),
                       g.y() + ui->rtBoxLayout->height() - anchor->height());
    toolTipPopUp->setText(title, text);
    toolTipPopUp->show();
}

// Never consumes an event.
bool PageKeyboard::profileEventFilter(QObject *watched, QEvent *event)
{
    if (!currentManager)
        return false;
    const QEvent::Type type = event->type();
    if (watched == ui->btnEditOk) {
        if (type == QEvent::Enter)
            editOkHovered = true;
        else if (type == QEvent::Leave)
            editOkHovered = false;
    } else if (watched == ui->lineEdit) {
        // Leaving the name field cancels the rename, unless it is left for OK.
        if (type == QEvent::FocusOut && !editOkHovered)
            on_btnEditCancel_clicked();
    } else if (watched == ui->btnOnboard) {
        if (type == QEvent::Enter) {
            setOnboardIcon(HoveredOnboardIcon);
            if (ui->rtEditLayout->isHidden())
                showToolTip(ui->btnOnboard, languageText(QStringLiteral("onboard")),
                            languageText(QStringLiteral("onboardTip")));
        } else if (type == QEvent::Leave) {
            toolTipPopUp->hide();
            showOnboardIcon();
        }
    }
    return false;
}
