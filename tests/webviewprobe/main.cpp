// Asks for the QR-code login's web view the way the login dialog does, from a
// program that lies beside the web-engine module, with whatever OpenGL its
// environment gives. Prints "view" or "no view"; a program the engine aborts
// prints nothing.

#include "platform/webview.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget parent;
    const std::unique_ptr<WebView> view(WebView::create(&parent));
    std::puts(view ? "view" : "no view");
    return 0;
}
