// The headset page's lighting tab with real managers on simulated headsets:
// the options each effect shows, the colour editor, the light power and the
// kinds of lighting, and Save through the whole window read back from the
// settings file.

#include "quortest.h"

#include "cataloguetest.h"
#include "pagebench.h"
#include "simmanager.h"
#include "simtest.h"
#include "stoptext.h"
#include "widgettest.h"
#include "windowparts.h"
#include "xmltree.h"

#include "core/defaultribbon.h"
#include "core/global.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "manager/dhmanager.h"
#include "page/handset/pagehandset.h"
#include "widget/colour/palette.h"
#include "widget/colour/ribbon.h"
#include "widget/colour/ribbonslider.h"
#include "widget/item/featureitem.h"
#include "widget/mslider.h"
#include "widget/widgetstyle.h"

#include "simhid.h"
#include "simmodels.h"

#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>

#include <map>
#include <memory>

using namespace SimHid;
using QuorTest::buttonColour;
using QuorTest::part;
using QuorTest::pick;
using QuorTest::stops;
using QuorTest::stopsText;

namespace {

// The effect rows of these headsets: Static, Wheel, Color shift, Snake,
// Musical rhythm, the colour broadcast, Reactive, and a mode no default
// gradient exists for.
const QList<int> Modes = {17, 0, 2, 8, 11, 12, 5, 18};

const QString SavedStops = QStringLiteral("00ff00/0 0000ff/1");

// The option groups the tab shows, by the names of the tests.
QString shownOptions(const QWidget *page)
{
    const QList<QPair<const char *, const char *>> groups = {
        {"dir1", "directionLayout1"}, {"dir4", "directionLayout4"},   {"gradient", "colorRibbon"},
        {"colours", "colorRadioLayout"}, {"static", "staticColorLayout"}, {"brightness", "sliderLayout1"},
        {"speed", "sliderLayout2"},   {"chroma", "itemImageLayout"},  {"palette", "itemLayout2_2"}};
    QStringList shown;
    for (const auto &g : groups)
        if (!part<QWidget>(page, g.second)->isHidden())
            shown << QLatin1String(g.first);
    return shown.join(' ');
}

QList<int> selectedRows(const QListView *view)
{
    QList<int> rows;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        const auto *item = qobject_cast<FeatureItem *>(view->indexWidget(view->model()->index(r, 0)));
        // A selected row shows the list's highlight.
        if (item && part<QWidget>(item, "itemLayout")->styleSheet().contains(QLatin1String("feature_bg")))
            rows << r;
    }
    return rows;
}

DeviceConfig profile(int mode = 0, int direction = 0)
{
    DeviceConfig c;
    c.index = 1;
    c.name = QStringLiteral("P1");
    c.light.mode = mode;
    c.light.direction = direction;
    c.light.brightness = 4;
    c.light.speed = 3;
    c.light.rgb = QStringLiteral("00FF00");
    c.light.ribbon = stops(SavedStops);
    c.light.centerX = 150;
    c.light.centerY = 100;
    return c;
}

// A headset of one model class with one profile holding `config`, shown on
// the lighting tab of its own page.
struct Bench : QuorTest::PageBench<PageHandset, DHManager>
{
    Bench(int model, const DeviceConfig &config, unsigned short pid = 0x0301)
    {
        plug(headset(pid), DeviceType::Handset, model, 300, 200);
        device.list1 = Modes;
        open(config);
        manager->device.list1 = Modes;
        showLighting();
    }

    // Shows the headset again with `config` as its profile, as a profile switch would.
    void reload(const DeviceConfig &config)
    {
        manager->device.configs = {config};
        showLighting();
    }

    QListView *list() const { return w<QListView>("listView1"); }
};

} // namespace

class TestHandsetLighting : public QuorTest::SimWindowTest
{
    Q_OBJECT

    QObject busOwner;
    // The rows of the options table share one headset per model class.
    QuorTest::SharedBenches<Bench> shared{"effectOptions"};

private slots:
    void initTestCase()
    {
        QuorBroadcast::create(&busOwner);
        QuorTest::nameLightModes();
        // The window fills this table at start-up.
        QVERIFY(readDefaultRibbons(QStringLiteral(":/xml/default_ribbon_rgb.xml"), QStringLiteral("list"),
                                   defRibbonList));
        QVERIFY(!defRibbonList.contains(18));
    }

    void init() { shared.beforeTest(); }

    void cleanup()
    {
        window.reset();
        shared.afterTest();
    }

    void cleanupTestCase() { shared.drop(); }

    void effectOptions_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("savedMode");
        QTest::addColumn<int>("savedDirection");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("strip");   // "saved", "list:M" (gradient 1 of mode M) or "kept"
        QTest::addColumn<bool>("takes");      // options filled and Save enabled

        QTest::newRow("Wheel saved counter-clockwise")
            << 11 << 0 << 1 << 1 << "dir4 gradient brightness speed" << "radioDirection8" << "saved" << true;
        QTest::newRow("Wheel, Snake saved counter-clockwise")
            << 11 << 8 << 1 << 1 << "dir4 gradient brightness speed" << "radioDirection7" << "list:0" << true;
        QTest::newRow("Snake saved clockwise")
            << 11 << 8 << 0 << 3 << "dir4 gradient brightness speed" << "radioDirection7" << "saved" << true;
        QTest::newRow("Color shift, Static saved")
            << 11 << 17 << 0 << 2 << "gradient brightness speed" << "" << "list:2" << true;
        QTest::newRow("Musical rhythm") << 11 << 0 << 0 << 4 << "gradient" << "" << "list:11" << true;
        QTest::newRow("colour broadcast") << 11 << 0 << 0 << 5 << "chroma" << "" << "kept" << true;
        QTest::newRow("Static saved") << 11 << 17 << 0 << 0 << "static" << "" << "kept" << true;
        QTest::newRow("another mode") << 11 << 0 << 0 << 6 << "" << "" << "list:5" << true;
        QTest::newRow("a mode without defaults") << 11 << 0 << 0 << 7 << "" << "" << "kept" << true;
        QTest::newRow("model 3, Wheel") << 3 << 0 << 1 << 1 << "" << "" << "kept" << false;
    }

    void effectOptions()
    {
        QFETCH(int, model);
        QFETCH(int, savedMode);
        QFETCH(int, savedDirection);
        QFETCH(int, row);
        QFETCH(QString, strip);
        QFETCH(bool, takes);

        const DeviceConfig c = profile(savedMode, savedDirection);
        std::unique_ptr<Bench> &bench = shared[model];
        if (!bench)
            bench = std::make_unique<Bench>(model, c, 0x0300 + model);
        else
            bench->reload(c);
        Bench &b = *bench;
        const QString before = stopsText(b.w<Ribbon>("colorRibbon")->ribbonList());
        const int defaults = defRibbonList.size();
        pick(b.list(), row);

        QCOMPARE(selectedRows(b.list()), QList<int>{row});
        QTEST(shownOptions(b.page.get()), "shown");
        QFETCH(QString, radio);
        if (!radio.isEmpty())
            QVERIFY(b.w<QAbstractButton>(qPrintable(radio))->isChecked());
        QString expected = strip == QLatin1String("saved") ? SavedStops
                           : strip == QLatin1String("kept") ? before
                                                             : stopsText(defRibbonList.value(strip.mid(5).toInt()).value(1));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(stopsText(b.w<Ribbon>("colorRibbon")->ribbonList()), expected);
        QCOMPARE(defRibbonList.size(), defaults);
        QCOMPARE(b.w("btnLightSave")->isEnabled(), takes);
        QCOMPARE(b.w("btnLightCancel")->isEnabled(), takes);
        if (takes) {
            QCOMPARE(b.w<MSlider>("sliderBrightness")->value(), 4);
            QCOMPARE(b.w<MSlider>("sliderSpeed")->value(), 3);
            QCOMPARE(buttonColour(b.w("btnStaticColor")), QColor(0, 255, 0));
        }
    }

    // Palette OK on a gradient sorts the stops into the strip and stores them
    // as the keyboard's user gradient, which every palette then loads.
    void gradientOk_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("editors");   // shown beside the palette
        QTest::newRow("Wheel") << 1 << "ribEditLayout";
        QTest::newRow("Snake") << 3 << "labWidth sliderLayout3 ribEditLayout";
        QTest::newRow("colour broadcast") << 5 << "";
    }

    void gradientOk()
    {
        QFETCH(int, row);
        QFETCH(QString, editors);
        Bench b(11, profile(0, 1));
        pick(b.list(), row);
        const QString strip = stopsText(b.w<Ribbon>("colorRibbon")->ribbonList());
        b.w("btnRibEdit")->click();
        QStringList shown;
        for (const char *name : {"labWidth", "sliderLayout3", "ribEditLayout", "centerBtnLayout", "itemBtnLayout2"})
            if (!b.w<QWidget>(name)->isHidden())
                shown << QLatin1String(name);
        QCOMPARE(shown.join(' '), editors);
        QVERIFY(b.w<QWidget>("itemLayout2_1")->isHidden());
        QCOMPARE(stopsText(b.w<RibbonSlider>("ribbonSlider")->ribbonList()), strip);

        auto *palette = b.w<Palette>("palette1");
        emit palette->ribbonChanged(stops("0000ff/0.8 ff0000/0.1 00ff00/0.5"));
        if (editors.isEmpty()) {
            // Without the stop editor the palette's gradients change nothing.
            QCOMPARE(stopsText(b.w<RibbonSlider>("ribbonSlider")->ribbonList()), strip);
            return;
        }
        emit palette->btnOk_clicked();
        const QString sorted = QStringLiteral("ff0000/0.1 00ff00/0.5 0000ff/0.8");
        QCOMPARE(stopsText(b.w<Ribbon>("colorRibbon")->ribbonList()), sorted);
        QVERIFY(b.w<QWidget>("itemLayout2_2")->isHidden());
        QVERIFY(!b.w<QWidget>("itemLayout2_1")->isHidden());
        QVERIFY(b.w("btnLightSave")->isEnabled());
        const XmlTree::Node file = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_ribbon.xml"));
        QUOR_COMPARE_XML(file, XmlTree::fromString(QStringLiteral(
                                   "<Parameters><keyboard><ribItem rgb='ff0000ff' point='0.1'/>"
                                   "<ribItem rgb='00ff00ff' point='0.5'/><ribItem rgb='0000ffff' point='0.8'/>"
                                   "</keyboard></Parameters>")));
        Palette keyboardEditor;
        keyboardEditor.loadRibbon(QStringLiteral("keyboard"));
        QCOMPARE(stopsText(keyboardEditor.userRibbon()), sorted);
    }

    // Mode numbers of the layout list that the mode table does not name get
    // no visible row, are not chosen, even when saved, and are never saved.
    void namelessModes()
    {
        const QList<int> modes{99, 0, -3, 2, 200};
        Bench b(11, profile(99));
        b.manager->device.list1 = modes;
        b.reload(profile(99));
        QList<bool> hidden;
        for (int row = 0; row < modes.size(); ++row)
            hidden << b.list()->isRowHidden(row);
        QCOMPARE(hidden, (QList<bool>{true, false, true, false, true}));

        // As loaded, then with each hidden row clicked anyway: nothing to save.
        for (int row : {-1, 0, 2, 4}) {
            if (row >= 0)
                pick(b.list(), row);
            QVERIFY2(!b.w("btnLightSave")->isEnabled(), qPrintable(QString::number(row)));
        }
        pick(b.list(), 3);
        QVERIFY(b.w("btnLightSave")->isEnabled());
        b.w("btnLightSave")->click();
        QCOMPARE(b.manager->currentConfig.light.mode, 2);
    }

    // A user gradient that cannot be stored is told; the strip keeps the edit.
    void gradientWriteFailureIsShown()
    {
        Bench b(11, profile(0, 1));
        pick(b.list(), 1);
        b.w("btnRibEdit")->click();
        const QStringList told = b.gradientOkUnwritable(stops("0000ff/0.8 ff0000/0.1"));
        QVERIFY2(told.contains(languageText(QStringLiteral("saveFail"))), qPrintable(told.join('|')));
        QCOMPARE(stopsText(b.w<Ribbon>("colorRibbon")->ribbonList()), QStringLiteral("ff0000/0.1 0000ff/0.8"));
        QVERIFY(b.w("btnLightSave")->isEnabled());
    }

    // OK on Static recolours only its button; Cancel puts nothing back.
    void staticColour()
    {
        Bench b(11, profile(17));
        pick(b.list(), 0);
        auto *palette = b.w<Palette>("palette1");
        b.w("btnStaticColor")->click();
        QVERIFY(!b.w<QWidget>("itemLayout2_2")->isHidden());
        QVERIFY(b.w<QWidget>("ribEditLayout")->isHidden());
        QCOMPARE(palette->color(), QColor(0, 255, 0));
        palette->setColor(QColor(0x12, 0xab, 0xff));
        emit palette->btnCancel_clicked();
        QCOMPARE(buttonColour(b.w("btnStaticColor")), QColor(0, 255, 0));
        QVERIFY(b.w<QWidget>("itemLayout2_2")->isHidden());

        b.w("btnStaticColor")->click();
        palette->setColor(QColor(0x12, 0xab, 0xff));
        const QString strip = stopsText(b.w<Ribbon>("colorRibbon")->ribbonList());
        emit palette->btnOk_clicked();
        QCOMPARE(buttonColour(b.w("btnStaticColor")), QColor(0x12, 0xab, 0xff));
        QCOMPARE(stopsText(b.w<Ribbon>("colorRibbon")->ribbonList()), strip);
        QVERIFY(!QFile::exists(dataPath + QStringLiteral("/xml/quor_ribbon.xml")));
        QVERIFY(b.w("btnLightSave")->isEnabled());
    }

    // Cancel shows the saved effect again, with its options, as the current row.
    void cancelShowsTheSavedEffect()
    {
        Bench b(11, profile(8, 1));
        pick(b.list(), 2);
        b.w<QAbstractButton>("radioDirection7")->click();
        b.w("btnLightCancel")->click();
        QCOMPARE(b.list()->currentIndex().row(), 3);
        QCOMPARE(shownOptions(b.page.get()), QStringLiteral("dir4 gradient brightness speed"));
        QVERIFY(b.w<QAbstractButton>("radioDirection8")->isChecked());
        QVERIFY(!b.w("btnLightSave")->isEnabled() && !b.w("btnLightCancel")->isEnabled());
    }

    // Light power and the two kinds of lighting act at once on the headset.
    void powerAndLightingKinds()
    {
        Bench b(11, profile(2));
        QSignalSpy told(b.page.get(), &PageHandset::lumeraPowerChanged);
        QSignalSpy clicks(b.list(), &QListView::clicked);
        b.settled();
        SimHid::clearTranscript();

        b.w("btnRibEdit")->click();
        b.w<QCheckBox>("lightPower")->click();
        QCOMPARE(b.manager->currentConfig.light.power, 0);
        QVERIFY(!b.settled().isEmpty());
        for (const char *name : {"leftLayout2", "leftLayout3", "itemLayout2_2"})
            QVERIFY2(b.w<QWidget>(name)->isHidden(), name);
        QVERIFY(!b.w("btnLightDefault")->isEnabled() && !b.w("btnLightLumera")->isEnabled());

        b.w<QCheckBox>("lightPower")->click();
        QCOMPARE(b.manager->currentConfig.light.power, 1);
        QVERIFY(!b.w<QWidget>("leftLayout2")->isHidden());
        QVERIFY(b.w<QWidget>("leftLayout3")->isHidden());
        QVERIFY(b.w("btnLightLumera")->isEnabled());

        b.w("btnLightLumera")->click();
        QCOMPARE(b.manager->device.lumera, 1);
        QCOMPARE(told.takeFirst(), (QVariantList{b.device.name, true}));
        QVERIFY(b.w<QWidget>("leftLayout2")->isHidden());
        QVERIFY(!b.w<QWidget>("leftLayout3")->isHidden());
        lumeraOff(b, told, clicks, 2);

        // A saved mode the list does not show: normal effects, no row chosen.
        DeviceConfig missing = profile(1);
        b.reload(missing);
        b.w("btnLightLumera")->click();
        told.clear();
        lumeraOff(b, told, clicks, -1);
    }

    // The editor's list marks the clicked row and names it; its button opens the editor.
    void editorList()
    {
        PageHandset page;
        Lumera lumera;
        for (int i : {1, 2, 3})
            lumera.modes << LumeraMode{i, QStringLiteral("m%1").arg(i), {}};
        page.setLumera(lumera);
        QSignalSpy chosen(&page, &PageHandset::lumeraIndexChanged);
        QSignalSpy edit(&page, &PageHandset::lumeraEdit);
        auto *view = part<QListView>(&page, "listViewN");
        emit view->clicked(view->model()->index(2, 0));
        QCOMPARE(chosen.takeFirst().first().toInt(), 2);
        part<QPushButton>(&page, "btnEditLumera")->click();
        QCOMPARE(edit.size(), 1);
    }

    // Save through the window with the catalogue's model-11 headset: the
    // zone read back from the settings file holds what the effect uses and
    // the record's defaults elsewhere; the headset receives exactly what the
    // manager sends for that zone.
    void save_data()
    {
        QTest::addColumn<int>("row");
        // Steps: brightness:N, speed:N, static:rrggbb, or a button's name.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("zone");   // attributes that differ from the defaults, stops
        QTest::addColumn<bool>("linkage");

        QTest::newRow("Static") << 0 << "static:12abff brightness:3" << "mode=17 rgb=12abff|" << false;
        QTest::newRow("Wheel counter-clockwise")
            << 1 << "radioDirection8 brightness:4 speed:1" << "mode=0 direction=1 brightness=4 speed=1|list:0"
            << false;
        QTest::newRow("Color shift") << 2 << "brightness:5 speed:3" << "mode=2 brightness=5 speed=3|list:2" << false;
        QTest::newRow("Musical rhythm") << 4 << "brightness:5" << "mode=11|list:11" << true;
        QTest::newRow("colour broadcast") << 5 << "brightness:5" << "mode=12|saved" << false;
    }

    void save()
    {
        QFETCH(int, row);
        QFETCH(QString, steps);
        QFETCH(QString, zone);
        QFETCH(bool, linkage);

        // A static colour saved before that any other effect replaces.
        Device stored;
        stored.name = QStringLiteral("kestro-h1");
        stored.index = 1;
        DeviceConfig c = profile(17);
        c.light.rgb = QStringLiteral("ABCDEF");
        stored.configs = {c};
        QVERIFY(SettingsXml::writeDeviceProfile(stored, dataPath + QStringLiteral("/xml")));
        QVERIFY(QuorTest::writeBase64File(dataPath + QStringLiteral("/bin/tml/kestro_h1.tml"),
                                          QStringLiteral("<layout><lightModel><list1 model='17,0,2,8,11,12'/>"
                                                         "</lightModel></layout>")));
        QVERIFY(QuorTest::installCatalogue());
        const DevicePtr sim = headset(0x0301);
        plug(sim);
        MainWindow &w = start();
        const QuorTest::WindowParts parts(w);
        PageHandset *page = parts.pageHandset;
        parts.btnHandset->click();
        parts.btnTabLight->click();
        QCOMPARE(page->currentTab(), QStringLiteral("light"));
        DHManager *manager = page->current();
        QVERIFY(manager);
        QuorTest::settledReports(*manager, sim);

        auto *view = part<QListView>(page, "listView1");
        pick(view, row);
        for (const QString &step : steps.split(' ', Qt::SkipEmptyParts)) {
            const QString what = step.section(':', 0, 0);
            const QString value = step.section(':', 1);
            if (what == QLatin1String("static")) {
                part<QPushButton>(page, "btnStaticColor")->click();
                auto *palette = part<Palette>(page, "palette1");
                palette->setColor(colorFromHex(value));
                emit palette->btnOk_clicked();
            } else if (what == QLatin1String("brightness") || what == QLatin1String("speed")) {
                part<MSlider>(page, what == QLatin1String("speed") ? "sliderSpeed" : "sliderBrightness")
                    ->setValue(value.toInt());
            } else {
                part<QAbstractButton>(page, qPrintable(what))->click();
            }
        }
        QList<int> modesAtLinkage;
        connect(page, &PageHandset::soundLinkage, this,
                [&] { modesAtLinkage << manager->currentConfig.light.mode; });
        SimHid::clearTranscript();
        auto *save = part<QAbstractButton>(page, "btnLightSave");
        QVERIFY(save->isEnabled());
        save->click();
        QVERIFY(!save->isEnabled());
        QCOMPARE(modesAtLinkage, linkage ? QList<int>{17} : QList<int>{});
        const QStringList sent = QuorTest::settledReports(*manager, sim);

        // The expected element: the record's defaults, the row's values over them.
        QMap<QString, QString> attributes = {
            {"power", "1"},      {"type", "0"},          {"dpiLight", "0"}, {"clickLight", "0"},
            {"speed", "2"},      {"brightness", "9"},    {"direction", "0"}, {"width", "1"},
            {"rgb", "FF0000"},   {"rgbhx", "FF00000000FF"}, {"centerPoint", "150,100"}};
        for (const QString &pair : zone.section('|', 0, 0).split(' ', Qt::SkipEmptyParts))
            attributes.insert(pair.section('=', 0, 0), pair.section('=', 1));
        const QString stopsWanted = zone.section('|', 1);
        const QString stopText = stopsWanted == QLatin1String("saved") ? SavedStops
                                 : stopsWanted.isEmpty()
                                     ? QString()
                                     : stopsText(defRibbonList.value(stopsWanted.mid(5).toInt()).value(1));
        QString xml = QStringLiteral("<light");
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
            xml += QStringLiteral(" %1='%2'").arg(it.key(), it.value());
        xml += QLatin1Char('>');
        const QList<RibbonItem> wanted = stopsWanted.isEmpty() ? c.light.ribbon : stops(stopText);
        for (const RibbonItem &s : wanted)
            xml += QStringLiteral("<ribItem rgb='%1' point='%2'/>").arg(SettingsXml::colorToHex(s.color)).arg(double(s.point));
        xml += QStringLiteral("</light>");

        const XmlTree::Node file = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_kestro-h1.xml"));
        XmlTree::Node saved;
        for (const XmlTree::Node &config : file.children)
            for (const XmlTree::Node &section : config.children)
                if (section.tag == QLatin1String("light"))
                    saved = section;
        QUOR_COMPARE_XML(saved, XmlTree::fromString(xml));

        // The same zone handed to the manager again sends the same reports.
        QVERIFY(!sent.isEmpty());
        SimHid::clearTranscript();
        manager->setLight(manager->currentConfig.light);
        QCOMPARE(QuorTest::settledReports(*manager, sim), sent);
    }

private:
    // The normal-effects button: the editor let go, the list shown and the
    // saved effect's row chosen without becoming current (-1: none chosen).
    void lumeraOff(Bench &b, QSignalSpy &told, QSignalSpy &clicks, int row)
    {
        const int current = b.list()->currentIndex().row();
        clicks.clear();
        b.w("btnLightDefault")->click();
        QCOMPARE(b.manager->device.lumera, 0);
        QCOMPARE(told.takeFirst(), (QVariantList{b.device.name, false}));
        QVERIFY(!b.w<QWidget>("leftLayout2")->isHidden());
        QVERIFY(b.w<QWidget>("leftLayout3")->isHidden());
        QCOMPARE(clicks.size(), row < 0 ? 0 : 1);
        if (row >= 0)
            QCOMPARE(clicks.first().first().toModelIndex().row(), row);
        QCOMPARE(b.list()->currentIndex().row(), current);
    }
};

QUOR_TEST_MAIN(TestHandsetLighting)
#include "tst_handsetlighting.moc"
