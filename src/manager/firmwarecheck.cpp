/*
 * Decides whether a firmware image on disk is newer than the subject's current version, and if so
 * announces it on the bus. The full path is run: it reads the image, hands it to the caller and
 * passes it to offerIfNewer, which takes the version out of the bytes and compares. Both versions
 * go through the same parser as text. No state is kept between calls.
 */
#include "manager/firmwarecheck.h"

#include "core/firmwareimage.h"
#include "core/quorbroadcast.h"

#include <QDebug>
#include <QFile>

namespace FirmwareCheck {

bool readImage(const QString &name, int kind, bool dongleAlias, QByteArray &image)
{
    // With the alias, kind 0 of the name "dongle" is read as 5; otherwise 0 is refused just below.
    if (dongleAlias && name == QLatin1String("dongle") && kind == 0)
        kind = 5;
    if (kind <= 0)
        return false;
    const QString path = FirmwareImage::filePath(name, kind);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    image = file.readAll();
    return true;
}

namespace {

// The firmware kind whose layout the subject's image has.
int layoutKind(const Subject &subject)
{
    if (subject.isDevice)
        return subject.kind;
    // Kinds above 4 share layout 5: 7 becomes 5, while 3 stays 3.
    return subject.kind > 4 ? 5 : subject.kind;
}

bool allDigits(const QString &text, int base)
{
    for (const QChar c : text) {
        // isDigit also accepts digits of other scripts, hence the ASCII limit.
        const bool digit = c.isDigit() && c.unicode() < 128;
        const bool hex = base == 16 && QStringLiteral("abcdefABCDEF").contains(c);
        if (!digit && !hex)
            return false;
    }
    return !text.isEmpty();
}

} // namespace

int versionOffset(const Subject &subject)
{
    return FirmwareImage::versionOffset(layoutKind(subject));
}

QString imageVersion(const QByteArray &image, int offset)
{
    if (offset < 0 || image.size() < offset + 2)
        return QString();
    // The minor byte comes first and is written in hex, the major in decimal: bytes 0A 02 give
    // 2.0a.
    const auto minor = static_cast<unsigned char>(image.at(offset));
    const auto major = static_cast<unsigned char>(image.at(offset + 1));
    return QStringLiteral("%1.%2").arg(major).arg(minor, 2, 16, QLatin1Char('0'));
}

std::optional<std::pair<int, int>> parseVersion(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 2 || parts.at(0).size() > 3 || parts.at(1).size() > 2 || !allDigits(parts.at(0), 10)
        || !allDigits(parts.at(1), 16))
        return std::nullopt;
    return std::make_pair(parts.at(0).toInt(nullptr, 10), parts.at(1).toInt(nullptr, 16));
}

bool isNewer(const QString &image, const QString &current)
{
    const auto a = parseVersion(image);
    const auto b = parseVersion(current);
    // Pairs compare major first, then minor by value: 1.10 is (1, 16) and beats 1.0f, (1, 15). A
    // text that does not parse on either side gives false.
    return a && b && *a > *b;
}

bool offerIfNewer(const Subject &subject, const QByteArray &image)
{
    const int offset = versionOffset(subject);
    if (!FirmwareImage::isUsable(image, image.size(), layoutKind(subject))) {
        qDebug().noquote() << "firmware check:" << subject.name << "image too short" << image.size();
        return false;
    }
    const QString imageText = imageVersion(image, offset);
    qDebug().noquote() << subject.name << imageText << subject.version;
    if (!isNewer(imageText, subject.version))
        return false;
    if (QuorBroadcast *bus = QuorBroadcast::instance())
        bus->broadcast(CUSTOM_EVENT_DEVICE_BIN_DATA,
                       QVariantList{subject.isDevice, subject.pid, image.size(), image});
    return true;
}

bool run(const Subject &subject, bool dongleAlias, QByteArray &binData, int &binSize)
{
    if (!subject.opened || subject.version.isEmpty())
        return false;
    QByteArray image;
    if (!readImage(subject.name, subject.kind, dongleAlias, image))
        return false;
    // Filled before the comparison, so the caller gets the image even when it turns out not to be
    // newer.
    binData = image;
    binSize = image.size();
    return offerIfNewer(subject, image);
}

} // namespace FirmwareCheck
