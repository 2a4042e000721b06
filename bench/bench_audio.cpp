// One analysed block on the GUI thread: the spectrum of a 19200-byte block,
// its peak and the folding into 40 bars. About sixteen run a second; each
// should stay well under 0.5 ms.

#include <benchmark/benchmark.h>

#include "audio/audiolevels.h"
#include "audio/levelmeter.h"
#include "audio/spectrumanalyser.h"

#include <QCoreApplication>
#include <QtEndian>

#include <cmath>

static void BM_AnalyseBlock(benchmark::State &state)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QByteArray block(19200, '\0');
    for (int i = 0; i < 9600; ++i)
        qToLittleEndian<qint16>(qint16(12000 * std::sin(i * 0.07) + 3000 * std::sin(i * 0.9)), block.data() + 2 * i);
    AudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(AudioFormat::LittleEndian);
    format.setSampleType(AudioFormat::SignedInt);

    SpectrumAnalyser analyser;
    LevelMeter meter;
    QVector<SpectrumBar> bars(40);
    QObject::connect(&analyser, &SpectrumAnalyser::spectrumChanged,
                     [&](FrequencySpectrum spectrum) { foldSpectrum(spectrum, bars); });
    for (auto _ : state) {
        analyser.requestSpectrum(block, format);
        benchmark::DoNotOptimize(meter.updateLevel(blockPeak(block)));
        benchmark::DoNotOptimize(bars.data());
    }
}
BENCHMARK(BM_AnalyseBlock)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
