/*
 * Puts a fixture set of catalogue files into the data folder for tests and takes it out again,
 * working from one list of names so that installing and removing cover the same files.
 */
#include "cataloguetest.h"

#include "fixturewrite.h"

#include "core/catalogue.h"

#include <QDir>
#include <QFile>

namespace QuorTest {

namespace {

const QStringList catalogueFiles{QStringLiteral("dongle.tml"), QStringLiteral("keyboard.tml"),
                                 QStringLiteral("mouse.tml")};

} // namespace

void removeCatalogue()
{
    for (const QString &name : catalogueFiles)
        QFile::remove(Catalogue::folder() + QLatin1Char('/') + name);
}

bool installCatalogue(const QString &folder)
{
    const QString from = folder.isEmpty() ? QStringLiteral(QUOR_TEST_FIXTURES "/catalogue") : folder;
    removeCatalogue();
    QDir().mkpath(Catalogue::folder());
    bool ok = true;
    // The copy stands before ok, so one failure does not stop the remaining files from being
    // tried.
    for (const QString &name : catalogueFiles)
        ok = copyFile(from + QLatin1Char('/') + name, Catalogue::folder() + QLatin1Char('/') + name) && ok;
    return ok;
}

bool writeBase64File(const QString &path, const QString &xml)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // An empty xml encodes to zero bytes and so returns false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(xml.toUtf8().toBase64()) > 0;
}

} // namespace QuorTest
