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

// What opens an address; it calls back with true when something opened it
// (the desktop's URL handler by default). Tests put their own here.
using Opener = std::function<void(const QUrl &, std::function<void(bool)>)>;
extern Opener opener;

} // namespace WebLink
