// Key assignment and key capture on the keyboard page.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include <algorithm>

void PageKeyboard::on_listViewZdy_clicked(const QModelIndex &index)
{
    Q_UNUSED(index)
}

void PageKeyboard::on_editCount_editingFinished()
{
}

void PageKeyboard::on_radioMacro1_clicked()
{
}

void PageKeyboard::on_radioMacro2_clicked()
{
}

void PageKeyboard::on_radioMacro3_clicked()
{
}

void PageKeyboard::on_radioMacro4_clicked()
{
}

void PageKeyboard::on_radioMedia1_clicked()
{
}

void PageKeyboard::on_radioMedia2_clicked()
{
}

void PageKeyboard::on_radioMedia3_clicked()
{
}

void PageKeyboard::on_radioMedia4_clicked()
{
}

void PageKeyboard::on_radioMedia5_clicked()
{
}

void PageKeyboard::on_radioMedia6_clicked()
{
}

void PageKeyboard::on_radioMedia7_clicked()
{
}

void PageKeyboard::on_radioMouse1_clicked()
{
}

void PageKeyboard::on_radioMouse2_clicked()
{
}

void PageKeyboard::on_radioMouse3_clicked()
{
}

void PageKeyboard::on_radioMouse4_clicked()
{
}

void PageKeyboard::on_radioMouse5_clicked()
{
}

void PageKeyboard::on_textEdit_textChanged()
{
}

void PageKeyboard::on_cBoxMacro_activated(int index)
{
    Q_UNUSED(index)
}

void PageKeyboard::on_cBoxConfig_activated(int index)
{
    Q_UNUSED(index)
}

void PageKeyboard::on_btnTool_clicked()
{
}

void PageKeyboard::on_btnKeyCancel_clicked()
{
}

void PageKeyboard::on_btnKeySave_clicked()
{
}

void PageKeyboard::on_btnKeyDefault_clicked()
{
}

void PageKeyboard::on_btnKeyFn_clicked()
{
}

void PageKeyboard::on_device_itemHoverEnter(QPoint pos, KeyBtn keybtn)
{
    Q_UNUSED(pos)
    Q_UNUSED(keybtn)
}

void PageKeyboard::on_device_itemHoverLeave()
{
}

void PageKeyboard::on_device_itemClicked(bool checked, KeyBtn keybtn)
{
    Q_UNUSED(checked)
    Q_UNUSED(keybtn)
}

void PageKeyboard::onVirtualKeyboardClicked(QList<VirKeyBtn> keys)
{
    Q_UNUSED(keys)
}

void PageKeyboard::onVirtualKeyboardClicked(Key key)
{
    ui->editKey->setText(key.name);
    capturedKey = key;
    ui->editKey->setFocus(Qt::OtherFocusReason);
    ui->btnKeyCancel->setEnabled(true);
    ui->btnKeySave->setEnabled(true);
}

namespace {

bool isModifier(int vkCode)
{
    return (vkCode >= 160 && vkCode <= 165) || vkCode == 91 || vkCode == 92;
}

} // namespace

void PageKeyboard::addComKey(Key key)
{
    const bool held = std::any_of(comboKeys.cbegin(), comboKeys.cend(),
                                  [&key](const Key &k) { return k.vkCode == key.vkCode; });
    if (held || comboKeys.size() >= 3 || (comboKeys.size() == 2 && !isModifier(comboKeys.at(1).vkCode)))
        return;
    comboKeys.append(key);
    QStringList shown;
    if (comboKeys.size() == 1) {
        shown << key.value;
    } else {
        for (const Key &k : qAsConst(comboKeys))
            shown << (isModifier(k.vkCode) ? k.value : k.name);
    }
    ui->editKey->setText(shown.join(QStringLiteral(" + ")));
    ui->editKey->setFocus(Qt::OtherFocusReason);
    ui->btnKeyCancel->setEnabled(true);
    ui->btnKeySave->setEnabled(true);
}

bool PageKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    profileEventFilter(watched, event);
    bandEventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}
