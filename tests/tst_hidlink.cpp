// Opening products into the handle map, the lookups of hot-plug handling,
// the queries asked of a just-opened product, and closing shared handles,
// all against simulated devices.

#include "quortest.h"

#include "simtest.h"

#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/product.h"
#include "thread/datathread.h"

#include "simhid.h"
#include "simmodels.h"

#include <QElapsedTimer>

#include <thread>

using namespace SimHid;

namespace {

// Short waits for replies that never come; answered queries return at once.
constexpr int NoReplyMs = 40;
constexpr int ReplyMs = 1000;

// Builds the record the openers take. It starts closed and with model 1, which the edition tests
// rely on to see whether a query changed the model.
Device record(const QString &name, unsigned short pid, int type = DeviceType::Keyboard)
{
    Device d;
    d.name = name;
    d.vid = Product::VendorId;
    // Product ids are compared as text, so the form matters: four digits, zero-filled, upper case.
    // 0x0140 gives "0140", and 0x0A01 gives "0a01" first and "0A01" after toUpper.
    d.pid = QStringLiteral("%1").arg(pid, 4, 16, QLatin1Char('0')).toUpper();
    d.type = type;
    d.model = 1;
    return d;
}

// The dongle counterpart of record(), with the product id written in the same form, so findDongle
// can match it against a string such as "0A02".
Dongle dongleRecord(const QString &name, unsigned short pid)
{
    Dongle d;
    d.name = name;
    d.vid = Product::VendorId;
    d.pid = QStringLiteral("%1").arg(pid, 4, 16, QLatin1Char('0')).toUpper();
    return d;
}

} // namespace

// Each test plugs simulated devices, opens them through HidLink under a record's name, then checks
// three things against each other: the record's fields, the entry in handleMap and what the
// simulation saw. The map and the simulation are global state, so init and cleanup reset them
// around each data row, not just around each test function.
class TestHidLink : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        handleMap.clear();
    }

    // Qt Test runs this also after a failed check, which merely returns from the test function.
    // Tests may therefore end with handles still open in the map.
    void cleanup()
    {
        QuorTest::closeAndCheckHandles();
    }

    // --- lookups -----------------------------------------------------------

    void containsDeviceMatchesPidOrName()
    {
        // The listed device has both fields, while the probes below fill in one each. A match on
        // either is enough, and the field left empty must not spoil it.
        Device a;
        a.name = QStringLiteral("kestro-q140");
        a.pid = QStringLiteral("0140");
        const QList<Device> list{a};
        Device byPid;
        byPid.pid = QStringLiteral("0140");
        Device byName;
        byName.name = QStringLiteral("kestro-q140");
        Device neither;
        neither.name = QStringLiteral("kestro-q150");
        neither.pid = QStringLiteral("0150");
        QVERIFY(containsDevice(list, byPid));
        QVERIFY(containsDevice(list, byName));
        QVERIFY(!containsDevice(list, neither));
    }

    // A hit returns the pointer held in the list. A miss returns the address of the caller's own
    // fallback, so the result can be dereferenced without a null check in both cases.
    void findDongleFallsBackToEmptyRecord()
    {
        Dongle a = dongleRecord(QStringLiteral("dongle-a"), 0x0A01);
        Dongle b = dongleRecord(QStringLiteral("dongle-b"), 0x0A02);
        const QList<Dongle *> list{&a, &b};
        // The fallback starts with a name and an id on purpose: the emptiness check below then
        // proves that findDongle wiped it rather than handing back old contents.
        Dongle fallback = dongleRecord(QStringLiteral("stale"), 0x0A09);

        QCOMPARE(HidLink::findDongle(list, QStringLiteral("0A02"), fallback), &b);
        Dongle *none = HidLink::findDongle(list, QStringLiteral("0A03"), fallback);
        QCOMPARE(none, &fallback);
        QVERIFY(none->pid.isEmpty() && none->name.isEmpty());
        QCOMPARE(list.size(), 2);
    }

    // --- opening -----------------------------------------------------------

    void openersOpenBothHandles_data()
    {
        // The two openers differ in the mode they leave the handles in: openDevice sets them
        // non-blocking, openDongle leaves them blocking.
        QTest::addColumn<bool>("isDongle");
        QTest::addColumn<bool>("nonBlocking");
        QTest::newRow("wired device, non-blocking") << false << true;
        QTest::newRow("dongle, blocking") << true << false;
    }

    void openersOpenBothHandles()
    {
        QFETCH(bool, isDongle);
        QFETCH(bool, nonBlocking);
        plug(isDongle ? dongle(0x0140) : keyboard(0x0140));
        Device d = record(QStringLiteral("kestro-q140"), 0x0140);
        // The dongle record borrows the device's name, so the single map lookup by d.name below
        // serves both rows.
        Dongle g = dongleRecord(d.name, 0x0140);

        const HidLink::OpenResult result = isDongle ? HidLink::openDongle(g) : HidLink::openDevice(d);
        QCOMPARE(result, HidLink::OpenResult::Opened);
        QVERIFY(isDongle ? g.opened : d.opened);
        const auto handles = handleMap.find(d.name);
        // Three conditions in one: the entry exists, and neither of its two handles is null.
        QVERIFY(handles && handles->first && handles->second);
        const HandleInfo first = handleInfo(handles->first);
        const HandleInfo second = handleInfo(handles->second);
        // The order within the pair is fixed: first belongs to interface 0, second to interface 2.
        // The queries further down go out on second, so swapping them would send reports to the
        // wrong interface.
        QCOMPARE(first.interfaceNumber, 0);
        QCOMPARE(second.interfaceNumber, 2);
        QCOMPARE(first.nonBlocking, nonBlocking);
        QCOMPARE(second.nonBlocking, nonBlocking);
        // Interface 0 is listed once per collection but opened once.
        QCOMPARE(openHandleCount(), 2);
    }

    // Failed means the product was found but its pair of handles could not be completed, and the
    // opened flag is reset. NotPresent means there was nothing to try, and the flag is left alone.
    void openDeviceFailures_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("openedAfter");
        const int failed = int(HidLink::OpenResult::Failed);
        const int absent = int(HidLink::OpenResult::NotPresent);
        QTest::newRow("no interface 0") << "noFirst" << failed << false;
        QTest::newRow("interface 2 will not open") << "secondFails" << failed << false;
        QTest::newRow("not plugged in") << "unplugged" << absent << true;
        // The keyboard is plugged in for this row. hid_enumerate treats product id 0 as a
        // wildcard, so an empty id has to be turned down instead of matching whatever is there.
        QTest::newRow("no product id") << "noPid" << absent << true;
    }

    void openDeviceFailures()
    {
        QFETCH(QString, situation);
        QFETCH(int, result);
        QFETCH(bool, openedAfter);

        DevicePtr device = keyboard(0x0140);
        // The same product id with interfaces 1 and 2 alone: the device is enumerated, yet there
        // is nothing to open for the first handle.
        if (situation == "noFirst") {
            device = std::make_shared<SimHid::SimDevice>(makerVendorId(), 0x0140,
                                                      QList<Interface>{Interface{1}, Interface{2}},
                                                      std::make_shared<ProductModel>());
        }
        // Interface 0 can still be opened here, so a handle obtained for it must be given back
        // when interface 2 fails. The open handle count at the end checks that.
        if (situation == "secondFails")
            device->setOpenFails(2, true);
        if (situation != "unplugged")
            plug(device);

        Device d = record(QStringLiteral("kestro-q140"), 0x0140);
        if (situation == "noPid")
            d.pid.clear();
        d.opened = true; // left as it was only when nothing was enumerated
        QCOMPARE(int(HidLink::openDevice(d)), result);
        QCOMPARE(d.opened, openedAfter);
        // The entry exists with no handles, and whatever was opened was closed.
        QCOMPARE(handleMap.find(d.name).value_or(HidHandles{}), HidHandles{});
        // The comparison above yields an empty pair for a missing entry too, so the entry's
        // existence needs a check of its own.
        QVERIFY(handleMap.contains(d.name));
        QCOMPARE(openHandleCount(), 0);
    }

    void openDeviceInterface_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("interfaceNumber");
        QTest::newRow("headset takes interface 4") << int(DeviceType::Handset) << 4;
        QTest::newRow("keyboard takes interface 2") << int(DeviceType::Keyboard) << 2;
    }

    // Opening by interface fills just the second slot, and the record's type picks the interface
    // number. The first slot stays null, so code that uses it must expect that.
    void openDeviceInterface()
    {
        QFETCH(int, type);
        QFETCH(int, interfaceNumber);
        // A headset also has an interface 2; it is passed over.
        const DevicePtr device = type == DeviceType::Handset ? headset(0x0300) : keyboard(0x0300);
        plug(device);
        Device d = record(QStringLiteral("product"), 0x0300, type);
        d.model = type == DeviceType::Handset ? 11 : 10;

        QCOMPARE(HidLink::openDeviceInterface(d), HidLink::OpenResult::Opened);
        QVERIFY(d.opened);
        const auto handles = handleMap.find(d.name);
        QVERIFY(handles && !handles->first);
        QCOMPARE(handleInfo(handles->second).interfaceNumber, interfaceNumber);
        QVERIFY(handleInfo(handles->second).nonBlocking);
        QCOMPARE(openHandleCount(), 1);

        // Not openable any more: the second handle is cleared, the flag too.
        unplug(device);
        // The flag in d is still true from the first opening, and closing through the map does not
        // touch the record. The failed attempt below therefore has to reset it itself.
        handleMap.closeHandles(d.name);
        plug(device);
        device->setOpenFails(interfaceNumber, true);
        QCOMPARE(HidLink::openDeviceInterface(d), HidLink::OpenResult::Failed);
        QVERIFY(!d.opened);
        QCOMPARE(handleMap.find(d.name).value_or(HidHandles{}), HidHandles{});
    }

    // --- queries -----------------------------------------------------------

    void queriesSendExactReports()
    {
        const DevicePtr kb = keyboard(0x0140);
        const DevicePtr dg = dongle(0x0A01);
        const DevicePtr boot = bootloader(BootInfo{0x0140, 1, 0, 0});
        plug(kb);
        plug(dg);
        plug(boot);
        Device d = record(QStringLiteral("kestro-q140"), 0x0140);
        Dongle g = dongleRecord(QStringLiteral("dongle-a"), 0x0A01);
        HidLink::openDevice(d);
        HidLink::openDongle(g);
        // The bootloader has no record and no opener here. getDeviceData takes a bare name and
        // uses the second handle stored under it, so the test opens the path and stores the handle
        // itself.
        hid_device *bootHandle = hid_open_path(boot->path(0).constData());
        handleMap.setSecond(QStringLiteral("boot"), bootHandle);

        QVERIFY(HidLink::readDeviceInfo(d, ReplyMs));
        QVERIFY(HidLink::readDongleVersion(g, ReplyMs));
        QString pid;
        int kind = 0, edition = 0, layout = 0;
        HidLink::getDeviceData(QStringLiteral("boot"), pid, kind, edition, layout, ReplyMs);

        // The handle is compared as well as the bytes: the keyboard and dongle queries must leave
        // through the second handle, not the first. The leading 00 is the report number that
        // hid_write expects in front of the data.
        const struct {
            DevicePtr device;
            hid_device *handle;
            QByteArray bytes;
        } expected[] = {
            {kb, handleMap.find(d.name)->second, bytes("00 03 03 8F")},
            {dg, handleMap.find(g.name)->second, bytes("00 03 03 91")},
            {boot, bootHandle, bytes("00 80 00 08")},
        };
        // One record per device shows that opening sends no report of its own and that an answered
        // query is not repeated.
        for (const auto &e : expected) {
            const QList<Record> t = e.device->transcript();
            QCOMPARE(t.size(), 1);
            QCOMPARE(t.first().kind, Kind::Output);
            QCOMPARE(t.first().handle, e.handle);
            QCOMPARE(t.first().bytes, e.bytes);
        }
    }

    // The two editions and the layout are judged together: they are ignored when all three are
    // zero, and taken as a group once one of them is not. Any FF among them is stored as 0.
    void deviceInfoReplies_data()
    {
        QTest::addColumn<unsigned short>("pid");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("edition1");
        QTest::addColumn<int>("edition2");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("hasBT");
        // Reply bytes at positions 3, 4, 5, 13, 14, 17, 18, 20; the record
        // starts with editions 9, 8 and layout 3.
        auto reply = [](int minor, int major, int kind, int b13, int b14, int e1, int e2, int layout) {
            ProductInfo i;
            i.minor = minor;
            i.major = major;
            i.firmwareKind = kind;
            i.byte13 = b13;
            i.byte14 = b14;
            i.edition1 = e1;
            i.edition2 = e2;
            i.layoutVariant = layout;
            return ProductModel::infoReply(i);
        };
        const unsigned short other = 0x0200;
        const unsigned short q150 = 0x0150;
        // The major number is printed in decimal and the minor as two lower-case hex digits: 1 and
        // 0x05 give "1.05", and in the next row 12 and 0xAB give "12.ab". The editions and layout
        // stay 9, 8 and 3 because the reply carries 0, 0, 0.
        QTest::newRow("kind 0 reads as 2, version 1.05, zero editions kept")
            << other << reply(0x05, 1, 0, 0, 0, 0, 0, 0) << 2 << "1.05" << 9 << 8 << 3 << false;
        QTest::newRow("FF editions and variant read as 0")
            << other << reply(0xAB, 12, 3, 0, 0, 0xFF, 2, 0xFF) << 3 << "12.ab" << 0 << 2 << 0 << false;
        // Variant 1 depends on the bytes at 13 and 14: 0x13 with 6 still stores layout 0, while
        // 0x13 with 7 in the next row stores 1. Edition 2 drops from 8 to 0 here, since edition 1
        // is non-zero and the group is taken.
        QTest::newRow("variant 1 at 13/6 means none")
            << other << reply(0, 1, 3, 0x13, 6, 1, 0, 1) << 3 << "1.00" << 1 << 0 << 0 << false;
        QTest::newRow("variant 1 above 13/6 is UK")
            << other << reply(0, 1, 3, 0x13, 7, 1, 0, 1) << 3 << "1.00" << 1 << 0 << 1 << false;
        // Both editions are zero, but layout 4 is not, so the zeros overwrite 9 and 8. Variant 4
        // is kept although bytes 13 and 14 are zero, so the threshold above does not apply to it.
        QTest::newRow("German") << other << reply(0, 1, 3, 0, 0, 0, 0, 4) << 3 << "1.00" << 0 << 0 << 4 << false;
        // Bluetooth takes both the product id and the firmware kind. The next row sends the same
        // reply from another product and gets false.
        QTest::newRow("Q150 of kind 5 has Bluetooth")
            << q150 << reply(0, 1, 5, 0, 0, 0, 0, 0) << 5 << "1.00" << 9 << 8 << 3 << true;
        QTest::newRow("other product of kind 5 does not")
            << other << reply(0, 1, 5, 0, 0, 0, 0, 0) << 5 << "1.00" << 9 << 8 << 3 << false;
    }

    void deviceInfoReplies()
    {
        QFETCH(unsigned short, pid);
        QFETCH(QByteArray, reply);
        const DevicePtr kb = keyboard(pid);
        kb->replyOnce(bytes("00 03 03 8F", 4), reply);
        plug(kb);
        Device d = record(QStringLiteral("product"), pid);
        // 9, 8 and 3 occur in none of the replies, so a value that was kept can be told from one
        // that was taken.
        d.edition1 = 9;
        d.edition2 = 8;
        d.layoutVariant = 3;
        HidLink::openDevice(d);

        QVERIFY(HidLink::readDeviceInfo(d, ReplyMs));
        QTEST(d.firmwareKind, "kind");
        QTEST(d.version, "version");
        QTEST(d.edition1, "edition1");
        QTEST(d.edition2, "edition2");
        QTEST(d.layoutVariant, "layout");
        QTEST(d.hasBT, "hasBT");
        QCOMPARE(d.name, QStringLiteral("product"));
    }

    // Walks one record through four situations in which it must stay as it was: not opened, no
    // reply, a reply to something else, and handles closed behind its back.
    void deviceInfoWithoutAnswer()
    {
        const DevicePtr kb = keyboard(0x0200);
        plug(kb);
        Device d = record(QStringLiteral("product"), 0x0200);
        d.firmwareKind = 4;
        d.version = QStringLiteral("3.01");

        // Not opened: nothing is sent.
        QVERIFY(!HidLink::readDeviceInfo(d, NoReplyMs));
        QVERIFY(kb->transcript().isEmpty());

        HidLink::openDevice(d);
        kb->setSilent(true);
        QVERIFY(!HidLink::readDeviceInfo(d, NoReplyMs));
        kb->setSilent(false);
        // The third byte is 90, where the query asked with 8F. The call still returns true, so
        // true means that a reply arrived, not that the fields were refreshed.
        kb->replyOnce(bytes("00 03 03 8F", 4), bytes("83 03 90 05 02 07"));
        QVERIFY(HidLink::readDeviceInfo(d, ReplyMs)); // another header: answered, nothing taken
        QCOMPARE(d.firmwareKind, 4);
        QCOMPARE(d.version, QStringLiteral("3.01"));

        // Opened flag set, but no second handle.
        handleMap.closeHandles(d.name);
        // closeHandles empties the map entry but leaves d.opened true, so the query must check the
        // handle as well as the flag.
        QVERIFY(!HidLink::readDeviceInfo(d, NoReplyMs));
        // The two reports are the unanswered query and the one answered with another header. The
        // calls made without a handle added none.
        QCOMPARE(kb->transcript().size(), 2);
    }

    // The rename depends on product id and edition together: Q140 with edition 4 and Q150 with
    // edition 3 get a new name, title and model 5. The last two rows miss on one of the two and
    // keep all three fields.
    void editionKeyboardGetsItsOwnName_data()
    {
        QTest::addColumn<unsigned short>("pid");
        QTest::addColumn<QString>("catalogueName");
        QTest::addColumn<int>("edition2");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("model");
        QTest::newRow("Q140, edition 4") << (unsigned short)0x0140 << "kestro-q140" << 4 << "kestro-q140-halvet"
                                         << "KESTRO Q140 Halvet" << 5;
        QTest::newRow("Q150, edition 3") << (unsigned short)0x0150 << "kestro-q150" << 3 << "kestro-q150-halvet"
                                         << "KESTRO Q150 Halvet" << 5;
        QTest::newRow("Q140, edition 2") << (unsigned short)0x0140 << "kestro-q140" << 2 << "kestro-q140"
                                         << "KESTRO Q140" << 1;
        QTest::newRow("another keyboard, edition 4") << (unsigned short)0x0200 << "kestro-k2" << 4 << "kestro-k2"
                                                     << "KESTRO Q140" << 1;
    }

    void editionKeyboardGetsItsOwnName()
    {
        QFETCH(unsigned short, pid);
        QFETCH(QString, catalogueName);
        QFETCH(int, edition2);
        ProductInfo info;
        info.edition2 = edition2;
        const DevicePtr kb = keyboard(pid, info);
        plug(kb);
        Device d = record(catalogueName, pid);
        // Every row starts with this title, the Q150 included. Its expected "KESTRO Q150 Halvet"
        // therefore shows that the title is replaced and not merely extended.
        d.title = QStringLiteral("KESTRO Q140");
        HidLink::openDevice(d);
        // Copied before the query, because readDeviceInfo may change d.name, and the handles must
        // then be found under the new name as well.
        const HidHandles handles = *handleMap.find(catalogueName);

        QVERIFY(HidLink::readDeviceInfo(d, ReplyMs));
        QTEST(d.name, "name");
        QTEST(d.title, "title");
        QTEST(d.model, "model");
        // Both names find the same handles; the catalogue entry stays.
        QCOMPARE(handleMap.find(d.name).value_or(HidHandles{}), handles);
        QCOMPARE(handleMap.find(catalogueName).value_or(HidHandles{}), handles);
    }

    void dongleVersion_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: no answer
        QTest::addColumn<int>("kindBefore");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("version");
        // Major 2 and minor 0x0C read as "2.0c", the same format as the keyboards' version.
        QTest::newRow("answered") << DongleModel::versionReply({2, 0x0C, 6}) << 0 << true << 6 << "2.0c";
        // Kind 0 is replaced by 5, the version is blanked and the call reports false, although the
        // dongle did answer with 2 and 0x0C.
        QTest::newRow("kind 0 becomes 5, no version")
            << DongleModel::versionReply({2, 0x0C, 0}) << 0 << false << 5 << "";
        QTest::newRow("no answer keeps the fields") << QByteArray() << 3 << false << 3 << "9.99";
        // The fallback for kind 0 runs after any reply, even one whose contents are not used: the
        // kind becomes 5 and the preset "9.99" is lost. In the next row kind 3 is already known,
        // so nothing changes and the result is true.
        QTest::newRow("another header, kind still 0") << bytes("83 03 8F 01 02 03") << 0 << false << 5 << "";
        QTest::newRow("another header, kind known") << bytes("83 03 8F 01 02 03") << 3 << true << 3 << "9.99";
    }

    void dongleVersion()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, kindBefore);
        const DevicePtr dg = dongle(0x0A01);
        // An empty reply stands for silence, which also selects the short wait below.
        if (reply.isEmpty())
            dg->setSilent(true);
        else
            dg->replyOnce(bytes("00 03 03 91", 4), reply);
        plug(dg);
        Dongle g = dongleRecord(QStringLiteral("dongle-a"), 0x0A01);
        g.firmwareKind = kindBefore;
        g.version = QStringLiteral("9.99");
        HidLink::openDongle(g);

        QTEST(HidLink::readDongleVersion(g, reply.isEmpty() ? NoReplyMs : ReplyMs), "result");
        QTEST(g.firmwareKind, "kind");
        QTEST(g.version, "version");
    }

    void dongleVersionNeedsAnOpenDongle()
    {
        const DevicePtr dg = dongle(0x0A01);
        plug(dg);
        Dongle g = dongleRecord(QStringLiteral("dongle-a"), 0x0A01);
        QVERIFY(!HidLink::readDongleVersion(g, NoReplyMs));
        // The kind stays 0 here. The fallback to 5 belongs to an answered query, and a dongle that
        // was never opened is not asked at all.
        QCOMPARE(g.firmwareKind, 0);
        QVERIFY(dg->transcript().isEmpty());
    }

    void bootloaderQuery_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: no answer
        QTest::addColumn<QString>("pid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("layout");
        // The caller starts with pid "-" and -1 for every status value.
        QTest::newRow("status values") << bytes("80 00 08 2C 01 03 02 01") << "012C" << 3 << 2 << 1;
        QTest::newRow("FF reads as 0") << bytes("80 00 08 2C 01 FF FF FF") << "012C" << 0 << 0 << 0;
        // This triple leaves the caller's -1 values alone while the product id is still taken. The
        // zero bytes at the start show that the reply's header is not checked.
        QTest::newRow("0 1 0 carries no status") << bytes("00 00 00 5A 00 00 01 00") << "005A" << -1 << -1 << -1;
        // One byte away from the row above: with 3 at the end the triple counts as a status, and
        // the leading 0 is a real kind.
        QTest::newRow("0 1 3 is kind 0, edition 1") << bytes("00 00 00 5A 00 00 01 03") << "005A" << 0 << 1 << 3;
        // Whatever the reply does not cover reads as zero, giving id "0000". The triple 0 0 0 is a
        // valid status, unlike 0 1 0.
        QTest::newRow("one byte is a reply") << QByteArray(1, '\x80') << "0000" << 0 << 0 << 0;
        QTest::newRow("no answer") << QByteArray() << "-" << -1 << -1 << -1;
    }

    void bootloaderQuery()
    {
        QFETCH(QByteArray, reply);
        const DevicePtr boot = bootloader();
        if (reply.isEmpty())
            boot->setSilent(true);
        else
            boot->replyOnce(bytes("00 80 00 08", 4), reply);
        plug(boot);
        handleMap.setSecond(QStringLiteral("boot"), hid_open_path(boot->path(0).constData()));

        QString pid = QStringLiteral("-");
        // No reply byte can produce -1 or "-", so these values surviving proves that the query did
        // not write to them.
        int kind = -1, edition = -1, layout = -1;
        HidLink::getDeviceData(QStringLiteral("boot"), pid, kind, edition, layout,
                               reply.isEmpty() ? NoReplyMs : ReplyMs);
        QTEST(pid, "pid");
        QTEST(kind, "kind");
        QTEST(edition, "edition");
        QTEST(layout, "layout");
    }

    void bootloaderQueryWithoutHandleSendsNothing()
    {
        const DevicePtr boot = bootloader();
        plug(boot);
        QString pid = QStringLiteral("-");
        int kind = -1, edition = -1, layout = -1;
        HidLink::getDeviceData(QStringLiteral("boot"), pid, kind, edition, layout, NoReplyMs);
        QCOMPARE(pid, QStringLiteral("-"));
        QVERIFY(transcript().isEmpty());
        // Looking up an unknown name must not create an entry. The openers differ: they leave an
        // empty one behind even when they fail.
        QVERIFY(!handleMap.contains(QStringLiteral("boot")));
    }

    // A worker polls the same handle every few milliseconds; the reply to the
    // query, which arrives a little later, must still reach the query.
    void queryHoldsTheWorkerOffItsHandle()
    {
        const DevicePtr kb = keyboard(0x0200, ProductInfo{3, 0x21, 4});
        plug(kb);
        Device d = record(QStringLiteral("product"), 0x0200);
        HidLink::openDevice(d);
        DataThread worker;
        worker.setPath(d.name);
        worker.start();
        // Whether the worker gets in between is a matter of timing, so several rounds give a
        // missing lock more chances to show.
        for (int i = 0; i < 5; ++i) {
            // The 15 ms delay spans several of the worker's polls. If the query did not hold the
            // handle from its write to its read, the worker could swallow the reply and the query
            // would run into its timeout.
            kb->replyOnce(bytes("00 03 03 8F", 4), ProductModel::infoReply(ProductInfo{3, 0x21, 4}), 15);
            // Without this, the version left by the previous round would satisfy the comparison
            // below.
            d.version.clear();
            QVERIFY(HidLink::readDeviceInfo(d, ReplyMs));
            QCOMPARE(d.version, QStringLiteral("3.21"));
        }
        worker.stop();
    }

    // --- closing -----------------------------------------------------------

    void sharedHandlesAreClosedOnceAndClearedEverywhere()
    {
        // One pair of handles can stand under several names, as when a paired mouse uses its
        // dongle's. Closing under any one of them must clear the pointers everywhere, or the other
        // entries would keep pointing at closed handles.
        const DevicePtr dg = dongle(0x0A01);
        plug(dg);
        Dongle g = dongleRecord(QStringLiteral("dongle-a"), 0x0A01);
        HidLink::openDongle(g);
        const HidHandles handles = *handleMap.find(g.name);
        handleMap.setHandles(QStringLiteral("paired-mouse"), handles);
        // This entry shares just the second handle, so clearing has to go handle by handle and not
        // by matching whole pairs.
        handleMap.setHandles(QStringLiteral("alias"), HidHandles{nullptr, handles.second});

        handleMap.closeHandles(QStringLiteral("paired-mouse"));
        for (const QString &name : {g.name, QStringLiteral("paired-mouse"), QStringLiteral("alias")}) {
            QVERIFY(handleMap.contains(name));
            // The names remain in the map with an empty pair. Code that tests contains() alone
            // cannot tell an open product from a closed one.
            QCOMPARE(*handleMap.find(name), HidHandles{});
        }
        QCOMPARE(openHandleCount(), 0);
        handleMap.closeHandles(g.name); // nothing left to close
        QVERIFY(handleInfo(handles.first).closed && handleInfo(handles.second).closed);
    }

    // An owner closing a handle the map has already closed (or never held)
    // must not reach hid_close again.
    void aHandleIsClosedOnlyOnce()
    {
        const DevicePtr kb = keyboard(0x0200);
        plug(kb);
        Device d = record(QStringLiteral("product"), 0x0200);
        HidLink::openDevice(d);
        const HidHandles handles = *handleMap.find(d.name);
        QVERIFY(handleMap.isOpen(handles.second));
        handleMap.closeHandles(d.name);
        QVERIFY(!handleMap.isOpen(handles.second));
        handleMap.closeHandle(handles.second);
        handleMap.closeHandle(handles.first);

        // Opened directly and never stored in the map, so closeHandle must leave it open. The test
        // then closes it itself.
        hid_device *stranger = hid_open_path(kb->path(2).constData());
        handleMap.closeHandle(stranger);
        QVERIFY(!handleInfo(stranger).closed);
        hid_close(stranger);
        QCOMPARE(misuse(), QStringList());
    }

    // Opening a name that already holds open handles (a product listed twice)
    // closes them first; a copy held by another entry belongs to that entry.
    void openingAgainLeaksNothing_data()
    {
        QTest::addColumn<bool>("byInterface");
        QTest::newRow("pair") << false;
        QTest::newRow("second interface") << true;
    }

    void openingAgainLeaksNothing()
    {
        QFETCH(bool, byInterface);
        const DevicePtr kb = keyboard(0x0200);
        plug(kb);
        Device d = record(QStringLiteral("product"), 0x0200);
        // Both openers must follow the same rule, so the body below runs once with each.
        const auto open = [&] {
            return byInterface ? HidLink::openDeviceInterface(d) : HidLink::openDevice(d);
        };
        QCOMPARE(open(), HidLink::OpenResult::Opened);
        const HidHandles before = *handleMap.find(d.name);
        QCOMPARE(open(), HidLink::OpenResult::Opened);
        // Without the closing step the count would have doubled, to 2 for the single interface and
        // 4 for the pair.
        QCOMPARE(openHandleCount(), byInterface ? 1 : 2);
        QVERIFY(handleInfo(before.second).closed);

        // From here a second entry holds the same handles. The next open gives d.name fresh ones
        // but must leave these open, since the alias still refers to them.
        handleMap.setHandles(QStringLiteral("alias"), *handleMap.find(d.name));
        const HidHandles shared = *handleMap.find(d.name);
        QCOMPARE(open(), HidLink::OpenResult::Opened);
        QVERIFY(!handleInfo(shared.second).closed);
        // The two entries now hold different handles, four in all for the pair row, so both closes
        // are needed to get down to zero.
        handleMap.closeHandles(QStringLiteral("alias"));
        handleMap.closeHandles(d.name);
        QCOMPARE(openHandleCount(), 0);
        QCOMPARE(misuse(), QStringList());
    }

    void closeWaitsForAnExchangeInProgress()
    {
        const DevicePtr kb = keyboard(0x0200);
        plug(kb);
        Device d = record(QStringLiteral("product"), 0x0200);
        HidLink::openDevice(d);
        // Starts at 1 because hid_read_timeout returns 0 on a timeout and -1 on an error. A final
        // 0 can then only come from a read that ran its course.
        std::atomic<int> read{1};
        std::atomic<bool> borrowed{false};
        std::thread user([&] {
            // The borrow lasts until this object goes out of scope at the end of the thread's
            // function, so it covers the whole 200 ms read.
            HidBorrow second = handleMap.borrow(d.name, HidSlot::Second);
            borrowed = true;
            unsigned char buf[65];
            read = hid_read_timeout(second.handle(), buf, sizeof buf, 200);
        });
        // Closing before the thread has its borrow would find nothing to wait for, and the time
        // measured below would mean nothing.
        while (!borrowed)
            QThread::msleep(1);
        QElapsedTimer clock;
        clock.start();
        handleMap.closeHandles(d.name);
        const qint64 waited = clock.elapsed();
        user.join();
        QCOMPARE(read.load(), 0); // timed out normally, on an open handle
        // The clock starts a little after the read does, so the full 200 ms cannot be expected.
        // Half of it leaves room for scheduling and still rules out a close that did not wait.
        QVERIFY2(waited >= 100, qPrintable(QString::number(waited)));
        // Borrowing after the close finds nothing.
        QVERIFY(!handleMap.borrow(d.name, HidSlot::Second));
    }
};

QUOR_TEST_MAIN(TestHidLink)
#include "tst_hidlink.moc"
