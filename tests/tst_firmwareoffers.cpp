// Firmware offers and the bootloader handle, with simulated devices and
// bootloaders: offers shown one at a time in order, skipped when their
// product is gone, resumed after each answer; the bootloader handle given to
// the right dialog, and closed with every map entry cleared when its dialog
// ends; the firmware files the bootloader path reads.

#include "quortest.h"

#include "cataloguetest.h"
#include "logcapture.h"
#include "messageanswer.h"
#include "simtest.h"

#include "core/firmwareimage.h"
#include "core/quorbroadcast.h"
#include "window/mainwindow.h"
#include "widget/popup/aboutdialog.h"
#include "widget/popup/firmwaredialog.h"
#include "widget/popup/mmessagebox.h"

#include "simhid.h"
#include "simmodels.h"

using namespace SimHid;
using QuorTest::handlesOf;

namespace {

// An image of `size` bytes whose version 1.10 sits where kind `kind` keeps it.
QByteArray image(int size, int kind = 1)
{
    QByteArray bytes(size, '\x5a');
    const int at = FirmwareImage::versionOffset(kind);
    if (size > at + 1) {
        bytes[at] = char(0x10);
        bytes[at + 1] = char(1);
    }
    return bytes;
}

QVariantList offer(const QString &pid, bool isDevice = true, int size = 256)
{
    return {isDevice, pid, size, image(size)};
}

void post(const QVariantList &data)
{
    QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_DEVICE_BIN_DATA, data);
}

QList<FirmwareDialog *> onScreen(const MainWindow &w)
{
    QList<FirmwareDialog *> list;
    for (FirmwareDialog *d : w.findChildren<FirmwareDialog *>()) {
        if (d->isVisible())
            list << d;
    }
    return list;
}

// The product ids of the firmware dialogs on screen.
QStringList shown(const MainWindow &w)
{
    QStringList pids;
    for (const FirmwareDialog *d : onScreen(w))
        pids << d->devicePid();
    return pids;
}

FirmwareDialog *current(const MainWindow &w)
{
    const QList<FirmwareDialog *> list = onScreen(w);
    return list.size() == 1 ? list.first() : nullptr;
}

bool writeFirmware(const QString &file, int size)
{
    QDir().mkpath(dataPath + "/bin");
    QFile out(dataPath + "/bin/" + file + ".bin");
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(image(size, 5)) == size;
}

} // namespace

class TestFirmwareOffers : public QuorTest::SimWindowTest
{
    Q_OBJECT

    static int queued(const MainWindow &w) { return w.firmwareOffers.size(); }

private slots:
    void init()
    {
        reset();
        handleMap.clear();
        isAppUpdate = false;
        QVERIFY(QuorTest::installCatalogue());
        QDir bin(dataPath + "/bin");
        for (const QString &file : bin.entryList({"*.bin"}, QDir::Files))
            bin.remove(file);
        QFile::remove(dataPath + "/kestro-m1_1.bin");
    }

    void cleanup()
    {
        window.reset();
        isAppUpdate = false;
        QuorTest::closeAndCheckHandles();
    }

    void offersShowOneAtATimeInOrder()
    {
        plug(keyboard(0x0140));
        plug(mouse(0x0201));
        plug(dongle(0x0D01));
        MainWindow &w = start();

        post({true, "0201", 3});   // not an offer
        post(offer("0140"));
        post(offer("0201"));
        post(offer("0D01", false, 300));
        post(offer("0140", true, 260));
        QCOMPARE(queued(w), 4);
        QStringList order;
        while (FirmwareDialog *dialog = current(w)) {
            order << QStringLiteral("%1 %2 %3").arg(dialog->devicePid(), dialog->targetName()).arg(dialog->image().size());
            QCOMPARE(dialog->size(), w.size());
            emit dialog->closed(dialog->targetName());
        }
        QCOMPARE(order, QStringList({"0140 kestro-q140 256", "0201 kestro-m1 256", "0D01 kestro-d1 300",
                                     "0140 kestro-q140 260"}));
        QCOMPARE(queued(w), 0);
    }

    // An offer whose product is not there (any more), or whose image is too
    // short to hold its version, is passed over for the next one.
    void offersOfDepartedProductsAreSkipped()
    {
        const DevicePtr q140 = keyboard(0x0140);
        plug(q140);
        plug(mouse(0x0201));
        MainWindow &w = start();

        post(offer("0150"));               // in the catalogue, not plugged
        post(offer("9999"));               // not in the catalogue
        post(offer("0D02", false, 300));   // dongle not plugged
        post(offer("0201", true, 199));    // too short
        post(offer("0201"));
        QCOMPARE(shown(w), QStringList({"0201"}));
        QCOMPARE(queued(w), 1);

        post(offer("0140"));
        unplug(q140);
        QuorTest::leave(w, "0140");
        emit current(w)->closed("kestro-m1");
        QVERIFY(shown(w).isEmpty());
        QCOMPARE(queued(w), 0);
    }

    // A device leaving closes its own dialog, unless that dialog sent it to
    // its bootloader, and the next offer comes up.
    void removalClosesOnlyItsOwnDialog()
    {
        const DevicePtr q140 = keyboard(0x0140);
        const DevicePtr m1 = mouse(0x0201);
        const DevicePtr m2 = mouse(0x0202);
        for (const DevicePtr &d : {q140, m1, m2})
            plug(d);
        MainWindow &w = start();
        post(offer("0140"));
        post(offer("0201"));
        post(offer("0202"));

        unplug(m1);
        QuorTest::leave(w, "0201");
        QCOMPARE(shown(w), QStringList({"0140"}));

        unplug(q140);
        QuorTest::leave(w, "0140");
        QTRY_COMPARE(shown(w), QStringList({"0202"}));
        QCOMPARE(queued(w), 1);

        current(w)->requestBoot();
        unplug(m2);
        QuorTest::leave(w, "0202");
        QTest::qWait(20);
        QCOMPARE(shown(w), QStringList({"0202"}));
    }

    // Offers wait while the about box offers an update and come up when it
    // closes; a device behind its dongle gets the cable message, whose answer
    // takes its offer away. Other messages leave the offers alone.
    void cableMessageAndHeldOffers()
    {
        plug(pairedDongle(0x0D01, 0x0202));
        plug(keyboard(0x0140));
        MainWindow &w = start();
        QTRY_VERIFY(QuorTest::isOpen(w, "kestro-m2"));
        QMetaObject::invokeMethod(&w, "on_btnMore_clicked");
        isAppUpdate = true;
        post(offer("0202"));
        post(offer("0140"));
        QVERIFY(shown(w).isEmpty());
        QCOMPARE(queued(w), 2);

        QuorTest::MessageAnswerer answer(MMessageBox::OkResult);
        isAppUpdate = false;
        w.findChild<AboutDialog *>()->close();
        QTRY_COMPARE(shown(w), QStringList({"0140"}));
        QCOMPARE(answer.seen,
                 QStringList({"Warning: Please connect the device with a USB cable to upgrade the firmware!"}));
        QCOMPARE(queued(w), 1);

        w.showMessage("something else");
        QCOMPARE(answer.seen.size(), 2);
        QCOMPARE(queued(w), 1);
        emit current(w)->closed("kestro-q140");
        QCOMPARE(queued(w), 0);
    }

    void bootloaderHandle_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("edition2");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("appUpdate");
        QTest::addColumn<QString>("dialogFor");
        QTest::newRow("device") << 0x0140 << 1 << 0 << "kestro-q140_1" << false << false << "kestro-q140";
        QTest::newRow("edition") << 0x0140 << 1 << 3 << "kestro-q140-halvet_1" << false << false
                                 << "kestro-q140-halvet";
        QTest::newRow("dongle") << 0x0D01 << 5 << 0 << "kestro-d1_5" << false << false << "kestro-d1";
        QTest::newRow("no firmware file") << 0x0140 << 1 << 0 << "" << false << false << "";
        QTest::newRow("file of another kind") << 0x0140 << 2 << 0 << "kestro-q140_1" << false << false << "";
        QTest::newRow("unknown product") << 0x9999 << 1 << 0 << "kestro-q140_1" << false << false << "";
        QTest::newRow("no answer") << 0x0140 << 1 << 0 << "kestro-q140_1" << true << false << "";
        QTest::newRow("update on offer") << 0x0140 << 1 << 0 << "kestro-q140_1" << false << true << "";
    }

    // A bootloader with no dialog waiting for it: a dialog of its own when its
    // product and firmware file are known; else its handle is closed again.
    void bootloaderHandle()
    {
        QFETCH(int, target);
        QFETCH(int, kind);
        QFETCH(int, edition2);
        QFETCH(QString, file);
        QFETCH(bool, silent);
        QFETCH(bool, appUpdate);
        QFETCH(QString, dialogFor);
        if (!file.isEmpty())
            QVERIFY(writeFirmware(file, 300));
        BootInfo info;
        info.targetPid = target;
        info.firmwareKind = kind;
        info.edition2 = edition2;
        const DevicePtr boot = bootloader(info);
        boot->setSilent(silent);
        plug(boot);
        MainWindow &w = start();
        isAppUpdate = appUpdate;

        QMetaObject::invokeMethod(&w, "initBootHandle");
        if (appUpdate) {
            QVERIFY(boot->transcript().isEmpty());
            QVERIFY(!handleMap.contains("boot"));
        } else {
            QCOMPARE(boot->transcript().first().bytes, bytes("00 80 00 08"));
        }
        if (dialogFor.isEmpty()) {
            QVERIFY(w.findChildren<FirmwareDialog *>().isEmpty());
            QCOMPARE(handlesOf("boot"), HidHandles());
            QCOMPARE(openHandleCount(), 0);
            return;
        }
        FirmwareDialog *dialog = current(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->targetName(), dialogFor);
        QCOMPARE(dialog->devicePid(), QStringLiteral("%1").arg(target, 4, 16, QLatin1Char('0')).toUpper());
        QCOMPARE(dialog->image(), image(300, 5));
        QVERIFY(dialog->bootHandle());
        QCOMPARE(handlesOf("boot").second, dialog->bootHandle());
        QCOMPARE(handlesOf(dialogFor).second, dialog->bootHandle());
    }

    // The dialog that sent its device to the bootloader gets the handle, and
    // a new one on retry; the handle it had is closed.
    void bootloaderReachesTheWaitingDialog()
    {
        const DevicePtr q140 = keyboard(0x0140);
        plug(q140);
        MainWindow &w = start();
        post(offer("0140"));
        FirmwareDialog *dialog = current(w);
        dialog->requestBoot();
        unplug(q140);
        QuorTest::leave(w, "0140");
        QuorTest::LogCapture log;
        BootInfo info;
        info.targetPid = 0x0140;
        info.firmwareKind = 1;
        plug(bootloader(info));
        QuorTest::arrive(w, Product::BootloaderPid);

        QTRY_VERIFY(dialog->bootHandle());
        QCOMPARE(log.count("重新获得Handle"), 1);
        QCOMPARE(w.findChildren<FirmwareDialog *>(), QList<FirmwareDialog *>({dialog}));
        QCOMPARE(handlesOf("boot").second, dialog->bootHandle());

        hid_device *first = dialog->bootHandle();
        emit dialog->retry();
        QCOMPARE(log.count("重新获得Handle"), 2);
        QVERIFY(dialog->bootHandle() && dialog->bootHandle() != first);
        QVERIFY(handleInfo(first).closed);
        QCOMPARE(handlesOf("boot").second, dialog->bootHandle());
    }

    // Closing a dialog of the bootloader path closes its handle, clears it
    // from every entry and leaves the offer of another device queued.
    void bootloaderDialogClosingKeepsOtherOffers()
    {
        plug(mouse(0x0201));
        BootInfo info;
        info.targetPid = 0x0140;
        info.firmwareKind = 1;
        plug(bootloader(info));
        QVERIFY(writeFirmware("kestro-q140_1", 300));
        MainWindow &w = start();
        QMetaObject::invokeMethod(&w, "initBootHandle");
        post(offer("0201"));
        QCOMPARE(shown(w), QStringList({"0140"}));
        hid_device *boot = current(w)->bootHandle();

        emit current(w)->closed("kestro-q140");
        QCOMPARE(shown(w), QStringList({"0201"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(handleInfo(boot).closed);
        for (const char *entry : {"boot", "kestro-q140"}) {
            QVERIFY(handleMap.contains(entry));
            QCOMPARE(handlesOf(entry), HidHandles());
        }
    }

    // A second unit of an online product shows up in its bootloader: the
    // online unit keeps its own handles, and its leaving does not close the
    // handle the dialog holds.
    void bootloaderOfAnOnlineProduct()
    {
        const DevicePtr q140 = keyboard(0x0140);
        plug(q140);
        BootInfo info;
        info.targetPid = 0x0140;
        info.firmwareKind = 1;
        const DevicePtr boot = bootloader(info);
        plug(boot);
        QVERIFY(writeFirmware("kestro-q140_1", 300));
        MainWindow &w = start();
        const HidHandles own = handlesOf("kestro-q140");
        QVERIFY(own.first && own.second);

        QMetaObject::invokeMethod(&w, "initBootHandle");
        FirmwareDialog *dialog = current(w);
        QVERIFY(dialog && dialog->bootHandle());
        QCOMPARE(handlesOf("kestro-q140"), own);
        QCOMPARE(handlesOf("boot").second, dialog->bootHandle());

        // The target leaving ends the dialog, which is not waiting for its
        // bootloader: the dialog closes its handle, once, after its steps.
        const QPointer<FirmwareDialog> guard(dialog);
        hid_device *bootHandle = dialog->bootHandle();
        unplug(q140);
        QuorTest::leave(w, "0140");
        QVERIFY(handleInfo(own.second).closed);
        QTRY_VERIFY(!guard);
        QVERIFY(handleInfo(bootHandle).closed);
        QCOMPARE(misuse(), QStringList());
    }

    // The check three seconds after a rescale leaves an upgrade's handle
    // alone; with no upgrade going it looks for a bootloader.
    void rescaleDuringABootloaderExchange()
    {
        BootInfo info;
        info.targetPid = 0x0140;
        info.firmwareKind = 1;
        const DevicePtr boot = bootloader(info);
        plug(boot);
        QVERIFY(writeFirmware("kestro-q140_1", 300));
        MainWindow &w = start();
        QMetaObject::invokeMethod(&w, "bootHandleAfterRescale");
        FirmwareDialog *dialog = current(w);
        QVERIFY(dialog && dialog->bootHandle());
        hid_device *held = dialog->bootHandle();
        const int queries = boot->transcript().size();

        QMetaObject::invokeMethod(&w, "bootHandleAfterRescale");
        QCOMPARE(dialog->bootHandle(), held);
        QVERIFY(!handleInfo(held).closed);
        QCOMPARE(boot->transcript().size(), queries);
    }

    void firmwareFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("loads");
        QTest::newRow("kind 1") << "kestro-m1" << 1 << "kestro-m1_1" << 200 << true;
        QTest::newRow("kind 1, too short") << "kestro-m1" << 1 << "kestro-m1_1" << 199 << false;
        QTest::newRow("kind 5") << "kestro-m1" << 5 << "kestro-m1_5" << 284 << true;
        QTest::newRow("kind 5, too short") << "kestro-m1" << 5 << "kestro-m1_5" << 283 << false;
        QTest::newRow("empty") << "kestro-m1" << 1 << "kestro-m1_1" << 0 << false;
        QTest::newRow("missing") << "kestro-m1" << 1 << "" << 0 << false;
        QTest::newRow("kind 0") << "kestro-m1" << 0 << "kestro-m1_0" << 300 << false;
        QTest::newRow("negative kind") << "kestro-m1" << -1 << "kestro-m1_-1" << 300 << false;
        QTest::newRow("a dongle's kind 0 is 5") << "dongle" << 0 << "dongle_5" << 300 << true;
        QTest::newRow("name leaving the folder") << "../kestro-m1" << 1 << "../kestro-m1_1" << 300 << false;
    }

    void firmwareFile()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(int, size);
        QFETCH(bool, loads);
        if (!file.isEmpty())
            QVERIFY(writeFirmware(file, size));
        MainWindow w;
        QCOMPARE(w.loadFirmwareFile(name, kind), loads);
        QCOMPARE(w.firmwareImage, loads ? image(size, 5) : QByteArray());
    }
};

QUOR_TEST_MAIN(TestFirmwareOffers)
#include "tst_firmwareoffers.moc"
