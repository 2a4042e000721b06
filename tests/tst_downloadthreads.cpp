// Which thread writes a download, as the system sees it: this program stands
// in for the calls that write, sync or rename a file (the program's library
// and Qt call these, the real ones follow) and notes those the GUI thread
// makes. From the start of a resource check until its end (the download, an
// archive's unpacking, the date stored) the GUI thread syncs nothing at all
// and writes or renames nothing in the data folder: each of those can be
// held for seconds by other programs' data waiting for the disk.

#include "nextcall.h"
#include "quortest.h"

#include "fakewebservice.h"
#include "ziptest.h"

#include "core/downloadfile.h"
#include "platform/archive/archive.h"
#include "manager/resourcequeue.h"
#include "manager/resourcesync.h"

#include <QNetworkAccessManager>
#include <QSettings>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

using QuorTest::FakeWebService;

namespace {

std::atomic_bool watching{false};
pthread_t guiThread;
std::mutex callsMutex;
QStringList guiCalls;   // "<call> <path>", in order
QByteArray watchedFolder;   // below it, writes and renames count

QByteArray pathOf(int fd)
{
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    return size > 0 ? QByteArray(buffer, int(size)) : QByteArray();
}

bool onGuiThread()
{
    return watching && pthread_equal(pthread_self(), guiThread);
}

void note(const char *call, const QByteArray &path, bool anywhere)
{
    if (!anywhere && !path.startsWith(watchedFolder))
        return;
    std::lock_guard<std::mutex> lock(callsMutex);
    guiCalls << QString::fromLatin1(call) + QLatin1Char(' ') + QFile::decodeName(path);
}

// A path as the call names it, relative ones from the folder they are in.
QByteArray fullPath(int folder, const char *path)
{
    if (path && path[0] == '/')
        return QByteArray(path);
    const QByteArray base = folder == AT_FDCWD ? QFile::encodeName(QDir::currentPath()) : pathOf(folder);
    return base + '/' + QByteArray(path ? path : "");
}

} // namespace

extern "C" int fsync(int fd)
{
    if (onGuiThread())
        note("fsync", pathOf(fd), true);
    static const auto next = QuorTest::nextCall<int (*)(int)>("fsync");
    return next(fd);
}

extern "C" int fdatasync(int fd)
{
    if (onGuiThread())
        note("fdatasync", pathOf(fd), true);
    static const auto next = QuorTest::nextCall<int (*)(int)>("fdatasync");
    return next(fd);
}

extern "C" int syncfs(int fd) noexcept
{
    if (onGuiThread())
        note("syncfs", pathOf(fd), true);
    static const auto next = QuorTest::nextCall<int (*)(int)>("syncfs");
    return next(fd);
}

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    if (onGuiThread())
        note("write", pathOf(fd), false);
    static const auto next = QuorTest::nextCall<ssize_t (*)(int, const void *, size_t)>("write");
    return next(fd, data, size);
}

extern "C" ssize_t writev(int fd, const struct iovec *parts, int count)
{
    if (onGuiThread())
        note("writev", pathOf(fd), false);
    static const auto next = QuorTest::nextCall<ssize_t (*)(int, const struct iovec *, int)>("writev");
    return next(fd, parts, count);
}

extern "C" int rename(const char *from, const char *to) noexcept
{
    if (onGuiThread())
        note("rename", fullPath(AT_FDCWD, to), false);
    static const auto next = QuorTest::nextCall<int (*)(const char *, const char *)>("rename");
    return next(from, to);
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to) noexcept
{
    if (onGuiThread())
        note("renameat", fullPath(toFolder, to), false);
    static const auto next = QuorTest::nextCall<int (*)(int, const char *, int, const char *)>("renameat");
    return next(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) noexcept
{
    if (onGuiThread())
        note("renameat2", fullPath(toFolder, to), false);
    static const auto next = QuorTest::nextCall<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return next(fromFolder, from, toFolder, to, flags);
}

class TestDownloadThreads : public QObject
{
    Q_OBJECT

    FakeWebService service;

    static QString configValue(const QString &key)
    {
        return QSettings(dataPath + QStringLiteral("/data/config.ini"), QSettings::IniFormat).value(key).toString();
    }

private slots:
    void initTestCase()
    {
        // The real calls, so that one made on the GUI thread shows here.
        Archive::setSyncHook({});
        guiThread = pthread_self();
        watchedFolder = QFile::encodeName(dataPath);
        networkManager = new QNetworkAccessManager(this);
        QSettings config(dataPath + QStringLiteral("/data/config.ini"), QSettings::IniFormat);
        config.setValue(QStringLiteral("/service/root"), service.root());
    }

    // Each kind the program keeps as a file, through the queue as the
    // program checks it, up to its stored date.
    void guiThreadNeitherWritesNorSyncs_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"carousel archive", "device picture archive", "picture", "firmware"})
            QTest::newRow(kind) << kind;
    }

    void guiThreadNeitherWritesNorSyncs()
    {
        QFETCH(QString, kind);
        const QByteArray time = "2030-01-01 00:00:00.000";
        QByteArray body(32 * 1024, 'b');
        QString key;
        QString landed;
        if (kind.endsWith("archive")) {
            QList<QPair<QString, QByteArray>> entries;
            for (int i = 0; i < 20; ++i)
                entries.append({QStringLiteral("ads/%1.png").arg(i), QByteArray(64 * 1024, char('a' + i))});
            body = QuorTest::zipArchive(entries);
        }
        service.handler = [&](const FakeWebService::Request &request) {
            return FakeWebService::Reply(200, request.path() == "/v1/file/last-modified" ? time : body);
        };
        QList<ResourceSync::Outcome> outcomes;
        const auto done = [&outcomes](ResourceSync::Outcome outcome) { outcomes << outcome; };

        guiCalls.clear();
        watching = true;
        if (kind == "carousel archive") {
            ArchiveSync ads;
            ads.archive = QStringLiteral("image_ads.zip");
            ads.key = key = QStringLiteral("/image/ads");
            ads.folder = dataPath + QStringLiteral("/image");
            ads.imageName = QStringLiteral("ads");
            ads.enqueue(this, done);
            landed = dataPath + QStringLiteral("/image/ads/0.png");
        } else {
            QDir().mkpath(dataPath + QStringLiteral("/image"));
            QDir().mkpath(dataPath + QStringLiteral("/bin"));
            const ResourceSync sync = kind == "firmware" ? ResourceSync::firmware("kb", 2, false)
                                                         : ResourceSync::picture("kb", "kb_x", kind.endsWith("archive"));
            key = sync.key;
            landed = kind.endsWith("archive") ? sync.localFolder + QStringLiteral("/ads/0.png")
                                              : sync.localFolder + QLatin1Char('/') + sync.fileName;
            ResourceSync::Job job;
            job.done = done;
            sync.enqueue(job);
        }
        const bool ended = QTest::qWaitFor([&] { return !outcomes.isEmpty(); }, 30000);
        watching = false;
        service.handler = nullptr;
        QVERIFY(ended);
        QCOMPARE(outcomes.first(), ResourceSync::Started);
        QVERIFY2(QFile::exists(landed), qPrintable(landed));
        QCOMPARE(configValue(key), QString::fromLatin1(time));
        std::lock_guard<std::mutex> lock(callsMutex);
        QVERIFY2(guiCalls.isEmpty(), qPrintable(guiCalls.join(QLatin1Char('\n'))));
    }

    // A listener may end the download it listens to, as the file manager's
    // does once a failed write has ended the reply: what it holds stays
    // usable for the rest of its run.
    void listenerMayEndItsDownload()
    {
        auto download = std::make_unique<DownloadFile>(dataPath + QStringLiteral("/no such folder/a.png"));
        download->open();
        QString seen;
        bool heard = false;
        download->setListener(this, [&download, &seen, &heard, marker = QString::number(123456789)] {
            download.reset();
            seen = marker;
            heard = true;
        });
        QVERIFY(download->write(QByteArray(64, 'x')));
        QVERIFY(QTest::qWaitFor([&] { return heard; }, 30000));
        QVERIFY(!download);
        QCOMPARE(seen, QStringLiteral("123456789"));
    }
};

QUOR_TEST_MAIN(TestDownloadThreads)
#include "tst_downloadthreads.moc"
