// Scale and texts of the keyboard page.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include "manager/dkmanager.h"
#include "page/keyboard/keybuttonpopup.h"

void PageKeyboard::setLanguage()
{
}

void PageKeyboard::setScale()
{
    setCurrentTab(m_currentTab);
    buildFeatureRows();
    if (keyPopUp)
        keyPopUp->setScale(1.0f);
    if (currentManager)
        setCurrentDevice(currentManager->device.name);
}
