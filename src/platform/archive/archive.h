#pragma once
// Unpacks downloaded zip archives, all or nothing: every entry is first
// written to a staging folder beside the target, and only when all of them
// were written whole do they take their places in the target folder. What the
// archive replaces (files it overwrites, and what the caller names to clear)
// waits in a second folder beside it, with a journal of what the unpacking
// adds and sets aside, until every entry is in; when one cannot take its
// place, what it added goes and the old versions come back. The journal and
// that folder appear in one rename and go in one rename (the unpacking's
// commit), and every file written is on the disk before the commit, so that
// a kill or a power cut at any moment leaves the folder either to be put back
// exactly as it was or as the archive makes it. An archive too large, with
// too many entries, unpacking to too much, with an entry that would land
// outside the folder, is a link, has a control character in its name, is
// more than 256 names deep, or would pass through a link in the folder, or
// one that cannot be read leaves the target folder as it was, with a log
// line naming it.
//
// The folder itself may be reached through a link; below it, and below the
// two names beside it (".<folder>.unpacking", ".<folder>.replaced"), no link
// is ever followed. Those two are the program's only as real folders: a link
// or a file there is left as it is, and the unpacking refuses. Should
// something not come back, what is left waits beside the folder (logged); the
// next unpacking (or recover()) puts it back first, and takes no archive while
// it cannot.
//
// The zip library lives in the module "quor_archive" beside the executable,
// loaded on the first unpacking; without it nothing is unpacked (logged).
// Any thread; unpackings run one at a time. The program's callers unpack
// through Unpacker (unpacker.h, beside this file), on a worker of its own.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class ArchiveBackend;

namespace Archive {

struct Limits
{
    qint64 packedBytes = 64 * 1024 * 1024;
    qint64 unpackedBytes = 256 * 1024 * 1024;
    int entries = 10000;
};

// How a caller on another thread ends an unpacking, or a recovery's
// finishing, early: once `flag` is set it ends at its next change on disk,
// with the disk as a kill would leave it. `leavable` is told true as it
// enters a wait whose end nobody needs to see (the sync after a placing
// that is marked as ended: its state is the next start's to finish), and
// false as it leaves it.
struct Stopping
{
    const std::atomic_bool *flag = nullptr;
    std::function<void(bool)> leavable;
};

// Finishes what an unpacking into `folder` left behind when it was stopped
// half-way (a kill, a quit, a power cut): recoverBeforeWindow(), then
// finishRecovery(), in one call. True when nothing of it is left beside the
// folder (also when there was nothing); false, logged with the path, when
// something could not be finished or is in the way. Unpacking calls it first.
bool recover(const QString &folder);

// The half of recover() that what reads the folder needs: the journal is
// judged, and either the folder keeps what the stopped unpacking placed (its
// placing had ended, and its files' data is sure to reach the disk: the same
// boot, or its sync marked as ended) or what it set aside comes back in place
// of what it added. Only renames; nothing is synced or removed. Everything is
// judged before anything changes: a link or a file where a folder belongs,
// something aside that is not what was set aside, a damaged journal or a
// folder that cannot be read leaves all as it is. True when the folder is as
// it was or as the archive makes it; `toFinish` then tells whether
// finishRecovery() has work left. False, logged with the path, otherwise.
bool recoverBeforeWindow(const QString &folder, bool *toFinish = nullptr);

// The other half: the sync of the folder's file system, the commit that takes
// the aside folder away, and removing the staging folder's files (the kept
// placing first marked as synced). Does the first half as well where it was
// not done. Heeds `stopping` as unpack() does; once the sync has begun, it
// commits.
bool finishRecovery(const QString &folder, const Stopping &stopping = Stopping());

// Unpacks `archive` into `folder` (made when missing). `toClear` is asked
// once every entry has been written: it names the paths below the folder that
// the archive replaces, which go with everything below them before the first
// entry takes its place (moved aside, and back should the unpacking fail).
// True when everything took its place. Once `stopping.flag` is set (from any
// thread) the unpacking ends at its next change on disk, false, with the disk
// as a kill would leave it: the next unpacking, or recover(), finishes it.
// Once every entry has its place, a mark beside the journal says so (with the
// boot it happened in), and a second one once the sync has ended; from the
// sync on the unpacking commits, stop or not.
bool unpack(const QString &archive, const QString &folder, const std::function<QStringList()> &toClear = {},
            const Limits &limits = Limits(), const Stopping &stopping = Stopping());

// Tests put a backend factory here (one returning null stands for a missing
// module); an empty function restores the module.
void setBackendFactory(std::function<ArchiveBackend *()> factory);

// Tests make a rename from one path to another fail with the error this
// returns (a read-only folder, another file system); 0 lets it go on, and an
// empty function restores the plain renames.
void setRenameFault(std::function<int(const QString &from, const QString &to)> fault);

// Tests make looking at a path (lstat(2), or reading the folder there) fail
// with the error this returns (a folder that cannot be searched, for root
// too); 0 lets it go on, and an empty function restores the plain look-ups.
void setLookFault(std::function<int(const QString &path)> fault);

// Tests stop an unpacking as a crash would: `hook` runs before every change on
// disk (each entry staged, each rename, link, new folder and removal), and an
// exception it throws leaves unpack at once with the disk as it is. An empty
// function removes it.
void setStepHook(std::function<void()> hook);

// Tests see each sync an unpacking makes: of a folder (fsync(2), so that
// the names in it are on the disk before the next change counts on them), of
// a file, or of the file system a folder is on (syncfs(2)), with its path;
// and answer it: 0 makes the call, SyncSkipped takes it as made without one
// (a test beside a busy disk need not wait for it), any other number is the
// error the sync fails with. An empty function removes it.
enum class Synced { Folder, File, FileSystem };
constexpr int SyncSkipped = -1;
void setSyncHook(std::function<int(Synced what, const QString &path)> hook);

// Tests stand in for the boot the program runs in (the kernel's boot id); an
// empty function restores the kernel's.
void setBootId(std::function<QByteArray()> bootId);

} // namespace Archive
