#include "platform/module.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace Module {

namespace {

QMutex mutex;
QString folderSetting;
QHash<QString, QFunctionPointer> resolved;   // misses included, as null

// Beside the executable (the build folder), else where the install rule puts
// the modules, relative to the installed executable.
QString defaultPath(const QString &name)
{
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
#ifdef QUOR_INSTALLED_MODULES
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/" QUOR_INSTALLED_MODULES "/")
        + name;
    if (!QFileInfo::exists(beside + QStringLiteral(".so")) && QFileInfo::exists(installed + QStringLiteral(".so")))
        return installed;
#endif
    return beside;
}

} // namespace

QFunctionPointer resolve(const QString &name, const char *symbol)
{
    const QString key = name + QLatin1Char('/') + QLatin1String(symbol);
    QMutexLocker lock(&mutex);
    const auto known = resolved.constFind(key);
    if (known != resolved.constEnd())
        return *known;
    // The library stays loaded for the rest of the run.
    QLibrary library(folderSetting.isEmpty() ? defaultPath(name) : folderSetting + QLatin1Char('/') + name);
    const QFunctionPointer function = library.resolve(symbol);
    if (!function)
        qWarning().noquote() << "module" << name << "is not available:" << library.errorString();
    resolved.insert(key, function);
    return function;
}

void setFolder(const QString &folder)
{
    QMutexLocker lock(&mutex);
    folderSetting = folder;
    resolved.clear();
}

} // namespace Module
