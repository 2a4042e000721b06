/*
 * Turns the button's own click into btnClicked() with the stored key's index, so one slot can
 * serve many buttons.
 */
#include "widget/virtualbutton.h"
#include "ui_virtualbutton.h"

VirtualButton::VirtualButton(QWidget *parent)
    : QPushButton(parent)
    , ui(new Ui::VirtualButton)
{
    ui->setupUi(this);
    connect(this, SIGNAL(clicked(bool)), this, SLOT(onBtnClicked(bool)));
}

VirtualButton::~VirtualButton()
{
    delete ui;
}

void VirtualButton::onBtnClicked(bool checked)
{
    emit btnClicked(m_keyBtn.index, checked);
}
