/*
 * Turns a block of 16-bit samples into a spectrum: each sample becomes a level, is scaled by the
 * window table and goes through the transform, whose output gives a frequency and a logarithmic
 * amplitude per element. The buffers and the window table are made on the first block and reused
 * for later ones. The result leaves through a signal at the end of the calculation.
 */
#include "audio/spectrumanalyserthread.h"

#include "audio/audioformat.h"
#include "audio/fftrealwrapper.h"

#include <QtEndian>

#include <cmath>

static_assert(SpectrumAnalyserThread::SampleCount == FFTRealWrapper::Length, "one transform per block");

SpectrumAnalyserThread::SpectrumAnalyserThread(QObject *parent)
    : QObject(parent)
{
}

void SpectrumAnalyserThread::ensureBuffers()
{
    if (m_fft)
        return;
    m_fft = new FFTRealWrapper;
    m_window.resize(SampleCount);
    m_input.resize(SampleCount);
    m_output.resize(SampleCount);
    m_spectrum = FrequencySpectrum(SampleCount);
    buildWindow();
}

SpectrumAnalyserThread::~SpectrumAnalyserThread()
{
    delete m_fft;
}

void SpectrumAnalyserThread::setWindowFunction(WindowFunction type)
{
    m_windowFunction = type;
    // Before the first block there is no table to fill; the stored choice takes effect when
    // ensureBuffers builds it.
    if (m_fft)
        buildWindow();
}

void SpectrumAnalyserThread::buildWindow()
{
    for (int i = 0; i < SampleCount; ++i) {
        double x = 0.0;
        switch (m_windowFunction) {
        case NoWindow:
            x = 1.0;
            break;
        case HannWindow:
            x = 0.5 * (1 - std::cos(2 * M_PI * i / (SampleCount - 1)));
            break;
        }
        m_window[i] = float(x);
    }
}

void SpectrumAnalyserThread::calculateSpectrum(QByteArray buffer, int inputFrequency, int bytesPerSample)
{
    ensureBuffers();
    const char *data = buffer.constData();
    const qint64 size = buffer.size();
    for (int i = 0; i < SampleCount; ++i) {
        const qint64 offset = qint64(i) * bytesPerSample;
        const qint16 sample = offset >= 0 && offset + 2 <= size ? qFromLittleEndian<qint16>(data + offset) : 0;
        const float level = float(sampleToLevel(sample));
        m_input[i] = level * m_window[i];
    }

    m_fft->calculateFFT(m_output.data(), m_input.data());

    constexpr int half = SampleCount / 2;
    for (int i = 2; i <= half; ++i) {
        FrequencySpectrum::Element &element = m_spectrum[i];
        element.frequency = qreal(i * inputFrequency) / SampleCount;
        const qreal real = m_output[i];
        // Real parts are read from index i, imaginary parts from half + i. The last element has
        // none: index 2048 + 2048 would lie past the 4096 floats.
        const qreal imag = i < half ? m_output[half + i] : 0.0;
        const qreal magnitude = std::sqrt(real * real + imag * imag);
        // Magnitude 1 gives 0 and about 259 gives 1, the two ends of the clamped range.
        qreal amplitude = 0.18 * std::log(magnitude);
        element.clipped = amplitude > 1.0;
        // Silence gives log(0), minus infinity: shown as nothing.
        if (!(amplitude > 0.0))
            amplitude = 0.0;
        else if (amplitude > 1.0)
            amplitude = 1.0;
        element.amplitude = amplitude;
    }
    emit calculationComplete(m_spectrum);
}
