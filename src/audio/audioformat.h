#pragma once
// The layout of a block of sound samples (what the capture delivers and the
// analysis reads), conversions between samples, levels, byte counts and
// durations of such a layout, and its description in words.

#include <QMetaType>
#include <QString>
#include <QSysInfo>

class AudioFormat
{
public:
    enum SampleType { Unknown, SignedInt, UnSignedInt, Float };
    enum Endian { BigEndian = QSysInfo::BigEndian, LittleEndian = QSysInfo::LittleEndian };

    int sampleRate() const { return m_sampleRate; }
    void setSampleRate(int rate) { m_sampleRate = rate; }
    int channelCount() const { return m_channelCount; }
    void setChannelCount(int count) { m_channelCount = count; }
    // In bits.
    int sampleSize() const { return m_sampleSize; }
    void setSampleSize(int bits) { m_sampleSize = bits; }
    QString codec() const { return m_codec; }
    void setCodec(const QString &codec) { m_codec = codec; }
    Endian byteOrder() const { return m_byteOrder; }
    void setByteOrder(Endian order) { m_byteOrder = order; }
    SampleType sampleType() const { return m_sampleType; }
    void setSampleType(SampleType type) { m_sampleType = type; }

    bool operator==(const AudioFormat &other) const
    {
        return m_sampleRate == other.m_sampleRate && m_channelCount == other.m_channelCount
               && m_sampleSize == other.m_sampleSize && m_codec == other.m_codec
               && m_byteOrder == other.m_byteOrder && m_sampleType == other.m_sampleType;
    }
    bool operator!=(const AudioFormat &other) const { return !(*this == other); }

private:
    // Unset until given, as in a default-constructed format.
    int m_sampleRate = -1;
    int m_channelCount = -1;
    int m_sampleSize = -1;
    QString m_codec;
    Endian m_byteOrder = Endian(QSysInfo::ByteOrder);
    SampleType m_sampleType = Unknown;
};
Q_DECLARE_METATYPE(AudioFormat)

double sampleToLevel(qint16 sample);
qint16 levelToSample(double level);
qint64 bytesToMicroseconds(const AudioFormat &format, qint64 bytes);
// Rounded down to whole frames.
qint64 microsecondsToBytes(const AudioFormat &format, qint64 microseconds);
double halfSampleRate(const AudioFormat &format);
// "44100 Hz 16 bit signed LE mono"; empty for a default format.
QString describeFormat(const AudioFormat &format);
bool isPcmFormat(const AudioFormat &format);
bool isSigned16LittleEndian(const AudioFormat &format);
