/*
 * Holds a peak and lets it fall linearly; updateLevel starts the timer and onTimerOut stops it at
 * zero.
 */
#include "audio/levelmeter.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

LevelMeter::LevelMeter(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    clock = [started] { return started->elapsed(); };

    m_timer->setInterval(DecayIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &LevelMeter::onTimerOut);
    // Runs only while a peak falls: an idle program is not woken 25 times a second.
    qDebug() << "LevelMeter created";
}

float LevelMeter::updateLevel(double peakLevel)
{
    // Compared with the fallen level, so a block quieter than the old peak can still start a new
    // one.
    if (peakLevel > m_decayedPeakLevel) {
        m_peakLevel = peakLevel;
        m_decayedPeakLevel = peakLevel;
        m_peakTime = clock();
        m_hasPeak = true;
        if (!m_timer->isActive())
            m_timer->start();
    }
    return float(m_decayedPeakLevel);
}

void LevelMeter::onTimerOut()
{
    if (!m_hasPeak) {
        m_timer->stop();
        return;
    }
    // Counted from the peak's time, not per tick, so late ticks do not slow the fall: 0.8 is 0.6
    // after 100 ms and 0 after 400.
    const double decay = PeakDecayRate * double(clock() - m_peakTime);
    m_decayedPeakLevel = m_peakLevel > decay ? m_peakLevel - decay : 0.0;
    if (m_decayedPeakLevel <= 0.0) {
        m_hasPeak = false;
        m_timer->stop();
    }
}

bool LevelMeter::isDecaying() const
{
    return m_timer->isActive();
}
