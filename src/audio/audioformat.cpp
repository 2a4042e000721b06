/*
 * Free functions that convert by the layout an AudioFormat describes. The duration conversions
 * rest on bytesPerSecond, and the predicates compare fields without looking at sample data.
 */
#include "audio/audioformat.h"

// Dividing by 32768 maps -32768 to exactly -1.0, while 32767 stays just below 1.0.
double sampleToLevel(qint16 sample)
{
    return double(sample) / 32768.0;
}

// Expects a level from -1 to 1. The factor 32767 keeps 1.0 within qint16, and the fraction is cut
// off: 0.5 gives 16383, so a trip through both functions can lose one step.
qint16 levelToSample(double level)
{
    return qint16(level * 32767);
}

namespace {

// 44100 Hz, 2 channels and 16 bits give 176400. Widening the first factor makes the whole product
// 64-bit. A default format gives 0, since -1 / 8 is 0.
qint64 bytesPerSecond(const AudioFormat &format)
{
    return qint64(format.sampleRate()) * format.channelCount() * (format.sampleSize() / 8);
}

} // namespace

qint64 bytesToMicroseconds(const AudioFormat &format, qint64 bytes)
{
    const qint64 rate = bytesPerSecond(format);
    // A format without rate, channels or sample size has no duration.
    return rate > 0 ? bytes * 1000000 / rate : 0;
}

qint64 microsecondsToBytes(const AudioFormat &format, qint64 microseconds)
{
    qint64 n = bytesPerSecond(format) * microseconds / 1000000;
    const qint64 frame = qint64(format.channelCount()) * format.sampleSize();
    if (frame > 0)
        n -= n % frame;
    return n;
}

double halfSampleRate(const AudioFormat &format)
{
    return format.sampleRate() / 2;
}

QString describeFormat(const AudioFormat &format)
{
    // A default format gives an empty text and a codec other than PCM just its name; the fields
    // below are put into words for PCM only.
    if (format == AudioFormat())
        return QString();
    if (format.codec() != QLatin1String("audio/pcm"))
        return format.codec();

    QString type;
    switch (format.sampleType()) {
    case AudioFormat::SignedInt: type = QStringLiteral("signed"); break;
    case AudioFormat::UnSignedInt: type = QStringLiteral("unsigned"); break;
    case AudioFormat::Float: type = QStringLiteral("float"); break;
    default: type = QStringLiteral("unknown"); break;
    }
    const QString order = format.byteOrder() == AudioFormat::LittleEndian ? QStringLiteral("LE")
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

bool isPcmFormat(const AudioFormat &format)
{
    return format.codec() == QLatin1String("audio/pcm");
}

// Rate and channel count are not tested, so a stereo format passes too; code that needs mono must
// check that itself.
bool isSigned16LittleEndian(const AudioFormat &format)
{
    return isPcmFormat(format) && format.sampleType() == AudioFormat::SignedInt
        && format.sampleSize() == 16 && format.byteOrder() == AudioFormat::LittleEndian;
}
