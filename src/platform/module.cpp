#include "platform/module.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace Module {

QFunctionPointer resolve(const QString &name, const char *symbol)
{
    static QMutex mutex;
    static QHash<QString, QFunctionPointer> resolved;   // misses included, as null
    const QString key = name + QLatin1Char('/') + QLatin1String(symbol);
    QMutexLocker lock(&mutex);
    const auto known = resolved.constFind(key);
    if (known != resolved.constEnd())
        return *known;
    // The library stays loaded for the rest of the run.
    QLibrary library(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
    const QFunctionPointer function = library.resolve(symbol);
    if (!function)
        qWarning().noquote() << "module" << name << "is not available:" << library.errorString();
    resolved.insert(key, function);
    return function;
}

} // namespace Module
