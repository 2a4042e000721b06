#pragma once
// What the window takes from one captured block: its peak, and its spectrum
// folded into the keyboard's bars.

#include <QByteArray>
#include <QVector>

#include "audio/frequencyspectrum.h"
#include "core/spectrumbar.h"

// Samples read for the level: the whole 19200-byte block.
constexpr int LevelSampleCount = 9600;
// The bars cover 0 up to (not including) this frequency.
constexpr double SpectrumBarsTopHz = 1000.0;

// The largest sample of the block's first LevelSampleCount signed 16-bit
// little-endian samples as a level; 0 when none is above 0.
double blockPeak(const QByteArray &block);

// Zeroes every bar, then gives each bar the largest amplitude of the points
// in its share of 0 to SpectrumBarsTopHz and ORs their clipped flags.
void foldSpectrum(const FrequencySpectrum &spectrum, QVector<SpectrumBar> &bars);
