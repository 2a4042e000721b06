#include "logcapture.h"

#include <QMutexLocker>

namespace QuorTest {

namespace {
LogCapture *active = nullptr;
}

LogCapture::LogCapture()
{
    active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (!active)
        return;
    QMutexLocker locker(&active->m_mutex);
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
