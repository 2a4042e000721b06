#include "core/inifile.h"

#include "core/filewrite.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace IniFile {

bool setValue(const QString &path, const QString &key, const QVariant &value)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    FileWrite::Replacement next(path, FileWrite::Replacement::Writer::Settings);
    QString failure;
    if (!next.open()) {
        failure = next.failure();
    } else {
        QFile old(path);
        if (old.exists()) {
            if (!old.open(QIODevice::ReadOnly)) {
                failure = old.errorString();
            } else {
                FileWrite::writeAll(next.file(), old.readAll(), failure);
            }
        }
        // QSettings writes it anew and syncs it; its lock file and any
        // temporary file of its own are named after it, so carry the same mark.
        next.file().close();
    }
    if (failure.isEmpty()) {
        QSettings settings(next.temporaryPath(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            failure = QStringLiteral("not written");
    }
    // Read back: a write cut short can still report no error.
    if (failure.isEmpty() && QSettings(next.temporaryPath(), QSettings::IniFormat).value(key) != value)
        failure = QStringLiteral("not written whole");
    // QSettings caches a file by size and modification time; a new file of the
    // same size stamped within the same clock tick would read as unchanged.
    if (failure.isEmpty()) {
        const QDateTime before = QFileInfo(path).lastModified();
        QFile stamped(next.temporaryPath());
        if (before.isValid() && QFileInfo(stamped).lastModified() <= before && stamped.open(QIODevice::ReadOnly))
            stamped.setFileTime(before.addMSecs(1), QFileDevice::FileModificationTime);
    }
    if (failure.isEmpty() && !next.commit())
        failure = next.failure();
    if (!failure.isEmpty()) {
        qWarning().noquote() << "settings not saved:" << path << failure;
        return false;
    }
    return true;
}

} // namespace IniFile
