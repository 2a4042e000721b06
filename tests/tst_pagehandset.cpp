// The headset page with real managers on simulated headsets: the managers it
// keeps, the bus's and the window's relays, the first profile, the profile
// bar and the audio panel, alone and in the running window.

#include "quortest.h"

#include "cataloguetest.h"
#include "devicepagetest.h"
#include "widgettest.h"
#include "simmanager.h"
#include "simtest.h"
#include "xmltree.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "manager/dhmanager.h"
#include "page/handset/pagehandset.h"
#include "widget/item/lumeraitem.h"
#include "widget/mvslider.h"
#include "widget/popup/configmenupopup.h"
#include "widget/popup/filedialog.h"
#include "window/mainwindow.h"

#include "simhid.h"
#include "simmodels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>

using namespace SimHid;
using QuorTest::part;

namespace {

const QString Model11 = QStringLiteral("model 11");

Device pluggedHeadset(const DevicePtr &sim, int model, int type = DeviceType::Handset)
{
    return QuorTest::titledDevice(sim, type, model, 400, 300);
}

QStringList boxItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The audio reports among the described ones.
QStringList audioReports(const QStringList &reports)
{
    return reports.filter(QStringLiteral("O 00 03 E2"));
}

// What the panel shows: DPS, V3D, mode row, scene row, the five levels.
QList<int> panelValues(const QWidget *page)
{
    QList<int> values{part<QCheckBox>(page, "dpsPower")->isChecked(), part<QCheckBox>(page, "v3dPower")->isChecked(),
                      part<QComboBox>(page, "v3dBox")->currentIndex(), part<QComboBox>(page, "sceneBox")->currentIndex()};
    for (const char *name : {"mvSlider1", "mvSlider2", "mvSlider3", "mvSlider4", "mvSlider5"})
        values << part<MvSlider>(page, name)->value();
    return values;
}

} // namespace

class TestPageHandset : public QuorTest::SimWindowTest
{
    Q_OBJECT

    QObject busOwner;

private slots:
    void initTestCase()
    {
        QuorBroadcast::create(&busOwner);
        QuorTest::nameLightModes();
    }

    void init()
    {
        QuorTest::freshManagerState();
        QVERIFY(QuorTest::installCatalogue());
    }

    void cleanup()
    {
        FileDialog::answer = nullptr;
        window.reset();
        QuorTest::endManagerTest();
    }

    void setDeviceListTakesOpenedHeadsets_data()
    {
        QuorTest::addDeviceListColumns();

        QTest::newRow("other kinds, unopened headset")
            << QList<int>{1, 2, 3} << QList<bool>{true, true, false} << QList<int>{0x0140, 0x0201, 0x0301}
            << QList<int>{};
        QTest::newRow("two of one product id")
            << QList<int>{3, 3} << QList<bool>{true, true} << QList<int>{0x0301, 0x0301} << QList<int>{0};
        QTest::newRow("two headsets")
            << QList<int>{3, 3} << QList<bool>{true, true} << QList<int>{0x0301, 0x0302} << QList<int>{0, 1};
    }

    void setDeviceListTakesOpenedHeadsets()
    {
        std::unique_ptr<PageHandset> page;
        QuorTest::takeDeviceListRow(page,
                                    [](const DevicePtr &sim, int type) { return pluggedHeadset(sim, 11, type); });
        if (QTest::currentTestFailed())
            return;
        // No headset is current until the window names one, so no tab is taken.
        QVERIFY(page->currentDevice().isEmpty());
        page->setCurrentTab(QStringLiteral("light"));
        QCOMPARE(page->currentTab(), QStringLiteral("zdy"));
    }

    // The current headset leaving makes the first listed one current; an
    // unknown one only reports the count; one back gets a new manager.
    void hotPlug()
    {
        const DevicePtr a = headset(0x0301);
        const DevicePtr b = headset(0x0302);
        QList<Device> devices{pluggedHeadset(a, 11), pluggedHeadset(b, 11)};
        for (const Device &d : devices)
            QVERIFY(QuorTest::writeNumberedProfiles(d, 1, 1));
        PageHandset page;
        page.setDeviceList(devices);
        page.setCurrentDevice("dev-0301");
        QuorTest::checkHotPlug(page, devices, "0399");
    }

    // The editor's report reaches only the headset it names (a short one
    // padded); the bootloader request only the headset of that product, and
    // an empty product id none.
    void busRelays()
    {
        const DevicePtr a = headset(0x0301);
        const DevicePtr b = headset(0x0302);
        QList<Device> devices{pluggedHeadset(a, 11), pluggedHeadset(b, 11)};
        for (const Device &d : devices)
            QVERIFY(QuorTest::writeNumberedProfiles(d, 1, 1, 1));
        PageHandset page;
        page.setDeviceList(devices);
        DHManager *ma = page.managers().at(0);
        DHManager *mb = page.managers().at(1);
        QuorTest::settledReports(*ma, a);
        QuorTest::settledReports(*mb, b);
        SimHid::clearTranscript();

        QuorBroadcast *bus = QuorBroadcast::instance();
        emit bus->custom_event_open_boot(QVariant(QString()));
        emit bus->custom_event_open_boot(QVariant(QStringLiteral("0302")));
        emit bus->custom_event_lumera_handset({QStringLiteral("dev-0301"), QByteArray::fromHex("00035a01"), 2, false});
        emit bus->custom_event_lumera_handset({QStringLiteral("nobody"), QByteArray::fromHex("00035a02"), 2, false});
        emit bus->custom_event_lumera_keyboard({QStringLiteral("dev-0302"), QByteArray::fromHex("00035a03"), 2, false});
        QCOMPARE(QuorTest::settledReports(*ma, a), QStringList{"O 00 03 5A 01"});
        QCOMPARE(QuorTest::settledReports(*mb, b), QStringList{"O 00 03 8F"});
    }

    // Every headset takes the broadcast's four colours as stops at 0, 1/3, 2/3 and 1.
    void chromaColours()
    {
        const DevicePtr a = headset(0x0301);
        const DevicePtr b = headset(0x0302);
        QList<Device> devices{pluggedHeadset(a, 11), pluggedHeadset(b, 11)};
        PageHandset page;
        page.setDeviceList(devices);
        const QList<QPair<DHManager *, DevicePtr>> both = {{page.managers().at(0), a}, {page.managers().at(1), b}};
        for (const auto &m : both) {
            DeviceConfig c;
            c.index = 1;
            c.light.mode = 12;
            c.light.power = 1;
            m.first->currentConfig = c;
            QuorTest::settledReports(*m.first, m.second);
        }

        QuorTest::checkChromaColours(page, both);
    }

    // A headset without profiles gets one, once: in its settings file and,
    // for model 11, with its audio and lighting on the headset.
    void firstProfile_data()
    {
        QTest::addColumn<int>("model");
        QTest::newRow("model 11") << 11;
        QTest::newRow("model 3") << 3;
    }

    void firstProfile()
    {
        QFETCH(int, model);
        const DevicePtr sim = headset(0x0301);
        QList<Device> devices{pluggedHeadset(sim, model)};
        PageHandset page;
        page.setDeviceList(devices);
        DHManager *manager = page.managers().first();
        QuorTest::settledReports(*manager, sim);
        SimHid::clearTranscript();

        page.setCurrentDevice(devices.first().name);
        const QStringList sent = QuorTest::settledReports(*manager, sim);
        if (model == 11) {
            QCOMPARE(audioReports(sent), QStringList{"O 00 03 E2 01 00 00 00 00 00 00 00 06 06"});
            QVERIFY(sent.size() > 1);   // and the lighting
        } else {
            QCOMPARE(sent, QStringList());
        }
        QCOMPARE(manager->currentConfig.name, QStringLiteral("PROFILE1"));
        const QList<XmlTree::Node> profiles =
            QuorTest::elements(XmlTree::fromFile(dataPath + "/xml/quor_dev-0301.xml"), QStringLiteral("config"));
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles.first().attributes.value("name"), QStringLiteral("PROFILE1"));
        QCOMPARE(boxItems(part<QComboBox>(&page, "configBox")), QStringList{"PROFILE1"});

        SimHid::clearTranscript();
        page.setCurrentDevice(devices.first().name);
        QCOMPARE(manager->device.configs.size(), 1);
        QCOMPARE(QuorTest::settledReports(*manager, sim), QStringList());
    }

    // Audio values a settings file holds out of their ranges read as the
    // defaults: shown so, sent so at once, by the DPS switch and by Save.
    void outOfRangeAudio_data()
    {
        QTest::addColumn<QList<int>>("stored");   // the nine values in report order
        QTest::addColumn<QList<int>>("used");
        QTest::newRow("mode and scene past their rows")
            << QList<int>{1, 1, 9, 7, 5, 4, 3, 7, 8} << QList<int>{1, 1, 0, 0, 5, 4, 3, 7, 8};
        QTest::newRow("negative mode and scene")
            << QList<int>{1, 1, -1, -3, 5, 4, 3, 7, 8} << QList<int>{1, 1, 0, 0, 5, 4, 3, 7, 8};
        QTest::newRow("levels out of range")
            << QList<int>{1, 0, 2, 1, 11, -1, 99, 13, -6} << QList<int>{1, 0, 2, 1, 0, 0, 0, 6, 6};
        QTest::newRow("switches neither on nor off")
            << QList<int>{2, 5, 2, 1, 5, 4, 3, 7, 8} << QList<int>{0, 0, 2, 1, 5, 4, 3, 7, 8};
    }

    void outOfRangeAudio()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, used);
        const auto reportOf = [](const QList<int> &values) {
            QString text = QStringLiteral("O 00 03 E2 01");
            for (int v : values)
                text += QStringLiteral(" %1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
            while (text.endsWith(QLatin1String(" 00")))
                text.chop(3);
            return text;
        };
        const DevicePtr sim = headset(0x0301);
        const Device d = pluggedHeadset(sim, 11);
        Device file = d;
        DeviceConfig profile;
        profile.index = 1;
        profile.name = QStringLiteral("P1");
        int DeviceConfig::*fields[] = {&DeviceConfig::dpsPower, &DeviceConfig::v3dPower, &DeviceConfig::v3dIndex,
                                       &DeviceConfig::scene, &DeviceConfig::sensitivity, &DeviceConfig::footsteps,
                                       &DeviceConfig::voice, &DeviceConfig::highPitch, &DeviceConfig::lowPitch};
        for (int i = 0; i < 9; ++i)
            profile.*fields[i] = stored.at(i);
        file.index = 1;
        file.configs = {profile};
        QVERIFY(SettingsXml::writeDeviceProfile(file, dataPath + QStringLiteral("/xml")));

        QList<Device> devices{d};
        PageHandset page;
        page.setDeviceList(devices);
        DHManager *manager = page.managers().first();
        QuorTest::settledReports(*manager, sim);
        SimHid::clearTranscript();
        page.setCurrentDevice(d.name);
        page.setCurrentTab(QStringLiteral("zdy"));
        for (const QString &sent : audioReports(QuorTest::settledReports(*manager, sim)))
            QCOMPARE(sent, reportOf(used));
        QCOMPARE(panelValues(&page), used);

        SimHid::clearTranscript();
        part<QCheckBox>(&page, "dpsPower")->click();
        QList<int> switched = used;
        switched[0] = used.at(0) == 0 ? 1 : 0;
        QCOMPARE(audioReports(QuorTest::settledReports(*manager, sim)), QStringList{reportOf(switched)});
        SimHid::clearTranscript();
        QVERIFY(QMetaObject::invokeMethod(&page, "on_btnDataSave_clicked"));
        QCOMPARE(audioReports(QuorTest::settledReports(*manager, sim)), QStringList{reportOf(switched)});
    }

    // Only model 11 headsets switch; the box shows the current profile again.
    void profileSwitch_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("shown");
        QTest::newRow("model 11") << 11 << 1;
        QTest::newRow("model 3") << 3 << 0;
    }

    void profileSwitch()
    {
        QFETCH(int, model);
        const DevicePtr sim = headset(0x0301);
        Device d = pluggedHeadset(sim, model);
        QVERIFY(QuorTest::writeNumberedProfiles(d, 2, 1));
        QList<Device> devices{d};
        PageHandset page;
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        auto *box = part<QComboBox>(&page, "configBox");
        box->setCurrentIndex(1);
        emit box->activated(1);
        QTEST(box->currentIndex(), "shown");
        QCOMPARE(page.current()->device.index, box->currentIndex() + 1);
    }

    // The rename row stays open when its field loses the focus; OK renames,
    // an empty name changes nothing; either way the box comes back.
    void rename()
    {
        const DevicePtr sim = headset(0x0301);
        Device d = pluggedHeadset(sim, 11);
        QVERIFY(QuorTest::writeNumberedProfiles(d, 2, 2));
        QList<Device> devices{d};
        PageHandset page;
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *row = part<QWidget>(&page, "rtEditLayout");
        auto *box = part<QComboBox>(&page, "configBox");
        auto *field = part<QLineEdit>(&page, "lineEdit");

        QMetaObject::invokeMethod(&page, "onMenuPopUpItemClicked", Q_ARG(QString, "rename"));
        QVERIFY(row->isVisible() && box->isHidden());
        QCOMPARE(field->text(), QStringLiteral("P2"));
        QTRY_VERIFY(field->hasFocus());
        part<QCheckBox>(&page, "dpsPower")->setFocus();
        QTRY_VERIFY(!field->hasFocus());
        QVERIFY(row->isVisible());

        field->setText(QString());
        part<QPushButton>(&page, "btnEditOk")->click();
        QVERIFY(row->isHidden() && box->isVisible());
        QCOMPARE(boxItems(box), (QStringList{"P1", "P2"}));

        QMetaObject::invokeMethod(&page, "onMenuPopUpItemClicked", Q_ARG(QString, "rename"));
        field->setText(QStringLiteral("Mine"));
        part<QPushButton>(&page, "btnEditOk")->click();
        QCOMPARE(boxItems(box), (QStringList{"P1", "Mine"}));
        QCOMPARE(box->currentIndex(), 1);
        const QList<XmlTree::Node> profiles =
            QuorTest::elements(XmlTree::fromFile(dataPath + "/xml/quor_dev-0301.xml"), QStringLiteral("config"));
        QCOMPARE(profiles.size(), 2);
        QCOMPARE(profiles.at(1).attributes.value("name"), QStringLiteral("Mine"));
    }

    // The menu's profile actions, and whether the page then tells the window
    // the editor no longer drives the headset: only when its flag is clear.
    void menuActions_data()
    {
        QTest::addColumn<int>("profiles");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("chosenFile");   // what the file chooser answers
        QTest::addColumn<QStringList>("shown");     // the box afterwards
        QTest::addColumn<bool>("told");

        QTest::newRow("create") << 1 << "create" << "" << QStringList{"P1", "PROFILE2"} << true;
        QTest::newRow("delete") << 2 << "delete" << "" << QStringList{"P1"} << true;
        // The refused delete leaves the editor driving the headset: not told.
        QTest::newRow("delete the last") << 1 << "delete" << "" << QStringList{"P1"} << false;
        QTest::newRow("import cancelled") << 1 << "import" << "" << QStringList{"P1"} << false;
        QTest::newRow("export") << 1 << "export" << "exported.tp" << QStringList{"P1"} << false;
        QTest::newRow("reset") << 1 << "reset" << "" << QStringList{"P1"} << false;
    }

    void menuActions()
    {
        QFETCH(int, profiles);
        QFETCH(QString, action);
        QFETCH(QString, chosenFile);
        const DevicePtr sim = headset(0x0301);
        Device d = pluggedHeadset(sim, 11);
        QVERIFY(QuorTest::writeNumberedProfiles(d, profiles, profiles, 1));   // driven by the editor
        QList<Device> devices{d};
        PageHandset page;
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        const QString exported = dataPath + QLatin1Char('/') + chosenFile;
        if (!chosenFile.isEmpty())
            QFile::remove(exported);
        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) {
            return chosenFile.isEmpty() ? QString() : exported;
        };
        QSignalSpy told(&page, &PageHandset::lumeraPowerChanged);

        QMetaObject::invokeMethod(&page, "onMenuPopUpItemClicked", Q_ARG(QString, action));
        QTEST(boxItems(part<QComboBox>(&page, "configBox")), "shown");
        QTEST(!told.isEmpty(), "told");
        if (!told.isEmpty())
            QCOMPARE(told.first(), (QVariantList{d.name, false}));
        if (!chosenFile.isEmpty()) {
            QVERIFY(QFile::exists(exported));
            QFile::remove(exported);
        }
    }

    // The edit button's menu: right under the button, no reset on the
    // lighting tab, and a choice other than the rename runs once the menu is gone.
    void menuFromTheButton()
    {
        const DevicePtr sim = headset(0x0301);
        Device d = pluggedHeadset(sim, 11);
        QVERIFY(QuorTest::writeNumberedProfiles(d, 2, 1));
        QList<Device> devices{d};
        PageHandset page;
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        page.setCurrentTab(QStringLiteral("light"));
        page.resize(1280, 600);
        page.show();
        QCoreApplication::processEvents();
        auto *button = part<QPushButton>(&page, "btnConfigEdit");
        button->click();
        auto *menu = page.findChild<ConfigMenuPopUp *>();
        QVERIFY(menu);
        QCOMPARE(menu->pos(), button->mapToGlobal(QPoint(0, button->height() + 2)));
        QVERIFY(part<QLabel>(menu, "labReset")->isHidden());
        auto *box = part<QComboBox>(&page, "configBox");
        emit menu->itemClicked(QStringLiteral("delete"));
        QCOMPARE(box->count(), 2);
        QTRY_COMPARE(box->count(), 1);
    }

    // A headset of another model keeps its audio values in its settings file;
    // nothing is sent to it.
    void audioOnOtherModels()
    {
        const DevicePtr sim = headset(0x0301);
        Device d = pluggedHeadset(sim, 3);
        QVERIFY(QuorTest::writeNumberedProfiles(d, 1, 1));
        QList<Device> devices{d};
        PageHandset page;
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        DHManager *manager = page.managers().first();
        QuorTest::settledReports(*manager, sim);
        SimHid::clearTranscript();

        part<QCheckBox>(&page, "dpsPower")->click();
        part<MvSlider>(&page, "mvSlider3")->setValue(9);
        part<QPushButton>(&page, "btnDataSave")->setEnabled(true);
        part<QPushButton>(&page, "btnDataSave")->click();
        QCOMPARE(QuorTest::settledReports(*manager, sim), QStringList());
        const QList<XmlTree::Node> dps =
            QuorTest::elements(XmlTree::fromFile(dataPath + "/xml/quor_dev-0301.xml"), "dps");
        QCOMPARE(dps.size(), 1);
        QCOMPARE(dps.first().attributes.value("dpsPower"), QStringLiteral("1"));
        QCOMPARE(dps.first().attributes.value("voice"), QStringLiteral("9"));
    }

    // The editor's modes: the selected one drawn as such; an index past the
    // rows changes nothing, -1 leaves none selected.
    void editorModes()
    {
        PageHandset page;
        Lumera lumera;
        lumera.index = 7;
        for (int i : {5, 7, 9}) {
            LumeraMode m;
            m.index = i;
            m.name = QStringLiteral("mode %1").arg(i);
            lumera.modes << m;
        }
        page.setLumera(lumera);
        auto *view = part<QListView>(&page, "listViewN");
        QCOMPARE(view->model()->rowCount(), 3);
        QCOMPARE(view->currentIndex().row(), -1);
        page.setLumeraIndex(2);
        QCOMPARE(view->currentIndex().row(), 2);
        page.setLumeraIndex(3);
        QCOMPARE(view->currentIndex().row(), 2);
        page.setLumeraIndex(-1);
        QCOMPARE(view->currentIndex().row(), -1);
    }

    // The audio panel in the running window with the catalogue's model-11 headset.
    void audioPanel()
    {
        const DevicePtr h1 = headset(0x0301);
        plug(h1);
        MainWindow &w = start();
        w.show();
        auto *page = w.findChild<PageHandset *>("pageHandset");
        QCOMPARE(page->managers().size(), 1);
        DHManager *manager = page->managers().first();
        QuorTest::settledReports(*manager, h1);
        // A marker left in the transcript would end the next wait at once.
        SimHid::clearTranscript();
        w.findChild<QPushButton *>("btnHandset")->click();
        QCOMPARE(page->currentDevice(), QStringLiteral("kestro-h1"));
        QCOMPARE(page->currentTab(), QStringLiteral("zdy"));
        QCOMPARE(audioReports(QuorTest::settledReports(*manager, h1)).size(), 1);   // the first profile's

        // A new profile: everything off, the first rows, treble and bass in the middle.
        QCOMPARE(panelValues(page), (QList<int>{0, 0, 0, 0, 0, 0, 0, 6, 6}));
        QCOMPARE(part<QComboBox>(page, "v3dBox")->currentText(), QStringLiteral("Wide Normal"));
        QCOMPARE(part<QComboBox>(page, "sceneBox")->currentText(), QStringLiteral("电影模式"));
        auto *panel = part<QWidget>(page, "leftLayout1");
        auto *save = part<QPushButton>(page, "btnDataSave");
        auto *cancel = part<QPushButton>(page, "btnDataCancel");
        QVERIFY(panel->isHidden());
        QVERIFY(!save->isEnabled() && !cancel->isEnabled());

        // DPS on: the stored values at once, the panel shown, Save and Cancel as they were.
        SimHid::clearTranscript();
        part<QCheckBox>(page, "dpsPower")->click();
        QCOMPARE(QuorTest::settledReports(*manager, h1), QStringList{"O 00 03 E2 01 01 00 00 00 00 00 00 06 06"});
        QVERIFY(panel->isVisible());
        QVERIFY(!save->isEnabled());

        // Edits wait for Save, which sends exactly what the panel shows.
        part<QCheckBox>(page, "v3dPower")->click();
        QVERIFY(part<QComboBox>(page, "v3dBox")->isEnabled());
        part<QComboBox>(page, "v3dBox")->setCurrentIndex(2);
        part<QComboBox>(page, "sceneBox")->setCurrentIndex(1);
        emit part<QComboBox>(page, "sceneBox")->activated(1);
        const int levels[5] = {5, 4, 3, 7, 8};
        for (int i = 0; i < 5; ++i)
            part<MvSlider>(page, qPrintable(QStringLiteral("mvSlider%1").arg(i + 1)))->setValue(levels[i]);
        QVERIFY(save->isEnabled() && cancel->isEnabled());
        SimHid::clearTranscript();
        save->click();
        QuorTest::settledReports(*manager, h1);
        const QList<Record> sent = h1->transcript();
        QByteArray expected = QByteArray::fromHex("0003E20101010201050403 0708");
        expected.append(QByteArray(ReportBytes - expected.size(), '\0'));
        QCOMPARE(sent.size(), 2);   // the report and the test's marker
        QCOMPARE(sent.first().kind, Kind::Output);
        QCOMPARE(sent.first().bytes, expected);
        QVERIFY(!save->isEnabled() && !cancel->isEnabled());

        // V3D off greys the mode box, yet Save still sends the row shown.
        part<QCheckBox>(page, "v3dPower")->click();
        QVERIFY(!part<QComboBox>(page, "v3dBox")->isEnabled());
        SimHid::clearTranscript();
        save->click();
        QCOMPARE(QuorTest::settledReports(*manager, h1), QStringList{"O 00 03 E2 01 01 00 02 01 05 04 03 07 08"});

        // Cancel puts the stored values back and sends nothing.
        part<QComboBox>(page, "sceneBox")->setCurrentIndex(2);
        emit part<QComboBox>(page, "sceneBox")->activated(2);
        part<MvSlider>(page, "mvSlider1")->setValue(10);
        SimHid::clearTranscript();
        cancel->click();
        QCOMPARE(panelValues(page), (QList<int>{1, 0, 2, 1, 5, 4, 3, 7, 8}));
        QVERIFY(!save->isEnabled() && !cancel->isEnabled());
        QCOMPARE(QuorTest::settledReports(*manager, h1), QStringList());

        // DPS off sends the stored values and hides the panel.
        SimHid::clearTranscript();
        part<QCheckBox>(page, "dpsPower")->click();
        QCOMPARE(QuorTest::settledReports(*manager, h1), QStringList{"O 00 03 E2 01 00 00 02 01 05 04 03 07 08"});
        QVERIFY(panel->isHidden());
        QuorTest::saveScreenshot(&w, QStringLiteral("pagehandset_audio"));
    }
};

QUOR_TEST_MAIN(TestPageHandset)
#include "tst_pagehandset.moc"
