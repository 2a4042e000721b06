#pragma once
// A small frameless window over the login panel that shows the QR-code login
// page of the messaging service. It asks the web service for the page's
// address, loads it in the embedded web view (grey frame until then),
// restyles it with the program's texts and reports the callback URL the page
// navigates to after the user has confirmed on the phone. That navigation is
// stopped: the login dialog fetches the URL itself, and the view's own load
// would use up the one-time login code first. A page that fails to load, or
// is not shown within pageDeadlineMs, is reported as loadFailed.

#include "account/httpmanager.h"

#include <QDialog>

class QTimer;
class WebView;

namespace Ui {
class QRcodeDialog;
}

class QRcodeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QRcodeDialog(QWidget *parent);
    ~QRcodeDialog() override;

    // The restyling script at the current scale and language.
    static QString restyleScript();
    // A callback of the service: its origin and the marker in the URL.
    static bool isCallback(const QString &url);

    WebView *webView() const { return view; }

    // From the page request's answer to the page shown; tests shorten it.
    static int pageDeadlineMs;

signals:
    void qrcodeShow();
    void callback(QString url);
    // The page could not be shown; nothing else comes from this window.
    void loadFailed();

private slots:
    void httpQrBack(int state, QByteArray bytes);
    void onProgressChange(int progress, int progressMax);
    void onBeforeNavigate(const QString &url, bool &cancel);
    void onLoadFailed();

private:
    Ui::QRcodeDialog *ui;
    HttpManager webClient;
    WebView *view = nullptr;
    QTimer *pageDeadline = nullptr;
    // Failures count until the page is first shown or the callback is reported;
    // later ones (the stopped callback navigation among them) are the page's own.
    bool pageLoading = false;
};
