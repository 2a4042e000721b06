#pragma once
// Downloader of one resource file from the web service (placeholder until it
// is built: it fetches nothing).

#include <QByteArray>
#include <QObject>
#include <QString>

class FileManager : public QObject
{
    Q_OBJECT

public:
    explicit FileManager(QObject *parent = nullptr);

    // The file's modification time on the server; empty when unknown.
    QByteArray lastModified(const QString &path);
    void setImageName(const QString &name) { m_imageName = name; }
    void download(const QString &name, const QString &dir);
    void download(const QString &name, const QString &sub, const QString &dir);

private:
    QString m_imageName;
};
