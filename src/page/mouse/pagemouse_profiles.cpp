/*
 * Handles the mouse page's profile row: a menu on the current profile, renaming in place, the
 * pop-up for the on-board slots and the row's hover effects. Button slots open a pop-up at
 * popUpPosition(), and its signal brings the choice back to a handler here. Work that may wait on
 * the device is followed by a check that the same manager is still current before the page is
 * refreshed from it. configBox and rtEditLayout take turns on screen, and renameHover links the
 * event handler to the closing of the rename field.
 */
#include "page/mouse/pagemouse.h"
#include "ui_pagemouse.h"

#include "core/global.h"
#include "manager/dmmanager.h"
#include "page/pagemanagers.h"
#include "page/profilebar.h"
#include "widget/popup/configmenupopup.h"
#include "widget/popup/onboardpopup.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/dpi/dpiitem.h"

#include <QEvent>

// Profiles and on-board memory.

QPoint PageMouse::popUpPosition() const
{
    // The offset makes up for the left-hand layout on show: with btnConfigEdit at x 100 and a
    // scale of 1.5, leftLayout1 or leftLayout2 gives 100 + 540 = 640, leftLayout3 gives 370, and
    // none of them leaves 100. isVisibleTo(this) also answers correctly while the page itself is
    // hidden.
    const float s = scaleFactor;
    QPoint p = ui->rtBoxLayout->pos() + ui->btnConfigEdit->pos();
    if (ui->leftLayout1->isVisibleTo(this) || ui->leftLayout2->isVisibleTo(this))
        p.setX(int(p.x() + 360 * s));
    else if (ui->leftLayout3->isVisibleTo(this))
        p.setX(int(p.x() + 180 * s));
    // Mapped to the screen before the drop below the button is added, as pop-ups are moved in
    // global coordinates.
    QPoint g = mapToGlobal(p);
    g.setY(int(g.y() + ui->btnConfigEdit->height() + 2 * s));
    return g;
}

void PageMouse::on_btnConfigEdit_clicked()
{
    auto *menu = new ConfigMenuPopUp(this);
    menu->setType(m_currentTab);
    menu->move(popUpPosition());
    menu->show();
    connect(menu, &ConfigMenuPopUp::itemClicked, this, &PageMouse::onMenuPopUpItemClicked);
}

// Needs a current manager, which it reads unchecked. The name is copied first, so it stays usable
// whatever setCurrentDevice does to currentManager.
void PageMouse::showAgain()
{
    const QString name = currentManager->device.name;
    setCurrentDevice(name);
    setCurrentTab(m_currentTab);
    emit lumeraPowerChanged(name, false);
}

void PageMouse::onMenuPopUpItemClicked(QString type)
{
    if (!currentManager)
        return;
    if (type == QLatin1String("rename")) {
        ui->configBox->hide();
        ui->rtEditLayout->show();
        ui->lineEdit->setText(currentManager->currentConfig.name);
        // The field must hold the focus, because losing it is what cancels the rename in
        // profileControlsEvent.
        ui->lineEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A file chooser and the operations run the event loop: the mouse may
    // have gone, or another become current.
    const ProfileBar::After after = ProfileBar::runChoice(
        this, currentManager, type, ui->colorRibbon->ribbonList(), ui->configBox->currentIndex(),
        [this](DeviceManager *manager) { return manager == currentManager; });
    if (after == ProfileBar::After::Reload) {
        showAgain();
    } else if (after == ProfileBar::After::Reset) {
        ui->device->setButtonTexts(buttonTexts());
        // The defaults on show are also the mouse's and the file's.
        const bool shown = PageManagers::stillCurrentAfter(currentManager, [](DMManager *m) {
            m->defaultDpiLevels(m->currentConfig.dpiLevels);
            m->setDpiLevels(true);
        });
        if (!shown)
            return;
        // Reached only with the same manager still current, so the controls take their values from
        // the record that was just reset.
        showDpiLevels();
        ui->sliderReportRate->setValue(currentManager->currentConfig.reportRate);
        ui->sliderCorrection->setValue(currentManager->currentConfig.correction);
        on_btnKeyCancel_clicked();
    }
}

// Renames through the manager, then rebuilds both profile boxes from the device's list. An empty
// name or no current manager changes nothing and just closes the field, as Cancel does.
void PageMouse::on_btnEditOk_clicked()
{
    const QString name = ui->lineEdit->text();
    if (!name.isEmpty() && currentManager) {
        currentManager->renameConfig(name);
        Device &device = currentManager->device;
        // The box position is the place in the list, not the profile's index: with indexes 0, 2
        // and 5 and device.index 2, position becomes 1. It stays 0 when no profile matches.
        int position = 0;
        for (int i = 0; i < device.configs.size(); ++i) {
            if (device.configs.at(i).index == device.index) {
                position = i;
                break;
            }
        }
        if (!device.configs.isEmpty()) {
            currentManager->currentConfig = device.configs.at(position);
            ui->configBox->clear();
            ui->cBoxConfig->clear();
            for (const DeviceConfig &config : qAsConst(device.configs)) {
                ui->configBox->addItem(config.name);
                ui->cBoxConfig->addItem(config.name);
            }
            // clear() dropped the selection and the refill starts again at the first entry, so the
            // position is set once the entries are in.
            ui->configBox->setCurrentIndex(position);
        }
    }
    ui->configBox->show();
    ui->rtEditLayout->hide();
}

void PageMouse::on_btnEditCancel_clicked()
{
    ui->configBox->show();
    ui->rtEditLayout->hide();
}

void PageMouse::on_btnOnboard_clicked()
{
    if (!currentManager)
        return;
    auto *popUp = new OnboardPopUp(this);
    popUp->setDevice(currentManager->device);
    popUp->move(popUpPosition());
    popUp->show();
    // Queued: writing a slot may wait on the mouse, and the pop-up may close
    // and be freed meanwhile.
    connect(popUp, &OnboardPopUp::mrIndexChanged, this, &PageMouse::onMrIndexChanged, Qt::QueuedConnection);
}

void PageMouse::onMrIndexChanged(int mr, int index)
{
    if (!currentManager)
        return;
    // mr and index are captured by value. When another manager has become current, or this one no
    // longer serves its device, the icon is left to whatever is on show now.
    if (!PageManagers::stillCurrentAfter(currentManager, [mr, index](DMManager *m) { m->setMrConfig(mr, index); }))
        return;
    // The slot just changed may not be the one the icon showed: the icon
    // follows every slot again.
    showOnboardIcon();
}

void PageMouse::showOnboardIcon()
{
    const QString icon = currentManager ? onboardIcon(currentManager->device, currentManager->currentConfig.index)
                                        : QStringLiteral(":/image/icon_onboard1.png");
    ui->btnOnboard->setIcon(QIcon(icon));
}

// Expects events of the four watched widgets, compares by pointer and consumes nothing.
void PageMouse::profileControlsEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == ui->btnConfigEdit) {
        if (type == QEvent::Enter)
            ui->btnConfigEdit->setIcon(QIcon(QStringLiteral(":/image/def_more2.png")));
        else if (type == QEvent::Leave)
            ui->btnConfigEdit->setIcon(QIcon(QStringLiteral(":/image/def_more1.png")));
    } else if (watched == ui->btnEditOk) {
        // Pressing OK takes the focus from the field before the click is delivered. Without this
        // flag the FocusOut branch would hide the field, and the button with it, before the rename
        // could run.
        if (type == QEvent::Enter)
            renameHover = true;
        else if (type == QEvent::Leave)
            renameHover = false;
    } else if (watched == ui->lineEdit) {
        // Leaving the field cancels the rename, except for a click on OK.
        if (type == QEvent::FocusOut && !renameHover)
            on_btnEditCancel_clicked();
    } else if (watched == ui->btnOnboard) {
        if (type == QEvent::Enter) {
            ui->btnOnboard->setIcon(QIcon(QStringLiteral(":/image/icon_onboard2.png")));
            // The tip is held back while the rename field is open.
            if (currentManager && ui->rtEditLayout->isHidden())
                showToolTip(ui->btnOnboard, languageText(QStringLiteral("onboard")), languageText(QStringLiteral("onboardTip")));
        } else if (type == QEvent::Leave) {
            toolTipPopUp->hide();
            // The icon for the pointer's absence depends on the slots, so it is worked out again,
            // not restored from a fixed picture.
            showOnboardIcon();
        }
    }
}
