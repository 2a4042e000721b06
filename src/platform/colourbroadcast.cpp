/*
 * Thins the colour broadcasts and hands them to the target on the target's own thread, returning
 * only when it is done with them. The clock and the time of the last forwarded broadcast decide
 * together what is dropped.
 */
#include "platform/colourbroadcast.h"

#include "platform/inputhooks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

ColourBroadcast::ColourBroadcast(QObject *parent)
    : QObject(parent)
{
    setClock([] {
        static QElapsedTimer monotonic;
        if (!monotonic.isValid())
            monotonic.start();
        return monotonic.elapsed();
    });
}

void ColourBroadcast::setClock(std::function<qint64()> clock)
{
    // The clock must be callable, as it is read at once. Counting from now, a first effect within
    // 40 ms is dropped too.
    m_clock = std::move(clock);
    m_lastForwarded = m_clock();
}

bool ColourBroadcast::registerRuntime()
{
    qDebug() << "colour broadcast: no runtime on this system, broadcasts stay off";
    return false;
}

int ColourBroadcast::callback(int type, const void *data)
{
    if (type != ColourEffect || !data)
        return 0;
    // With the last one at 1000, an effect at 1039 is dropped and one at 1040 goes on.
    const qint64 now = m_clock();
    if (now - m_lastForwarded < MinSpacingMs)
        return 0;
    m_lastForwarded = now;

    QObject *target = m_target;
    if (!target)
        return 0;
    const auto forward = [target, data] {
        HookEvent event(WM_CHROMA_BROADCAST, 0, 0, data);
        QCoreApplication::sendEvent(target, &event);
    };
    // The data lives only while the callback runs: wait for the target's thread.
    if (QThread::currentThread() == target->thread())
        forward();
    else
        QMetaObject::invokeMethod(target, forward, Qt::BlockingQueuedConnection);
    return 0;
}
