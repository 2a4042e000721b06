#pragma once
// The embedded web page of the QR-code login. The engine lives in a module
// loaded on first use (beside the executable), so the application neither
// links it nor pays its start-up cost; without the module, without an OpenGL
// context the engine could draw with, or run by the superuser with the
// engine's sandbox on (in each case the engine would abort the whole
// program), the view is not available and the caller falls back. The sandbox
// is never turned off here: a user who wants the view as the superuser turns
// it off himself (QTWEBENGINE_DISABLE_SANDBOX=1).
//
// The view loads https pages on the allowed hosts only: every navigation is
// first offered to beforeNavigate (which may cancel it), then refused and
// logged when it leaves the allow-list. The engine side runs off the record
// and opens no windows, downloads or script dialogs.

#include "platform/webbackend.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class WebView : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of `backend`.
    WebView(WebBackend *backend, QObject *parent = nullptr);
    ~WebView() override;

    // A view with a backend from the module (or the test factory); null when
    // there is none.
    static WebView *create(QWidget *parent);
    // True when create would give a view; loads the module on first call.
    static bool available();
    // Tests put their fake backend here; an empty function restores the module.
    static void setBackendFactory(std::function<WebBackend *(QWidget *parent)> factory);

    QWidget *widget() const;
    void setAllowedHosts(const QStringList &hosts);
    QStringList allowedHosts() const { return hosts; }
    // False (and logged) when the URL is not allowed; nothing is loaded then.
    bool load(const QUrl &url);
    void runScript(const QString &script);

    // https and a host of the list (letter case aside).
    static bool isAllowed(const QUrl &url, const QStringList &hosts);
    // The engine ends the program when it runs for the superuser (user id 0)
    // with its sandbox on: true then. The sandbox is off when
    // QTWEBENGINE_DISABLE_SANDBOX is set (`sandboxVariableSet`), or when
    // `switches` (the words of QTWEBENGINE_CHROMIUM_FLAGS and the program's
    // arguments, which the engine reads too) hold "--no-sandbox".
    static bool sandboxRefusesUser(uint userId, bool sandboxVariableSet, const QStringList &switches);

signals:
    // Load progress as (value, maximum).
    void progressChanged(int value, int maximum);
    // Every navigation, before the allow-list; setting `cancel` stops it.
    void beforeNavigate(const QString &url, bool &cancel);
    // A page did not load (unreachable, certificate refused, navigation stopped).
    void loadFailed();

private:
    bool navigate(const QUrl &url);

    std::unique_ptr<WebBackend> backend;
    QStringList hosts;
};
