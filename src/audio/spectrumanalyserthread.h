#pragma once
// The spectrum computation behind SpectrumAnalyser. Despite its name it is an
// object in its owner's thread: the owner calls it by name, so the work could
// move to a thread of its own without changing the callers.

#include <QByteArray>
#include <QObject>
#include <QVector>

#include "audio/frequencyspectrum.h"

class FFTRealWrapper;

enum WindowFunction {
    NoWindow = 0,
    HannWindow = 1,
};

Q_DECLARE_METATYPE(WindowFunction)

class SpectrumAnalyserThread : public QObject
{
    Q_OBJECT

public:
    static constexpr int SampleCount = 4096;

    explicit SpectrumAnalyserThread(QObject *parent);
    ~SpectrumAnalyserThread() override;

public slots:
    void setWindowFunction(WindowFunction type);
    // Reads SampleCount signed 16-bit little-endian samples, one every
    // bytesPerSample bytes; missing bytes read as silence.
    void calculateSpectrum(QByteArray buffer, int inputFrequency, int bytesPerSample);

signals:
    void calculationComplete(FrequencySpectrum spectrum);

private:
    // The transform and its buffers come with the first block: most runs
    // never analyse any sound.
    void ensureBuffers();
    void buildWindow();

    FFTRealWrapper *m_fft = nullptr;
    WindowFunction m_windowFunction = HannWindow;
    QVector<float> m_window;
    QVector<float> m_input;
    QVector<float> m_output;
    FrequencySpectrum m_spectrum;
};
