#pragma once
// Hands an address to the desktop's URL handler and says afterwards whether
// anything opened it. The desktop's own call only says that the handler
// started: `xdg-open` that finds no browser (exit status 3 or 4) counts as a
// success there, and the user would be left with nothing on the screen.

#include <QUrl>

#include <functional>

namespace UrlOpener {

// Runs `xdg-open` on `url` and calls `done` once with true when it ended
// well. While the handler still runs (some keep the browser in the
// foreground) nothing is called. Without `xdg-open`, Qt's own handler decides
// at once.
void open(const QUrl &url, std::function<void(bool)> done);

} // namespace UrlOpener
