// The keyboard page's lighting tab with real managers on simulated keyboards:
// the options each effect list shows, the zone link box, colour and gradient
// editing through the palette, cancel, the light power and the switch to the
// lighting editor's effects.

#include "quortest.h"

#include "colourtableack.h"
#include "pagebench.h"
#include "simmanager.h"
#include "simtest.h"
#include "stoptext.h"
#include "widgettest.h"
#include "xmltree.h"

#include "core/defaultribbon.h"
#include "core/global.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "manager/dkmanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "widget/colour/palette.h"
#include "widget/colour/ribbon.h"
#include "widget/colour/ribbonslider.h"
#include "widget/mslider.h"
#include "widget/picture/colorwindow.h"
#include "widget/picture/devicekeyboard.h"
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

// The gradient a saved zone of these tests carries.
const QString SavedStops = QStringLiteral("00ff00/0 0000ff/1");

// The option groups and extra panels the tab shows, by the names of the tests.
QString shownOptions(const QWidget *page)
{
    // The order here is the order of the names in the returned text, so the expected strings of
    // the tests must follow it.
    const QList<QPair<const char *, const char *>> groups = {
        {"dir1", "directionLayout1"}, {"dir2", "directionLayout2"},  {"dir3", "directionLayout3"},
        {"dir4", "directionLayout4"}, {"gradient", "colorRibbon"},   {"colours", "colorRadioLayout"},
        {"static", "staticColorLayout"}, {"brightness", "sliderLayout1"}, {"speed", "sliderLayout2"},
        {"chroma", "itemImageLayout"}, {"paint", "itemLayout2_2"},   {"erase", "btnLightErase"},
        {"palette2", "palette2"}};
    QStringList shown;
    // isHidden tells whether the widget itself was hidden. It stays false for a part whose parent
    // is not on the screen, so the page need not be visible for this to work.
    for (const auto &g : groups)
        if (!part<QWidget>(page, g.second)->isHidden())
            shown << QLatin1String(g.first);
    return shown.join(' ');
}

// Any number other than 1 and 2 gives the third list.
QListView *zoneList(const QWidget *page, int zone)
{
    return part<QListView>(page, zone == 1 ? "listView1" : zone == 2 ? "listView2" : "listView3");
}

// A keyboard of one model class plugged, with one profile holding `config`,
// on a page that shows its lighting tab.
struct Bench : QuorTest::PageBench<PageKeyboard, DKManager>
{
    // The product id is a parameter because keyboards that exist side by side, as with the shared
    // benches and the twin in powerAndLightingKinds, need different ones.
    Bench(int model, const DeviceConfig &config, const QList<int> &list1 = {}, const QList<int> &list2 = {},
          const QList<int> &list3 = {}, unsigned short pid = 0x0140)
    {
        const DevicePtr simulated = keyboard(pid);
        // Set up before the keyboard is plugged, so that it can already answer when the manager
        // first writes to it.
        QuorTest::acknowledgeColourTables(simulated);
        plug(simulated, DeviceType::Keyboard, model, 800, 300);
        // The mode lists have to be in the device before open hands it on, because the effect
        // lists of some model classes are made from them.
        device.list1 = list1;
        device.list2 = list2;
        device.list3 = list3;
        open(config);
        showLighting();
    }

    // Shows the keyboard again with `config` as its saved profile and these
    // mode lists, as a profile switch would; the keyboard is not written.
    void reload(const DeviceConfig &config, const QList<int> &list1, const QList<int> &list2,
                const QList<int> &list3)
    {
        // Writes straight into the manager's device and replaces its profiles by the single new
        // one. The page shows the change once the lighting tab is shown again.
        manager->device.list1 = list1;
        manager->device.list2 = list2;
        manager->device.list3 = list3;
        manager->device.configs = {config};
        showLighting();
    }
};

DeviceConfig profile()
{
    DeviceConfig c;
    c.index = 1;
    c.name = QStringLiteral("P1");
    // The middle of the 800 by 300 picture that Bench plugs the keyboard with.
    c.light.centerX = 400;
    c.light.centerY = 150;
    return c;
}

// Sets the saved fields of zone 1, 2 or 3 of `c`.
void saveZone(DeviceConfig &c, int zone, int mode, int direction, int type, int linkage = 1)
{
    // Zone 1 lies in the profile's light itself and takes no linkage, so that argument has no
    // effect there. Zones 2 and 3 are sub-zones: linkage 1 gives them an effect of their own, 0
    // links them. Each zone gets the same ribbon, which lets a test recognise a saved gradient.
    const QList<RibbonItem> ribbon = stops(SavedStops);
    if (zone == 1) {
        c.light.mode = mode;
        c.light.direction = direction;
        c.light.type = type;
        c.light.ribbon = ribbon;
    } else {
        LightSubZone &z = zone == 2 ? c.light2 : c.light3;
        z.mode = mode;
        z.direction = direction;
        z.type = type;
        z.linkage = linkage;
        z.ribbon = ribbon;
    }
}

} // namespace

// The tests work the page's widgets by object name and read the result from the widgets, the
// manager's currentConfig or the simulated keyboard's reports. Picking a row or editing a colour
// changes the page alone; the profile takes it over on Save.
class TestKeyboardLighting : public QObject
{
    Q_OBJECT

    QObject busOwner;

private:
    // The rows of the options table share one keyboard per model class: each
    // row only reloads its profile.
    QuorTest::SharedBenches<Bench> shared{"effectOptions"};

private slots:
    void initTestCase()
    {
        // Done once for the whole class, before any page is made; the owner is a member and so
        // outlives the single tests.
        QuorBroadcast::create(&busOwner);
        KeyDeviceManager::readerTimeoutMs = 50;
        // namelessModes relies on this table: it expects names for modes 0 and 2 and none for 99,
        // 200 and -3.
        QuorTest::nameLightModes();
        // The window fills this table at start-up.
        QVERIFY(readDefaultRibbons(QStringLiteral(":/xml/default_ribbon_rgb.xml"), QStringLiteral("list"),
                                   defRibbonList));
    }

    void init() { shared.beforeTest(); }

    void cleanup() { shared.afterTest(); }

    // The benches are kept from row to row, so they are released here, after the last test.
    void cleanupTestCase() { shared.drop(); }

    // The gradient table of the keyboard effects, as the page's construction reads it.
    void defaultGradients()
    {
        // Emptied first, so that what is compared can come from nothing but the page constructed
        // next.
        defRibbonKeyboard.clear();
        PageKeyboard page;
        // Six colours spread evenly over the strip: the positions are sixths rounded to two
        // decimals, such as 0.17 for 1/6 and 0.83 for 5/6.
        const QString r6 = QStringLiteral("ff0000/0 ffff00/0.17 00ff00/0.33 00ffff/0.5 0000ff/0.67 ff00ff/0.83");
        const QMap<int, QStringList> expected = {
            {0, {r6, "ff0000/0 000000/0.4 000000/0.6",
                 "00ffff/0 000000/0.375 000000/0.499 ff8000/0.5 000000/0.875 000000/1"}},
            {6, {r6 + " 000000/0.999 000000/1", "ffffff/0 00ffff/0.25 000000/1", "ff0000/0 0000ff/1"}},
            {11, {r6, "ffff00/0 ff0000/1", "ffffff/0 00ffff/1"}},
            {103, {r6 + " 000000/1", "ff0000/0 000064/1", "ff0000/0 000000/0.499 ffff00/0.5 000000/1"}},
            {105, {r6 + " 000000/1", "ff0000/0 000064/1", "ff0000/0 000000/0.499 ffff00/0.5 000000/1"}}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Gradients are numbered from 1 and the expected texts from 0. A gradient missing from
            // the table gives an empty text, which fails the comparison.
            for (int g = 1; g <= 3; ++g)
                QCOMPARE(stopsText(defRibbonKeyboard.value(it.key()).value(g)), it.value().at(g - 1));
        }
    }

    // The main rule of the table: if the picked row is the saved effect, its direction, colour
    // type and gradient are shown; for another effect the saved values are ignored and defaults
    // are used. Where the effect has no gradient, the strip can also stay as it was.
    void effectOptions_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QList<int>>("list1");
        QTest::addColumn<QList<int>>("list2");
        QTest::addColumn<QList<int>>("list3");
        QTest::addColumn<int>("zone");        // the zone button clicked, and the zone saved
        QTest::addColumn<QList<int>>("saved");   // mode, direction, type of that zone
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("radio");
        // "saved", "keyboard:N" or "list:N" (gradient 1 of that default entry), "kept"
        QTest::addColumn<QString>("strip");

        // Model classes with a fixed effect list are given empty mode lists.
        const QList<int> none;
        // List kind 1: the fixed list of model classes 3 and 4.
        QTest::newRow("Wheel saved counter-clockwise") << 3 << none << none << none << 1 << QList<int>{0, 1, 0} << 0
            << "dir4 gradient brightness speed" << "radioDirection8" << "saved";
        // The saved direction 1 belongs to Wave. Wheel does not take it over and starts with
        // radioDirection7, whereas the row above, with Wheel itself saved, shows radioDirection8.
        QTest::newRow("Wheel, Wave saved") << 3 << none << none << none << 1 << QList<int>{1, 1, 0} << 0
            << "dir4 gradient brightness speed" << "radioDirection7" << "keyboard:0";
        QTest::newRow("Wave saved Down") << 3 << none << none << none << 1 << QList<int>{1, 4, 0} << 1
            << "dir1 dir2 dir3 gradient brightness speed" << "radioDirection4" << "saved";
        QTest::newRow("Wave, Breath saved with direction 4") << 3 << none << none << none << 1 << QList<int>{3, 4, 0} << 1
            << "dir1 dir2 dir3 gradient brightness speed" << "radioDirection1" << "keyboard:1";
        // Type 0 checks radioColor2 and type 1 radioColor1, so the number of the button is not the
        // saved value.
        QTest::newRow("Breath saved alternating") << 4 << none << none << none << 1 << QList<int>{3, 0, 0} << 3
            << "colours brightness speed" << "radioColor2" << "saved";
        QTest::newRow("Breath saved random") << 3 << none << none << none << 1 << QList<int>{3, 0, 1} << 3
            << "colours brightness speed" << "radioColor1" << "saved";
        QTest::newRow("Laser") << 3 << none << none << none << 1 << QList<int>{0, 0, 0} << 6
            << "dir3 gradient brightness speed" << "radioDirection5" << "keyboard:6";
        // Direction 1 checks radioDirection4 here but radioDirection8 for Wheel: what a saved
        // number means depends on the effect.
        QTest::newRow("Typing Speed saved down") << 3 << none << none << none << 1 << QList<int>{9, 1, 0} << 9
            << "dir2 gradient brightness" << "radioDirection4" << "saved";
        QTest::newRow("Custom") << 3 << none << none << none << 1 << QList<int>{0, 0, 0} << 10
            << "brightness paint erase" << "" << "kept";
        QTest::newRow("Musical rhythm") << 4 << none << none << none << 1 << QList<int>{0, 0, 0} << 11
            << "gradient" << "" << "keyboard:11";
        QTest::newRow("Chroma") << 3 << none << none << none << 1 << QList<int>{0, 0, 0} << 12
            << "chroma" << "" << "kept";
        // List kind 2: model class 10's own list; defaults by row, not mode.
        QTest::newRow("model 10, row 4 of 0 1 2 3 11") << 10 << QList<int>{0, 1, 2, 3, 11} << none << none << 1
            << QList<int>{0, 0, 0} << 4 << "gradient" << "" << "list:4";
        QTest::newRow("model 10, Breath at row 1") << 10 << QList<int>{11, 3} << none << none << 1
            << QList<int>{11, 0, 0} << 1 << "colours brightness speed" << "radioColor1" << "list:1";
        // The strip gets its default gradient even though no option group is shown, so an empty
        // panel does not mean that nothing was loaded.
        QTest::newRow("model 10, Snake shows nothing") << 10 << QList<int>{0, 8} << none << none << 1
            << QList<int>{0, 0, 0} << 1 << "" << "" << "list:1";
        // List kind 3: model class 5.
        QTest::newRow("model 5, Static") << 5 << none << none << none << 1 << QList<int>{2, 0, 0} << 0
            << "brightness" << "" << "kept";
        QTest::newRow("model 5, Wave saved Right") << 5 << none << none << none << 1 << QList<int>{2, 0, 0} << 2
            << "dir1 dir2 dir3 brightness speed" << "radioDirection2" << "kept";
        QTest::newRow("model 5, Custom") << 5 << none << none << none << 1 << QList<int>{0, 0, 0} << 10
            << "brightness paint erase" << "" << "kept";
        // List kind 4: model class 2, Aurora.
        QTest::newRow("model 2, Ripple saved gather") << 2 << none << none << none << 1 << QList<int>{6, 1, 1} << 6
            << "dir3 brightness speed" << "radioDirection6" << "kept";
        // The one row that expects the second palette; the erase button appears without the paint
        // panel that other Custom effects show.
        QTest::newRow("model 2, Custom") << 2 << none << none << none << 1 << QList<int>{0, 0, 1} << 7
            << "brightness erase palette2" << "" << "kept";
        // List kind 5: model class 4's light edge; fixed default entries per row.
        QTest::newRow("edge, Snake, Wave saved") << 4 << none << none << none << 2 << QList<int>{0, 1, 0} << 3
            << "dir4 gradient brightness speed" << "radioDirection7" << "keyboard:8";
        QTest::newRow("edge, Wave saved counter-clockwise") << 4 << none << none << none << 2 << QList<int>{0, 1, 0} << 0
            << "dir4 gradient brightness speed" << "radioDirection8" << "saved";
        QTest::newRow("edge, Breath saved alternating") << 4 << none << none << none << 2 << QList<int>{1, 0, 0} << 1
            << "colours brightness speed" << "radioColor2" << "saved";
        QTest::newRow("edge, Collision") << 4 << none << none << none << 2 << QList<int>{0, 0, 0} << 5
            << "gradient brightness speed" << "" << "keyboard:8";
        // List kind 6: model class 10's side light.
        const QList<int> side = {1, 2, 13, 8};
        // The list is 1, 2, 13, 8, so row 0 is Wave, row 2 the Audio Meter and row 3 Snake.
        QTest::newRow("side, Wave saved Down") << 10 << QList<int>{0} << side << none << 2 << QList<int>{1, 4, 0} << 0
            << "dir2 gradient brightness speed" << "radioDirection4" << "saved";
        // The side light offers just the dir2 group for Wave. Direction 1 has no button in it, so
        // radioDirection3 is checked instead, while the gradient is still the saved one.
        QTest::newRow("side, Wave saved with direction 1") << 10 << QList<int>{0} << side << none << 2
            << QList<int>{1, 1, 0} << 0 << "dir2 gradient brightness speed" << "radioDirection3" << "saved";
        QTest::newRow("side, Audio Meter") << 10 << QList<int>{0} << side << none << 2 << QList<int>{1, 0, 0} << 2
            << "gradient" << "" << "list:0";
        QTest::newRow("side, Snake saved down") << 10 << QList<int>{0} << side << none << 2 << QList<int>{8, 1, 0} << 3
            << "dir2 gradient brightness speed" << "radioDirection4" << "saved";
        // List kind 7: model class 10's light edge.
        const QList<int> edge = {2, 3, 17};
        // Row 2 of the list 2, 3, 17 is the saved Static effect. The strip takes the saved
        // gradient although the gradient group stays hidden.
        QTest::newRow("third, Static") << 10 << QList<int>{0} << QList<int>{1} << edge << 3 << QList<int>{17, 0, 0} << 2
            << "static" << "" << "saved";
        QTest::newRow("third, Breath saved random") << 10 << QList<int>{0} << QList<int>{1} << edge << 3
            << QList<int>{3, 0, 1} << 1 << "colours brightness speed" << "radioColor1" << "saved";
        // Breath is saved but row 0 is mode 2, so neither the saved type nor the saved gradient
        // appears.
        QTest::newRow("third, Color shift, Breath saved") << 10 << QList<int>{0} << QList<int>{1} << edge << 3
            << QList<int>{3, 0, 1} << 0 << "gradient brightness speed" << "" << "list:0";
    }

    void effectOptions()
    {
        QFETCH(int, model);
        QFETCH(QList<int>, list1);
        QFETCH(QList<int>, list2);
        QFETCH(QList<int>, list3);
        QFETCH(int, zone);
        QFETCH(QList<int>, saved);
        QFETCH(int, row);
        QFETCH(QString, strip);

        DeviceConfig c = profile();
        saveZone(c, zone, saved.at(0), saved.at(1), saved.at(2));
        // The first row of a model class creates the keyboard, and later rows of that class only
        // reload it. The reference makes the new bench stay in the shared store. Adding the model
        // to the product id keeps the keyboards of the classes apart.
        std::unique_ptr<Bench> &bench = shared[model];
        if (!bench)
            bench = std::make_unique<Bench>(model, c, list1, list2, list3, 0x0140 + model);
        else
            bench->reload(c, list1, list2, list3);
        Bench &b = *bench;
        // Zone 1 needs no click, as it is the zone the tab opens with.
        if (zone == 2)
            b.w("btnLight2")->click();
        else if (zone == 3)
            b.w("btnLight3")->click();
        // Read after the zone's button was clicked and before the row is picked, so that "kept"
        // measures the effect of the pick alone.
        const QString before = stopsText(b.w<Ribbon>("colorRibbon")->ribbonList());
        pick(zoneList(b.page.get(), zone), row);

        QTEST(shownOptions(b.page.get()), "shown");
        QFETCH(QString, radio);
        if (!radio.isEmpty())
            QVERIFY(b.w<QAbstractButton>(qPrintable(radio))->isChecked());
        // Turns the word from the table into stops: "keyboard:6" becomes gradient 1 of entry 6 in
        // defRibbonKeyboard, "list:4" gradient 1 of entry 4 in defRibbonList.
        QString expected = strip;
        if (strip == QLatin1String("saved"))
            expected = SavedStops;
        else if (strip == QLatin1String("kept"))
            expected = before;
        else if (strip.startsWith(QLatin1String("keyboard:")))
            expected = stopsText(defRibbonKeyboard.value(strip.mid(9).toInt()).value(1));
        else if (strip.startsWith(QLatin1String("list:")))
            expected = stopsText(defRibbonList.value(strip.mid(5).toInt()).value(1));
        // Without this, a missing default entry and an empty strip would count as equal.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(stopsText(b.w<Ribbon>("colorRibbon")->ribbonList()), expected);
        // Both buttons are enabled by the pick itself, even when the picked row is the effect
        // already saved.
        QVERIFY(b.w("btnLightSave")->isEnabled());
        QVERIFY(b.w("btnLightCancel")->isEnabled());
    }

    // A linked light edge hides its list and both option panels; unlinking
    // shows the saved effect, which Save then reads as the current row.
    void linkedEdge()
    {
        DeviceConfig c = profile();
        // The last 0 is the linkage, which the page shows as a checked box; unlinking and saving
        // turns it into 1.
        saveZone(c, 2, 4, 0, 0, 0);
        c.light2.speed = 3;
        Bench b(4, c);
        b.w("btnLight2")->click();
        QVERIFY(b.w<QCheckBox>("checkBox")->isChecked());
        for (const char *name : {"listView1", "listView2", "listView3", "itemLayout2_1", "itemLayout2_2"})
            QVERIFY2(b.w<QWidget>(name)->isHidden(), name);
        QVERIFY(b.w("btnLightSave")->isEnabled());

        b.w<QCheckBox>("checkBox")->click();
        QVERIFY(!b.w<QWidget>("listView2")->isHidden());
        // Mode 4 is also row 4 in the light edge's list.
        QCOMPARE(b.w<QListView>("listView2")->currentIndex().row(), 4);
        QCOMPARE(shownOptions(b.page.get()), QStringLiteral("gradient brightness speed"));
        QCOMPARE(b.w<MSlider>("sliderSpeed")->value(), 3);
        b.w("btnLightSave")->click();
        QCOMPARE(b.manager->currentConfig.light2.linkage, 1);
        QCOMPARE(b.manager->currentConfig.light2.mode, 4);
        QVERIFY(!b.w("btnLightSave")->isEnabled());
    }

    // The third zone's button gives the three tab buttons their looks.
    void zoneTabLooks()
    {
        DeviceConfig c = profile();
        // Each of the three zones gets a mode, so that all three buttons have something to show.
        Bench b(10, c, {0}, {1}, {2});
        b.w("btnLight3")->click();
        QCOMPARE(b.w("btnLight1")->styleSheet(),
                 QStringLiteral("QPushButton{background-color:rgb(26,26,26);color:rgb(204,204,204);border:none;"
                                "text-align:left;padding-left:6px;}QPushButton:checked{background-color:rgb(15,15,15);"
                                "color:rgb(255,90,50);border-bottom-right-radius:8px;}"));
        QCOMPARE(b.w("btnLight3")->styleSheet(),
                 QStringLiteral("QPushButton{background-color:rgb(26,26,26);color:rgb(204,204,204);border:none;}"
                                "QPushButton:checked{background-color:rgb(15,15,15);color:rgb(255,90,50);"
                                "border-bottom-left-radius:8px;border-bottom-right-radius:8px;}"));
        // Going back to the first zone changes the third button's own style sheet, not just its
        // checked state: background, text alignment and padding differ from the text above.
        b.w("btnLight1")->click();
        QCOMPARE(b.w("btnLight3")->styleSheet(),
                 QStringLiteral("QPushButton{background-color:rgb(40,40,40);color:rgb(204,204,204);border:none;"
                                "border-bottom-right-radius:8px;text-align:right;padding-right:6px;}"
                                "QPushButton:checked{background-color:rgb(15,15,15);color:rgb(255,90,50);"
                                "border-bottom-left-radius:8px;border-bottom-right-radius:8px;}"));
        QVERIFY(b.w("btnLight1")->isChecked());
        QVERIFY(!b.w("btnLight3")->isChecked());
    }

    // Cancel shows the saved effect with its options again and disables both buttons.
    void cancelShowsTheSavedEffect()
    {
        DeviceConfig c = profile();
        saveZone(c, 1, 1, 4, 0);
        c.light.brightness = 5;
        c.light.speed = 3;
        Bench b(3, c);
        // Row, direction and brightness are moved away from the saved values one after another, so
        // that each check after the cancel has something to detect.
        pick(b.w<QListView>("listView1"), 0);
        b.w<QAbstractButton>("radioDirection8")->click();
        b.w<MSlider>("sliderBrightness")->setValue(1);

        b.w("btnLightCancel")->click();
        QCOMPARE(b.w<QListView>("listView1")->currentIndex().row(), 1);
        QCOMPARE(shownOptions(b.page.get()), QStringLiteral("dir1 dir2 dir3 gradient brightness speed"));
        QVERIFY(b.w<QAbstractButton>("radioDirection4")->isChecked());
        QCOMPARE(b.w<MSlider>("sliderBrightness")->value(), 5);
        QCOMPARE(b.w<MSlider>("sliderSpeed")->value(), 3);
        QVERIFY(!b.w("btnLightSave")->isEnabled());
        QVERIFY(!b.w("btnLightCancel")->isEnabled());
    }

    // Gradient editing: the overlay previews it on the picture; OK sorts the
    // stops into the strip and stores them as the user gradient "keyboard".
    void gradientOk()
    {
        DeviceConfig c = profile();
        saveZone(c, 1, 1, 1, 0);
        Bench b(3, c);
        // Fetched before editing starts; the same overlay is expected to appear with the editor
        // and to vanish on OK.
        auto *overlay = b.w<DeviceKeyboard>("device")->colorWindowWidget();
        b.w("btnRibEdit")->click();
        QVERIFY(b.w<QWidget>("itemLayout2_1")->isHidden());
        QVERIFY(!b.w<QWidget>("ribEditLayout")->isHidden());
        QVERIFY(!b.w<QWidget>("sliderLayout3")->isHidden());
        QVERIFY(!overlay->isHidden());
        // The editor starts with the stops that the strip shows, here the saved ones.
        QCOMPARE(stopsText(b.w<RibbonSlider>("ribbonSlider")->ribbonList()), SavedStops);

        // The palette's signals are emitted directly in place of mouse input. The stops come
        // unsorted, 0.8 before 0.1, to show that OK puts them in order.
        emit b.w<Palette>("palette1")->ribbonChanged(stops("0000ff/0.8 ff0000/0.1 00ff00/0.5"));
        emit b.w<Palette>("palette1")->btnOk_clicked();
        const QString sorted = QStringLiteral("ff0000/0.1 00ff00/0.5 0000ff/0.8");
        QCOMPARE(stopsText(b.w<Ribbon>("colorRibbon")->ribbonList()), sorted);
        QVERIFY(overlay->isHidden());
        QVERIFY(!b.w<QWidget>("itemLayout2_1")->isHidden());
        QVERIFY(b.w<QWidget>("itemLayout2_2")->isHidden());
        QVERIFY(b.w("btnLightSave")->isEnabled());

        // OK alone has written the file. In it a colour has eight digits, the six of the stop
        // followed by ff, so ff0000 is stored as ff0000ff.
        const XmlTree::Node file = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_ribbon.xml"));
        QUOR_COMPARE_XML(file, XmlTree::fromString(QStringLiteral(
                                   "<Parameters><keyboard><ribItem rgb='ff0000ff' point='0.1'/>"
                                   "<ribItem rgb='00ff00ff' point='0.5'/><ribItem rgb='0000ffff' point='0.8'/>"
                                   "</keyboard></Parameters>")));
        // The profile takes the gradient with this click, a step apart from the user gradient
        // file.
        b.w("btnLightSave")->click();
        QCOMPARE(stopsText(b.manager->currentConfig.light.ribbon), sorted);
    }

    // Mode numbers of the layout lists that the mode table does not name get
    // no visible row, are not chosen, even when saved, and are never saved.
    void namelessModes_data()
    {
        QTest::addColumn<int>("zone");
        QTest::newRow("zone 1") << 1;
        QTest::newRow("zone 2") << 2;
        QTest::newRow("zone 3") << 3;
    }

    void namelessModes()
    {
        QFETCH(int, zone);
        // Rows 0, 2 and 4 carry numbers without a name, rows 1 and 3 the known modes 0 and 2. The
        // same list goes to each zone.
        const QList<int> modes{99, 0, -3, 2, 200};
        DeviceConfig c = profile();
        saveZone(c, zone, 99, 0, 0);
        Bench b(10, c, modes, modes, modes);
        if (zone > 1)
            b.w(zone == 2 ? "btnLight2" : "btnLight3")->click();
        // Reads the manager's profile anew at each call, so that it also sees what the latest Save
        // has stored.
        const auto savedMode = [&] {
            const DeviceConfig &p = b.manager->currentConfig;
            return zone == 1 ? p.light.mode : zone == 2 ? p.light2.mode : p.light3.mode;
        };
        QListView *view = zoneList(b.page.get(), zone);
        QList<bool> hidden;
        for (int row = 0; row < modes.size(); ++row)
            hidden << view->isRowHidden(row);
        // The rows stay in the list and are merely hidden, so row numbers still match positions in
        // the mode list: mode 2 is row 3.
        QCOMPARE(hidden, (QList<bool>{true, false, true, false, true}));

        // As loaded, then with each hidden row clicked anyway.
        for (int row : {-1, 0, 2, 4}) {
            if (row >= 0)
                pick(view, row);
            // With Save disabled nothing can be stored, which is also a valid outcome for a hidden
            // row.
            if (!b.w("btnLightSave")->isEnabled())
                continue;
            b.w("btnLightSave")->click();
            QVERIFY2(!QList<int>({99, -3, 200}).contains(savedMode()), qPrintable(QString::number(savedMode())));
        }
        // Counterpart to the loop: a named row must enable Save and be stored, so the test cannot
        // pass just because saving does nothing.
        pick(view, 3);
        QVERIFY(b.w("btnLightSave")->isEnabled());
        b.w("btnLightSave")->click();
        QCOMPARE(savedMode(), 2);
    }

    // A user gradient that cannot be stored is told; the strip keeps the edit.
    void gradientWriteFailureIsShown()
    {
        DeviceConfig c = profile();
        saveZone(c, 1, 1, 1, 0);
        Bench b(3, c);
        b.w("btnRibEdit")->click();
        // Carries out the OK while the gradient cannot be stored, and returns the messages shown
        // meanwhile.
        const QStringList told = b.gradientOkUnwritable(stops("0000ff/0.8 ff0000/0.1"));
        QVERIFY2(told.contains(languageText(QStringLiteral("saveFail"))), qPrintable(told.join('|')));
        QCOMPARE(stopsText(b.w<Ribbon>("colorRibbon")->ribbonList()), QStringLiteral("ff0000/0.1 0000ff/0.8"));
        QVERIFY(b.w("btnLightSave")->isEnabled());
    }

    // A colour edit: the colour button takes the palette's colour, and the
    // pending two colours follow both buttons in lower case. Cancel in the
    // palette changes nothing.
    void colourOkAndCancel()
    {
        DeviceConfig c = profile();
        saveZone(c, 1, 3, 0, 0);
        // Two colours in one text: the first six digits belong to btnColor1, the last six to
        // btnColor2.
        c.light.rgbhx = QStringLiteral("FF00000000FF");
        Bench b(3, c);
        auto *palette = b.w<Palette>("palette1");
        QCOMPARE(buttonColour(b.w("btnColor2")), QColor(0, 0, 255));

        b.w("btnColor2")->click();
        QVERIFY(!b.w<QWidget>("itemLayout2_2")->isHidden());
        QCOMPARE(palette->color(), QColor(0, 0, 255));
        // Changes the palette while btnColor2 is being edited. Cancel must leave the button blue,
        // and the next click must load the other button's red, not this leftover colour.
        palette->setColor(QColor(0xff, 0x00, 0xab));
        emit palette->btnCancel_clicked();
        QCOMPARE(buttonColour(b.w("btnColor2")), QColor(0, 0, 255));

        b.w("btnColor1")->click();
        QCOMPARE(palette->color(), QColor(255, 0, 0));
        palette->setColor(QColor(0xff, 0x00, 0xab));
        QCOMPARE(palette->color(), QColor(0xff, 0x00, 0xab));
        emit palette->btnOk_clicked();
        QCOMPARE(b.w("btnColor1")->styleSheet(), WidgetStyle::colorButtonStyle(QColor(0xff, 0x00, 0xab)));
        QCOMPARE(buttonColour(b.w("btnColor2")), QColor(0, 0, 255));
        b.w<QAbstractButton>("radioColor1")->click();
        b.w("btnLightSave")->click();
        // Both halves are written again from the buttons, so the second colour, which was not
        // edited, also changes from upper to lower case.
        QCOMPARE(b.manager->currentConfig.light.rgbhx, QStringLiteral("ff00ab0000ff"));
        QCOMPARE(b.manager->currentConfig.light.type, 1);
    }

    // On a model-10 Static effect OK only recolours the static colour button.
    void staticColourOk()
    {
        DeviceConfig c = profile();
        saveZone(c, 3, 17, 0, 0);
        c.light3.rgb = QStringLiteral("00FF00");
        Bench b(10, c, {0}, {1}, {17});
        b.w("btnLight3")->click();
        QCOMPARE(buttonColour(b.w("btnStaticColor")), QColor(0, 255, 0));
        // The strip and the first colour button are noted here because the same palette serves
        // them as well; an OK that ends in the wrong branch would change one of them.
        const QString strip = stopsText(b.w<Ribbon>("colorRibbon")->ribbonList());
        const QString colour1 = b.w("btnColor1")->styleSheet();
        b.w("btnStaticColor")->click();
        b.w<Palette>("palette1")->setColor(QColor(0, 0, 255));
        emit b.w<Palette>("palette1")->btnOk_clicked();
        QCOMPARE(buttonColour(b.w("btnStaticColor")), QColor(0, 0, 255));
        QCOMPARE(stopsText(b.w<Ribbon>("colorRibbon")->ribbonList()), strip);
        QCOMPARE(b.w("btnColor1")->styleSheet(), colour1);
        QVERIFY(b.w("btnLightSave")->isEnabled());
        // gradientOk expects this file after its OK, so its absence shows that no user gradient
        // was stored here.
        QVERIFY(!QFile::exists(dataPath + QStringLiteral("/xml/quor_ribbon.xml")));
        b.w("btnLightSave")->click();
        QCOMPARE(b.manager->currentConfig.light3.rgb, QStringLiteral("0000ff"));
    }

    // The host-driven modes ask for the sound capture before the manager
    // stores the zone and switches the keyboard.
    void soundLinkageFirst_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("emitted");
        QTest::newRow("Musical rhythm, fixed list") << 3 << 1 << 11 << 1;
        QTest::newRow("Musical rhythm, model 10") << 10 << 1 << 1 << 1;
        QTest::newRow("Audio Meter, side light") << 10 << 2 << 1 << 1;
        // Chroma asks for no sound capture: the signal must stay away, yet the mode is saved like
        // the others.
        QTest::newRow("Chroma") << 3 << 1 << 12 << 0;
    }

    void soundLinkageFirst()
    {
        QFETCH(int, model);
        QFETCH(int, zone);
        QFETCH(int, row);
        DeviceConfig c = profile();
        // A linked zone hides its list, so the side light must be unlinked before a row can be
        // picked.
        c.light2.linkage = 1;
        Bench b(model, c, {0, 11}, {1, 13});
        // Reports from opening the page have to be gone, or they would be counted as sent before
        // the signal.
        b.settled();
        SimHid::clearTranscript();
        if (zone == 2)
            b.w("btnLight2")->click();
        pick(zoneList(b.page.get(), zone), row);
        QList<int> modesAtSignal;
        QStringList reportsAtSignal;
        // The slot runs inside the click on Save, at the moment of the signal, and so catches the
        // profile and the reports as they are then.
        connect(b.page.get(), &PageKeyboard::soundLinkage, this, [&] {
            const DeviceConfig &now = b.manager->currentConfig;
            modesAtSignal << (zone == 1 ? now.light.mode : now.light2.mode);
            reportsAtSignal << QuorTest::describedReports(b.sim);
        });
        b.w("btnLightSave")->click();
        // The cast is needed because QTEST compares with a column declared as int, while size()
        // may have a wider type.
        QTEST(int(modesAtSignal.size()), "emitted");
        if (!modesAtSignal.isEmpty()) {
            // The profile still has its initial mode 0 and no report has gone out, so the request
            // came before both steps.
            QCOMPARE(modesAtSignal.first(), 0);
            QCOMPARE(reportsAtSignal, QStringList());
        }
        const DeviceConfig &after = b.manager->currentConfig;
        // In model 3's fixed list these rows equal their modes, 11 and 12. On model 10, row 1 is
        // mode 11 in zone 1 and mode 13 in zone 2.
        QCOMPARE(zone == 1 ? after.light.mode : after.light2.mode, model == 3 ? row : zone == 1 ? 11 : 13);
    }

    // Light power and the two kinds of lighting act at once: each is the one
    // manager call (a twin keyboard given that call receives the same
    // reports), and the editor switch tells the window.
    void powerAndLightingKinds()
    {
        const DeviceConfig c = profile();
        Bench b(3, c);
        // Same profile and model class under another product id, so that the two keyboards differ
        // in nothing that would change their reports.
        Bench twin(3, c, {}, {}, {}, 0x0141);
        QSignalSpy power(b.page.get(), &PageKeyboard::lumeraPowerChanged);
        b.settled();
        twin.settled();
        // The button's reports are read before the twin gets the direct call, which keeps the two
        // sets apart. The twin has to go through each step as well, or the states would drift
        // apart and later comparisons fail. A failed check inside leaves just the lambda, and the
        // test function goes on.
        auto sameAsCall = [&](QAbstractButton *button, auto call) {
            SimHid::clearTranscript();
            button->click();
            const QStringList sent = b.settled();
            call(twin.manager);
            const QStringList direct = twin.settled();
            // Two empty lists would be equal too, so a button that sends nothing is caught here.
            QVERIFY(!sent.isEmpty());
            QCOMPARE(sent, direct);
        };

        sameAsCall(b.w<QCheckBox>("lightPower"), [](DKManager *m) { m->setLightPower(false); });
        QCOMPARE(b.manager->currentConfig.light.power, 0);
        QVERIFY(b.w<QWidget>("leftLayout2")->isHidden());
        QVERIFY(!b.w("btnLightLumera")->isEnabled());
        sameAsCall(b.w<QCheckBox>("lightPower"), [](DKManager *m) { m->setLightPower(true); });
        QVERIFY(!b.w<QWidget>("leftLayout2")->isHidden());
        QVERIFY(b.w("btnLightLumera")->isEnabled());
        // Despite its name the signal does not report the light power: switching that off and on
        // emits nothing, and just the two lighting buttons below do.
        QCOMPARE(power.count(), 0);

        sameAsCall(b.w("btnLightLumera"), [](DKManager *m) { m->setLumeraMode(true); });
        QCOMPARE(power.takeFirst(), (QVariantList{b.device.name, true}));
        QVERIFY(b.w<QWidget>("leftLayout2")->isHidden());
        QVERIFY(!b.w<QWidget>("leftLayout3")->isHidden());

        sameAsCall(b.w("btnLightDefault"), [](DKManager *m) { m->setLumeraMode(false); });
        QCOMPARE(power.takeFirst(), (QVariantList{b.device.name, false}));
        // takeFirst has removed one signal for each switch, so an empty list means that each click
        // emitted exactly one.
        QVERIFY(power.isEmpty());
        QVERIFY(!b.w<QWidget>("leftLayout2")->isHidden());
        QVERIFY(b.w<QWidget>("leftLayout3")->isHidden());
    }

    // The colour buttons' style, and the colour text of the settings files.
    void colourTexts()
    {
        QCOMPARE(WidgetStyle::colorButtonStyle(QColor(10, 200, 255)),
                 QStringLiteral("QPushButton{background-color:rgb(10,200,255);border-radius:2px}"
                                "QPushButton:hover{border:2px solid rgb(204,204,204);"
                                "background-color:rgb(10,200,255);border-radius:2px;}"));
        // Two digits for each channel, in lower case and without a leading sign: 10 is padded to
        // 0a, 200 is c8 and 255 is ff.
        QCOMPARE(SettingsXml::colorToHex(QColor(10, 200, 255)), QStringLiteral("0ac8ff"));
    }
};

QUOR_TEST_MAIN(TestKeyboardLighting)
#include "tst_keyboardlighting.moc"
