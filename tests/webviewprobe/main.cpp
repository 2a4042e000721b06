// Asks for the QR-code login's web view the way the login dialog does, from a
// program that lies beside the web-engine module, with whatever OpenGL its
// environment gives, and lets a view it gets show and load a page for a few
// seconds. Prints "no view" or, after that, "view"; a program the engine
// aborts prints nothing.

#include "platform/webview.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget parent;
    parent.resize(300, 320);
    const std::unique_ptr<WebView> view(WebView::create(&parent));
    if (!view) {
        std::puts("no view");
        return 0;
    }
    // A closed local port: the page fails at once, the engine's processes start all the same.
    view->setAllowedHosts({QStringLiteral("127.0.0.1")});
    parent.show();
    view->load(QUrl(QStringLiteral("https://127.0.0.1:9/")));
    QTimer::singleShot(3000, &app, &QCoreApplication::quit);
    app.exec();
    std::puts("view");
    return 0;
}
