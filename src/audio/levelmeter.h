#pragma once
// The level shown for the captured sound: it jumps to each new peak and then
// falls by 0.002 per millisecond, updated every 40 ms while it falls.

#include <QObject>

#include <functional>

class QTimer;

class LevelMeter : public QObject
{
    Q_OBJECT

public:
    static constexpr double PeakDecayRate = 0.002;   // per millisecond
    static constexpr int DecayIntervalMs = 40;

    explicit LevelMeter(QObject *parent = nullptr);

    // The level to show, 0 to 1, after a block whose peak is `peakLevel`.
    float updateLevel(double peakLevel);

    // Milliseconds of a monotonic clock; tests put their own clock here.
    std::function<qint64()> clock;

    bool isDecaying() const;

public slots:
    void onTimerOut();

private:
    double m_peakLevel = 0;
    double m_decayedPeakLevel = 0;
    qint64 m_peakTime = 0;
    bool m_hasPeak = false;
    QTimer *m_timer;
};
