#pragma once
// Shared set-up of the test programs: a home folder of their own, the
// application identity and data folder under it, and QtTest's main.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include "core/global.h"
#include "core/product.h"
#include "manager/resourcesync.h"
#include "thread/datathread.h"

#include <QSettings>

#include "memorypasswordstore.h"

namespace QuorTest {

// A home of the test process's own: a fresh temporary folder that HOME and the
// XDG folders point at, so two runs of the suite (or of one test) never share
// settings, data or the single-instance lock. Removed when the test ends,
// unless QUOR_KEEP_TEST_HOME is set: then its path is printed and it stays.
class PrivateHome
{
public:
    explicit PrivateHome(const char *argv0)
        : dir(QDir::temp().filePath(QStringLiteral("quor-%1-XXXXXX").arg(QFileInfo(QString::fromLocal8Bit(argv0)).fileName())))
    {
        if (!dir.isValid())
            qFatal("cannot make a home folder for the test in %s", qPrintable(QDir::tempPath()));
        keep = !qEnvironmentVariableIsEmpty("QUOR_KEEP_TEST_HOME");
        dir.setAutoRemove(!keep);
        const QString home = dir.path();
        const struct
        {
            const char *var, *sub;
        } folders[] = {{"HOME", ""}, {"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/config"},
                       {"XDG_CACHE_HOME", "/cache"}, {"XDG_RUNTIME_DIR", "/run"}};
        for (const auto &f : folders) {
            const QString path = home + QLatin1String(f.sub);
            QDir().mkpath(path);
            qputenv(f.var, QFile::encodeName(path));
        }
        // The runtime folder must be the user's alone.
        QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~PrivateHome()
    {
        if (keep)
            fprintf(stderr, "test home kept: %s\n", qPrintable(dir.path()));
    }
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

private:
    QTemporaryDir dir;
    bool keep = false;
};

// A web-service root the program refuses to use: nothing is sent, every
// request fails at once.
inline const QString OfflineServiceRoot = QStringLiteral("http://offline.invalid/");

inline void setServiceRoot(const QString &root)
{
    QSettings config(dataPath + QStringLiteral("/data/config.ini"), QSettings::IniFormat);
    config.setValue(QStringLiteral("/service/root"), root);
}

inline void setIdentity()
{
    QCoreApplication::setOrganizationName(Product::OrganizationName);
    QCoreApplication::setApplicationName(Product::ApplicationName);
    QCoreApplication::setApplicationVersion(Product::version());
    dataPath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataPath);
    // No test reaches the internet: the web service is a root the program
    // refuses unless a test starts the fake service, and resource downloads
    // start without the managers' pause.
    setServiceRoot(OfflineServiceRoot);
    ResourceSync::downloadPauseMs = 0;
}

// Runs the test object as QTest::qExec does, except that messages logged on
// any thread but this one bypass QtTest's logger: it names the test function
// and data row the main thread is in, and reads them while that thread moves
// on, which crashes a test whose workers log as it goes from one row or
// function to the next. Those messages go straight to the standard output,
// each line whole, under the thread's name. So they reach the console and
// ctest's --output-on-failure, but not a report written to a file with
// -o file,xml (one written to the standard output gets them mixed in, as
// plain lines); QTest::ignoreMessage cannot match them, -silent does not
// quiet them, and they count for no -maxwarnings. A test that checks what a
// worker logs reads it through a LogCapture.
int exec(QObject *test, int argc, char *argv[]);

// Path of a file under tests/fixtures.
inline QString fixture(const QString &relative)
{
    return QStringLiteral(QUOR_TEST_FIXTURES "/") + relative;
}

} // namespace QuorTest

// QtTest main with a QApplication (widgets on the offscreen platform).
#define QUOR_TEST_MAIN(TestClass)                                  \
    int main(int argc, char *argv[])                               \
    {                                                              \
        QuorTest::PrivateHome home(argv[0]);                       \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))        \
            qputenv("QT_QPA_PLATFORM", "offscreen");               \
        QApplication app(argc, argv);                              \
        QuorTest::setIdentity();                                   \
        QuorTest::MemoryPasswordStore neverTheKeyRing;             \
        int result = 0;                                            \
        {                                                          \
            TestClass tc;                                          \
            QTEST_SET_MAIN_SOURCE_PATH                             \
            result = QuorTest::exec(&tc, argc, argv);              \
        }                                                          \
        /* As the program does: no released worker outlives main. */ \
        DataThread::awaitReleased();                               \
        return result;                                             \
    }
