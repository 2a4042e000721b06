/*
 * Finds an image's version bytes, builds its file path and checks its length.
 */
#include "core/firmwareimage.h"

#include "core/bootprotocol.h"
#include "core/global.h"

namespace FirmwareImage {

int versionOffset(int firmwareKind)
{
    return firmwareKind == 5 ? 282 : 198;
}

QString filePath(const QString &name, int firmwareKind)
{
    if (!isSafeName(name))
        return QString();
    return dataPath + QStringLiteral("/bin/%1_%2.bin").arg(name).arg(firmwareKind);
}

bool isUsable(const QByteArray &image, int length, int firmwareKind)
{
    // Both version bytes must fit: kind 5 needs at least 284 bytes, the others 200.
    return length > 0 && image.size() >= length && length >= versionOffset(firmwareKind) + 2
        && length <= BootProtocol::MaxImageBytes;
}

} // namespace FirmwareImage
