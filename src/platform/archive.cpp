#include "platform/archive.h"

#include "platform/archivebackend.h"
#include "platform/module.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cstdio>
#include <memory>

namespace Archive {

namespace {

std::function<ArchiveBackend *()> &testFactory()
{
    static std::function<ArchiveBackend *()> factory;
    return factory;
}

ArchiveBackend *makeBackend()
{
    if (testFactory())
        return testFactory()();
    const auto factory = reinterpret_cast<ArchiveBackendFactory>(
        Module::resolve(QStringLiteral("quor_archive"), QUOR_ARCHIVE_BACKEND_FACTORY));
    return factory ? factory() : nullptr;
}

bool refuse(const QString &archive, const QString &why)
{
    qWarning().noquote() << "archive: refused the archive" << archive << "-" << why;
    return false;
}

// Where an entry lands below `root`; empty when it would land anywhere else.
QString landing(const QString &root, const ArchiveBackend::Entry &entry)
{
    if (entry.name.isEmpty() || QDir::isAbsolutePath(entry.name))
        return QString();
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + entry.name);
    return path.startsWith(root + QLatin1Char('/')) ? path : QString();
}

// Writes one entry to `path`, no more bytes than the archive announced for it.
bool writeEntry(ArchiveBackend &backend, int index, qint64 announced, const QString &path, QString &error)
{
    if (!QDir().mkpath(QFileInfo(path).path())) {
        error = QStringLiteral("cannot make the folder of %1").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = file.errorString();
        return false;
    }
    qint64 written = 0;
    bool writeFailed = false;
    const bool read = backend.extract(
        index,
        [&](const char *data, qint64 size) {
            // An entry that grows past what its directory said is a bomb or damage.
            if (written + size > announced)
                return false;
            if (file.write(data, size) != size) {
                writeFailed = true;
                return false;
            }
            written += size;
            return true;
        },
        error);
    file.close();
    if (writeFailed || file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    if (!read)
        return false;
    if (written != announced) {
        error = QStringLiteral("%1 bytes of %2").arg(written).arg(announced);
        return false;
    }
    return true;
}

} // namespace

void setBackendFactory(std::function<ArchiveBackend *()> factory)
{
    testFactory() = std::move(factory);
}

bool unpack(const QString &archive, const QString &folder, const std::function<void()> &beforePlacing,
            const Limits &limits)
{
    static QMutex one;
    QMutexLocker lock(&one);

    const QFileInfo packed(archive);
    if (!packed.isFile())
        return refuse(archive, QStringLiteral("no such file"));
    if (packed.size() > limits.packedBytes)
        return refuse(archive, QStringLiteral("larger than %1 bytes").arg(limits.packedBytes));
    std::unique_ptr<ArchiveBackend> backend(makeBackend());
    if (!backend) {
        qWarning().noquote() << "archive: no zip module, not unpacked:" << archive;
        return false;
    }
    QList<ArchiveBackend::Entry> entries;
    QString error;
    if (!backend->open(archive, limits.entries, entries, error))
        return refuse(archive, error);

    // Everything is judged before a byte is written.
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList targets;
    qint64 total = 0;
    for (const ArchiveBackend::Entry &entry : qAsConst(entries)) {
        const QString target = landing(root, entry);
        // A link could lead a later entry out of the folder.
        if (target.isEmpty() || entry.link)
            return refuse(archive, QStringLiteral("for the entry %1").arg(entry.name));
        if (entry.size < 0 || entry.size > limits.unpackedBytes - total)
            return refuse(archive, QStringLiteral("unpacks to more than %1 bytes").arg(limits.unpackedBytes));
        total += entry.size;
        targets << target;
    }
    if (entries.isEmpty())
        return refuse(archive, QStringLiteral("nothing in it"));

    // Beside the folder, so that clearing the folder leaves it alone; a
    // staging folder left by a killed run goes first.
    const QString staging = QFileInfo(root).path() + QStringLiteral("/.%1.unpacking").arg(QFileInfo(root).fileName());
    QDir(staging).removeRecursively();
    const auto staged = [&](int i) { return staging + targets.at(i).mid(root.size()); };
    bool written = QDir().mkpath(staging);
    for (int i = 0; written && i < entries.size(); ++i) {
        if (entries.at(i).directory)
            written = QDir().mkpath(staged(i));
        else if (!writeEntry(*backend, i, entries.at(i).size, staged(i), error))
            written = refuse(archive, QStringLiteral("the entry %1: %2").arg(entries.at(i).name, error));
    }
    if (!written) {
        QDir(staging).removeRecursively();
        return false;
    }

    if (beforePlacing)
        beforePlacing();
    bool placed = QDir().mkpath(root);
    QSet<QString> done;
    for (int i = 0; placed && i < entries.size(); ++i) {
        const QString &target = targets.at(i);
        if (done.contains(target))
            continue;   // a name stored twice: the later copy was staged
        done.insert(target);
        if (entries.at(i).directory) {
            placed = QDir().mkpath(target);
        } else {
            // rename(2) replaces an older file in one step.
            placed = QDir().mkpath(QFileInfo(target).path())
                && std::rename(QFile::encodeName(staged(i)).constData(), QFile::encodeName(target).constData()) == 0;
        }
        if (!placed)
            qWarning().noquote() << "archive: could not place" << target << "from" << archive;
    }
    QDir(staging).removeRecursively();
    return placed;
}

} // namespace Archive
