// The mouse page on simulated mice: one manager per online mouse and product
// id, the mouse shown and its first profile, the tabs' panels, and the bus
// events, colour broadcasts and resume reaching the right managers.

#include "quortest.h"

#include "cataloguetest.h"
#include "logcapture.h"
#include "simmanager.h"
#include "simtest.h"
#include "xmltree.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/handlemap.h"
#include "core/quorbroadcast.h"
#include "manager/dmmanager.h"
#include "page/mouse/pagemouse.h"
#include "widget/item/featureitem.h"

#include "simhid.h"
#include "simmodels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <cstring>

using namespace SimHid;

namespace {

// QUOR_TEST_FIXTURES has to be a string literal, because it is joined to "/mousepage" at compile
// time.
const QString Fixtures = QStringLiteral(QUOR_TEST_FIXTURES "/mousepage");
const QString M6 = QStringLiteral("kestro-m6");
const QString M10 = QStringLiteral("kestro-m10");

// The fixture catalogue's record of that name; plugged and opened when `online`.
Device mouseRecord(const QString &name, bool online = true)
{
    // The catalogue is read anew on each call, so every caller gets its own copy and may change it
    // freely. A name that is not in the file yields a default Device, not an error.
    const QList<Device> catalogue = Catalogue::readDevices(Fixtures + QStringLiteral("/mouse.tml"));
    Device d;
    for (const Device &c : catalogue) {
        if (c.name == name)
            d = c;
    }
    if (online) {
        // The simulated mouse has to be plugged before this call, which is why the tests call
        // plugMouse() first. With `online` false no link is touched and only the catalogue data
        // comes back.
        HidLink::openDevice(d);
        d.opened = true;
    }
    return d;
}

DevicePtr plugMouse(unsigned short pid)
{
    DevicePtr sim = mouse(pid);
    plug(sim);
    return sim;
}

QStringList names(const QList<DMManager *> &managers)
{
    QStringList list;
    for (const DMManager *m : managers)
        list << m->device.name;
    return list;
}

// Gives null when no manager has that name. The callers dereference the result at once, so use it
// only for mice the page is known to serve.
DMManager *managerOf(const PageMouse &page, const QString &name)
{
    for (DMManager *m : page.managers()) {
        if (m->device.name == name)
            return m;
    }
    return nullptr;
}

int received(const DevicePtr &device, const QString &prefix)
{
    // The length is the number of bytes written in the prefix: "00 03 8F" has two spaces, hence
    // three bytes. Without it the pattern could carry padding that startsWith() would then also
    // have to match.
    const QByteArray start = bytes(prefix, prefix.count(' ') + 1);
    int n = 0;
    for (const Record &r : device->transcript())
        n += r.bytes.startsWith(start) ? 1 : 0;
    return n;
}

// Shows each mouse once, so that each gets and sends its first profile, and
// waits until that went out; then the transcript is cleared.
void showEach(PageMouse &page, const QList<std::pair<QString, DevicePtr>> &mice)
{
    // Each mouse has to settle before the next is shown, and the transcript is cleared only after
    // the last, so later checks see none of the first profiles' reports. The last mouse in the
    // list stays current.
    for (const auto &[name, sim] : mice) {
        page.setCurrentDevice(name);
        QuorTest::settledReports(*managerOf(page, name), sim);
    }
    clearTranscript();
}

bool visible(PageMouse &page, const char *name)
{
    // The page itself is never shown in most tests, so isVisible() would be false throughout;
    // isVisibleTo() tells whether the widget would appear if the page did. A name that finds no
    // widget counts as hidden, so a renamed widget reads as a 0 in the tabs test.
    QWidget *w = page.findChild<QWidget *>(name);
    return w && w->isVisibleTo(&page);
}

} // namespace

// Most tests follow one path: plug simulated mice, hand their records to a PageMouse, select a
// mouse by name, act through the page, the bus or a manager, then compare the reports that reached
// the mouse. Selecting a mouse itself sends reports, so tests that compare traffic let it settle
// and clear the transcript first. Objects released by the page are freed from the event loop, so
// checks for their end have to wait.
class TestMousePage : public QObject
{
    Q_OBJECT

    QObject busOwner;

private slots:
    // Runs once, ahead of all tests, so the bus exists before any page or manager is built and is
    // shared by them all.
    void initTestCase() { QuorBroadcast::create(&busOwner); }

    // Runs before every test and every data row, so settings written by one row, such as a first
    // profile, are gone for the next.
    void init()
    {
        QuorTest::freshManagerState();
        QDir(dataPath + QStringLiteral("/bin/tml")).removeRecursively();
        // removeRecursively() deletes the directory itself too, so it has to be made again before
        // the layouts are copied in.
        QDir().mkpath(dataPath + QStringLiteral("/bin/tml"));
        for (const QString &file : {QStringLiteral("kestro_m6.tml"), QStringLiteral("kestro_m10.tml")})
            QVERIFY(QuorTest::copyFile(Fixtures + QStringLiteral("/tml/") + file, dataPath + QStringLiteral("/bin/tml/") + file));
    }

    void cleanup() { QuorTest::endManagerTest(); }

    void deviceList_data()
    {
        QTest::addColumn<QStringList>("given");        // name, "+" for online
        QTest::addColumn<QStringList>("managed");
        QTest::addColumn<QList<bool>>("writtenBack");   // per entry: completed by a manager
        QTest::newRow("one pid twice") << QStringList{"+kestro-m6", "+kestro-m6"} << QStringList{M6}
                                       << QList<bool>{true, false};
        QTest::newRow("keyboard") << QStringList{"+keyboard"} << QStringList{} << QList<bool>{false};
        QTest::newRow("offline mouse") << QStringList{"kestro-m10", "+kestro-m6"} << QStringList{M6}
                                       << QList<bool>{false, true};
        QTest::newRow("two mice") << QStringList{"+kestro-m10", "+kestro-m6"} << QStringList{M10, M6}
                                  << QList<bool>{true, true};
    }

    // Managers for the first entry of each online mouse only; those entries
    // come back completed with the layout the manager read.
    void deviceList()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, managed);
        QFETCH(QList<bool>, writtenBack);
        // Both mice are plugged in every row, so a missing manager comes from the entry's opened
        // flag or type and not from absent hardware.
        const DevicePtr m6 = plugMouse(0x0261);
        const DevicePtr m10 = plugMouse(0x0210);
        QList<Device> devices;
        for (const QString &entry : given) {
            const bool online = entry.startsWith('+');
            const QString name = online ? entry.mid(1) : entry;
            if (name == QLatin1String("keyboard")) {
                Device k;
                k.name = QStringLiteral("kestro-q140");
                k.pid = QStringLiteral("0140");
                k.type = DeviceType::Keyboard;
                // Marked as opened so that its type is the only ground for leaving it out.
                k.opened = true;
                devices << k;
            } else {
                // An entry equal to one already listed is not opened a second time, yet the next
                // line still flags it as opened. In the row "one pid twice" both entries therefore
                // count as online and the page has to drop the second by itself.
                devices << mouseRecord(name, online && !devices.contains(mouseRecord(name, false)));
                devices.last().opened = online;
            }
        }
        PageMouse page;
        QSignalSpy counts(&page, &PageMouse::device_count_changed);
        page.setDeviceList(devices);
        QCOMPARE(names(page.managers()), managed);
        QCOMPARE(QuorTest::names(page.deviceList()), managed);
        // One signal for the whole list, carrying the number of managers and not the number of
        // entries: the row "offline mouse" gives two entries but reports 1.
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.first().first().toInt(), managed.size());
        // Setting the list selects nothing; a mouse becomes current only through
        // setCurrentDevice().
        QVERIFY(!page.current());
        // The page writes into the list it was given. In the row "one pid twice" the first entry
        // gets its keys and the second stays without, since no manager was made from it.
        for (int i = 0; i < devices.size(); ++i)
            QCOMPARE(!devices.at(i).keys.isEmpty(), writtenBack.at(i));
    }

    // The current mouse leaving shows the first one left; the last leaving
    // leaves none; an unknown one changes nothing but is counted.
    void removals()
    {
        const DevicePtr m6 = plugMouse(0x0261);
        const DevicePtr m10 = plugMouse(0x0210);
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6), mouseRecord(M10)});
        // The second mouse is made current so that its removal has to move the selection back to
        // the first.
        page.setCurrentDevice(M10);
        QCOMPARE(page.currentDevice(), M10);
        // Created after the list was set, so only the three updateDevice() calls below are
        // counted: 1 after the M10 leaves, 1 again for the unknown mouse, 0 at the end.
        QSignalSpy counts(&page, &PageMouse::device_count_changed);

        // A record whose opened flag is not set tells updateDevice() that the mouse has left.
        Device gone = mouseRecord(M10, false);
        unplug(m10);
        page.updateDevice(gone);
        QCOMPARE(page.currentDevice(), M6);
        QCOMPARE(names(page.managers()), QStringList{M6});
        QCOMPARE(QuorTest::names(page.deviceList()), QStringList{M6});

        Device unknown;
        unknown.name = QStringLiteral("kestro-m9");
        unknown.pid = QStringLiteral("0299");
        page.updateDevice(unknown);
        QCOMPARE(names(page.managers()), QStringList{M6});

        unplug(m6);
        page.updateDevice(mouseRecord(M6, false));
        QVERIFY(!page.current());
        QVERIFY(page.managers().isEmpty());
        QVERIFY(page.deviceList().isEmpty());
        QCOMPARE(counts.size(), 3);
        QCOMPARE(counts.at(0).first().toInt(), 1);
        QCOMPARE(counts.at(1).first().toInt(), 1);
        QCOMPARE(counts.at(2).first().toInt(), 0);
    }

    // An arrival for a mouse that has a manager replaces it: one manager, the
    // old one freed, and the mouse stays the current one.
    void arrivalForServedMouse()
    {
        const DevicePtr m6 = plugMouse(0x0261);
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6)});
        page.setCurrentDevice(M6);
        // A QPointer turns null when its object is destroyed, which lets the last check see the
        // old manager go without touching freed memory.
        const QPointer<DMManager> first = page.managers().first();
        Device again = mouseRecord(M6, false);
        // Only the flag is set, without opening the link again: the flag is what makes this update
        // an arrival.
        again.opened = true;
        page.updateDevice(again);
        QCOMPARE(page.managers().size(), 1);
        QCOMPARE(page.deviceList().size(), 1);
        // This holds whether or not the old manager has been freed yet: `first` is then either
        // null or still a different object.
        QVERIFY(page.managers().first() != first);
        QCOMPARE(page.current(), page.managers().first());
        QTRY_VERIFY(!first);
    }

    void firstProfile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pid");
        QTest::newRow("model 6") << M6 << 0x0261;
        QTest::newRow("model 10") << M10 << 0x0210;
    }

    // A mouse without profiles gets "PROFILE1", written to its settings file,
    // and the manager's whole profile reaches the mouse.
    void firstProfile()
    {
        QFETCH(QString, name);
        QFETCH(int, pid);
        const DevicePtr sim = plugMouse(ushort(pid));
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(name)});
        DMManager *m = page.managers().first();
        // Whatever the manager sends on being created is drained and cleared here, so `shown`
        // holds only what selecting the mouse sends.
        QuorTest::settledReports(*m, sim);
        clearTranscript();
        page.setCurrentDevice(name);
        const QStringList shown = QuorTest::settledReports(*m, sim);

        const XmlTree::Node root =
            XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(name));
        QCOMPARE(root.attributes.value("index"), QStringLiteral("1"));
        QCOMPARE(root.children.size(), 1);
        const XmlTree::Node &profile = root.children.first();
        QCOMPARE(profile.attributes.value("name"), QStringLiteral("PROFILE1"));
        bool sawDpi = false;
        bool sawLight = false;
        for (const XmlTree::Node &section : profile.children) {
            if (section.tag == QLatin1String("dpi")) {
                sawDpi = true;
                QCOMPARE(section.attributes.value("index"), QStringLiteral("1"));
                QCOMPARE(section.children.size(), 6);
            } else if (section.tag == QLatin1String("light")) {
                sawLight = true;
                QCOMPARE(section.attributes.value("power"), QStringLiteral("1"));
            }
        }
        QVERIFY(sawDpi && sawLight);
        QCOMPARE(m->currentConfig.index, 1);
        // The light's centre starts in the middle of the device picture, with integer division, so
        // an odd width or height rounds down.
        QCOMPARE(m->currentConfig.light.centerX, m->device.width / 2);
        QCOMPARE(m->currentConfig.light.centerY, m->device.height / 2);

        // Everything the manager sends for the profile went to the mouse, in
        // that order (the keys may go ahead through the on-board write).
        clearTranscript();
        m->applyAll();
        const QStringList applied = QuorTest::settledReports(*m, sim);
        QVERIFY(!applied.isEmpty());
        // Checks that `applied` is a subsequence of `shown`: `at` moves on only when the next
        // awaited report turns up. With applied A B C and shown A K B C it goes 1, 1, 2, 3 and
        // passes; a missing or swapped report leaves it short of the size. The bounds test comes
        // first, so at() is not called past the end once all are found.
        int at = 0;
        for (const QString &report : shown)
            at += at < applied.size() && report == applied.at(at) ? 1 : 0;
        QVERIFY2(at == applied.size(), qPrintable(applied.join('\n') + "\n--\n" + shown.join('\n')));
        QCOMPARE(page.findChild<QComboBox *>("configBox")->currentText(), QStringLiteral("PROFILE1"));
    }

    // The managers' signals reach the window through the page while the
    // managers are the page's, and no longer once they are released.
    void managerSignalsRelayed()
    {
        const DevicePtr m6 = plugMouse(0x0261);
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6)});
        page.setCurrentDevice(M6);
        QSignalSpy changed(&page, &PageMouse::deviceChanged);
        QSignalSpy sound(&page, &PageMouse::soundLinkage);
        QSignalSpy macros(&page, &PageMouse::macroChanged);
        const QPointer<DMManager> m = page.managers().first();

        Device renamed = m->device;
        renamed.title = QStringLiteral("renamed");
        emit m->deviceChanged(renamed);
        // The page replaces its own record with the one the signal carries, then passes the signal
        // on.
        QCOMPARE(page.deviceList().first().title, QStringLiteral("renamed"));
        QCOMPARE(changed.size(), 1);
        emit m->soundLinkage();
        emit m->macroChanged();
        QCOMPARE(sound.size(), 1);
        QCOMPARE(macros.size(), 1);
        // A profile number beyond the box is ignored.
        emit m->configSwitched(5);
        // The negative side of the same check; the mouse has one profile, so neither number has a
        // row in the box.
        emit m->configSwitched(-1);
        QCOMPARE(page.current(), m.data());

        page.setDeviceList(QList<Device>{});
        // The manager outlives its release until the event loop runs, so the emits below are still
        // legal and show that its signals are no longer connected to the page.
        QVERIFY(m);   // freed later
        emit m->deviceChanged(renamed);
        emit m->soundLinkage();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(sound.size(), 1);
        QTRY_VERIFY(!m);
    }

    // The editor's reports for a mouse reach only that mouse, as 65 bytes.
    void editorReports()
    {
        const DevicePtr m6 = plugMouse(0x0261);
        const DevicePtr m10 = plugMouse(0x0210);
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6), mouseRecord(M10)});
        showEach(page, {{M6, m6}, {M10, m10}});
        // Both managers get the same lighting state, so only the name in the event can decide
        // which mouse receives the report.
        for (DMManager *m : page.managers()) {
            m->currentConfig.light.power = 1;
            m->device.lumera = 1;
        }
        auto post = [](const QString &name, const QByteArray &report) {
            QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_LUMERA_MOUSE, QVariantList{name, report, 2, false});
        };
        post(M6, bytes("00 03 18 00 00 01", 70));   // cut to 65
        post(M6, bytes("00 03 18 00 01 02", 10));   // padded to 65
        post(QStringLiteral("kestro-m9"), bytes("00 03 18 00 00 03"));
        // The text form leaves out the zero padding, so the long and the short report both end at
        // their last non-zero byte. They have to arrive in the order they were posted.
        QStringList expected{"O 00 03 18 00 00 01", "O 00 03 18 00 01 02"};
        QCOMPARE(QuorTest::settledReports(*managerOf(page, M6), m6), expected);
        QCOMPARE(QuorTest::settledReports(*managerOf(page, M10), m10), QStringList{});
    }

    void bootRequest()
    {
        const DevicePtr m6 = plugMouse(0x0261);
        const DevicePtr m10 = plugMouse(0x0210);
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6), mouseRecord(M10)});
        QuorTest::LogCapture log;
        // An empty id and one that no mouse has come first, so a page that matched them too
        // loosely would send a boot report too many. Only "0210" belongs to a managed mouse.
        for (const char *pid : {"", "0999", "0210"})
            QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_OPEN_BOOT, QVariant(QString::fromLatin1(pid)));
        QTRY_COMPARE(received(m10, "00 03 8F"), 1);
        // The other mouse has to settle before the zero is checked, or a report still on its way
        // would go unnoticed.
        QuorTest::settledReports(*managerOf(page, M6), m6);
        QCOMPARE(received(m6, "00 03 8F"), 0);
        // Logged once for the request, although two managers are there to take it.
        QCOMPARE(log.count(QStringLiteral("收到广播：CUSTOM_EVENT_OPEN_BOOT 0210")), 1);
        QCOMPARE(log.count(QStringLiteral("收到广播：CUSTOM_EVENT_OPEN_BOOT ")), 1);
    }

    // Reading `shown`: "0101100 1 1" means leftLayout2, lightLayout and lightPower are visible,
    // then rtbLayout is visible, then the source buttons are enabled. A "-" stands in the last
    // place for the "zdy" tab, where those buttons are not looked at.
    void tabs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("power");
        QTest::addColumn<int>("lumera");
        QTest::addColumn<int>("mode");
        // leftLayout1, leftLayout2, leftLayout3, lightLayout, lightPower,
        // btnOnboard, rightBottomLayout, rtbLayout, source buttons enabled
        QTest::addColumn<QString>("shown");
        QTest::newRow("zdy, m6") << M6 << "zdy" << 1 << 0 << 0 << "0000011 0 -";
        QTest::newRow("zdy, m10 with Fn") << M10 << "zdy" << 1 << 0 << 0 << "0000011 1 -";
        QTest::newRow("light, effects") << M6 << "light" << 1 << 0 << 0 << "0101100 1 1";
        QTest::newRow("light, editor") << M6 << "light" << 1 << 1 << 0 << "0010100 1 1";
        QTest::newRow("light, off") << M6 << "light" << 0 << 0 << 0 << "0001100 1 0";
        QTest::newRow("light, off, editor") << M6 << "light" << 0 << 1 << 0 << "0000100 1 0";
        // The same mode number differs by model: 9 is host-driven on the model 6 but the mouse's
        // own on the model 10, and 11 is the other way round. A host-driven mode hides lightLayout
        // while leftLayout2 still follows the power.
        QTest::newRow("m6 mode 9 host-driven") << M6 << "light" << 1 << 0 << 9 << "0100100 1 1";
        QTest::newRow("m6 mode 10 host-driven, off") << M6 << "light" << 0 << 0 << 10 << "0000100 1 0";
        QTest::newRow("m6 mode 11 own") << M6 << "light" << 1 << 0 << 11 << "0101100 1 1";
        QTest::newRow("m10 mode 11 host-driven") << M10 << "light" << 1 << 0 << 11 << "0100100 1 1";
        QTest::newRow("m10 mode 13 host-driven") << M10 << "light" << 1 << 0 << 13 << "0100100 1 1";
        QTest::newRow("m10 mode 9 own") << M10 << "light" << 1 << 0 << 9 << "0101100 1 1";
    }

    void tabs()
    {
        QFETCH(QString, name);
        QFETCH(QString, tab);
        QFETCH(int, power);
        QFETCH(int, lumera);
        QFETCH(int, mode);
        QFETCH(QString, shown);
        const DevicePtr m6 = plugMouse(0x0261);
        const DevicePtr m10 = plugMouse(0x0210);
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6), mouseRecord(M10)});
        // The first selection creates the profile, so configs[0] exists below. The values are then
        // written to the manager's device, and the second selection makes the page load them.
        page.setCurrentDevice(name);
        DMManager *m = page.current();
        m->device.configs[0].light.power = power;
        m->device.configs[0].light.mode = mode;
        m->device.lumera = lumera;
        page.setCurrentDevice(name);
        // The tab is chosen after the mouse was shown. This order matters for lightLayout: here it
        // stays visible with the power off, while showing a switched-off mouse with the lighting
        // tab already open hides it, as lightTabShowsNoZonesWhenOff() checks.
        page.setCurrentTab(tab);
        QCOMPARE(page.currentTab(), tab);

        QString seen;
        for (const char *w : {"leftLayout1", "leftLayout2", "leftLayout3", "lightLayout", "lightPower", "btnOnboard",
                              "rightBottomLayout"})
            seen += visible(page, w) ? '1' : '0';
        seen += visible(page, "rtbLayout") ? " 1" : " 0";
        if (tab == QLatin1String("light")) {
            const bool enabled = page.findChild<QPushButton *>("btnLightDefault")->isEnabled();
            QCOMPARE(page.findChild<QPushButton *>("btnLightLumera")->isEnabled(), enabled);
            QVERIFY(visible(page, "btnLightDefault") && !visible(page, "btnKeyDefault"));
            seen += enabled ? " 1" : " 0";
        } else {
            seen += " -";
        }
        QCOMPARE(seen, shown);
    }

    // Showing a switched-off mouse in the lighting tab also hides the zone buttons.
    void lightTabShowsNoZonesWhenOff()
    {
        const DevicePtr m6 = plugMouse(0x0261);
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6)});
        page.setCurrentDevice(M6);
        page.setCurrentTab(QStringLiteral("light"));
        // Makes sure the zones were there to begin with, since a first profile has its light on;
        // otherwise the check after switching off would prove nothing.
        QVERIFY(visible(page, "lightLayout"));
        page.current()->device.configs[0].light.power = 0;
        page.setCurrentDevice(M6);
        QVERIFY(!visible(page, "lightLayout"));
        QVERIFY(!page.findChild<QCheckBox *>("lightPower")->isChecked());
    }

    // Showing the mouse again and rescaling rebuild the lists without
    // keeping the old models or their rows.
    void listsRebuiltWithoutLeftovers()
    {
        const DevicePtr m6 = plugMouse(0x0261);
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6)});
        int models = -1;
        for (int round = 0; round < 3; ++round) {
            page.setCurrentDevice(M6);
            page.setScale();
            // No event loop runs inside this loop, so objects given to deleteLater() would still
            // be children of the page and be counted. Sending the deferred deletes by hand removes
            // them first.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Four lists make 30 items in every round; rows kept from an earlier build would raise
            // the number.
            QCOMPARE(page.findChildren<FeatureItem *>().size(), 11 + 11 + 4 + 4);
            // The first round sets the baseline, so the test does not depend on how many models
            // the page needs, only on the number not growing.
            if (round == 0)
                models = page.findChildren<QStandardItemModel *>().size();
            QCOMPARE(page.findChildren<QStandardItemModel *>().size(), models);
        }
    }

    // Without a mouse the window's tab requests change nothing.
    void tabWithoutMouse()
    {
        PageMouse page;
        page.setCurrentTab(QStringLiteral("light"));
        // The tab keeps its starting value "zdy" although "light" was asked for.
        QCOMPARE(page.currentTab(), QStringLiteral("zdy"));
        page.setCurrentDevice(M6);
        QVERIFY(!page.current());
    }

    void onboardIcon_data()
    {
        QTest::addColumn<QList<int>>("held");   // profile numbers of slots 1 to 4
        QTest::addColumn<QString>("icon");
        QTest::newRow("none") << QList<int>{0, 0, 0, 0} << ":/image/icon_onboard1.png";
        QTest::newRow("slot 4") << QList<int>{0, 0, 0, 3} << ":/image/icon_onboard_in4.png";
        // When several slots hold the profile, the lowest slot gives the icon: 2 here, and 1 in
        // the row "all". Slots holding other profiles count as empty.
        QTest::newRow("slots 2 and 3") << QList<int>{0, 3, 3, 0} << ":/image/icon_onboard_in2.png";
        QTest::newRow("all") << QList<int>{3, 3, 3, 3} << ":/image/icon_onboard_in1.png";
        QTest::newRow("other profiles") << QList<int>{1, 2, 4, 5} << ":/image/icon_onboard1.png";
    }

    void onboardIcon()
    {
        QFETCH(QList<int>, held);
        QFETCH(QString, icon);
        Device d;
        d.mr1 = held.at(0);
        d.mr2 = held.at(1);
        d.mr3 = held.at(2);
        d.mr4 = held.at(3);
        // The function is static and works from the record alone, so no page or simulated mouse is
        // needed. Profile 3 is the one looked for in each row.
        QCOMPARE(PageMouse::onboardIcon(d, 3), icon);
    }

    // Four broadcast colours become the same frame as the four stops given
    // to the manager directly, on every mouse in its broadcast mode.
    void colourBroadcast()
    {
        const DevicePtr m6 = plugMouse(0x0261);
        const DevicePtr other = plugMouse(0x0262);
        const QString Other = QStringLiteral("kestro-m6b");
        Device second = mouseRecord(M6, false);
        second.name = Other;
        // Name and pid are changed before the link is opened, so that this copy of the M6 record
        // stands for the second simulated mouse and not for the first.
        second.pid = QStringLiteral("0262");
        HidLink::openDevice(second);
        second.opened = true;
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6), second});
        showEach(page, {{M6, m6}, {Other, other}});
        for (DMManager *m : page.managers()) {
            m->currentConfig.light.power = 1;
            // The broadcast mode depends on the model: 10 on the model 6, 12 otherwise.
            m->currentConfig.light.mode = m->device.model == 6 ? 10 : 12;
        }
        // Red is in the lowest byte, so 0x0000ff is red and 0xff0000 is blue. The four colours
        // therefore match the stops below one by one, spread evenly from 0 to 1.
        const ChromaEffect record{1, {0x0000ff, 0x00ff00, 0xff0000, 0xffffff}};   // 0x00BBGGRR
        const QList<RibbonItem> stops{{Qt::red, 0.0f}, {Qt::green, 0.333f}, {Qt::blue, 0.666f}, {Qt::white, 1.0f}};
        for (const auto &[name, sim] : {std::pair{M6, m6}, std::pair{Other, other}}) {
            DMManager *m = managerOf(page, name);
            // setChromaColors() reaches every managed mouse, so in the second pass this mouse may
            // still hold reports from the first. They are drained and cleared before the frame to
            // be compared is sent.
            QuorTest::settledReports(*m, sim);
            clearTranscript();
            page.setChromaColors(&record);
            const QStringList fromPage = QuorTest::settledReports(*m, sim);
            // Two empty lists would compare as equal, so the page has to have sent something
            // first.
            QVERIFY2(!fromPage.isEmpty(), qPrintable(name));
            clearTranscript();
            m->sendChromaFrame(stops);
            QCOMPARE(QuorTest::settledReports(*m, sim), fromPage);
        }
    }

    // On resume the window has the mice's managers put their lighting back,
    // exactly as each manager does when asked directly.
    void resumeRestoresLighting()
    {
        // The catalogue and the mouse have to be in place before the window starts, because the
        // window finds its devices itself. Only the M10 is plugged, so it is the only one that
        // gets a manager.
        QVERIFY(QuorTest::installCatalogue(Fixtures));
        const DevicePtr m10 = plugMouse(0x0210);
        std::unique_ptr<MainWindow> window = QuorTest::startWindow();
        auto *page = window->findChild<PageMouse *>("pageMouse");
        QCOMPARE(names(page->managers()), QStringList{M10});
        DMManager *m = page->managers().first();
        showEach(*page, {{M10, m10}});
        // The direct call gives the reference reports; they are cleared before onResume() so that
        // the second list holds only what the window caused.
        m->restoreLighting();
        const QStringList direct = QuorTest::settledReports(*m, m10);
        clearTranscript();
        QuorTest::LogCapture log;
        window->onResume();
        QCOMPARE(QuorTest::settledReports(*m, m10), direct);
        QCOMPARE(log.count(QStringLiteral("PageMouse restoreLighting")), 1);
        // The window goes before the catalogue is changed back, and the wait lets pending events
        // run in between. `page` and `m` are dangling from here on.
        window.reset();
        QTest::qWait(100);
        QuorTest::installCatalogue();
    }
};

// The class is defined in a source file, so its generated moc code has to be included after it.
QUOR_TEST_MAIN(TestMousePage)
#include "tst_mousepage.moc"
