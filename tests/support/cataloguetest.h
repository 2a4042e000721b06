#pragma once
// Device catalogues for tests: the fixture catalogue put in place in the data
// folder, and catalogue files written from XML text.

#include <QList>
#include <QString>
#include <QStringList>

namespace QuorTest {

// Replaces the catalogue files of the data folder by those of `folder`
// (default: the fixture catalogue). Returns false when a copy failed.
bool installCatalogue(const QString &folder = QString());
// Removes every catalogue file of the data folder.
void removeCatalogue();
// Writes `xml` Base64-encoded to `path`, as the web service ships catalogues.
bool writeBase64File(const QString &path, const QString &xml);

// The names of catalogue records, in list order.
template <typename Record>
QStringList names(const QList<Record> &records)
{
    QStringList list;
    for (const Record &r : records)
        list << r.name;
    return list;
}

} // namespace QuorTest
