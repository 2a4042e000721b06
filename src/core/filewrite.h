#pragma once
// What the program's file writers share. A write that fails says why in the
// system's words: QFile has no reason for a write the disk cut short part-way
// and reports "Unknown error". And a writer takes its turn at a folder under a
// lock the kernel drops when its holder dies; under it no other write is under
// way, so the temporary files of the same file found there were left by a
// writer that was killed, and go.

#include <QByteArray>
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

// How a writer names its temporary files, and so what a killed one leaves.
enum class Temporaries {
    Hidden,     // ".<name>.*": a QTemporaryFile of that template and what QSettings adds to it
    SaveFile,   // "<name>.XXXXXX", six letters: QSaveFile's
};

// One writer's turn at the file `path`: holds its folder's lock and removes
// what a killed write of that file left. Without the lock (no such folder)
// nothing is removed and the write goes on.
class Turn
{
public:
    Turn(const QString &path, Temporaries temporaries);
    ~Turn();
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;
    bool held() const { return fd >= 0; }

private:
    int fd = -1;
};

} // namespace FileWrite
