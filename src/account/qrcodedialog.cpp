/*
 * Fetches the address of the QR login page, shows the page in an embedded web view and turns what
 * happens there into signals for the login dialog. The constructor sends the request, httpQrBack
 * loads the page, onProgressChange restyles and reveals it, and onBeforeNavigate catches the
 * callback. pageLoading and pageDeadline are set together before the load and cleared together at
 * each outcome, which keeps late failures quiet. Trouble before the load has begun is reported as
 * callback with an empty URL, later trouble as loadFailed.
 */
#include "account/qrcodedialog.h"
#include "ui_qrcodedialog.h"

#include "core/global.h"
#include "core/product.h"
#include "platform/webview.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

namespace {

// A text as a JavaScript string literal: JSON's escaping, so quotes and
// backslashes in a translation cannot end the string early.
QString scriptString(const QString &text)
{
    // QJsonDocument holds an array or an object but no bare string, so the text is wrapped in an
    // array and the brackets are cut off: a"b becomes ["a\"b"], 8 characters, and the middle 6 are
    // the finished literal with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString scriptText(const char *key)
{
    return scriptString(languageText(QLatin1String(key)));
}

// Fills in the scheme's default, so an https URL without a port equals one that spells out 443.
int portOf(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

QRcodeDialog::QRcodeDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::QRcodeDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The view's size below follows from this one: 286 + 2 * 3 = 292 and 310 + 2 * 3 = 316. Change
    // them together.
    resize(scaledSize(286, 310));

    // Can be null. The request is sent all the same, and httpQrBack then reports the failure.
    view = WebView::create(ui->frame);
    if (view) {
        view->setObjectName(QStringLiteral("axWidget"));
        view->widget()->setObjectName(QStringLiteral("axWidget"));
        // 3 units of the view lie outside the window on every side: its border is not seen.
        view->widget()->setGeometry(scaledRect(-3, -3, 292, 316));
        connect(view, &WebView::progressChanged, this, &QRcodeDialog::onProgressChange);
        // The slot answers through the cancel reference, so it has to run inside the emit; queued,
        // it would come too late to stop the navigation.
        connect(view, &WebView::beforeNavigate, this, &QRcodeDialog::onBeforeNavigate, Qt::DirectConnection);
        connect(view, &WebView::loadFailed, this, &QRcodeDialog::onLoadFailed);
        // Hidden until the page is complete and restyled; the frame shows in the meantime.
        view->widget()->hide();
    }
    pageDeadline = new QTimer(this);
    pageDeadline->setSingleShot(true);
    connect(pageDeadline, &QTimer::timeout, this, &QRcodeDialog::onLoadFailed);

    connect(&webClient, &HttpManager::qrBack, this, &QRcodeDialog::httpQrBack);
    webClient.getQRconnect();
}

int QRcodeDialog::pageDeadlineMs = 30000;

QRcodeDialog::~QRcodeDialog()
{
    // The Ui object merely holds pointers, so deleting it does not remove the view. A null view is
    // fine for delete.
    delete view;
    delete ui;
}

void QRcodeDialog::httpQrBack(int state, QByteArray bytes)
{
    // A failed or unreadable page request is reported like an empty answer,
    // so the login dialog closes the view and its busy box.
    if (state != 0 || bytes.isEmpty()) {
        emit callback(QString());
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) {
        emit callback(QString());
        return;
    }
    const QUrl page(document.object().value(QStringLiteral("qrconnectUrl")).toString(), QUrl::StrictMode);
    if (!view) {
        emit callback(QString());
        return;
    }
    // Two hosts are needed: the one that serves the page, and the web service's own, where the
    // callback leads.
    view->setAllowedHosts({page.host(), QUrl(Product::serviceRoot()).host()});
    // Set before load(), because the view can report from inside that call and onLoadFailed
    // ignores reports while the flag is false.
    pageLoading = true;
    pageDeadline->start(pageDeadlineMs);
    if (!view->load(page)) {
        // Taken back so that the timer cannot add a loadFailed to the empty callback.
        pageLoading = false;
        pageDeadline->stop();
        emit callback(QString());
    }
}

void QRcodeDialog::onProgressChange(int progress, int progressMax)
{
    // Complete means that progress has reached a positive maximum: 100 of 100 passes, while 0 of 0
    // and 50 of 100 do not.
    if (progress <= 0 || progress != progressMax)
        return;
    pageLoading = false;
    pageDeadline->stop();
    // Goes out before the view is shown, so that the page is meant to appear with the program's
    // texts and sizes already in place.
    view->runScript(restyleScript());
    view->widget()->show();
    emit qrcodeShow();
}

void QRcodeDialog::onBeforeNavigate(const QString &url, bool &cancel)
{
    if (!isCallback(url))
        return;
    // Other navigations leave cancel untouched. The flag is cleared before the signal goes out,
    // since stopping the navigation can itself be reported as a failed load.
    cancel = true;
    pageLoading = false;
    pageDeadline->stop();
    emit callback(url);
}

// Shared by the view's own report and the timer; whichever comes first clears the flag, and the
// other then ends at the check.
void QRcodeDialog::onLoadFailed()
{
    if (!pageLoading)
        return;
    pageLoading = false;
    pageDeadline->stop();
    qWarning().noquote() << "QR-code login: the login page did not load";
    emit loadFailed();
}

// The marker may stand anywhere in a URL, even in a query, so scheme, host and port must also
// match the service root. With an https root without a port, the same host on 443 matches and on
// 8443 does not. A root without a host matches nothing.
bool QRcodeDialog::isCallback(const QString &url)
{
    if (!url.contains(QLatin1String("wechat/callback")))
        return false;
    const QUrl target(url);
    const QUrl root(Product::serviceRoot());
    return target.isValid() && !root.host().isEmpty() && target.scheme() == root.scheme()
        && target.host().compare(root.host(), Qt::CaseInsensitive) == 0 && portOf(target) == portOf(root);
}

QString QRcodeDialog::restyleScript()
{
    // QString::number writes a decimal point whatever the locale, as CSS needs: a scale of 1.25
    // gives 13.75.
    const QString font = QString::number(11 * double(scaleFactor), 'g');
    const QString info = QString::number(200 * double(scaleFactor), 'g');
    const QString image = QString::number(170 * double(scaleFactor), 'g');
    // All parts run as one script. A statement that finds its element missing throws, and the
    // statements after it are not run.
    QString script;
    script += QStringLiteral("document.body.style.padding='0px';document.body.style.margin='0px';"
                             "document.body.parentElement.style.overflow='hidden';");
    // The arg() call with two texts fills both places in one pass, so a %2 inside the first text
    // is not taken for a placeholder. Chained calls would replace it.
    script += QStringLiteral("var title=document.getElementsByClassName('title')[0];"
                             "title.style.fontSize='%1px';title.innerHTML=%2;")
                  .arg(font, scriptText("WeChatLogin"));
    script += QStringLiteral("document.getElementById('wx_default_tip').getElementsByTagName('p')[0].innerHTML=%1;")
                  .arg(scriptText("ScanQRCode"));
    script += QStringLiteral("var scan=document.getElementById('wx_after_scan');"
                             "scan.getElementsByTagName('h4')[0].innerHTML=%1;"
                             "scan.getElementsByTagName('p')[0].innerHTML=%2;")
                  .arg(scriptText("ScanSuccess"), scriptText("ConfirmLogin"));
    script += QStringLiteral("var cancel=document.getElementById('wx_after_cancel');"
                             "cancel.getElementsByTagName('h4')[0].innerHTML=%1;"
                             "cancel.getElementsByTagName('p')[0].innerHTML=%2;")
                  .arg(scriptText("LoginCanceled"), scriptText("ScanOrExit"));
    // Runs over all p and h4 elements, including those filled above. One arg() call replaces both
    // occurrences of %1.
    script += QStringLiteral("var ps=document.getElementsByTagName('p');"
                             "for(var i=0;i<ps.length;i++){ps[i].style.fontSize='%1px';}"
                             "var hs=document.getElementsByTagName('h4');"
                             "for(var j=0;j<hs.length;j++){hs[j].style.fontSize='%1px';}")
                  .arg(font);
    script += QStringLiteral("document.getElementsByClassName('info')[0].style.width='%1px';"
                             "document.getElementsByTagName('img')[0].style.width='%2px';")
                  .arg(info, image);
    return script;
}
