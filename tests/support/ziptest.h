#pragma once
// Zip archives for tests, written here with zlib (the program's zip library
// stays in its module): entries by name (any name, "../x" included) and
// content, and archives and gzip bodies that unpack to far more than they weigh.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace QuorTest {

// The archive's bytes, every entry deflated. Names are marked as UTF-8, or
// (`utf8Names` false) left in the archiver's code page as older tools do.
QByteArray zipArchive(const QList<QPair<QString, QByteArray>> &entries, bool utf8Names = true);

// One entry "zeros.bin" of `mebibytes` MiB of zero bytes, about 1 KiB packed
// per MiB. Its headers announce `announcedBytes` (negative: the truth).
QByteArray zeroBomb(int mebibytes, qint64 announcedBytes = -1);

// A gzip stream (a body sent with "Content-Encoding: gzip") that inflates to
// `mebibytes` MiB of zero bytes, about 1 KiB per MiB.
QByteArray gzipBomb(int mebibytes);

// Paths below a folder with the files' contents ("/" for a folder): what an
// unpacking left, to compare whole.
using Tree = QMap<QString, QByteArray>;
Tree snapshot(const QString &folder);

} // namespace QuorTest
