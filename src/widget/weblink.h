#pragma once
// The program's links to the maker's web pages (the store, the web site, the
// contact page). Where the desktop opens nothing, having no web browser, the
// user is told in a warning box, as the settings links of the device pages do.

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace WebLink {

// Opens `address` in the desktop's web browser; tells the user over `owner`'s
// window when none opens it.
void open(QWidget *owner, const QString &address);

// What opens an address, true when something did: the desktop's URL handler.
// Tests put their own here.
extern std::function<bool(const QUrl &)> opener;

} // namespace WebLink
