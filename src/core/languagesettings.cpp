/*
 * Reads a language file once, in the constructor, into a hash from "section/key" to text; later
 * lookups use that hash and leave the disk alone. Keys are normalised alike when stored and when
 * asked for, so the two sides meet. A file that cannot be opened leaves the hash empty, which
 * isLoaded() tells apart from a file without entries.
 */
#include "core/languagesettings.h"

#include <QFile>
#include <QTextStream>

LanguageSettings::LanguageSettings(const QString &fileName)
    : m_fileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_loaded = true;

    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString section;
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            continue;
        }
        // Only the first "=" splits the line, so a text may hold more: "a = b=c" gives key "a" and
        // text "b=c".
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString text = line.mid(eq + 1).trimmed();
        text.remove(QLatin1Char('"'));
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        // Keys before the first section header are stored without a prefix.
        const QString full = section.isEmpty() ? key : section + QLatin1Char('/') + key;
        // The first occurrence of a repeated key wins, as with QSettings.
        const QString norm = normalise(full);
        if (!m_values.contains(norm))
            m_values.insert(norm, text);
    }
}

QString LanguageSettings::normalise(const QString &key)
{
    QString k = key.toLower();
    while (k.startsWith(QLatin1Char('/')))
        k.remove(0, 1);
    return k;
}

QString LanguageSettings::value(const QString &key) const
{
    return m_values.value(normalise(key));
}

bool LanguageSettings::contains(const QString &key) const
{
    return m_values.contains(normalise(key));
}

QStringList LanguageSettings::keys() const
{
    return m_values.keys();
}
