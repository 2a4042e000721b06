// What an unpacking spends putting the files it wrote on the disk before its
// commit, on 300 and 3,000 files of 4 KiB: a sync of each file (fsync(2)), or
// one sync of the file system they are on (syncfs(2)); and a whole unpacking
// of as many files, as the program makes it. Run where the data folder's
// disk is (the temporary folder, $TMPDIR): a folder in memory syncs for free.
// syncfs also writes whatever else waits for that disk, so figures taken
// while other programs write vary more. BM_WindowGap: how long the window's
// thread stands still during an unpacking, alone and beside a big writer;
// BM_DownloadWindowGap: the same for a carousel archive fetched through the
// program's downloader from a loopback service, then unpacked.
// BM_ClearPictures and BM_RecoverDeepJournal: the carousel's clearing of
// many pictures, and the recovery of the largest journal an unpacking
// writes, in folders many levels deep.
//
// "openat_per_entry" counts the opens (open(2) and openat(2), as the system
// sees them) an unpacking makes, over its entries: each folder opened again
// and again shows there first.

#include <benchmark/benchmark.h>

#include "core/global.h"
#include "manager/filemanager.h"
#include "platform/archive/archive.h"
#include "platform/archive/unpacker.h"

#include "fakewebservice.h"
#include "opencount.h"
#include "pathwalk.h"
#include "ziptest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The opens `run` makes, over `entries`.
template <typename Run>
double opensPerEntry(int entries, bool &ok, Run run)
{
    return double(QuorTest::opensDuring([&] { ok = run(); })) / entries;
}

} // namespace

namespace {

const QByteArray Content(4096, 'x');

// How an archive spreads its files: in ten folders, entries alternating
// between them (0); in 300 folders, entries alternating between them, entry i
// in folder i % 300, as an archiver may write them (1); in 300 folders, one
// folder after another (2).
enum Shape { TenFolders, Alternating, FolderByFolder };

QString entryPath(int i, int count, int shape)
{
    const int folder = shape == TenFolders ? i % 10 : shape == Alternating ? i % 300 : int(qint64(i) * 300 / count);
    return QStringLiteral("d%1/f%2.png").arg(folder).arg(i);
}

// Writes `count` files of the archive's shape below `folder`, as a staging
// folder holds them; returns their paths.
QStringList writeFiles(const QString &folder, int count, int shape = TenFolders)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << folder + QLatin1Char('/') + entryPath(i, count, shape);
        const QString sub = QFileInfo(paths.last()).path();
        if (!QFileInfo::exists(sub))
            QDir().mkpath(sub);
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

// The archive of `count` files of 4 KiB in the shape asked for, written to `folder`.
QString writeArchive(const QString &folder, int count, int shape = TenFolders)
{
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < count; ++i)
        entries.append({entryPath(i, count, shape), Content});
    const QString archive = folder + QStringLiteral("/files.zip");
    QFile zip(archive);
    if (!zip.open(QIODevice::WriteOnly) || zip.write(QuorTest::zipArchive(entries)) <= 0)
        return QString();
    return archive;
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

// A whole unpacking into a folder that does not exist yet (over 0), or over
// the same names (over 1), each file synced as the program does before its
// commit; in the shapes above.
static void BM_Unpack(benchmark::State &state)
{
    QTemporaryDir scratch;
    const int count = int(state.range(0));
    const QString archive = writeArchive(scratch.path(), count, int(state.range(2)));
    if (archive.isEmpty()) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    const QString folder = scratch.path() + QStringLiteral("/folder");
    double perEntry = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        if (state.range(1) && writeFiles(folder, count, int(state.range(2))).isEmpty()) {
            state.SkipWithError("cannot write the files");
            break;
        }
        state.ResumeTiming();
        bool unpacked = false;
        perEntry = opensPerEntry(count, unpacked, [&] { return Archive::unpack(archive, folder); });
        if (!unpacked) {
            state.SkipWithError("the unpacking failed");
            break;
        }
    }
    state.counters["openat_per_entry"] = perEntry;
}
BENCHMARK(BM_Unpack)
    ->ArgNames({"files", "over", "shape"})
    ->Args({300, 0, TenFolders})
    ->Args({3000, 0, TenFolders})
    ->Args({3000, 0, Alternating})
    ->Args({3000, 0, FolderByFolder})
    ->Args({3000, 1, TenFolders})
    ->Args({3000, 1, Alternating})
    ->Args({3000, 1, FolderByFolder})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- the window's longest gap during an unpacking --------------------------
//
// A 10 ms timer on the main thread stands for the window; each round unpacks
// into a folder that does not exist yet and notes the longest time between
// two of its ticks, from the moment the unpacking is asked for until its
// answer has come. Through the unpacker's worker, as the program unpacks,
// and (for contrast) with Archive::unpack called on the main thread as
// earlier releases did. "Beside a writer": another process writes 2 GB files
// in a loop to the same file system meanwhile, so that the sync before the
// commit waits for its data too.

namespace {

// A process writing 2 GB files one after another to `folder` until stopped.
class BigWriter
{
public:
    explicit BigWriter(const QString &folder)
        : path(folder + QStringLiteral("/big"))
    {
        const QByteArray output = "of=" + QFile::encodeName(path);
        pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            const QByteArray loop = "while :; do dd if=/dev/zero " + output + " bs=1M count=2048 conv=fsync; done";
            ::execl("/bin/sh", "sh", "-c", loop.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        if (pid > 0) {
            ::setpgid(pid, pid);
            // Let data pile up waiting for the disk first.
            QThread::msleep(1000);
        }
    }
    ~BigWriter()
    {
        // Gone first: the data of a file nobody holds any more is dropped,
        // not written, so the writer's end does not wait for the disk.
        QFile::remove(path);
        if (pid > 0) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    BigWriter(const BigWriter &) = delete;
    BigWriter &operator=(const BigWriter &) = delete;
    bool running() const { return pid > 0; }

private:
    QString path;
    pid_t pid = -1;
};

// One unpacking with the window's timer running; its longest gap in ms, or
// a negative number when the unpacking failed. No archive: 500 ms without
// one, what the machine's load alone gives.
double longestGap(Unpacker *unpacker, const QString &archive, const QString &folder)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    bool done = false;
    bool unpacked = false;
    QTimer window;
    window.setTimerType(Qt::PreciseTimer);
    window.setInterval(10);
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
        if (done)
            loop.quit();
    };
    QObject::connect(&window, &QTimer::timeout, &loop, tick);
    const auto ended = [&](bool ok) {
        unpacked = ok;
        done = true;
    };
    clock.start();
    window.start();
    // Asked from the event loop, as a download's slot asks.
    QTimer::singleShot(0, &loop, [&] {
        if (archive.isEmpty())
            QTimer::singleShot(500, &loop, [&] { ended(true); });
        else if (unpacker)
            unpacker->unpack(archive, folder, {}, &loop, ended);
        else
            ended(Archive::unpack(archive, folder));
    });
    loop.exec();
    return unpacked ? double(longest) / 1e6 : -1;
}

// Args: files, beside a writer (0/1), through the worker (1), on the main
// thread (0), or no unpacking at all (2).
void windowGap(benchmark::State &state)
{
    QTemporaryDir scratch;
    const bool idle = state.range(2) == 2;
    const QString archive = idle ? QString() : writeArchive(scratch.path(), int(state.range(0)));
    if (!idle && archive.isEmpty()) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    std::unique_ptr<BigWriter> writer;
    if (state.range(1)) {
        writer = std::make_unique<BigWriter>(scratch.path());
        if (!writer->running()) {
            state.SkipWithError("cannot start the writer");
            return;
        }
    }
    Unpacker worker;
    const QString folder = scratch.path() + QStringLiteral("/folder");
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
        const double gap = longestGap(state.range(2) ? &worker : nullptr, archive, folder);
        if (gap < 0) {
            state.SkipWithError("the unpacking failed");
            break;
        }
        longest = std::max(longest, gap);
    }
    state.counters["longest_gap_ms"] = longest;
}

} // namespace

// ---- the window's longest gap during a download ---------------------------
//
// The carousel's archive (`megabytes` MB in 1 MB pictures that do not pack)
// fetched through FileManager from the tests' web service on the loopback
// interface, as the program fetches it, and unpacked by the program's
// unpacker; the 10 ms timer on the main thread stands for the window, from
// the request until `finished`. The service runs on a thread of its own, so
// that sending the body costs the main thread nothing. Args: megabytes,
// beside a writer of 2 GB files (0/1).

namespace {

// The service on a thread of its own, made and destroyed there.
class ServiceThread
{
public:
    ServiceThread()
    {
        thread.start();
        onThread([this] { service = new QuorTest::FakeWebService; });
    }
    ~ServiceThread()
    {
        onThread([this] { delete service; });
        thread.quit();
        thread.wait();
    }
    ServiceThread(const ServiceThread &) = delete;
    ServiceThread &operator=(const ServiceThread &) = delete;
    void onThread(const std::function<void()> &work)
    {
        QObject context;
        context.moveToThread(&thread);
        QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
    }
    QThread thread;
    QuorTest::FakeWebService *service = nullptr;
};

double downloadGap(const QString &imageFolder)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    bool done = false;
    QTimer window;
    window.setTimerType(Qt::PreciseTimer);
    window.setInterval(10);
    // QUOR_BENCH_GAPS=<ms> prints every gap longer than that with the
    // system's monotonic time at its end, to find it in a trace.
    static const qint64 shownGapNs = qEnvironmentVariableIntValue("QUOR_BENCH_GAPS") * qint64(1000000);
    QObject::connect(&window, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (shownGapNs > 0 && now - lastTick > shownGapNs) {
            timespec at;
            ::clock_gettime(CLOCK_MONOTONIC, &at);
            std::fprintf(stderr, "gap %.1f ms ending at %ld.%06ld\n", double(now - lastTick) / 1e6, long(at.tv_sec),
                         long(at.tv_nsec / 1000));
        }
        longest = std::max(longest, now - lastTick);
        lastTick = now;
        if (done)
            loop.quit();
    });
    FileManager files;
    files.setImageName(QStringLiteral("ads"));
    files.transferTimeoutMs = 120000;
    QObject::connect(&files, &FileManager::finished, &loop, [&] { done = true; });
    clock.start();
    window.start();
    QTimer::singleShot(0, &loop, [&] { files.download(QStringLiteral("image_ads.zip"), imageFolder); });
    loop.exec();
    return double(longest) / 1e6;
}

void downloadWindowGap(benchmark::State &state)
{
    QTemporaryDir scratch;
    const QString savedDataPath = dataPath;
    dataPath = scratch.path() + QStringLiteral("/data-folder");
    QDir().mkpath(dataPath + QStringLiteral("/data"));
    QDir().mkpath(dataPath + QStringLiteral("/image"));
    if (!networkManager)
        networkManager = new QNetworkAccessManager(QCoreApplication::instance());
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < int(state.range(0)); ++i) {
        QByteArray noise(1000 * 1000, Qt::Uninitialized);
        QRandomGenerator(quint32(i + 1)).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        entries.append({QStringLiteral("ads/p%1.png").arg(i), noise});
    }
    const QByteArray archive = QuorTest::zipArchive(entries);
    ServiceThread web;
    QSettings(dataPath + QStringLiteral("/data/config.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("/service/root"), web.service->root());
    // One small archive first, unmeasured: the network manager's, the
    // workers' and the zip module's first use belong to the program's start.
    web.onThread([&] {
        web.service->on("/v1/file?pn=release/image_ads.zip", 200,
                        QuorTest::zipArchive({{QStringLiteral("ads/first.png"), QByteArray(1000, 'f')}}));
    });
    downloadGap(dataPath + QStringLiteral("/image"));
    web.onThread([&] { web.service->on("/v1/file?pn=release/image_ads.zip", 200, archive); });
    std::unique_ptr<BigWriter> writer;
    if (state.range(1)) {
        writer = std::make_unique<BigWriter>(scratch.path());
        if (!writer->running()) {
            state.SkipWithError("cannot start the writer");
            dataPath = savedDataPath;
            return;
        }
    }
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(dataPath + QStringLiteral("/image/ads")).removeRecursively();
        QFile::remove(dataPath + QStringLiteral("/image/image_ads.zip"));
        state.ResumeTiming();
        longest = std::max(longest, downloadGap(dataPath + QStringLiteral("/image")));
        if (QDir(dataPath + QStringLiteral("/image/ads")).entryList(QDir::Files).size() != int(state.range(0))) {
            state.SkipWithError("the archive did not arrive whole");
            break;
        }
    }
    state.counters["longest_gap_ms"] = longest;
    writer.reset();
    dataPath = savedDataPath;
}

} // namespace

static void BM_DownloadWindowGap(benchmark::State &state)
{
    downloadWindowGap(state);
}
BENCHMARK(BM_DownloadWindowGap)
    ->ArgNames({"megabytes", "writer"})
    ->ArgsProduct({{12, 35}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU of the unpacking (the process's, user and system) side by side with
// the release before's walk of the same work (pathwalk.h), 300 and 3,000
// files in ten sub-folders, and 3,000 in 300 sub-folders, alternating and
// folder by folder: into a folder that does not exist yet (0), and over a
// folder holding the same names (1), where every file is looked at, kept
// aside and replaced. Each round runs both, in turns first, on folders made
// and synced untimed; the counters are the medians of the rounds, and
// "ratio" the program's over the path walk's.
namespace {

double processCpuMs()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

static void BM_WindowGap(benchmark::State &state)
{
    windowGap(state);
}
BENCHMARK(BM_WindowGap)
    ->ArgNames({"files", "writer", "worker"})
    ->ArgsProduct({{300, 3000}, {0, 1}, {1, 0}})
    ->Args({0, 0, 2})
    ->Args({0, 1, 2})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

static void BM_WalkSideBySide(benchmark::State &state)
{
    QTemporaryDir scratch;
    const int count = int(state.range(0));
    const int shape = int(state.range(2));
    const QString archive = writeArchive(scratch.path(), count, shape);
    if (archive.isEmpty()) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    const QString folders[2] = {scratch.path() + QStringLiteral("/program"), scratch.path() + QStringLiteral("/paths")};
    QVector<double> spent[2];
    double perEntry[2] = {};
    int round = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (turn + round) % 2;
            state.PauseTiming();
            QDir(folders[which]).removeRecursively();
            if (state.range(1) && writeFiles(folders[which], count, shape).isEmpty()) {
                state.SkipWithError("cannot write the files");
                return;
            }
            syncPath(scratch.path(), true);
            state.ResumeTiming();
            const double before = processCpuMs();
            bool unpacked = false;
            perEntry[which] = opensPerEntry(count, unpacked, [&] {
                return which ? PathWalk::unpack(archive, folders[which]) : Archive::unpack(archive, folders[which]);
            });
            if (!unpacked) {
                state.SkipWithError("an unpacking failed");
                return;
            }
            spent[which] << processCpuMs() - before;
        }
        ++round;
    }
    state.counters["program_cpu_ms"] = median(spent[0]);
    state.counters["pathwalk_cpu_ms"] = median(spent[1]);
    state.counters["ratio"] = median(spent[1]) > 0 ? median(spent[0]) / median(spent[1]) : 0;
    state.counters["program_openat_per_entry"] = perEntry[0];
    state.counters["pathwalk_openat_per_entry"] = perEntry[1];
}
BENCHMARK(BM_WalkSideBySide)->ArgNames({"files", "over", "shape"})->Args({300, 0, TenFolders})
    ->Args({300, 1, TenFolders})->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WalkSideBySide)->ArgNames({"files", "over", "shape"})
    ->ArgsProduct({{3000}, {0, 1}, {TenFolders, Alternating, FolderByFolder}})->Iterations(5)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

struct Killed
{
};

// A folder in memory where the system offers one, else in $TMPDIR.
std::unique_ptr<QTemporaryDir> memoryFolder()
{
    auto folder = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/bench_unpacking-XXXXXX"));
    if (!folder->isValid())
        folder = std::make_unique<QTemporaryDir>();
    return folder;
}

bool writeSmall(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The carousel's clearing: 9,000 old pictures in one folder, an archive of
// 9,000 pictures at the same names, the old ones named to clear (clear 1) or
// not (0), where they are replaced one by one. Each round's folder is
// written untimed.
static void BM_ClearPictures(benchmark::State &state)
{
    const int count = 9000;
    QTemporaryDir scratch;
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < count; ++i)
        entries.append({QStringLiteral("ads/picture-%1.png").arg(i), QByteArray("new")});
    const QString archive = scratch.path() + QStringLiteral("/pictures.zip");
    if (!writeSmall(archive, QuorTest::zipArchive(entries))) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    const QString folder = scratch.path() + QStringLiteral("/image");
    const auto pictures = [folder, count] {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << QStringLiteral("%1/ads/picture-%2.png").arg(folder).arg(i);
        return paths;
    };
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder + QStringLiteral("/ads"));
        for (const QString &path : pictures()) {
            if (!writeSmall(path, "old")) {
                state.SkipWithError("cannot write the old pictures");
                return;
            }
        }
        syncPath(scratch.path(), true);
        state.ResumeTiming();
        if (!Archive::unpack(archive, folder, state.range(0) ? std::function<QStringList()>(pictures) : nullptr)) {
            state.SkipWithError("the unpacking failed");
            return;
        }
    }
}
BENCHMARK(BM_ClearPictures)->ArgName("clear")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The largest journal an unpacking writes (30,000 lines), killed at its
// commit: 10,000 files in ten folders `depth` levels deep, each replacing an
// old one, and 10,000 other old files cleared. Timed: the recovery that
// puts it all back, in memory. The killed unpacking is made untimed.
static void BM_RecoverDeepJournal(benchmark::State &state)
{
    const int count = 10000;
    const int depth = int(state.range(0));
    const auto scratch = memoryFolder();
    const QString folder = scratch->path() + QStringLiteral("/image");
    const auto leaf = [depth](int i) {
        QString path = QStringLiteral("b%1").arg(i % 10);
        for (int level = 1; level < depth; ++level)
            path += QStringLiteral("/l%1").arg(level);
        return path;
    };
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < count; ++i)
        entries.append({QStringLiteral("%1/new-%2.png").arg(leaf(i)).arg(i), QByteArray("new")});
    const QString archive = scratch->path() + QStringLiteral("/deep.zip");
    if (!writeSmall(archive, QuorTest::zipArchive(entries))) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    const auto cleared = [&] {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << QStringLiteral("%1/%2/old-%3.png").arg(folder, leaf(i)).arg(i);
        return paths;
    };
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        for (int i = 0; i < 10; ++i)
            QDir().mkpath(folder + QLatin1Char('/') + leaf(i));
        for (int i = 0; i < count; ++i) {
            if (!writeSmall(QStringLiteral("%1/%2/new-%3.png").arg(folder, leaf(i)).arg(i), "old")
                || !writeSmall(QStringLiteral("%1/%2/old-%3.png").arg(folder, leaf(i)).arg(i), "old")) {
                state.SkipWithError("cannot write the old files");
                return;
            }
        }
        const QString aside = scratch->path() + QStringLiteral("/.image.replaced");
        Archive::setRenameFault([aside](const QString &from, const QString &) -> int {
            if (from == aside)
                throw Killed();
            return 0;
        });
        bool killed = false;
        try {
            Archive::unpack(archive, folder, cleared);
        } catch (const Killed &) {
            killed = true;
        }
        Archive::setRenameFault({});
        if (!killed) {
            state.SkipWithError("the unpacking was not killed at its commit");
            return;
        }
        state.ResumeTiming();
        if (!Archive::recover(folder)) {
            state.SkipWithError("the recovery failed");
            return;
        }
    }
}
BENCHMARK(BM_RecoverDeepJournal)->ArgName("depth")->Arg(1)->Arg(20)->Arg(100)->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The zip module is found beside the program, which needs the application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
