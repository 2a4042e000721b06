#include "quortest.h"

#include "platform/archive/archive.h"

#include <QMutex>
#include <QThread>

#include <pthread.h>

namespace QuorTest {

namespace {

QtMessageHandler testLogger = nullptr;
Qt::HANDLE testThread = nullptr;

const char *prefix(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "QDEBUG ";
    case QtInfoMsg: return "QINFO  ";
    case QtWarningMsg: return "QWARN  ";
    case QtCriticalMsg: return "QCRITICAL";
    case QtFatalMsg: return "QFATAL ";
    }
    return "QDEBUG ";
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QThread::currentThreadId() == testThread && testLogger) {
        testLogger(type, context, message);
        return;
    }
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    QByteArray line(prefix(type));
    line.append(": [").append(name).append("] ").append(message.toLocal8Bit()).append('\n');
    // One writer at a time, so lines of two threads never mix.
    static QBasicMutex lock;
    QMutexLocker locker(&lock);
    fwrite(line.constData(), 1, size_t(line.size()), stdout);
    fflush(stdout);
}

} // namespace

int exec(QObject *test, int argc, char *argv[])
{
    // qInit installs QtTest's logger, which is handed the main thread's
    // messages from here on; qCleanup puts back what was there before.
    QTest::qInit(test, argc, argv);
    // No test checks what reaches the disk, and beside other programs' large
    // writes one sync of it can take many seconds: the unpackings' syncs are
    // taken as made. A test of the syncs themselves sets its own hook.
    Archive::setSyncHook([](Archive::Synced, const QString &) { return Archive::SyncSkipped; });
    testThread = QThread::currentThreadId();
    testLogger = qInstallMessageHandler(handler);
    const int result = QTest::qRun();
    QTest::qCleanup();
    return result;
}

} // namespace QuorTest
