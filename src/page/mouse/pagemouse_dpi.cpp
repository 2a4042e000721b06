#include "page/mouse/pagemouse.h"

// Performance and DPI levels.

void PageMouse::connectDpiItems() {}

void PageMouse::configureDpiEditor(int model)
{
    Q_UNUSED(model)
}

void PageMouse::showDpiLevels() {}

void PageMouse::onDeviceDpiChanged(int index)
{
    Q_UNUSED(index)
}

void PageMouse::on_sliderReportRate_valueChanged(int value)
{
    Q_UNUSED(value)
}

void PageMouse::on_sliderCorrection_valueChanged(int value)
{
    Q_UNUSED(value)
}

void PageMouse::on_btnDpi1_clicked() {}
void PageMouse::on_btnDpi2_clicked() {}
void PageMouse::on_btnDpi3_clicked() {}
void PageMouse::on_btnDpi4_clicked() {}
void PageMouse::on_btnDpi5_clicked() {}
void PageMouse::on_btnDpi6_clicked() {}

void PageMouse::btnDpi_boxChecked(int index, bool checked)
{
    Q_UNUSED(index)
    Q_UNUSED(checked)
}

void PageMouse::btnDpi_radioClicked(int index)
{
    Q_UNUSED(index)
}

void PageMouse::on_dpiPalette_closed() {}

void PageMouse::on_dpiPalette_colorChanged(QColor color)
{
    Q_UNUSED(color)
}

void PageMouse::on_dpiPalette_slider_valueChanged(int no, int value)
{
    Q_UNUSED(no)
    Q_UNUSED(value)
}

void PageMouse::on_dpiPalette_slider_valueChanged() {}

void PageMouse::on_dpiPalette_checkStateChanged(bool checked)
{
    Q_UNUSED(checked)
}
