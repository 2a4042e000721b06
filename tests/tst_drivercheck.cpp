// The driver check with a driver layer of a system that needs drivers (a
// fake) and with the Linux layer: which products are checked and when, what
// the versions decide, and that a product is taken offline, its workers
// stopped and its handles closed before its installer would start.

#include "quortest.h"

#include "cataloguetest.h"
#include "fakedriverinstaller.h"
#include "logcapture.h"
#include "simtest.h"

#include "core/catalogue.h"
#include "core/quorbroadcast.h"
#include "window/mainwindow.h"
#include "manager/filemanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "manager/dkmanager.h"
#include "page/mouse/pagemouse.h"

#include "simhid.h"
#include "simmodels.h"

#include <QSettings>
#include <QTemporaryDir>

#include <optional>

using namespace SimHid;
using QuorTest::FakeDriverInstaller;
using QuorTest::handlesOf;
using QuorTest::isOpen;

namespace {

// The fixture products with driver pairs: a keyboard, a model-10 keyboard,
// two mice and a dongle.
bool writeCatalogue(const QString &q140Driver)
{
    const QString folder = Catalogue::folder();
    // The driver attribute is a comma-separated list: its first part is the driver whose installed
    // version gets compared, its second the installer to start. For "qdrv,qsetup" the fake is
    // keyed by "qdrv" and the expected start is "kestro-q140/qsetup".
    const auto row = [](const char *name, int type, int model, const char *pid, const QString &driver) {
        return QStringLiteral("<device name=\"%1\" title=\"%1\" type=\"%2\" model=\"%3\" vid=\"3A7E\" pid=\"%4\" "
                              "driver=\"%5\"/>")
            .arg(QLatin1String(name))
            .arg(type)
            .arg(model)
            .arg(QLatin1String(pid), driver);
    };
    // The chain stops at the first file that can't be written, and the caller's QVERIFY turns that
    // into a failed test. Both mice name the same driver, so they share one installed version and
    // differ only in what their packages ship.
    return QuorTest::installCatalogue()
        && QuorTest::writeBase64File(folder + "/keyboard.tml",
                                     "<list>" + row("kestro-q140", 1, 1, "0140", q140Driver)
                                         + row("kestro-k10", 1, 10, "0110", "kdrv,ksetup") + "</list>")
        && QuorTest::writeBase64File(folder + "/mouse.tml",
                                     "<list>" + row("kestro-m1", 2, 1, "0201", "mdrv,msetup")
                                         + row("kestro-m2", 2, 1, "0202", "mdrv,msetup") + "</list>")
        && QuorTest::writeBase64File(folder + "/dongle.tml",
                                     "<list><dongle name=\"kestro-d1\" title=\"D1\" vid=\"3A7E\" pid=\"0D01\" "
                                     "driver=\"ddrv,dsetup\"/></list>");
}

// Takes the handle pair by value, so a pair saved earlier can still be judged after the product's
// own entry has been cleared. Both halves must be closed.
bool closed(const HidHandles &h)
{
    return handleInfo(h.first).closed && handleInfo(h.second).closed;
}

} // namespace

class TestDriverCheck : public QuorTest::SimWindowTest
{
    Q_OBJECT

private slots:
    // Clears what an earlier test may have left in the simulation and the handle map. Data-driven
    // tests write the catalogue again with their own driver text before they start the window.
    void init()
    {
        reset();
        handleMap.clear();
        QVERIFY(writeCatalogue("qdrv,qsetup"));
    }

    void cleanup()
    {
        // The window goes first, so that handles it still holds at that point don't count against
        // the check that follows.
        window.reset();
        QuorTest::closeAndCheckHandles();
    }

    // At start every opened product but the model-10 keyboards, then each
    // product that arrives. An outdated product is neither queried nor handed
    // to the pages, and its handles are closed when its installer starts.
    void checksAtStartAndOnArrival()
    {
        // The fake must exist before start(), because the first check already runs in there.
        FakeDriverInstaller fake;
        fake.installed = {{"qdrv", "1.0.0.3"}, {"mdrv", "1.0.0.4"}};
        fake.shipped = {{"kestro-q140", "1.0.0.4"}, {"kestro-k10", "9.0.0.0"}, {"kestro-m1", "1.0.0.4"},
                        {"kestro-m2", "1.0.0.5"}, {"kestro-d1", "1.0.0.1"}};
        fake.withInstaller = {"kestro-q140", "kestro-k10", "kestro-m2", "kestro-d1"};
        QStringList starts;
        // Records the state at the very moment an installer would start; after start() returns it
        // would be too late to tell the order of closing and starting. The text before the slash
        // in the path is the product's name.
        fake.onStart = [&](const QString &path) {
            const QString name = path.section('/', 0, 0);
            starts << QStringLiteral("%1, entry %2, %3 handles open")
                          .arg(path, handlesOf(name) == HidHandles() ? "cleared" : "set")
                          .arg(openHandleCount());
        };
        const DevicePtr q140 = keyboard(0x0140);
        const DevicePtr d1 = dongle(0x0D01);
        for (const DevicePtr &d : {q140, keyboard(0x0110), mouse(0x0201), d1})
            plug(d);

        MainWindow &w = start();
        // The dongle is asked about first although it was plugged in last, so the order is that of
        // the check and not of arrival. The k10 must be missing here.
        QCOMPARE(fake.asked, QStringList({"kestro-d1", "kestro-q140", "kestro-m1"}));
        QCOMPARE(starts, QStringList({"kestro-d1/dsetup, entry cleared, 0 handles open",
                                      "kestro-q140/qsetup, entry cleared, 0 handles open"}));
        QVERIFY(!w.knownDongles().first()->opened);
        QVERIFY(!isOpen(w, "kestro-q140"));
        QVERIFY(isOpen(w, "kestro-k10"));
        QVERIFY(isOpen(w, "kestro-m1"));
        // An empty transcript is the proof that an outdated product was not queried before it was
        // given up.
        QVERIFY(q140->transcript().isEmpty());
        QVERIFY(d1->transcript().isEmpty());
        QCOMPARE(QuorTest::names(w.findChild<PageKeyboard *>("pageKeyboard")->deviceList()),
                 QStringList({"kestro-k10"}));

        plug(mouse(0x0202));
        QuorTest::arrive(w, "0202");
        // The arrival is worked off in the event loop, hence the wait. Two installers ran at
        // start, so the m2's is the third.
        QTRY_COMPARE(fake.started.size(), 3);
        QCOMPARE(fake.started.last(), QStringLiteral("kestro-m2/msetup"));
        QVERIFY(!isOpen(w, "kestro-m2"));
        QCOMPARE(QuorTest::names(w.findChild<PageMouse *>("pageMouse")->deviceList()),
                 QStringList({"kestro-m1"}));
    }

    void versionsDecide_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("shipped");
        QTest::addColumn<bool>("installs");
        QTest::newRow("older") << "qdrv,qsetup" << "1.0.0.3" << "1.0.0.4" << true;
        QTest::newRow("same") << "qdrv,qsetup" << "1.0.0.4" << "1.0.0.4" << false;
        // The first part that differs decides: 2 against 1 settles it, though the second part is
        // higher in the shipped version.
        QTest::newRow("installed one is newer") << "qdrv,qsetup" << "2.0.0.0" << "1.5.0.0" << false;
        // The last part has to be read in full: 45 is above 4, while its first digit alone would
        // make the versions equal.
        QTest::newRow("long last part") << "qdrv,qsetup" << "1.2.3.4" << "1.2.3.45" << true;
        // An empty installed version counts as older than whatever is shipped; in the next row an
        // empty shipped version never leads to an install.
        QTest::newRow("none installed") << "qdrv,qsetup" << "" << "1.0.0.1" << true;
        QTest::newRow("none shipped") << "qdrv,qsetup" << "1.0.0.1" << "" << false;
        // 11.0 is above 10.0, yet versions without four parts are not acted on.
        QTest::newRow("not four parts") << "qdrv,qsetup" << "10.0" << "11.0" << false;
        QTest::newRow("parts after the second") << "qdrv,qsetup,more" << "1.0.0.3" << "1.0.0.4" << true;
        // The versions alone would call for an install, as in "none installed", but without a
        // second part there is nothing to start and the product stays open.
        QTest::newRow("no installer named") << "qdrv" << "" << "1.0.0.1" << false;
    }

    void versionsDecide()
    {
        QFETCH(QString, driver);
        QFETCH(QString, installed);
        QFETCH(QString, shipped);
        QFETCH(bool, installs);
        QVERIFY(writeCatalogue(driver));
        FakeDriverInstaller fake;
        fake.installed.insert("qdrv", installed);
        fake.shipped.insert("kestro-q140", shipped);
        fake.withInstaller = {"kestro-q140"};
        plug(keyboard(0x0140));

        MainWindow &w = start();
        QCOMPARE(fake.started, installs ? QStringList({"kestro-q140/qsetup"}) : QStringList());
        // The two outcomes exclude each other: a product is either open or handed to its
        // installer.
        QCOMPARE(isOpen(w, "kestro-q140"), !installs);
    }

    // A package that arrives later finds the product at work: it leaves as in
    // a removal (a dongle's paired device first), its workers stopped while
    // its handles are still open, and the installer starts after they closed.
    void laterPackageTakesTheProductOfflineFirst()
    {
        FakeDriverInstaller fake;
        // No versions are set, so nothing is outdated at start and both products open normally.
        // The test adds the shipped versions later.
        fake.withInstaller = {"kestro-q140", "kestro-d1"};
        plug(keyboard(0x0140));
        plug(pairedDongle(0x0D01, 0x0202));
        MainWindow &w = start();
        QTRY_VERIFY(isOpen(w, "kestro-m2"));
        // The pairs are copied now because the entries are cleared by the time an installer
        // starts; onStart needs them to see whether those very handles were closed.
        const QMap<QString, HidHandles> handles{{"kestro-q140", handlesOf("kestro-q140")},
                                                {"kestro-d1", handlesOf("kestro-d1")}};
        QStringList steps;
        QObject context;
        QuorBroadcast *bus = QuorBroadcast::instance();
        bus->subscribe(CUSTOM_EVENT_DEVICE_OUT, &context, [&](QVariant name) {
            const HidHandles h = handlesOf(name.toString());
            // Looks at the handles during the broadcast itself. The null check covers a product
            // whose entry is already gone.
            steps << "out " + name.toString() + (h.first && !closed(h) ? ": handles open" : ": no handles");
        });
        fake.onStart = [&](const QString &path) {
            steps << "start " + path + (closed(handles.value(path.section('/', 0, 0))) ? ": handles closed" : "");
        };

        // A package of a product that is not open changes nothing.
        fake.asked.clear();
        bus->broadcast(CUSTOM_EVENT_DRIVER, QVariant("kestro-m1"));
        QVERIFY(fake.asked.isEmpty());

        // The installed version is still empty, so any shipped one makes the q140 outdated.
        fake.shipped.insert("kestro-q140", "1.0.0.1");
        bus->broadcast(CUSTOM_EVENT_DRIVER, QVariant("kestro-q140"));
        // Compared without waiting: leaving, closing and starting all have to be done when
        // broadcast() returns.
        QCOMPARE(steps, QStringList({"out kestro-q140: handles open", "start kestro-q140/qsetup: handles closed"}));
        QVERIFY(!isOpen(w, "kestro-q140"));
        QVERIFY(w.findChild<PageKeyboard *>("pageKeyboard")->deviceList().isEmpty());

        steps.clear();
        fake.shipped.insert("kestro-d1", "1.0.0.1");
        bus->broadcast(CUSTOM_EVENT_DRIVER, QVariant("kestro-d1"));
        // The m2 is reached through the dongle, so it has to leave while the dongle's handles
        // still exist. Only the dongle's installer starts.
        QCOMPARE(steps, QStringList({"out kestro-m2: handles open", "out kestro-d1: handles open",
                                     "start kestro-d1/dsetup: handles closed"}));
        QVERIFY(!isOpen(w, "kestro-m2"));
        QVERIFY(!w.knownDongles().first()->opened);
    }

    // A product that shows up but cannot be opened gets its package's
    // installer, or its package is fetched; Linux does neither.
    void openFailure_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("linux");
        QTest::addColumn<bool>("withInstaller");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("installer in the package") << "qdrv,qsetup" << false << true << true << false;
        QTest::newRow("package fetched") << "qdrv,qsetup" << false << false << false << true;
        // An installer is at hand, but a product without a driver in the catalogue gets neither a
        // start nor a fetch.
        QTest::newRow("no driver") << "" << false << true << false << false;
        QTest::newRow("linux") << "qdrv,qsetup" << true << true << false << false;
    }

    void openFailure()
    {
        QFETCH(QString, driver);
        QFETCH(bool, linux);
        QFETCH(bool, withInstaller);
        QFETCH(bool, started);
        QFETCH(bool, fetched);
        QVERIFY(writeCatalogue(driver));
        // Left empty in the Linux row, so that the platform's own layer answers there.
        std::optional<FakeDriverInstaller> fake;
        if (!linux)
            fake.emplace();
        if (fake && withInstaller)
            fake->withInstaller = {"kestro-q140"};
        const DevicePtr q140 = keyboard(0x0140);
        q140->setOpenFails(2, true);
        plug(q140);
        // Has to be in place before start(), since the lines counted below are logged from then
        // on.
        QuorTest::LogCapture log;

        MainWindow &w = start();
        QVERIFY(!isOpen(w, "kestro-q140"));
        // Without a fake the left side is false, which is what the Linux row expects.
        QCOMPARE(fake && fake->started == QStringList({"kestro-q140/qsetup"}), started);
        QCOMPARE(log.count("FileManager lastModified kestro-q140/driver/kestro-q140.zip"), fetched ? 1 : 0);
        // The download follows the query's answer, which the window does not wait for.
        const QString download = "FileManager download kestro-q140/driver/kestro-q140.zip to " + dataPath
            + "/driver as kestro-q140";
        if (fetched)
            QTRY_COMPARE(log.count(download), 1);
        else
            QCOMPARE(log.count(download), 0);
        // No server time came back: none is stored.
        QSettings config(dataPath + "/data/config.ini", QSettings::IniFormat);
        QVERIFY(!config.contains("/driver/kestro-q140"));
        // A fetch's file manager goes once its download has ended.
        QTRY_VERIFY(w.findChildren<FileManager *>().isEmpty());
    }

    void linuxRunsNoInstaller()
    {
        DriverInstaller &layer = DriverInstaller::instance();
        QVERIFY(!layer.driversNeeded());
        QVERIFY(layer.installedVersion("qdrv").isEmpty());
        QVERIFY(layer.shippedVersion("kestro-q140", "qdrv").isEmpty());
        QVERIFY(layer.installerPath("kestro-q140", "qsetup").isEmpty());

        QTemporaryDir dir;
        // A script that really could run: if it were started, it would leave the marker file
        // behind. It is made executable so that a missing marker can't be put down to file
        // permissions.
        const QString script = dir.filePath("setup");
        const QString marker = dir.filePath("ran");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner);
        QVERIFY(!layer.startInstaller(script));
        // Gives a script that was started in spite of the false result time to create the marker.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(marker));
    }
};

QUOR_TEST_MAIN(TestDriverCheck)
#include "tst_drivercheck.moc"
