/*
 * Reduces a captured block and its spectrum to the few values that are displayed.
 */
#include "audio/audiolevels.h"

#include "audio/audioformat.h"

#include <QtEndian>

#include <algorithm>

double blockPeak(const QByteArray &block)
{
    // Halving the size drops an odd last byte, and a short or empty block is never read past its
    // end.
    const int samples = std::min(LevelSampleCount, block.size() / 2);
    const char *data = block.constData();
    double peak = 0.0;
    for (int i = 0; i < samples; ++i)
        peak = std::max(peak, sampleToLevel(qFromLittleEndian<qint16>(data + 2 * i)));
    return peak;
}

void foldSpectrum(const FrequencySpectrum &spectrum, QVector<SpectrumBar> &bars)
{
    for (SpectrumBar &bar : bars)
        bar = SpectrumBar();
    // Must precede the division by the bar count.
    if (bars.isEmpty())
        return;
    const double width = SpectrumBarsTopHz / bars.size();
    for (const FrequencySpectrum::Element &element : spectrum) {
        const double f = element.frequency;
        // Written as a negation so that a NaN frequency is skipped too.
        if (!(f >= 0.0 && f < SpectrumBarsTopHz))
            continue;
        // With 20 bars each is 50 Hz wide, so 130 Hz falls into bar 2. The minimum catches a
        // quotient rounded up to the bar count.
        const int index = std::min(int(f / width), bars.size() - 1);
        SpectrumBar &bar = bars[index];
        bar.level = std::max(bar.level, element.amplitude);
        bar.clipped = bar.clipped || element.clipped;
    }
}
