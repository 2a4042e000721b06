// Firmware upgrades against the simulated bootloader: the exact reports of a
// whole upgrade (erase, page writes, verify with acknowledgements, leave) and
// the dialog's progress and status texts; each way the bootloader can go
// wrong, by transcript; the offer text; handle hand-over and retries; and the
// whole window handing an arriving bootloader to its dialog.

#include "quortest.h"

#include "cataloguetest.h"
#include "logcapture.h"
#include "simtest.h"
#include "widgettest.h"

#include "core/firmwareimage.h"
#include "core/languagesettings.h"
#include "core/quorbroadcast.h"
#include "widget/popup/firmwaredialog.h"
#include "window/mainwindow.h"

#include "simhid.h"
#include "simmodels.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace SimHid;
using QuorTest::part;

namespace {

const QString Prefix = QStringLiteral("FirmwareDialog ");

// An image whose bytes differ page to page, so a misplaced page shows.
QByteArray image(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 512 + 3) & 0xFF);
    return bytes;
}

// Page `index` (sector * 16 + page) of the image, zero past its end.
QByteArray pageData(const QByteArray &img, int index)
{
    QByteArray data = img.mid(index * 32, 32);
    data.append(QByteArray(32 - data.size(), '\0'));
    return data;
}

// The reports an upgrade of `img` sends, up to where it stops: the erase,
// `pages` page writes, the verify, `acks` acknowledgements and the leave.
QList<QByteArray> expected(const QByteArray &img, int kind, bool erase, int pages, bool verify, int acks,
                           bool leave)
{
    const QString k = QStringLiteral("%1").arg(kind, 2, 16, QLatin1Char('0'));
    QList<QByteArray> list;
    if (erase)
        list << bytes("00 00 01 08" + k);
    for (int i = 0; i < pages; ++i) {
        QByteArray r = bytes(QStringLiteral("00 00 02 25 %1 %2")
                                 .arg(i / 16, 2, 16, QLatin1Char('0'))
                                 .arg(i % 16, 2, 16, QLatin1Char('0')));
        r.replace(6, 32, pageData(img, i));
        list << r;
    }
    if (verify)
        list << bytes("00 00 03 08" + k);
    for (int i = 0; i < acks; ++i)
        list << bytes("00 80 03 08 00");
    if (leave)
        list << bytes("00 00 04 08");
    return list;
}

QList<QByteArray> received(const DevicePtr &device)
{
    QList<QByteArray> list;
    for (const Record &r : device->transcript())
        list << r.bytes;
    return list;
}

// The dialog's status keys and progress texts, in order.
QStringList states(const QuorTest::LogCapture &log)
{
    QStringList list;
    for (const QString &m : log.messages()) {
        if (m.startsWith(Prefix))
            list << m.mid(Prefix.size());
    }
    return list;
}

// Opens the bootloader as the main window does and enters it in the map.
hid_device *openBoot(const DevicePtr &boot)
{
    hid_device *handle = hid_open_path(boot->path(0).constData());
    handleMap.setSecond("boot", handle);
    return handle;
}

DevicePtr plugBootloader(int targetPid = 0x0140, int kind = 1)
{
    BootInfo info;
    info.targetPid = targetPid;
    info.firmwareKind = kind;
    const DevicePtr boot = bootloader(info);
    plug(boot);
    return boot;
}

BootloaderModel &model(const DevicePtr &boot)
{
    return boot->modelAs<BootloaderModel>();
}

Device target(const QString &name, const QString &pid, int kind)
{
    Device d;
    d.name = name;
    d.pid = pid;
    d.firmwareKind = kind;
    return d;
}

QPushButton *button(const FirmwareDialog &d)
{
    return part<QPushButton>(&d, "btnUpdate");
}

QString stateText(const FirmwareDialog &d)
{
    return part<QLabel>(&d, "labState")->text();
}

bool writeFirmwareFile(const QString &file, const QByteArray &img)
{
    QDir().mkpath(dataPath + "/bin");
    QFile out(dataPath + "/bin/" + file + ".bin");
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(img) == img.size();
}

FirmwareDialog *dialogOf(const MainWindow &w)
{
    const QList<FirmwareDialog *> list = w.findChildren<FirmwareDialog *>();
    return list.size() == 1 ? list.first() : nullptr;
}

} // namespace

Q_DECLARE_METATYPE(BootCommand)
Q_DECLARE_METATYPE(BootFault)

class TestFirmwareUpgrade : public QuorTest::SimWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        delete languageSettings;
        languageSettings = new LanguageSettings(":/language/language_en.ini");
        FirmwareDialog::defaultTiming = FirmwareDialog::Timing{0, 300, 0, 0, 40, 40};
    }

    void init()
    {
        reset();
        handleMap.clear();
    }

    void cleanup()
    {
        window.reset();
        QuorTest::closeAndCheckHandles();
    }

    void wholeUpgrade_data()
    {
        QTest::addColumn<bool>("dongle");
        QTest::addColumn<int>("kind");
        QTest::newRow("device") << false << 1;
        QTest::newRow("dongle, kind 5") << true << 5;
    }

    // Every report of the upgrade of a 1000-byte image (two sectors, the
    // second padded with zeros), the progress and status texts in order, and
    // closed with the target's own name, also after its record changed.
    void wholeUpgrade()
    {
        QFETCH(bool, dongle);
        QFETCH(int, kind);
        const QByteArray img = image(1000);
        const DevicePtr boot = plugBootloader(0x0140, kind);
        QuorTest::LogCapture log;
        FirmwareDialog dialog;
        Dongle record;
        record.name = "kestro-d1";
        record.pid = "0D01";
        record.firmwareKind = kind;
        if (dongle)
            dialog.setDongle(&record);
        else
            dialog.setDevice(target("kestro-q140", "0140", kind));
        record = Dongle();
        dialog.setFirmware(img, img.size());
        QSignalSpy closed(&dialog, &FirmwareDialog::closed);
        dialog.show();

        hid_device *handle = openBoot(boot);
        dialog.bootSuccess(handle);
        QTRY_COMPARE(closed.size(), 1);

        QCOMPARE(closed.first().first().toString(), dongle ? "kestro-d1" : "kestro-q140");
        QCOMPARE(received(boot), expected(img, kind, true, 32, true, 32, true));
        for (const Record &r : boot->transcript())
            QCOMPARE(r.handle, handle);
        QCOMPARE(model(boot).memory(1024), img + QByteArray(24, '\0'));
        QCOMPARE(states(log), QStringList({"0%", "bootSuccess", "ereaseSuccess", "10%", "writing", "10%", "32%",
                                           "writeSuccess", "55%", "77%", "verifySuccess", "100%",
                                           "updateSuccess"}));
        QCOMPARE(stateText(dialog), QStringLiteral("Update success!"));
        QCOMPARE(part<QLabel>(&dialog, "labValue")->text(), QStringLiteral("100%"));
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.bootRequested());
        // Released with the dialog's end, through the map.
        QVERIFY(handleInfo(handle).closed);
        QCOMPARE(QuorTest::handlesOf("boot"), HidHandles());
    }

    void failures_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<BootCommand>("command");
        QTest::addColumn<BootFault>("fault");
        QTest::addColumn<int>("at");
        // What reached the bootloader: erase, page writes, verify, acknowledgements.
        QTest::addColumn<bool>("erase");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<int>("acks");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("abnormal");

        QTest::newRow("wrong erase reply") << 1000 << BootCommand::Erase << BootFault::WrongReply << 0
                                           << true << 0 << false << 0 << "ereaseFail" << false;
        QTest::newRow("silent erase") << 1000 << BootCommand::Erase << BootFault::Silent << 0
                                      << true << 0 << false << 0 << "ereaseFail" << false;
        QTest::newRow("write reply byte 5 not 0") << 1000 << BootCommand::Write << BootFault::WrongReply << 3
                                                  << true << 4 << false << 0 << "writeFail" << false;
        // No reply ends the write at that page, with the retry offered at once.
        QTest::newRow("silent write reply") << 1000 << BootCommand::Write << BootFault::Silent << 5
                                            << true << 6 << false << 0 << "writeFail" << false;
        QTest::newRow("silent from the first page") << 1000 << BootCommand::Write << BootFault::Silent << 0
                                                    << true << 1 << false << 0 << "writeFail" << false;
        QTest::newRow("page report for another page") << 1000 << BootCommand::Verify << BootFault::WrongPage << 2
                                                      << true << 32 << true << 2 << "verifyFail" << false;
        QTest::newRow("page report of another kind") << 1000 << BootCommand::Verify << BootFault::WrongReply << 17
                                                     << true << 32 << true << 17 << "verifyFail" << false;
        QTest::newRow("other data") << 1000 << BootCommand::Verify << BootFault::OtherData << 2
                                    << true << 32 << true << 3 << "verifyFail" << false;
        QTest::newRow("silent verify") << 1000 << BootCommand::Verify << BootFault::Silent << 20
                                       << true << 32 << true << 20 << "verifyFail" << false;
        // Gone after page 4: the next page cannot be written.
        QTest::newRow("unplugged while writing") << 1000 << BootCommand::Write << BootFault::Unplug << 4
                                                 << true << 5 << false << 0 << "waitBoot" << true;
        // The sector byte would wrap onto the first sectors: nothing is sent.
        QTest::newRow("257 sectors") << 257 * 512 << BootCommand::Erase << BootFault::WrongReply << 0
                                     << false << 0 << false << 0 << "writeFail" << false;
    }

    // Each way an upgrade fails, by the exact reports sent, the status text
    // and the retry offered: at once after an error (the handle kept), after
    // the abnormal timer when the bootloader was lost (the handle closed once
    // the step had finished).
    void failures()
    {
        QFETCH(int, size);
        QFETCH(BootCommand, command);
        QFETCH(BootFault, fault);
        QFETCH(int, at);
        QFETCH(bool, erase);
        QFETCH(int, pages);
        QFETCH(bool, verify);
        QFETCH(int, acks);
        QFETCH(QString, state);
        QFETCH(bool, abnormal);

        const QByteArray img = image(size);
        const DevicePtr boot = plugBootloader();
        model(boot).failAt(command, fault, at);
        QuorTest::LogCapture log;
        FirmwareDialog dialog;
        dialog.timing.abnormalRetryMs = 400;
        dialog.setDevice(target("kestro-q140", "0140", 1));
        dialog.setFirmware(img, img.size());
        QSignalSpy closed(&dialog, &FirmwareDialog::closed);
        hid_device *handle = openBoot(boot);
        dialog.bootSuccess(handle);

        QTRY_COMPARE(button(dialog)->text(), QStringLiteral("RETRY"));
        QTRY_COMPARE(states(log).last(), state);
        QCOMPARE(stateText(dialog), languageText(state));
        QCOMPARE(received(boot), expected(img, 1, erase, pages, verify, acks, false));
        QCOMPARE(closed.size(), 0);
        if (abnormal) {
            QVERIFY(!button(dialog)->isEnabled());
            QVERIFY(!dialog.bootHandle());
            QVERIFY(handleInfo(handle).closed);
            QTRY_VERIFY(button(dialog)->isEnabled());
        } else {
            QVERIFY(button(dialog)->isEnabled());
            QCOMPARE(dialog.bootHandle(), handle);
            QVERIFY(!handleInfo(handle).closed);
        }
        QVERIFY(!model(boot).hasLeft());
        QVERIFY(!states(log).contains("verifySuccess"));
    }

    void offer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("at");       // where the minor byte goes, -1 for none
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usable");

        QTest::newRow("kind 1") << "kestro-q140" << 1 << 300 << 198 << 0x0A << 0x01
                                << "New Firmware kestro q140 V1.0a exist.Please update!" << true;
        QTest::newRow("major above 127") << "kestro-q140" << 2 << 300 << 198 << 0x0A << 0x85
                                         << "New Firmware kestro q140 V133.0a exist.Please update!" << true;
        QTest::newRow("kind 5 reads 282 and 283") << "kestro-d1" << 5 << 300 << 282 << 0x21 << 0x02
                                                  << "New Firmware kestro d1 V2.21 exist.Please update!" << true;
        QTest::newRow("kind 5, major past the end") << "kestro-d1" << 5 << 283 << 282 << 0x07 << -1
                                                    << "New Firmware kestro d1 V0.07 exist.Please update!" << false;
        QTest::newRow("short image") << "kestro-m1" << 1 << 150 << -1 << 0 << 0
                                     << "New Firmware kestro m1 V0.00 exist.Please update!" << false;
        QTest::newRow("257 sectors") << "kestro-m1" << 1 << 257 * 512 << 198 << 0 << 3
                                     << "New Firmware kestro m1 V3.00 exist.Please update!" << false;
    }

    // The offer names the target with spaces for dashes and the image's own
    // version; an image that may not be written cannot be started.
    void offer()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(int, size);
        QFETCH(int, at);
        QFETCH(int, minor);
        QFETCH(int, major);
        QFETCH(QString, text);
        QFETCH(bool, usable);
        QByteArray img(size, '\x55');
        if (at >= 0) {
            img[at] = char(minor);
            if (major >= 0)
                img[at + 1] = char(major);
        }
        FirmwareDialog dialog;
        dialog.setDevice(target(name, "0201", kind));
        dialog.setFirmware(img, size);
        QCOMPARE(part<QLabel>(&dialog, "labVersion")->text(), text);
        QCOMPARE(part<QLabel>(&dialog, "labTitle")->text(), QStringLiteral("FIRMWARE UPGRADE"));
        QCOMPARE(button(dialog)->text(), QStringLiteral("UPGRADE"));
        QCOMPARE(button(dialog)->isEnabled(), usable);
        QCOMPARE(FirmwareImage::isUsable(img, size, kind), usable);
        if (QByteArray(QTest::currentDataTag()) == "kind 1") {
            dialog.resize(700, 400);
            QuorTest::saveScreenshot(&dialog, "firmwaredialog_offer");
        }
    }

    // The length offered is the length written: bytes beyond it are not
    // sent, and an image shorter than its length is refused.
    void lengthIsHonoured()
    {
        const QByteArray img = image(1000);
        const DevicePtr boot = plugBootloader();
        FirmwareDialog dialog;
        dialog.setDevice(target("kestro-q140", "0140", 1));
        dialog.setFirmware(img, 700);
        QSignalSpy closed(&dialog, &FirmwareDialog::closed);
        dialog.bootSuccess(openBoot(boot));
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(received(boot), expected(img.left(700), 1, true, 32, true, 32, true));

        FirmwareDialog shortImage;
        shortImage.setDevice(target("kestro-q140", "0140", 1));
        shortImage.setFirmware(img.left(300), 400);
        QVERIFY(!button(shortImage)->isEnabled());
    }

    // A null handle changes nothing; a new handle after a failure ends the
    // old attempt, closes the old handle and erases again; a new handle in the
    // middle of a write stops that write first (nothing used after closing).
    void handleHandOver()
    {
        const QByteArray img = image(1000);
        const DevicePtr boot = plugBootloader();
        model(boot).failAt(BootCommand::Erase, BootFault::WrongReply);
        FirmwareDialog dialog;
        dialog.timing.replyTimeoutMs = 5000;
        dialog.setDevice(target("kestro-q140", "0140", 1));
        dialog.setFirmware(img, img.size());

        dialog.bootSuccess(nullptr);
        QVERIFY(!dialog.bootHandle());
        QVERIFY(button(dialog)->isEnabled());
        QVERIFY(part<QLabel>(&dialog, "labState")->isHidden());
        QVERIFY(boot->transcript().isEmpty());

        hid_device *first = openBoot(boot);
        dialog.bootSuccess(first);
        QTRY_VERIFY(button(dialog)->isEnabled());
        QCOMPARE(stateText(dialog), QStringLiteral("Erease fail!"));

        // Page 2 is never answered: the write waits on it.
        model(boot).failAt(BootCommand::Write, BootFault::Silent, 2);
        hid_device *second = openBoot(boot);
        dialog.bootSuccess(second);
        QVERIFY(handleInfo(first).closed);
        QTRY_COMPARE(boot->transcript().size(), 5);

        hid_device *third = openBoot(boot);
        dialog.bootSuccess(third);
        QVERIFY(handleInfo(second).closed);
        QTRY_VERIFY(!dialog.isVisible() && !dialog.bootHandle());
        QCOMPARE(received(boot).mid(5), expected(img, 1, true, 32, true, 32, true));
        QCOMPARE(boot->transcript().at(5).handle, third);
        QVERIFY(misuse().isEmpty());
    }

    // A retry press emits retry(); when no bootloader comes of it the retry
    // is offered again. Escape while idle ends the dialog like a success; while
    // a step runs it is ignored.
    void retryAndDismissal()
    {
        const QByteArray img = image(600);
        const DevicePtr boot = plugBootloader();
        model(boot).failAt(BootCommand::Write, BootFault::WrongReply, 0);
        FirmwareDialog dialog;
        dialog.setDevice(target("kestro-q140", "0140", 1));
        dialog.setFirmware(img, img.size());
        dialog.show();
        QSignalSpy retry(&dialog, &FirmwareDialog::retry);
        QSignalSpy closed(&dialog, &FirmwareDialog::closed);
        hid_device *first = openBoot(boot);
        dialog.bootSuccess(first);
        QTRY_VERIFY(button(dialog)->isEnabled());

        button(dialog)->click();
        QCOMPARE(retry.size(), 1);
        QVERIFY(!button(dialog)->isEnabled());
        QCOMPARE(part<QLabel>(&dialog, "labValue")->text(), QStringLiteral("0%"));
        QTRY_VERIFY(button(dialog)->isEnabled());
        QCOMPARE(button(dialog)->text(), QStringLiteral("RETRY"));

        // Escape during the erase step's wait.
        dialog.timing.stepSleepMs = 200;
        dialog.bootSuccess(first);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(closed.size(), 0);

        QTRY_COMPARE(closed.size(), 1);   // the whole upgrade ran on
        QCOMPARE(model(boot).memory(600), img);

        FirmwareDialog idle;
        idle.setDevice(target("kestro-m1", "0201", 1));
        idle.setFirmware(img, img.size());
        idle.show();
        QSignalSpy idleClosed(&idle, &FirmwareDialog::closed);
        QTest::keyClick(&idle, Qt::Key_Escape);
        QCOMPARE(idleClosed.size(), 1);
        QCOMPARE(idleClosed.first().first().toString(), QStringLiteral("kestro-m1"));
        QVERIFY(!idle.isVisible());
    }

    // The whole window: a bootloader arriving with no dialog open is queried
    // and its dialog erases at once, through to the end.
    void arrivingBootloaderIsUpgraded()
    {
        const QByteArray img = image(1000);
        QVERIFY(QuorTest::installCatalogue());
        QVERIFY(writeFirmwareFile("kestro-q140_1", img));
        MainWindow &w = start();
        const DevicePtr boot = plugBootloader(0x0140, 1);
        QuorTest::LogCapture log;
        QuorTest::arrive(w, Product::BootloaderPid);

        QTRY_COMPARE(log.count("onFirmwareClose kestro-q140"), 1);
        QTRY_VERIFY(w.findChildren<FirmwareDialog *>().isEmpty());
        QList<QByteArray> sent = received(boot);
        QCOMPARE(sent.takeFirst(), bytes("00 80 00 08"));
        QCOMPARE(sent, expected(img, 1, true, 32, true, 32, true));
        QCOMPARE(QuorTest::handlesOf("boot"), HidHandles());
        QCOMPARE(openHandleCount(), 0);
    }

    // An offered upgrade: the press sends the device to its bootloader, its
    // removal leaves the waiting dialog alone, the bootloader's handle reaches
    // it, and after a failure a retry hands it a new handle.
    void retryThroughTheWindow()
    {
        QVERIFY(QuorTest::installCatalogue());
        const QByteArray img = image(1000);
        const DevicePtr q140 = keyboard(0x0140);
        plug(q140);
        MainWindow &w = start();
        QStringList bootRequests;
        QObject context;
        QuorBroadcast::instance()->subscribe(CUSTOM_EVENT_OPEN_BOOT, &context,
                                             [&](QVariant v) { bootRequests << v.toString(); });
        QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_DEVICE_BIN_DATA, QVariantList{true, "0140", 1000, img});
        QPointer<FirmwareDialog> dialog = dialogOf(w);
        QVERIFY(dialog);

        button(*dialog)->click();
        QCOMPARE(bootRequests, QStringList({"0140"}));
        QVERIFY(dialog->bootRequested());
        QCOMPARE(stateText(*dialog), QStringLiteral("Waiting for bootloader to be ready..."));
        unplug(q140);
        QuorTest::leave(w, "0140");

        const DevicePtr boot = plugBootloader(0x0140, 1);
        model(boot).failAt(BootCommand::Erase, BootFault::WrongReply);
        QuorTest::arrive(w, Product::BootloaderPid);
        QTRY_COMPARE(stateText(*dialog), QStringLiteral("Erease fail!"));
        QVERIFY(button(*dialog)->isEnabled());
        hid_device *first = dialog->bootHandle();

        button(*dialog)->click();
        QVERIFY(dialog->bootHandle() != first);
        QVERIFY(handleInfo(first).closed);
        QTRY_VERIFY(!dialog);

        const QList<Record> records = boot->transcript();
        QList<QByteArray> sent = received(boot);
        QCOMPARE(sent.mid(0, 2), QList<QByteArray>({bytes("00 80 00 08"), bytes("00 00 01 08 01")}));
        QCOMPARE(records.at(1).handle, first);
        QCOMPARE(sent.at(2), bytes("00 80 00 08"));
        QCOMPARE(sent.mid(3), expected(img, 1, true, 32, true, 32, true));
        QVERIFY(records.at(3).handle != first);
        QCOMPARE(bootRequests.size(), 1);
    }
};

QUOR_TEST_MAIN(TestFirmwareUpgrade)
#include "tst_firmwareupgrade.moc"
