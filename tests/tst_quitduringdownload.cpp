// The whole program ended by SIGTERM (which ends it as its Quit does) while
// a picture comes from the web service, whose answer stops part way and
// stays open: the program ends by itself with status 0, the picture it had
// stays as it was, no partial download is left beside it, and no network
// work outlives the application object (its look-ups and threads would log
// connections to the gone application). The service is reached by address
// and by name.

#include "quortest.h"

#include "fakewebservice.h"
#include "simapprun.h"
#include "speedlimit.h"

#include <QDirIterator>
#include <QFile>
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
};

QUOR_TEST_MAIN(TestQuitDuringDownload)
#include "tst_quitduringdownload.moc"
