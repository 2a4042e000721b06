#pragma once
// Client of the maker's web service (placeholder until it is built: it sends
// nothing).

#include <QObject>
#include <QString>

class HttpManager : public QObject
{
    Q_OBJECT

public:
    explicit HttpManager(QObject *parent = nullptr);

    void sendLogout();
    void sendHeartbeat();
    void uploadUserConf(const QString &name, const QString &filePath);
};
