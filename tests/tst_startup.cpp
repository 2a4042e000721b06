// Start-up of the real program: one running copy per user, a later copy
// waking the running one, recovery after a crash, and "-autorun".

#include "quortest.h"
#include "speedlimit.h"

#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// How long a start or an end of the whole program may take: a process of the
// sanitizer build starts and ends several times slower.
int processWait(int ms)
{
    return int(QuorTest::speedLimitMs(ms));
}

// One user's world for the program: its own home, data and runtime folders.
class UserSession
{
public:
    UserSession()
    {
        runtime = home.path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    ~UserSession()
    {
        for (auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(processWait(5000));
            }
        }
    }

    QProcess *start(const QStringList &arguments = {})
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess *process = processes.back().get();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(executable(), arguments);
        return process;
    }

    // Every line of every log file, in file-name order.
    QStringList log() const
    {
        const QDir folder(home.path() + QStringLiteral("/data/Kestro/Quor Engine/xml"));
        QStringList lines;
        for (const QString &name : folder.entryList({QStringLiteral("log(*).txt")}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                lines += QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
        return lines;
    }

    int logCount(const QString &text) const
    {
        int n = 0;
        for (const QString &line : log())
            n += line.contains(text);
        return n;
    }

    static QString executable()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../kestro-quor-engine");
    }

    QTemporaryDir home;
    QString runtime;

private:
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> processes;
};

const QString Started = QStringLiteral("] started,");
const QString StartedHidden = QStringLiteral("] started, hidden in the tray");
// Where there is no system tray (as here, off screen) "-autorun" minimises.
const QString StartedMinimised = QStringLiteral("] started, minimised, no system tray");
const QString StartedShown = QStringLiteral("] started, window shown");
const QString Woken = QStringLiteral("] another copy was started: bringing the window to the front");
const QString Shown = QStringLiteral("] showEvent");

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(UserSession::executable()).isExecutable(), "build the application first");
    }

    // Started with "-autorun" (hidden in the tray, or minimised where there
    // is none), the first copy is brought to the front by a second start,
    // which ends at once with status 0.
    void secondCopyWakesTheFirst()
    {
        UserSession user;
        user.start({QStringLiteral("-autorun")});
        QTRY_COMPARE_WITH_TIMEOUT(user.logCount(StartedHidden) + user.logCount(StartedMinimised), 1, processWait(10000));
        const bool hidden = user.logCount(StartedHidden) == 1;
        if (hidden)
            QCOMPARE(user.logCount(Shown), 0);

        QProcess *second = user.start();
        QVERIFY(second->waitForFinished(processWait(10000)));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(user.logCount(Woken), 1, processWait(5000));
        QTRY_VERIFY_WITH_TIMEOUT(user.logCount(Shown) >= 1, processWait(5000));
        QCOMPARE(user.logCount(Started), 1);

        // Neither the lock nor the socket is open to other users.
        const QFileInfo socket(user.runtime + QStringLiteral("/kestro-quor-engine"));
        QVERIFY(socket.exists());
        QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    // A copy killed outright leaves its lock and socket behind; the next
    // start takes both over and answers later copies.
    void crashedCopyDoesNotBlockTheNext()
    {
        UserSession user;
        QProcess *crashed = user.start();
        QTRY_COMPARE_WITH_TIMEOUT(user.logCount(StartedShown), 1, processWait(10000));
        crashed->kill();
        QVERIFY(crashed->waitForFinished(processWait(5000)));
        QVERIFY(QFileInfo::exists(user.runtime + QStringLiteral("/kestro-quor-engine")));
        QVERIFY(QFileInfo::exists(user.runtime + QStringLiteral("/Kestro_Quor_Engine.lock")));

        // The switch is case-sensitive: in capitals it does not hide the window.
        user.start({QStringLiteral("-AUTORUN")});
        QTRY_COMPARE_WITH_TIMEOUT(user.logCount(StartedShown), 2, processWait(10000));

        QProcess *third = user.start();
        QVERIFY(third->waitForFinished(processWait(10000)));
        QCOMPARE(third->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(user.logCount(Woken), 1, processWait(5000));
        QCOMPARE(user.logCount(Started), 2);
    }

    // A copy that loses a start race (the winner holds the lock but did not
    // answer yet) ends without touching the winner's socket.
    void losingCopyLeavesTheSocketAlone()
    {
        UserSession user;
        QLockFile winnerLock(user.runtime + QStringLiteral("/Kestro_Quor_Engine.lock"));
        QVERIFY(winnerLock.tryLock(0));
        const QString socketPath = user.runtime + QStringLiteral("/kestro-quor-engine");
        QFile socket(socketPath);
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.write("winner");
        socket.close();

        QProcess *loser = user.start();
        QVERIFY(loser->waitForFinished(processWait(10000)));
        QCOMPARE(loser->exitCode(), 0);
        QCOMPARE(user.logCount(Started), 0);
        QVERIFY(socket.open(QIODevice::ReadOnly));
        QCOMPARE(socket.readAll(), QByteArray("winner"));
    }
};

QUOR_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
