// The release check, the update tab's download and hand-over to the software
// installer, the start-option tab's autostart entry and the about box, against
// the fake web service. Nothing is opened for real: the URL handlers are caught.

#include "quortest.h"

#include "fakewebservice.h"
#include "processlimits.h"
#include "widgettest.h"
#include "ziptest.h"

#include "core/languagesettings.h"
#include "manager/versionmanager.h"
#include "platform/archive/archive.h"
#include "platform/autostart.h"
#include "platform/archive/unpacker.h"
#include "widget/popup/aboutdialog.h"
#include "widget/popup/pagestart.h"
#include "widget/popup/pageupdate.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDirIterator>
#include <QLabel>
#include <QLayout>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>

#include <memory>
#include <utility>

// Stands for the desktop: notes every address it is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Tests compare the whole list, so one address too many, one missing or a changed order fails
    // them. init() empties it before each test.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this method by the name given in initTestCase(), so it has to stay a
    // slot of that name with one QUrl argument.
    void open(const QUrl &url) { opened << url; }
};

// The tests share one fake service, one catcher and several globals: isAppUpdate, the language
// settings, the network manager and the service root. A test usually sets its answers on the
// service, builds a page or an AboutDialog, clicks a button, and waits for a label, state or
// signal before checking what was opened. A test that changes the service root has to put it back,
// because init() does not.
class TestAppUpdate : public QObject
{
    Q_OBJECT

    QuorTest::FakeWebService service;
    // The URL handlers hold a pointer to this object, so cleanupTestCase() takes them off again
    // before the test object goes.
    UrlCatcher catcher;

    QByteArray releaseJson(const QString &version, const QString &url)
    {
        return QStringLiteral(R"({"version":[{"versionName":"%1","download":"%2"}],"other":1})")
            .arg(version, url)
            .toUtf8();
    }

    QString text(QWidget *owner, const char *name) { return QuorTest::part<QLabel>(owner, name)->text(); }

    // The release query's answer, waited for; `ok` says whether it counted.
    static QHash<QString, QString> askFor(VersionManager &versions, bool *ok = nullptr)
    {
        // Set whenever the callback runs, even with `counted` false, so a failed query ends the
        // wait as quickly as a good one.
        bool answered = false;
        QHash<QString, QString> got;
        versions.getVersion([&](const QHash<QString, QString> &release, bool counted) {
            got = release;
            answered = true;
            if (ok)
                *ok = counted;
        });
        // After 20 seconds without an answer the result is an empty hash and `ok` is left as the
        // caller set it. Callers therefore start `ok` at the opposite of what they expect.
        if (!QTest::qWaitFor([&] { return answered; }, 20000))
            qWarning("the release query was not answered");
        return got;
    }

    // Swaps the global language settings. Call it before building a page whose texts are to be in
    // that language, as the tests here do.
    void useLanguage(const QString &code)
    {
        languageCode = code;
        // Between this delete and the assignment below, the global points at a freed object, so no
        // text may be looked up in between.
        delete languageSettings;
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_%1.ini").arg(code));
    }

    QString entryText()
    {
        QFile file(AutoStart::entryPath());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<none>");
        return QString::fromUtf8(file.readAll());
    }

private slots:
    void initTestCase()
    {
        // The queries go out through this global, so it has to exist before the first test runs.
        // The test object is its parent and frees it.
        networkManager = new QNetworkAccessManager(this);
        QuorTest::setServiceRoot(service.root());
        // Handlers work by scheme: "file" catches packages handed over from the data folder,
        // "https" the about box's web pages. An address of another scheme would still go to the
        // real desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        useLanguage(QStringLiteral("en"));
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void init()
    {
        // Runs before each test and each data row. The flag is a global that outlives the pages,
        // so an offer left from one row would otherwise be seen by the next.
        isAppUpdate = false;
        catcher.opened.clear();
        // Only the noted requests are dropped here. Answers set with on() are not taken back, so
        // each test sets the ones it depends on.
        service.requests.clear();
        useLanguage(QStringLiteral("en"));
    }

    // Parts compare as numbers in order; anything not of four parts is never newer.
    void offer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("newer");
        QTest::newRow("equal") << "1.0.6.22" << false;
        // The third part decides, 10 against 6. Compared as text, "10" would sort before "6" and
        // the release would look older.
        QTest::newRow("parts as numbers") << "1.0.10.0" << true;
        // The second part, 1 against 0, settles it, although the two parts after it are lower than
        // 6 and 22.
        QTest::newRow("first difference decides") << "1.1.0.0" << true;
        // 5 is below 6 in the third part, so the 99 in the last part no longer counts.
        QTest::newRow("older") << "1.0.5.99" << false;
        // 7 is above 6, yet the offer is refused because a part is missing.
        QTest::newRow("three parts") << "1.0.7" << false;
        QTest::newRow("five parts") << "1.0.6.22.1" << false;
        QTest::newRow("not a number") << "1.0.x.0" << false;
        QTest::newRow("none") << "" << false;
    }

    void offer()
    {
        QFETCH(QString, server);
        QFETCH(bool, newer);
        PageUpdate page;
        // setVersionInfo() makes the comparison at once, so the running version has to be in place
        // first.
        page.setRunningVersion("1.0.6.22");
        page.setVersionInfo({{"version", server}, {"url", "https://x/y.deb"}});
        // An offer shows in several places at once: the global flag, the page's state, the
        // button's caption and the second version label. They have to agree in both directions.
        QCOMPARE(isAppUpdate, newer);
        QCOMPARE(page.state(), newer ? QString("update") : QString("check"));
        auto *button = QuorTest::part<QPushButton>(&page, "btnUpdate");
        QCOMPARE(button->text(), newer ? QString("Update") : QString("Check for update"));
        // The page is not shown in this test, so isVisible() would be false for its children
        // whatever they were set to. isHidden() tells what the page itself asked for.
        QCOMPARE(!QuorTest::part<QLabel>(&page, "labVersion2")->isHidden(), newer);
        if (newer)
            QCOMPARE(text(&page, "labVersion2"), "Kestro Quor Engine " + server);
    }

    // The running version is the application's own, which the build's
    // constant only starts out as.
    void runningVersionIsTheApplications()
    {
        // The application's version is global to the process and is put back as soon as the page
        // is built. The page must therefore have read it while it was being constructed.
        const QString kept = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("7.0.0.1"));
        PageUpdate page;
        QCoreApplication::setApplicationVersion(kept);
        QCOMPARE(text(&page, "labVersion1"), QStringLiteral("Kestro Quor Engine 7.0.0.1"));
        // The same number is no offer. The next call differs by one in the last part, 2 against 1,
        // and on the same page that is enough.
        page.setVersionInfo({{"version", "7.0.0.1"}, {"url", "https://x/y.deb"}});
        QVERIFY(!isAppUpdate);
        page.setVersionInfo({{"version", "7.0.0.2"}, {"url", "https://x/y.deb"}});
        QVERIFY(isAppUpdate);
    }

    // Only the first element of "version" counts; a failed or unusable answer
    // keeps what the last good one said.
    void releaseDocument_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("answered");
        QTest::newRow("answer") << 200 << releaseJson("2.0.0.0", "https://h/n.deb") << "2.0.0.0" << "https://h/n.deb"
                                << true;
        // The first element has no "download", so the address comes out empty and is not borrowed
        // from the second element.
        QTest::newRow("first element only")
            << 200 << QByteArray(R"({"version":[{"versionName":"3.0.0.0"},{"versionName":"4.0.0.0","download":"u"}]})")
            << "3.0.0.0" << "" << true;
        // An empty array still counts as an answer: it clears the version and address held before,
        // where a failed answer would keep them.
        QTest::newRow("empty array") << 200 << QByteArray(R"({"version":[]})") << "" << "" << true;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << "1.0.0.1" << "old" << false;
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << "1.0.0.1" << "old" << false;
        // The body is a well-formed release document, so the status alone has to make it fail.
        QTest::newRow("error status") << 500 << releaseJson("9.0.0.0", "bad") << "1.0.0.1" << "old" << false;
    }

    void releaseDocument()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, version);
        QFETCH(QString, url);
        QFETCH(bool, answered);
        VersionManager versions;
        // One manager asks twice. This first answer gives it something to keep, so that a failure
        // can be told from a manager that holds nothing.
        service.on("/v1/file?pn=release/update.html", 200, releaseJson("1.0.0.1", "old"));
        QCOMPARE(askFor(versions).value("url"), "old");
        service.on("/v1/file?pn=release/update.html", status, body);
        // Starts as the wrong value, so the check below fails if the callback does not set it.
        bool ok = !answered;
        const QHash<QString, QString> got = askFor(versions, &ok);
        QCOMPARE(ok, answered);
        QCOMPARE(got.value("version"), version);
        QCOMPARE(got.value("url"), url);
        // One request for each of the two queries: a failed answer is not asked for again, and a
        // good one is not reused in place of asking.
        QCOMPARE(service.requests.size(), 2);
        QCOMPARE(service.requests.last().method, QByteArray("GET"));
    }

    void queryWhileTheServiceIsDown()
    {
        VersionManager versions;
        service.on("/v1/file?pn=release/update.html", 200, releaseJson("1.2.3.4", "https://h/a.deb"));
        askFor(versions);
        {
            // This service is made only for its address. It is destroyed at the end of the block,
            // so the root then points where nothing answers.
            auto gone = std::make_unique<QuorTest::FakeWebService>();
            QuorTest::setServiceRoot(gone->root());
        }
        bool ok = true;
        const QHash<QString, QString> got = askFor(versions, &ok);
        // The root goes back before the checks, because a failing check returns from the test at
        // once and would leave the later tests on the dead address.
        QuorTest::setServiceRoot(service.root());
        QVERIFY(!ok);
        QCOMPARE(got.value("version"), "1.2.3.4");
        QCOMPARE(got.value("url"), "https://h/a.deb");
    }

    // A check that finds nothing says so; the next one that finds a release offers it.
    void checkFromTheTab()
    {
        PageUpdate page;
        page.setRunningVersion("1.0.6.22");
        auto *button = QuorTest::part<QPushButton>(&page, "btnUpdate");
        service.on("/v1/file?pn=release/update.html", 200, releaseJson("1.0.6.22", "u"));
        // Taken as a difference, so the check counts just the requests made by the two clicks that
        // follow.
        const int before = service.requests.size();
        button->click();
        button->click();   // while the check is out: nothing more
        QTRY_COMPARE(text(&page, "labTitle"), "The latest version");
        QCOMPARE(service.requests.size(), before + 1);
        QVERIFY(!QuorTest::part<QLabel>(&page, "labTitle")->isHidden());
        QVERIFY(QuorTest::part<QLabel>(&page, "labVersion2")->isHidden());
        QCOMPARE(page.state(), "check");
        QVERIFY(!isAppUpdate);

        // Same page, new answer: 7 against 6 in the third part makes it an offer, which shows that
        // the earlier result does not stick.
        service.on("/v1/file?pn=release/update.html", 200, releaseJson("1.0.7.0", "u"));
        button->click();
        QTRY_COMPARE(page.state(), "update");
        // The colon is the full-width one, and the comparison is exact.
        QCOMPARE(text(&page, "labTitle"), "Latest Version：");
        QCOMPARE(text(&page, "labVersion2"), "Kestro Quor Engine 1.0.7.0");
        QCOMPARE(page.state(), "update");
        QVERIFY(isAppUpdate);
    }

    // A check that gets no answer says so, in the user's language, and the
    // button offers the check again; the next check that gets through counts.
    void failedCheckFromTheTab_data()
    {
        // The expected texts are written out here and not looked up with languageText(), so a
        // wrong or missing entry in a language file shows.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("checkCaption");
        QTest::newRow("en") << "en" << "Network error, please try again!" << "Check for update";
        QTest::newRow("zh") << "zh" << "网络错误，请重试！" << "检查更新";
        QTest::newRow("tc") << "tc" << "網路錯誤，請重試！" << "檢查更新";
        QTest::newRow("kr") << "kr" << "네트워크 오류, 다시 시도해 주세요!" << "업데이트 확인";
    }

    void failedCheckFromTheTab()
    {
        QFETCH(QString, language);
        QFETCH(QString, failure);
        QFETCH(QString, checkCaption);
        useLanguage(language);
        PageUpdate page;
        page.setRunningVersion("1.0.6.22");
        auto *button = QuorTest::part<QPushButton>(&page, "btnUpdate");
        auto *title = QuorTest::part<QLabel>(&page, "labTitle");
        {
            // As in queryWhileTheServiceIsDown(), the service goes at the end of the block and
            // leaves a root that nothing answers.
            auto gone = std::make_unique<QuorTest::FakeWebService>();
            QuorTest::setServiceRoot(gone->root());
        }
        button->click();
        // The title starts hidden and is shown with the result, so its appearance marks the end of
        // the check. The root is put back only after that, as an earlier change could let the
        // query succeed.
        QTRY_VERIFY(!title->isHidden());
        QuorTest::setServiceRoot(service.root());
        QCOMPARE(title->text(), failure);
        QCOMPARE(button->text(), checkCaption);
        QCOMPARE(page.state(), "check");
        QVERIFY(QuorTest::part<QLabel>(&page, "labVersion2")->isHidden());
        QVERIFY(!isAppUpdate);

        // An answer that is no release document fails the same way.
        service.on("/v1/file?pn=release/update.html", 200, "<html>captive portal</html>");
        // The title already holds the same failure text from the first check. Without clearing it,
        // the wait below would be satisfied at once and prove nothing about the second answer.
        title->clear();
        button->click();
        QTRY_COMPARE(title->text(), failure);
        QCOMPARE(page.state(), "check");

        service.on("/v1/file?pn=release/update.html", 200, releaseJson("1.0.7.0", "u"));
        const int before = service.requests.size();
        button->click();
        QTRY_COMPARE(page.state(), "update");
        QCOMPARE(service.requests.size(), before + 1);
        // Looked up in the language of the row, since this title differs between the four rows.
        QCOMPARE(title->text(), languageText("lastVersion1"));
        QVERIFY(isAppUpdate);
    }

    // With the root compiled in, a placeholder, the tab's check sends nothing
    // and says that no web service is set, in the user's language; once a
    // root is set the check goes out.
    void checkFromTheTabWithNoServiceSet_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("failure");
        QTest::newRow("en") << "en" << "No web service is set.";
        QTest::newRow("zh") << "zh" << "未设置网络服务。";
        QTest::newRow("tc") << "tc" << "未設定網路服務。";
        QTest::newRow("kr") << "kr" << "웹 서비스가 설정되지 않았습니다.";
    }

    void checkFromTheTabWithNoServiceSet()
    {
        QFETCH(QString, language);
        QFETCH(QString, failure);
        useLanguage(language);
        PageUpdate page;
        page.setRunningVersion("1.0.6.22");
        auto *button = QuorTest::part<QPushButton>(&page, "btnUpdate");
        auto *title = QuorTest::part<QLabel>(&page, "labTitle");
        QuorTest::setServiceRoot(Product::DefaultServiceRoot);
        // Init has emptied the list, but the count is taken here so that it can be compared again
        // after the first click and after the second.
        const int before = service.requests.size();
        button->click();
        QTRY_VERIFY(!title->isHidden());
        // Put back before the checks so that a failure here can't leave later tests without a
        // service, and so that the second click has somewhere to go.
        QuorTest::setServiceRoot(service.root());
        QCOMPARE(title->text(), failure);
        QCOMPARE(page.state(), "check");
        QCOMPARE(service.requests.size(), before);

        // The answer names the running version, so the title must change from the failure to
        // "lastVersion", and exactly one request must have been sent.
        service.on("/v1/file?pn=release/update.html", 200, releaseJson("1.0.6.22", "u"));
        button->click();
        QTRY_COMPARE(title->text(), languageText("lastVersion"));
        QCOMPARE(service.requests.size(), before + 1);
    }

    void downloads_data()
    {
        QTest::addColumn<QString>("path");         // on the fake service, or a whole address
        QTest::addColumn<QString>("handedOver");   // under the data folder; empty: nothing
        QTest::newRow("direct package") << "dl/pkg.deb" << "pkg.deb";
        // The page links an archive first and a package second, and the first link wins. The
        // archive lists b.deb before A.deb, so handing over A.deb shows that the names are sorted
        // and the archive's own order is not used.
        QTest::newRow("page, first link, archive sorted") << "page/filedownload" << "file/A.deb";
        // Links are matched with regard to case. This page and the next differ from a usable one
        // only in the capital letters of the tag or the attribute, and nothing is handed over.
        QTest::newRow("page, capital A") << "page/filedownload-A" << "";
        QTest::newRow("page, capital HREF") << "page/filedownload-HREF" << "";
        QTest::newRow("page, not found") << "page/filedownload-404" << "";
        // An archive is unpacked when a page links to it, but not when the release address names
        // it directly.
        QTest::newRow("direct archive not unpacked") << "dl/Setup.ZIP" << "";
        QTest::newRow("package only in a subfolder") << "page/filedownload-sub" << "";
        // One bad entry spoils the whole archive: ok.deb, which is harmless by itself, is not
        // handed over either.
        QTest::newRow("archive escaping its folder") << "page/filedownload-escape" << "";
        QTest::newRow("archive swapping a folder and a file") << "page/filedownload-swap" << "file/A.deb";
        QTest::newRow("error status") << "dl/missing.deb" << "";
        QTest::newRow("short transfer") << "dl/short.deb" << "";
        // The redirect leads to the very package that the first row accepts, so it is the redirect
        // that must be refused.
        QTest::newRow("redirect to http") << "dl/moved.deb" << "";
        QTest::newRow("unsafe name") << "dl/a%3Bb.deb" << "";
        // The only row with a whole address; downloads() passes it on as it is and puts the others
        // behind the fake service's root.
        QTest::newRow("another host") << "https://elsewhere.example/pkg.deb" << "";
    }

    void downloads()
    {
        QFETCH(QString, path);
        QFETCH(QString, handedOver);
        // The answers for all the rows are set each time; the row's path alone decides which of
        // them are used.
        const QByteArray package("DEBPACKAGE-1");
        service.on("/dl/pkg.deb", 200, package);
        // Each file's content differs, so the check at the end can tell which one was handed over.
        service.on("/dl/two.zip", 200, QuorTest::zipArchive({{"b.deb", "b"}, {"A.deb", "A"}, {"c.txt", "c"}}));
        service.on("/dl/Setup.ZIP", 200, QuorTest::zipArchive({{"a.deb", "a"}}));
        service.on("/dl/sub.zip", 200, QuorTest::zipArchive({{"sub/x.deb", "x"}}));
        service.on("/dl/escape.zip", 200, QuorTest::zipArchive({{"ok.deb", "o"}, {"../out.deb", "x"}}));
        // The earlier release had a folder "stale" and a file "notes".
        service.on("/dl/swap.zip", 200,
                   QuorTest::zipArchive({{"stale", "a file now"}, {"notes/x.txt", "x"}, {"A.deb", "A"}}));
        service.on("/dl/missing.deb", 500, "error page");
        QuorTest::FakeWebService::Reply shortReply(200, package);
        // 4 of the package's 12 bytes are sent, then nothing more, so the transfer has to end by
        // the page's timeout.
        shortReply.stallAfterBytes = 4;
        service.on("/dl/short.deb", shortReply);
        QuorTest::FakeWebService::Reply moved(302, QByteArray());
        moved.headers << qMakePair(QByteArray("Location"), service.url("dl/pkg.deb").toString().toUtf8());
        service.on("/dl/moved.deb", moved);
        service.on("/page/filedownload", 200,
                   R"(<html><body><p>get it</p><a href="/dl/two.zip">zip</a><a href="/dl/pkg.deb">deb</a></body></html>)");
        service.on("/page/filedownload-A", 200, R"(<html><body><A href="/dl/two.zip">zip</A></body></html>)");
        service.on("/page/filedownload-HREF", 200, R"(<html><body><a HREF="/dl/two.zip">zip</a></body></html>)");
        service.on("/page/filedownload-sub", 200, R"(<html><a href="/dl/sub.zip">zip</a></html>)");
        service.on("/page/filedownload-escape", 200, R"(<html><a href="/dl/escape.zip">zip</a></html>)");
        service.on("/page/filedownload-swap", 200, R"(<html><a href="/dl/swap.zip">zip</a></html>)");

        // Lays out what an earlier release might have left: a folder "stale" and a file "notes".
        // The swap archive holds the same two names the other way round, so unpacking over the
        // leftovers would collide with both.
        QDir(dataPath + "/file").removeRecursively();
        QDir().mkpath(dataPath + "/file/stale");
        {
            QFile notes(dataPath + "/file/notes");
            QVERIFY(notes.open(QIODevice::WriteOnly));
        }
        PageUpdate page;
        // Kept short so that the stalled row fails in about half a second.
        page.transferTimeoutMs = 500;
        page.settleMs = 0;
        page.setRunningVersion("1.0.6.22");
        const QString url = path.startsWith("https:") ? path : service.url(path).toString();
        page.setVersionInfo({{"version", "1.0.7.0"}, {"url", url}});
        QSignalSpy quit(&page, &PageUpdate::closeApp);
        auto *button = QuorTest::part<QPushButton>(&page, "btnUpdate");
        button->click();
        // The two outcomes end differently: a failure leaves the "downloading" state, while a
        // success is known by closeApp. Either one ends the wait.
        QTRY_VERIFY_WITH_TIMEOUT(page.state() != "downloading" || quit.count() > 0, 30000);

        if (handedOver.isEmpty()) {
            QVERIFY(catcher.opened.isEmpty());
            QCOMPARE(quit.count(), 0);
            // Back in "update", so the offer stands and the button can be used to try again.
            QCOMPARE(page.state(), "update");
            QCOMPARE(button->text(), "Download failed");
            // This is where the entry "../out.deb" would land: one level above the folder that
            // archives are unpacked into.
            QVERIFY(!QFile::exists(dataPath + "/out.deb"));
            return;
        }
        QCOMPARE(catcher.opened, QList<QUrl>({QUrl::fromLocalFile(dataPath + "/" + handedOver)}));
        QCOMPARE(quit.count(), 1);
        QCOMPARE(button->text(), "Download success");
        QFile file(dataPath + "/" + handedOver);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A.deb holds "A" in both archives that are handed over, so one expected content serves
        // for both rows.
        QCOMPARE(file.readAll(), handedOver == "pkg.deb" ? package : QByteArray("A"));
        // Unpacking starts from an empty folder.
        if (handedOver.startsWith("file/")) {
            // In the swap row "stale" now exists as a file and "notes" as a folder. QDir::exists()
            // is false for a file and isFile() is false for a folder, so these checks hold there
            // as well as where both names are simply gone.
            QVERIFY(!QDir(dataPath + "/file/stale").exists());
            QVERIFY(!QFileInfo(dataPath + "/file/notes").isFile());
        }
        // A second click while it ends does nothing.
        button->click();
        QCOMPARE(quit.count(), 1);
    }

    // A download that fails leaves the data folder as it was: an earlier
    // package of the same name whole, and no partial or temporary file.
    void failedDownloadLeavesNothing_data()
    {
        QTest::addColumn<QString>("failure");
        // "disk full" changes nothing in the reply; its failure comes from the file size limit set
        // further down.
        for (const char *failure : {"cut short", "trickling past the deadline", "over the cap", "disk full"})
            QTest::newRow(failure) << failure;
    }

    void failedDownloadLeavesNothing()
    {
        QFETCH(QString, failure);
        QuorTest::FakeWebService::Reply reply(200, QByteArray(200 * 1024, 'd'));
        if (failure == "cut short") {
            // The full length, 204800 bytes, is announced before the body is cut to 1000, so the
            // order of these two lines matters. The transfer then ends well before what it
            // promised.
            reply.announcedLength = reply.body.size();
            reply.body.truncate(1000);
        } else if (failure == "trickling past the deadline") {
            reply.body.truncate(1000);
            // 20 ms is far below the page's timeout of 500 ms, so a limit that measures silence
            // alone might not end this transfer. The time for the whole has to be limited.
            reply.trickleMs = 20;
        } else if (failure == "over the cap") {
            // The bytes are generated by the service, so the test need not hold 300 million of
            // them in a body.
            reply.generatedBytes = 300 * 1000 * 1000;
        }
        service.on("/dl/failing.deb", reply);
        // A leftover temporary file would make the last check fail for the wrong reason.
        QFile::remove(dataPath + "/failing.deb.download");
        {
            // The block closes the file, and so writes it out, before the page starts and before
            // any size limit is in force.
            QFile old(dataPath + "/failing.deb");
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("an earlier package");
        }
        PageUpdate page;
        page.transferTimeoutMs = 500;
        page.setRunningVersion("1.0.6.22");
        page.setVersionInfo({{"version", "1.0.7.0"}, {"url", service.url("dl/failing.deb").toString()}});
        {
            // The limit lasts as long as this object. The wait is inside the same block so that it
            // covers the whole download, and it is lifted before the checks.
            std::unique_ptr<QuorTest::FileSizeLimit> fullDisk;
            if (failure == "disk full")
                fullDisk = std::make_unique<QuorTest::FileSizeLimit>(64 * 1024);
            // The limit of 65536 bytes is less than the 204800 of the body, so the writing fails
            // part of the way through.
            QuorTest::part<QPushButton>(&page, "btnUpdate")->click();
            QTRY_VERIFY_WITH_TIMEOUT(page.state() != "downloading", 30000);
        }
        QCOMPARE(page.state(), "update");
        QVERIFY(catcher.opened.isEmpty());
        QFile kept(dataPath + "/failing.deb");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The earlier package has the same name as the download, so an incomplete transfer must
        // not have been written over it.
        QCOMPARE(kept.readAll(), QByteArray("an earlier package"));
        QVERIFY(!QFile::exists(dataPath + "/failing.deb.download"));
    }

    void progress()
    {
        PageUpdate page;
        auto *bar = QuorTest::part<QProgressBar>(&page, "progressBar");
        // 1 of 3 gives 33, rounded down. A total of 0 or -1, as Qt reports when the size is
        // unknown, leaves the bar where it was; 3 of 3 gives 100.
        page.updateDataReadProgress(1, 3);
        QCOMPARE(bar->value(), 33);
        page.updateDataReadProgress(1, 0);
        page.updateDataReadProgress(1, -1);
        QCOMPARE(bar->value(), 33);
        page.updateDataReadProgress(3, 3);
        QCOMPARE(bar->value(), 100);
    }

    // Closing the box mid-download: nothing more is written, nothing handed over.
    void closingAbandonsTheDownload()
    {
        QuorTest::FakeWebService::Reply slow(200, QByteArray(4000, 'x'));
        // 10 of the 4000 bytes arrive and then nothing, which keeps the download open until the
        // box is closed.
        slow.stallAfterBytes = 10;
        service.on("/dl/slow.deb", slow);
        // On the heap, because closing the box makes it delete itself. A box on the stack would be
        // destroyed twice.
        auto *about = new AboutDialog;
        about->findChild<PageUpdate *>()->setRunningVersion("1.0.6.22");
        about->setVersionInfo({{"version", "2.0.0.0"}, {"url", service.url("dl/slow.deb").toString()}});
        QSignalSpy quit(about, &AboutDialog::closeApp);
        QuorTest::part<QPushButton>(about->findChild<PageUpdate *>(), "btnUpdate")->click();
        // init() emptied the list of requests, so the first one is this download's.
        QVERIFY(service.waitForRequests(1));
        // Gives the first bytes time to arrive, so that there is something to clean up.
        QTest::qWait(100);
        QuorTest::part<QPushButton>(about, "btnClose")->click();
        // Taken after the click, which works because the box is deleted later by the event loop
        // and not inside the click.
        QPointer<AboutDialog> gone(about);
        QTRY_VERIFY(!gone);
        // Leaves time for a late write or hand-over to happen, so that the checks below would see
        // it.
        QTest::qWait(100);
        // What had arrived is gone: nothing under the package's name, no temporary.
        QVERIFY(!QFile::exists(dataPath + "/slow.deb"));
        QVERIFY(!QFile::exists(dataPath + "/slow.deb.download"));
        QVERIFY(catcher.opened.isEmpty());
        QCOMPARE(quit.count(), 0);
        QVERIFY(!isAppUpdate);
    }

    // The archive unpacks on the unpacker's worker: the page waits in
    // "downloading" meanwhile, and hands the package over once it has ended;
    // a box closed meanwhile hands nothing over.
    void handOverWaitsForTheUnpacking_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("box open") << false;
        QTest::newRow("box closed while it unpacks") << true;
    }

    void handOverWaitsForTheUnpacking()
    {
        QFETCH(bool, closed);
        service.on("/dl/two.zip", 200, QuorTest::zipArchive({{"A.deb", "A"}}));
        service.on("/page/filedownload", 200, R"(<html><a href="/dl/two.zip">zip</a></html>)");
        QDir(dataPath + "/file").removeRecursively();
        // `held` tells the test that the worker has begun; `go` lets the worker carry on.
        QSemaphore held, go;
        bool holding = true;
        // The hook runs on the worker and refers to locals of this test, so it has to be taken off
        // before the test returns. The exchange makes the first step alone wait; the later ones
        // pass straight through.
        Archive::setStepHook([&] {
            if (std::exchange(holding, false)) {
                held.release();
                go.acquire();
            }
        });
        auto page = std::make_unique<PageUpdate>();
        page->transferTimeoutMs = 5000;
        page->settleMs = 0;
        page->setRunningVersion("1.0.6.22");
        page->setVersionInfo({{"version", "1.0.7.0"}, {"url", service.url("page/filedownload").toString()}});
        QSignalSpy quit(page.get(), &PageUpdate::closeApp);
        QuorTest::part<QPushButton>(page.get(), "btnUpdate")->click();
        // Looks at the semaphore without acquiring it. A blocking acquire on this thread would
        // stop the event loop, and with it the download that has to finish before unpacking can
        // begin.
        QTRY_VERIFY_WITH_TIMEOUT(held.available() > 0, 30000);
        QCOMPARE(page->state(), "downloading");
        // The page goes while the worker is surely in the middle of its job, since `go` has not
        // been released yet.
        if (closed)
            page.reset();
        go.release();
        // With nothing pending, no worker step can still call the hook, so it can be removed on
        // the next line.
        QTRY_COMPARE_WITH_TIMEOUT(Unpacker::instance()->pending(), 0, 30000);
        Archive::setStepHook({});
        // The unpacking runs to its end in both rows; closing the box only stops the hand-over.
        QVERIFY(QFile::exists(dataPath + "/file/A.deb"));
        if (closed) {
            QVERIFY(catcher.opened.isEmpty());
            // The page is gone in this row, so its closeApp can't be waited for.
            return;
        }
        // The hand-over reaches the page through the event loop after the worker has ended, so it
        // may need a further wait.
        QTRY_COMPARE(quit.count(), 1);
        QCOMPARE(catcher.opened, QList<QUrl>({QUrl::fromLocalFile(dataPath + "/file/A.deb")}));
    }

    // Each row: clicks in order, then what the entry and the boxes show.
    void startOptions_data()
    {
        // "1" clicks the launch box and "2" the minimised box.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("exec");   // empty: no entry
        QTest::addColumn<bool>("minimised");
        // The program path has blanks in it, so the entry has to hold it in quotes. The "-autorun"
        // argument stands outside them.
        QTest::newRow("launch") << QStringList({"1"}) << "\"/opt/Kestro Quor/quor engine\"" << false;
        QTest::newRow("launch, minimised") << QStringList({"1", "2"}) << "\"/opt/Kestro Quor/quor engine\" -autorun" << true;
        QTest::newRow("minimised off again") << QStringList({"1", "2", "2"}) << "\"/opt/Kestro Quor/quor engine\"" << false;
        // Switching launch off also clears the minimised choice, and the next row shows that
        // switching it on again does not bring that choice back.
        QTest::newRow("launch off removes it") << QStringList({"1", "2", "1"}) << "" << false;
        QTest::newRow("on again without minimised") << QStringList({"1", "2", "1", "1"}) << "\"/opt/Kestro Quor/quor engine\"" << false;
    }

    void startOptions()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, exec);
        QFETCH(bool, minimised);
        // Each row starts without an entry, so its clicks count from both boxes off.
        QFile::remove(AutoStart::entryPath());
        {
            // The block ends the first page before the entry is read, so the checks below depend
            // on the file and not on a page's memory.
            PageStart page;
            // Replaces the path before any click, so the entry does not depend on where the test
            // program lies.
            page.programPath = "/opt/Kestro Quor/quor engine";
            auto *box2 = QuorTest::part<QCheckBox>(&page, "checkBox2");
            // With no entry the second box is disabled, and a click on a disabled box does
            // nothing. That is why each row begins with "1".
            QVERIFY(!box2->isEnabled());
            // Also passes where the picture can't be loaded, so the test does not depend on it
            // being built in.
            QVERIFY(QuorTest::showsPicture(QuorTest::part<QLabel>(&page, "labLine"), ":/image/about_line1.png")
                    || QPixmap(":/image/about_line1.png").isNull());
            for (const QString &box : clicks)
                QuorTest::part<QCheckBox>(&page, box == "1" ? "checkBox1" : "checkBox2")->click();
        }
        bool present = false;
        // The command and `present` are checked separately: an empty command alone would not show
        // that the entry is gone.
        QCOMPARE(AutoStart::command(&present), exec);
        QCOMPARE(present, !exec.isEmpty());
        if (present)
            QVERIFY(entryText().startsWith("[Desktop Entry]\nType=Application\n"));
        // A new tab reads the same back.
        PageStart again;
        QCOMPARE(QuorTest::part<QCheckBox>(&again, "checkBox1")->isChecked(), present);
        QCOMPARE(QuorTest::part<QCheckBox>(&again, "checkBox2")->isEnabled(), present);
        QCOMPARE(QuorTest::part<QCheckBox>(&again, "checkBox2")->isChecked(), minimised);
    }

    // Characters the Exec rules reserve are escaped inside the quotes.
    void execQuoting()
    {
        QCOMPARE(AutoStart::quotedArgument("/a b/c"), QString("\"/a b/c\""));
        // Inside the quotes the reserved characters take a backslash, which the file doubles.
        QCOMPARE(AutoStart::quotedArgument(QStringLiteral("/x\"$`\\%y")),
                 QStringLiteral("\"/x\\\\\"\\\\$\\\\`\\\\\\\\%%y\""));
        // An entry another copy wrote still reads as on.
        QVERIFY(AutoStart::write("/elsewhere/quor", true));
        PageStart page;
        QVERIFY(QuorTest::part<QCheckBox>(&page, "checkBox1")->isChecked());
        QVERIFY(QuorTest::part<QCheckBox>(&page, "checkBox2")->isChecked());
        // The entry is a file that outlasts the test, so it is removed for the tests that follow.
        QFile::remove(AutoStart::entryPath());
    }

    // The options sit 110 x 64 in where the tab holds them so; in a tab too
    // low or narrow for them the margins give way evenly, never the texts.
    void startTabMargins_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("roomy");
        // 800 x 400 holds the full margins. The next row is too low for them at the same width,
        // and the last too narrow at the same height.
        QTest::newRow("room to spare") << QSize(800, 400) << true;
        QTest::newRow("low") << QSize(800, 90) << false;
        QTest::newRow("narrow") << QSize(380, 400) << false;
    }

    void startTabMargins()
    {
        QFETCH(QSize, size);
        QFETCH(bool, roomy);
        // Inside a box of fixed size, as the about box holds it.
        QWidget box;
        // The box has no layout, so nothing resizes the page; its size is set by hand and must
        // still be the same after showing.
        box.resize(size);
        auto *page = new PageStart(&box);
        page->resize(size);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(page->size(), size);
        auto *layout = QuorTest::part<QWidget>(page, "mLayout")->layout();
        // Brings the layout up to date, so that the margins read next belong to the page's present
        // size.
        layout->activate();
        const QMargins m = layout->contentsMargins();
        QCOMPARE(m.left(), m.right());
        QCOMPARE(m.top(), m.bottom());
        if (roomy) {
            QCOMPARE(m, QMargins(110, 64, 110, 64));
        } else {
            // Each tight row lacks room in one direction, so it is enough that one of the two
            // margins has shrunk.
            QVERIFY(m.left() < 110 || m.top() < 64);
        }
        for (const char *name : {"checkBox1", "labPs", "checkBox2"}) {
            auto *w = QuorTest::part<QWidget>(page, name);
            QVERIFY2(w->height() >= w->sizeHint().height(), name);
            QVERIFY2(w->width() >= w->sizeHint().width(), name);
            // The widgets sit inside "mLayout", so their places are mapped to the page before
            // being compared with its area.
            QVERIFY2(page->rect().contains(QRect(w->mapTo(page, QPoint(0, 0)), w->size())), name);
        }
    }

    void aboutTabs()
    {
        AboutDialog about;
        auto *btnAbout = QuorTest::part<QPushButton>(&about, "btnAbout");
        // The box holds two buttons with this name, its own tab button and the one on the update
        // tab. The first one found is the tab button, as the clicks below show by changing the
        // page.
        auto *btnUpdate = about.findChildren<QPushButton *>("btnUpdate").first();
        auto *btnStart = QuorTest::part<QPushButton>(&about, "btnStart");
        QCOMPARE(about.currentPage(), 0);
        QVERIFY(btnAbout->isChecked());
        about.setCurrentPage(2);
        QCOMPARE(about.currentPage(), 2);
        QVERIFY(btnStart->isChecked() && !btnAbout->isChecked() && !btnUpdate->isChecked());
        // One below the first page and one past the last: both are ignored, and the page and its
        // button stay as they were.
        for (int page : {-1, 3}) {
            about.setCurrentPage(page);
            QCOMPARE(about.currentPage(), 2);
            QVERIFY(btnStart->isChecked());
        }
        btnUpdate->click();
        QCOMPARE(about.currentPage(), 1);
        // A second click on the current tab must not uncheck it, as a plain checkable button would
        // do.
        btnUpdate->click();
        QVERIFY(btnUpdate->isChecked());
        QCOMPARE(about.currentPage(), 1);
        QCOMPARE(btnAbout->text(), "ABOUT");
        QCOMPARE(btnUpdate->text(), "UPDATE");
        QCOMPARE(btnStart->text(), "AUTO LAUNCH");
    }

    // Both ways out clear the offer; the update tab's request reaches the owner.
    void waysOut()
    {
        for (bool viaUpdate : {false, true}) {
            auto *about = new AboutDialog;
            about->findChild<PageUpdate *>()->setRunningVersion("1.0.6.22");
            about->setVersionInfo({{"version", "1.0.7.0"}, {"url", "u"}});
            QVERIFY(isAppUpdate);
            about->show();
            QSignalSpy quit(about, &AboutDialog::closeApp);
            // Starts true, so the check also fails if the signal does not arrive.
            bool setWhileQuitting = true;
            // Notes the flag at the moment the owner hears the signal. It has to be cleared before
            // that, not merely by the time everything is over.
            connect(about, &AboutDialog::closeApp, this, [&] { setWhileQuitting = isAppUpdate; });
            // Emits the update tab's signal directly, which tests the way through the box without
            // a download.
            if (viaUpdate)
                emit about->findChild<PageUpdate *>()->closeApp();
            else
                QuorTest::part<QPushButton>(about, "btnClose")->click();
            QCOMPARE(quit.count(), viaUpdate ? 1 : 0);
            if (viaUpdate)
                QVERIFY(!setWhileQuitting);
            QVERIFY(!isAppUpdate);
            QVERIFY(!about->isVisible());
            QPointer<AboutDialog> gone(about);
            // The deletion is queued for the event loop, which does not run here, so it is carried
            // out by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!gone);
        }
    }

    void aboutPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("copyright");
        QTest::newRow("en") << "en" << "Copyright © Kestro, All Rights Reserved.";
        QTest::newRow("kr") << "kr" << "Copyright © Kestro, All Rights Reserved.";
        QTest::newRow("zh") << "zh" << "Copyright © Kestro 版权所有";
        QTest::newRow("tc") << "tc" << "Copyright © Kestro 版權所有";
    }

    void aboutPage()
    {
        QFETCH(QString, language);
        QFETCH(QString, copyright);
        useLanguage(language);
        AboutDialog about;
        QCOMPARE(text(&about, "labCopyRight"), copyright);
        QuorTest::part<QPushButton>(&about, "btnWeb")->click();
        QuorTest::part<QPushButton>(&about, "btnCont")->click();
        // Both addresses in the order of the clicks, and nothing besides.
        QCOMPARE(catcher.opened, QList<QUrl>({QUrl(Product::WebSiteUrl), QUrl(Product::ContactUrl)}));
    }

    // Certificate checks stay on everywhere: no code path may switch them off.
    void noTlsErrorIsIgnored()
    {
        // Reads the sources themselves, found relative to the fixtures folder, including all
        // subfolders.
        QDirIterator it(QStringLiteral(QUOR_TEST_FIXTURES "/../../src"), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            // A plain text search: either word fails the test even in a comment.
            QVERIFY2(!text.contains("ignoreSslErrors") && !text.contains("VerifyNone"), qPrintable(file.fileName()));
            ++files;
        }
        // With a wrong path the loop would find no files and the test would pass without having
        // checked anything.
        QVERIFY(files > 50);
    }

    // Each tab as a person sees it: its tab button filled with the accent
    // colour and the other two not, every text of the box whole, and on the
    // update tab the running and the offered release.
    void screenshots()
    {
        // This box is really shown, since the checks here work on pixels.
        AboutDialog about;
        about.resize(900, 560);
        about.findChild<PageUpdate *>()->setRunningVersion("1.0.6.22");
        about.setVersionInfo({{"version", "1.0.7.0"}, {"url", "u"}});
        about.show();
        const QColor accent(255, 90, 50);
        const char *const tabs[] = {"btnAbout", "btnUpdate", "btnStart"};
        for (int page : {0, 1, 2}) {
            about.setCurrentPage(page);
            const QImage shot = QuorTest::screenshotImage(&about, QStringLiteral("aboutbox_%1").arg(page));
            for (int tab = 0; tab < 3; ++tab) {
                const QImage face = QuorTest::partOf(shot, &about, QuorTest::part<QPushButton>(&about, tabs[tab]));
                // More than half of the button's area has to be near the accent colour, which
                // leaves room for the caption and the edges.
                const bool filled = QuorTest::pixelsNear(face, accent, 10) > face.width() * face.height() / 2;
                // Checks both directions: the current tab's button is filled, and neither of the
                // others is.
                QVERIFY2(filled == (tab == page), tabs[tab]);
            }
            const QStringList cut = QuorTest::cutTexts(&about);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(' ')));
        }
        // The loop ends on the last tab, so the update tab is brought back first; its label could
        // not be visible otherwise.
        about.setCurrentPage(1);
        QCOMPARE(text(&about, "labVersion1"), QStringLiteral("Kestro Quor Engine 1.0.6.22"));
        QCOMPARE(text(&about, "labVersion2"), QStringLiteral("Kestro Quor Engine 1.0.7.0"));
        QVERIFY(QuorTest::part<QLabel>(&about, "labVersion2")->isVisible());
    }
};

QUOR_TEST_MAIN(TestAppUpdate)
#include "tst_appupdate.moc"
