#include "manager/filemanager.h"

FileManager::FileManager(QObject *parent)
    : QObject(parent)
{
}

QByteArray FileManager::lastModified(const QString &)
{
    return QByteArray();
}

void FileManager::download(const QString &, const QString &)
{
}

void FileManager::download(const QString &, const QString &, const QString &)
{
}
