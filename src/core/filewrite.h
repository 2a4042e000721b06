#pragma once
// What the program's file writers share. A write that fails says why in the
// system's words: QFile has no reason for a write the disk cut short part-way
// and reports "Unknown error".
//
// A file is replaced whole or not at all: the new content goes to a temporary
// file beside it, ".<name>.quor-save." and six random letters and digits,
// which takes the file's name by one rename once written and synced. Where
// that name, or what the INI writer's QSettings adds to it, would pass the
// file system's limit on a name, the name in it is cut (at a character) and
// carries a hash of the whole name: every name the file system takes saves.
// Writers take their turn at a folder under a lock the kernel drops when its
// holder dies; under it no other write is under way, so a file named exactly
// as a write of the same file names its temporary (or, for the INI writer's
// files, QSettings its lock and its own temporary) was left by a writer that
// was killed, and goes. Nothing
// else is ever removed: the user's own files beside it (a backup, an editor's
// swap file, ".<name>.quor-save.notes") stay, whatever they are called.

#include <QByteArray>
#include <QFile>
#include <QString>

class QFileDevice;

namespace FileWrite {

// The system's text for an errno value ("No space left on device").
QString systemError(int error);

// Writes all of `data` to the open `file` behind its own buffer, which is
// flushed first; short writes are gone round. False, with the system's reason
// in `why`, when the file did not take every byte.
bool writeAll(QFileDevice &file, const char *data, qint64 size, QString &why);
inline bool writeAll(QFileDevice &file, const QByteArray &data, QString &why)
{
    return writeAll(file, data.constData(), data.size(), why);
}

// How every temporary name of a write of `fileName` in `folder` starts, the
// six random characters following: ".<fileName>.quor-save.", shortened where
// the longest name made from it would not fit in the folder.
QString temporaryPrefix(const QString &folder, const QString &fileName);

// One replacement of the file at `path`. A symbolic link is followed, as far
// as it leads: the file it names is replaced and the link stays. The new file
// gets the permissions of the one it replaces, or a new file's (umask).
class Replacement
{
public:
    // Who writes the temporary file: the file writers alone, or QSettings on
    // it too (the INI writer), which adds its lock and a temporary of its own.
    enum class Writer { Plain, Settings };

    explicit Replacement(const QString &path, Writer writer = Writer::Plain);
    // A temporary file not committed is removed.
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    // Takes the folder's turn, removes what killed writes of the file left and
    // creates the temporary file. False when it could not be created, or when
    // the file is a folder or one this user may not write.
    bool open();
    // The temporary file, open for writing once `open` succeeded.
    QFile &file() { return temporary; }
    QString temporaryPath() const { return temporaryName; }
    // Flushes, syncs and closes the temporary file (unless closed already)
    // and renames it onto the file.
    bool commit();
    QString failure() const { return why; }

private:
    bool fail(int error);

    QString path;
    Writer writer;
    QString temporaryName;
    QFile temporary;
    int folder = -1;   // locked while this write is under way
    QString why;
};

// Replaces the file at `path` with `data`. False, with the reason in `why`,
// when the old file stays.
bool replace(const QString &path, const QByteArray &data, QString &why);

} // namespace FileWrite
