#pragma once
// The main window with simulated devices: built with the devices plugged so
// far and started as the program starts it, with its waits shortened; and the
// system's arrival and removal notifications for a product id.

#include <QString>

#include <memory>

#include "core/device.h"
#include "core/handlemap.h"
#include "core/product.h"

class MainWindow;

namespace QuorTest {

// The window built with the devices plugged so far and its waits shortened;
// its start-up not yet run.
std::unique_ptr<MainWindow> newWindow();
// The same, once the start-up timer has run through: every page has the device list.
std::unique_ptr<MainWindow> startWindow();

void arrive(MainWindow &w, const QString &pid);
void leave(MainWindow &w, const QString &pid, const QString &vid = Product::VendorId);

// The window's record of the device with that name, or null; and whether it is open.
const Device *known(const MainWindow &w, const QString &name);
bool isOpen(const MainWindow &w, const QString &name);

// A copy of the entry's handles; null handles when there is no entry.
HidHandles handlesOf(const QString &name);

// What a user builds in the lighting editor by hand: every device the editor
// lists switched to the editor, one mode with one layer holding one effect of
// `kind` (LumeraEffectKind) over all of their keys, which `selectKeys` leaves
// selected on the canvases. False when the editor lists no device.
bool driveEditor(MainWindow &w, int kind, bool selectKeys = false);

} // namespace QuorTest
