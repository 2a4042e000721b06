/*
 * Builds the paths of device pictures, loads the photograph and filters the bus's image events.
 * Paths go through folder(), whose empty result for an unsafe name is passed on as an empty path
 * and a null pixmap.
 */
#include "widget/picture/devicepicture.h"

#include "core/global.h"

#include <QDebug>
#include <QFileInfo>

namespace {
constexpr qint64 MinPictureBytes = 100;
} // namespace

namespace DevicePicture {

QString folder(const Device &device)
{
    if (!isSafeName(device.name)) {
        qWarning() << "device picture skipped, unsafe name" << device.name;
        return QString();
    }
    return QStringLiteral("%1/image/%2/").arg(dataPath, device.name);
}

QString path(const Device &device, const QString &suffix, bool edition)
{
    const QString dir = folder(device);
    if (dir.isEmpty())
        return QString();
    const QString base = deviceImageName(device.name, device.layoutVariant);
    if (edition && device.edition1 != 0) {
        const QFileInfo file(dir + QStringLiteral("%1_%2%3.png").arg(base).arg(device.edition1).arg(suffix));
        if (file.exists() && file.size() >= MinPictureBytes)
            return file.filePath();
    }
    // Returned without looking whether the file exists; photograph finds that out by loading it.
    return dir + base + suffix + QStringLiteral(".png");
}

QPixmap photograph(const Device &device)
{
    const QString file = path(device, QString(), true);
    if (file.isEmpty())
        return QPixmap();
    const QPixmap pixmap(file);
    if (pixmap.isNull())
        return pixmap;
    // The design size sets the proportions, not the file's own.
    return pixmap.scaled(scaledSizeBy(device.width, device.height, 2.0f), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
}

bool reloadWanted(const QVariant &value, const Device &device, QString &pending)
{
    const QString name = value.toString();
    // With nothing pending an empty name is refused too, as it equals the empty pending. The
    // caller must clear pending after reloading, or later events for the device are ignored.
    if (name == pending || name != device.name)
        return false;
    qDebug() << "收到广播：CUSTOM_EVENT_IMAGE" << name;
    pending = name;
    return true;
}

} // namespace DevicePicture
