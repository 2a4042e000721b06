/*
 * Resolves relative paths below a base folder through a small map of folders already open, and
 * puts paths in an order that suits the map. below() starts from the longest prefix in the map,
 * opens the remaining names one by one and hands each to keep(), which evicts when full. Lookups
 * are const yet update the map and its clock, so even const calls alter shared state.
 * walkDepthFirst() builds its own Walk and drives it from an explicit stack instead of recursion.
 */
#include "platform/archive/archive_walk.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>

namespace Archive::Files {

Walk::Walk(const Folder &base)
    : top(base)
{
}

Folder Walk::below(const QString &relative, bool make) const
{
    if (relative.isEmpty() || relative == QLatin1String(".") || !top.isOpen())
        return top;
    // The nearest folder on the way that is open: the path itself, its
    // parent, ..., the base.
    Folder folder = top;
    int from = 0;
    // For "a/b/c" with only "a" open, end runs 5, 3, 1 and from becomes 2, so "b" and "c" remain
    // to be opened. If the whole path is found, from ends up past the size and the next loop is
    // skipped.
    for (int end = relative.size(); end > 0; end = relative.lastIndexOf(QLatin1Char('/'), end - 1)) {
        const auto found = open.find(relative.left(end));
        if (found != open.end()) {
            found->second.used = ++clock;
            folder = found->second.folder;
            from = end + 1;
            break;
        }
    }
    // The rest one name at a time.
    while (from <= relative.size()) {
        int slash = relative.indexOf(QLatin1Char('/'), from);
        if (slash < 0)
            slash = relative.size();
        const QString name = relative.mid(from, slash - from);
        Folder next = folder.child(name, make);
        // Out of descriptors: drop the whole map and retry once. The local folder is a separate
        // object, so the retry still has its parent; with an empty map there is nothing to
        // release.
        if (!next.isOpen() && (next.errorNumber() == EMFILE || next.errorNumber() == ENFILE) && !open.empty()) {
            open.clear();
            next = folder.child(name, make);
        }
        if (!next.isOpen())
            return next;
        folder = next;
        keep(relative.left(slash), folder);
        from = slash + 1;
    }
    return folder;
}

void Walk::keep(const QString &relative, const Folder &folder) const
{
    // Evicting before the insertion keeps the map within MostOpen. A parent may go while its child
    // stays, since below() finds the child by its full path.
    if (int(open.size()) >= MostOpen) {
        auto oldest = open.begin();
        for (auto it = open.begin(); it != open.end(); ++it) {
            if (it->second.used < oldest->second.used)
                oldest = it;
        }
        open.erase(oldest);
    }
    open[relative] = Open{folder, ++clock};
}

Kind Walk::kindBelow(const QString &relative, struct stat &info, QString &why) const
{
    const Split split(relative);
    return kindIn(below(split.parent), split.name, info, why);
}

void Walk::changed(const QString &relative)
{
    if (relative.isEmpty() || relative == QLatin1String(".")) {
        open.clear();
        return;
    }
    open.erase(relative);
    const QString inside = relative + QLatin1Char('/');
    // The exact path is erased separately because "a b" sorts between "a" and "a/". Starting at
    // "a/" skips it, and the loop ends at the first key without that prefix, such as "a0".
    for (auto it = open.lower_bound(inside); it != open.end() && it->first.startsWith(inside);)
        it = open.erase(it);
}

namespace {

// "a" before "a/b" before "a b": a folder's sub-folders follow it at once.
bool beforeInWalk(const QString &a, const QString &b)
{
    const int common = std::min(a.size(), b.size());
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (int i = 0; i < common; ++i) {
        if (x[i] != y[i]) {
            // The slash ranks below every other character, though a space has a lower code.
            if (x[i] == QLatin1Char('/') || y[i] == QLatin1Char('/'))
                return x[i] == QLatin1Char('/');
            return x[i] < y[i];
        }
    }
    return a.size() < b.size();
}

} // namespace

QVector<int> walkOrder(const QStringList &paths)
{
    QVector<int> order(paths.size());
    QVector<QString> folders(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        order[i] = i;
        folders[i] = Split(paths.at(i)).parent;
    }
    // Stability keeps entries of one folder in their given order: "b/x", "a/y", "b/z" give 1, 0,
    // 2.
    std::stable_sort(order.begin(), order.end(),
                     [&folders](int a, int b) { return beforeInWalk(folders.at(a), folders.at(b)); });
    return order;
}

void inWalkOrder(QVector<Journal::Entry> &entries)
{
    QStringList paths;
    paths.reserve(entries.size());
    for (const Journal::Entry &entry : qAsConst(entries))
        paths << entry.path;
    const QVector<int> order = walkOrder(paths);
    QVector<Journal::Entry> sorted;
    sorted.reserve(entries.size());
    for (const int i : order)
        sorted << entries.at(i);
    entries.swap(sorted);
}

bool walkDepthFirst(const Folder &folder, bool goneIsEmpty, QString &why,
                    const std::function<Visit(const Walk &walk, const QString &path, const QString &name)> &visit)
{
    const Walk walk(folder);
    struct Level
    {
        QString path;   // relative to `folder`
        QStringList names;
        int next = 0;
    };
    QVector<Level> levels;
    const auto enter = [&](const QString &path) {
        const Folder here = walk.below(path);
        Level level{path, {}, 0};
        if (!here.isOpen()) {
            // Success without a new level, so the loop simply carries on with the parent's next
            // name.
            if (goneIsEmpty && here.missing())
                return true;
            why = here.why();
            return false;
        }
        if (!here.names(level.names)) {
            why = failedAt(here.path());
            return false;
        }
        levels.append(level);
        return true;
    };
    if (!enter(QString()))
        return false;
    while (!levels.isEmpty()) {
        if (levels.last().next == levels.last().names.size()) {
            levels.removeLast();
            continue;
        }
        const QString path = levels.last().path;
        // The index advances before the visit, so after a sub-folder is finished the level resumes
        // at the following name. Path and name are copies because enter() may reallocate levels.
        const QString name = levels.last().names.at(levels.last().next++);
        switch (visit(walk, path, name)) {
        case Visit::Next:
            break;
        case Visit::Stop:
            return false;
        case Visit::Enter:
            if (!enter(path.isEmpty() ? name : path + QLatin1Char('/') + name))
                return false;
            break;
        }
    }
    return true;
}

} // namespace Archive::Files
