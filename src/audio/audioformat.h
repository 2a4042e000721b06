#pragma once
// Conversions between samples, levels, byte counts and durations of a
// QAudioFormat, and its description in words.

#include <QAudioFormat>
#include <QString>

double sampleToLevel(qint16 sample);
qint16 levelToSample(double level);
qint64 bytesToMicroseconds(const QAudioFormat &format, qint64 bytes);
// Rounded down to whole frames.
qint64 microsecondsToBytes(const QAudioFormat &format, qint64 microseconds);
double halfSampleRate(const QAudioFormat &format);
// "44100 Hz 16 bit signed LE mono"; empty for a default format.
QString describeFormat(const QAudioFormat &format);
bool isPcmFormat(const QAudioFormat &format);
bool isSigned16LittleEndian(const QAudioFormat &format);
