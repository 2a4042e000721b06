// The headset page's profile bar: the profile box, the rename row and the
// profile menu.

#include "page/handset/pagehandset.h"
#include "ui_pagehandset.h"

#include "manager/dhmanager.h"
#include "page/pagemanagers.h"
#include "page/profilebar.h"

void PageHandset::on_configBox_activated(int index)
{
    if (!currentManager)
        return;
    // Headsets that keep their settings themselves refuse; the reload shows
    // the current profile again.
    if (PageManagers::stillCurrentAfter(currentManager, [index](DHManager *m) { m->switchConfig(index); }))
        refreshConfig();
}

void PageHandset::onDeviceConfigSwitched(int index)
{
    if (index >= ui->configBox->count())
        return;
    refreshConfig();
    if (isVisible())
        ui->configBox->setCurrentIndex(index);
}

void PageHandset::on_btnConfigEdit_clicked()
{
    ProfileBar::openMenu(ProfileBar::widgetsOf(this, ui), m_currentTab, this, &PageHandset::onMenuPopUpItemClicked);
}

void PageHandset::onMenuPopUpItemClicked(const QString &type)
{
    if (!currentManager)
        return;
    // A file chooser and the operations run the event loop: the headset may
    // have gone, or another become current.
    const ProfileBar::After after = ProfileBar::runChoice(
        this, currentManager, type, ui->colorRibbon->ribbonList(), ui->configBox->currentIndex(),
        [this](DeviceManager *manager) { return manager == currentManager; });
    if (!currentManager)
        return;
    switch (after) {
    case ProfileBar::After::Rename:
        ProfileBar::startRename(ProfileBar::widgetsOf(this, ui), currentManager->currentConfig.name);
        break;
    case ProfileBar::After::Reload: {
        refreshConfig();
        // Only when the editor no longer drives it: a refused delete leaves the flag as it was.
        const Device &device = currentManager->device;
        if (device.lumera == 0)
            emit lumeraPowerChanged(device.name, false);
        break;
    }
    case ProfileBar::After::Reset:
        refreshConfig();
        break;
    case ProfileBar::After::Nothing:
        break;
    }
}

void PageHandset::on_btnEditOk_clicked()
{
    ProfileBar::commitRename(ProfileBar::widgetsOf(this, ui), currentManager,
                             [this] { ProfileBar::fillBox(ui->configBox, currentManager->device); });
}

void PageHandset::on_btnEditCancel_clicked()
{
    ProfileBar::endRename(ProfileBar::widgetsOf(this, ui));
}
