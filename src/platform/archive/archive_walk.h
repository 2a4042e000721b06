#pragma once
// The folders an unpacking or a recovery walks below one open folder (the
// folder, the staging folder, what waits aside), each opened once, a link
// never followed, and held until the walk ends: an entry's path costs a
// look-up, not an open of every folder on it. A move, a removal or a new
// name at a path the walk may have opened goes through changed(), after
// which that path and everything below it are opened afresh.
//
// At most MostOpen folders stay open at once (the least recently used goes
// first), and all of them go when the system has no descriptor left, so a
// tree of many folders or many levels never runs out of descriptors. A walk
// that takes its paths in walkOrder() opens each folder once however many
// folders there are; one that takes them as an archive lists them, entries
// alternating between more folders than stay open, would open a folder for
// nearly every path.

#include "platform/archive/archive_files.h"

#include <QString>
#include <QVector>

#include <functional>
#include <map>

namespace Archive::Files {

class Walk
{
public:
    Walk() = default;
    explicit Walk(const Folder &base);

    const Folder &base() const { return top; }
    bool isOpen() const { return top.isOpen(); }
    QString pathOf(const QString &relative) const { return top.pathOf(relative); }

    // The folder `relative` ("a/b"; "" or "." for the base) below the base,
    // from the nearest folder on the way already open; made when missing and
    // `make`. Invalid as Folder::below says when it cannot be opened.
    Folder below(const QString &relative, bool make = false) const;
    // What stands at `relative`, as the free kindBelow() says.
    Kind kindBelow(const QString &relative, struct stat &info, QString &why) const;
    // `relative` was moved, removed or replaced.
    void changed(const QString &relative);

    static constexpr int MostOpen = 16;

private:
    struct Open
    {
        Folder folder;
        quint64 used = 0;   // when it was last asked for
    };
    void keep(const QString &relative, const Folder &folder) const;

    Folder top;
    // By the path relative to the base: all paths below "a" follow "a/" in order.
    mutable std::map<QString, Open> open;
    mutable quint64 clock = 0;
};

inline Kind kindBelow(const Walk &base, const QString &relative, struct stat &info, QString &why)
{
    return base.kindBelow(relative, info, why);
}

// The indexes of `paths` (relative to one folder) in the order a walk takes
// them best: the paths in one folder together, in their own order, and the
// folders depth first, each just before the folders below it.
QVector<int> walkOrder(const QStringList &paths);
// The same order, of a journal's entries.
void inWalkOrder(QVector<Journal::Entry> &entries);

// Every entry below `folder`, depth first, each level keeping its names and
// no descriptor: the walk holds the folders, within its bound, however deep
// the tree. `visit` is handed the walk, the path of the folder the entry
// stands in (relative to `folder`) and its name; it answers Enter for a
// folder to go into, Next, or Stop (its reason set by it). A folder that
// cannot be listed stops the walk with `why`; one gone meanwhile holds
// nothing where `goneIsEmpty`. False when the walk stopped.
enum class Visit { Next, Enter, Stop };
bool walkDepthFirst(const Folder &folder, bool goneIsEmpty, QString &why,
                    const std::function<Visit(const Walk &walk, const QString &path, const QString &name)> &visit);

} // namespace Archive::Files
