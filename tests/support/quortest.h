#pragma once
// Shared set-up of the test programs: the application identity, a private
// data folder under the test's own HOME, and QtTest's main.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include "core/global.h"
#include "core/product.h"
#include "manager/resourcesync.h"

#include <QSettings>

#include "memorypasswordstore.h"

namespace QuorTest {

// Creates the folders the environment points at and sets the program's identity
// and data folder as start-up does.
inline void prepareEnvironment()
{
    for (const char *var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = qEnvironmentVariable(var);
        if (!dir.isEmpty())
            QDir().mkpath(dir);
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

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
        QuorTest::prepareEnvironment();                            \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))        \
            qputenv("QT_QPA_PLATFORM", "offscreen");               \
        QApplication app(argc, argv);                              \
        QuorTest::setIdentity();                                   \
        QuorTest::MemoryPasswordStore neverTheKeyRing;             \
        TestClass tc;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                 \
        return QTest::qExec(&tc, argc, argv);                      \
    }
