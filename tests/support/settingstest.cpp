#include "settingstest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SettingsTest {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
