// The links to the maker's web pages: the home page's store button and the
// about box's Website and Contact us. Each hands its address to the desktop;
// where nothing opens it, the user is told in the warning box. The desktop's
// handler is run for real, as a stand-in `xdg-open` on the PATH.

#include "quortest.h"

#include "messageanswer.h"
#include "widgettest.h"

#include "core/product.h"
#include "core/quorbroadcast.h"
#include "page/home/pagehome.h"
#include "widget/popup/aboutdialog.h"
#include "widget/popup/mmessagebox.h"
#include "platform/urlopener.h"
#include "widget/weblink.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

class TestWebLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QuorBroadcast::create(this);
        networkManager = new QNetworkAccessManager(this);
        QuorTest::setServiceRoot(QuorTest::OfflineServiceRoot);
    }

    void init() { QuorTest::useLanguage(QStringLiteral("en")); }

    void cleanup()
    {
        WebLink::opener = &UrlOpener::open;
        QuorTest::resetScaleAndLanguage();
    }

    void links_data()
    {
        QTest::addColumn<bool>("onHomePage");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("browser");
        const struct
        {
            const char *name;
            bool onHomePage;
            const char *button;
            QString address;
        } links[] = {{"store", true, "btnMall", Product::StoreUrl},
                     {"website", false, "btnWeb", Product::WebSiteUrl},
                     {"contact", false, "btnCont", Product::ContactUrl}};
        for (const auto &link : links) {
            for (const bool browser : {true, false}) {
                QTest::addRow("%s, %s", link.name, browser ? "browser" : "no browser")
                    << link.onHomePage << link.button << link.address << browser;
            }
        }
    }

    void links()
    {
        QFETCH(bool, onHomePage);
        QFETCH(QString, button);
        QFETCH(QString, address);
        QFETCH(bool, browser);
        QStringList asked;
        WebLink::opener = [&asked, browser](const QUrl &url, std::function<void(bool)> done) {
            asked << url.toString();
            done(browser);
        };
        const std::unique_ptr<QWidget> owner(onHomePage ? static_cast<QWidget *>(new PageHome)
                                                        : new AboutDialog);
        owner->show();
        QuorTest::MessageAnswerer answerer(MMessageBox::OkResult);

        QuorTest::part<QPushButton>(owner.get(), qPrintable(button))->click();
        QCOMPARE(asked, QStringList{address});
        if (browser) {
            QVERIFY(!owner->findChild<MMessageBox *>());
        } else {
            QTRY_COMPARE(answerer.seen, QStringList{"Warning: No web browser was found to open the page."});
        }
    }

    // The desktop's handler as it is: `xdg-open` finding a browser (0), none
    // (3: a file or address it cannot reach; 4: the action failed), or absent.
    // An answer that comes after the answer time is not waited for: the
    // handler still running then has opened something (it keeps the browser
    // in the foreground), whatever it says when the browser ends.
    void desktopHandler_data()
    {
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<int>("answerLimitMs");
        QTest::addColumn<bool>("warned");
        QTest::newRow("opened") << 0 << "0" << 5000 << false;
        QTest::newRow("exit status 3") << 3 << "0" << 5000 << true;
        QTest::newRow("exit status 4") << 4 << "0" << 5000 << true;
        QTest::newRow("exit status 4 within the answer time") << 4 << "0.3" << 5000 << true;
        QTest::newRow("exit status 3 after the answer time") << 3 << "1" << 200 << false;
        QTest::newRow("no xdg-open") << -1 << "0" << 5000 << true;
    }

    void desktopHandler()
    {
        QFETCH(int, exitStatus);
        QFETCH(QString, delay);
        QFETCH(int, answerLimitMs);
        QFETCH(bool, warned);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString argumentFile = bin.filePath(QStringLiteral("argument"));
        if (exitStatus >= 0) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // /bin/sleep: the PATH holds only this folder.
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n/bin/sleep %2\nexit %3\n")
                             .arg(argumentFile, delay)
                             .arg(exitStatus)
                             .toUtf8());
            script.close();
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        const int limit = UrlOpener::answerLimitMs;
        UrlOpener::answerLimitMs = answerLimitMs;
        struct Restore
        {
            QByteArray path;
            int limit;
            ~Restore()
            {
                qputenv("PATH", path);
                UrlOpener::answerLimitMs = limit;
            }
        } restore{path, limit};

        QList<bool> answers;
        WebLink::opener = [&answers](const QUrl &url, std::function<void(bool)> done) {
            UrlOpener::open(url, [&answers, done](bool opened) {
                answers << opened;
                done(opened);
            });
        };
        const std::unique_ptr<QWidget> owner(new AboutDialog);
        owner->show();
        QuorTest::MessageAnswerer answerer(MMessageBox::OkResult);
        QuorTest::part<QPushButton>(owner.get(), "btnWeb")->click();
        // Reaped also when it ends long after its answer.
        QTRY_COMPARE_WITH_TIMEOUT(UrlOpener::running(), 0, 20000);
        QCoreApplication::processEvents();

        QCOMPARE(answers, QList<bool>{!warned});
        if (exitStatus >= 0) {
            QFile argument(argumentFile);
            QVERIFY(argument.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(argument.readAll()), Product::WebSiteUrl);
        }
        if (warned)
            QTRY_COMPARE(answerer.seen, QStringList{"Warning: No web browser was found to open the page."});
        else
            QVERIFY(answerer.seen.isEmpty());
    }
};

QUOR_TEST_MAIN(TestWebLinks)
#include "tst_weblinks.moc"
