// The web-engine side of the embedded web view, built as a module that the
// program loads on first use. Off the record, no new windows, no downloads,
// no script dialogs, no permissions, no context menu; every navigation is
// asked of the program first, and sub-resources must be https.

#include "platform/webbackend.h"

#include <QPointer>
#include <QWebEngineDownloadItem>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

class SecureRequests : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("https") && scheme != QLatin1String("data") && scheme != QLatin1String("blob"))
            info.block(true);
    }
};

class QuietPage : public QWebEnginePage
{
public:
    QuietPage(QWebEngineProfile *profile, WebBackend *owner, QObject *parent)
        : QWebEnginePage(profile, parent)
        , owner(owner)
    {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl &origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return owner->onNavigate ? owner->onNavigate(url) : false;
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}
    bool certificateError(const QWebEngineCertificateError &) override { return false; }

private:
    WebBackend *owner;
};

class EngineBackend : public WebBackend
{
public:
    explicit EngineBackend(QWidget *parent)
        : view(new QWebEngineView(parent))
    {
        // A profile without a storage name keeps nothing on disk.
        profile = new QWebEngineProfile(view);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setUrlRequestInterceptor(new SecureRequests(profile));
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, view,
                         [](QWebEngineDownloadItem *download) { download->cancel(); });
        page = new QuietPage(profile, this, view.data());
        QWebEngineSettings *settings = page->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        view->setPage(page);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        // Completion is reported when the document is there to restyle.
        QObject::connect(view, &QWebEngineView::loadProgress, view, [this](int value) {
            if (value < 100 && onProgress)
                onProgress(value, 100);
        });
        QObject::connect(view, &QWebEngineView::loadFinished, view, [this](bool ok) {
            if (ok && onProgress)
                onProgress(100, 100);
            else if (!ok && onLoadFailed)
                onLoadFailed();
        });
    }

    ~EngineBackend() override
    {
        // The page goes before its profile; the view may have gone with its parent.
        delete page;
        delete view;
    }

    QWidget *widget() override { return view; }
    void load(const QUrl &url) override
    {
        if (view)
            view->load(url);
    }
    void runScript(const QString &script) override
    {
        if (page)
            page->runJavaScript(script);
    }

private:
    QPointer<QWebEngineView> view;
    QPointer<QWebEngineProfile> profile;
    QPointer<QuietPage> page;
};

} // namespace

extern "C" Q_DECL_EXPORT WebBackend *quorCreateWebBackend(QWidget *parent)
{
    return new EngineBackend(parent);
}
