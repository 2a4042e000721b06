// The main window's message box, about boxes, update check and the relay of
// the lighting editor's modes to the device pages.

#include "quortest.h"

#include "fakewebservice.h"
#include "logcapture.h"
#include "messageanswer.h"
#include "mousepagetest.h"

#include "manager/resourcequeue.h"
#include "manager/resourcesync.h"
#include "window/mainwindow.h"
#include "page/handset/pagehandset.h"
#include "page/keyboard/pagekeyboard.h"
#include "page/lumera/pagelumera.h"
#include "page/mouse/pagemouse.h"
#include "widget/popup/aboutdialog.h"
#include "widget/popup/mmessagebox.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

class TestRelays : public QObject
{
    Q_OBJECT

    QuorTest::FakeWebService service;

    // The release the service announces; none answers when `version` is empty.
    QHash<QString, QString> announce(const QString &version, const QString &url)
    {
        if (version.isEmpty()) {
            service.on("/v1/file?pn=release/update.html", 404);
            return {};
        }
        service.on("/v1/file?pn=release/update.html", 200,
                   QStringLiteral(R"({"version":[{"versionName":"%1","download":"%2"}]})").arg(version, url).toUtf8());
        return {{"version", version}, {"url", url}};
    }

private slots:
    void initTestCase()
    {
        // On a loaded machine a window may live past the automatic check,
        // which would open a second about box.
        MainWindow::autoUpdateDelayMs = 3600 * 1000;
        QSettings config(dataPath + QStringLiteral("/data/config.ini"), QSettings::IniFormat);
        config.setValue(QStringLiteral("/service/root"), service.root());
    }

    void init()
    {
        isAppUpdate = false;
        languageCode = QStringLiteral("en");
        QFile::remove(dataPath + QStringLiteral("/data/language.ini"));
    }

    void updateCheck_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("outcome");
        const QString latest = QStringLiteral("Warning: The latest version");
        QTest::newRow("newer, automatic") << "1.0.7.0" << false << "about box on tab 1";
        QTest::newRow("newer, parts as numbers") << "1.0.10.0" << true << "about box on tab 1";
        QTest::newRow("equal") << "1.0.6.22" << true << latest;
        QTest::newRow("equal, automatic") << "1.0.6.22" << false << "";
        QTest::newRow("older") << "1.0.5.99" << true << latest;
        QTest::newRow("two parts") << "1.1" << true << latest;
        QTest::newRow("not a number, automatic") << "1.0.x.0" << false << "";
        QTest::newRow("no answer") << "" << true << "Warning: Network error, please try again!";
        QTest::newRow("no answer, automatic") << "" << false << "";
    }

    void updateCheck()
    {
        QFETCH(QString, remote);
        QFETCH(bool, manual);
        QFETCH(QString, outcome);
        MainWindow w;
        w.versionParts = QStringList({"1", "0", "6", "22"});
        const QHash<QString, QString> release = announce(remote, "https://service.kestro.example/setup.deb");
        QuorTest::MessageAnswerer answer(MMessageBox::OkResult);

        w.appUpdate(!manual);

        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);   // the release check has ended
        QStringList seen;
        for (const AboutDialog *box : w.findChildren<AboutDialog *>()) {
            seen << QStringLiteral("about box on tab %1").arg(box->currentPage());
            QVERIFY(box->isVisible());
            QCOMPARE(box->versionInfo(), release);
        }
        seen << answer.seen;
        QCOMPARE(seen.join(", "), outcome);
        QCOMPARE(w.releaseInfo, release);
    }

    // The check the user asked for goes out beside the resource queue: with
    // 20 picture checks waiting behind a service that never answers them, its
    // answer, or its failure at its own deadline, comes while they all wait.
    void manualCheckGoesBeforeTheQueue_data()
    {
        QTest::addColumn<bool>("releaseHangs");
        QTest::addColumn<QString>("message");
        QTest::newRow("answered") << false << "Warning: The latest version";
        QTest::newRow("hanging") << true << "Warning: Network error, please try again!";
    }

    void manualCheckGoesBeforeTheQueue()
    {
        QFETCH(bool, releaseHangs);
        QFETCH(QString, message);
        QuorTest::FakeWebService::Reply hanging;
        hanging.delayMs = -1;
        service.on("/v1/file/last-modified", hanging);   // every date query
        if (releaseHangs)
            service.on("/v1/file?pn=release/update.html", hanging);
        else
            announce("1.0.6.22", "u");
        {
            MainWindow w;
            w.versionParts = QStringList({"1", "0", "6", "22"});
            // Short only where it is meant to run out: a slow machine (the
            // sanitizer build) may take longer than that to answer.
            if (releaseHangs)
                w.versionManager.transferTimeoutMs = 300;
            QObject owner;
            for (int i = 0; i < 20; ++i) {
                ResourceSync::Job job;
                job.owner = &owner;
                ResourceSync::picture(QStringLiteral("kb"), QStringLiteral("kb_%1").arg(i), false).enqueue(job);
            }
            QSignalSpy ended(ResourceQueue::instance(), &ResourceQueue::jobEnded);
            QuorTest::MessageAnswerer answer(MMessageBox::OkResult);

            w.appUpdate(false);

            QTRY_COMPARE(answer.seen, QStringList{message});
            // No picture check has ended meanwhile: the answer did not wait for them.
            for (const QList<QVariant> &job : ended)
                QVERIFY2(!job.at(0).toString().startsWith("kb/"), qPrintable(job.at(0).toString()));
        }
        // The window's jobs and the pictures went with their owners.
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);
        service.on("/v1/file/last-modified", 404);
    }

    // With the root compiled in, a placeholder, the check the user asked for
    // sends nothing and says that no web service is set; the automatic one
    // says nothing.
    void checkWithNoServiceSet_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("asked") << true << QStringList{"Warning: No web service is set."};
        QTest::newRow("automatic") << false << QStringList{};
    }

    void checkWithNoServiceSet()
    {
        QFETCH(bool, manual);
        QFETCH(QStringList, messages);
        MainWindow w;
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);   // the window's own checks
        QuorTest::setServiceRoot(Product::DefaultServiceRoot);
        const int before = service.requests.size();
        QuorTest::MessageAnswerer answer(MMessageBox::OkResult);
        QuorTest::LogCapture log;

        w.appUpdate(!manual);

        QTRY_COMPARE(log.count("VersionManager: no web service set, no release query"), 1);
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);
        if (manual)
            QTRY_COMPARE(answer.seen, messages);
        QuorTest::setServiceRoot(service.root());
        QCOMPARE(answer.seen, messages);
        QCOMPARE(service.requests.size(), before);
        QVERIFY(w.findChildren<AboutDialog *>().isEmpty());
    }

    // The window compares with the application's version, as the about box does.
    void runningVersionIsTheApplications()
    {
        const QString kept = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("7.0.0.1"));
        MainWindow w;
        QCoreApplication::setApplicationVersion(kept);
        QCOMPARE(w.versionParts, (QStringList{"7", "0", "0", "1"}));
        QCOMPARE(w.findChild<QLabel *>("labVersion")->text(), QStringLiteral("Kestro Quor Engine 7.0.0.1"));
    }

    // Every click opens another about box, with what the last check found.
    void moreOpensAnAboutBoxEachTime()
    {
        MainWindow w;
        const QHash<QString, QString> release = announce("1.0.0.0", "u");
        w.appUpdate(true);
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);   // the release check has ended
        QVERIFY(w.findChildren<AboutDialog *>().isEmpty());
        auto *more = w.findChild<QPushButton *>("btnMore");
        more->click();
        more->click();
        const QList<AboutDialog *> boxes = w.findChildren<AboutDialog *>();
        QCOMPARE(boxes.size(), 2);
        for (const AboutDialog *box : boxes) {
            QCOMPARE(box->currentPage(), 0);
            QCOMPARE(box->versionInfo(), release);
            QVERIFY(box->isVisible());
            QCOMPARE(box->size(), w.size());
        }
        // A box the user closed is released; the other stays.
        boxes.first()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.findChildren<AboutDialog *>(), QList<AboutDialog *>({boxes.last()}));
        boxes.last()->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.findChildren<AboutDialog *>().isEmpty());
    }

    // A message while one is shown only changes its texts and returns.
    void messageWhileShownOnlyChangesItsTexts()
    {
        MainWindow w;
        QuorTest::MessageAnswerer answer(MMessageBox::OkResult);
        bool returned = false;
        answer.whileShown = [&] {
            w.showMessage("second");
            returned = true;
        };
        w.showMessage("first");
        QVERIFY(returned);
        QCOMPARE(answer.seen, QStringList({"Warning: second"}));
        QVERIFY(w.findChild<MMessageBox *>()->isHidden());
    }

    void editorModesGoToTheDevicePages()
    {
        const auto mode = [](int index) {
            LumeraMode m;
            m.index = index;
            return m;
        };
        MainWindow w;
        Lumera lumera;
        lumera.index = 2;
        lumera.modes = {mode(0), mode(1), mode(2)};
        emit w.findChild<PageLumera *>("pageLumera")->lumera_changed(lumera);
        // The mouse page lists the modes, the editor's current one marked.
        const auto *mouseModes = w.findChild<PageMouse *>("pageMouse")->findChild<QListView *>("listViewN");
        QCOMPARE(QuorTest::markedModeRows(mouseModes), (QList<bool>{false, false, true}));
        // The headset page lists the modes.
        const auto *modes = w.findChild<PageHandset *>("pageHandset")->findChild<QListView *>("listViewN");
        QCOMPARE(modes->model()->rowCount(), 3);
    }
};

QUOR_TEST_MAIN(TestRelays)
#include "tst_relays.moc"
