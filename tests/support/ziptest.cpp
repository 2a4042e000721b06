/*
 * Builds zip and gzip bytes in memory with zlib and reads a folder back into a map. Contents pass
 * through raw deflate, then archive() lays out a local header and data per entry while collecting
 * the central directory, which it appends with the end record. The zero streams repeat one
 * compressed block, so large bodies cost little time to make. Announced sizes travel apart from
 * the data, which lets a header disagree with what unpacks.
 */
#include "ziptest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace QuorTest {

namespace {

struct Packed
{
    QString name;
    QByteArray data;      // deflated
    quint32 crc = 0;
    quint32 size = 0;     // as announced
};

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Raw deflate of `input`, ending the stream (Z_FINISH) or leaving it open
// after a full flush, so that copies of it can follow one another.
QByteArray deflateRaw(const QByteArray &input, int flush)
{
    z_stream stream = {};
    // A negative window size gives raw deflate without zlib's header and trailer, as zip entries
    // and gzip bodies need.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflate() is called once, so the buffer must hold the whole output; the 64 spare bytes leave
    // room for the flush marker.
    QByteArray out(int(deflateBound(&stream, uLong(input.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, flush);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    // Z_FINISH ends with Z_STREAM_END, a full flush with Z_OK.
    return (result == Z_STREAM_END || result == Z_OK) ? out : QByteArray();
}

// A raw deflate stream of `mebibytes` MiB of zero bytes, and their CRC-32.
QByteArray deflatedZeros(int mebibytes, quint32 &crc)
{
    const QByteArray zeros(1024 * 1024, '\0');
    // Each copy holds only back-references into itself.
    const QByteArray block = deflateRaw(zeros, Z_FULL_FLUSH);
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
    QByteArray data;
    data.reserve(block.size() * mebibytes + 2);
    uLong sum = 0;
    for (int i = 0; i < mebibytes; ++i) {
        data += block;
        // Derives the CRC of the joined zeros from the CRCs of the parts: for 3 MiB, sum covers 1,
        // then 2, then 3 MiB, with the zeros hashed once.
        sum = i == 0 ? blockCrc : crc32_combine(sum, blockCrc, zeros.size());
    }
    data += QByteArray("\x03\x00", 2);   // an empty final block ends the stream
    crc = quint32(sum);
    return data;
}

QByteArray archive(const QList<Packed> &entries, bool utf8Names = true)
{
    // 1 January 2024, 00:00, in the zip's DOS form.
    const quint16 time = 0;
    // Years count from 1980 in the top bits: 44 << 9 is 22528, plus 32 for January and 1 for the
    // day gives 22561.
    const quint16 date = quint16(((2024 - 1980) << 9) | (1 << 5) | 1);
    QByteArray out;
    QByteArray directory;
    for (const Packed &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        // Taken before the local header is written, since the directory must point at its first
        // byte.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        const quint16 flags = utf8Names ? 0x0800 : 0;   // UTF-8 names, or the archiver's code page
        put16(out, flags);
        put16(out, 8);        // deflated
        put16(out, time);
        put16(out, date);
        put32(out, entry.crc);
        put32(out, quint32(entry.data.size()));
        put32(out, entry.size);
        put16(out, quint16(name.size()));
        put16(out, 0);
        out += name;
        out += entry.data;

        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | 20);   // made on Unix
        put16(directory, 20);
        put16(directory, flags);
        put16(directory, 8);
        put16(directory, time);
        put16(directory, date);
        put32(directory, entry.crc);
        put32(directory, quint32(entry.data.size()));
        put32(directory, entry.size);
        put16(directory, quint16(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        // The mode sits in the upper half, and readers take it as a Unix mode because of the 3 in
        // the made-by field above.
        put32(directory, 0100644u << 16);   // a plain file, rw-r--r--
        put32(directory, offset);
        directory += name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

} // namespace

QByteArray zipArchive(const QList<QPair<QString, QByteArray>> &entries, bool utf8Names)
{
    QList<Packed> packed;
    for (const auto &entry : entries) {
        Packed p;
        p.name = entry.first;
        p.data = deflateRaw(entry.second, Z_FINISH);
        p.crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(entry.second.constData()), uInt(entry.second.size())));
        p.size = quint32(entry.second.size());
        packed << p;
    }
    return archive(packed, utf8Names);
}

QByteArray zeroBomb(int mebibytes, qint64 announcedBytes)
{
    Packed p;
    p.name = QStringLiteral("zeros.bin");
    p.data = deflatedZeros(mebibytes, p.crc);
    // A negative announcement gives the true size, for 3 MiB 3145728; the CRC and data stay true
    // in either case.
    p.size = quint32(announcedBytes < 0 ? qint64(mebibytes) * 1024 * 1024 : announcedBytes);
    return archive({p});
}

QByteArray gzipBomb(int mebibytes)
{
    // No name, no time, best compression, made on Unix.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    quint32 crc = 0;
    out += deflatedZeros(mebibytes, crc);
    put32(out, crc);
    // Widened before multiplying, so 4096 MiB does not overflow int but wraps to 0 in the cast.
    put32(out, quint32(qint64(mebibytes) * 1024 * 1024));   // the length modulo 2^32
    return out;
}

Tree snapshot(const QString &folder)
{
    Tree found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QByteArray content("/");
        if (!it.fileInfo().isDir())
            content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // Relative keys let trees unpacked in different folders compare equal.
        found.insert(QDir(folder).relativeFilePath(path), content);
    }
    return found;
}

} // namespace QuorTest
