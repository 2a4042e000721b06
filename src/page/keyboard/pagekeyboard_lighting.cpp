// The lighting zones, their effects, save and cancel on the keyboard page.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

void PageKeyboard::on_lightPower_clicked(bool checked)
{
    Q_UNUSED(checked)
}

void PageKeyboard::on_btnLightDefault_clicked()
{
}

void PageKeyboard::on_btnLightLumera_clicked()
{
}

void PageKeyboard::on_btnLight1_clicked()
{
}

void PageKeyboard::on_btnLight2_clicked()
{
}

void PageKeyboard::on_btnLight3_clicked()
{
}

void PageKeyboard::on_checkBox_clicked(bool checked)
{
    Q_UNUSED(checked)
}

void PageKeyboard::on_listView1_clicked(const QModelIndex &index)
{
    Q_UNUSED(index)
}

void PageKeyboard::on_listView2_clicked(const QModelIndex &index)
{
    Q_UNUSED(index)
}

void PageKeyboard::on_listView3_clicked(const QModelIndex &index)
{
    Q_UNUSED(index)
}

void PageKeyboard::on_btnStaticColor_clicked()
{
}

void PageKeyboard::on_radioDirection1_clicked()
{
}

void PageKeyboard::on_radioDirection2_clicked()
{
}

void PageKeyboard::on_radioDirection3_clicked()
{
}

void PageKeyboard::on_radioDirection4_clicked()
{
}

void PageKeyboard::on_radioDirection5_clicked()
{
}

void PageKeyboard::on_radioDirection6_clicked()
{
}

void PageKeyboard::on_radioDirection7_clicked()
{
}

void PageKeyboard::on_radioDirection8_clicked()
{
}

void PageKeyboard::on_btnRibEdit_clicked()
{
}

void PageKeyboard::on_radioColor1_clicked()
{
}

void PageKeyboard::on_radioColor2_clicked()
{
}

void PageKeyboard::on_btnColor1_clicked()
{
}

void PageKeyboard::on_btnColor2_clicked()
{
}

void PageKeyboard::on_sliderBrightness_valueChanged(int value)
{
    Q_UNUSED(value)
}

void PageKeyboard::on_sliderSpeed_valueChanged(int value)
{
    Q_UNUSED(value)
}

void PageKeyboard::on_sliderWidth_valueChanged(int value)
{
    Q_UNUSED(value)
}

void PageKeyboard::on_btnLightCancel_clicked()
{
}

void PageKeyboard::on_btnLightSave_clicked()
{
}

void PageKeyboard::on_palette1_colorChanged(QColor color)
{
    Q_UNUSED(color)
}

void PageKeyboard::on_palette1_ribbonChanged(QList<RibbonItem> list)
{
    Q_UNUSED(list)
}

void PageKeyboard::on_palette1_btnOk_clicked()
{
}

void PageKeyboard::on_palette1_btnCancel_clicked()
{
}
