#pragma once
// How fixtures write their files: whole, under their names by a rename, and
// without a sync. No test checks what reaches the disk, and beside another
// program's large writes a single sync can wait for seconds; the program's
// own writes keep theirs.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace QuorTest {

// Writes `bytes` to a temporary file beside `path` (its folder made) and
// renames it there: a killed test leaves the old file or the new one.
bool placeFile(const QString &path, const QByteArray &bytes);
// The file at `from`, placed at `to` the same way.
bool copyFile(const QString &from, const QString &to);
// Sets each key of the INI file at `path` as QSettings writes it; an invalid
// value removes the key. QSettings syncs what it writes, so it writes a copy
// in memory (/dev/shm, where the system has one) that is then placed.
bool setSettings(const QString &path, const QVariantMap &values);
inline bool setSetting(const QString &path, const QString &key, const QVariant &value)
{
    return setSettings(path, {{key, value}});
}

} // namespace QuorTest
