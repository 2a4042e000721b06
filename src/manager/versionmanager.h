#pragma once
// Query of the latest release (placeholder until it is built: it reports
// `release`, empty unless set).

#include <QMap>
#include <QObject>
#include <QString>

class VersionManager : public QObject
{
    Q_OBJECT

public:
    explicit VersionManager(QObject *parent = nullptr);

    // "version" and "url" of the latest release; no version when unknown.
    QMap<QString, QString> getVersion();

    // What getVersion reports until the web query is built.
    QMap<QString, QString> release;
};
