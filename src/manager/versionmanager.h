#pragma once
// Query of the latest release (placeholder until it is built: it reports no
// release).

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
};
