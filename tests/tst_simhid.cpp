// The simulated HID devices behave like hidapi on hidraw where the program
// relies on it: enumeration, read time-outs and blocking modes, unplugging,
// and the transcript of what a device received.

#include "quortest.h"
#include "speedlimit.h"

#include "simhid.h"
#include "simmodels.h"

#include <QElapsedTimer>

#include <thread>

using namespace SimHid;

class TestSimHid : public QObject
{
    Q_OBJECT

    hid_device *openInterface(const DevicePtr &device, int number)
    {
        return hid_open_path(device->path(number).constData());
    }

private slots:
    void init() { reset(); }

    void cleanup() { QVERIFY2(misuse().isEmpty(), qPrintable(misuse().join('\n'))); }

    void enumeratesEveryCollectionUnderOnePath()
    {
        const DevicePtr kb = keyboard(0x0140);
        const DevicePtr other = mouse(0x0200);
        plug(kb);
        plug(other);

        hid_device_info *list = hid_enumerate(makerVendorId(), 0x0140);
        QList<QPair<int, QByteArray>> seen;
        for (hid_device_info *i = list; i; i = i->next) {
            QCOMPARE(i->product_id, 0x0140);
            seen.append({i->interface_number, QByteArray(i->path)});
        }
        hid_free_enumeration(list);
        // Interface 0 has two collections, listed twice under the same node.
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen.at(0).first, 0);
        QCOMPARE(seen.at(1).first, 0);
        QCOMPARE(seen.at(0).second, seen.at(1).second);
        QCOMPARE(seen.at(3).first, 2);
        QVERIFY(seen.at(0).second != seen.at(3).second);

        unplug(kb);
        QVERIFY(hid_enumerate(makerVendorId(), 0x0140) == nullptr);
    }

    void readsHonourTimeoutsAndBlockingMode()
    {
        const DevicePtr kb = keyboard(0x0140);
        plug(kb);
        hid_device *h = openInterface(kb, 2);
        QVERIFY(h);
        unsigned char buf[65];

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(hid_read_timeout(h, buf, sizeof buf, 60), 0);
        QVERIFY(clock.elapsed() >= 55);

        QCOMPARE(hid_set_nonblocking(h, 1), 0);
        QCOMPARE(hid_read(h, buf, sizeof buf), 0);

        // A report due later is not seen early, and is read once it is due.
        kb->send(2, bytes("83 09"), 40);
        QCOMPARE(hid_read_timeout(h, buf, sizeof buf, 5), 0);
        QuorTest::SpeedClock reading;
        // Read when due, long before the time-out: a stalled machine may
        // stop this process for a while, never for seconds.
        QCOMPARE(hid_read_timeout(h, buf, sizeof buf, int(QuorTest::speedLimitMs(20000))), 65);
        QVERIFY2(reading.within(5000), qPrintable(reading.describe()));
        QCOMPARE(buf[0], 0x83);

        // Blocking hid_read waits for the report.
        QCOMPARE(hid_set_nonblocking(h, 0), 0);
        kb->send(2, bytes("83 0A"), 30);
        QCOMPARE(hid_read(h, buf, sizeof buf), 65);
        QCOMPARE(buf[1], 0x0A);
        hid_close(h);
    }

    void unplugFailsHandlesAndWakesReaders()
    {
        const DevicePtr kb = keyboard(0x0140);
        plug(kb);
        hid_device *h = openInterface(kb, 2);
        int result = 1;
        std::thread reader([&] {
            unsigned char buf[65];
            result = hid_read_timeout(h, buf, sizeof buf, -1);
        });
        QTest::qWait(30);
        unplug(kb);
        reader.join();
        QCOMPARE(result, -1);
        const unsigned char report[65] = {0x00, 0x03};
        QCOMPARE(hid_write(h, report, 65), -1);
        QVERIFY(hid_error(h) != nullptr);
        QVERIFY(!handleInfo(h).alive);

        // Plugged in again, the old handle stays dead; a new one works.
        plug(kb);
        QCOMPARE(hid_write(h, report, 65), -1);
        hid_device *fresh = openInterface(kb, 2);
        QCOMPARE(hid_write(fresh, report, 65), 65);
        hid_close(h);
        hid_close(fresh);
    }

    void misuseIsRecordedNotFatal()
    {
        const DevicePtr kb = keyboard(0x0140);
        plug(kb);
        hid_device *h = openInterface(kb, 0);
        hid_close(h);
        unsigned char buf[65] = {};
        QCOMPARE(hid_read_timeout(h, buf, sizeof buf, 0), -1);
        hid_close(h);
        QCOMPARE(misuse().size(), 2);
        reset(); // so that cleanup() sees none
    }

    void modelAnswersAndTranscriptRecords()
    {
        ProductInfo info;
        info.major = 2;
        info.minor = 0x13;
        info.firmwareKind = 7;
        const DevicePtr kb = keyboard(0x0140, info);
        plug(kb);
        hid_device *first = openInterface(kb, 0);
        hid_device *second = openInterface(kb, 2);
        const QByteArray query = bytes("00 03 03 8F");
        const QByteArray feature = bytes("02 07");
        QCOMPARE(hid_send_feature_report(first, reinterpret_cast<const uchar *>(feature.constData()), 65), 65);
        QCOMPARE(hid_write(second, reinterpret_cast<const uchar *>(query.constData()), 65), 65);

        unsigned char buf[65] = {};
        QCOMPARE(hid_read_timeout(second, buf, sizeof buf, 100), 65);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), 65), ProductModel::infoReply(info));
        // Nothing answered on the first handle.
        QCOMPARE(hid_read_timeout(first, buf, sizeof buf, 0), 0);

        const QList<Record> t = kb->transcript();
        QCOMPARE(t.size(), 2);
        QCOMPARE(t.at(0).kind, Kind::Feature);
        QCOMPARE(t.at(0).handle, first);
        QCOMPARE(t.at(0).bytes, feature);
        QCOMPARE(t.at(1).kind, Kind::Output);
        QCOMPARE(t.at(1).interfaceNumber, 2);
        QCOMPARE(t.at(1).bytes, query);

        // A scripted answer replaces the model's once; a silent device answers nothing.
        kb->replyOnce(bytes("00 03 03 8F", 4), bytes("83 03 8F 99"));
        hid_write(second, reinterpret_cast<const uchar *>(query.constData()), 65);
        QCOMPARE(hid_read_timeout(second, buf, sizeof buf, 100), 65);
        QCOMPARE(buf[3], 0x99);
        kb->setSilent(true);
        hid_write(second, reinterpret_cast<const uchar *>(query.constData()), 65);
        QCOMPARE(hid_read_timeout(second, buf, sizeof buf, 20), 0);
        QCOMPARE(kb->transcript().size(), 4);
        hid_close(first);
        hid_close(second);
    }

    // The products of the simulated-devices application: a keyboard's second
    // number is its edition, which its information reply carries; a mouse
    // takes none.
    void productsOfKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("edition2");   // -1: no product
        QTest::newRow("keyboard") << "keyboard" << 0 << 0;
        QTest::newRow("keyboard of edition 3") << "keyboard" << 3 << 3;
        QTest::newRow("mouse") << "mouse" << 0 << 0;
        QTest::newRow("mouse with a second number") << "mouse" << 2 << -1;
    }

    void productsOfKind()
    {
        QFETCH(QString, kind);
        QFETCH(int, second);
        QFETCH(int, edition2);
        const DevicePtr device = productOfKind(kind, 0x0140, (unsigned short)second);
        QCOMPARE(bool(device), edition2 >= 0);
        if (!device)
            return;
        plug(device);
        hid_device *h = openInterface(device, 2);
        const QByteArray query = bytes("00 03 03 8F");
        QCOMPARE(hid_write(h, reinterpret_cast<const uchar *>(query.constData()), 65), 65);
        unsigned char buf[65] = {};
        QCOMPARE(hid_read_timeout(h, buf, sizeof buf, 100), 65);
        ProductInfo expected;
        expected.edition2 = edition2;
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), 65), ProductModel::infoReply(expected));
        hid_close(h);
    }

    // A mouse with on-board memory echoes each write report with its answer
    // in byte 7; page 0 begins an image anew, also without a start command.
    // A dongle whose mouse is connected answers for it; without one, nothing.
    void onboardWriteAnswers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("answers");
        QTest::newRow("mouse") << 0 << true;
        QTest::newRow("dongle with its mouse connected") << 1 << true;
        QTest::newRow("dongle without a device") << 2 << false;
    }

    void onboardWriteAnswers()
    {
        QFETCH(int, kind);
        QFETCH(bool, answers);
        const DevicePtr device = kind == 0   ? onboardDevice(true, 0x0210)
                                 : kind == 1 ? pairedDongle(0x0D01, 0x0210)
                                             : dongle(0x0D01);
        plug(device);
        hid_device *handle = openInterface(device, 2);
        QVERIFY(handle);
        // The current profile's image (no start), broken off after page 1 and
        // written again whole, then the report that no macros follow.
        const QList<std::pair<QString, int>> steps = {
            {"00 03 05 81 03 00", 0x68}, {"00 03 05 81 03 01", 0x68}, {"00 03 05 81 03 00", 0x68},
            {"00 03 05 81 03 01", 0x68}, {"00 03 05 81 03 02", 0x68}, {"00 03 05 81 03 03", 0x18},
            {"00 03 05 82", 0x28}};
        for (const auto &step : steps) {
            QByteArray report = bytes(step.first);
            report[9] = char(0x5A); // image bytes come back as they went
            QCOMPARE(hid_write(handle, reinterpret_cast<const uchar *>(report.constData()), 65), 65);
            unsigned char buf[65] = {};
            const int n = hid_read_timeout(handle, buf, sizeof buf, answers ? 1000 : 50);
            if (!answers) {
                QCOMPARE(n, 0);
                continue;
            }
            QByteArray expected = report.mid(1);
            expected[0] = char(0x83);
            expected[7] = char(step.second);
            QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), n).toHex(' '), expected.toHex(' '));
        }
        hid_close(handle);
    }
};

QUOR_TEST_MAIN(TestSimHid)
#include "tst_simhid.moc"
