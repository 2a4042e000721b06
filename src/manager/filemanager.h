#pragma once
// Downloader of one resource file from the web service (placeholder until it
// is built: it fetches nothing). Callers make one per check and release it
// once its query is answered and nothing is downloaded, or on `finished`.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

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

    // What the placeholder answers to lastModified (empty while unset); the
    // tests script the web service's answers with it.
    static std::function<QByteArray(const QString &path)> standInAnswer;

signals:
    // A download has ended, whether or not it stored a file.
    void finished();

private:
    QString m_imageName;
};
