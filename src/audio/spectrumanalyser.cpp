/*
 * Passes one block at a time to m_thread and forwards its result. m_state guards this: requests
 * made before the answer arrives are dropped, not queued.
 */
#include "audio/spectrumanalyser.h"

#include <QDebug>
#include <QMetaObject>

SpectrumAnalyser::SpectrumAnalyser(QObject *parent)
    : QObject(parent)
    , m_thread(new SpectrumAnalyserThread(this))
{
    qRegisterMetaType<FrequencySpectrum>("FrequencySpectrum");
    qRegisterMetaType<WindowFunction>("WindowFunction");
    connect(m_thread, &SpectrumAnalyserThread::calculationComplete, this, &SpectrumAnalyser::calculationComplete);
    qDebug() << "SpectrumAnalyser created";
}

void SpectrumAnalyser::setWindowFunction(WindowFunction type)
{
    QMetaObject::invokeMethod(m_thread, "setWindowFunction", Qt::AutoConnection, Q_ARG(WindowFunction, type));
}

void SpectrumAnalyser::requestSpectrum(const QByteArray &buffer, const AudioFormat &format)
{
    if (m_state != Idle)
        return;
    // Covers all channels: 16-bit stereo gives 4.
    const int bytesPerSample = format.sampleSize() * format.channelCount() / 8;
    // Set before the call, which may run directly and finish at once; set afterwards, Busy would
    // never be cleared.
    m_state = Busy;
    QMetaObject::invokeMethod(m_thread, "calculateSpectrum", Qt::AutoConnection, Q_ARG(QByteArray, buffer),
                              Q_ARG(int, format.sampleRate()), Q_ARG(int, bytesPerSample));
}

// The calculation runs on; only its result is discarded, and new requests wait for its completion
// to restore Idle.
void SpectrumAnalyser::cancelSpectrum()
{
    if (m_state == Busy)
        m_state = Cancelled;
}

void SpectrumAnalyser::calculationComplete(FrequencySpectrum spectrum)
{
    if (m_state == Busy)
        emit spectrumChanged(spectrum);
    m_state = Idle;
}
