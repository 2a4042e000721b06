// What a hostile or broken web service costs: a 300 MB answer to a date
// query and to a picture download (peak memory), a service trickling its
// answer (time until the request ends), a download cut short or onto a full
// disk (what is left under the file's name) and an archive of 1 MiB
// unpacking to 1 GiB (time and bytes written). A plain program against the fake web service, in a
// data folder of its own; prints one line per case.

#include "fakewebservice.h"
#include "processlimits.h"
#include "ziptest.h"

#include "core/global.h"
#include "manager/filemanager.h"

#if __has_include("platform/archive/archive.h")
#include "platform/archive/archive.h"
// Both forms take the archive path before the target folder, and the result is stored in a bool
// below, so any replacement must keep that order and return type.
#define QUOR_UNPACK(archive, folder) Archive::unpack(archive, folder)
#else
#define QUOR_UNPACK(archive, folder) FileManager::unpack(archive, folder)
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using QuorTest::FakeWebService;

namespace {

void report(const char *what, const QString &figures)
{
    std::printf("%-44s %s\n", what, qPrintable(figures));
    // Flushed per line, so finished cases are visible even when a later one hangs or the output
    // goes to a pipe.
    std::fflush(stdout);
}

QString megabytes(qint64 bytes)
{
    // Decimal megabytes: the 300,000,000 byte answer reads 300.0 MB, while 1 GiB reads 1073.7 MB.
    return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}

// Downloads and waits for the end, at most `ms`.
void fetch(FileManager &files, const QString &name, const QString &folder, const QString &dir, int ms)
{
    QEventLoop loop;
    QObject::connect(&files, &FileManager::finished, &loop, &QEventLoop::quit);
    // With the loop as its context object, a timer still pending when fetch() returns is dropped
    // rather than fired at a destroyed loop. Neither exit is reported to the caller, which judges
    // the outcome from the files on disk.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    files.download(name, folder, dir);
    loop.exec();
}

QByteArray target(const QString &path)
{
    // The path goes in without percent-encoding: "kb/image/kb_in.png" becomes
    // "/v1/file?pn=release/kb/image/kb_in.png". It has to match the folder and name later handed
    // to fetch().
    return "/v1/file?pn=release/" + path.toUtf8();
}

} // namespace

int main(int argc, char *argv[])
{
    // Declared before the application, so the folder is removed only after everything that may
    // still use it is gone. The environment is set before QApplication is built, because Qt picks
    // its platform plugin there.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dataPath = home.path() + QStringLiteral("/data-folder");
    for (const char *folder : {"data", "bin", "image", "image/kb"})
        QDir().mkpath(dataPath + QLatin1Char('/') + folder);
    networkManager = new QNetworkAccessManager(&app);
    FakeWebService service;
    // The temporary QSettings writes the file when it is destroyed at the end of this statement,
    // so the fake service's address is on disk before the first FileManager exists.
    QSettings(dataPath + QStringLiteral("/data/config.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("/service/root"), service.root());

    FakeWebService::Reply huge;
    huge.generatedBytes = 300 * 1000 * 1000;
    {
        service.on("/v1/file/last-modified?pn=release/huge.png", huge);
        // Reset first, then read the baseline: the difference printed below belongs to this case
        // and not to an earlier, higher peak.
        QuorTest::resetPeakMemory();
        const qint64 before = QuorTest::peakMemoryBytes();
        QElapsedTimer clock;
        clock.start();
        FileManager files;
        files.lastModified(QStringLiteral("huge.png"));
        report("300 MB answer to a date query", QStringLiteral("peak memory +%1, %2 ms")
                                                    .arg(megabytes(QuorTest::peakMemoryBytes() - before))
                                                    .arg(clock.elapsed()));
    }
    {
        // The same 300 MB body, but without a length the receiver cannot tell the size from the
        // headers and learns it only as the data arrives.
        huge.withoutLength = true;
        service.on(target(QStringLiteral("kb/image/kb_in.png")), huge);
        QuorTest::resetPeakMemory();
        const qint64 before = QuorTest::peakMemoryBytes();
        QElapsedTimer clock;
        clock.start();
        FileManager files;
        fetch(files, QStringLiteral("kb_in.png"), QStringLiteral("kb/image"), dataPath + QStringLiteral("/image/kb"),
              120000);
        // QFileInfo::size() is 0 for a missing file, so the sum covers a finished picture, an
        // abandoned .download file, both or neither.
        report("300 MB picture, no length announced",
               QStringLiteral("peak memory +%1, %2 ms, %3 left on disk")
                   .arg(megabytes(QuorTest::peakMemoryBytes() - before))
                   .arg(clock.elapsed())
                   .arg(megabytes(QFileInfo(dataPath + QStringLiteral("/image/kb/kb_in.png")).size()
                                  + QFileInfo(dataPath + QStringLiteral("/image/kb/kb_in.png.download")).size())));
    }
    {
        // 400 bytes at 50 ms each would take about 20 s. Data keeps arriving well within each
        // second, so a limit on silence alone would not end this request after 1 s; a limit on the
        // whole transfer would.
        FakeWebService::Reply trickle(200, QByteArray(400, ' '));
        trickle.trickleMs = 50;
        service.on("/v1/file/last-modified?pn=release/slow.png", trickle);
        QElapsedTimer clock;
        clock.start();
        FileManager files;
        files.transferTimeoutMs = 1000;
        files.lastModified(QStringLiteral("slow.png"));
        report("a byte every 50 ms, time-out 1 s", QStringLiteral("ended after %1 ms").arg(clock.elapsed()));
    }
    {
        QByteArray image(4096, 'f');
        FakeWebService::Reply cut(200, image.left(1024));
        // The header promises 4096 bytes and the body stops at 1024, so the shortfall can be
        // noticed only by comparing the two.
        cut.announcedLength = image.size();
        service.on(target(QStringLiteral("kb/bin/kb_2.bin")), cut);
        FileManager files;
        fetch(files, QStringLiteral("kb_2.bin"), QStringLiteral("kb/bin"), dataPath + QStringLiteral("/bin"), 30000);
        const QFileInfo kept(dataPath + QStringLiteral("/bin/kb_2.bin"));
        report("firmware image cut short at 1024 of 4096 B",
               kept.exists() ? QStringLiteral("kept as the image, %1 bytes").arg(kept.size())
                             : QStringLiteral("not kept"));
    }
    {
        // A 1000 byte file already stands under the name, so the size found afterwards tells the
        // outcomes apart: 1000 means the old picture survived, 204800 a complete new one, and
        // anything else a partial write.
        const QString picture = dataPath + QStringLiteral("/image/kb/kb.png");
        QFile old(picture);
        if (old.open(QIODevice::WriteOnly))
            old.write(QByteArray(1000, 'o'));
        old.close();
        service.on(target(QStringLiteral("kb/image/kb.png")), 200, QByteArray(200 * 1024, 'p'));
        FileManager files;
        {
            // The limit lives in a block of its own around the download. The archive case further
            // down writes far more than 64 KiB and must not run under it.
            const QuorTest::FileSizeLimit fullDisk(64 * 1024);
            fetch(files, QStringLiteral("kb.png"), QStringLiteral("kb/image"), dataPath + QStringLiteral("/image/kb"),
                  30000);
        }
        const QFileInfo kept(picture);
        report("200 KiB picture onto a disk with 64 KiB free",
               QStringLiteral("%1 bytes under its name (old file: 1000), temporary %2")
                   .arg(kept.size())
                   .arg(QFile::exists(picture + QStringLiteral(".download")) ? "left" : "gone"));
    }
    {
        const QString archive = home.path() + QStringLiteral("/bomb.zip");
        QFile file(archive);
        if (file.open(QIODevice::WriteOnly))
            file.write(QuorTest::zeroBomb(1024));
        // Closed before unpacking, so the buffered tail of the archive is on disk when it is read
        // back.
        file.close();
        const QString folder = home.path() + QStringLiteral("/unpacked");
        QDir().mkpath(folder);
        // Read after the archive itself has been written, which keeps its own 1 MiB out of the
        // figure.
        const qint64 before = QuorTest::bytesWritten();
        QElapsedTimer clock;
        clock.start();
        const bool unpacked = QUOR_UNPACK(archive, folder);
        report("1 MiB archive of 1 GiB of zeros", QStringLiteral("%1 after %2 ms, %3 written")
                                                      .arg(unpacked ? "unpacked" : "refused")
                                                      .arg(clock.elapsed())
                                                      .arg(megabytes(QuorTest::bytesWritten() - before)));
    }
    return 0;
}
