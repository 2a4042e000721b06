// Saving a lighting zone through the whole window on simulated keyboards: the
// settings file read back holds exactly the zone the lighting tab built, the
// fields the effect does not use at their defaults; keys painted one by one
// reach the keyboard's colour pages and the file.

#include "quortest.h"

#include "cataloguetest.h"
#include "colourtableack.h"
#include "simmanager.h"
#include "simtest.h"
#include "stoptext.h"
#include "windowparts.h"
#include "xmltree.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/handlemap.h"
#include "core/settingsxml.h"
#include "manager/dkmanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "widget/colour/palette.h"
#include "widget/mslider.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"

#include "simhid.h"
#include "simmodels.h"

#include <QAbstractButton>
#include <QDir>
#include <QListView>
#include <QMouseEvent>

using namespace SimHid;
using QuorTest::part;
using QuorTest::stops;

namespace {

// One keyboard per model class, "kestro-l<model>" with the product id 01<model>.
const QString Keyboards = QStringLiteral(
    "<list>"
    "<device name='kestro-l2' title='L2' type='1' model='2' vid='3A7E' pid='0102' width='800' height='300'/>"
    "<device name='kestro-l3' title='L3' type='1' model='3' vid='3A7E' pid='0103' width='800' height='300'/>"
    "<device name='kestro-l4' title='L4' type='1' model='4' vid='3A7E' pid='0104' width='800' height='300'/>"
    "<device name='kestro-l5' title='L5' type='1' model='5' vid='3A7E' pid='0105' width='800' height='300'/>"
    "<device name='kestro-l10' title='L10' type='1' model='10' vid='3A7E' pid='0110' width='800' height='300'/>"
    "</list>");

// Each stop is "rrggbb/position", separated by spaces. The same text feeds stops() for the saved
// profile and zoneXml() for the expected zone, so the two cannot drift apart.
const QString SavedStops = QStringLiteral("00ff00/0 0000ff/1");
// Expected where the effect replaces the saved stops with its own. The profiles are saved with
// SavedStops, so finding these six in the file proves the replacement.
const QString Rainbow = QStringLiteral("ff0000/0 ffff00/0.17 00ff00/0.33 00ffff/0.5 0000ff/0.67 ff00ff/0.83");

// A zone element as the settings file holds it: the record's defaults with
// `changed` over them, then per-key colours ("index/rrggbb") and stops.
QString zoneXml(const QString &tag, const QMap<QString, QString> &changed, const QString &stopText,
                const QStringList &keyColours = {})
{
    // These values are what an untouched or unused field must read back as. A test row passes only
    // its differences to zoneXml(), so changing a default here changes the expectation of every
    // row that doesn't override it.
    QMap<QString, QString> attributes = {
        {"mode", "0"}, {"type", "0"}, {"dpiLight", "0"}, {"clickLight", "0"}, {"speed", "2"}, {"brightness", "9"},
        {"direction", "0"}, {"width", "1"}, {"rgb", "FF0000"}, {"rgbhx", "FF00000000FF"}};
    // Only the main zone has power and a centre point; the light edge, "light2", has linkage
    // instead.
    if (tag == QLatin1String("light")) {
        attributes.insert("power", "1");
        attributes.insert("centerPoint", "0,0");
    } else {
        attributes.insert("linkage", "0");
    }
    // insert() replaces a default of the same name. A key that is not among the defaults becomes
    // an additional attribute, so a misspelt one changes the expected element instead of being
    // ignored.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        attributes.insert(it.key(), it.value());
    QString xml = QStringLiteral("<%1").arg(tag);
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        xml += QStringLiteral(" %1='%2'").arg(it.key(), it.value());
    xml += QLatin1Char('>');
    // "1/ff0000" becomes keyIndex 1 with rgb ff0000. Key colours are written before the stops.
    for (const QString &k : keyColours)
        xml += QStringLiteral("<keyLight keyIndex='%1' rgb='%2'/>").arg(k.section('/', 0, 0), k.section('/', 1, 1));
    // Skipping empty parts makes an empty stopText yield no ribItem at all, which the Custom row
    // relies on.
    for (const QString &s : stopText.split(' ', Qt::SkipEmptyParts))
        xml += QStringLiteral("<ribItem rgb='%1' point='%2'/>").arg(s.section('/', 0, 0), s.section('/', 1, 1));
    return xml + QStringLiteral("</%1>").arg(tag);
}

// The first element below `node` (at any depth) with this tag and, when given, index.
XmlTree::Node find(const XmlTree::Node &node, const QString &tag, const QString &index = QString())
{
    // The search goes depth first and never tests `node` itself. A match deep inside an earlier
    // child therefore wins over a later direct child. Tags are compared whole, so "light" does not
    // match "light2".
    for (const XmlTree::Node &c : node.children) {
        if (c.tag == tag && (index.isEmpty() || c.attributes.value("index") == index))
            return c;
        const XmlTree::Node below = find(c, tag, index);
        if (!below.tag.isEmpty())
            return below;
    }
    // An empty tag stands for "not found". Such a node has no children either, so nested calls
    // such as find(find(...)) pass the miss on instead of failing halfway.
    return {};
}

// The profiles the keyboard's settings file starts with, numbered from 1.
using Profiles = QList<DeviceConfig>;

// Base profile for the rows, which then change only what they test. Its values differ from the
// defaults in zoneXml() on purpose, so the file shows whether a field was kept or put back.
DeviceConfig config(int index)
{
    DeviceConfig c;
    c.index = index;
    c.name = QStringLiteral("P%1").arg(index);
    // The middle of the 800 by 300 picture given in the keyboard list. Zones that keep their
    // centre are expected with centerPoint "400,150", the others with "0,0".
    c.light.centerX = 400;
    c.light.centerY = 150;
    // Set on the main zone only, yet the light edge rows expect width 2 as well: the edge is saved
    // with the main zone's width.
    c.light.width = 2;
    c.light.ribbon = stops(SavedStops);
    // Saved values that an untouched field must not keep.
    c.light.rgb = QStringLiteral("123456");
    c.light.direction = 3;
    c.light2.rgb = QStringLiteral("ABCDEF");
    return c;
}

} // namespace

// Lets a profile list be stored in the QVariant-based columns of the test table and fetched again
// by QFETCH. The macro must stand at global scope, hence after the anonymous namespace has closed.
Q_DECLARE_METATYPE(Profiles)

class TestKeyboardLightSave : public QuorTest::SimWindowTest
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row. If a QVERIFY fails here, Qt
    // Test does not run the test body.
    void init()
    {
        reset();
        handleMap.clear();
        QVERIFY(QuorTest::installCatalogue());
        QVERIFY(QuorTest::writeBase64File(Catalogue::folder() + QStringLiteral("/keyboard.tml"), Keyboards));
        // Gives kestro-l10 its own effect lists. The rows of a list are counted from 0, so
        // "row1:4" picks the fifth entry of list1, which is 11, and the rhythm row expects mode 11
        // accordingly.
        QVERIFY(QuorTest::writeBase64File(
            dataPath + QStringLiteral("/bin/tml/kestro_l10.tml"),
            QStringLiteral("<layout><lightModel><list1 model='0,1,2,3,11'/><list2 model='1,13'/>"
                           "<list3 model='2,17'/></lightModel></layout>")));
        // Several rows use the same model and so the same settings file name. Removing the folder
        // keeps one row's saved zone from being read by the next.
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
    }

    void cleanup()
    {
        // The window goes first, while the simulated keyboards still exist. Then the event loop
        // runs for a moment and pending deleteLater() calls are carried out, so that objects which
        // may hold handles are gone before the handles are checked.
        window.reset();
        reset();
        QTest::qWait(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
    }

    void save_data()
    {
        // Each row streams its values in the order of these columns, and the names and types must
        // match the QFETCH lines in save().
        QTest::addColumn<int>("model");
        QTest::addColumn<Profiles>("profiles");   // the first is current
        // Steps, space-separated: a button's name (clicked), rowN:R (row R of
        // listViewN clicked), switch:P (profile at position P chosen),
        // colour1:rrggbb (btnColor1 recoloured through the palette),
        // palette2:rrggbb, brightness:N, speed:N.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("profile");        // the profile whose zone is checked
        QTest::addColumn<QString>("zone");

        // rgbhx holds two colours of six digits each. Recolouring btnColor1 to ff00ab replaces the
        // first half, 00FF00, and leaves the second, 0000FF, giving ff00ab0000ff.
        DeviceConfig breath = config(1);
        breath.light.rgbhx = QStringLiteral("00FF000000FF");
        QTest::newRow("model 3, Breath with random colours")
            << 3 << Profiles{breath} << "row1:3 radioColor1 colour1:ff00ab brightness:4 speed:3" << 1
            << zoneXml("light", {{"mode", "3"}, {"type", "1"}, {"rgbhx", "ff00ab0000ff"}, {"speed", "3"},
                                 {"brightness", "4"}, {"width", "2"}, {"centerPoint", "400,150"}},
                       SavedStops);

        // The saved speed 3 and brightness 5 must not survive: the expected zone names neither, so
        // zoneXml() demands 2 and 9. Choosing the row also swaps the saved stops for the rainbow.
        DeviceConfig rhythm = config(1);
        rhythm.light.speed = 3;
        rhythm.light.brightness = 5;
        QTest::newRow("model 10, Musical rhythm")
            << 10 << Profiles{rhythm} << "row1:4" << 1
            << zoneXml("light", {{"mode", "11"}, {"width", "2"}, {"centerPoint", "400,150"}}, Rainbow);

        // Linkage 1 means the edge is not linked. The click on checkBox links it, which is saved
        // as 0, the default in zoneXml(), while mode, speed, brightness and colours stay as saved.
        DeviceConfig edge = config(1);
        edge.light2.linkage = 1;
        edge.light2.mode = 2;
        edge.light2.speed = 1;
        edge.light2.brightness = 7;
        edge.light2.rgbhx = QStringLiteral("0000FFFF0000");
        edge.light2.ribbon = stops("ff0000/0 ffffff/1");
        QTest::newRow("model 4, light edge linked")
            << 4 << Profiles{edge} << "btnLight2 checkBox" << 1
            << zoneXml("light2", {{"mode", "2"}, {"speed", "1"}, {"brightness", "7"}, {"width", "2"},
                                  {"rgbhx", "0000FFFF0000"}},
                       "ff0000/0 ffffff/1");

        // Custom keeps the key colours and the chosen brightness only. Width, centre, rgbhx and
        // stops were all saved with other values and must come back as defaults, with no ribItem
        // left.
        DeviceConfig custom = config(1);
        custom.light.rgbhx = QStringLiteral("00FF000000FF");
        custom.light.keyLights = {{1, QColor(255, 0, 0)}, {2, QColor(0, 0, 255)}};
        QTest::newRow("model 5, Custom")
            << 5 << Profiles{custom} << "row1:10 brightness:6" << 1
            << zoneXml("light", {{"mode", "10"}, {"brightness", "6"}}, QString(), {"1/ff0000", "2/0000ff"});

        // Starts with type 1 and colour 123456; picking a colour in palette2 must leave type 0 and
        // 00ff80. Unlike the rhythm row, the saved speed 1 and the saved stops are expected to
        // stay.
        DeviceConfig solid = config(1);
        solid.light.type = 1;
        solid.light.mode = 1;
        solid.light.direction = 0;
        solid.light.speed = 1;
        QTest::newRow("model 2, one colour")
            << 2 << Profiles{solid} << "btnLight2 palette2:00ff80" << 1
            << zoneXml("light", {{"mode", "1"}, {"type", "0"}, {"rgb", "00ff80"}, {"speed", "1"}, {"width", "2"},
                                 {"centerPoint", "400,150"}},
                       SavedStops);

        // The profile is saved with direction 3, so the expected 1 can come only from the radio
        // button.
        QTest::newRow("Wave to the left")
            << 3 << Profiles{config(1)} << "row1:1 radioDirection1" << 1
            << zoneXml("light", {{"mode", "1"}, {"direction", "1"}, {"width", "2"}, {"centerPoint", "400,150"}},
                       Rainbow);

        // After a profile switch the light edge shows its saved effect; Save
        // writes that one, even after another row was clicked before.
        DeviceConfig other = config(2);
        // Differs from the first profile's width of 2, so the expected width 3 shows that the
        // options came from the profile switched to.
        other.light.width = 3;
        other.light2.linkage = 1;
        other.light2.mode = 4;
        other.light2.speed = 1;
        other.light2.brightness = 3;
        other.light2.ribbon = stops("ff0000/0 ffffff/1");
        // Positions count from 0 while profile indexes count from 1: "switch:1" chooses the second
        // profile, whose index is 2.
        QTest::newRow("model 4, light edge after a profile switch")
            << 4 << Profiles{config(1), other} << "switch:1 btnLight2 row2:1 btnLight1 btnLight2" << 2
            << zoneXml("light2", {{"mode", "4"}, {"linkage", "1"}, {"speed", "1"}, {"brightness", "3"},
                                  {"width", "3"}},
                       "ff0000/0 ffffff/1");

        // Linked, no row is shown: the saved effect, never no effect. The
        // options are those the tab shows, the main zone's (Wheel, saved
        // with a direction, so counter-clockwise).
        DeviceConfig linked = config(2);
        // Linkage is left at its default, which means linked. Direction 3 is set on the main zone
        // by config(), and the edge is expected to be saved with 1.
        linked.light2.mode = 3;
        QTest::newRow("model 4, linked light edge after a profile switch")
            << 4 << Profiles{config(1), linked} << "switch:1 btnLight2" << 2
            << zoneXml("light2", {{"mode", "3"}, {"direction", "1"}, {"width", "2"}}, SavedStops);
    }

    void save()
    {
        QFETCH(int, model);
        QFETCH(Profiles, profiles);
        QFETCH(QString, steps);
        QFETCH(int, profile);
        QFETCH(QString, zone);

        const QString name = QStringLiteral("kestro-l%1").arg(model);
        Device stored;
        stored.name = name;
        // The first profile is the current one when the window opens; rows that check another must
        // switch to it in their steps.
        stored.index = profiles.first().index;
        stored.configs = profiles;
        // Written before the keyboard is plugged in and the window started, so that the profiles
        // are already on disk when the device appears.
        QVERIFY(SettingsXml::writeDeviceProfile(stored, dataPath + QStringLiteral("/xml")));
        // The model is padded to two decimal digits and the whole is then read as hexadecimal,
        // matching the pid texts in the keyboard list. Model 10 gives "0110" and so 0x0110, not
        // 0x010A.
        const DevicePtr sim = keyboard(QStringLiteral("01%1").arg(model, 2, 10, QLatin1Char('0')).toUShort(nullptr, 16));
        QuorTest::acknowledgeColourTables(sim);
        plug(sim);
        MainWindow &w = start();
        const QuorTest::WindowParts parts(w);
        PageKeyboard *page = parts.pageKeyboard;
        parts.btnKeyboard->click();
        parts.btnTabLight->click();
        QCOMPARE(page->currentDevice(), name);
        QCOMPARE(page->currentTab(), QStringLiteral("light"));

        // Steps run strictly from left to right, and later ones depend on the state earlier ones
        // left. A word matching none of the prefixes is taken as the object name of a button.
        for (const QString &step : steps.split(' ', Qt::SkipEmptyParts)) {
            const QString what = step.section(':', 0, 0);
            const QString value = step.section(':', 1);
            if (what.startsWith(QLatin1String("row"))) {
                // For "row1:3", `what` is "row1" and mid(3) leaves "1", so row 3 of listView1 is
                // chosen.
                auto *view = part<QListView>(page, qPrintable(QStringLiteral("listView") + what.mid(3)));
                const QModelIndex index = view->model()->index(value.toInt(), 0);
                view->setCurrentIndex(index);
                // setCurrentIndex() does not emit clicked(), so the signal a real mouse click
                // would give is sent by hand.
                emit view->clicked(index);
            } else if (what == QLatin1String("switch")) {
                page->current()->switchConfig(value.toInt());
                page->refreshConfig();
            } else if (what == QLatin1String("colour1")) {
                part<QAbstractButton>(page, "btnColor1")->click();
                // palette1 takes effect through its OK signal, so the colour must be set before
                // that is emitted. palette2 below needs the colour alone.
                auto *palette = part<Palette>(page, "palette1");
                palette->setColor(colorFromHex(value));
                emit palette->btnOk_clicked();
            } else if (what == QLatin1String("palette2")) {
                part<Palette>(page, "palette2")->setColor(colorFromHex(value));
            } else if (what == QLatin1String("brightness") || what == QLatin1String("speed")) {
                part<MSlider>(page, what == QLatin1String("speed") ? "sliderSpeed" : "sliderBrightness")
                    ->setValue(value.toInt());
            } else {
                part<QAbstractButton>(page, qPrintable(what))->click();
            }
        }
        auto *save = part<QAbstractButton>(page, "btnLightSave");
        QVERIFY(save->isEnabled());
        save->click();
        // Save must be available after the steps and unavailable once everything is written.
        QVERIFY(!save->isEnabled());

        const XmlTree::Node file = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(name));
        const XmlTree::Node expected = XmlTree::fromString(zone);
        // First the config element with the checked profile's index, then the zone inside it.
        // Searching the whole file for the zone would return the first profile's.
        const XmlTree::Node saved = find(find(file, "config", QString::number(profile)), expected.tag);
        QUOR_COMPARE_XML(saved, expected);
    }

    // Per-key painting as a user does it on the running window: the Custom
    // effect's palette paints the keys a band drags over and a key clicked
    // after a right press; Save sends the colour pages (three bytes a key,
    // 14 keys a page) and writes the colours.
    void paintedKeysReachKeyboardAndFile()
    {
        QString keys;
        // Twelve keys in one row, 40 wide and 42 apart: key 0 spans 10 to 50, key 1 starts at 52
        // and key 11 at 472. The gaps keep neighbours from overlapping.
        for (int i = 0; i < 12; ++i)
            keys += QStringLiteral("<key index='%1' x='%2' y='10' width='40' height='40' vkCode='%3'/>")
                        .arg(i)
                        .arg(10 + i * 42)
                        .arg(65 + i);
        QVERIFY(QuorTest::writeBase64File(dataPath + QStringLiteral("/bin/tml/kestro_l3.tml"),
                                          QStringLiteral("<layout>%1</layout>").arg(keys)));
        Device stored;
        stored.name = QStringLiteral("kestro-l3");
        stored.index = 1;
        DeviceConfig custom = config(1);
        custom.light.mode = 10;
        // Lit before the edit and never touched by it, so it shows that painting other keys leaves
        // existing colours alone.
        custom.light.keyLights = {{11, QColor(9, 9, 9)}};
        stored.configs = {custom};
        QVERIFY(SettingsXml::writeDeviceProfile(stored, dataPath + QStringLiteral("/xml")));
        const DevicePtr sim = keyboard(0x0103);
        plug(sim);
        MainWindow &w = start();
        // isVisible() is true only when the window itself is shown too, and the key positions used
        // below depend on a laid-out window.
        w.show();
        const QuorTest::WindowParts parts(w);
        PageKeyboard *page = parts.pageKeyboard;
        parts.btnKeyboard->click();
        parts.btnTabLight->click();
        QCoreApplication::processEvents();
        QVERIFY(part<QWidget>(page, "btnLightErase")->isVisible());   // the Custom effect's panel

        auto *picture = part<DeviceKeyboard>(page, "device");
        QWidget *panel = part<QWidget>(page, "rightLayout");
        QCOMPARE(picture->buttons().size(), 12);
        // A button's geometry is relative to the picture, so the picture's own position is added
        // to get a point in the panel's coordinates.
        const auto centre = [&](int key) {
            return picture->pos() + picture->buttons().at(key)->geometry().center();
        };
        // Sent straight to the panel, whatever child lies under the point. `button` is the one
        // that changed and `buttons` those held afterwards: a move has none and left, a release
        // has left and none.
        const auto mouse = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, pos, panel->mapToGlobal(pos), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(panel, &event);
        };
        auto *palette = part<Palette>(page, "palette1");

        // A band from key 1 to key 4, painted.
        mouse(QEvent::MouseButtonPress, centre(1) - QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
        // The band ends just past the centre of key 4 and began just before that of key 1, so both
        // end keys are covered only in part and must still be painted, while keys 0 and 5 stay
        // outside.
        mouse(QEvent::MouseMove, centre(4) + QPoint(3, 3), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, centre(4) + QPoint(3, 3), Qt::LeftButton, Qt::NoButton);
        QTest::mouseClick(part<QPushButton>(palette, "btnColor4"), Qt::LeftButton);   // ff6600
        // A right press lets them go; key 7 clicked alone gets another colour.
        mouse(QEvent::MouseButtonPress, centre(9), Qt::RightButton, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, centre(9), Qt::RightButton, Qt::NoButton);
        // This click goes to the key's own button, not through the panel as the band did.
        QTest::mouseClick(picture->buttons().at(7), Qt::LeftButton);
        QTest::mouseClick(part<QPushButton>(palette, "btnColor7"), Qt::LeftButton);   // ff0066

        // The keyboard's first showing sent its tables too; on a busy machine
        // they may still be on their way.
        QuorTest::settledReports(*page->current(), sim);
        // Reports up to here belong to the first showing; only those after this count are compared
        // with the expected pages.
        const int before = sim->transcript().size();
        part<QAbstractButton>(page, "btnLightSave")->click();

        // Page 0 holds keys 0 to 13; the key lit before the edit keeps its colour on page 0 too.
        QByteArray first = bytes(QStringLiteral("00 03 08 00 00 08 00"));
        // Colours start at byte 9 with three bytes a key: key 1 fills bytes 12 to 14, key 4 bytes
        // 21 to 23, and key 13, the last on the page, bytes 48 to 50.
        for (int key : {1, 2, 3, 4})
            first.replace(9 + 3 * key, 3, bytes(QStringLiteral("ff 66 00"), 3));
        first.replace(9 + 3 * 7, 3, bytes(QStringLiteral("ff 00 66"), 3));
        first.replace(9 + 3 * 11, 3, bytes(QStringLiteral("09 09 09"), 3));
        QList<QByteArray> expected{first};
        // The last byte given is the page number. Every lit key has an index below 14, so pages 1
        // to 8 carry no colours.
        for (int page = 1; page < 9; ++page)
            expected << bytes(QStringLiteral("00 03 08 00 00 08 %1").arg(page, 2, 16, QLatin1Char('0')));
        QList<QByteArray> pages;
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                // The expression is evaluated again on each try, so the list is emptied first;
                // otherwise pages already seen would be counted twice.
                pages.clear();
                for (const Record &r : sim->transcript().mid(before))
                    if (r.bytes.startsWith(bytes(QStringLiteral("00 03 08"), 3)))
                        pages << r.bytes;
                return pages.size();
            }(),
            9, 3000);
        // The wait above settles only the number of pages; this checks their bytes and the order
        // in which they were sent.
        QCOMPARE(pages, expected);

        const XmlTree::Node file = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_kestro-l3.xml"));
        // Keyed by index and with colours in lower case, so neither the order of the keyLight
        // elements nor the case of the digits matters.
        QMap<QString, QString> lit;
        for (const XmlTree::Node &c : find(find(file, "config", "1"), "light").children)
            if (c.tag == QLatin1String("keyLight"))
                lit.insert(c.attributes.value("keyIndex"), c.attributes.value("rgb").toLower());
        const QMap<QString, QString> expectedLit{{"1", "ff6600"}, {"2", "ff6600"}, {"3", "ff6600"},
                                                 {"4", "ff6600"}, {"7", "ff0066"}, {"11", "090909"}};
        QCOMPARE(lit, expectedLit);
    }
};

QUOR_TEST_MAIN(TestKeyboardLightSave)
#include "tst_keyboardlightsave.moc"
