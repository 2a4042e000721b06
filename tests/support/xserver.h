#pragma once
// A private X server for the tests that need a real display: started before
// the application, so that the program runs on it as on a desktop.

#include <QByteArray>

namespace QuorTest {

// Starts Xvfb on a display number it picks itself and returns ":N" once it
// accepts clients; empty when there is no Xvfb or it does not come up.
QByteArray startXServer();
void stopXServer();

} // namespace QuorTest
