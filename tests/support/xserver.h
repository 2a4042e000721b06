#pragma once
// A private X server for the tests that need a real display: started before
// the application, so that the program runs on it as on a desktop.

#include <QByteArray>
#include <QProcessEnvironment>

namespace QuorTest {

// Starts Xvfb on a display number it picks itself and returns ":N" once it
// accepts clients; empty when there is no Xvfb or it does not come up.
QByteArray startXServer();
void stopXServer();

// Starts the server and sets the environment so that the application made
// next runs on it, else offscreen; returns what startXServer returned. The
// toolkit's GL integration stays off: nothing a test shows needs OpenGL, and
// the system's GLX library, which it would load with the first window, keeps
// memory it never frees, a leak the sanitizer run would lay at the test's door.
QByteArray runOnXServer();

// The same for a program this test starts: `env` set so that it runs on the
// server `display` (as startXServer returned it), its GL integration off.
void runOnXServer(QProcessEnvironment &env, const QByteArray &display);

} // namespace QuorTest
