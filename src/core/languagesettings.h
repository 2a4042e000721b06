#pragma once
// Reader of the UI language files: INI text in UTF-8 with a [language]
// section. Unlike QSettings it keeps a value whole (commas included), matches
// keys without regard to letter case, drops double quotes and turns the two
// characters "\n" into a line break.

#include <QHash>
#include <QString>

class LanguageSettings
{
public:
    explicit LanguageSettings(const QString &fileName);

    QString fileName() const { return m_fileName; }
    bool isLoaded() const { return m_loaded; }

    // `key` is "section/key" (a leading "/" is ignored); missing keys give
    // an empty text.
    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    // Every key of the file as "section/key" in lower case.
    QStringList keys() const;

private:
    static QString normalise(const QString &key);

    QString m_fileName;
    bool m_loaded = false;
    QHash<QString, QString> m_values;
};
