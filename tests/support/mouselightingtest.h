#pragma once
// What the tests of the mouse page's lighting tab share: the page on a
// simulated mouse in its lighting tab, the zone lists and buttons, the colour
// buttons, and the zones as the settings file holds them. Header only: it
// needs the simulated devices, which only the test programs link.

#include "quortest.h"

#include "cataloguetest.h"
#include "fixturewrite.h"
#include "simmanager.h"
#include "simtest.h"
#include "widgettest.h"
#include "xmltree.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/hidlink.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "manager/dmmanager.h"
#include "page/mouse/pagemouse.h"
#include "widget/colour/palette.h"
#include "widget/colour/ribbon.h"
#include "widget/colour/ribbonslider.h"
#include "widget/colour/squarebutton.h"
#include "widget/item/featureitem.h"
#include "widget/item/lumeraitem.h"
#include "widget/mslider.h"
#include "widget/widgetstyle.h"

#include "simhid.h"
#include "simmodels.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <functional>

namespace MouseLightingTest {

using namespace SimHid;
using QuorTest::part;

inline const QString Fixtures = QStringLiteral(QUOR_TEST_FIXTURES "/mousepage");
inline const QString M6 = QStringLiteral("kestro-m6");
inline const QString M10 = QStringLiteral("kestro-m10");

// The model-10 mouse's layout lists: every mode its tables know, and 5,
// which has no options.
inline const QList<int> List1 = {1, 2, 3, 4, 8, 9, 11, 12, 14, 16, 17, 5};
inline const QList<int> SubList = {2, 3, 16, 17};

inline const QColor StaticColour(0x12, 0x34, 0x56);
inline const QColor Colour1(0xab, 0xcd, 0xef);
inline const QColor Colour2(0x01, 0x02, 0x03);
inline const QList<RibbonItem> Gradient = {{QColor(255, 0, 0), 0.0f}, {QColor(0, 0, 255), 1.0f}};

inline Device mouseRecord(const QString &name)
{
    const QList<Device> catalogue = Catalogue::readDevices(Fixtures + QStringLiteral("/mouse.tml"));
    Device d;
    for (const Device &c : catalogue) {
        if (c.name == name)
            d = c;
    }
    HidLink::openDevice(d);
    d.opened = true;
    return d;
}

// Before each test: the fixture catalogue's layout files in the data folder,
// and no profile files, macros or user gradients left by the test before.
inline void freshMouseState()
{
    QuorTest::freshManagerState();
    QFile::remove(dataPath + QStringLiteral("/xml/quor_ribbon.xml"));
    QDir(dataPath + QStringLiteral("/bin/tml")).removeRecursively();
    QDir().mkpath(dataPath + QStringLiteral("/bin/tml"));
    for (const QString &file : {QStringLiteral("kestro_m6.tml"), QStringLiteral("kestro_m10.tml")})
        QVERIFY(QuorTest::copyFile(Fixtures + QStringLiteral("/tml/") + file, dataPath + QStringLiteral("/bin/tml/") + file));
}

inline DevicePtr plugMouse(unsigned short pid)
{
    DevicePtr sim = mouse(pid);
    plug(sim);
    return sim;
}

inline unsigned short pidOf(const QString &name)
{
    return name == M6 ? 0x0261 : 0x0210;
}

// Shows the mouse's lighting tab with its first profile made; `setUp` may
// change the profile before it is shown again.
inline DMManager *showLighting(PageMouse &page, const QString &name, const std::function<void(DMManager *)> &setUp = {})
{
    page.setDeviceList(QList<Device>{mouseRecord(name)});
    DMManager *m = page.managers().first();
    // What is left unsent when the page goes is of no interest here.
    m->releaseDrainMs = 0;
    if (name == M10) {
        m->device.list1 = List1;
        m->device.list2 = SubList;
        m->device.list3 = SubList;
    }
    page.setCurrentDevice(name);
    if (setUp) {
        setUp(m);
        page.setCurrentDevice(name);
    }
    page.setCurrentTab(QStringLiteral("light"));
    return m;
}

// Waits until the reports queued so far went out, then forgets them.
inline void settle(DMManager *m, const DevicePtr &sim)
{
    clearTranscript();
    QuorTest::settledReports(*m, sim);
    clearTranscript();
}

// The manager waits up to a second for a colour table's acknowledgement
// (83 09 .. 88), which the simulated mice do not send: answer the last page
// of one table per zone.
inline void acknowledgeTables(const DevicePtr &sim)
{
    for (int table = 1; table <= 3; ++table)
        sim->replyOnce(bytes(QStringLiteral("00 03 09 00 %1 17 17").arg(table, 2, 10, QLatin1Char('0')), 7),
                       bytes(QStringLiteral("83 09 00 00 00 00 00 88")));
}

inline QListView *listOf(PageMouse &page, int zone)
{
    return part<QListView>(&page, QStringLiteral("listView%1").arg(zone).toLatin1().constData());
}

inline QPushButton *zoneButton(PageMouse &page, int zone)
{
    return part<QPushButton>(&page, QStringLiteral("btnLight%1").arg(zone).toLatin1().constData());
}

inline void choose(PageMouse &page, int zone, int row)
{
    QListView *view = listOf(page, zone);
    QVERIFY(view->model() && row < view->model()->rowCount());
    emit view->clicked(view->model()->index(row, 0));
}

inline void showZone(PageMouse &page, int zone)
{
    if (zone != 1)
        zoneButton(page, zone)->click();
}

inline bool shown(PageMouse &page, const char *name)
{
    return !part<QWidget>(&page, name)->isHidden();
}

inline QColor colourOf(PageMouse &page, const char *button)
{
    return WidgetStyle::colorOfButtonStyle(part<QPushButton>(&page, button)->styleSheet());
}

inline void setColour(PageMouse &page, const char *button, const QColor &colour)
{
    part<QPushButton>(&page, button)->setStyleSheet(WidgetStyle::colorButtonStyle(colour));
}

inline QString stopsText(const QList<RibbonItem> &stops)
{
    QStringList parts;
    for (const RibbonItem &s : stops)
        parts << QStringLiteral("%1@%2").arg(SettingsXml::colorToHex(s.color)).arg(double(s.point));
    return parts.join(QLatin1Char(' '));
}

// The zone element of the current profile in the mouse's settings file.
inline XmlTree::Node storedZone(const QString &name, int zone)
{
    const XmlTree::Node root = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(name));
    const QString tag = zone == 1 ? QStringLiteral("light") : QStringLiteral("light%1").arg(zone);
    for (const XmlTree::Node &config : root.children) {
        if (config.attributes.value(QStringLiteral("index")) != root.attributes.value(QStringLiteral("index")))
            continue;
        for (const XmlTree::Node &section : config.children) {
            if (section.tag == tag)
                return section;
        }
    }
    return {};
}

// "mode type dpiLight clickLight direction speed brightness width | rgb rgbhx | stops"
inline QString zoneText(const XmlTree::Node &zone)
{
    QStringList numbers;
    for (const char *key : {"mode", "type", "dpiLight", "clickLight", "direction", "speed", "brightness", "width"})
        numbers << zone.attributes.value(QLatin1String(key), QStringLiteral("?"));
    QStringList stops;
    for (const XmlTree::Node &stop : zone.children)
        stops << stop.attributes.value(QStringLiteral("rgb")) + QLatin1Char('@') + stop.attributes.value(QStringLiteral("point"));
    return QStringLiteral("%1 | %2 %3 | %4")
        .arg(numbers.join(QLatin1Char(' ')), zone.attributes.value(QStringLiteral("rgb")),
             zone.attributes.value(QStringLiteral("rgbhx")), stops.join(QLatin1Char(' ')));
}

template<class Zone>
inline void storeField(Zone &z, int mode, const QString &field, int value)
{
    z.mode = mode;
    if (field == QLatin1String("clickLight"))
        z.clickLight = value;
    else if (field == QLatin1String("dpiLight"))
        z.dpiLight = value;
    else if (field == QLatin1String("type"))
        z.type = value;
    else if (field == QLatin1String("direction"))
        z.direction = value;
}

// True when the button's icon is exactly that picture.
inline bool showsIcon(const QAbstractButton *button, const QString &file)
{
    const QImage expected = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return button->icon().pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)
           == expected;
}

inline bool lumeraRowSelected(PageMouse &page, int row)
{
    auto *view = part<QListView>(&page, "listViewN");
    auto *item = qobject_cast<LumeraItem *>(view->indexWidget(view->model()->index(row, 0)));
    return item && part<QLabel>(item, "label")->styleSheet().contains(QLatin1String("255,90,50"));
}

} // namespace MouseLightingTest
