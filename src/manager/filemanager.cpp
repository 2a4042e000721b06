#include "manager/filemanager.h"

#include <QDebug>
#include <QMetaObject>

std::function<QByteArray(const QString &path)> FileManager::standInAnswer;

FileManager::FileManager(QObject *parent)
    : QObject(parent)
{
}

QByteArray FileManager::lastModified(const QString &path)
{
    qDebug().noquote() << "FileManager lastModified" << path;
    return standInAnswer ? standInAnswer(path) : QByteArray();
}

void FileManager::download(const QString &name, const QString &dir)
{
    qDebug().noquote() << "FileManager download" << name << "to" << dir << "as" << m_imageName;
    QMetaObject::invokeMethod(this, &FileManager::finished, Qt::QueuedConnection);
}

void FileManager::download(const QString &name, const QString &sub, const QString &dir)
{
    qDebug().noquote() << "FileManager download" << sub + QLatin1Char('/') + name << "to" << dir << "as"
                       << m_imageName;
    QMetaObject::invokeMethod(this, &FileManager::finished, Qt::QueuedConnection);
}
