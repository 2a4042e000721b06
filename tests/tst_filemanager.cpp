// The resource downloader against the fake web service: the date query, the
// size rule and the final name, replacing an existing file, unpacking and the
// bus event of each kind of resource, the carousel clean-up, and what a bad
// folder, an error reply, a hostile archive or a stalled reply leave behind;
// deadlines from the start, size caps, and downloads that arrive whole or not
// at all (cut short, trickling, too large, a full disk); the unpacking off the
// GUI thread.

#include "quortest.h"
#include "speedlimit.h"

#include "fakewebservice.h"
#include "logcapture.h"
#include "processlimits.h"
#include "ziptest.h"

#include "core/diskworker.h"
#include "core/filewrite.h"
#include "core/quorbroadcast.h"
#include "manager/filemanager.h"
#include "manager/firmwarecheck.h"
#include "platform/archive/archive.h"
#include "platform/archive/unpacker.h"

#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <memory>

using QuorTest::FakeWebService;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file below `folder`, relative, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

class TestFileManager : public QObject
{
    Q_OBJECT

    FakeWebService service;
    std::unique_ptr<QObject> listener;
    QStringList events;

    // Downloads and waits until the object reports the end.
    bool fetch(FileManager &files, const QString &name, const QString &folder, const QString &dir)
    {
        QSignalSpy done(&files, &FileManager::finished);
        if (folder.isEmpty())
            files.download(name, dir);
        else
            files.download(name, folder, dir);
        return done.count() == 1 || done.wait(QuorTest::diskPatienceMs());
    }

    QByteArray target(const QString &servicePath) { return "/v1/file?pn=release/" + servicePath.toUtf8(); }

private slots:
    void initTestCase()
    {
        // The test's time counts from here.
        QuorTest::wholeTestDeadline();
        QuorBroadcast::create(this);
        networkManager = new QNetworkAccessManager(this);
        QuorTest::setServiceRoot(service.root());
    }

    void init()
    {
        for (const char *folder : {"bin", "driver", "image"})
            QDir(dataPath + QLatin1Char('/') + folder).removeRecursively();
        for (const char *folder : {"bin", "bin/tml", "driver", "image", "image/kb"})
            QDir().mkpath(dataPath + QLatin1Char('/') + folder);
        service.requests.clear();
        events.clear();
        listener = std::make_unique<QObject>();
        QuorBroadcast *bus = QuorBroadcast::instance();
        bus->subscribe(CUSTOM_EVENT_TML, listener.get(), [this] { events << "10001"; });
        bus->subscribe(CUSTOM_EVENT_IMAGE, listener.get(), [this](QVariant v) { events << "20001 " + v.toString(); });
        bus->subscribe(CUSTOM_EVENT_DRIVER, listener.get(), [this](QVariant v) { events << "20002 " + v.toString(); });
    }

    // The answer counts only without a network error and with HTTP 200.
    void lastModified_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("time") << 200 << QByteArray("2023-04-05 06:07:08.009") << QByteArray("2023-04-05 06:07:08.009");
        QTest::newRow("not on the service") << 200 << QByteArray("Error: No such file") << QByteArray("Error: No such file");
        QTest::newRow("server error") << 500 << QByteArray("2023-04-05 06:07:08.009") << QByteArray();
        QTest::newRow("not found") << 404 << QByteArray("No such file") << QByteArray();
    }

    void lastModified()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, result);
        service.on("/v1/file/last-modified?pn=release/kb/bin/kb_2.bin", status, body);
        FileManager files;
        QCOMPARE(files.lastModified("kb/bin/kb_2.bin"), result);
        QCOMPARE(service.requests.size(), 1);
        QCOMPARE(service.requests.first().method, QByteArray("GET"));
    }

    // A path that could climb out of release/ is never asked for.
    void unsafePathsAreNotSent()
    {
        FileManager files;
        QVERIFY(files.lastModified("../secret").isEmpty());
        QVERIFY(files.lastModified("kb/../../x.bin").isEmpty());
        QVERIFY(fetch(files, "../x.png", "kb/image", dataPath + "/image/kb"));
        QTest::qWait(50);
        QVERIFY(service.requests.isEmpty());
    }

    void sizeRule_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("9 bytes") << 9 << false;
        QTest::newRow("10 bytes") << 10 << true;
        QTest::newRow("nothing") << 0 << false;
    }

    void sizeRule()
    {
        QFETCH(int, size);
        QFETCH(bool, kept);
        const QByteArray body(size, 'x');
        service.on(target("kb/bin/kb_2.bin"), 200, body);
        FileManager files;
        files.setImageName("kb");
        QVERIFY(fetch(files, "kb_2.bin", "kb/bin", dataPath + "/bin"));
        const QString final = dataPath + "/bin/kb_2.bin";
        QCOMPARE(QFile::exists(final), kept);
        QCOMPARE(QFile::exists(final + ".download"), !kept);
        QCOMPARE(readFile(kept ? final : final + ".download"), body);
        QVERIFY(events.isEmpty());   // a firmware image posts nothing
    }

    void existingTargetIsReplaced()
    {
        const QString final = dataPath + "/bin/kb_2.bin";
        writeFile(final, "old image, longer than the new one");
        writeFile(final + ".download", "left over from an earlier try, also long");
        service.on(target("kb/bin/kb_2.bin"), 200, "new image!");
        QuorTest::LogCapture log;
        FileManager files;
        QVERIFY(fetch(files, "kb_2.bin", "kb/bin", dataPath + "/bin"));
        QCOMPARE(readFile(final), QByteArray("new image!"));
        QVERIFY(!QFile::exists(final + ".download"));
        QCOMPARE(log.count("rename file: true"), 1);
    }

    // What arrives where, what is unpacked and which event each kind posts.
    void eachKindPostsItsEvent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");   // on the service; empty: the two-argument form
        QTest::addColumn<QString>("dir");      // below the data folder
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<QStringList>("files");   // below dir afterwards
        QTest::newRow("picture") << "kb_in.png" << "kb/image" << "image/kb" << "kb" << false
                                 << QStringList{"20001 kb"} << QStringList{"kb_in.png"};
        QTest::newRow("picture archive") << "m_button.zip" << "m/image" << "image/kb" << "m" << true
                                         << QStringList{"20001 m"}
                                         << QStringList{"inside.png", "m_button.zip", "sub/deeper.png"};
        QTest::newRow("driver package") << "kb.zip" << "kb/driver" << "driver" << "kb" << true
                                        << QStringList{"20002 kb"}
                                        << QStringList{"inside.png", "kb.zip", "sub/deeper.png"};
        QTest::newRow("catalogue") << "device_list.zip" << "" << "bin/tml" << "" << true << QStringList{"10001"}
                                   << QStringList{"device_list.zip", "inside.png", "sub/deeper.png"};
        QTest::newRow("firmware") << "kb_2.bin" << "kb/bin" << "bin" << "kb" << false << QStringList{}
                                  << QStringList{"kb_2.bin"};
        QTest::newRow("carousel") << "image_ads.zip" << "" << "image" << "ads" << true << QStringList{}
                                  << QStringList{"image_ads.zip", "inside.png", "kb/keep.txt", "sub/deeper.png"};
    }

    void eachKindPostsItsEvent()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, dir);
        QFETCH(QString, imageName);
        QFETCH(bool, archive);
        QFETCH(QStringList, posted);
        QFETCH(QStringList, files);
        if (dir == "image")
            writeFile(dataPath + "/image/kb/keep.txt", "not a picture");
        const QByteArray body = archive ? QuorTest::zipArchive({{"inside.png", "picture bytes"},
                                                                {"sub/deeper.png", "more picture bytes"}})
                                        : QByteArray("ten bytes or more");
        QVERIFY(!body.isEmpty());
        service.on(target(folder.isEmpty() ? name : folder + "/" + name), 200, body);
        FileManager downloader;
        if (!imageName.isEmpty())
            downloader.setImageName(imageName);
        QVERIFY(fetch(downloader, name, folder, dataPath + "/" + dir));
        QCOMPARE(events, posted);
        QCOMPARE(filesBelow(dataPath + "/" + dir), files);
    }

    // Only the carousel's own pictures go before its archive is unpacked.
    void carouselCleanUpTouchesOnlyPictures()
    {
        const QString ads = dataPath + "/image/ads";
        for (const char *file : {"a.png", "b.jpg", "C.PNG", "note.txt", "old/d.png"})
            writeFile(ads + "/" + file, "x");
        writeFile(dataPath + "/image/kb/kb.png", "a device picture");
        service.on(target("image_ads.zip"), 200, QuorTest::zipArchive({{"ads/new.png", "new picture"}}));
        FileManager files;
        files.setImageName("ads");
        QVERIFY(fetch(files, "image_ads.zip", "", dataPath + "/image"));
        QCOMPARE(filesBelow(ads), QStringList({"new.png", "note.txt", "old/d.png"}));
        QVERIFY(QFile::exists(dataPath + "/image/kb/kb.png"));
        QVERIFY(events.isEmpty());
    }

    void missingParentFolderMakesNoRequest()
    {
        FileManager files;
        QSignalSpy done(&files, &FileManager::finished);
        files.download("kb_in.png", "kb/image", dataPath + "/nowhere/kb");
        QCOMPARE(done.count(), 1);
        QTest::qWait(50);
        QVERIFY(service.requests.isEmpty());
        QVERIFY(!QDir(dataPath + "/nowhere").exists());
    }

    // One missing level is made.
    void missingFolderIsMade()
    {
        service.on(target("kb/image/kb_in.png"), 200, "picture bytes");
        FileManager files;
        QVERIFY(fetch(files, "kb_in.png", "kb/image", dataPath + "/image/new"));
        QVERIFY(QFile::exists(dataPath + "/image/new/kb_in.png"));
    }

    void errorReplyLeavesNoFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }

    void errorReplyLeavesNoFile()
    {
        QFETCH(int, status);
        service.on(target("kb/image/kb_in.png"), status, QByteArray(4000, '<'));
        FileManager files;
        files.setImageName("kb");
        QVERIFY(fetch(files, "kb_in.png", "kb/image", dataPath + "/image/kb"));
        QVERIFY(filesBelow(dataPath + "/image/kb").isEmpty());
        QVERIFY(events.isEmpty());
    }

    // An entry that would land outside the folder refuses the whole archive.
    void hostileArchiveWritesNothing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("parent") << "../escaped.png";
        QTest::newRow("deeper parent") << "sub/../../escaped.png";
        QTest::newRow("absolute") << "/tmp/escaped.png";
    }

    void hostileArchiveWritesNothing()
    {
        QFETCH(QString, entry);
        const QByteArray archive = QuorTest::zipArchive({{"fine.png", "a picture"}, {entry, "escaped"}});
        QVERIFY(!archive.isEmpty());
        service.on(target("kb/image/kb_button.zip"), 200, archive);
        QuorTest::LogCapture log;
        FileManager files;
        files.setImageName("kb");
        QVERIFY(fetch(files, "kb_button.zip", "kb/image", dataPath + "/image/kb"));
        // Not even the archive: under its name it would count as unpacked.
        QCOMPARE(filesBelow(dataPath + "/image"), QStringList());
        QVERIFY(!QFile::exists("/tmp/escaped.png"));
        QVERIFY(events.isEmpty());
        QCOMPARE(log.messages().filter("refused the archive").size(), 1);
    }

    void stalledReplyEndsAtTheTimeOut()
    {
        FakeWebService::Reply stalled(200, QByteArray(100, 'x'));
        stalled.stallAfterBytes = 20;
        service.on(target("kb/bin/kb_2.bin"), stalled);
        FileManager files;
        files.transferTimeoutMs = 300;
        QuorTest::SpeedClock clock;
        QVERIFY(fetch(files, "kb_2.bin", "kb/bin", dataPath + "/bin"));
        QVERIFY2(clock.within(3000), qPrintable(clock.describe()));
        QVERIFY(filesBelow(dataPath + "/bin").isEmpty());

        FakeWebService::Reply silent(200, "2023-01-01 00:00:00.000");
        silent.delayMs = -1;
        service.on("/v1/file/last-modified?pn=release/kb/bin/kb_2.bin", silent);
        FileManager query;
        query.transferTimeoutMs = 300;
        clock.start();
        QVERIFY(query.lastModified("kb/bin/kb_2.bin").isEmpty());
        QVERIFY2(clock.within(3000), qPrintable(clock.describe()));
    }

    // However it fails, a download leaves the old file as it was, and neither
    // a partial file under its name nor a temporary one.
    void failedDownloadKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        for (const char *failure : {"cut short", "error status", "trickling past the deadline", "over the cap",
                                    "over the cap, unannounced", "disk full"})
            QTest::newRow(failure) << failure;
    }

    void failedDownloadKeepsTheOldFile()
    {
        QFETCH(QString, failure);
        const QString picture = dataPath + "/image/kb/kb_in.png";
        writeFile(picture, "the old picture");
        FakeWebService::Reply reply(200, QByteArray(200 * 1024, 'p'));
        FileManager files;
        files.setImageName("kb");
        if (failure == "cut short") {
            reply.announcedLength = reply.body.size();
            reply.body.truncate(reply.body.size() / 2);
        } else if (failure == "error status") {
            reply.status = 500;
        } else if (failure == "trickling past the deadline") {
            reply.body.truncate(1000);
            reply.trickleMs = 20;
            files.transferTimeoutMs = 300;
        } else if (failure.startsWith("over the cap")) {
            reply.generatedBytes = ReplyLimits::cap(ReplyLimits::Kind::Picture) + 1;
            reply.withoutLength = failure.contains("unannounced");
        }
        service.on(target("kb/image/kb_in.png"), reply);
        QuorTest::LogCapture log;
        {
            std::unique_ptr<QuorTest::FileSizeLimit> fullDisk;
            if (failure == "disk full") {
                fullDisk = std::make_unique<QuorTest::FileSizeLimit>(64 * 1024);
                QVERIFY(fullDisk->active());
            }
            QVERIFY(fetch(files, "kb_in.png", "kb/image", dataPath + "/image/kb"));
        }
        QCOMPARE(readFile(picture), QByteArray("the old picture"));
        QCOMPARE(filesBelow(dataPath + "/image/kb"), QStringList{"kb_in.png"});
        QVERIFY(events.isEmpty());
        const QStringList failed = log.messages().filter("download of " + dataPath + "/image/kb/kb_in.png failed");
        QCOMPARE(failed.size(), 1);
        // A full disk is named in the system's words.
        if (failure == "disk full")
            QVERIFY2(failed.first().endsWith(FileWrite::systemError(EFBIG)), qPrintable(failed.first()));
    }

    // One deadline from the start: bytes trickling in well within any
    // per-byte time-out do not hold a request open.
    void tricklingRequestsEndByTheirDeadline_data()
    {
        QTest::addColumn<bool>("download");
        QTest::newRow("date query") << false;
        QTest::newRow("download") << true;
    }

    void tricklingRequestsEndByTheirDeadline()
    {
        QFETCH(bool, download);
        // 20 s for the whole body, longer than the limit below in any build.
        FakeWebService::Reply trickle(200, "2023-01-01 00:00:00.000"
                                               + QByteArray(int(QuorTest::speedLimitMs(2000)), ' '));
        trickle.trickleMs = 10;
        service.on("/v1/file/last-modified?pn=release/kb/bin/kb_2.bin", trickle);
        service.on(target("kb/bin/kb_2.bin"), trickle);
        FileManager files;
        files.transferTimeoutMs = 500;
        QuorTest::SpeedClock clock;
        if (download)
            QVERIFY(fetch(files, "kb_2.bin", "kb/bin", dataPath + "/bin"));
        else
            QVERIFY(files.lastModified("kb/bin/kb_2.bin").isEmpty());
        QVERIFY2(clock.within(10000), qPrintable(clock.describe()));
        QVERIFY(filesBelow(dataPath + "/bin").isEmpty());
    }

    // 300 MB answered: aborted at the cap, without the process growing by
    // anything like it.
    void oversizedReplyIsAborted_data()
    {
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("announced");
        QTest::newRow("date query, length announced") << false << true;
        QTest::newRow("date query, length unannounced") << false << false;
        QTest::newRow("picture, length announced") << true << true;
        QTest::newRow("picture, length unannounced") << true << false;
    }

    void oversizedReplyIsAborted()
    {
        QFETCH(bool, download);
        QFETCH(bool, announced);
        FakeWebService::Reply huge;
        huge.generatedBytes = 300 * 1000 * 1000;
        huge.withoutLength = !announced;
        service.on("/v1/file/last-modified?pn=release/kb/image/kb_in.png", huge);
        service.on(target("kb/image/kb_in.png"), huge);
        QuorTest::LogCapture log;
        QuorTest::resetPeakMemory();
        const qint64 before = QuorTest::peakMemoryBytes();
        QVERIFY(before > 0);
        FileManager files;
        if (download)
            QVERIFY(fetch(files, "kb_in.png", "kb/image", dataPath + "/image/kb"));
        else
            QVERIFY(files.lastModified("kb/image/kb_in.png").isEmpty());
        const qint64 growth = QuorTest::peakMemoryBytes() - before;
        QVERIFY2(growth < 50 * 1000 * 1000, qPrintable(QString::number(growth)));
        QVERIFY(filesBelow(dataPath + "/image/kb").isEmpty());
        QCOMPARE(log.messages().filter("aborted:").size(), 1);
    }

    // An image cut short is never kept, so never offered, even when what
    // arrived already holds a newer version.
    void shortFirmwareIsNotOffered()
    {
        QByteArray image(4096, '\0');
        image[198] = 0x05;
        image[199] = 0x01;   // 1.05
        FakeWebService::Reply cut(200, image.left(1024));
        cut.announcedLength = image.size();
        service.on(target("kb/bin/kb_2.bin"), cut);
        const FirmwareCheck::Subject keyboard{true, "kb", "0140", "1.04", true, 2};
        QByteArray binData;
        int binSize = 0;
        {
            FileManager files;
            QVERIFY(fetch(files, "kb_2.bin", "kb/bin", dataPath + "/bin"));
        }
        QVERIFY(filesBelow(dataPath + "/bin").isEmpty());
        QVERIFY(!FirmwareCheck::run(keyboard, false, binData, binSize));

        // The whole image is.
        service.on(target("kb/bin/kb_2.bin"), 200, image);
        FileManager files;
        QVERIFY(fetch(files, "kb_2.bin", "kb/bin", dataPath + "/bin"));
        QVERIFY(FirmwareCheck::run(keyboard, false, binData, binSize));
        QCOMPARE(binSize, image.size());
    }

    // The archive unpacks on the unpacker's worker while the GUI thread turns;
    // the event and `finished` (which lets the next download start) follow on
    // the GUI thread once it has ended, and nothing follows for a downloader
    // let go meanwhile (the program's end), though the archive still unpacks.
    void unpackingHoldsNeitherTheWindowNorALetGoDownloader_data()
    {
        QTest::addColumn<bool>("letGo");
        QTest::newRow("waited for") << false;
        QTest::newRow("let go while it unpacks") << true;
    }

    void unpackingHoldsNeitherTheWindowNorALetGoDownloader()
    {
        QFETCH(bool, letGo);
        service.on(target("kb/image/kb_button.zip"), 200, QuorTest::zipArchive({{"inside.png", "picture bytes"}}));
        QSemaphore held, go;
        QThread *stepsOn = nullptr;
        Archive::setStepHook([&] {
            if (!stepsOn) {
                stepsOn = QThread::currentThread();
                held.release();
                go.acquire();
            }
        });
        auto files = std::make_unique<FileManager>();
        files->setImageName("kb");
        QSignalSpy done(files.get(), &FileManager::finished);
        files->download("kb_button.zip", "kb/image", dataPath + "/image/kb");
        QVERIFY(QTest::qWaitFor([&] { return held.available() > 0; }, QuorTest::diskPatienceMs()));
        bool turned = false;
        QTimer::singleShot(0, this, [&turned] { turned = true; });
        QTRY_VERIFY(turned);
        QCOMPARE(done.count(), 0);
        if (letGo)
            files.reset();
        go.release();
        QVERIFY(QTest::qWaitFor([] { return Unpacker::instance()->pending() == 0; }, QuorTest::diskPatienceMs()));
        // The archive takes its name on the disk worker, then the downloader goes on.
        QVERIFY(QTest::qWaitFor([] { return DiskWorker::instance()->pending() == 0; }, QuorTest::diskPatienceMs()));
        Archive::setStepHook({});
        QVERIFY(stepsOn && stepsOn != QThread::currentThread());
        QCOMPARE(readFile(dataPath + "/image/kb/inside.png"), QByteArray("picture bytes"));
        QCOMPARE(events, letGo ? QStringList() : QStringList{"20001 kb"});
        if (!letGo)
            QCOMPARE(done.count(), 1);
    }

    // The carousel's pictures go only once the new archive is unpacked whole:
    // they stay when it is refused, and come back when its pictures cannot
    // take their place (a read-only folder, stood in for by failing renames).
    void badCarouselArchiveKeepsThePictures_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("entry climbing out")
            << QuorTest::zipArchive({{"ads/new.png", "new picture"}, {"../escaped.png", "x"}}) << false;
        QTest::newRow("read-only folder")
            << QuorTest::zipArchive({{"ads/new.png", "new picture"}, {"kb/kb.png", "x"}}) << true;
    }

    void badCarouselArchiveKeepsThePictures()
    {
        QFETCH(QByteArray, archive);
        QFETCH(bool, readOnly);
        const QString ads = dataPath + "/image/ads";
        writeFile(ads + "/a.png", "old picture");
        service.on(target("image_ads.zip"), 200, archive);
        if (readOnly) {
            Archive::setRenameFault([](const QString &, const QString &to) {
                return to.startsWith(dataPath + "/image/kb/") ? EACCES : 0;
            });
        }
        FileManager files;
        files.setImageName("ads");
        const bool fetched = fetch(files, "image_ads.zip", "", dataPath + "/image");
        Archive::setRenameFault({});
        QVERIFY(fetched);
        QCOMPARE(filesBelow(ads), QStringList{"a.png"});
        QCOMPARE(readFile(ads + "/a.png"), QByteArray("old picture"));
    }
};

QUOR_TEST_MAIN(TestFileManager)
#include "tst_filemanager.moc"
