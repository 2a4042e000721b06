// Device resources against the fake web service: when a firmware image,
// driver package or picture is fetched and what time is stored, the picture
// names per kind and model, the order of a takeover's date queries, and the
// firmware check that offers a newer image.

#include "quortest.h"

#include "fakewebservice.h"
#include "logcapture.h"
#include "ziptest.h"

#include "platform/archive/archive.h"

#include "core/quorbroadcast.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "manager/firmwarecheck.h"
#include "manager/resourcequeue.h"
#include "manager/resourcesync.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QUrlQuery>

#include <cerrno>

#include <memory>

using QuorTest::FakeWebService;

namespace {

// Marks a key with no entry in the settings, as opposed to an entry that is there but empty. Both
// helpers below use it, so a data row can name that state for the stored time before and after a
// sync.
const QString Absent = QStringLiteral("(absent)");

QString configValue(const QString &key)
{
    QSettings config(dataPath + QStringLiteral("/data/config.ini"), QSettings::IniFormat);
    return config.value(key, Absent).toString();
}

// Absent is passed on as an invalid QVariant rather than as its own text. Otherwise a row asking
// for no entry would store the word "(absent)" as a time.
void setConfigValue(const QString &key, const QString &value)
{
    QuorTest::setSetting(dataPath + QStringLiteral("/data/config.ini"), key,
                         value == Absent ? QVariant() : QVariant(value));
}

// A file that can't be opened gives "(missing)" instead of an empty array, so a failed comparison
// tells a lost file from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Creates the parent folders first, since picture files go one level deeper (image/kb) than the
// folders init() makes. QVERIFY returns from this helper alone: the calling test is marked failed
// but runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The service path a request asked about ("kb/bin/kb_2.bin"), prefixed with
// "date " for a date query and "file " for a download.
QString asked(const FakeWebService::Request &request)
{
    // The path travels as the pn query value, perhaps percent-encoded, so it is decoded before the
    // leading "release/" is cut off by length. A date query with pn=release/kb/bin/kb_2.bin ends
    // up as "date kb/bin/kb_2.bin".
    const QString pn = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue("pn", QUrl::FullyDecoded);
    const QString path = pn.mid(QStringLiteral("release/").size());
    return (request.path() == "/v1/file/last-modified" ? "date " : "file ") + path;
}

// Keeps the order of service.requests. Tests compare the whole list, so an extra, lacking or
// misplaced request fails them.
QStringList askedAll(const FakeWebService &service)
{
    QStringList list;
    for (const auto &request : service.requests)
        list << asked(request);
    return list;
}

// The defaults fit most rows: firmwareKind 2 leads to the image name kb_2.bin, and pid "0140" is
// the counterpart to the "0110" rows of pictureNames. The colour goes into edition1.
Device deviceRecord(int type, int model, const QString &name = "kb", int colour = 0, const QString &pid = "0140")
{
    Device d;
    d.name = name;
    d.type = type;
    d.model = model;
    d.pid = pid;
    d.vid = Product::VendorId;
    d.edition1 = colour;
    d.firmwareKind = 2;
    return d;
}

// An image of `size` bytes of zeros with version major.minor at `offset` (minor first).
QByteArray image(int size, int offset, int major, int minor)
{
    QByteArray bytes(size, '\0');
    // Each version byte is written only if it lies inside the image, so that images cut short can
    // be built: image(199, 198, 1, 5) has the minor byte at its last index, 198, and no major byte
    // at all.
    if (offset < size)
        bytes[offset] = char(minor);
    if (offset + 1 < size)
        bytes[offset + 1] = char(major);
    return bytes;
}

} // namespace

// Tests for one resource at a time, then for picture names, takeovers and the firmware check,
// sharing one fake service. init() empties the request list, the handler, the folders and the
// stored times, but does not withdraw answers given through service.on(), so a path scripted in
// one test may still be answered that way in a later one.
class TestResourceSync : public QObject
{
    Q_OBJECT

    FakeWebService service;
    // The receiver named in the broadcast subscription. init() makes a new one for each test,
    // because the test object itself lives for the whole run.
    std::unique_ptr<QObject> listener;
    // One entry per firmware offer broadcast, holding its arguments in order: whether it is for a
    // device, the pid, the image size and the image bytes.
    QList<QVariantList> offers;

    // The resource of a syncDecides row, its local file, stored time and
    // the service's answer to its date query in place.
    ResourceSync scriptedSync()
    {
        // QFETCH reads the current data row, so this helper works only inside tests whose rows
        // have these columns: syncDecides and queuedSyncDecides.
        QFETCH(QString, resource);
        QFETCH(bool, dongle);
        QFETCH(bool, local);
        QFETCH(QString, stored);
        QFETCH(QByteArray, answer);
        // Firmware is of kind 2 throughout, giving kb_2.bin. The picture's last argument is its
        // archive flag, not the dongle flag, so the dongle column has no effect on picture rows.
        const ResourceSync sync = resource == "bin"      ? ResourceSync::firmware("kb", 2, dongle)
                                  : resource == "driver" ? ResourceSync::driver("kb", dongle)
                                                         : ResourceSync::picture("kb", "kb_in", false);
        const QString servicePath = sync.serviceFolder + "/" + sync.fileName;
        if (local)
            writeFile(sync.localFolder + "/" + sync.fileName, "the local copy");
        setConfigValue(sync.key, stored);
        // Two kinds of bad answer are kept apart. An empty one becomes a 503, a query that failed;
        // "No such file" goes out with status 200, a query that worked and found nothing.
        if (!answer.isEmpty())
            service.on("/v1/file/last-modified?pn=release/" + servicePath.toUtf8(), 200, answer);
        else
            service.on("/v1/file/last-modified?pn=release/" + servicePath.toUtf8(), 503, "busy");
        return sync;
    }

    // What the service sends for the resource: a driver package is an
    // archive that unpacks.
    static QByteArray servicesCopy(const ResourceSync &sync)
    {
        if (sync.fileName.endsWith(".zip"))
            return QuorTest::zipArchive({{"setup.txt", "the service's copy"}});
        return "the service's copy";
    }

private slots:
    // Runs once, before the first init(), which already needs the broadcast instance to subscribe
    // to.
    void initTestCase()
    {
        QuorBroadcast::create(this);
        networkManager = new QNetworkAccessManager(this);
        // Fixed so the data rows can place their times around it: January and September 2022 lie
        // before it, March 2023 after it.
        defaultFileTime = QStringLiteral("2022-10-11 00:00:00.000");
        QuorTest::setServiceRoot(service.root());
        KeyDeviceManager::readerTimeoutMs = 50;
    }

    void init()
    {
        // Removed with their contents, since image holds a subfolder per model, then made again
        // empty. A file left by an earlier row would change decisions that depend on whether the
        // local copy exists.
        for (const char *folder : {"bin", "driver", "image"})
            QDir(dataPath + QLatin1Char('/') + folder).removeRecursively();
        for (const char *folder : {"bin", "driver", "image"})
            QDir().mkpath(dataPath + QLatin1Char('/') + folder);
        // The keys of a sync begin with these group names, as in /bin/dg or /image/m_button, so
        // clearing the three groups drops the times stored by the test before.
        QVERIFY(QuorTest::setSettings(dataPath + QStringLiteral("/data/config.ini"),
                                      {{"bin", QVariant()}, {"driver", QVariant()}, {"image", QVariant()}}));
        service.requests.clear();
        // Some tests install handlers that refer to their own local variables, which must not be
        // called once that test has returned.
        service.handler = nullptr;
        offers.clear();
        listener = std::make_unique<QObject>();
        // firmwareOffer and managersCheckTheirDevice read offers straight after the check, without
        // waiting, so they depend on the broadcast reaching this lambda within the call.
        QuorBroadcast::instance()->subscribe(CUSTOM_EVENT_DEVICE_BIN_DATA, listener.get(),
                                             [this](QVariantList v) { offers << v; });
    }

    void cleanup()
    {
        // Let started downloads end before the next test clears their folders.
        QTest::qWait(20);
        // Destroys objects given to deleteLater() now, so they don't live on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ------------------------------------------------------------ one resource

    void syncDecides_data()
    {
        // A row gives the state before the sync (local file, stored time, the service's answer)
        // and what must follow: whether a download starts and which time is stored.
        // queuedSyncDecides uses the same rows, so both ways of running a sync are held to one set
        // of rules.
        QTest::addColumn<QString>("resource");
        QTest::addColumn<bool>("dongle");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("answer");   // empty: the query fails
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<QString>("storedAfter");

        const QByteArray jan22 = "2022-01-01 00:00:00.000", sep22 = "2022-09-01 00:00:00.000",
                         mar23 = "2023-03-01 10:00:00.000";
        // A missing image or picture is fetched even though January 2022 is earlier than the
        // default time; the absent file decides.
        QTest::newRow("fresh image: missing file") << "bin" << false << false << Absent << jan22 << true
                                                   << QString(jan22);
        QTest::newRow("fresh picture: missing file") << "picture" << false << false << Absent << jan22 << true
                                                     << QString(jan22);
        // A driver differs from an image or picture: its missing file is no reason to fetch. With
        // no stored time the service's is measured against the default, and 2022-01-01 comes
        // before 2022-10-11, so nothing is fetched or stored.
        QTest::newRow("fresh driver, older than the default") << "driver" << false << false << Absent << jan22
                                                              << false << Absent;
        // The same state with a service time of 2023-03-01, after the default of 2022-10-11, so
        // the driver is fetched and that time stored.
        QTest::newRow("fresh driver, newer than the default") << "driver" << false << false << Absent << mar23
                                                              << true << QString(mar23);
        QTest::newRow("same time, file here") << "picture" << false << true << QString(mar23) << mar23 << false
                                              << QString(mar23);
        QTest::newRow("newer on the service") << "bin" << false << true << "2023-01-01 00:00:00.000" << mar23
                                              << true << QString(mar23);
        // Equal times would normally mean up to date, but the image is gone from the disk, so it
        // is fetched again. The driver in the next row is left alone in the same state.
        QTest::newRow("deleted image, current time") << "bin" << false << false << QString(mar23) << mar23 << true
                                                     << QString(mar23);
        QTest::newRow("deleted driver, current time") << "driver" << false << false << QString(mar23) << mar23
                                                      << false << QString(mar23);
        // The service's 2022-09-01 is later than the stored 2022-08-01, yet both come before the
        // default of 2022-10-11. For a device that is not new enough and the stored time stays;
        // the dongle row below has the same times and does fetch.
        QTest::newRow("early stored time, device") << "bin" << false << true << "2022-08-01 00:00:00.000" << sep22
                                                   << false << "2022-08-01 00:00:00.000";
        QTest::newRow("early stored time, dongle") << "bin" << true << true << "2022-08-01 00:00:00.000" << sep22
                                                   << true << QString(sep22);
        QTest::newRow("empty stored time, device") << "driver" << false << true << "" << sep22 << false << "";
        QTest::newRow("empty stored time, dongle") << "driver" << true << true << "" << sep22 << true
                                                   << QString(sep22);
        // Without an answer there is no time to compare, so the local file decides: missing, it is
        // fetched; present, as in the next row, both file and stored time are left as they are.
        QTest::newRow("failed query, missing file") << "bin" << false << false << Absent << QByteArray() << true
                                                    << "";
        QTest::newRow("failed query, file here") << "picture" << false << true << Absent << QByteArray() << false
                                                 << Absent;
        // The service has answered that it doesn't hold the file, so unlike after a failed query
        // no download is tried, although the local file is missing.
        QTest::newRow("not on the service") << "bin" << false << false << Absent << QByteArray("No such file")
                                            << false << Absent;
    }

    void syncDecides()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, downloaded);
        QFETCH(QString, storedAfter);
        const ResourceSync sync = scriptedSync();
        const QString servicePath = sync.servicePath();
        // The download is scripted for every row, also where none is expected, so that an unwanted
        // one would be answered and show up in the request list.
        service.on("/v1/file?pn=release/" + servicePath.toUtf8(), 200, servicesCopy(sync));

        QuorTest::LogCapture log;
        // run() returns its decision while the download may still be under way. That is why the
        // stored time is polled below when a download was started, and compared at once when it
        // wasn't.
        const ResourceSync::Outcome outcome = sync.run(nullptr, nullptr);
        QCOMPARE(outcome == ResourceSync::Started, downloaded);
        // Stored once the file is in place.
        if (downloaded)
            QTRY_COMPARE(configValue(sync.key), storedAfter);
        else
            QCOMPARE(configValue(sync.key), storedAfter);
        // A second request can be waited for, but the lack of one can't. The short wait gives a
        // stray download the chance to arrive before the list is compared.
        if (downloaded)
            QVERIFY(service.waitForRequests(2));
        else
            QTest::qWait(20);
        QStringList expected{"date " + servicePath};
        if (downloaded)
            expected << "file " + servicePath;
        QCOMPARE(askedAll(service), expected);
        // The log names the file exactly once when the service lacks it. A failed query must not
        // be logged this way.
        QCOMPARE(log.count("No such file:" + sync.fileName), answer.contains("No such file") ? 1 : 0);
    }

    // The same decisions, requests and stored times from the background queue,
    // whose job ends once its download has.
    void queuedSyncDecides_data() { syncDecides_data(); }

    // Differs from syncDecides in its timing: done is called after the download has ended, so one
    // wait for the outcome is enough and everything after it is compared without polling.
    void queuedSyncDecides()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, downloaded);
        QFETCH(QString, storedAfter);
        const ResourceSync sync = scriptedSync();
        const QString servicePath = sync.servicePath();
        service.on("/v1/file?pn=release/" + servicePath.toUtf8(), 200, servicesCopy(sync));

        QuorTest::LogCapture log;
        QList<ResourceSync::Outcome> outcomes;
        ResourceSync::Job job;
        job.done = [&outcomes](ResourceSync::Outcome outcome) { outcomes << outcome; };
        sync.enqueue(job);
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first() == ResourceSync::Started, downloaded);
        QCOMPARE(configValue(sync.key), storedAfter);
        QStringList expected{"date " + servicePath};
        if (downloaded)
            expected << "file " + servicePath;
        QCOMPARE(askedAll(service), expected);
        QCOMPARE(log.count("No such file:" + sync.fileName), answer.contains("No such file") ? 1 : 0);
        // The stored file must equal what was sent, byte for byte. For a driver this means the
        // archive itself remains in the folder after unpacking.
        if (downloaded) {
            QFile file(sync.localFolder + "/" + sync.fileName);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), servicesCopy(sync));
        }
    }

    // A device's picture archive counts as here only once its unpacking has
    // committed: one refused, or undone (its pictures could not take their
    // place, stood in for by failing renames), leaves neither its name nor
    // its date, and the next check fetches it again, also where the
    // service's date is older than the default and the local file decides.
    void undonePictureArchiveIsFetchedAgain_data()
    {
        // The fault text selects what the test breaks: an extra archive entry, or the renames that
        // put files in place. The two dates lie on either side of the default time, so the refetch
        // is tried both where the missing file decides and where the date alone would.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray older = "2022-01-01 00:00:00.000", newer = "2023-03-01 10:00:00.000";
        QTest::newRow("unpacked") << "" << older;
        QTest::newRow("refused") << "entry climbing out" << older;
        QTest::newRow("undone") << "renames fail" << older;
        QTest::newRow("undone, newer than the default") << "renames fail" << newer;
    }

    void undonePictureArchiveIsFetchedAgain()
    {
        QFETCH(QString, fault);
        QFETCH(QByteArray, answer);
        // With the archive flag set the file is kb_button.zip in image/kb, and its pictures unpack
        // into a kb_button folder beside it.
        const ResourceSync sync = ResourceSync::picture("kb", "kb_button", true);
        const QString archive = sync.localFolder + "/" + sync.fileName;
        const QString picture = sync.localFolder + "/kb_button/1.png";
        QList<QPair<QString, QByteArray>> entries{{"kb_button/1.png", "the service's picture"}};
        // An entry whose path leads out of the target folder makes the whole archive refused: the
        // good picture next to it must not appear either.
        if (fault == "entry climbing out")
            entries.append(qMakePair(QStringLiteral("../escaped.png"), QByteArray("x")));
        QByteArray body = QuorTest::zipArchive(entries);
        // body is captured by reference on purpose: assigning a new archive to it further down
        // changes what the service sends for the second check.
        service.handler = [&answer, &body](const FakeWebService::Request &r) {
            return FakeWebService::Reply(200, r.path() == "/v1/file/last-modified" ? answer : body);
        };
        if (fault == "renames fail") {
            const QString placed = sync.localFolder + "/kb_button";
            // The callback returns an error number for a rename, or 0 to let it go ahead. Matching
            // by prefix covers the targets inside kb_button and kb_button.zip itself, as both
            // paths begin the same way.
            Archive::setRenameFault([placed](const QString &, const QString &to) {
                return to.startsWith(placed) ? EACCES : 0;
            });
        }
        // Runs one queued sync to its end. If done isn't called within 30 seconds the result is
        // Abandoned, which neither comparison below expects, so a hang shows as a failure.
        const auto check = [&sync] {
            QList<ResourceSync::Outcome> outcomes;
            ResourceSync::Job job;
            job.done = [&outcomes](ResourceSync::Outcome outcome) { outcomes << outcome; };
            sync.enqueue(job);
            return QTest::qWaitFor([&] { return !outcomes.isEmpty(); }, 30000) ? outcomes.first()
                                                                                : ResourceSync::Abandoned;
        };
        const ResourceSync::Outcome first = check();
        // Cleared before the first comparison, because a failing QCOMPARE leaves the function at
        // once and the fault would stay set for the tests that follow.
        Archive::setRenameFault({});
        // Started is expected in every row, also where unpacking fails: the outcome tells that a
        // download was begun, not that its file was kept.
        QCOMPARE(first, ResourceSync::Started);
        const bool unpacked = fault.isEmpty();
        QCOMPARE(QFile::exists(archive), unpacked);
        // The download goes to a temporary name first; it must be gone whether the archive was
        // kept or not.
        QVERIFY(!QFile::exists(archive + ".download"));
        QCOMPARE(QFile::exists(picture), unpacked);
        QCOMPARE(configValue(sync.key), unpacked ? QString(answer) : Absent);

        // The next check.
        body = QuorTest::zipArchive({{"kb_button/1.png", "the service's picture"}});
        // After a failure neither file nor time was kept, so the second check must start over.
        // After a success the file is here and the stored time equals the service's, so nothing is
        // fetched.
        QCOMPARE(check(), unpacked ? ResourceSync::UpToDate : ResourceSync::Started);
        QVERIFY(QFile::exists(archive));
        QCOMPARE(readFile(picture), QByteArray("the service's picture"));
        QCOMPARE(configValue(sync.key), QString(answer));
        // The handler refers to this function's local variables, and cleanup() still runs the
        // event loop before the next init() would reset it.
        service.handler = nullptr;
    }

    // What the managers and the dongle's sync pass: names, folders and keys.
    void resourcePlaces()
    {
        // The kind is part of the firmware's file name but not of its key: dg_6.bin is stored
        // under /bin/dg. A picture's key, by contrast, carries the picture's own name rather than
        // the model's.
        const ResourceSync bin = ResourceSync::firmware("dg", 6, true);
        QCOMPARE(bin.fileName, QString("dg_6.bin"));
        QCOMPARE(bin.serviceFolder, QString("dg/bin"));
        QCOMPARE(bin.localFolder, dataPath + "/bin");
        QCOMPARE(bin.key, QString("/bin/dg"));
        const ResourceSync driver = ResourceSync::driver("dg", true);
        QCOMPARE(driver.fileName + " " + driver.serviceFolder + " " + driver.key, QString("dg.zip dg/driver /driver/dg"));
        QCOMPARE(driver.localFolder, dataPath + "/driver");
        const ResourceSync picture = ResourceSync::picture("m", "m_button", true);
        QCOMPARE(picture.fileName + " " + picture.serviceFolder + " " + picture.key,
                 QString("m_button.zip m/image /image/m_button"));
        QCOMPARE(picture.localFolder, dataPath + "/image/m");
    }

    // A name holding "../" would lead outside the resource folders, so it must be refused before
    // even the date query goes out. The wait lets a request that was sent after all arrive and be
    // seen.
    void unsafeNamesAreNotSynced()
    {
        QCOMPARE(ResourceSync::firmware("../kb", 2, false).run(nullptr, nullptr), ResourceSync::Refused);
        QCOMPARE(ResourceSync::picture("kb", "../x", false).run(nullptr, nullptr), ResourceSync::Refused);
        QTest::qWait(20);
        QVERIFY(service.requests.isEmpty());
    }

    // ------------------------------------------------------------ pictures

    void pictureNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Device>("device");
        QTest::addColumn<QStringList>("pictures");   // archives end in ".zip"
        const int K = DeviceType::Keyboard, M = DeviceType::Mouse, H = DeviceType::Handset;
        // The colour number is added to the plain, "in" and "tran" pictures, while "out" is shared
        // by all colours. Colour 0 adds no number, as the next row shows.
        QTest::newRow("keyboard 10, colour 2") << K << deviceRecord(K, 10, "kb", 2)
                                               << QStringList{"kb_2", "kb_2_in", "kb_out", "kb_2_tran"};
        QTest::newRow("keyboard 3, colour 0") << K << deviceRecord(K, 3) << QStringList{"kb", "kb_in", "kb_out", "kb_tran"};
        QTest::newRow("keyboard 1, colour 1") << K << deviceRecord(K, 1, "kb", 1)
                                              << QStringList{"kb_1", "kb_1_in", "kb_out"};
        // With pid "0110" a keyboard's colour is ignored: colour 3 still gives kb and not kb_3.
        // The mouse row with the same pid keeps its number, so the exception is tied to the kind
        // of device.
        QTest::newRow("keyboard, plain-picture product") << K << deviceRecord(K, 4, "kb", 3, "0110")
                                                         << QStringList{"kb", "kb_in", "kb_out", "kb_tran"};
        // The dash in the name becomes an underscore, and "_uk" goes before the colour number:
        // kb-x in colour 1 gives kb_x_uk_1. "out" takes the layout but still no colour.
        Device uk = deviceRecord(K, 2, "kb-x", 1);
        uk.layoutVariant = LayoutUk;
        QTest::newRow("keyboard, UK layout") << K << uk << QStringList{"kb_x_uk_1", "kb_x_uk_1_in", "kb_x_uk_out"};
        QTest::newRow("mouse 6, colour 0")
            << M << deviceRecord(M, 6, "ms")
            << QStringList{"ms", "ms_in", "ms_out", "ms_tran", "ms_tran2", "ms_button.zip", "ms_line.zip"};
        // Unlike "tran", "tran2" and the two archives carry no colour number.
        QTest::newRow("mouse 10, colour 2")
            << M << deviceRecord(M, 10, "ms", 2)
            << QStringList{"ms_2", "ms_2_in", "ms_out", "ms_2_tran", "ms_tran2", "ms_button.zip", "ms_line.zip"};
        QTest::newRow("mouse 3, plain-picture pid is a keyboard list")
            << M << deviceRecord(M, 3, "ms", 3, "0110") << QStringList{"ms_3", "ms_3_in", "ms_out"};
        QTest::newRow("headset 11, colour 1") << H << deviceRecord(H, 11, "hs", 1)
                                              << QStringList{"hs_1", "hs_1_in", "hs_out", "hs_1_tran", "hs_button.zip"};
        QTest::newRow("headset 2") << H << deviceRecord(H, 2, "hs", 1) << QStringList{"hs_1", "hs_1_in", "hs_out"};
    }

    void pictureNames()
    {
        QFETCH(int, type);
        QFETCH(Device, device);
        QFETCH(QStringList, pictures);
        QStringList names;
        for (const SyncedPicture &p : devicePictures(type, device))
            names << p.name + (p.archive ? ".zip" : "");
        QCOMPARE(names, pictures);
    }

    // setDevice asks for each resource in turn: firmware, pictures, driver
    // (not the headset's); one missing picture does not stop the others.
    void takeoverQueriesInOrder_data()
    {
        // The test gives each device the name kb, colour 2 and firmware kind 2, which is where the
        // "_2" in the image name and in the picture names comes from.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("queries");
        QTest::newRow("keyboard 10") << int(DeviceType::Keyboard) << 10
                                     << QStringList{"kb/bin/kb_2.bin", "kb/image/kb_2.png", "kb/image/kb_2_in.png",
                                                    "kb/image/kb_out.png", "kb/image/kb_2_tran.png", "kb/driver/kb.zip"};
        QTest::newRow("mouse 6") << int(DeviceType::Mouse) << 6
                                 << QStringList{"kb/bin/kb_2.bin", "kb/image/kb_2.png", "kb/image/kb_2_in.png",
                                                "kb/image/kb_out.png", "kb/image/kb_2_tran.png",
                                                "kb/image/kb_tran2.png", "kb/image/kb_button.zip",
                                                "kb/image/kb_line.zip", "kb/driver/kb.zip"};
        QTest::newRow("headset 11") << int(DeviceType::Handset) << 11
                                    << QStringList{"kb/bin/kb_2.bin", "kb/image/kb_2.png", "kb/image/kb_2_in.png",
                                                   "kb/image/kb_out.png", "kb/image/kb_2_tran.png",
                                                   "kb/image/kb_button.zip"};
    }

    void takeoverQueriesInOrder()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(QStringList, queries);
        // The second picture is missing on the service; the rest are up to date.
        service.handler = [](const FakeWebService::Request &r) {
            // January 2022 is earlier than the default time, so with a local copy in place nothing
            // is due for download and the request list should hold date queries alone.
            return FakeWebService::Reply(200, asked(r) == "date kb/image/kb_2_in.png" ? "No such file"
                                                                                     : "2022-01-01 00:00:00.000");
        };
        // Puts a local copy where each resource is looked for, so that no missing file sets off a
        // download: kb/bin/kb_2.bin goes to bin/kb_2.bin, kb/image/kb_out.png to
        // image/kb/kb_out.png.
        for (const QString &q : queries)
            writeFile(dataPath + (q.contains("/bin/") ? "/bin/" : q.contains("/driver/") ? "/driver/" : "/image/kb/")
                          + q.section('/', -1),
                      "local copy");
        std::unique_ptr<DeviceManager> manager;
        if (type == DeviceType::Keyboard)
            manager = std::make_unique<DKManager>();
        else if (type == DeviceType::Mouse)
            manager = std::make_unique<DMManager>();
        else
            manager = std::make_unique<DHManager>();
        Device device = deviceRecord(type, model, "kb", 2);
        manager->setDevice(device);
        QStringList expected;
        for (const QString &q : queries)
            expected << "date " + q;
        QTRY_COMPARE(askedAll(service), expected);
        manager->releaseDevice();
        manager.reset();
    }

    // ------------------------------------------------------------ firmware

    void firmwareOffer_data()
    {
        // kind is what the check is told, fileKind the number in the name of the file on disk.
        // They differ in the row for the name "dongle", which must read dongle_5.bin, and in the
        // row without an image.
        QTest::addColumn<bool>("isDevice");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fileKind");   // the file written, -1 none
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("offered");

        // Shorthand for a kb device of kind 2, whose 256-byte image has the minor version at index
        // 198 and the major at 199.
        auto row = [](const char *tag, const QString &version, int major, int minor, bool offered) {
            QTest::newRow(tag) << true << "kb" << 2 << 2 << image(256, 198, major, minor) << version << true << offered;
        };
        row("1.04 against 1.05", "1.04", 1, 0x05, true);
        row("1.05 against 1.05", "1.05", 1, 0x05, false);
        // The minor part is hexadecimal, two digits to a byte: "1.09" against byte 0x10 is 9
        // against 16, so the image is newer.
        row("1.09 against 1.10", "1.09", 1, 0x10, true);
        row("1.09 against 1.0A", "1.09", 1, 0x0A, true);
        row("1.0A against 1.0B", "1.0A", 1, 0x0B, true);
        row("1.0A against 1.03", "1.0A", 1, 0x03, false);
        // A byte above 0x7F turns negative if read as a signed char. 0xB0 has to equal the "B0" in
        // the device's text, and equal versions make no offer.
        row("1.B0 against 1.B0", "1.B0", 1, 0xB0, false);
        // The major part decides first: 2.00 is newer than 1.FF although its minor byte is
        // smaller. The next row is the reverse case.
        row("1.FF against 2.00", "1.FF", 2, 0x00, true);
        row("1.00 against 0.FF", "1.00", 0, 0xFF, false);
        // G is no hexadecimal digit, so the device's version can't be read, and no offer is made
        // even against 9.00.
        row("device text not a version", "1.0G", 9, 0x00, false);

        // Kind 5 keeps its version at 282 (minor) and 283 (major). The row after it puts the same
        // version at 198 and 199, where a kind 5 check must not look.
        QTest::newRow("kind 5 reads 283 and 282") << true << "kb" << 5 << 5 << image(300, 282, 1, 0x05) << "1.04"
                                                  << true << true;
        QTest::newRow("kind 5 ignores 199 and 198") << true << "kb" << 5 << 5 << image(300, 198, 1, 0x05) << "1.04"
                                                    << true << false;
        QTest::newRow("kind 6 reads 199 and 198") << true << "kb" << 6 << 6 << image(300, 198, 1, 0x05) << "1.04"
                                                  << true << true;
        // The place depends on isDevice as well as on the number: 6 is read at 198 and 199 for a
        // device in the row above, but at 282 and 283 for a dongle.
        QTest::newRow("dongle above model 4 reads 283 and 282") << false << "dg" << 6 << 6 << image(300, 282, 1, 0x05)
                                                                << "1.04" << true << true;
        QTest::newRow("dongle of model 4 reads 199 and 198") << false << "dg" << 4 << 4 << image(300, 198, 1, 0x05)
                                                             << "1.04" << true << true;
        QTest::newRow("\"dongle\" of kind 0 reads dongle_5.bin") << false << "dongle" << 0 << 5
                                                                 << image(256, 198, 1, 0x05) << "1.04" << true << true;
        // 199 bytes end at index 198, so the minor byte is there but the major byte at 199 is not.
        // The check must refuse rather than read past the end; the next row does the same with 283
        // bytes for kind 5.
        QTest::newRow("image too short") << true << "kb" << 2 << 2 << image(199, 198, 1, 0x05) << "1.04" << true
                                         << false;
        QTest::newRow("kind 5 image too short") << true << "kb" << 5 << 5 << image(283, 282, 1, 0x05) << "1.04"
                                                << true << false;
        QTest::newRow("not open") << true << "kb" << 2 << 2 << image(256, 198, 1, 0x05) << "1.04" << false << false;
        QTest::newRow("no version") << true << "kb" << 2 << 2 << image(256, 198, 1, 0x05) << "" << true << false;
        QTest::newRow("kind 0") << true << "kb" << 0 << 0 << image(256, 198, 1, 0x05) << "1.04" << true << false;
        QTest::newRow("no image") << true << "kb" << 2 << -1 << QByteArray() << "1.04" << true << false;
    }

    void firmwareOffer()
    {
        QFETCH(bool, isDevice);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(int, fileKind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, version);
        QFETCH(bool, opened);
        QFETCH(bool, offered);
        // The first arg() fills %1 and %2 together and the second fills %3, giving for instance
        // bin/kb_2.bin. With fileKind -1 no file is written and the check finds an empty folder.
        if (fileKind >= 0)
            writeFile(QStringLiteral("%1/bin/%2_%3.bin").arg(dataPath, name).arg(fileKind), bytes);
        FirmwareCheck::Subject subject;
        subject.isDevice = isDevice;
        subject.name = name;
        subject.pid = "0140";
        subject.version = version;
        subject.opened = opened;
        subject.kind = kind;
        QByteArray binData;
        int binSize = 0;
        // The return value and the broadcast are two reports of one decision, so the count of
        // offers below has to agree with it.
        QCOMPARE(FirmwareCheck::run(subject, true, binData, binSize), offered);
        QCOMPARE(offers.size(), offered ? 1 : 0);
        if (offered)
            QCOMPARE(offers.first(), QVariantList({isDevice, QString("0140"), bytes.size(), bytes}));
    }

    // A takeover's firmware check reads the image its sync fetched, however
    // long the download takes past the check's delay.
    void takeoverChecksTheFetchedImage()
    {
        const QByteArray newer = image(256, 198, 1, 0x05);
        // Only the firmware exists on the service, dated well after the default time so that it is
        // fetched; the pictures and the driver are answered as not there. The image itself is held
        // back for 300 ms.
        service.handler = [&newer](const FakeWebService::Request &r) {
            if (asked(r) == "date fw/bin/fw_2.bin")
                return FakeWebService::Reply(200, "2030-01-01 00:00:00.000");
            if (asked(r) != "file fw/bin/fw_2.bin")
                return FakeWebService::Reply(200, "No such file");
            FakeWebService::Reply slow(200, newer);
            slow.delayMs = 300;
            return slow;
        };
        DKManager keyboard;
        // Makes the check due at once, long before the image arrives. init() has emptied the bin
        // folder, so a check that didn't wait for the download would find no image and offer
        // nothing.
        keyboard.binCheckDelayMs = 0;
        Device device = deviceRecord(DeviceType::Keyboard, 1, "fw");
        device.opened = true;
        device.version = "1.04";
        // A name no earlier test scripted answers for.
        keyboard.setDevice(device);
        QTRY_COMPARE(offers.size(), 1);
        QCOMPARE(offers.first(), QVariantList({true, QString("0140"), 256, newer}));
        keyboard.releaseDevice();
    }

    // The managers' slot: the whole image goes out; a headset has no
    // "dongle" of kind 0.
    void managersCheckTheirDevice()
    {
        const QByteArray newer = image(256, 198, 1, 0x05);
        writeFile(dataPath + "/bin/kb_2.bin", newer);
        writeFile(dataPath + "/bin/dongle_5.bin", newer);
        DKManager keyboard;
        // The device is assigned directly instead of through setDevice(), so no sync is started
        // and the check sees just the files written above.
        keyboard.device = deviceRecord(DeviceType::Keyboard, 1);
        keyboard.device.opened = true;
        keyboard.device.version = "1.04";
        // Called by name through the meta-object. Both sides are in the same thread, so the slot
        // has finished by the time offers is compared.
        QMetaObject::invokeMethod(&keyboard, "checkBinVersion");
        QCOMPARE(offers, QList<QVariantList>({{true, QString("0140"), 256, newer}}));
        // The name "dongle" with kind 0 stands for dongle_5.bin here, which is why that file was
        // written too.
        QVERIFY(keyboard.loadFirmwareFile("dongle", 0));

        offers.clear();
        // The same dongle_5.bin, at 1.05 against the device's 1.04, would be due for an offer if a
        // headset followed the keyboard's rule for this name. It must neither offer nor load it.
        DHManager headset;
        headset.device = deviceRecord(DeviceType::Handset, 11, "dongle");
        headset.device.firmwareKind = 0;
        headset.device.opened = true;
        headset.device.version = "1.04";
        QMetaObject::invokeMethod(&headset, "checkBinVersion");
        QVERIFY(offers.isEmpty());
        QVERIFY(!headset.loadFirmwareFile("dongle", 0));
    }
};

// The .moc include comes after the class because Q_OBJECT is used in a .cpp file and the generated
// code needs the full class definition.
QUOR_TEST_MAIN(TestResourceSync)
#include "tst_resourcesync.moc"
