#pragma once
// What the keyboard and headset page tests share: records of simulated
// devices titled by product id, numbered profiles in their settings files,
// the rows of the setDeviceList tables, the hot-plug sequence and the
// broadcast's colours. Header only: it needs the simulated devices, which
// only the test programs link.

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "core/device.h"
#include "core/global.h"
#include "core/settingsxml.h"
#include "core/chromaeffect.h"
#include "core/keyrecords.h"

#include "simhid.h"
#include "simmanager.h"
#include "simmodels.h"
#include "widgettest.h"
#include "xmltree.h"

namespace QuorTest {

// The light modes named "mode0" to "mode18", so that rows show by mode number.
inline void nameLightModes()
{
    lightNames.clear();
    for (int i = 1; i <= 19; ++i)
        lightNames << QStringLiteral("mode%1").arg(i - 1);
}

// A plugged record named "dev-<pid>" (the handle map's key), titled "<pid>",
// with a picture of that size.
inline Device titledDevice(const SimHid::DevicePtr &sim, int type, int model, int width, int height)
{
    Device d = pluggedDevice(sim, type, model);
    d.title = d.pid;
    d.width = width;
    d.height = height;
    return d;
}

// Profiles "P1".."P<count>" in the device's settings file, `current` current.
inline bool writeNumberedProfiles(Device d, int count, int current, int lumera = 0, int mode = 0)
{
    d.index = current;
    d.lumera = lumera;
    d.configs.clear();
    for (int i = 1; i <= count; ++i) {
        DeviceConfig c;
        c.index = i;
        c.name = QStringLiteral("P%1").arg(i);
        c.light.mode = mode;
        d.configs.append(c);
    }
    return SettingsXml::writeDeviceProfile(d, dataPath + QStringLiteral("/xml"));
}

// Every element below `node` with that tag, in document order.
inline QList<XmlTree::Node> elements(const XmlTree::Node &node, const QString &tag)
{
    QList<XmlTree::Node> found;
    for (const XmlTree::Node &child : node.children) {
        if (child.tag == tag)
            found << child;
        found << elements(child, tag);
    }
    return found;
}

template <class Manager>
QStringList managerNames(const QList<Manager *> &managers)
{
    QStringList list;
    for (const Manager *m : managers)
        list << m->device.name;
    return list;
}

// The columns of a setDeviceList table: the kind, opened flag and product
// id of each record, and the records that get a manager.
inline void addDeviceListColumns()
{
    QTest::addColumn<QList<int>>("types");   // one record per entry
    QTest::addColumn<QList<bool>>("opened");
    QTest::addColumn<QList<int>>("pids");
    QTest::addColumn<QList<int>>("managed");   // records that get a manager
}

// The records of the current setDeviceList row: one simulated device of the
// kind in "types" an entry, each with three profiles, the second current,
// handed to a new `page`. `plugged(sim, type)` makes a record. Then the
// "managed" entries, and only they, have managers and are listed, the count
// was told once, and the loaded records went back to the caller; the others
// are as they were.
template <class Page, typename Plugged>
void takeDeviceListRow(std::unique_ptr<Page> &page, Plugged plugged)
{
    QFETCH(QList<int>, types);
    QFETCH(QList<bool>, opened);
    QFETCH(QList<int>, pids);
    QFETCH(QList<int>, managed);

    QList<SimHid::DevicePtr> sims;
    QList<Device> devices;
    for (int i = 0; i < types.size(); ++i) {
        const unsigned short pid = static_cast<unsigned short>(pids.at(i));
        // A second record of one product is the same device.
        const bool again = i > 0 && pids.at(i - 1) == pids.at(i);
        const SimHid::DevicePtr sim = again                                ? sims.last()
                                      : types.at(i) == DeviceType::Keyboard ? SimHid::keyboard(pid)
                                      : types.at(i) == DeviceType::Mouse    ? SimHid::mouse(pid)
                                                                            : SimHid::headset(pid);
        sims << sim;
        Device d = again ? devices.last() : plugged(sim, types.at(i));
        d.opened = opened.at(i);
        QVERIFY(writeNumberedProfiles(d, 3, 2));
        devices << d;
    }
    const QList<Device> before = devices;

    page = std::make_unique<Page>();
    QSignalSpy counted(page.get(), &Page::device_count_changed);
    page->setDeviceList(devices);

    QStringList expected;
    for (int i : managed)
        expected << before.at(i).name;
    QCOMPARE(managerNames(page->managers()), expected);
    QStringList listed;
    for (const Device &d : page->deviceList())
        listed << d.name;
    QCOMPARE(listed, expected);
    QCOMPARE(counted.size(), 1);
    QCOMPARE(counted.first().first().toInt(), managed.size());
    for (int i = 0; i < devices.size(); ++i) {
        const bool taken = managed.contains(i);
        QCOMPARE(devices.at(i).configs.size(), taken ? 3 : 0);
        QCOMPARE(devices.at(i).index, taken ? 2 : before.at(i).index);
    }
}

// On a page that shows the first of its two `devices`: an unknown record
// (product `unknownPid`) leaving only reports the count; the current one
// leaving makes the other current; the last leaving leaves none; one back
// gets a new manager.
template <class Page>
void checkHotPlug(Page &page, const QList<Device> &devices, const QString &unknownPid)
{
    QSignalSpy counted(&page, &Page::device_count_changed);
    auto *title = part<QLabel>(&page, "labDeviceName");
    QCOMPARE(title->text(), devices.at(0).pid);

    Device unknown = devices.at(0);
    unknown.name = "other";
    unknown.pid = unknownPid;
    unknown.opened = false;
    page.updateDevice(unknown);
    QCOMPARE(counted.takeFirst().first().toInt(), 2);

    Device gone = devices.at(0);
    gone.opened = false;
    page.updateDevice(gone);
    QCOMPARE(counted.takeFirst().first().toInt(), 1);
    QCOMPARE(page.currentDevice(), devices.at(1).name);
    QCOMPARE(title->text(), devices.at(1).pid);

    gone = devices.at(1);
    gone.opened = false;
    page.updateDevice(gone);
    QCOMPARE(counted.takeFirst().first().toInt(), 0);
    QVERIFY(page.currentDevice().isEmpty());
    QVERIFY(page.deviceList().isEmpty());

    Device back = devices.at(0);
    page.updateDevice(back);
    QCOMPARE(counted.takeFirst().first().toInt(), 1);
    QCOMPARE(managerNames(page.managers()), QStringList{devices.at(0).name});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every device of the page, its manager and simulated device in `both`,
// takes the broadcast's four colours as the stops red at 0, green at 1/3,
// blue at 2/3 and white at 1: the page sends what the manager sends for them.
template <class Page, class Manager>
void checkChromaColours(Page &page, const QList<QPair<Manager *, SimHid::DevicePtr>> &both)
{
    ChromaEffect effect;
    effect.colours[0] = 0x0000ff;
    effect.colours[1] = 0x00ff00;
    effect.colours[2] = 0xff0000;
    effect.colours[3] = 0xffffff;
    const QList<RibbonItem> stops = {
        {QColor(255, 0, 0), 0.0f}, {QColor(0, 255, 0), 1.0f / 3}, {QColor(0, 0, 255), 2.0f / 3}, {Qt::white, 1.0f}};
    for (const auto &m : both) {
        SimHid::clearTranscript();
        m.first->sendChromaFrame(stops);
        const QStringList direct = settledReports(*m.first, m.second);
        QVERIFY(!direct.isEmpty());
        SimHid::clearTranscript();
        page.setChromaColors(&effect);
        QCOMPARE(settledReports(*m.first, m.second), direct);
    }
}

} // namespace QuorTest
