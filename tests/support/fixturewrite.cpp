/*
 * Puts test files in place whole: placeFile fills a hidden temporary file in the target's folder
 * and renames it over the target, and copyFile and setSettings both end in it. setSettings lets
 * QSettings edit a scratch copy first, so a failed edit leaves the target as it was.
 */
#include "fixturewrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

namespace QuorTest {

bool placeFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // QTemporaryFile writes without a sync; its rename replaces at once.
    QTemporaryFile next(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // The flush comes before the rename, as bytes still in Qt's buffer would be missing under the
    // new name.
    if (!next.open() || next.write(bytes) != bytes.size() || !next.flush())
        return false;
    // A later QSettings of this process caches the old file by its size and
    // modification time: a new one of the same size must not look the same.
    const QDateTime before = info.lastModified();
    // If both files are stamped 12:00:00.500, the new one becomes 12:00:00.501. Without an old
    // file the time is invalid and nothing is adjusted.
    if (before.isValid() && QFileInfo(next.fileName()).lastModified() <= before)
        next.setFileTime(before.addMSecs(1), QFileDevice::FileModificationTime);
    next.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    // Unlike QFile::rename, this replaces an existing target. On failure auto-remove is still on,
    // so the temporary file is deleted.
    if (::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    next.setAutoRemove(false);
    return true;
}

bool copyFile(const QString &from, const QString &to)
{
    QFile file(from);
    return file.open(QIODevice::ReadOnly) && placeFile(to, file.readAll());
}

bool setSettings(const QString &path, const QVariantMap &values)
{
    auto scratch = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quor-settings-XXXXXX"));
    if (!scratch->isValid())
        scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        return false;
    const QString copy = scratch->filePath(QStringLiteral("settings.ini"));
    QFile old(path);
    // A missing file counts as empty, but one that exists and can't be read ends here, or its
    // other keys would be lost.
    if (old.exists() && !(old.open(QIODevice::ReadOnly) && placeFile(copy, old.readAll())))
        return false;
    {
        QSettings settings(copy, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.value().isValid())
                settings.setValue(it.key(), it.value());
            else
                settings.remove(it.key());
        }
        // Writes the copy now, so that status can report a failed write.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    QFile written(copy);
    return written.open(QIODevice::ReadOnly) && placeFile(path, written.readAll());
}

} // namespace QuorTest
