#pragma once
// Analyses one block of sound at a time: a block handed in while an analysis
// is under way is dropped. The analysis runs synchronously, so
// spectrumChanged is emitted before requestSpectrum returns.

#include <QByteArray>
#include <QObject>

#include "audio/audioformat.h"
#include "audio/frequencyspectrum.h"
#include "audio/spectrumanalyserthread.h"

class SpectrumAnalyser : public QObject
{
    Q_OBJECT

public:
    explicit SpectrumAnalyser(QObject *parent = nullptr);

    void setWindowFunction(WindowFunction type);
    void requestSpectrum(const QByteArray &buffer, const AudioFormat &format);
    // The analysis under way ends without a result.
    void cancelSpectrum();
    bool isIdle() const { return m_state == Idle; }

signals:
    void spectrumChanged(FrequencySpectrum spectrum);

private slots:
    void calculationComplete(FrequencySpectrum spectrum);

private:
    enum State { Idle, Busy, Cancelled };

    SpectrumAnalyserThread *m_thread;
    State m_state = Idle;
};
