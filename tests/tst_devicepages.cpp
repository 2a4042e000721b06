// The device pages hosting the managers in the running window with simulated
// devices: one manager per connected device, released and freed as devices
// come and go, the window's records filled by what the managers read, and the
// bootloader and lighting-editor events reaching the right manager.

#include "quortest.h"

#include "cataloguetest.h"
#include "simtest.h"
#include "widgettest.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "manager/devicemanager.h"
#include "manager/dhmanager.h"
#include "page/handset/pagehandset.h"
#include "page/keyboard/pagekeyboard.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "page/mouse/pagemouse.h"
#include "widget/popup/mmessagebox.h"
#include "window/mainwindow.h"

#include "xmltree.h"

#include "simhid.h"
#include "simmodels.h"

#include <QDir>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace SimHid;
using QuorTest::arrive;
using QuorTest::known;
using QuorTest::leave;

namespace {

// Looks a page up by type and object name. The result is used without a null check in the tests,
// so a renamed page shows up as a crash rather than as a failed comparison.
template<class Page = PageHandset>
Page *page(MainWindow &w, const char *name)
{
    return w.findChild<Page *>(name);
}

PageMouse *mousePage(MainWindow &w)
{
    return w.findChild<PageMouse *>("pageMouse");
}

// Callers compare the whole list, so a surplus manager or a changed order fails as well as an
// absent one.
template<class Page>
QStringList managedNames(Page *p)
{
    QStringList names;
    for (const DeviceManager *m : p->managers())
        names << m->device.name;
    return names;
}

// Linux lists one directory per thread of the process under /proc/self/task, so the number of
// entries is the number of live threads.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Counts the reports the simulated device recorded that begin with the given bytes. The text "00
// 03 8F" has two spaces, so the pattern is three bytes long. A shorter prefix also counts the
// longer reports: "00 03 18" matches "00 03 18 00 00 01".
int received(const DevicePtr &device, const QString &prefix)
{
    const QByteArray start = bytes(prefix, prefix.count(' ') + 1);
    int n = 0;
    for (const Record &r : device->transcript())
        n += r.bytes.startsWith(start) ? 1 : 0;
    return n;
}

// Writes a layout whose key count the caller picks, with indexes from 0 to keys - 1, so that a
// test can tell which version was read. The base name is spelt with an underscore, kestro_q140,
// although the device is called kestro-q140.
bool writeLayout(const QString &baseName, int keys)
{
    QString children = QStringLiteral("<lightModel><list1 model='1,2'/></lightModel>");
    for (int i = 0; i < keys; ++i)
        children += QStringLiteral("<key index='%1'/>").arg(i);
    return QuorTest::writeBase64File(QStringLiteral("%1/bin/tml/%2.tml").arg(dataPath, baseName),
                                     QStringLiteral("<layout>%1</layout>").arg(children));
}

// Gives an empty array when the file cannot be opened, so a caller that compares contents should
// know that the file exists.
QByteArray fileBytes(const QString &deviceName)
{
    QFile file(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(deviceName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Saves a device with profiles numbered from 1 and makes number 2 the current one. Two differs
// from the first profile that a device without profiles receives, so a test can see whether the
// stored choice was used. It needs a count of at least 2 for that index to name a profile.
bool writeProfiles(const QString &name, int count)
{
    Device d;
    d.name = name;
    d.index = 2;
    for (int i = 1; i <= count; ++i) {
        DeviceConfig c;
        c.index = i;
        c.name = QStringLiteral("PROFILE%1").arg(i);
        d.configs.append(c);
    }
    return SettingsXml::writeDeviceProfile(d, dataPath + QStringLiteral("/xml"));
}

} // namespace

// The tests plug simulated devices before start() builds the window. For later changes they plug
// or unplug first and then call arrive() or leave() with the product text, and only after that
// look at the managers.
class TestDevicePages : public QuorTest::SimWindowTest
{
    Q_OBJECT

private slots:
    // The handle map is global and the settings and layout files outlive a test, so all of them
    // are cleared here. A profile file left by one test would keep the next from seeing a device
    // without profiles.
    void init()
    {
        reset();
        handleMap.clear();
        QVERIFY(QuorTest::installCatalogue());
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
        QFile::remove(dataPath + QStringLiteral("/bin/tml/kestro_q140.tml"));
    }

    // The order matters: the window goes first, then the simulation is reset, then objects waiting
    // for a deferred delete are flushed. The handle check comes last because a manager still
    // waiting to be deleted could hold its handle open.
    void cleanup()
    {
        window.reset();
        reset();
        QTest::qWait(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
    }

    // The window's lighting calls reach the manager of the device they name.
    void lightingForwardsReachTheManagers()
    {
        const DevicePtr m1 = mouse(0x0201);
        const DevicePtr h1 = headset(0x0301);
        plug(m1);
        plug(h1);
        MainWindow &w = start();
        PageMouse *mice = mousePage(w);
        DeviceManager *mouseManager = mice->managers().first();
        // Watches that the lighting calls below store and save the power flag without announcing a
        // changed device.
        QSignalSpy changed(mouseManager, &DeviceManager::deviceChanged);

        mice->setLumeraPower(QStringLiteral("kestro-m2"), true);   // not connected
        QCOMPARE(mouseManager->device.lumera, 0);
        mice->setLumeraPower(QStringLiteral("kestro-m1"), true);
        QCOMPARE(mouseManager->device.lumera, 1);
        QCOMPARE(changed.count(), 0);
        // The file is read without waiting, so the save has to be finished when setLumeraPower
        // returns.
        const XmlTree::Node root = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_kestro-m1.xml"));
        QCOMPARE(root.attributes.value("lumera"), QStringLiteral("1"));

        mice->setDevicePoint(QStringLiteral("kestro-m1"), 30, 40);
        QCOMPARE(mouseManager->device.point, QPoint(30, 40));

        // The headset in its own effect leaves host-driven lighting again.
        const int before = received(h1, "00 03 19 88");
        page(w, "pageHandset")->managers().first()->restoreLighting();
        QTRY_COMPARE(received(h1, "00 03 19 88"), before + 1);
    }

    // Follows managers through start, removal, return and a full rescan, and checks that the
    // keyboard page is left alone while the mouse goes.
    void oneManagerPerDeviceComesAndGoes()
    {
        const DevicePtr q140 = keyboard(0x0140);
        const DevicePtr m1 = mouse(0x0201);
        const DevicePtr h1 = headset(0x0301);
        for (const DevicePtr &d : {q140, m1, h1})
            plug(d);
        MainWindow &w = start();
        QCOMPARE(managedNames(page<PageKeyboard>(w, "pageKeyboard")), QStringList{"kestro-q140"});
        QCOMPARE(managedNames(mousePage(w)), QStringList{"kestro-m1"});
        QCOMPARE(managedNames(page(w, "pageHandset")), QStringList{"kestro-h1"});
        // The page is their parent, and each talks to its device.
        const QPointer<DeviceManager> mouseManager = mousePage(w)->managers().first();
        QCOMPARE(mouseManager->parent(), mousePage(w));
        QCOMPARE(mouseManager->currentWorker()->path(), QStringLiteral("kestro-m1"));

        unplug(m1);
        leave(w, "0201");
        // The manager leaves the page's list at once, but the object itself may be destroyed a
        // little later. That is why the list is checked directly and the pointer is polled.
        QVERIFY(mousePage(w)->managers().isEmpty());
        QTRY_VERIFY(!mouseManager);
        QCOMPARE(managedNames(page<PageKeyboard>(w, "pageKeyboard")), QStringList{"kestro-q140"});

        plug(m1);
        arrive(w, "0201");
        QTRY_COMPARE(managedNames(mousePage(w)), QStringList{"kestro-m1"});

        // A new list replaces every manager.
        const QPointer<DeviceManager> keyboardManager = page<PageKeyboard>(w, "pageKeyboard")->managers().first();
        // Called by name through the meta-object system. Window and test share a thread, so the
        // slot runs before the call returns and the new list can be checked on the next line.
        QMetaObject::invokeMethod(&w, "deviceTimerOut");
        QCOMPARE(managedNames(page<PageKeyboard>(w, "pageKeyboard")), QStringList{"kestro-q140"});
        // The QPointer holds either the old manager or null, so a new manager placed at a reused
        // address is not mistaken for the old one.
        QVERIFY(page<PageKeyboard>(w, "pageKeyboard")->managers().first() != keyboardManager);
        QTRY_VERIFY(!keyboardManager);
    }

    // Two devices go and return three times. If each manager left one thread behind, the count
    // would end six above the starting value.
    void replugLeavesNoThreadBehind()
    {
        const DevicePtr q140 = keyboard(0x0140);
        const DevicePtr m1 = mouse(0x0201);
        plug(q140);
        plug(m1);
        MainWindow &w = start();
        // Gives threads started with the window time to settle, so that the baseline is not taken
        // halfway through.
        QTest::qWait(100);
        const int before = threadCount();
        for (int round = 0; round < 3; ++round) {
            unplug(q140);
            leave(w, "0140");
            unplug(m1);
            leave(w, "0201");
            plug(q140);
            arrive(w, "0140");
            plug(m1);
            arrive(w, "0201");
            // Both managers must be back before the next round, or the unplugging would hit a
            // device that is not yet managed.
            QTRY_COMPARE(managedNames(page<PageKeyboard>(w, "pageKeyboard")), QStringList{"kestro-q140"});
            QTRY_COMPARE(managedNames(mousePage(w)), QStringList{"kestro-m1"});
        }
        // Threads of released managers may still be ending, so the count is polled until it
        // returns to the baseline.
        QTRY_COMPARE(threadCount(), before);
        QVERIFY2(misuse().isEmpty(), qPrintable(misuse().join('\n')));
    }

    void windowRecordCarriesWhatTheManagerRead()
    {
        // Layout and profiles have to be on disk before start(), because the manager made there
        // reads them.
        QVERIFY(writeLayout("kestro_q140", 2));
        QVERIFY(writeProfiles("kestro-q140", 3));
        const DevicePtr q140 = keyboard(0x0140);
        plug(q140);
        MainWindow &w = start();
        QCOMPARE(known(w, "kestro-q140")->keys.size(), 2);
        QCOMPARE(known(w, "kestro-q140")->list1, (QList<int>{1, 2}));
        QCOMPARE(known(w, "kestro-q140")->configs.size(), 3);
        QCOMPARE(known(w, "kestro-q140")->index, 2);
        QCOMPARE(page<PageKeyboard>(w, "pageKeyboard")->deviceList().first().configs.size(), 3);

        // On its return the record takes what the new manager read.
        unplug(q140);
        leave(w, "0140");
        // The layout changes while the device is away. Five keys instead of two then prove that
        // the record was filled again and not kept from the first connection.
        QVERIFY(writeLayout("kestro_q140", 5));
        plug(q140);
        arrive(w, "0140");
        QTRY_COMPARE(managedNames(page<PageKeyboard>(w, "pageKeyboard")), QStringList{"kestro-q140"});
        QCOMPARE(known(w, "kestro-q140")->keys.size(), 5);
        // Still three: the profiles are read again from the file and replace the old ones. Adding
        // them to the record would give six.
        QCOMPARE(known(w, "kestro-q140")->configs.size(), 3);
    }

    // Showing a device makes its current profile the manager's; a keyboard or
    // mouse without profiles gets its first one, saved to its settings file.
    void navigationGivesADeviceItsProfile()
    {
        QVERIFY(writeProfiles("kestro-m1", 3));
        // Taken before the window exists, so a rewrite at start-up would be noticed as well as one
        // caused by the click.
        const QByteArray mouseFile = fileBytes("kestro-m1");
        const DevicePtr q140 = keyboard(0x0140);
        const DevicePtr m1 = mouse(0x0201);
        plug(q140);
        plug(m1);
        MainWindow &w = start();
        QSignalSpy keyboardChanged(page<PageKeyboard>(w, "pageKeyboard"), SIGNAL(deviceChanged(Device)));

        w.findChild<QPushButton *>("btnKeyboard")->click();
        QCOMPARE(page<PageKeyboard>(w, "pageKeyboard")->currentDevice(), QStringLiteral("kestro-q140"));
        const XmlTree::Node root = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_kestro-q140.xml"));
        QCOMPARE(root.attributes.value("index"), QStringLiteral("1"));
        QCOMPARE(root.children.size(), 1);
        QCOMPARE(root.children.first().attributes.value("name"), QStringLiteral("PROFILE1"));
        // Creating the first profile is announced exactly once, and the window's record checked
        // next holds that profile.
        QCOMPARE(keyboardChanged.count(), 1);
        QCOMPARE(known(w, "kestro-q140")->configs.size(), 1);
        QCOMPARE(page<PageKeyboard>(w, "pageKeyboard")->managers().first()->currentConfig.index, 1);

        // A mouse with profiles: the one its file names is current, the file untouched.
        w.findChild<QPushButton *>("btnMouse")->click();
        QCOMPARE(mousePage(w)->managers().first()->currentConfig.index, 2);
        QCOMPARE(fileBytes("kestro-m1"), mouseFile);
    }

    // Without a settings file the click creates PROFILE1, whose saved form must hold six dpi
    // stages with index 1 and a light section that is switched on.
    void mouseWithoutProfilesGetsDefaultStages()
    {
        const DevicePtr m1 = mouse(0x0201);
        plug(m1);
        MainWindow &w = start();
        w.findChild<QPushButton *>("btnMouse")->click();
        const XmlTree::Node root = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_kestro-m1.xml"));
        QCOMPARE(root.children.size(), 1);
        const XmlTree::Node &first = root.children.first();
        QCOMPARE(first.attributes.value("name"), QStringLiteral("PROFILE1"));
        for (const XmlTree::Node &section : first.children) {
            if (section.tag == QLatin1String("dpi")) {
                QCOMPARE(section.attributes.value("index"), QStringLiteral("1"));
                QCOMPARE(section.children.size(), 6);
            } else if (section.tag == QLatin1String("light")) {
                QCOMPARE(section.attributes.value("power"), QStringLiteral("1"));
                QVERIFY(section.children.isEmpty());   // no gradient
            }
        }
    }

    void failedSaveIsShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("keyboard") << "keyboard" << "quor_kestro-q140.xml";
        QTest::newRow("mouse") << "mouse" << "quor_kestro-m1.xml";
    }

    // A settings file that cannot be written is shown, once, on the page.
    void failedSaveIsShown()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        const bool isKeyboard = kind == QLatin1String("keyboard");
        const DevicePtr sim = isKeyboard ? keyboard(0x0140) : mouse(0x0201);
        plug(sim);
        MainWindow &w = start();
        // This flag is static and so shared by the managers. A failure signalled earlier would
        // keep the message from appearing here.
        DeviceManager::saveFailureSignalled = false;
        // The hook makes each save fail until it is removed below. No check macro stands in
        // between, because a failing one returns from the function and would leave the hook
        // installed for later tests.
        SettingsXml::beforeCommit = [](const QString &) { return false; };
        w.findChild<QPushButton *>(isKeyboard ? "btnKeyboard" : "btnMouse")->click();
        PageKeyboard *keyboardPage = page<PageKeyboard>(w, "pageKeyboard");
        QWidget *shown = isKeyboard ? static_cast<QWidget *>(keyboardPage) : mousePage(w);
        DeviceManager *manager = isKeyboard ? static_cast<DeviceManager *>(keyboardPage->managers().first())
                                            : mousePage(w)->managers().first();
        // The click already failed to save the new first profile. Renaming it provokes a second
        // failure, which must not open a second box.
        manager->renameConfig(QStringLiteral("again"));
        SettingsXml::beforeCommit = nullptr;

        const QList<MMessageBox *> boxes = shown->findChildren<MMessageBox *>();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first()->isVisible());
        // An empty text would match a blank label in the box, so the language entry is checked
        // first.
        QVERIFY(!languageText(QStringLiteral("saveFail")).isEmpty());
        QStringList texts;
        for (const QLabel *label : boxes.first()->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(languageText(QStringLiteral("saveFail"))), qPrintable(texts.join('|')));
        QVERIFY(!QFile::exists(dataPath + QStringLiteral("/xml/") + file));
        QuorTest::saveScreenshot(boxes.first(), QStringLiteral("devicepage_savefail_") + kind);
        boxes.first()->close();
    }

    // The event carries the product text "0140" and not a device name, so only the keyboard may
    // receive the report.
    void bootRequestReachesTheDevicesOfThatProduct()
    {
        const DevicePtr q140 = keyboard(0x0140);
        const DevicePtr m1 = mouse(0x0201);
        plug(q140);
        plug(m1);
        start();
        QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_OPEN_BOOT, QVariant("0140"));
        QTRY_COMPARE(received(q140, "00 03 8F"), 1);
        // A wrongly routed report cannot be waited for, so the mouse gets a short time in which
        // one could still arrive.
        QTest::qWait(50);
        QCOMPARE(received(m1, "00 03 8F"), 0);
    }

    void editorReportsReachTheNamedDevice()
    {
        const DevicePtr h1 = headset(0x0301);
        const DevicePtr q140 = keyboard(0x0140);
        plug(h1);
        plug(q140);
        MainWindow &w = start();
        DeviceManager *headset = page(w, "pageHandset")->managers().first();
        // The same flag that setLumeraPower sets, written here straight into the manager's record
        // before the reports are posted.
        headset->device.lumera = 1;
        // The list order is fixed: device name, report, then the same two trailing values that
        // sendReport is given below.
        auto post = [](int event, const QString &name, const QByteArray &report) {
            QuorBroadcast::instance()->broadcast(event, QVariantList{name, report, 2, false});
        };
        post(CUSTOM_EVENT_LUMERA_HANDSET, "kestro-h1", bytes("00 03 18 00 00 01"));
        post(CUSTOM_EVENT_LUMERA_HANDSET, "kestro-h1", bytes("00 03 5A 00 00 02", 64));   // short: padded
        post(CUSTOM_EVENT_LUMERA_HANDSET, "kestro-h9", bytes("00 03 18 00 00 03"));       // no such device
        post(CUSTOM_EVENT_LUMERA_KEYBOARD, "kestro-h1", bytes("00 03 18 00 00 04"));      // the keyboards' event
        const QByteArray marker = bytes("00 03 7F");   // everything posted before it was sent by then
        headset->sendReport(reinterpret_cast<const unsigned char *>(marker.constData()), 2, false);
        QTRY_COMPARE(received(h1, "00 03 7F"), 1);
        // Of the three reports with this prefix only the first may arrive. The unknown name or the
        // keyboards' event would raise the count to 2 or 3, and the next line checks which one it
        // was.
        QCOMPARE(received(h1, "00 03 18"), 1);
        QCOMPARE(received(h1, "00 03 18 00 00 01"), 1);
        QCOMPARE(received(h1, "00 03 5A 00 00 02"), 1);
        QCOMPARE(received(q140, "00 03 18"), 0);
    }
};

QUOR_TEST_MAIN(TestDevicePages)
#include "tst_devicepages.moc"
