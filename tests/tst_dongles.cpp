// The dongle managers and their set against simulated dongles: which dongles
// get a manager, the poll until the paired device connects, the information
// reply, the bootloader request, worker replacement and the threads left
// behind.

#include "quortest.h"

#include "fakewebservice.h"
#include "logcapture.h"
#include "simtest.h"

#include "core/diskworker.h"
#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/product.h"
#include "core/quorbroadcast.h"
#include "manager/ddmanager.h"
#include "manager/dongleset.h"
#include "manager/resourcequeue.h"
#include "thread/datathread.h"

#include "simhid.h"
#include "simmodels.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QUrlQuery>

#include <deque>

using namespace SimHid;

namespace {

const QString StatusPoll = QStringLiteral("O 00 03 07 E3");
const QString InfoQuery = QStringLiteral("O 00 03 03 8F");
const QString BootRequest = QStringLiteral("O 00 03 8F");

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// "O 00 03 07 E3": the kind and the bytes up to the last non-zero one.
QString describe(const Record &r)
{
    QByteArray b = r.bytes;
    while (b.size() > 1 && b.endsWith('\0'))
        b.chop(1);
    return QStringLiteral("%1 %2").arg(r.kind == Kind::Feature ? "F" : "O", QString::fromLatin1(b.toHex(' ').toUpper()));
}

QStringList described(const DevicePtr &d, int interfaceNumber = -1)
{
    QStringList list;
    for (const Record &r : d->transcript()) {
        if (interfaceNumber >= 0 && r.interfaceNumber != interfaceNumber)
            continue;
        list << (r.bytes.size() == 65 ? describe(r) : QStringLiteral("bad length %1").arg(r.bytes.size()));
    }
    return list;
}

// "date kestro-d1/bin/kestro-d1_5.bin": what a request of the web service asked about.
QString asked(const QuorTest::FakeWebService::Request &request)
{
    const QString pn = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue("pn", QUrl::FullyDecoded);
    return (request.path() == "/v1/file/last-modified" ? "date " : "file ") + pn.mid(QStringLiteral("release/").size());
}

void poll(DDManager *m)
{
    QMetaObject::invokeMethod(m, "onTimerOut");
}

// Pairing events seen on the bus.
struct Pairings
{
    QObject context;
    QList<QVariantList> seen;
    Pairings()
    {
        QuorBroadcast::instance()->subscribe(CUSTOM_EVENT_DONGLE_CONNECTED, &context,
                                             [this](QVariantList v) { seen << v; });
    }
};

} // namespace

class TestDongles : public QObject
{
    Q_OBJECT

    QObject busOwner;
    QuorTest::FakeWebService service;
    std::deque<Dongle> records;   // the window's records: stable addresses

    // A plugged and opened dongle record.
    Dongle *open(const DevicePtr &sim, const QString &name)
    {
        plug(sim);
        records.emplace_back();
        Dongle &d = records.back();
        d.name = name;
        d.vid = Product::VendorId;
        d.pid = HidLink::pidText(sim->productId() >> 8, sim->productId() & 0xFF);
        d.firmwareKind = 5;
        HidLink::openDongle(d);
        return &d;
    }

    static DevicePtr unpaired(unsigned short pid, unsigned short pairedPid, int pairing = 0)
    {
        ProductInfo info;
        info.pairedPid = pairedPid;
        DevicePtr d = dongle(pid, DongleVersion{}, info);
        ProductStatus status;
        status.pid = pairedPid;
        status.pairing = pairing;
        d->modelAs<DongleModel>().status.set(status);
        return d;
    }

    // Waits until every report queued before now has reached the dongle.
    static void settle(const DevicePtr &d, int polls)
    {
        QTRY_COMPARE(described(d).count(StatusPoll), polls);
    }

private slots:
    void initTestCase()
    {
        QuorBroadcast::create(&busOwner);
        DDManager::pollIntervalMs = 60000;   // polls are triggered by hand unless a test shortens it
        DDManager::binCheckDelayMs = 60000;
        DDManager::infoTimeoutMs = 200;
        networkManager = new QNetworkAccessManager(this);
        // The program's disk worker, once started, stays until the end:
        // started here, before any test counts the threads.
        DiskWorker::instance()->run([] {});
        QVERIFY(QTest::qWaitFor([] { return DiskWorker::instance()->pending() == 0; }, 30000));
        QuorTest::setServiceRoot(service.root());
        // The network's own threads start with the first request and stay:
        // started here, they do not count in the tests of thread numbers.
        QNetworkReply *warmUp = networkManager->get(QNetworkRequest(QUrl(service.root() + "v1/file/last-modified")));
        QTRY_VERIFY(warmUp->isFinished());
        warmUp->deleteLater();
    }

    void init()
    {
        reset();
        handleMap.clear();
    }

    void cleanup()
    {
        DDManager::pollIntervalMs = 60000;
        isSuspended = false;
        reset();
        QTest::qWait(30);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
        records.clear();
        service.requests.clear();
        service.handler = nullptr;
    }

    // Open dongles at start get a manager each, in list order; a closed one
    // none; a later arrival its own; an unplugged report changes nothing.
    void managersFollowTheDongles()
    {
        const DevicePtr s1 = unpaired(0x0D01, 0x0201), s2 = unpaired(0x0D02, 0x0202), s3 = unpaired(0x0D03, 0x0203);
        Dongle *d1 = open(s1, "kestro-d1");
        records.emplace_back();
        Dongle *absent = &records.back();
        absent->name = "kestro-d9";
        absent->pid = "0D09";
        Dongle *d2 = open(s2, "kestro-d2");

        const int threadsBefore = threadCount();
        {
            DongleSet set(nullptr);
            QList<Dongle *> list{d1, absent, d2};
            set.setDongleList(list);
            QCOMPARE(set.dongleManagers().size(), 2);
            QCOMPARE(set.dongleManagers().at(0)->currentDongle(), d1);
            QCOMPARE(set.dongleManagers().at(1)->currentDongle(), d2);
            // Each took its dongle over with one information query.
            QCOMPARE(described(s1), QStringList{InfoQuery});
            QCOMPARE(described(s2), QStringList{InfoQuery});
            QCOMPARE(d1->device.pid, QStringLiteral("0201"));

            Dongle *d3 = open(s3, "kestro-d3");
            set.updateDongle(absent);
            QCOMPARE(set.dongleManagers().size(), 2);
            set.updateDongle(d3);
            QCOMPARE(set.dongleManagers().size(), 3);
            QCOMPARE(set.dongleManagers().at(2)->currentDongle(), d3);

            for (DDManager *m : set.dongleManagers())
                poll(m);
            settle(s1, 1);
            settle(s2, 1);
            settle(s3, 1);
            QCOMPARE(described(s3), QStringList({InfoQuery, StatusPoll}));

            // A rebuild releases every manager and starts anew.
            QList<Dongle *> again{d2};
            const DDManager *before = set.dongleManagers().at(1);
            QuorTest::LogCapture log;
            set.setDongleList(again);
            QCOMPARE(set.dongleManagers().size(), 1);
            QVERIFY(set.dongleManagers().first() != before);
            QCOMPARE(log.count("DDManager \"kestro-d1\" 删除成功"), 1);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(threadCount(), threadsBefore);
    }

    // Polls every interval until the paired device reports state 3: then one
    // information query, 30005 and silence.
    void pollsUntilThePairedDeviceConnects()
    {
        const DevicePtr s = unpaired(0x0D01, 0x0202, 2);
        Dongle *d = open(s, "kestro-d1");
        DDManager::pollIntervalMs = 40;
        DongleSet set(nullptr);
        QList<Dongle *> list{d};
        set.setDongleList(list);
        DDManager *m = set.dongleManagers().first();
        QTRY_VERIFY(described(s).count(StatusPoll) >= 3);
        Pairings pairings;
        QVERIFY(pairings.seen.isEmpty());

        ProductStatus connected;
        connected.pid = 0x0202;
        connected.pairing = 3;
        s->modelAs<DongleModel>().status.set(connected);
        QTRY_COMPARE(pairings.seen.size(), 1);
        QCOMPARE(pairings.seen.first(), QVariantList({"0D01", "0202"}));
        QVERIFY(!m->isPolling());
        QVERIFY(!m->currentWorker());

        QStringList sent = described(s);
        // The last poll was answered with state 3 and followed by one query.
        QCOMPARE(sent.mid(sent.size() - 2), QStringList({StatusPoll, InfoQuery}));
        QTest::qWait(150);
        QCOMPARE(described(s), sent);
        QCOMPARE(pairings.seen.size(), 1);
    }

    // State 3 for a product id other than the paired one counts only when
    // one information query confirms it.
    void stateForAnotherDevice_data()
    {
        QTest::addColumn<int>("infoPid");
        QTest::addColumn<bool>("paired");
        QTest::newRow("confirmed") << 0x0303 << true;
        QTest::newRow("not confirmed") << 0x0202 << false;
    }
    void stateForAnotherDevice()
    {
        QFETCH(int, infoPid);
        QFETCH(bool, paired);
        const DevicePtr s = unpaired(0x0D01, 0x0202);
        Dongle *d = open(s, "kestro-d1");
        DongleSet set(nullptr);
        QList<Dongle *> list{d};
        set.setDongleList(list);
        DDManager *m = set.dongleManagers().first();
        QCOMPARE(d->device.pid, QStringLiteral("0202"));

        Pairings pairings;
        ProductInfo info;
        info.pairedPid = infoPid;
        s->modelAs<DongleModel>().info.set(info);
        ProductStatus other;
        other.pid = 0x0303;
        other.pairing = 3;
        s->modelAs<DongleModel>().status.set(other);
        clearTranscript();
        poll(m);
        const QStringList expected = paired ? QStringList({StatusPoll, InfoQuery, InfoQuery})
                                            : QStringList({StatusPoll, InfoQuery});
        QTRY_COMPARE(described(s), expected);
        QTest::qWait(30);
        QCOMPARE(described(s), expected);
        QCOMPARE(pairings.seen.size(), paired ? 1 : 0);
        if (paired)
            QCOMPARE(pairings.seen.first(), QVariantList({"0D01", "0303"}));
        QCOMPARE(m->isPolling(), !paired);
        QCOMPARE(d->device.pid, QString("%1").arg(infoPid, 4, 16, QLatin1Char('0')));
    }

    void informationReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("hasBT");
        const QString tail = QStringLiteral(" 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
        // bytes 0..20, then 21..38 zeros, then 39, 40
        const QString head = QStringLiteral("83 03 8F 0A 02 05 00 00 00 00 00 00 00 00 00 00 00 01 02 00 03");
        QTest::newRow("paired pid from bytes 39, 40") << head + tail + " AB 0C" << 41 << "0CAB" << "2.0a" << false;
        QTest::newRow("bluetooth keyboard, kind 5") << head + tail + " 40 01" << 64 << "0140" << "2.0a" << true;
        QTest::newRow("bluetooth keyboard, kind 4")
            << QString(head).replace(15, 2, "04") + tail + " 50 01" << 64 << "0150" << "2.0a" << false;
        QTest::newRow("40 bytes: unchanged") << head + tail + " AB 0C" << 40 << "9999" << "" << false;
        QTest::newRow("other reply: unchanged") << "83 07 E3" + head.mid(8) + tail + " AB 0C" << 64 << "9999" << ""
                                                << false;
    }
    void informationReply()
    {
        QFETCH(QString, reply);
        QFETCH(int, length);
        QFETCH(QString, pid);
        QFETCH(QString, version);
        QFETCH(bool, hasBT);
        Device device;
        device.pid = "9999";
        const QByteArray r = bytes(reply, 64);
        const bool applied = DDManager::applyInfoReply(device, reinterpret_cast<const unsigned char *>(r.constData()), length);
        QCOMPARE(applied, !version.isEmpty());
        QCOMPARE(device.pid, pid);
        QCOMPARE(device.version, version);
        QCOMPARE(device.hasBT, hasBT);
        if (applied) {
            QCOMPARE(device.vid, Product::VendorId);
            QCOMPARE(device.edition1, 1);
            QCOMPARE(device.edition2, 2);
            QCOMPARE(device.layoutVariant, 3);
        } else {
            QCOMPARE(device.firmwareKind, 0);
            QVERIFY(device.vid.isEmpty());
        }
    }

    // Unplugged, the dongle keeps its manager, whose poll sends nothing; back
    // again, the same manager takes it over with a new query and worker.
    void unpluggedDongleComesBack()
    {
        const DevicePtr s = unpaired(0x0D01, 0x0202);
        Dongle *d = open(s, "kestro-d1");
        DongleSet set(nullptr);
        QList<Dongle *> list{d};
        set.setDongleList(list);
        DDManager *m = set.dongleManagers().first();
        poll(m);
        settle(s, 1);
        DataThread *firstWorker = m->currentWorker();

        unplug(s);
        d->opened = false;
        handleMap.closeHandles(d->name);
        handleMap.erase(d->name);
        set.updateDongle(d);
        poll(m);
        poll(m);
        QTest::qWait(30);
        QCOMPARE(set.dongleManagers().size(), 1);
        QVERIFY(m->isPolling());

        plug(s);
        clearTranscript();
        HidLink::openDongle(*d);
        QVERIFY(d->opened);
        set.updateDongle(d);
        QCOMPARE(set.dongleManagers(), QList<DDManager *>{m});
        QVERIFY(m->currentWorker() && m->currentWorker() != firstWorker);
        QVERIFY(m->isPolling());
        poll(m);
        settle(s, 1);
        // Nothing of the unplugged polls was kept for later.
        QCOMPARE(described(s), QStringList({InfoQuery, StatusPoll}));
    }

    // 20005 sends the bootloader request on the dongle's second handle.
    void bootloaderRequest_data()
    {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<bool>("secondHandle");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("its pid") << "0D01" << true << QStringList{BootRequest};
        QTest::newRow("other pid") << "0D07" << true << QStringList{};
        QTest::newRow("empty pid") << "" << true << QStringList{};
        QTest::newRow("no second handle") << "0D01" << false << QStringList{};
    }
    void bootloaderRequest()
    {
        QFETCH(QString, pid);
        QFETCH(bool, secondHandle);
        QFETCH(QStringList, expected);
        const DevicePtr s = unpaired(0x0D01, 0x0202);
        Dongle *d = open(s, "kestro-d1");
        DongleSet set(nullptr);
        QList<Dongle *> list{d};
        set.setDongleList(list);
        const hid_device *second = handleMap.find(d->name)->second;
        if (!secondHandle)
            handleMap.setSecond(d->name, nullptr);
        const auto entry = handleMap.find(d->name);
        clearTranscript();
        QuorTest::LogCapture log;
        QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_OPEN_BOOT, QVariant(pid));
        QCOMPARE(log.count(QStringLiteral("收到广播：CUSTOM_EVENT_OPEN_BOOT \"%1\"").arg(pid)), 1);
        QTest::qWait(20);
        QCOMPARE(described(s, HidLink::SecondInterface), expected);
        QCOMPARE(described(s).size(), expected.size());
        QCOMPARE(handleMap.find(d->name), entry);
        if (!secondHandle)
            handleMap.closeHandle(const_cast<hid_device *>(second));
    }

    // A paused or stopped worker is replaced at the next poll; the new one
    // sends what the old one held back, then the poll.
    void workerReplacement_data()
    {
        QTest::addColumn<bool>("pause");
        QTest::newRow("paused") << true;
        QTest::newRow("stopped") << false;
    }
    void workerReplacement()
    {
        QFETCH(bool, pause);
        const DevicePtr s = unpaired(0x0D01, 0x0202);
        Dongle *d = open(s, "kestro-d1");
        const int threadsBefore = threadCount();
        {
            DongleSet set(nullptr);
            QList<Dongle *> list{d};
            set.setDongleList(list);
            DDManager *m = set.dongleManagers().first();
            for (int round = 0; round < 3; ++round) {
                DataThread *old = m->currentWorker();
                if (pause) {
                    old->pause();
                    QTRY_COMPARE(old->state(), 2);
                } else {
                    old->stop();
                }
                const unsigned char held[65] = {0x00, 0x03, 0x7A, quint8(round)};
                old->queueReport(held, ReportItem::Output, false);
                clearTranscript();
                poll(m);
                QVERIFY(m->currentWorker() != old);
                QTRY_COMPARE(described(s), QStringList({QStringLiteral("O 00 03 7A 0%1").arg(round), StatusPoll})
                                               .replaceInStrings(" 7A 00", " 7A"));
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(threadCount(), threadsBefore);
    }

    // Taking a dongle over brings its firmware image and driver in step with
    // the web service; a while later a newer image in the data folder is
    // offered as a dongle's.
    void resourcesAndFirmwareCheck()
    {
        service.handler = [](const QuorTest::FakeWebService::Request &) {
            return QuorTest::FakeWebService::Reply(200, "No such file");
        };
        const DevicePtr s = unpaired(0x0D01, 0x0202);
        Dongle *d = open(s, "kestro-d1");
        d->version = QStringLiteral("1.00");
        QDir().mkpath(dataPath + "/bin");
        QByteArray image(400, '\0');
        image[282] = char(0x05);   // minor
        image[283] = char(0x01);   // major
        QVERIFY(QuorTest::placeFile(dataPath + "/bin/kestro-d1_5.bin", image));
        QList<QVariantList> offers;
        QObject context;
        QuorBroadcast::instance()->subscribe(CUSTOM_EVENT_DEVICE_BIN_DATA, &context,
                                             [&](QVariantList v) { offers << v; });
        DDManager::binCheckDelayMs = 20;
        DongleSet set(nullptr);
        QList<Dongle *> list{d};
        QuorTest::LogCapture log;
        set.setDongleList(list);
        DDManager::binCheckDelayMs = 60000;
        // Each sync says where it starts, the firmware's first.
        QTRY_COMPARE(log.count("initDongleBin kestro-d1"), 1);
        QCOMPARE(log.count("initDeviceDriver kestro-d1"), 1);
        QVERIFY(log.inOrder({"setDongleList", "initDongleBin kestro-d1", "initDeviceDriver kestro-d1"}));
        QStringList requests;
        QTRY_COMPARE(service.requests.size(), 2);
        for (const auto &r : service.requests)
            requests << asked(r);
        QCOMPARE(requests, QStringList({"date kestro-d1/bin/kestro-d1_5.bin", "date kestro-d1/driver/kestro-d1.zip"}));
        QTRY_COMPARE(offers.size(), 1);
        QCOMPARE(offers.first(), QVariantList({false, "0D01", 400, image}));
    }

    // Released while the web service answers: the manager's remaining
    // resource checks are dropped, its worker and poll stop, and no thread
    // is left behind.
    void releasedWhileTheServiceAnswers()
    {
        const DevicePtr s = unpaired(0x0D01, 0x0202);
        Dongle *d = open(s, "kestro-d1");
        service.handler = [](const QuorTest::FakeWebService::Request &) {
            QuorTest::FakeWebService::Reply reply(200, "No such file");
            reply.delayMs = 100;
            return reply;
        };
        const int threadsBefore = threadCount();
        DongleSet set(nullptr);
        QPointer<DDManager> first;
        QList<Dongle *> none;
        QTimer::singleShot(30, &set, [&] {
            first = set.dongleManagers().value(0);
            set.setDongleList(none);
        });
        QList<Dongle *> list{d};
        set.setDongleList(list);
        // Released while its first date query was out: nothing more is asked.
        QTRY_VERIFY(set.dongleManagers().isEmpty());
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);
        QVERIFY(service.requests.size() <= 1);
        if (first) {
            QVERIFY(!first->currentWorker());
            QVERIFY(!first->isPolling());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(threadCount(), threadsBefore);
        QCOMPARE(described(s), QStringList{InfoQuery});
    }

    // A rebuild while a take-over waits for the web service ends the older
    // rebuild: every dongle ends up with one manager.
    void rebuiltWhileTheServiceAnswers()
    {
        const DevicePtr s1 = unpaired(0x0D01, 0x0201), s2 = unpaired(0x0D02, 0x0202);
        Dongle *d1 = open(s1, "kestro-d1");
        Dongle *d2 = open(s2, "kestro-d2");
        service.handler = [](const QuorTest::FakeWebService::Request &) {
            QuorTest::FakeWebService::Reply reply(200, "No such file");
            reply.delayMs = 60;
            return reply;
        };
        const int threadsBefore = threadCount();
        {
            DongleSet set(nullptr);
            QList<Dongle *> later{d2};
            QTimer::singleShot(20, &set, [&] { set.setDongleList(later); });
            QList<Dongle *> list{d1, d2};
            set.setDongleList(list);
            QTRY_COMPARE(set.dongleManagers().size(), 1);
            QTest::qWait(300);
            QCOMPARE(set.dongleManagers().size(), 1);
            QCOMPARE(set.dongleManagers().first()->currentDongle(), d2);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(threadCount(), threadsBefore);
    }
};

QUOR_TEST_MAIN(TestDongles)
#include "tst_dongles.moc"
