// Per-key colours, the effect centre and the lighting editor's list on the keyboard page.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

void PageKeyboard::on_listViewN_clicked(const QModelIndex &index)
{
    Q_UNUSED(index)
}

void PageKeyboard::on_btnEditLumera_clicked()
{
}

void PageKeyboard::on_btnLightErase_clicked()
{
}

void PageKeyboard::on_btnCenter_clicked()
{
}

void PageKeyboard::btnCenterOk_clicked()
{
}

void PageKeyboard::on_device_keyLightListChanged(QList<KeyLight> list)
{
    Q_UNUSED(list)
}

void PageKeyboard::on_palette2_colorChanged(QColor color)
{
    Q_UNUSED(color)
}

void PageKeyboard::setLumeraIndex(int index)
{
    Q_UNUSED(index)
}

void PageKeyboard::setLumera(Lumera lumera)
{
    Q_UNUSED(lumera)
}
