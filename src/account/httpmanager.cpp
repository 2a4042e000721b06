#include "account/httpmanager.h"

#include <QDebug>

HttpManager::HttpManager(QObject *parent)
    : QObject(parent)
{
    qDebug() << "HttpManager created";
}

void HttpManager::sendLogout()
{
    qDebug() << "HttpManager sendLogout";
}

void HttpManager::sendHeartbeat()
{
    qDebug() << "HttpManager sendHeartbeat";
}

void HttpManager::uploadUserConf(const QString &, const QString &)
{
}
