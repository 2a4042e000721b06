#pragma once
// A sound capture that delivers the packets a test queues, of any length, and
// notes what happens to it in a log shared with the test.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QWaitCondition>

#include <memory>

#include "platform/soundcapture.h"

namespace QuorTest {

struct CaptureScript
{
    QMutex mutex;
    QWaitCondition queued;
    QList<QByteArray> packets;
    bool opens = true;
    // Once the queue is empty, the next read fails (ends a loop run in place).
    bool failWhenEmpty = false;
    int reads = 0;
    QStringList log;   // "open N", "close N"
    int made = 0;
    // Reads of capture number `stuck` (from 1) wait until release(), as a
    // read the sound server never answers; `waiting` counts those under way.
    int stuck = 0;
    int waiting = 0;

    void release()
    {
        QMutexLocker lock(&mutex);
        stuck = 0;
        queued.wakeAll();
    }
    int waitingNow()
    {
        QMutexLocker lock(&mutex);
        return waiting;
    }

    void push(const QByteArray &packet)
    {
        QMutexLocker lock(&mutex);
        packets.append(packet);
        queued.wakeAll();
    }
    int readCount()
    {
        QMutexLocker lock(&mutex);
        return reads;
    }
    QStringList events()
    {
        QMutexLocker lock(&mutex);
        return log;
    }
};

class ScriptedCapture : public SoundCapture
{
public:
    explicit ScriptedCapture(std::shared_ptr<CaptureScript> script)
        : m_script(std::move(script))
    {
        QMutexLocker lock(&m_script->mutex);
        m_number = ++m_script->made;
    }
    ~ScriptedCapture() override
    {
        QMutexLocker lock(&m_script->mutex);
        m_script->log.append(QStringLiteral("close %1").arg(m_number));
    }

    bool open() override
    {
        QMutexLocker lock(&m_script->mutex);
        m_script->log.append(QStringLiteral("open %1").arg(m_number));
        return m_script->opens;
    }

    bool read(QByteArray &packet) override
    {
        QMutexLocker lock(&m_script->mutex);
        ++m_script->reads;
        if (m_script->stuck == m_number) {
            ++m_script->waiting;
            while (m_script->stuck == m_number)
                m_script->queued.wait(&m_script->mutex);
            --m_script->waiting;
        }
        if (m_script->packets.isEmpty()) {
            if (m_script->failWhenEmpty)
                return false;
            m_script->queued.wait(&m_script->mutex, 10);
        }
        packet = m_script->packets.isEmpty() ? QByteArray() : m_script->packets.takeFirst();
        return true;
    }

private:
    std::shared_ptr<CaptureScript> m_script;
    int m_number = 0;
};

} // namespace QuorTest
