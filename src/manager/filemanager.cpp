#include "manager/filemanager.h"

#include <QDebug>

FileManager::FileManager(QObject *parent)
    : QObject(parent)
{
}

QByteArray FileManager::lastModified(const QString &path)
{
    qDebug().noquote() << "FileManager lastModified" << path;
    return QByteArray();
}

void FileManager::download(const QString &, const QString &)
{
}

void FileManager::download(const QString &name, const QString &sub, const QString &dir)
{
    qDebug().noquote() << "FileManager download" << name << sub << dir;
}
