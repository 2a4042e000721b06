#include "page/mouse/pagemouse.h"

// Profiles and on-board memory.

void PageMouse::on_btnEditOk_clicked() {}
void PageMouse::on_btnEditCancel_clicked() {}
void PageMouse::on_btnConfigEdit_clicked() {}
void PageMouse::on_btnOnboard_clicked() {}

void PageMouse::onMenuPopUpItemClicked(QString type)
{
    Q_UNUSED(type)
}

void PageMouse::onMrIndexChanged(int mr, int index)
{
    Q_UNUSED(mr)
    Q_UNUSED(index)
}
