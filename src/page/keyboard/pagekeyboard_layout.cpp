// Scale and texts of the keyboard page.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include "manager/dkmanager.h"

void PageKeyboard::setLanguage()
{
}

void PageKeyboard::setScale()
{
    setCurrentTab(m_currentTab);
    if (currentManager)
        setCurrentDevice(currentManager->device.name);
}
