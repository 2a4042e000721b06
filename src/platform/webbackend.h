#pragma once
// The contract between the program and the loadable web-engine module: a
// plain C++ interface (no Qt meta-objects cross the library boundary) and one
// exported factory. The module owns nothing of the program's; the program
// owns the backend it gets and deletes it before the widget's parent goes.

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

class WebBackend
{
public:
    virtual ~WebBackend() = default;

    // The view, a child of the parent handed to the factory.
    virtual QWidget *widget() = 0;
    virtual void load(const QUrl &url) = 0;
    // Runs in the loaded page; the outcome is not reported.
    virtual void runScript(const QString &script) = 0;

    // Set by the program before the first load.
    std::function<void(int value, int maximum)> onProgress;
    // Asked before every navigation of any frame; false stops it.
    std::function<bool(const QUrl &url)> onNavigate;
    // The page did not load: unreachable, certificate refused, or stopped.
    std::function<void()> onLoadFailed;
};

// Exported by the module under this name.
#define QUOR_WEB_BACKEND_FACTORY "quorCreateWebBackend"
using WebBackendFactory = WebBackend *(*)(QWidget *parent);
