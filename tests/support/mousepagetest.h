#pragma once
// The mouse page on simulated mice: the fixture catalogue's mice, plugged and
// opened, and the page's managers by name. Header only: it needs the
// simulated devices, which only the test programs link.

#include <QDir>
#include <QFile>
#include <QtTest>

#include "core/catalogue.h"
#include "core/global.h"
#include "core/hidlink.h"
#include "core/product.h"
#include "manager/dmmanager.h"
#include "page/mouse/pagemouse.h"
#include "widget/item/lumeraitem.h"

#include <QLabel>
#include <QListView>

#include "fixturewrite.h"
#include "simhid.h"
#include "simmanager.h"
#include "simmodels.h"
#include "simtest.h"

namespace QuorTest {

inline const QString MouseFixtures = QStringLiteral(QUOR_TEST_FIXTURES "/mousepage");
inline const QString MouseM6 = QStringLiteral("kestro-m6");     // model 6, product 0261
inline const QString MouseM10 = QStringLiteral("kestro-m10");   // model 10, product 0210

// Before a mouse page test: no devices, files or macros left, and the
// fixture mice's layout files in place.
inline void freshMousePageState()
{
    freshManagerState();
    const QString tml = dataPath + QStringLiteral("/bin/tml/");
    QDir(tml).removeRecursively();
    QDir().mkpath(tml);
    for (const QString &file : {QStringLiteral("kestro_m6.tml"), QStringLiteral("kestro_m10.tml")})
        QuorTest::copyFile(MouseFixtures + QStringLiteral("/tml/") + file, tml + file);
}

// A layout file of `count` buttons numbered from 1 with their own functions
// (left, right and scroll click, back, forward), after `lights` (the layout's
// light elements), in place of a fixture mouse's picture-only layout. The left
// button 1 never takes another function.
inline void writeMouseButtons(const QString &file = QStringLiteral("kestro_m6.tml"), int count = 3,
                              const QString &lights = QString())
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><layout>") + lights;
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral("<key index=\"%1\" vkCode=\"%2\" mDef=\"%1\" x1=\"100\" y1=\"%3\" width1=\"120\" "
                              "height1=\"30\" x2=\"40\" y2=\"60\" width2=\"80\" height2=\"120\"/>")
                   .arg(i + 1)
                   .arg(232 + i)
                   .arg(80 + 50 * i);
    xml += QStringLiteral("</layout>");
    QFile f(dataPath + QStringLiteral("/bin/tml/") + file);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write the layout");
    f.write(xml.toUtf8().toBase64());
}

// The fixture catalogue's record of that name, opened when `online`.
inline Device mouseRecord(const QString &name, bool online = true)
{
    Device d;
    for (const Device &c : Catalogue::readDevices(MouseFixtures + QStringLiteral("/mouse.tml"))) {
        if (c.name == name)
            d = c;
    }
    if (online) {
        HidLink::openDevice(d);
        d.opened = true;
    }
    return d;
}

inline SimHid::DevicePtr plugMouse(unsigned short pid)
{
    SimHid::DevicePtr sim = SimHid::mouse(pid);
    SimHid::plug(sim);
    return sim;
}

inline DMManager *managerOf(const PageMouse &page, const QString &name)
{
    for (DMManager *m : page.managers()) {
        if (m->device.name == name)
            return m;
    }
    return nullptr;
}

// `name`, a mouse of that model, on the simulated mouse `sim` (plugged here),
// handed to the page and shown once, so that its first profile went out; the
// transcript is cleared after. Returns its manager.
inline DMManager *showSimulatedMouse(PageMouse &page, const SimHid::DevicePtr &sim, const QString &name, int model)
{
    SimHid::plug(sim);
    Device d;
    d.name = name;
    d.title = name.toUpper();
    d.type = DeviceType::Mouse;
    d.model = model;
    d.vid = Product::VendorId;
    d.pid = QStringLiteral("%1").arg(sim->productId(), 4, 16, QLatin1Char('0')).toUpper();
    if (HidLink::openDevice(d) != HidLink::OpenResult::Opened)
        qWarning() << "could not open" << name;
    d.opened = true;
    page.setDeviceList(QList<Device>{d});
    page.setCurrentDevice(name);
    DMManager *m = managerOf(page, name);
    if (m)
        settledReports(*m, sim);
    SimHid::clearTranscript();
    return m;
}

// Light elements of a 200 by 100 mouse, apart in both directions, so that
// each colour frame shows where in its gradient they sit.
inline void spreadLights(DeviceManager &m)
{
    m.device.width = 200;
    m.device.height = 100;
    m.device.keys.clear();
    for (int i = 0; i < 3; ++i) {
        KeyBtn light;
        light.index = 1000 + i;
        light.tag = QStringLiteral("light");
        light.x = 90.0f * i;
        light.y = 40.0f * i;
        light.width = 10;
        light.height = 10;
        m.device.keys << light;
    }
}

// What reached the mouse once the calls posted so far ran, every report sent;
// the transcript is cleared after.
inline QStringList reportsSince(DeviceManager &m, const SimHid::DevicePtr &sim)
{
    QCoreApplication::sendPostedEvents();
    const QStringList reports = settledReports(m, sim);
    SimHid::clearTranscript();
    return reports;
}

// Which rows of a page's list of the editor's modes look selected.
inline QList<bool> markedModeRows(const QListView *view)
{
    QList<bool> marks;
    for (int r = 0; view->model() && r < view->model()->rowCount(); ++r) {
        const auto *row = qobject_cast<const LumeraItem *>(view->indexWidget(view->model()->index(r, 0)));
        marks << (row && row->findChild<QLabel *>()->styleSheet().contains(QStringLiteral("255,90,50")));
    }
    return marks;
}

} // namespace QuorTest
