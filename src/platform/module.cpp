#include "platform/module.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace Module {

namespace {

QMutex mutex;
QString folderSetting;
QHash<QString, QFunctionPointer> resolved;   // misses included, as null

} // namespace

QFunctionPointer resolve(const QString &name, const char *symbol)
{
    const QString key = name + QLatin1Char('/') + QLatin1String(symbol);
    QMutexLocker lock(&mutex);
    const auto known = resolved.constFind(key);
    if (known != resolved.constEnd())
        return *known;
    // The library stays loaded for the rest of the run.
    const QString folder = folderSetting.isEmpty() ? QCoreApplication::applicationDirPath() : folderSetting;
    QLibrary library(folder + QLatin1Char('/') + name);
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
