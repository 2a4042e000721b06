// The zip side of archive unpacking, built as a module that the program
// loads on first use: the one place the zip library is used.

#include "platform/archive/archivebackend.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <limits>
#include <memory>
#include <vector>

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
        positions.clear();
        for (bool more = zip->goToFirstFile(); more; more = zip->goToNextFile()) {
            QuaZipFileInfo64 info;
            unz64_file_pos position;
            if (!zip->getCurrentFileInfo(&info) || unzGetFilePos64(zip->getUnzFile(), &position) != UNZ_OK)
                return fail(error, QStringLiteral("unreadable entry"));
            positions.push_back(position);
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
        if (!zip || !zip->isOpen() || index < 0 || size_t(index) >= positions.size())
            return fail(error, QStringLiteral("no such entry"));
        // The program asks for the entries folder by folder, not in the
        // archive's order: each is found where the directory said it is.
        if (current < 0) {
            if (!zip->goToFirstFile())
                return fail(error, QStringLiteral("no such entry"));
            current = 0;
        }
        if (index != current) {
            unz64_file_pos position = positions.at(size_t(index));
            if (unzGoToFilePos64(zip->getUnzFile(), &position) != UNZ_OK)
                return fail(error, QStringLiteral("no such entry"));
            current = index;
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
    std::vector<unz64_file_pos> positions;   // of each entry, in the archive's directory
    int current = -1;   // the entry the archive stands at
};

} // namespace

extern "C" Q_DECL_EXPORT ArchiveBackend *quorCreateArchiveBackend()
{
    return new QuaZipBackend;
}
