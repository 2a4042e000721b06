// The keyboard page with real managers on simulated keyboards: the managers it
// keeps, the keyboard it shows, its two tabs and the relays to the managers.

#include "quortest.h"

#include "devicepagetest.h"
#include "simmanager.h"
#include "simtest.h"
#include "xmltree.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/product.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "manager/devicelayout.h"
#include "manager/dkmanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "widget/item/featureitem.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"

#include "simhid.h"
#include "simmodels.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTextEdit>

using namespace SimHid;
using QuorTest::part;

namespace {

// The type defaults to a keyboard but stays a parameter, so the device-list rows can send other
// kinds through the same helper; the two last numbers are the same for every device built here.
Device pluggedKeyboard(const DevicePtr &sim, int model, int type = DeviceType::Keyboard)
{
    return QuorTest::titledDevice(sim, type, model, 800, 300);
}

// Writes a layout of one row of square keys, 42 apart and 40 wide, so key 2 starts at x 84 with a
// gap of 2 before it. The keys carry an index and a place but no key code, which is enough for
// tests that look at the buttons themselves. Returns false when the file can't be opened; the
// caller wraps it in QVERIFY.
bool writeLayout(const Device &d, int keys)
{
    QString children;
    for (int i = 0; i < keys; ++i)
        children += QStringLiteral("<key index='%1' x='%2' y='0' width='40' height='40'/>").arg(i).arg(i * 42);
    const QString path = DeviceLayout::filePath(d);
    // QFile::open creates a missing file but not a missing folder, so the path has to exist before
    // the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file holds the whole XML text as UTF-8 in one Base64 block, not plain XML.
    file.write(QStringLiteral("<layout>%1</layout>").arg(children).toUtf8().toBase64());
    return true;
}

// Reads the keys from the FeatureItem widgets set on the rows, not from the model's data. A row
// without such a widget gives "?", which keeps the row count right and matches no expected key; a
// view without a model gives an empty list.
QStringList rowKeys(const QListView *view)
{
    QStringList keys;
    if (!view->model())
        return keys;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        const auto *item = qobject_cast<FeatureItem *>(view->indexWidget(view->model()->index(r, 0)));
        keys << (item ? item->key : QStringLiteral("?"));
    }
    return keys;
}

} // namespace

// Every test builds its own simulated keyboards first and the page after them, as locals. C++
// destroys locals in reverse order, so the page goes before the keyboards its managers talk to;
// keep that order in new tests.
class TestPageKeyboard : public QObject
{
    Q_OBJECT

    QObject busOwner;

private slots:
    // Runs once, before any page exists. The broadcast object made here is the one busRelays emits
    // on, and its owner is a member, so it outlives the single tests. The reader timeout is static
    // and therefore holds for the managers of all later rows.
    void initTestCase()
    {
        QuorBroadcast::create(&busOwner);
        KeyDeviceManager::readerTimeoutMs = 50;
        QuorTest::nameLightModes();
    }

    // Qt Test calls init and cleanup around each data row, not just around each function, so no
    // row inherits manager state from the one before it.
    void init() { QuorTest::freshManagerState(); }

    // By now the test function has returned, also after a failed check, and its local page and
    // keyboards are gone.
    void cleanup() { QuorTest::endManagerTest(); }

    void setDeviceListTakesOpenedKeyboards_data()
    {
        // The columns come from a helper shared with other tests: the kinds, whether each device
        // is opened, the product ids, and the positions of those the page is expected to manage.
        QuorTest::addDeviceListColumns();

        QTest::newRow("other kinds, unopened keyboard")
            << QList<int>{2, 3, 1} << QList<bool>{true, true, false} << QList<int>{0x0201, 0x0301, 0x0140}
            << QList<int>{};
        // Two opened keyboards with product id 0x0140 give one manager, the first one's, hence
        // {0}; with 0x0140 and 0x0150 both are kept.
        QTest::newRow("two of one product id")
            << QList<int>{1, 1} << QList<bool>{true, true} << QList<int>{0x0140, 0x0140} << QList<int>{0};
        QTest::newRow("two keyboards")
            << QList<int>{1, 1} << QList<bool>{true, true} << QList<int>{0x0140, 0x0150} << QList<int>{0, 1};
    }

    void setDeviceListTakesOpenedKeyboards()
    {
        // Filled by the shared helper and owned here, so the checks below can go on with the same
        // page after the helper has returned.
        std::unique_ptr<PageKeyboard> page;
        QuorTest::takeDeviceListRow(page,
                                    [](const DevicePtr &sim, int type) { return pluggedKeyboard(sim, 3, type); });
        // A failed check inside the helper only returns from the helper. Without this test the
        // code below would run on a page that may not have been made.
        if (QTest::currentTestFailed())
            return;
        // Nothing to show, so no tab is taken.
        QFETCH(QList<int>, managed);
        // With no managed keyboard the tab request is refused: the page stays on "zdy", the tab it
        // starts with, and names no current device.
        if (managed.isEmpty()) {
            page->setCurrentTab(QStringLiteral("light"));
            QCOMPARE(page->currentTab(), QStringLiteral("zdy"));
            QVERIFY(page->currentDevice().isEmpty());
        }
    }

    // The current keyboard leaving makes another current; the last leaving
    // leaves none; an unknown one only reports the count.
    void hotPlug()
    {
        const DevicePtr a = keyboard(0x0140);
        const DevicePtr b = keyboard(0x0150);
        QList<Device> devices{pluggedKeyboard(a, 3), pluggedKeyboard(b, 3)};
        PageKeyboard page;
        page.setDeviceList(devices);
        // The product id 0x0140 appears in the device name as four hex digits. The first keyboard
        // is made current before the shared checks, which need a current one to take away; "0999"
        // belongs to neither keyboard.
        page.setCurrentDevice("dev-0140");
        QuorTest::checkHotPlug(page, devices, "0999");
    }

    // A page that goes while its form holds edits: the fields, going after
    // the page's own part is gone, must not call it (the sanitizers catch it).
    void goesWithEditsInItsForm()
    {
        const DevicePtr sim = keyboard(0x0140);
        // Held by a unique_ptr rather than as a local, so the test decides when the page is
        // destroyed while the simulated keyboard is still there.
        auto page = std::make_unique<PageKeyboard>();
        page->setDeviceList({pluggedKeyboard(sim, 3)});
        page->setCurrentDevice("dev-0140");
        page->show();
        // A widget gets real keyboard focus only in a window that is on the screen, and the focus
        // below is what makes the destruction interesting.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        page->findChild<QTextEdit *>("textEdit")->setPlainText("typed");
        auto *count = page->findChild<QLineEdit *>("editCount");
        count->setText("5");
        // A QLineEdit reports the end of editing when it loses focus, so a focused field with
        // changed text may still emit a signal while it is being destroyed.
        count->setFocus();
        // A QPointer turns null when its object is destroyed; it shows that the field really went
        // with the page and the dangerous path was taken.
        QPointer<QLineEdit> gone(count);
        page.reset();
        QVERIFY(gone.isNull());
    }

    void setCurrentDeviceByModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("zone1");
        QTest::addColumn<QStringList>("zone2");
        QTest::addColumn<bool>("zoneButtons");
        QTest::addColumn<bool>("thirdZone");
        QTest::addColumn<QString>("firstZoneText");

        // Shared by models 3 and 4. Model 2 leaves out light7, light9, light10, light12 and
        // light13; model 5 starts with light14 and leaves out light3, light12 and light13.
        const QStringList defaults = {"light1", "light2", "light3", "light4",  "light5",  "light6", "light7",
                                      "light8", "light9", "light10", "light11", "light12", "light13"};
        // Models 2 to 5 differ in their first zone but share this second one.
        const QStringList zone2 = {"light2", "light4", "light3", "light9", "light5", "light15"};
        QTest::newRow("model 2") << 2
                                 << QStringList{"light1", "light2", "light3", "light4", "light5", "light6",
                                                "light8", "light11"}
                                 << zone2 << true << false << languageText("AuroraMode");
        QTest::newRow("model 3") << 3 << defaults << zone2 << false << false << QStringLiteral("按键区域");
        QTest::newRow("model 4") << 4 << defaults << zone2 << true << false << languageText("keyArea");
        QTest::newRow("model 5") << 5
                                 << QStringList{"light14", "light1", "light2", "light4", "light5", "light6",
                                                "light7", "light8", "light9", "light10", "light11"}
                                 << zone2 << false << false << QStringLiteral("按键区域");
        // Layout modes 0, 17 and one the table does not name (an empty row).
        QTest::newRow("model 10") << 10 << QStringList{"mode0", "mode17", ""} << QStringList{"mode1"} << true
                                  << true << languageText("keyArea");
    }

    void setCurrentDeviceByModel()
    {
        QFETCH(int, model);
        QFETCH(QStringList, zone1);
        QFETCH(QStringList, zone2);
        const DevicePtr sim = keyboard(0x0140);
        Device d = pluggedKeyboard(sim, model);
        // Set for every row, but the expected lists show them in use for model 10 alone: there 0,
        // 17 and 40 become "mode0", "mode17" and an empty key, and 1 becomes "mode1". Models 2 to
        // 5 keep their fixed lists whatever stands here.
        d.list1 = {0, 17, 40};
        d.list2 = {1};
        // The profile file has to be there before the page takes the keyboard; its two profiles
        // are the two entries expected in the profile box at the end.
        QVERIFY(QuorTest::writeNumberedProfiles(d, 2, 1));
        QList<Device> devices{d};
        PageKeyboard page;
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);

        QCOMPARE(rowKeys(part<QListView>(&page, "listView1")), zone1);
        QCOMPARE(rowKeys(part<QListView>(&page, "listView2")), zone2);
        // The page is not shown in this test, so isVisible would be false for all its parts.
        // isHidden reads the widget's own flag and works without a window.
        QTEST(!part<QWidget>(&page, "listBtnLayout")->isHidden(), "zoneButtons");
        QTEST(!part<QPushButton>(&page, "btnLight3")->isHidden(), "thirdZone");
        QTEST(part<QPushButton>(&page, "btnLight1")->text(), "firstZoneText");
        QCOMPARE(part<QLabel>(&page, "labDeviceName")->text(), QStringLiteral("0140"));
        QCOMPARE(part<QComboBox>(&page, "configBox")->count(), 2);
    }
    // A keyboard without profiles gets one, once: in its settings file and on the keyboard.
    void firstProfile()
    {
        const DevicePtr sim = keyboard(0x0140);
        QList<Device> devices{pluggedKeyboard(sim, 3)};
        PageKeyboard page;
        page.setDeviceList(devices);
        DKManager *manager = page.managers().first();
        // Lets the reports sent when the page took the keyboard run out before the transcript is
        // cleared, so that what is counted below comes from choosing the device.
        QuorTest::settledReports(*manager, sim);
        SimHid::clearTranscript();

        page.setCurrentDevice(devices.first().name);
        const QStringList sent = QuorTest::settledReports(*manager, sim);
        QVERIFY(!sent.isEmpty());
        QCOMPARE(manager->device.configs.size(), 1);
        QCOMPARE(manager->currentConfig.name, QStringLiteral("PROFILE1"));
        QCOMPARE(manager->device.index, 1);
        // Read back from the disk, because the manager's own list would look right even if nothing
        // had been written.
        const QList<XmlTree::Node> profiles =
            QuorTest::elements(XmlTree::fromFile(dataPath + "/xml/quor_dev-0140.xml"), QStringLiteral("config"));
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles.first().attributes.value("name"), QStringLiteral("PROFILE1"));

        // Choosing the same keyboard again finds the profile made before: the count stays 1 and
        // not a single report goes out.
        SimHid::clearTranscript();
        page.setCurrentDevice(devices.first().name);
        QCOMPARE(manager->device.configs.size(), 1);
        QCOMPARE(QuorTest::settledReports(*manager, sim), QStringList());
    }

    void onboardIcon_data()
    {
        // Each number is the profile index held by that slot, and the current profile is 1. In {0,
        // 2, 0, 0} slot 2 holds another profile, so the plain picture shows. In {1, 0, 1, 0} and
        // {0, 1, 0, 1} two slots hold it and the lower one picks the picture: 1 and 2.
        QTest::addColumn<QList<int>>("held");   // mr1..mr4
        QTest::addColumn<QString>("icon");
        QTest::newRow("in no slot") << QList<int>{0, 2, 0, 0} << ":/image/icon_onboard1.png";
        QTest::newRow("slots 1 and 3") << QList<int>{1, 0, 1, 0} << ":/image/icon_onboard_in1.png";
        QTest::newRow("slots 2 and 4") << QList<int>{0, 1, 0, 1} << ":/image/icon_onboard_in2.png";
        QTest::newRow("slot 4") << QList<int>{0, 0, 0, 1} << ":/image/icon_onboard_in4.png";
    }

    void onboardIcon()
    {
        QFETCH(QList<int>, held);
        QFETCH(QString, icon);
        const DevicePtr sim = keyboard(0x0140);
        Device d = pluggedKeyboard(sim, 3);
        // The slots are set before the device is handed over, since the page works from the device
        // list it is given.
        d.mr1 = held.at(0);
        d.mr2 = held.at(1);
        d.mr3 = held.at(2);
        d.mr4 = held.at(3);
        QVERIFY(QuorTest::writeNumberedProfiles(d, 2, 1));
        QList<Device> devices{d};
        PageKeyboard page;
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        const QImage shown = part<QPushButton>(&page, "btnOnboard")->icon().pixmap(32).toImage();
        // Two pictures that both fail to load would be equal as null images, so the shown one is
        // checked first. QIcon has no comparison of its own, hence the rendered 32 pixel images.
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, QIcon(icon).pixmap(32).toImage());
    }

    void setCurrentTab_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<bool>("dongle");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("lumera");
        QTest::addColumn<QString>("tab");
        // Shown: customize panel hidden always; lighting panel, editor list,
        // power box, on-board button, Win-lock box, bottom row; then per-key
        // painting and the button row's right margin.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("painting");
        QTest::addColumn<int>("rightMargin");
        QTest::addColumn<QString>("storedTab");

        // The words in the shown column follow the order of the panels list in setCurrentTab,
        // because the test joins them in that order and compares one string.
        QTest::newRow("customize") << 3 << "0140" << false << 0 << 0 << "zdy" << "onboard winlock bottom" << true << 0 << "zdy";
        QTest::newRow("lighting") << 3 << "0140" << false << 0 << 0 << "light" << "lighting power" << false << 0 << "light";
        QTest::newRow("lighting, editor") << 3 << "0140" << false << 0 << 1 << "light" << "editor power" << false << 0 << "light";
        // A tab name the page doesn't know is stored as it is but shows the same panels as the
        // customize tab.
        QTest::newRow("other text") << 3 << "0140" << false << 0 << 0 << "other" << "onboard winlock bottom" << true << 0 << "other";
        QTest::newRow("no Win-lock") << 3 << Product::pidNoWinLock << false << 0 << 0 << "zdy" << "onboard bottom" << true << 0 << "zdy";
        QTest::newRow("wide button row") << 3 << Product::pidWideButtonRow << false << 0 << 0 << "zdy" << "onboard winlock bottom" << true << 200 << "zdy";
        QTest::newRow("behind a dongle") << 3 << "0140" << true << 0 << 0 << "zdy" << "winlock bottom" << true << 0 << "zdy";
        QTest::newRow("model 2, mode 7: painting") << 2 << "0140" << false << 7 << 0 << "light" << "lighting power" << true << 0 << "light";
        QTest::newRow("model 10, mode 10: painting") << 10 << "0140" << false << 10 << 0 << "light" << "lighting power" << true << 0 << "light";
        // The counterpart of the row above: with the editor on, mode 10 no longer makes the keys
        // paintable, and the editor list takes the lighting panel's place.
        QTest::newRow("model 10, mode 10, editor: none") << 10 << "0140" << false << 10 << 1 << "light" << "editor power" << false << 0 << "light";
        QTest::newRow("model 3, mode 10: painting") << 3 << "0140" << false << 10 << 0 << "light" << "lighting power" << true << 0 << "light";
    }

    void setCurrentTab()
    {
        QFETCH(int, model);
        QFETCH(QString, pid);
        QFETCH(bool, dongle);
        QFETCH(int, mode);
        QFETCH(int, lumera);
        QFETCH(QString, tab);
        const DevicePtr sim = keyboard(0x0140);
        Device d = pluggedKeyboard(sim, model);
        // Product id and dongle flag are changed on the Device alone; the simulated keyboard stays
        // 0x0140. The page's choice of panels thus has to come from the Device's fields.
        d.pid = pid;
        d.viaDongle = dongle;
        d.list1 = {0, 10, 17};
        // The picture needs at least one key, since the painting check below looks at the first
        // button.
        QVERIFY(writeLayout(d, 3));
        QVERIFY(QuorTest::writeNumberedProfiles(d, 1, 1, lumera, mode));
        QList<Device> devices{d};
        PageKeyboard page;
        page.setCurrentTab(tab);   // no keyboard yet: not taken
        QCOMPARE(page.currentTab(), QStringLiteral("zdy"));
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        page.setCurrentTab(tab);
        QTEST(page.currentTab(), "storedTab");

        const QList<QPair<QString, const char *>> panels = {
            {"lighting", "leftLayout2"}, {"editor", "leftLayout3"}, {"power", "lightPower"},
            {"onboard", "btnOnboard"},   {"winlock", "rbLayout1"},  {"bottom", "rightBottomLayout"}};
        QStringList shown;
        // isVisibleTo asks whether the part would show if the page did, so it works on a page
        // without a window. Unlike isHidden it also counts a hidden parent between the part and
        // the page.
        for (const auto &panel : panels)
            if (part<QWidget>(&page, panel.second)->isVisibleTo(&page))
                shown << panel.first;
        QTEST(shown.join(' '), "shown");
        // No key was chosen in this test, so the customize panel stays closed on both tabs.
        QVERIFY(part<QWidget>(&page, "leftLayout1")->isHidden());
        const QList<KeyButton *> &keys = part<DeviceKeyboard>(&page, "device")->buttons();
        QCOMPARE(keys.size(), 3);
        QTEST(keys.first()->isCheckable(), "painting");
        QTEST(part<QWidget>(&page, "rtbLayout")->contentsMargins().right(), "rightMargin");
    }

    // The bus's bootloader request reaches only the keyboard of that product;
    // an editor report only the keyboard it names, a short one padded.
    void busRelays()
    {
        const DevicePtr a = keyboard(0x0140);
        const DevicePtr b = keyboard(0x0150);
        QList<Device> devices{pluggedKeyboard(a, 3), pluggedKeyboard(b, 3)};
        // The last argument turns the lighting editor on in the profile, the state in which editor
        // reports are relayed here.
        for (const Device &d : devices)
            QVERIFY(QuorTest::writeNumberedProfiles(d, 1, 1, 1));
        PageKeyboard page;
        page.setDeviceList(devices);
        DKManager *ma = page.managers().at(0);
        DKManager *mb = page.managers().at(1);
        // Both managers finish their opening reports first; otherwise those would stand in the
        // exact lists compared at the end.
        QuorTest::settledReports(*ma, a);
        QuorTest::settledReports(*mb, b);
        SimHid::clearTranscript();
        SimHid::clearTranscript();

        emit QuorBroadcast::instance()->custom_event_open_boot(QVariant(QStringLiteral("0150")));
        emit QuorBroadcast::instance()->custom_event_lumera_keyboard(
            {QStringLiteral("dev-0140"), QByteArray::fromHex("00035a01"), 2, false});
        emit QuorBroadcast::instance()->custom_event_lumera_keyboard(
            {QStringLiteral("nobody"), QByteArray::fromHex("00035a02"), 2, false});
        // Comparing whole lists checks the refusals too: the first keyboard got neither the
        // bootloader request for 0150 nor the report for "nobody", and the second got no editor
        // report.
        QCOMPARE(QuorTest::settledReports(*ma, a), QStringList{"O 00 03 5A 01"});
        QCOMPARE(QuorTest::settledReports(*mb, b), QStringList{"O 00 03 8F"});
    }

    // Every keyboard takes the broadcast's four colours as the stops red at 0,
    // green at 1/3, blue at 2/3 and white at 1.
    void chromaColours()
    {
        const DevicePtr a = keyboard(0x0140);
        const DevicePtr b = keyboard(0x0150);
        QList<Device> devices{pluggedKeyboard(a, 3), pluggedKeyboard(b, 3)};
        // The last two arguments are the editor switch, off, and lighting mode 12.
        for (const Device &d : devices)
            QVERIFY(QuorTest::writeNumberedProfiles(d, 1, 1, 0, 12));
        PageKeyboard page;
        page.setDeviceList(devices);
        // The managers stand in the order of the device list, so each can be paired by position
        // with the simulated keyboard that records its reports.
        const QList<QPair<DKManager *, DevicePtr>> both = {{page.managers().at(0), a}, {page.managers().at(1), b}};
        for (const auto &m : both)
            QuorTest::settledReports(*m.first, m.second);

        QuorTest::checkChromaColours(page, both);
    }

    // The battery shows only for the keyboard its report was for.
    void batteryOfItsOwnKeyboard()
    {
        const DevicePtr a = keyboard(0x0140);
        const DevicePtr b = keyboard(0x0150);
        QList<Device> devices{pluggedKeyboard(a, 3), pluggedKeyboard(b, 3)};
        // Set before setDeviceList, so that the managers start out with devices that have this
        // flag.
        devices[0].hasBT = true;
        devices[1].hasBT = true;
        PageKeyboard page;
        page.setDeviceList(devices);
        DKManager *ma = page.managers().at(0);
        DKManager *mb = page.managers().at(1);
        auto *battery = part<QWidget>(&page, "battery");
        page.setCurrentDevice(devices.at(0).name);
        // Nothing is shown before the first battery report, even for the current keyboard.
        QVERIFY(battery->isHidden());

        emit ma->batteryState("0140", 0, 1);   // state 1, nothing left: hidden
        QVERIFY(battery->isHidden());
        emit ma->batteryState("0140", 80, 1);
        QVERIFY(!battery->isHidden());
        // The report arrives while the other keyboard is shown. It is not kept for later either:
        // after the switch to 0150 the battery is still hidden.
        emit mb->batteryState("0150", 60, 1);   // not the one shown: dropped
        page.setCurrentDevice(devices.at(1).name);
        QVERIFY(battery->isHidden());
        // Back on the first keyboard its battery shows again without a further signal from the
        // test, so the 80 reported earlier was kept.
        page.setCurrentDevice(devices.at(0).name);
        QVERIFY(!battery->isHidden());
    }

    // Reloading the keyboard, as every profile switch does, leaves nothing behind.
    void reloadKeepsNoWidgets()
    {
        const DevicePtr sim = keyboard(0x0140);
        Device d = pluggedKeyboard(sim, 10);
        // Model 10 builds its rows from these lists, so every reload has six list rows to replace
        // besides the keys.
        d.list1 = {0, 1, 2, 17};
        d.list2 = {1, 3};
        QVERIFY(QuorTest::writeNumberedProfiles(d, 2, 1));
        QList<Device> devices{d};
        PageKeyboard page;
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        // An object given to deleteLater stays a child until its event is handled, and no event
        // loop runs here. Flushing before both counts keeps such objects out of the comparison.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int children = page.findChildren<QObject *>().size();
        // The number of objects must be exactly the same after 100 reloads; one left behind per
        // reload would show up as a difference of 100.
        for (int i = 0; i < 100; ++i)
            page.setCurrentDevice(d.name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(page.findChildren<QObject *>().size(), children);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QUOR_TEST_MAIN(TestPageKeyboard)
#include "tst_pagekeyboard.moc"
