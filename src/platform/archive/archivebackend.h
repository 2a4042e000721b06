#pragma once
// The contract between the program and the loadable zip module: a plain C++
// interface (no Qt meta-objects cross the library boundary) and one exported
// factory. The module only reads archives; what may be unpacked, and where,
// is decided by the program (platform/archive/archive.h).

#include <QList>
#include <QString>

#include <functional>

class ArchiveBackend
{
public:
    struct Entry
    {
        QString name;       // as stored, "/" between folders
        qint64 size = 0;    // uncompressed, as the archive's directory says
        bool directory = false;
        bool link = false;
    };
    // Receives the bytes of an entry piece by piece; false stops the reading.
    using Sink = std::function<bool(const char *data, qint64 size)>;

    virtual ~ArchiveBackend() = default;

    // Reads the archive's directory into `entries`. False, with `error` set,
    // when it cannot be read or holds more than `maxEntries` entries.
    virtual bool open(const QString &path, int maxEntries, QList<Entry> &entries, QString &error) = 0;
    // Hands entry `index` of that list to `sink`. False when it could not be
    // read whole and intact (checksum included) or the sink stopped.
    virtual bool extract(int index, const Sink &sink, QString &error) = 0;
};

// Exported by the module under this name.
#define QUOR_ARCHIVE_BACKEND_FACTORY "quorCreateArchiveBackend"
using ArchiveBackendFactory = ArchiveBackend *(*)();
