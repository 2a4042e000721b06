#include "manager/versionmanager.h"

#include <QDebug>

VersionManager::VersionManager(QObject *parent)
    : QObject(parent)
{
    qDebug() << "VersionManager created";
}

QMap<QString, QString> VersionManager::getVersion()
{
    qDebug() << "VersionManager getVersion";
    return release;
}
