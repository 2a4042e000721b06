// The zip side of archive unpacking, built as a module that the program
// loads on first use: the one place the zip library is used.

#include "platform/archive/archivebackend.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <limits>
#include <memory>

namespace {

class QuaZipBackend : public ArchiveBackend
{
public:
    bool open(const QString &path, int maxEntries, QList<Entry> &entries, QString &error) override
    {
        zip = std::make_unique<QuaZip>(path);
        current = -1;
        if (!zip->open(QuaZip::mdUnzip))
            return fail(error, QStringLiteral("not a readable zip archive"));
        if (zip->getEntriesCount() > maxEntries)
            return fail(error, QStringLiteral("more than %1 entries").arg(maxEntries));
        entries.clear();
        for (bool more = zip->goToFirstFile(); more; more = zip->goToNextFile()) {
            QuaZipFileInfo64 info;
            if (!zip->getCurrentFileInfo(&info))
                return fail(error, QStringLiteral("unreadable entry"));
            if (entries.size() >= maxEntries)
                return fail(error, QStringLiteral("more than %1 entries").arg(maxEntries));
            Entry entry;
            entry.name = info.name;
            entry.size = qint64(qMin<quint64>(info.uncompressedSize, quint64(std::numeric_limits<qint64>::max())));
            entry.directory = info.name.endsWith(QLatin1Char('/'));
            entry.link = info.isSymbolicLink();
            entries.append(entry);
        }
        if (zip->getZipError() != UNZ_OK)
            return fail(error, QStringLiteral("unreadable directory"));
        return true;
    }

    bool extract(int index, const Sink &sink, QString &error) override
    {
        if (!zip || !zip->isOpen() || index < 0)
            return fail(error, QStringLiteral("no such entry"));
        // Zip archives are read front to back: start over for an earlier entry.
        if (current < 0 || index < current) {
            if (!zip->goToFirstFile())
                return fail(error, QStringLiteral("no such entry"));
            current = 0;
        }
        while (current < index) {
            if (!zip->goToNextFile())
                return fail(error, QStringLiteral("no such entry"));
            ++current;
        }
        QuaZipFile file(zip.get());
        if (!file.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("entry cannot be opened"));
        char buffer[64 * 1024];
        for (;;) {
            const qint64 got = file.read(buffer, sizeof buffer);
            if (got < 0) {
                file.close();
                return fail(error, QStringLiteral("entry cannot be read"));
            }
            if (got == 0)
                break;
            if (!sink(buffer, got)) {
                file.close();
                return fail(error, QStringLiteral("stopped"));
            }
        }
        // The checksum is compared as the entry closes.
        file.close();
        if (file.getZipError() != UNZ_OK)
            return fail(error, QStringLiteral("entry damaged"));
        return true;
    }

private:
    static bool fail(QString &error, const QString &text)
    {
        error = text;
        return false;
    }

    std::unique_ptr<QuaZip> zip;
    int current = -1;   // the entry the archive stands at
};

} // namespace

extern "C" Q_DECL_EXPORT ArchiveBackend *quorCreateArchiveBackend()
{
    return new QuaZipBackend;
}
