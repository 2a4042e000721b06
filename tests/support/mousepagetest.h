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
#include "manager/dmmanager.h"
#include "page/mouse/pagemouse.h"

#include "simhid.h"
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
        QFile::copy(MouseFixtures + QStringLiteral("/tml/") + file, tml + file);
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

} // namespace QuorTest
