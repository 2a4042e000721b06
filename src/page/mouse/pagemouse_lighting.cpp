#include "page/mouse/pagemouse.h"

// Lighting: zones, effect lists and parameters, colours, light power and the
// lighting editor's modes.

void PageMouse::readDefaultRibbons() {}

void PageMouse::showZoneLinkage(int zone, bool linkage)
{
    Q_UNUSED(zone)
    Q_UNUSED(linkage)
}

void PageMouse::setLumera(Lumera lumera)
{
    note(QStringLiteral("setLumera %1 %2").arg(lumera.index).arg(lumera.modes.size()));
}

void PageMouse::setLumeraIndex(int index)
{
    note(QStringLiteral("setLumeraIndex %1").arg(index));
}

void PageMouse::on_lightPower_clicked(bool checked)
{
    Q_UNUSED(checked)
}

void PageMouse::on_btnLightDefault_clicked() {}
void PageMouse::on_btnLightLumera_clicked() {}

void PageMouse::on_listView1_clicked(QModelIndex index)
{
    Q_UNUSED(index)
}

void PageMouse::on_listView2_clicked(QModelIndex index)
{
    Q_UNUSED(index)
}

void PageMouse::on_listView3_clicked(QModelIndex index)
{
    Q_UNUSED(index)
}

void PageMouse::on_listViewN_clicked(QModelIndex index)
{
    Q_UNUSED(index)
}

void PageMouse::on_btnEditLumera_clicked() {}
void PageMouse::on_radioDirection1_clicked() {}
void PageMouse::on_radioDirection2_clicked() {}
void PageMouse::on_radioDirection3_clicked() {}
void PageMouse::on_radioDirection4_clicked() {}
void PageMouse::on_radioDirection5_clicked() {}
void PageMouse::on_radioDirection6_clicked() {}
void PageMouse::on_radioDirection7_clicked() {}
void PageMouse::on_radioDirection8_clicked() {}
void PageMouse::on_radioStyle1_clicked() {}
void PageMouse::on_radioStyle2_clicked() {}
void PageMouse::on_btnRibEdit_clicked() {}
void PageMouse::on_radioColor1_clicked() {}
void PageMouse::on_radioColor2_clicked() {}
void PageMouse::on_btnStaticColor_clicked() {}
void PageMouse::on_btnColor1_clicked() {}
void PageMouse::on_btnColor2_clicked() {}

void PageMouse::on_sliderBrightness_valueChanged(int value)
{
    Q_UNUSED(value)
}

void PageMouse::on_sliderSpeed_valueChanged(int value)
{
    Q_UNUSED(value)
}

void PageMouse::on_btnLightCancel_clicked() {}
void PageMouse::on_btnLightSave_clicked() {}

void PageMouse::on_palette1_colorChanged(QColor color)
{
    Q_UNUSED(color)
}

void PageMouse::on_palette1_ribbonChanged(QList<RibbonItem> list)
{
    Q_UNUSED(list)
}

void PageMouse::on_palette1_btnCancel_clicked() {}
void PageMouse::on_palette1_btnOk_clicked() {}

void PageMouse::on_btnLight1_clicked(bool checked)
{
    Q_UNUSED(checked)
}

void PageMouse::on_btnLight2_clicked(bool checked)
{
    Q_UNUSED(checked)
}

void PageMouse::on_btnLight3_clicked(bool checked)
{
    Q_UNUSED(checked)
}

void PageMouse::on_btnLight2_linkageChanged(bool linkage, bool focus)
{
    Q_UNUSED(linkage)
    Q_UNUSED(focus)
}

void PageMouse::on_btnLight3_linkageChanged(bool linkage, bool focus)
{
    Q_UNUSED(linkage)
    Q_UNUSED(focus)
}
