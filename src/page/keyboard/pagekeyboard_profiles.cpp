// Profiles, Win-lock options, on-board slots and the battery of the keyboard page.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include "manager/dkmanager.h"

void PageKeyboard::on_configBox_activated(int index)
{
    Q_UNUSED(index)
}

void PageKeyboard::on_btnEditOk_clicked()
{
}

void PageKeyboard::on_btnEditCancel_clicked()
{
}

void PageKeyboard::on_btnConfigEdit_clicked()
{
}

void PageKeyboard::onMenuPopUpItemClicked(const QString &key)
{
    Q_UNUSED(key)
}

void PageKeyboard::on_btnOnboard_clicked()
{
}

void PageKeyboard::onMrIndexChanged(int slot, int number)
{
    Q_UNUSED(slot)
    Q_UNUSED(number)
}

void PageKeyboard::on_wlCheckBox1_clicked(bool checked)
{
    Q_UNUSED(checked)
}

void PageKeyboard::on_wlCheckBox2_clicked(bool checked)
{
    Q_UNUSED(checked)
}

void PageKeyboard::on_wlCheckBox3_clicked(bool checked)
{
    Q_UNUSED(checked)
}

void PageKeyboard::on_wlCheckBox4_clicked(bool checked)
{
    Q_UNUSED(checked)
}

void PageKeyboard::onDeviceConfigSwitched(int index)
{
    Q_UNUSED(index)
}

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
