/*
 * Finds exported symbols in libraries loaded on demand and caches each address, null included,
 * under module name and symbol. One mutex guards the folder and the cache; it stays held while a
 * library loads, so threads asking for the same symbol load it once. setFolder empties the cache,
 * so later requests search the new folder.
 */
#include "platform/platformmodule.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

QString &folderSetting()
{
    static QString folder;
    return folder;
}

// Every answer is kept, a missing module's too: it is asked for once.
QHash<QByteArray, void *> &resolved()
{
    static QHash<QByteArray, void *> known;
    return known;
}

} // namespace

void *PlatformModule::resolve(const char *name, const char *symbol, const char *what)
{
    QMutexLocker locker(&lock());
    const QByteArray key = QByteArray(name) + '/' + symbol;
    const auto known = resolved().constFind(key);
    if (known != resolved().constEnd())
        return known.value();
    const QString folder = folderSetting().isEmpty() ? QCoreApplication::applicationDirPath() : folderSetting();
    // Destroying this local QLibrary does not unload the library, so the cached address stays
    // valid.
    QLibrary module(folder + QLatin1Char('/') + QLatin1String(name));
    void *address = reinterpret_cast<void *>(module.resolve(symbol));
    if (!address)
        qWarning().noquote() << "platform module" << name << "missing:" << what << "is not available -"
                             << module.errorString();
    resolved().insert(key, address);
    return address;
}

void PlatformModule::setFolder(const QString &folder)
{
    QMutexLocker locker(&lock());
    folderSetting() = folder;
    resolved().clear();
}
