#pragma once
// Unpacks downloaded zip archives, all or nothing: every entry is first
// written to a staging folder beside the target, and only when all of them
// were written whole do they take their places in the target folder. An
// archive too large, with too many entries, unpacking to too much, with an
// entry that would land outside the folder or is a link, or one that cannot
// be read leaves the target folder as it was, with a log line naming it.
//
// The zip library lives in the module "quor_archive" beside the executable,
// loaded on the first unpacking; without it nothing is unpacked (logged).
// Any thread; unpackings run one at a time.

#include <QString>

#include <functional>

class ArchiveBackend;

namespace Archive {

struct Limits
{
    qint64 packedBytes = 64 * 1024 * 1024;
    qint64 unpackedBytes = 256 * 1024 * 1024;
    int entries = 10000;
};

// Unpacks `archive` into `folder` (made when missing). `beforePlacing` runs
// once every entry has been written, before the first one takes its place:
// the moment to clear what the archive replaces. True when everything took
// its place.
bool unpack(const QString &archive, const QString &folder, const std::function<void()> &beforePlacing = {},
            const Limits &limits = Limits());

// Tests put a backend factory here (one returning null stands for a missing
// module); an empty function restores the module.
void setBackendFactory(std::function<ArchiveBackend *()> factory);

} // namespace Archive
