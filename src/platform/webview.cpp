#include "platform/webview.h"

#include "platform/module.h"

#include <QCoreApplication>
#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWidget>

#include <memory>

#include <unistd.h>

// Exported by Qt's GUI module; it is what the application attribute for
// shared contexts sets at start-up.
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// The web engine draws through a context shared with the toolkit's global one.
// Making that context at start-up (the application attribute) costs a GL
// driver load and a context before the window can show, for a view most runs
// never open; it is made here instead, before the engine is loaded. The engine
// aborts the whole program when it finds no usable context, so without one
// (no display, no GL driver) it is never loaded: false then.
bool ensureGlobalShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return true;
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(QSurfaceFormat::defaultFormat());
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    const bool usable = context->create() && surface.isValid() && context->makeCurrent(&surface);
    if (!usable)
        return false;
    context->doneCurrent();
    context->setParent(QCoreApplication::instance());
    qt_gl_set_global_share_context(context.release());
    return true;
}

std::function<WebBackend *(QWidget *)> &testFactory()
{
    static std::function<WebBackend *(QWidget *)> factory;
    return factory;
}

// Loaded once; a missing or broken module is logged once and stays missing.
WebBackendFactory moduleFactory()
{
    static bool tried = false;
    static WebBackendFactory factory = nullptr;
    if (tried)
        return factory;
    tried = true;
    const QStringList switches = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts)
        + QCoreApplication::arguments();
    if (WebView::sandboxRefusesUser(uint(geteuid()), qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                                    switches)) {
        qWarning().noquote() << "web view: the web engine does not run for the superuser with its sandbox on,"
                                " the QR-code login is not available";
        return nullptr;
    }
    if (!ensureGlobalShareContext()) {
        qWarning().noquote() << "web view: no usable OpenGL context, the QR-code login is not available";
        return nullptr;
    }
    factory = reinterpret_cast<WebBackendFactory>(
        Module::resolve(QStringLiteral("quor_webview"), QUOR_WEB_BACKEND_FACTORY));
    if (!factory)
        qWarning().noquote() << "web view: no web-engine module, the QR-code login is not available";
    return factory;
}

} // namespace

WebView::WebView(WebBackend *backend, QObject *parent)
    : QObject(parent)
    , backend(backend)
{
    backend->onProgress = [this](int value, int maximum) { emit progressChanged(value, maximum); };
    backend->onNavigate = [this](const QUrl &url) { return navigate(url); };
    backend->onLoadFailed = [this] { emit loadFailed(); };
}

WebView::~WebView() = default;

WebView *WebView::create(QWidget *parent)
{
    WebBackend *made = nullptr;
    if (testFactory())
        made = testFactory()(parent);
    else if (WebBackendFactory factory = moduleFactory())
        made = factory(parent);
    return made ? new WebView(made, parent) : nullptr;
}

bool WebView::available()
{
    return testFactory() || moduleFactory();
}

void WebView::setBackendFactory(std::function<WebBackend *(QWidget *)> factory)
{
    testFactory() = std::move(factory);
}

QWidget *WebView::widget() const
{
    return backend->widget();
}

void WebView::setAllowedHosts(const QStringList &list)
{
    hosts = list;
}

bool WebView::load(const QUrl &url)
{
    if (!isAllowed(url, hosts)) {
        qWarning().noquote() << "web view: refused to load a page of" << url.scheme() << url.host();
        return false;
    }
    backend->load(url);
    return true;
}

void WebView::runScript(const QString &script)
{
    backend->runScript(script);
}

bool WebView::isAllowed(const QUrl &url, const QStringList &hosts)
{
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    for (const QString &host : hosts) {
        if (!host.isEmpty() && url.host().compare(host, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool WebView::sandboxRefusesUser(uint userId, bool sandboxVariableSet, const QStringList &switches)
{
    return userId == 0 && !sandboxVariableSet && !switches.contains(QStringLiteral("--no-sandbox"));
}

bool WebView::navigate(const QUrl &url)
{
    bool cancel = false;
    emit beforeNavigate(url.toString(), cancel);
    if (cancel)
        return false;
    // The engine's own blank page stays allowed.
    if (url.scheme() == QLatin1String("about"))
        return true;
    if (!isAllowed(url, hosts)) {
        qWarning().noquote() << "web view: refused a navigation to" << url.scheme() << url.host();
        return false;
    }
    return true;
}
