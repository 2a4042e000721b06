// The links to the maker's web pages: the home page's store button and the
// about box's Website and Contact us. Each hands its address to the desktop;
// where nothing opens it, the user is told in the warning box.

#include "quortest.h"

#include "messageanswer.h"
#include "widgettest.h"

#include "core/product.h"
#include "core/quorbroadcast.h"
#include "page/home/pagehome.h"
#include "widget/popup/aboutdialog.h"
#include "widget/popup/mmessagebox.h"
#include "widget/weblink.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QPushButton>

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
        WebLink::opener = &QDesktopServices::openUrl;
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
        WebLink::opener = [&asked, browser](const QUrl &url) {
            asked << url.toString();
            return browser;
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
};

QUOR_TEST_MAIN(TestWebLinks)
#include "tst_weblinks.moc"
