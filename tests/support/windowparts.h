#pragma once
// The main window's parts that the window tests use, found by object name
// (the form's objects) or by class (the capture layers).

#include "widgettest.h"

#include "window/mainwindow.h"
#include "page/handset/pagehandset.h"
#include "page/home/pagehome.h"
#include "page/keyboard/pagekeyboard.h"
#include "page/lumera/pagelumera.h"
#include "page/macro/pagemacro.h"
#include "page/mouse/pagemouse.h"
#include "platform/colourbroadcast.h"
#include "platform/inputhooks.h"
#include "widget/tabbutton.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace QuorTest {

struct WindowParts
{
    explicit WindowParts(const MainWindow &w)
        : stackedWidget(part<QStackedWidget>(&w, "stackedWidget"))
        , pageHome(part<PageHome>(&w, "pageHome"))
        , pageKeyboard(part<PageKeyboard>(&w, "pageKeyboard"))
        , pageMouse(part<PageMouse>(&w, "pageMouse"))
        , pageHandset(part<PageHandset>(&w, "pageHandset"))
        , pageMacro(part<PageMacro>(&w, "pageMacro"))
        , pageLumera(part<PageLumera>(&w, "pageLumera"))
        , btnHome(part<QPushButton>(&w, "btnHome"))
        , btnKeyboard(part<TabButton>(&w, "btnKeyboard"))
        , btnMouse(part<TabButton>(&w, "btnMouse"))
        , btnHandset(part<TabButton>(&w, "btnHandset"))
        , btnMacro(part<QPushButton>(&w, "btnMacro"))
        , btnLumera(part<QPushButton>(&w, "btnLumera"))
        , btnTabDevice(part<QPushButton>(&w, "btnTabDevice"))
        , btnTabCustomize(part<QPushButton>(&w, "btnTabCustomize"))
        , btnTabLight(part<QPushButton>(&w, "btnTabLight"))
        , btnTabMacro(part<QPushButton>(&w, "btnTabMacro"))
        , deviceLayout(part<QWidget>(&w, "deviceLayout"))
        , hooks(w.findChild<InputHooks *>())
        , broadcast(w.findChild<ColourBroadcast *>())
    {
    }

    QStackedWidget *stackedWidget;
    PageHome *pageHome;
    PageKeyboard *pageKeyboard;
    PageMouse *pageMouse;
    PageHandset *pageHandset;
    PageMacro *pageMacro;
    PageLumera *pageLumera;
    QPushButton *btnHome;
    TabButton *btnKeyboard;
    TabButton *btnMouse;
    TabButton *btnHandset;
    QPushButton *btnMacro;
    QPushButton *btnLumera;
    QPushButton *btnTabDevice;
    QPushButton *btnTabCustomize;
    QPushButton *btnTabLight;
    QPushButton *btnTabMacro;
    QWidget *deviceLayout;
    InputHooks *hooks;
    ColourBroadcast *broadcast;
};

// The window's start-up run through, so that it hands its device list to the
// pages now and not later, over a list a test gave a page.
inline bool finishStartUp(MainWindow &window)
{
    // Ticks until the start-up is over: on a loaded machine the window's own
    // timer may tick in between, and a tick after the end would run its last
    // step (the login, handing the devices to the pages) a second time.
    for (int tick = 0; tick < 9 && window.startingUp(); ++tick)
        QMetaObject::invokeMethod(&window, "httpTimerOut");
    // An automatic login goes on in its answers' slots.
    return QTest::qWaitFor([&window] { return !window.startingUp(); }, 20000);
}

} // namespace QuorTest
