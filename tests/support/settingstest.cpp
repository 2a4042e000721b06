/*
 * Puts settings files on disk for tests, as raw bytes or through SettingsXml, and reads them back
 * as bytes.
 */
#include "settingstest.h"

#include "core/global.h"
#include "core/settingsxml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SettingsTest {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile creates no folders, so open() would fail in a missing one.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure too: write() returns the bytes it took, or -1.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file and an empty one look the same to the caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeTwoProfiles(Device device, int mode)
{
    // `device` is a copy, so the caller's profiles survive the clear().
    device.index = 1;
    device.configs.clear();
    for (int i = 1; i <= 2; ++i) {
        DeviceConfig c;
        c.index = i;
        c.name = QStringLiteral("P%1").arg(i);
        // The default of -1 keeps the mode DeviceConfig starts with.
        if (mode >= 0)
            c.light.mode = mode;
        device.configs.append(c);
    }
    return SettingsXml::writeDeviceProfile(device, dataPath + QStringLiteral("/xml"));
}

KeyAssignment assignment(const Key &key, int keyIndex, int type, const QString &value, int mode, int repeat)
{
    KeyAssignment a;
    a.key = key;
    a.keyIndex = keyIndex;
    a.type = type;
    a.value = value;
    a.mode = mode;
    a.repeat = repeat;
    return a;
}

} // namespace SettingsTest
