// The lighting editor in the running window with simulated devices: a mouse
// switched into the editor receives the editor-mode report and the frames of
// the engine's light mode, dark frames when nothing paints, and a mouse left
// out receives none of them. The canvases of the devices switched on lie
// apart, inside the design area, and keep their places when a device leaves.

#include "quortest.h"

#include "cataloguetest.h"
#include "simlayouts.h"
#include "simtest.h"
#include "simwindow.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/handlemap.h"
#include "core/settingsxml.h"
#include "lumera/lumerathread.h"
#include "manager/devicelayout.h"
#include "manager/devicemanager.h"
#include "manager/dmmanager.h"
#include "page/mouse/pagemouse.h"
#include "page/lumera/canvasplaces.h"
#include "page/lumera/lumeracanvas.h"
#include "page/lumera/pagelumera.h"

#include "simhid.h"
#include "simmodels.h"

#include <QDir>

using namespace SimHid;

namespace {

const QString WideMouse = QStringLiteral("kestro-m6");
const QString PlainMouse = QStringLiteral("kestro-m1");

// A model-6 mouse beside the fixtures' model-3 mouse; its layout has 26 zones.
bool installMice()
{
    const QString mice = QStringLiteral(
        "<?xml version='1.0' encoding='UTF-8'?><list>"
        "<device name='kestro-m1' title='KESTRO M1' type='2' model='3' vid='3A7E' pid='0201' width='400' "
        "height='600' driver='' oldname='' hasFn='no' hasBT='no'/>"
        "<device name='kestro-m6' title='KESTRO M6' type='2' model='6' vid='3A7E' pid='0206' width='400' "
        "height='600' driver='' oldname='' hasFn='no' hasBT='no'/></list>");
    if (!QuorTest::installCatalogue()
        || !QuorTest::writeBase64File(Catalogue::folder() + QStringLiteral("/mouse.tml"), mice))
        return false;
    QString zones = QStringLiteral("<lightModel><list1 model='1'/></lightModel>");
    for (int i = 0; i < 26; ++i)
        zones += QStringLiteral("<light index='%1' x1='%2' y1='10' width1='10' height1='10'/>").arg(1000 + i).arg(i * 12);
    Device d;
    d.name = WideMouse;
    return QuorTest::writeBase64File(DeviceLayout::filePath(d), QStringLiteral("<layout>%1</layout>").arg(zones));
}

QList<QByteArray> received(const DevicePtr &device, char command)
{
    QList<QByteArray> list;
    for (const Record &r : device->transcript()) {
        if (r.bytes.size() > 2 && r.bytes.at(1) == 0x03 && r.bytes.at(2) == command)
            list << r.bytes;
    }
    return list;
}

QByteArray report(const QString &hex)
{
    QByteArray b = QByteArray::fromHex(hex.toLatin1());
    return b + QByteArray(65 - b.size(), '\0');
}

// The last complete frame (both packets) the mouse received.
QList<QByteArray> lastFrame(const DevicePtr &device)
{
    const QList<QByteArray> frames = received(device, 0x18);
    return frames.size() < 2 ? QList<QByteArray>{} : frames.mid(frames.size() - 2);
}

// Every canvas inside the design area and over no other.
void checkCanvasesApart(const PageLumera &editor, const QSize &area)
{
    const QList<LumeraCanvas *> canvases = editor.canvasMap.values();
    for (int i = 0; i < canvases.size(); ++i) {
        const QRect g = canvases.at(i)->geometry();
        QVERIFY2(QRect(QPoint(), area).contains(g), qPrintable(canvases.at(i)->deviceName()));
        for (int j = i + 1; j < canvases.size(); ++j)
            QVERIFY2(!g.intersects(canvases.at(j)->geometry()),
                     qPrintable(canvases.at(i)->deviceName() + " / " + canvases.at(j)->deviceName()));
    }
}

QMap<QString, QPoint> canvasPoints(const PageLumera &editor)
{
    QMap<QString, QPoint> points;
    for (const Device &d : editor.deviceList) {
        if (editor.canvasMap.contains(d.name))
            points.insert(d.name, d.point);
    }
    return points;
}

} // namespace

class TestLumeraEditorDevices : public QuorTest::SimWindowTest
{
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        handleMap.clear();
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
        QVERIFY(installMice());
    }

    void cleanup()
    {
        window.reset();
        reset();
        QTest::qWait(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
    }

    void mouseInTheEditorGetsItsFrames()
    {
        const DevicePtr wide = mouse(0x0206);
        const DevicePtr plain = mouse(0x0201);
        plug(wide);
        plug(plain);
        MainWindow &w = start();
        auto *mice = w.findChild<PageMouse *>("pageMouse");
        auto *editor = w.findChild<PageLumera *>("pageLumera");
        mice->setCurrentDevice(WideMouse);
        // The managers' gate: light on, and the wide mouse switched into the editor.
        for (DeviceManager *m : mice->managers()) {
            m->currentConfig.light.power = 1;
            m->device.lumera = m->device.name == WideMouse ? 1 : 0;
        }

        QVERIFY(QMetaObject::invokeMethod(&w, "onDeviceButtonClicked", Q_ARG(QString, WideMouse), Q_ARG(bool, true)));
        QCOMPARE(editor->mouseCanvases.size(), 1);
        // The manager switches the mouse into host-driven lighting for the
        // editor, and the editor sends its own enter report.
        QTRY_COMPARE(received(wide, 0x19).count(report("000319 66")), 2);

        LumeraEffect red;
        red.mode = EffectStatic;
        red.color1 = QColor(0xFF, 0x20, 0x01);
        red.zone.insert(WideMouse, {1000, 1013, 1025});
        LumeraLayer layer;
        layer.effects << red;
        LumeraMode mode;
        mode.layers << layer;
        editor->engine->setLightMode(mode);
        const QList<QByteArray> expected{report("000318 01 00 FF2001"),
                                         report("000318 01 01 FF2001" + QString(33 * 2, '0') + "FF2001")};
        QTRY_COMPARE(lastFrame(wide), expected);

        // Nothing painted: the next frames are dark.
        editor->engine->setLightMode(LumeraMode());
        const QList<QByteArray> dark{report("000318 01 00"), report("000318 01 01")};
        QTRY_COMPARE(lastFrame(wide), dark);

        QCOMPARE(received(plain, 0x19).count(report("000319 66")), 0);
        QCOMPARE(received(plain, 0x18).size(), 0);
    }

    void canvasPlaces_data()
    {
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRect>>("taken");
        QTest::addColumn<QRect>("view");
        QTest::addColumn<QPoint>("placed");
        const QSize mouse(400, 600);
        const QRect view(0, 0, 1000, 700);
        const QRect everything(0, 0, 2510, 1800);
        QTest::newRow("free saved place") << QPoint(300, 200) << mouse << QList<QRect>{{0, 0, 200, 200}} << view
                                          << QPoint(300, 200);
        QTest::newRow("free saved place out of sight")
            << QPoint(2000, 1100) << mouse << QList<QRect>{{0, 0, 1188, 420}} << view << QPoint(2000, 1100);
        QTest::newRow("first canvas without a place") << QPoint() << QSize(1188, 420) << QList<QRect>{} << view
                                                      << QPoint();
        QTest::newRow("place taken: beside, in sight")
            << QPoint() << mouse << QList<QRect>{{0, 0, 400, 600}} << view << QPoint(400, 0);
        QTest::newRow("place taken: below, nearer")
            << QPoint() << QSize(300, 200) << QList<QRect>{{0, 0, 900, 100}} << view << QPoint(0, 100);
        // Right of the canvas (400 away) or just below it lies partly out of sight.
        QTest::newRow("in sight before nearer")
            << QPoint(700, 0) << QSize(400, 300) << QList<QRect>{{0, 0, 1100, 300}} << view << QPoint(600, 300);
        QTest::newRow("taken out of sight: into sight")
            << QPoint(2100, 0) << mouse << QList<QRect>{{1800, 0, 710, 600}} << view << QPoint(600, 0);
        // Beside it would be nearest, but past the area's right edge.
        QTest::newRow("never past the area")
            << QPoint(2100, 0) << mouse << QList<QRect>{{1800, 0, 710, 600}} << everything << QPoint(2100, 600);
        QTest::newRow("gap too narrow")
            << QPoint(300, 0) << mouse << QList<QRect>{{0, 0, 300, 700}, {650, 0, 200, 700}} << view
            << QPoint(850, 0);
    }

    void canvasPlaces()
    {
        QFETCH(QPoint, saved);
        QFETCH(QSize, size);
        QFETCH(QList<QRect>, taken);
        QFETCH(QRect, view);
        QFETCH(QPoint, placed);
        QCOMPARE(CanvasPlaces::place(saved, size, taken, view, QRect(0, 0, 2510, 1800)), placed);
    }

    // A keyboard, three mice and a headset switched on: their canvases lie
    // apart on the design area, the headset keeps the place saved for it, and
    // after the keyboard leaves the others stay where they were.
    void canvasesLieApart()
    {
        QVERIFY(QuorTest::installCatalogue());
        QVERIFY(QuorTest::installSimLayouts());
        QDir().mkpath(dataPath + QStringLiteral("/xml"));
        QVERIFY(SettingsXml::writeDevicePoint(QStringLiteral("kestro-h1"), QPoint(1500, 1000),
                                              dataPath + QStringLiteral("/xml")));
        const DevicePtr k10 = keyboard(0x0110);
        for (const DevicePtr &d : {k10, mouse(0x0201), mouse(0x0210), mouse(0x0261), headset(0x0301)})
            plug(d);
        MainWindow &w = start();
        auto *editor = w.findChild<PageLumera *>("pageLumera");
        const QStringList names{"kestro-k10", "kestro-h1", "kestro-m1", "kestro-m10", "kestro-m6"};
        QTRY_COMPARE(editor->deviceList.size(), names.size());
        for (const QString &name : names)
            QVERIFY(QMetaObject::invokeMethod(&w, "onDeviceButtonClicked", Q_ARG(QString, name), Q_ARG(bool, true)));
        QCOMPARE(editor->canvasMap.size(), names.size());
        const QSize area = editor->findChild<QWidget *>("scrollContents")->minimumSize();
        checkCanvasesApart(*editor, area);
        const QMap<QString, QPoint> points = canvasPoints(*editor);
        QCOMPARE(points.value("kestro-h1"), QPoint(1500, 1000));
        // The first canvas had the area's corner to itself.
        QCOMPARE(points.value("kestro-k10"), QPoint(0, 0));

        unplug(k10);
        QuorTest::leave(w, "0110");
        QTRY_COMPARE(editor->canvasMap.size(), names.size() - 1);
        checkCanvasesApart(*editor, area);
        QMap<QString, QPoint> stayed = points;
        stayed.remove("kestro-k10");
        QCOMPARE(canvasPoints(*editor), stayed);
    }
};

QUOR_TEST_MAIN(TestLumeraEditorDevices)
#include "tst_lumeraeditordevices.moc"
