// Key capture for the pages that take keys from the physical keyboard, the
// routing of the captured events to the page that asked, and the colour
// broadcasts shown on the devices.

#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "core/chromaeffect.h"
#include "core/global.h"
#include "platform/colourbroadcast.h"
#include "platform/inputhooks.h"

#include <QApplication>
#include <QDebug>

#include <algorithm>
#include <initializer_list>

namespace {

bool inGroup(int vkCode, std::initializer_list<int> group)
{
    return std::find(group.begin(), group.end(), vkCode) != group.end();
}

} // namespace

void MainWindow::registerColourBroadcast()
{
    colourBroadcast = new ColourBroadcast(this);
    colourBroadcast->setTarget(this);
    colourBroadcast->registerRuntime();
}

void MainWindow::installHooks()
{
    inputHooks = new InputHooks(this);
    inputHooks->install(this);
    // From here on the window's own events pass the frame's resize bands and
    // a capturing page's hiding ends its capture (eventFilter).
    qApp->installEventFilter(this);
}

void MainWindow::startCapture(QWidget *page, const QString &type)
{
    recordMode = type;
    capturePage = page;
    if (inputHooks)
        inputHooks->updateCapture();
}

void MainWindow::endCapture()
{
    recordMode.clear();
    ctrlHeld = false;
    shiftHeld = false;
    altHeld = false;
    winHeld = false;
    capturePage = nullptr;
    // A page may stop before the hooks exist, while the window is being built.
    if (inputHooks)
        inputHooks->updateCapture();
}

void MainWindow::on_pageKeyboard_recordStart(QString type)
{
    startCapture(ui->pageKeyboard, type);
}

void MainWindow::on_pageKeyboard_recordStop()
{
    endCapture();
}

void MainWindow::on_pageMouse_recordStart(QString type)
{
    startCapture(ui->pageMouse, type);
}

void MainWindow::on_pageMouse_recordStop()
{
    endCapture();
}

void MainWindow::on_pageMacro_recordStart(QString type)
{
    qDebug() << "record start:" << type;
    startCapture(ui->pageMacro, type);
}

void MainWindow::on_pageMacro_recordStop()
{
    endCapture();
}

void MainWindow::customEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != WM_HOOK_KEYBOARD && type != WM_HOOK_MOUSE && type != WM_CHROMA_BROADCAST) {
        QMainWindow::customEvent(event);
        return;
    }
    if (isSuspended)
        return;
    const auto *message = static_cast<const HookEvent *>(event);
    if (type == WM_HOOK_KEYBOARD)
        routeKeyboardHook(message->message, message->vkCode);
    else if (type == WM_HOOK_MOUSE)
        routeMouseHook(message->message);
    else
        routeColourBroadcast(static_cast<const ChromaEffect *>(message->data));
}

void MainWindow::setModifierHeld(int vkCode, bool held)
{
    if (inGroup(vkCode, {0x11, 0xA2, 0xA3}))
        ctrlHeld = held;
    else if (inGroup(vkCode, {0x10, 0xA0, 0xA1}))
        shiftHeld = held;
    else if (inGroup(vkCode, {0x12, 0xA4, 0xA5}))
        altHeld = held;
    else if (inGroup(vkCode, {0x5B, 0x5C}))
        winHeld = held;
}

// The captured key goes to the page that asked for it. The key itself is
// never logged.
void MainWindow::routeKeyboardHook(int message, int vkCode)
{
    const Key key = keyTable.value(vkCode);
    const QString mode = recordMode;
    if (message == HookMessage::KeyDown || message == HookMessage::SysKeyDown) {
        // A held key repeats its press: only the first one counts.
        if (vkCode == lastKey)
            return;
        if (mode == QLatin1String("key")) {
            ui->pageKeyboard->onVirtualKeyboardClicked(key);
        } else if (mode == QLatin1String("mouseKey")) {
            ui->pageMouse->onVirtualKeyboardClicked(key);
        } else if (mode == QLatin1String("comKey") || mode == QLatin1String("mouseComKey")) {
            // A combination starts with a modifier; keys pressed alone are not part of one.
            setModifierHeld(vkCode, true);
            if (ctrlHeld || shiftHeld || altHeld || winHeld) {
                if (mode == QLatin1String("comKey"))
                    ui->pageKeyboard->addComKey(key);
                else
                    ui->pageMouse->addComKey(key);
            }
        } else if (mode == QLatin1String("macro")) {
            ui->pageMacro->recordKeyEvent(QStringLiteral("key"), key, QStringLiteral("down"));
            ui->pageMacro->restartEventTimer();
        } else if (mode == QLatin1String("editMacro")) {
            ui->pageMacro->setEditKey(key);
        }
        lastKey = vkCode;
    } else if (message == HookMessage::KeyUp || message == HookMessage::SysKeyUp) {
        if (mode == QLatin1String("macro")) {
            ui->pageMacro->recordKeyEvent(QStringLiteral("key"), key, QStringLiteral("up"));
            ui->pageMacro->restartEventTimer();
        } else if (mode == QLatin1String("comKey") || mode == QLatin1String("mouseComKey")) {
            setModifierHeld(vkCode, false);
        }
        lastKey = -1;
    }
}

// Mouse buttons count only while a macro is recorded; moves, the wheel and
// further buttons never do.
void MainWindow::routeMouseHook(int message)
{
    struct Button
    {
        int down;
        int up;
        const char *name;
        int code;
    };
    static constexpr Button buttons[] = {
        {HookMessage::LeftButtonDown, HookMessage::LeftButtonUp, "Left", 232},
        {HookMessage::RightButtonDown, HookMessage::RightButtonUp, "Right", 233},
        {HookMessage::MiddleButtonDown, HookMessage::MiddleButtonUp, "Middle", 234},
    };
    if (recordMode != QLatin1String("macro"))
        return;
    for (const Button &button : buttons) {
        if (message != button.down && message != button.up)
            continue;
        ui->pageMacro->recordMouseEvent(QStringLiteral("mouse"), QLatin1String(button.name), button.code,
                                        message == button.down ? QStringLiteral("down") : QStringLiteral("up"));
        ui->pageMacro->restartEventTimer();
        return;
    }
}

void MainWindow::routeColourBroadcast(const ChromaEffect *colours)
{
    ui->pageKeyboard->setChromaColors(colours);
    ui->pageMouse->setChromaColors(colours);
    ui->pageHandset->setChromaColors(colours);
}
