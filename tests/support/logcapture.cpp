#include "logcapture.h"

#include <QMutexLocker>

namespace QuorTest {

namespace {
// Worker threads log while a capture comes and goes: the capture in use is
// only looked at, and only let go, under this lock. Never destroyed, so a
// thread still logging at exit finds it.
QMutex &activeLock()
{
    static QMutex *lock = new QMutex;
    return *lock;
}
LogCapture *active = nullptr;
}

LogCapture::LogCapture()
{
    QMutexLocker locker(&activeLock());
    active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    QMutexLocker locker(&activeLock());
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&activeLock());
    if (!active)
        return;
    QMutexLocker own(&active->m_mutex);
    active->m_messages.append(message);
}

QStringList LogCapture::messages() const
{
    QMutexLocker locker(&m_mutex);
    return m_messages;
}

void LogCapture::clear()
{
    QMutexLocker locker(&m_mutex);
    m_messages.clear();
}

int LogCapture::count(const QString &text) const
{
    return messages().count(text);
}

bool LogCapture::inOrder(const QStringList &expected) const
{
    const QStringList all = messages();
    int from = 0;
    for (const QString &text : expected) {
        from = all.indexOf(text, from);
        if (from < 0)
            return false;
        ++from;
    }
    return true;
}

} // namespace QuorTest
