/*
 * Repeats process() on a worker thread until a stop is asked for, and holds the loop between steps
 * while paused. Changes to m_pause and m_stop are made under m_mutex, so a wake cannot slip in
 * between the check in run() and its wait.
 */
#include "thread/thread.h"

#include <QDebug>

Thread::Thread(QObject *parent)
    : QThread(parent)
{
}

Thread::~Thread()
{
    stop();
}

int Thread::state() const
{
    if (!isRunning())
        return 0;
    return m_pause ? 2 : 1;
}

void Thread::start(QThread::Priority pri)
{
    if (!isRunning()) {
        // A stop() that raced with the end of the previous run must not end
        // this one at once.
        {
            QMutexLocker lock(&m_mutex);
            m_pause = false;
            m_stop = false;
        }
        aboutToStart();
    }
    QThread::start(pri);
}

void Thread::start()
{
    start(QThread::InheritPriority);
}

void Thread::stop()
{
    if (!isRunning())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    // Waking the pause wait does nothing for a step in progress, so that is cut short separately.
    interruptStep();
    quit();
    wait();
}

void Thread::requestStop()
{
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_wake.wakeAll();
}

void Thread::pause()
{
    if (!isRunning())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_pause = true;
    }
    interruptStep();
}

void Thread::resume()
{
    if (!isRunning())
        return;
    QMutexLocker lock(&m_mutex);
    m_pause = false;
    m_wake.wakeAll();
}

void Thread::run()
{
    qDebug() << "enter thread : " << QThread::currentThreadId();
    while (!m_stop) {
        process();
        QMutexLocker lock(&m_mutex);
        // A stop ends a pause too; otherwise the wait() in stop() would never return.
        while (m_pause && !m_stop)
            m_wake.wait(&m_mutex);
    }
    {
        QMutexLocker lock(&m_mutex);
        m_pause = false;
        m_stop = false;
    }
    qDebug() << "exit thread : " << QThread::currentThreadId();
}
