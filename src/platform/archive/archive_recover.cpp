// Undoing an unpacking, or keeping what it placed: after a kill (at the next
// start, or before the next unpacking into the folder), or when one of its
// entries cannot take its place. A placing marked as ended, whose files'
// data is sure to reach the disk (the same boot, or its sync marked as
// ended), with every entry it placed unchanged, is kept and finished
// forward. The half that what reads the folder needs (renames only) comes
// apart from the finishing (the sync, the commit, removing what was
// staged), which a start leaves to the unpacker's worker. Otherwise
// everything is judged before anything changes: what the journal
// says the unpacking added is taken away only where it still stands, known by
// its kind, device, number, size and time, and a folder only when everything
// below it is what the unpacking put there; what waits aside comes back only
// when it is what the unpacking set aside (a folder only holding files and
// folders), and only into real folders of the folder, never over what stands
// there (where someone else's took its name, it waits in ".<folder>.old");
// and the aside folder goes only when nothing waits in it any more. Whatever
// would pass a link, or is not what the journal says, stops the undoing
// before it starts, with a log line naming the path.

#include "platform/archive/archive_files.h"
#include "platform/archive/archive_walk.h"

#include "core/filewrite.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Archive::Files {

namespace {

const QString JournalName = QStringLiteral("journal");
const QString OldName = QStringLiteral("old");

// Whatever goes out of the folder while an unpacking is undone waits in the
// staging folder until the undoing is done: nothing is removed before what
// replaces it is in place.
class Trash
{
public:
    Trash(const Beside &at, const Folder &beside)
        : at(at)
        , beside(beside)
    {
    }

    bool take(const Folder &from, const QString &name)
    {
        if (!bin.isOpen()) {
            bin = beside.child(at.stagingName, true);
            if (!bin.isOpen())
                return false;
        }
        for (;;) {
            const QString slot = QStringLiteral("trash-%1").arg(++count);
            const Kind kind = bin.kindAt(slot);
            if (kind == Kind::Unknown)
                return false;
            if (kind == Kind::None)
                return move(from, name, bin, slot);
        }
    }

private:
    const Beside &at;
    const Folder &beside;
    Folder bin;
    int count = 0;
};

// The undoing, judged before it starts.
struct Undo
{
    // What the unpacking added and still stands in the folder ("." the
    // folder), in the journal's order.
    QStringList taken;
    QSet<QString> isTaken;
    struct Back
    {
        QString path;             // relative to the folder, and to where it waits
        bool secondName = false;  // the folder holds the same file: only the name aside goes
        bool displace = false;    // what stands in the folder goes to the trash first
        bool leftAside = false;   // someone else's stands there: the old version waits beside
    };
    QVector<Back> back;
};

bool refused(QString &why, const QString &text)
{
    why = text;
    return false;
}

// Reads the journal, a plain file and nothing else (a FIFO is never opened
// for reading, which would wait).
bool readJournal(const Folder &aside, QByteArray &text, Journal &journal, QString &why)
{
    const QString path = aside.pathOf(JournalName);
    const int fd = ::openat(aside.fd(), "journal", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        why = failedAt(path);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    QFile file;
    if (!S_ISREG(info.st_mode) || info.st_size > JournalCap
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why = QStringLiteral("%1 is not a journal").arg(path);
        return false;
    }
    journal.writtenSeconds = info.st_mtim.tv_sec;
    journal.writtenNanoseconds = info.st_mtim.tv_nsec;
    text = file.read(JournalCap + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(why, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}

// Where old versions go back: every folder on the way must be a real one of
// the folder's, or be missing (then it is made), or be one the undoing takes
// away. Each folder is judged once, from the verdict on the folder holding
// it, so that judging a journal costs its lines, not their depth.
class Places
{
public:
    Places(const Walk &root, const QSet<QString> &taken)
        : root(root)
        , taken(taken)
    {
    }

    // Fills `back` with what happens at `relative` itself.
    bool judge(const QString &relative, const struct stat &old, Undo::Back &back, bool displace, QString &why)
    {
        if (!root.isOpen())
            return true;   // missing: made with everything on the way
        const Split split(relative);
        const Verdict &way = folder(split.parent);
        if (way.state != State::Folder)
            return way.state == State::Free || refused(why, way.why);
        if (taken.contains(relative))
            return true;
        const Folder parent = root.below(split.parent);
        struct stat info;
        if (!parent.isOpen())
            return refused(why, parent.why());
        if (!parent.look(split.name, info))
            return errno == ENOENT || refused(why, failedAt(parent.pathOf(split.name)));
        back.secondName = info.st_dev == old.st_dev && info.st_ino == old.st_ino;
        back.displace = !back.secondName && displace;
        back.leftAside = !back.secondName && !displace;
        return true;
    }

private:
    // Free: it, or a folder above it, is missing or taken away.
    enum class State { Folder, Free, Refused };
    struct Verdict
    {
        State state = State::Folder;
        QString why;
    };

    const Verdict &folder(const QString &relative)
    {
        if (const auto known = folders.constFind(relative); known != folders.cend())
            return *known;
        Verdict verdict;
        if (!relative.isEmpty()) {
            const Split split(relative);
            verdict = folder(split.parent);
            if (verdict.state == State::Folder)
                verdict = look(split);
        }
        return *folders.insert(relative, verdict);
    }

    // The folder `split` names, in a folder judged a real one.
    Verdict look(const Split &split) const
    {
        const QString level = split.parent.isEmpty() ? split.name : split.parent + QLatin1Char('/') + split.name;
        if (taken.contains(level))
            return {State::Free, {}};
        const Folder parent = root.below(split.parent);
        struct stat info;
        if (!parent.isOpen())
            return {State::Refused, parent.why()};
        const QString path = parent.pathOf(split.name);
        if (!parent.look(split.name, info))
            return errno == ENOENT ? Verdict{State::Free, {}} : Verdict{State::Refused, failedAt(path)};
        if (S_ISLNK(info.st_mode))
            return {State::Refused, QStringLiteral("%1 is a link").arg(path)};
        if (!S_ISDIR(info.st_mode))
            return {State::Refused, QStringLiteral("%1 is not a folder").arg(path)};
        const Folder opened = root.below(level);
        return opened.isOpen() ? Verdict{} : Verdict{State::Refused, opened.why()};
    }

    const Walk &root;
    const QSet<QString> &taken;
    QHash<QString, Verdict> folders;
};

// The root, open, or why it is neither open nor missing.
Folder rootOf(const Beside &at, const Folder &beside, QString &why)
{
    const Folder root = Folder::openFollowing(beside, at.name);
    if (!root.isOpen() && root.missing() && beside.kindAt(at.name) != Kind::None)
        why = QStringLiteral("%1 is a link that leads nowhere").arg(at.root);
    else if (!root.isOpen() && !root.missing())
        why = root.why();
    return root;
}

// Whether what stands at `relative` below `base`, found as `info` on the
// number the journal records, is what the unpacking placed there. The
// release before knew it by its number alone: it was made before the
// journal was written.
bool stillPlaced(const Journal &journal, const Identity &identity, const Walk &base, const QString &relative,
                 const struct stat &info)
{
    if (journal.version < 2)
        return journal.beforeWriting(info.st_mtim);
    const Split split(relative);
    const Folder parent = identity.clock == Identity::Clock::Born ? base.below(split.parent) : Folder();
    return journal.tells(identity) && identity.matches(parent, split.name, info);
}

// Whether what waits aside at `relative` below `old`, found as `info`, is
// what the unpacking set aside there. Earlier releases recorded no kind: of
// what they set aside, files and folders come back, and a link, which the
// clearing may have set aside, only where the journal names a path and made
// before the journal was written.
bool setAside(const Journal &journal, const Identity &identity, const Walk &old, const QString &relative,
              const struct stat &info)
{
    if (journal.version >= 3) {
        const Split split(relative);
        const Folder parent = identity.clock == Identity::Clock::Born ? old.below(split.parent) : Folder();
        return journal.tells(identity) && identity.matches(parent, split.name, info);
    }
    if (journal.version == 2 && !identity.sameNumber(info))
        return false;
    const Kind kind = kindOf(info);
    return kind == Kind::File || kind == Kind::Folder
           || (kind == Kind::Link && journal.beforeWriting(info.st_mtim));
}

// Whether everything below `folder`, which the unpacking placed whole, is
// what it put there: files and folders it staged before its journal was
// written. A name added or removed in a folder, a file written, a link or a
// FIFO made since, all have a later change time, which no one can set back.
// False with `odd` naming the first that is not (what was added rather than
// the folder it was added to), or `why` set when a folder cannot be read.
bool onlyWhatWasPlaced(const Journal &journal, const Folder &folder, QString &odd, QString &why)
{
    QString changedFolder;
    const bool whole = folder.walk(
        [&](const Folder &in, const QString &name, const struct stat &info) {
            const Kind kind = kindOf(info);
            const bool changed = !journal.beforeWriting(info.st_ctim);
            if (kind != Kind::File && kind != Kind::Folder)
                odd = QStringLiteral("%1 is %2, which the unpacking being undone did not put there")
                          .arg(in.pathOf(name), kindName(kind));
            else if (changed && kind == Kind::File)
                odd = QStringLiteral("%1 was made or changed after the unpacking being undone placed it")
                          .arg(in.pathOf(name));
            else if (changed)
                changedFolder = in.pathOf(name);
            return odd.isEmpty();
        },
        why);
    if (whole && !changedFolder.isEmpty())
        odd = QStringLiteral("%1 was made or changed after the unpacking being undone placed it").arg(changedFolder);
    return whole && odd.isEmpty();
}

// The folder is neither a folder nor missing (a file of someone's took its
// name before the unpacking could place it whole): nothing the journal placed
// can stand there, and when nothing waits aside either, undoing it is only
// dropping the aside folder. Otherwise `why` (what stands there) stays.
bool nothingToUndo(const Beside &at, const Folder &beside, const Walk &old, const Journal &journal, QString &why)
{
    struct stat info;
    if (!beside.look(at.name, info) || kindOf(info) == Kind::Folder)
        return false;
    for (const Journal::Entry &top : journal.placed) {
        if (top.path == QLatin1String(".") && top.identity.sameNumber(info))
            return false;
    }
    for (const Journal::Entry &saved : journal.saved) {
        QString blocked;
        if (kindBelow(old, saved.path, info, blocked) != Kind::None)
            return false;
    }
    why.clear();
    return true;
}

// An undoing from a journal: what it placed, where it still stands, goes; what
// it saved, where it still waits and is what it saved, comes back. Something
// on the number of what it placed that is not that, or a folder set aside
// that now holds anything but files and folders, stops it.
bool judgeJournal(const Beside &at, const Folder &beside, const Walk &old, const Journal &journal, Undo &undo,
                  QString &why)
{
    const Walk root(rootOf(at, beside, why));
    if (!why.isEmpty())
        return nothingToUndo(at, beside, old, journal, why);
    const Walk besideWalk(beside);
    for (const Journal::Entry &top : journal.placed) {
        struct stat info;
        QString blocked;
        const bool whole = top.path == QLatin1String(".");
        const Walk &base = whole ? besideWalk : root;
        const QString relative = whole ? at.name : top.path;
        const Kind kind = whole ? kindBelow(beside, relative, info, blocked) : root.kindBelow(relative, info, blocked);
        if (kind == Kind::Unknown)
            return refused(why, blocked);
        // Gone, or someone else's on another number: it stays.
        if (kind == Kind::None || !top.identity.sameNumber(info))
            continue;
        if (!stillPlaced(journal, top.identity, base, relative, info))
            return refused(why, QStringLiteral("%1 is in the way: it is on the number of what the unpacking placed "
                                               "there, but changed since")
                                    .arg(at.inFolder(top.path)));
        // What someone put inside it since is theirs: it goes with nothing.
        QString odd;
        if (kind == Kind::Folder && !onlyWhatWasPlaced(journal, whole ? root.base() : root.below(top.path), odd, why))
            return refused(why, odd.isEmpty() ? why : odd + QStringLiteral(": it stays where it is"));
        if (!undo.isTaken.contains(top.path)) {
            undo.taken << top.path;
            undo.isTaken.insert(top.path);
        }
    }
    Places places(root, undo.isTaken);
    for (const Journal::Entry &saved : journal.saved) {
        struct stat info;
        QString blocked;
        // Missing: not set aside yet, or back already.
        const Kind kind = kindBelow(old, saved.path, info, blocked);
        if (kind == Kind::Unknown)
            return refused(why, blocked);
        if (kind == Kind::None)
            continue;
        if (!setAside(journal, saved.identity, old, saved.path, info))
            return refused(why, QStringLiteral("%1 is %2, not what the unpacking set aside")
                                    .arg(old.pathOf(saved.path), kindName(kind)));
        QString odd;
        if (kind == Kind::Folder && !onlyFilesAndFolders(old.below(saved.path), odd, why))
            return refused(why, odd.isEmpty() ? why : odd + QStringLiteral(": only files and folders come back"));
        Undo::Back back{saved.path};
        if (!places.judge(saved.path, info, back, false, why))
            return false;
        undo.back.append(back);
        const Kind leftKind = back.leftAside ? beside.kindAt(at.leftName) : Kind::None;
        if (leftKind == Kind::Unknown)
            return refused(why, failedAt(at.left()));
        if (leftKind != Kind::None && leftKind != Kind::Folder)
            return refused(why, QStringLiteral("%1 is in the way: it is %2").arg(at.left(), kindName(leftKind)));
    }
    return true;
}

// An aside folder of the earlier layout, without a journal: the folder's
// mirror. Its old versions win, folder by folder, over what the stopped
// unpacking put there; it knew its files by their names alone, so only files
// and folders come back.
bool judgeMirror(const Folder &saved, const QString &prefix, const Folder &folder, Undo &undo, QString &why)
{
    QStringList names;
    if (!saved.names(names))
        return refused(why, failedAt(saved.path()));
    for (const QString &name : qAsConst(names)) {
        const QString relative = prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
        struct stat info;
        if (!saved.look(name, info))
            return refused(why, failedAt(saved.pathOf(name)));
        const Kind kind = kindOf(info);
        if (kind != Kind::File && kind != Kind::Folder)
            return refused(why, QStringLiteral("%1 is %2: only files and folders are put back")
                                    .arg(saved.pathOf(name), kindName(kind)));
        const Kind there = folder.isOpen() ? folder.kindAt(name) : Kind::None;
        if (there == Kind::Unknown)
            return refused(why, failedAt(folder.pathOf(name)));
        if (kind == Kind::Folder && there == Kind::Folder) {
            const Folder inside = saved.child(name);
            const Folder placeInside = folder.child(name);
            if (!inside.isOpen() || !placeInside.isOpen())
                return refused(why, inside.isOpen() ? placeInside.why() : inside.why());
            if (!judgeMirror(inside, relative, placeInside, undo, why))
                return false;
            continue;
        }
        Undo::Back back{relative};
        const Walk walk(folder);
        const QSet<QString> none;
        if (there != Kind::None && !Places(walk, none).judge(name, info, back, true, why))
            return false;
        undo.back.append(back);
    }
    return true;
}

// The first thing below `folder` that is not a folder and not at or below one
// of the `named` paths: what would be lost with the aside folder. False,
// `why` set, when one is found or a folder cannot be read.
bool nothingWaits(const Folder &folder, const QString &prefix, const QSet<QString> &named, QString &why)
{
    // A folder gone meanwhile holds nothing.
    return walkDepthFirst(folder, true, why, [&](const Walk &walk, const QString &path, const QString &name) {
        const QString below = path.isEmpty() ? name : path + QLatin1Char('/') + name;
        if (named.contains(prefix.isEmpty() ? below : prefix + QLatin1Char('/') + below))
            return Visit::Next;
        const Folder here = walk.below(path);
        const Kind kind = here.isOpen() ? here.kindAt(name) : Kind::Unknown;
        if (kind == Kind::Folder)
            return Visit::Enter;
        if (!here.isOpen())
            why = here.why();
        else if (kind == Kind::Unknown)
            why = failedAt(here.pathOf(name));
        else
            why = QStringLiteral("%1 waits aside, and nothing says where it goes").arg(here.pathOf(name));
        return Visit::Stop;
    });
}

// Moves the old version of `relative`, waiting in `source`, into the folder
// beside of what was left aside (made when missing): something of someone
// else's came to stand at its name. Never over what waits there already.
void leaveAside(const Beside &at, const Folder &beside, const Folder &source, const QString &relative,
                const std::function<void(const QString &, const QString &)> &failed)
{
    const Split split(relative);
    const Folder left = beside.child(at.leftName, true).below(split.parent, true);
    if (!left.isOpen())
        return failed(at.inFolder(relative), left.why());
    if (!move(source, split.name, left, split.name, true))
        return failed(at.inFolder(relative), errno == EEXIST
                                                 ? QStringLiteral("%1 is in the way").arg(left.pathOf(split.name))
                                                 : failedAt(source.pathOf(split.name)));
    qWarning().noquote() << "archive: left" << left.pathOf(split.name) << "aside - the old version of"
                         << at.inFolder(relative) << "that the unpacking being undone had set aside; what stands at"
                         << at.inFolder(relative) << "came there since and stays";
}

// Carries out what was judged, counted in `settled`; each failure logged,
// `error` the first.
bool carryOut(const Beside &at, const Folder &beside, Walk from, const Undo &undo, Settled &settled, QString &error)
{
    Trash trash(at, beside);
    bool whole = true;
    const auto failed = [&](const QString &path, const QString &why) {
        qWarning().noquote() << "archive: could not take back" << path << "-" << why;
        if (whole)
            error = why;
        whole = false;
    };
    Walk root(Folder::openFollowing(beside, at.name));
    for (const QString &top : undo.taken) {
        if (top == QLatin1String(".")) {
            if (trash.take(beside, at.name))
                ++settled.takenAway;
            else
                failed(at.root, failedAt(at.root));
            root = Walk();
            continue;
        }
        const Split split(top);
        const Folder parent = root.below(split.parent);
        if (parent.isOpen() && trash.take(parent, split.name))
            ++settled.takenAway;
        else
            failed(at.inFolder(top), parent.isOpen() ? failedAt(at.inFolder(top)) : parent.why());
        root.changed(top);
    }
    if (!undo.back.isEmpty() && !root.isOpen()) {
        if (beside.kindAt(at.name) == Kind::None && beside.makeFolder(at.name))
            root = Walk(Folder::openFollowing(beside, at.name));
        if (!root.isOpen()) {
            failed(at.root, failedAt(at.root));
            return false;
        }
    }
    for (const Undo::Back &back : undo.back) {
        const Split split(back.path);
        const Folder source = from.below(split.parent);
        struct stat info;
        if (!source.isOpen()) {
            if (!source.missing())
                failed(at.inFolder(back.path), source.why());
            continue;
        }
        if (!source.look(split.name, info)) {
            if (errno != ENOENT)
                failed(at.inFolder(back.path), failedAt(source.pathOf(split.name)));
            continue;
        }
        const Folder place = root.below(split.parent, true);
        if (!place.isOpen()) {
            failed(at.inFolder(back.path), place.why());
            continue;
        }
        if (back.secondName) {
            if (source.removeFile(split.name))
                ++settled.putBack;
            else
                failed(at.inFolder(back.path), failedAt(source.pathOf(split.name)));
            continue;
        }
        if (back.leftAside) {
            leaveAside(at, beside, source, back.path, failed);
            from.changed(back.path);
            continue;
        }
        if (back.displace && place.kindAt(split.name) != Kind::None) {
            if (!trash.take(place, split.name)) {
                failed(at.inFolder(back.path), failedAt(place.pathOf(split.name)));
                continue;
            }
            ++settled.takenAway;
        }
        // The place was judged free, or made so: what came to stand there
        // since stays, and the old version waits aside.
        if (move(source, split.name, place, split.name, true))
            ++settled.putBack;
        else
            failed(at.inFolder(back.path), errno == EEXIST
                                               ? QStringLiteral("%1 is in the way").arg(place.pathOf(split.name))
                                               : failedAt(source.pathOf(split.name)));
        root.changed(back.path);
        from.changed(back.path);
    }
    return whole;
}

// Reads the mark `name` in `aside`, which counts only as a plain file of a
// few bytes (a FIFO is never waited on); `there` says whether it does.
QByteArray readMark(const Folder &aside, const QString &name, bool &there)
{
    there = false;
    const int fd = ::openat(aside.fd(), QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    struct stat info;
    QByteArray text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= 256) {
        there = true;
        text.resize(int(info.st_size));
        if (::read(fd, text.data(), size_t(text.size())) != ssize_t(text.size()))
            text.clear();
    }
    ::close(fd);
    return text;
}

// Whether the stopped unpacking had placed every new entry (its mark says
// so) and its files' data is sure to reach the disk: the mark was made in
// this boot, whose page cache still holds that data, or the sync after it
// has ended. Then the folder is as the archive makes it, once every entry
// the journal says was placed stands there still, unchanged.
bool placingEnded(const Beside &at, const Folder &beside, const Folder &aside, const Journal &journal)
{
    bool placed = false, synced = false;
    const QByteArray mark = readMark(aside, PlacedMark, placed);
    // A mark cut short (a power cut as it was written) says nothing.
    if (!placed || !mark.startsWith(placedMarkText(QByteArray()).chopped(1)) || !mark.endsWith('\n'))
        return false;
    readMark(aside, SyncedMark, synced);
    const QByteArray boot = bootId();
    if (!synced && (boot.isEmpty() || mark != placedMarkText(boot)))
        return false;
    QString why;
    const Walk root(rootOf(at, beside, why));
    if (!why.isEmpty())
        return false;
    const Walk besideWalk(beside);
    for (const Journal::Entry &top : journal.placed) {
        struct stat info;
        const bool whole = top.path == QLatin1String(".");
        const Walk &base = whole ? besideWalk : root;
        const QString relative = whole ? at.name : top.path;
        const Kind kind = whole ? kindBelow(beside, relative, info, why) : root.kindBelow(relative, info, why);
        if (kind == Kind::None || kind == Kind::Unknown || !stillPlaced(journal, top.identity, base, relative, info))
            return false;
    }
    return true;
}

} // namespace

bool undoAndDrop(const Beside &at, const Folder &beside, Settled &settled, QString &error)
{
    return undoAside(at, beside, false, settled, error) && syncAndDrop(at, beside, error);
}

bool undoAside(const Beside &at, const Folder &beside, bool mayKeep, Settled &settled, QString &error)
{
    const Folder aside = beside.child(at.asideName);
    QStringList names;
    if (!aside.isOpen())
        return refused(error, aside.why());
    if (!aside.names(names))
        return refused(error, failedAt(aside.path()));
    // This layout holds its journal and "old", nothing else; the earlier
    // one mirrors the folder, and a "journal" there is the folder's own.
    const QString journalPath = aside.pathOf(JournalName);
    const Kind journalKind = names.contains(JournalName) ? aside.kindAt(JournalName) : Kind::None;
    if (journalKind == Kind::Unknown)
        return refused(error, failedAt(journalPath));
    QByteArray text;
    Journal journal;
    if (journalKind == Kind::File && !readJournal(aside, text, journal, error))
        return false;
    // The earlier layout is a mirror of the folder; "old" beside no journal
    // is this layout with its journal lost, and nothing says what goes where.
    if (journalKind == Kind::None && names.contains(OldName))
        return refused(error, QStringLiteral("the journal %1 is missing beside %2: the aside folder is damaged")
                                  .arg(journalPath, aside.pathOf(OldName)));
    const bool onlyOurs = std::all_of(names.cbegin(), names.cend(), [](const QString &name) {
        return name == JournalName || name == OldName || name == PlacedMark || name == SyncedMark;
    });
    const bool journaled = journalKind != Kind::None && (onlyOurs || Journal::looksLikeOne(text));

    Undo undo;
    Folder from = aside;
    QSet<QString> named;
    if (journaled) {
        QString damage;
        if (journalKind != Kind::File)
            damage = QStringLiteral("%1 stands there").arg(kindName(journalKind));
        else if (!onlyOurs)
            damage = QStringLiteral("beside it in %1 is what no unpacking puts there").arg(aside.path());
        else
            journal.read(text, damage);
        if (!damage.isEmpty())
            return refused(error, QStringLiteral("the journal %1 is damaged: %2").arg(journalPath, damage));
        // However the unpacking ordered them, each folder is opened once.
        inWalkOrder(journal.saved);
        inWalkOrder(journal.placed);
        if (mayKeep && placingEnded(at, beside, aside, journal)) {
            settled.way = Settled::Way::Kept;
            settled.kept = journal.placed.size();
            return true;
        }
        from = aside.child(OldName);
        if (!from.isOpen() && !from.missing())
            return refused(error, from.why());
        if (!judgeJournal(at, beside, Walk(from), journal, undo, error))
            return false;
        for (const Journal::Entry &saved : qAsConst(journal.saved))
            named.insert(saved.path);
    } else {
        QString why;
        const Folder root = rootOf(at, beside, why);
        if (!why.isEmpty() || !judgeMirror(aside, QString(), root, undo, why))
            return refused(error, why);
        for (const Undo::Back &back : qAsConst(undo.back))
            named.insert(back.path);
    }
    // Never lose what waits aside to be put back.
    if (!nothingWaits(from, QString(), named, error))
        return false;

    settled.way = Settled::Way::Undone;
    return carryOut(at, beside, Walk(from), undo, settled, error) && nothingWaits(from, QString(), {}, error);
}

namespace {

// The sync before a commit: a stop asked for before it begins stops there;
// from then on a stop waits for the commit, and a quit need not wait for the
// sync itself, whose state the next start finishes.
bool syncBeforeCommit(const Folder &beside)
{
    stopIfAsked();
    Leavable leavable;
    Unstoppable unstoppable;
    return beside.syncFileSystem();
}

} // namespace

bool syncAndDrop(const Beside &at, const Folder &beside, QString &error)
{
    // Every name given back is on the disk before the aside folder goes.
    if (!syncBeforeCommit(beside))
        return refused(error, failedAt(at.beside));
    return dropAside(at, beside, error);
}

bool dropAside(const Beside &at, const Folder &beside, QString &error)
{
    const bool staged = beside.kindAt(at.stagingName) == Kind::Folder;
    const Folder staging = staged ? beside.child(at.stagingName) : beside;
    const QString bin = staged ? QStringLiteral("done") : at.stagingName;
    if (staged && staging.kindAt(bin) != Kind::None)
        staging.removeTree(bin);
    {
        Unstoppable unstoppable;
        if (!move(beside, at.asideName, staging, bin))
            return refused(error, failedAt(at.aside()));
        // Gone for good before anything of it is: a power cut must not find
        // it there without what it held.
        if (!beside.sync())
            return refused(error, failedAt(at.beside));
    }
    if (!beside.removeTree(at.stagingName))
        return refused(error, failedAt(at.staging()));
    return true;
}

namespace {

// `path` as a shell takes it whole: in single quotes, each one in it closed,
// escaped and opened again.
QString quoted(const QString &path)
{
    QString inside = path;
    return QLatin1Char('\'') + inside.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// What the user can do when a put-back is refused, in commands that work as
// written: a copy that merges the old versions into the folder (a plain move
// stops at the first folder the stopped unpacking also filled), then the
// aside folder's removal.
QString byHand(const Beside &at, const Folder &beside)
{
    const Folder aside = beside.child(at.asideName);
    const bool journaled = aside.kindAt(JournalName) == Kind::File;
    const QString old = aside.kindAt(OldName) == Kind::Folder ? aside.pathOf(OldName) : at.aside();
    QString text = QStringLiteral("Look at what it holds; then put what is in %1 back into %2 yourself and remove "
                                  "%5: cp -a %3 %4 && rm -r %6 (or remove %5 with what it holds), and the folder "
                                  "takes archives again")
                       .arg(old, at.root, quoted(old + QStringLiteral("/.")), quoted(at.root + QLatin1Char('/')),
                            at.aside(), quoted(at.aside()));
    if (journaled)
        text += QStringLiteral(". Until then the names the stopped unpacking added stay in %1: its journal %2 "
                               "lists them, on the lines that start with \"placed\"")
                    .arg(at.root, aside.pathOf(JournalName));
    return text;
}

} // namespace

bool settleLocked(const Beside &at, bool log, Settled &settled, QString &why)
{
    const Folder beside = Folder::open(at.beside);
    if (!beside.isOpen())
        return beside.missing() || refused(why, beside.why());
    Kind kinds[2] = {};
    const QString paths[2] = {at.aside(), at.staging()};
    const QString names[2] = {at.asideName, at.stagingName};
    // Anything but a real folder at either name is not the program's: an
    // unpacking neither uses it nor removes it.
    for (int i = 0; i < 2; ++i) {
        kinds[i] = beside.kindAt(names[i]);
        if (kinds[i] == Kind::Unknown)
            return refused(why, failedAt(paths[i]));
        if (kinds[i] != Kind::None && kinds[i] != Kind::Folder)
            return refused(why, QStringLiteral("%1 is in the way: it is %2. It is not the program's: move it "
                                               "elsewhere, and the folder takes archives again")
                                    .arg(paths[i], kindName(kinds[i])));
    }
    if (kinds[0] != Kind::Folder) {
        if (kinds[1] == Kind::Folder)
            settled.way = Settled::Way::StagingOnly;
        return true;
    }
    QString error;
    if (!undoAside(at, beside, true, settled, error)) {
        // The user's way out: what waits aside back by hand, or gone.
        return refused(why, QStringLiteral("%1 holds what an earlier unpacking set aside, and it cannot be put "
                                           "back - %2. %3")
                                .arg(at.aside(), error, byHand(at, beside)));
    }
    const bool kept = settled.way == Settled::Way::Kept;
    if (log || settled.takenAway || settled.putBack)
        qWarning().noquote() << "archive:" << (kept ? "kept" : "undid") << "the interrupted unpacking into" << at.root
                             << QStringLiteral("- took away %1, put back %2, kept %3")
                                    .arg(settled.takenAway)
                                    .arg(settled.putBack)
                                    .arg(settled.kept);
    return true;
}

bool finishLocked(const Beside &at, bool settledBefore, QString &why)
{
    Settled settled;
    if (!settleLocked(at, !settledBefore, settled, why))
        return false;
    if (settled.way == Settled::Way::Nothing)
        return true;
    const Folder beside = Folder::open(at.beside);
    if (!beside.isOpen())
        return refused(why, beside.why());
    if (settled.way == Settled::Way::StagingOnly) {
        if (!beside.removeTree(at.stagingName))
            return refused(why, QStringLiteral("cannot remove %1").arg(failedAt(at.staging())));
        qWarning().noquote() << "archive: removed" << at.staging() << "- what an interrupted unpacking had written"
                             << "before it changed" << at.root;
        return true;
    }
    QString error;
    if (settled.way == Settled::Way::Kept) {
        // The sync about to begin may be left to the next start, which goes
        // forward after a reboot only with the mark that it ended.
        if (!syncBeforeCommit(beside))
            return refused(why, QStringLiteral("cannot finish the interrupted unpacking into %1 - %2")
                                    .arg(at.root, failedAt(at.beside)));
        const Folder aside = beside.child(at.asideName);
        Unstoppable unstoppable;
        if (!aside.isOpen() || !writeMark(aside, SyncedMark, QByteArrayLiteral("synced\n"), error))
            qWarning().noquote() << "archive: could not mark the sync of" << at.root << "-"
                                 << (aside.isOpen() ? error : aside.why());
    }
    if (!(settled.way == Settled::Way::Kept ? dropAside(at, beside, error) : syncAndDrop(at, beside, error))) {
        // The aside folder gone, the folder is finished: only the staging folder stayed.
        if (beside.kindAt(at.asideName) == Kind::None)
            return refused(why, QStringLiteral("%1 of an interrupted unpacking, but what is left of it cannot "
                                               "be removed - %2. Remove %3, and the folder takes archives again")
                                    .arg(settled.way == Settled::Way::Kept ? QStringLiteral("kept what was placed")
                                                                           : QStringLiteral("what was set aside is back"),
                                         error, at.staging()));
        return refused(why, QStringLiteral("cannot finish the interrupted unpacking into %1 - %2").arg(at.root, error));
    }
    qWarning().noquote() << "archive: finished the interrupted unpacking into" << at.root << "- removed"
                         << at.aside() << "and" << at.staging();
    return true;
}

bool recoverLocked(const Beside &at, QString &why)
{
    return finishLocked(at, false, why);
}

} // namespace Archive::Files
