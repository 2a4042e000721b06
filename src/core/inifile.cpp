#include "core/inifile.h"

#include "core/filewrite.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace IniFile {

bool setValue(const QString &path, const QString &key, const QVariant &value)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    const FileWrite::Turn turn(path, FileWrite::Temporaries::Hidden);
    QTemporaryFile next(info.absolutePath() + QStringLiteral("/.%1.XXXXXX").arg(info.fileName()));
    QString failure;
    if (!next.open()) {
        failure = next.errorString();
    } else {
        QFile old(path);
        if (old.exists()) {
            if (!old.open(QIODevice::ReadOnly)) {
                failure = old.errorString();
            } else {
                FileWrite::writeAll(next, old.readAll(), failure);
            }
        }
        next.close();
    }
    if (failure.isEmpty()) {
        QSettings settings(next.fileName(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            failure = QStringLiteral("not written");
    }
    // Read back: a write cut short can still report no error.
    if (failure.isEmpty() && QSettings(next.fileName(), QSettings::IniFormat).value(key) != value)
        failure = QStringLiteral("not written whole");
    // QSettings caches a file by size and modification time; a new file of the
    // same size stamped within the same clock tick would read as unchanged.
    if (failure.isEmpty()) {
        const QDateTime before = QFileInfo(path).lastModified();
        QFile stamped(next.fileName());
        if (before.isValid() && QFileInfo(stamped).lastModified() <= before && stamped.open(QIODevice::ReadOnly))
            stamped.setFileTime(before.addMSecs(1), QFileDevice::FileModificationTime);
    }
    if (failure.isEmpty() && std::rename(QFile::encodeName(next.fileName()).constData(),
                                         QFile::encodeName(path).constData()) != 0)
        failure = FileWrite::systemError(errno);
    if (!failure.isEmpty()) {
        qWarning().noquote() << "settings not saved:" << path << failure;
        return false;
    }
    next.setAutoRemove(false);
    return true;
}

} // namespace IniFile
