// The whole program ended by SIGTERM (which ends it as its Quit does) while
// a picture comes from the web service, whose answer stops part way and
// stays open: the program ends by itself with status 0, the picture it had
// stays as it was, no partial download is left beside it, and no network
// work outlives the application object (its look-ups and threads would log
// connections to the gone application). The service is reached by address
// and by name. And SIGTERM while an archive unpacks: the program ends as
// well, and the next start's recovery makes the folder whole.

#include "quortest.h"

#include "fakewebservice.h"
#include "simapprun.h"
#include "speedlimit.h"
#include "ziptest.h"

#include "platform/archive/archive.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

#include <csignal>
#include <optional>

using QuorTest::FakeWebService;

namespace {

// The picture's bytes as the service sends them, of which only the first
// arrive before the answer stalls.
const QByteArray ServicePicture(4096, 'p');

// The release path of a request ("release/<device>/image/<name>.png").
QString releasePath(const FakeWebService::Request &request)
{
    return QUrlQuery(QString::fromLatin1(request.query())).queryItemValue(QStringLiteral("pn"), QUrl::FullyDecoded);
}

} // namespace

class TestQuitDuringDownload : public QObject
{
    Q_OBJECT

private slots:
    void quitLeavesNoPartialPicture_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("by address") << "127.0.0.1";
        QTest::newRow("by name") << "localhost";
    }

    void quitLeavesNoPartialPicture()
    {
        QFETCH(QString, host);
        FakeWebService service;
        // Every picture is newer on the service; nothing else is there.
        service.handler = [](const FakeWebService::Request &request) {
            const bool picture = releasePath(request).endsWith(QLatin1String(".png"));
            if (request.path() == "/v1/file/last-modified")
                return FakeWebService::Reply(200, picture ? "2099-01-01 00:00:00.000" : "No such file");
            if (request.path() == "/v1/file" && picture) {
                FakeWebService::Reply held(200, ServicePicture);
                held.stallAfterBytes = 100;
                return held;
            }
            return FakeWebService::Reply(404, QByteArray());
        };

        QuorTest::SimAppRun app;
        app.pids = QStringList{QStringLiteral("0140")};
        QVERIFY(QDir().mkpath(app.dataFolder() + QStringLiteral("/data")));
        QFile config(app.dataFolder() + QStringLiteral("/data/config.ini"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[service]\nroot=http://%1:%2/\n").arg(host).arg(service.port()).toUtf8());
        config.close();
        app.start();
        QVERIFY2(app.process.waitForStarted(int(QuorTest::speedLimitMs(30000))), qPrintable(app.process.errorString()));

        // Quit once the picture's first bytes are on their way.
        const auto pictureAsked = [&service] {
            for (const FakeWebService::Replied &r : qAsConst(service.replied)) {
                if (r.target.startsWith("/v1/file?"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pictureAsked() || app.process.state() == QProcess::NotRunning,
                                 int(QuorTest::speedLimitMs(60000)));
        QVERIFY(app.process.state() == QProcess::Running);
        // The partial file of a download on its way. Not the picture first
        // asked for: on a loaded machine its download may run past its
        // deadline and give way to the next before the test looks.
        QString target;
        const auto onItsWay = [&app, &target] {
            QDirIterator files(app.dataFolder() + QStringLiteral("/image"), {QStringLiteral("*.download")},
                               QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            if (!files.hasNext())
                return false;
            target = files.next();
            target.chop(int(qstrlen(".download")));
            return true;
        };
        const auto contents = [&target]() -> std::optional<QByteArray> {
            QFile file(target);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return file.readAll();
        };
        if (!QTest::qWaitFor(onItsWay, int(QuorTest::speedLimitMs(10000)))) {
            QStringList asked;
            for (const FakeWebService::Replied &r : qAsConst(service.replied))
                asked << QStringLiteral("%1 ms: %2").arg(r.atMs).arg(QString::fromLatin1(r.target));
            QFAIL(qPrintable(QStringLiteral("no partial download; the service answered:\n%1\nthe program logged:\n%2")
                                 .arg(asked.join('\n'), app.log().right(4000))));
        }
        const std::optional<QByteArray> had = contents();

        ::kill(pid_t(app.process.processId()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(app.process.state() == QProcess::NotRunning, int(QuorTest::speedLimitMs(30000)));
        QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process.exitCode(), 0);

        QVERIFY(contents() == had);
        QStringList partial;
        QDirIterator files(app.dataFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(QLatin1String(".download")))
                partial << path;
        }
        QCOMPARE(partial, QStringList());
        const QString log = app.log();
        for (const char *late : {"invalid nullptr parameter", "Cannot be used without QApplication"})
            QVERIFY2(!log.contains(QLatin1String(late)), late);
    }

    // SIGTERM while the carousel's archive unpacks (on the unpacker's
    // worker): the program still ends by itself with status 0, and what the
    // unpacking left, stopped at a step or done, the next start's recovery
    // makes whole: the old pictures or all the new ones (stopped once every
    // picture had its place, the new ones stay), nothing beside.
    void quitDuringAnUnpacking()
    {
        constexpr int Pictures = 9000;
        QList<QPair<QString, QByteArray>> entries;
        for (int i = 0; i < Pictures; ++i)
            entries.append({QStringLiteral("ads/%1.png").arg(i), QByteArray(4096, 'a')});
        const QByteArray archive = QuorTest::zipArchive(entries);
        QVERIFY(!archive.isEmpty());
        FakeWebService service;
        service.handler = [&archive](const FakeWebService::Request &request) {
            const bool ads = releasePath(request) == QLatin1String("release/image_ads.zip");
            if (request.path() == "/v1/file/last-modified")
                return FakeWebService::Reply(200, ads ? "2099-01-01 00:00:00.000" : "No such file");
            if (request.path() == "/v1/file" && ads)
                return FakeWebService::Reply(200, archive);
            return FakeWebService::Reply(404, QByteArray());
        };

        QuorTest::SimAppRun app;
        app.pids = QStringList{QStringLiteral("0140")};
        const QString image = app.dataFolder() + QStringLiteral("/image");
        QVERIFY(QDir().mkpath(app.dataFolder() + QStringLiteral("/data")));
        QFile old(image + QStringLiteral("/ads/old.png"));
        QVERIFY(QDir().mkpath(image + QStringLiteral("/ads")) && old.open(QIODevice::WriteOnly));
        old.write("old picture");
        old.close();
        QFile config(app.dataFolder() + QStringLiteral("/data/config.ini"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[service]\nroot=%1\n").arg(service.root()).toUtf8());
        config.close();
        app.start();
        QVERIFY2(app.process.waitForStarted(int(QuorTest::speedLimitMs(30000))), qPrintable(app.process.errorString()));

        // Quit once the unpacking has begun (or, on a machine that let the
        // test look too late, ended).
        const QString staging = app.dataFolder() + QStringLiteral("/.image.unpacking");
        const auto begun = [&] {
            return QFileInfo::exists(staging) || QFile::exists(image + QStringLiteral("/ads/0.png"))
                || app.process.state() == QProcess::NotRunning;
        };
        // The keyboard served too, so that it gets leave reports at the quit.
        QTRY_VERIFY_WITH_TIMEOUT(begun() && (app.handedOver() || app.process.state() == QProcess::NotRunning),
                                 int(QuorTest::speedLimitMs(60000)));
        QVERIFY2(app.process.state() == QProcess::Running, qPrintable(app.log().right(4000)));
        ::kill(pid_t(app.process.processId()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(app.process.state() == QProcess::NotRunning, int(QuorTest::speedLimitMs(30000)));
        QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process.exitCode(), 0);

        const bool stopped = app.log().contains(QLatin1String("stopped the unpacking of"));
        qInfo("the unpacking was %s", stopped ? "stopped" : "not stopped");
        // The unpacking was asked to stop as the quit began, before the
        // window let the keyboard go (its leave reports come after that).
        const QStringList lines = app.log().split(QStringLiteral("\r\n"));
        const int received = int(lines.indexOf(QRegularExpression(".*quit: SIGTERM received.*")));
        const int stopAsked =
            int(lines.indexOf(QRegularExpression(".*unpacker: the program ends during the work on.*"), received));
        const int letGo = int(lines.indexOf(QRegularExpression(".*DKManager kestro-q140 .*"), received));
        QVERIFY(received >= 0);
        if (stopAsked >= 0)
            QVERIFY2(letGo < 0 || stopAsked < letGo, qPrintable(lines.mid(received, letGo - received + 1).join('\n')));
        QVERIFY(Archive::recover(image));
        const QStringList left = QDir(app.dataFolder()).entryList({QStringLiteral(".image.*")},
                                                            QDir::AllEntries | QDir::Hidden | QDir::System);
        QCOMPARE(left, QStringList());
        const QStringList ads = QDir(image + QStringLiteral("/ads")).entryList(QDir::Files);
        const bool asItWas = ads == QStringList{QStringLiteral("old.png")};
        QVERIFY2(asItWas || (ads.size() == Pictures && !ads.contains(QStringLiteral("old.png"))),
                 qPrintable(QStringLiteral("%1 pictures").arg(ads.size())));
    }
};

QUOR_TEST_MAIN(TestQuitDuringDownload)
#include "tst_quitduringdownload.moc"
