#pragma once
// The check after each test with simulated devices, and the base of the tests
// that run the main window on them. Header only: it needs the simulated
// devices, which only the test programs link.

#include <QDir>
#include <QObject>
#include <QtTest>

#include <memory>

#include "core/global.h"
#include "core/handlemap.h"
#include "thread/datathread.h"
#include "window/mainwindow.h"
#include "simhid.h"
#include "simwindow.h"

namespace QuorTest {

// Closes what the handle map still holds and empties it; then no handle may
// have been used after it was closed or closed twice, and none may be open.
// The workers let go so far end first: one still draining would use a handle
// closed under it.
inline void closeAndCheckHandles()
{
    DataThread::awaitReleased();
    for (const QString &name : handleMap.names())
        handleMap.closeHandles(name);
    handleMap.clear();
    QVERIFY2(SimHid::misuse().isEmpty(), qPrintable(SimHid::misuse().join('\n')));
    QCOMPARE(SimHid::openHandleCount(), 0);
}

// Before a test of the keyboard and mouse managers: nothing plugged or held,
// and no profile files or macros left by the test before.
inline void freshManagerState()
{
    SimHid::reset();
    handleMap.clear();
    QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
    macroList.clear();
}

// After a test with managers: the workers run on; unplugged, the readers'
// reads return at once and the stopped ones end. Then the handle check.
inline void endManagerTest(int graceMs = 30)
{
    isSuspended = false;
    SimHid::reset();
    QTest::qWait(graceMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    closeAndCheckHandles();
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
