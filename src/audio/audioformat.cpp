#include "audio/audioformat.h"

double sampleToLevel(qint16 sample)
{
    return double(sample) / 32768.0;
}

qint16 levelToSample(double level)
{
    return qint16(level * 32767);
}

namespace {

qint64 bytesPerSecond(const QAudioFormat &format)
{
    return qint64(format.sampleRate()) * format.channelCount() * (format.sampleSize() / 8);
}

} // namespace

qint64 bytesToMicroseconds(const QAudioFormat &format, qint64 bytes)
{
    const qint64 rate = bytesPerSecond(format);
    // A format without rate, channels or sample size has no duration.
    return rate > 0 ? bytes * 1000000 / rate : 0;
}

qint64 microsecondsToBytes(const QAudioFormat &format, qint64 microseconds)
{
    qint64 n = bytesPerSecond(format) * microseconds / 1000000;
    const qint64 frame = qint64(format.channelCount()) * format.sampleSize();
    if (frame > 0)
        n -= n % frame;
    return n;
}

double halfSampleRate(const QAudioFormat &format)
{
    return format.sampleRate() / 2;
}

QString describeFormat(const QAudioFormat &format)
{
    if (format == QAudioFormat())
        return QString();
    if (format.codec() != QLatin1String("audio/pcm"))
        return format.codec();

    QString type;
    switch (format.sampleType()) {
    case QAudioFormat::SignedInt: type = QStringLiteral("signed"); break;
    case QAudioFormat::UnSignedInt: type = QStringLiteral("unsigned"); break;
    case QAudioFormat::Float: type = QStringLiteral("float"); break;
    default: type = QStringLiteral("unknown"); break;
    }
    const QString order = format.byteOrder() == QAudioFormat::LittleEndian ? QStringLiteral("LE")
                                                                            : QStringLiteral("BE");
    QString channels;
    switch (format.channelCount()) {
    case 1: channels = QStringLiteral("mono"); break;
    case 2: channels = QStringLiteral("stereo"); break;
    default: channels = QStringLiteral("%1 channels").arg(format.channelCount()); break;
    }
    return QStringLiteral("%1 Hz %2 bit %3 %4 %5")
        .arg(format.sampleRate()).arg(format.sampleSize()).arg(type, order, channels);
}

bool isPcmFormat(const QAudioFormat &format)
{
    return format.codec() == QLatin1String("audio/pcm");
}

bool isSigned16LittleEndian(const QAudioFormat &format)
{
    return isPcmFormat(format) && format.sampleType() == QAudioFormat::SignedInt
        && format.sampleSize() == 16 && format.byteOrder() == QAudioFormat::LittleEndian;
}
