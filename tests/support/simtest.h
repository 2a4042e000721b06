#pragma once
// The check after each test with simulated devices, and the base of the tests
// that run the main window on them. Header only: it needs the simulated
// devices, which only the test programs link.

#include <QObject>
#include <QtTest>

#include <memory>

#include "core/handlemap.h"
#include "window/mainwindow.h"
#include "simhid.h"
#include "simwindow.h"

namespace QuorTest {

// Closes what the handle map still holds and empties it; then no handle may
// have been used after it was closed or closed twice, and none may be open.
inline void closeAndCheckHandles()
{
    for (const QString &name : handleMap.names())
        handleMap.closeHandles(name);
    handleMap.clear();
    QVERIFY2(SimHid::misuse().isEmpty(), qPrintable(SimHid::misuse().join('\n')));
    QCOMPARE(SimHid::openHandleCount(), 0);
}

class SimWindowTest : public QObject
{
protected:
    std::unique_ptr<MainWindow> window;

    // The window as started with the devices plugged so far; the start-up
    // timer has handed the list to every page.
    MainWindow &start()
    {
        window = startWindow();
        return *window;
    }
};

} // namespace QuorTest
