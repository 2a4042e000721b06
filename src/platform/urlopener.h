#pragma once
// Hands an address to the desktop's URL handler and says afterwards whether
// anything opened it. The desktop's own call only says that the handler
// started: `xdg-open` that finds no browser (exit status 3 or 4) counts as a
// success there, and the user would be left with nothing on the screen.
//
// Where the desktop has no environment of its own, `xdg-open` runs the
// browser in the foreground and ends only with it. So a handler still running
// after answerLimitMs has opened something; it is left to run, in a session of
// its own (a terminal's Ctrl-C to the program does not reach it, and the
// program's end does not end the browser), and reaped whenever it ends.

#include <QUrl>

#include <functional>

namespace UrlOpener {

// Runs `xdg-open` on `url` and calls `done` once: with whether it ended well
// when it ends within answerLimitMs, else with true at that time. Never after
// the program's event loop has ended. Without `xdg-open`, Qt's own handler
// decides at once.
void open(const QUrl &url, std::function<void(bool)> done);

// How long a handler's exit status is waited for; tests shorten it.
extern int answerLimitMs;

// Handlers started and not yet reaped.
int running();

} // namespace UrlOpener
