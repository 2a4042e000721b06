#include "page/mouse/pagemouse.h"

// Button assignment: the feature list, the option column and key capture.

void PageMouse::initFeatureOptions(int feature)
{
    Q_UNUSED(feature)
}

QMap<int, QString> PageMouse::buttonTexts() const
{
    return {};
}

QMap<int, QString> PageMouse::fnButtonTexts() const
{
    return {};
}

void PageMouse::createVirtualKeyboard() {}

bool PageMouse::eventFilter(QObject *watched, QEvent *event)
{
    profileControlsEvent(watched, event);
    return QWidget::eventFilter(watched, event);
}

void PageMouse::onVirtualKeyboardClicked(Key key)
{
    note(QStringLiteral("onVirtualKeyboardClicked ") + key.name);
}

void PageMouse::addComKey(Key key)
{
    note(QStringLiteral("addComKey ") + key.name);
}

void PageMouse::onVirtualKeyboardClicked(QList<VirKeyBtn> vkList)
{
    Q_UNUSED(vkList)
}

void PageMouse::on_listViewZdy_clicked(QModelIndex index)
{
    Q_UNUSED(index)
}

void PageMouse::on_editCount_editingFinished() {}
void PageMouse::on_radioMacro1_clicked() {}
void PageMouse::on_radioMacro2_clicked() {}
void PageMouse::on_radioMacro3_clicked() {}
void PageMouse::on_radioMacro4_clicked() {}
void PageMouse::on_radioMedia1_clicked() {}
void PageMouse::on_radioMedia2_clicked() {}
void PageMouse::on_radioMedia3_clicked() {}
void PageMouse::on_radioMedia4_clicked() {}
void PageMouse::on_radioMedia5_clicked() {}
void PageMouse::on_radioMedia6_clicked() {}
void PageMouse::on_radioMedia7_clicked() {}
void PageMouse::on_radioMouse1_clicked() {}
void PageMouse::on_radioMouse2_clicked() {}
void PageMouse::on_radioMouse3_clicked() {}
void PageMouse::on_radioMouse4_clicked() {}
void PageMouse::on_radioMouse5_clicked() {}
void PageMouse::on_radioMouse6_clicked() {}
void PageMouse::on_radioMouse7_clicked() {}
void PageMouse::on_radioMouse8_clicked() {}
void PageMouse::on_radioMouse9_clicked() {}
void PageMouse::on_radioMouse10_clicked() {}
void PageMouse::on_radioMouse11_clicked() {}
void PageMouse::on_textEdit_textChanged() {}
void PageMouse::on_btnTool_clicked() {}

void PageMouse::on_cBoxMacro_activated(int index)
{
    Q_UNUSED(index)
}

void PageMouse::on_cBoxConfig_activated(int index)
{
    Q_UNUSED(index)
}

void PageMouse::on_btnKeyCancel_clicked() {}
void PageMouse::on_btnKeySave_clicked() {}

void PageMouse::on_device_itemClicked(bool checked, KeyBtn keybtn)
{
    Q_UNUSED(checked)
    Q_UNUSED(keybtn)
}

void PageMouse::on_btnKeyDefault_clicked() {}
void PageMouse::on_btnKeyFn_clicked() {}
