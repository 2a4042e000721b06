// What an unpacking spends putting the files it wrote on the disk before its
// commit, on 300 and 3,000 files of 4 KiB: a sync of each file (fsync(2)), or
// one sync of the file system they are on (syncfs(2)); and a whole unpacking
// of as many files, as the program makes it. Run where the data folder's
// disk is (the temporary folder, $TMPDIR): a folder in memory syncs for free.
// syncfs also writes whatever else waits for that disk, so figures taken
// while other programs write vary more.

#include <benchmark/benchmark.h>

#include "platform/archive.h"

#include "ziptest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray Content(4096, 'x');

// Writes `count` files in a few folders below `folder`, as a staging
// folder holds them; returns their paths.
QStringList writeFiles(const QString &folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString sub = QStringLiteral("%1/d%2").arg(folder).arg(i % 10);
        if (i < 10)
            QDir().mkpath(sub);
        paths << QStringLiteral("%1/f%2.png").arg(sub).arg(i);
        QFile file(paths.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(Content) != Content.size())
            return QStringList();
    }
    return paths;
}

bool syncPath(const QString &path, bool fileSystem)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = (fileSystem ? ::syncfs(fd) : ::fsync(fd)) == 0;
    ::close(fd);
    return synced;
}

// Each round writes the files afresh (not timed), then syncs them (timed).
void syncRounds(benchmark::State &state, bool fileSystem)
{
    QTemporaryDir scratch;
    const QString folder = scratch.path() + QStringLiteral("/files");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        const QStringList paths = writeFiles(folder, int(state.range(0)));
        if (paths.isEmpty()) {
            state.SkipWithError("cannot write the files");
            break;
        }
        state.ResumeTiming();
        bool synced = true;
        if (fileSystem) {
            synced = syncPath(folder, true);
        } else {
            for (const QString &path : paths)
                synced = syncPath(path, false) && synced;
        }
        if (!synced) {
            state.SkipWithError("a sync failed");
            break;
        }
    }
}

} // namespace

static void BM_SyncEachFile(benchmark::State &state)
{
    syncRounds(state, false);
}
BENCHMARK(BM_SyncEachFile)->Arg(300)->Arg(3000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SyncFileSystem(benchmark::State &state)
{
    syncRounds(state, true);
}
BENCHMARK(BM_SyncFileSystem)->Arg(300)->Arg(3000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole unpacking into a folder that does not exist yet, each file synced
// as the program does before its commit.
static void BM_Unpack(benchmark::State &state)
{
    QTemporaryDir scratch;
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < state.range(0); ++i)
        entries.append({QStringLiteral("d%1/f%2.png").arg(i % 10).arg(i), Content});
    const QString archive = scratch.path() + QStringLiteral("/files.zip");
    QFile zip(archive);
    if (!zip.open(QIODevice::WriteOnly) || zip.write(QuorTest::zipArchive(entries)) <= 0) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    zip.close();
    const QString folder = scratch.path() + QStringLiteral("/folder");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
        if (!Archive::unpack(archive, folder)) {
            state.SkipWithError("the unpacking failed");
            break;
        }
    }
}
BENCHMARK(BM_Unpack)->Arg(300)->Arg(3000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The zip module is found beside the program, which needs the application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
