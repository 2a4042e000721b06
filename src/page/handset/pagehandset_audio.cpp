// The headset page's audio panel: the DPS switch acts at once, the other
// eight values wait for Save or Cancel.

#include "page/handset/pagehandset.h"
#include "ui_pagehandset.h"

#include "manager/dhmanager.h"

// Moves a headset's audio values between its current profile and the panel. loadAudio fills the
// controls and reads currentManager without a test, so callers check it first. An edit stays in
// the widgets and enables the two buttons, until Save gathers the values into one setAudioSettings
// call or Cancel loads the profile again. The slider slots enable the buttons on a value change,
// so a load has to come before enableAudioButtons(false), not after.
void PageHandset::loadAudio(bool withDps)
{
    const DeviceConfig &profile = currentManager->currentConfig;
    if (withDps)
        ui->dpsPower->setChecked(profile.dpsPower != 0);
    ui->v3dPower->setChecked(profile.v3dPower != 0);
    // setChecked does not emit clicked, so on_v3dPower_clicked does not run here and the box needs
    // its state set by hand.
    ui->v3dBox->setEnabled(profile.v3dPower != 0);
    // A negative index keeps the row shown; passing -1 on would leave the box with no selection.
    if (profile.v3dIndex >= 0)
        ui->v3dBox->setCurrentIndex(profile.v3dIndex);
    if (profile.scene >= 0)
        ui->sceneBox->setCurrentIndex(profile.scene);
    ui->mvSlider1->setValue(profile.sensitivity);
    ui->mvSlider2->setValue(profile.footsteps);
    ui->mvSlider3->setValue(profile.voice);
    ui->mvSlider4->setValue(profile.highPitch);
    ui->mvSlider5->setValue(profile.lowPitch);
}

void PageHandset::enableAudioButtons(bool on)
{
    ui->btnDataSave->setEnabled(on);
    ui->btnDataCancel->setEnabled(on);
}

void PageHandset::on_dpsPower_clicked(bool checked)
{
    if (!currentManager)
        return;
    currentManager->setDpsPower(checked);
    ui->leftLayout1->setVisible(checked);
}

void PageHandset::on_v3dPower_clicked(bool checked)
{
    ui->v3dBox->setEnabled(checked);
    enableAudioButtons(true);
}

void PageHandset::on_v3dBox_activated(int)
{
    // activated comes from a user's choice, so the setCurrentIndex calls in loadAudio do not
    // enable the buttons.
    enableAudioButtons(true);
}

void PageHandset::on_sceneBox_activated(int)
{
    enableAudioButtons(true);
}

void PageHandset::on_mvSlider1_valueChanged(int)
{
    enableAudioButtons(true);
}

void PageHandset::on_mvSlider2_valueChanged(int)
{
    enableAudioButtons(true);
}

void PageHandset::on_mvSlider3_valueChanged(int)
{
    enableAudioButtons(true);
}

void PageHandset::on_mvSlider4_valueChanged(int)
{
    enableAudioButtons(true);
}

void PageHandset::on_mvSlider5_valueChanged(int)
{
    enableAudioButtons(true);
}

void PageHandset::on_btnDataSave_clicked()
{
    if (!currentManager)
        return;
    // The DPS value is the profile's, as the switch last set it; V3D off still
    // sends the mode row shown.
    currentManager->setAudioSettings(currentManager->currentConfig.dpsPower, ui->v3dPower->isChecked() ? 1 : 0,
                                     ui->v3dBox->currentIndex(), ui->sceneBox->currentIndex(),
                                     ui->mvSlider1->value(), ui->mvSlider2->value(), ui->mvSlider3->value(),
                                     ui->mvSlider4->value(), ui->mvSlider5->value());
    enableAudioButtons(false);
}

void PageHandset::on_btnDataCancel_clicked()
{
    if (!currentManager)
        return;
    // The DPS switch has already been sent, so there is nothing of it to take back.
    loadAudio(false);
    enableAudioButtons(false);
}
