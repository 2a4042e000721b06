// The lighting editor in the running window with simulated devices: a mouse
// switched into the editor receives the editor-mode report and the frames of
// the engine's light mode, dark frames when nothing paints, and a mouse left
// out receives none of them.

#include "quortest.h"

#include "cataloguetest.h"
#include "simtest.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/handlemap.h"
#include "lumera/lumerathread.h"
#include "manager/devicelayout.h"
#include "manager/devicemanager.h"
#include "manager/dmmanager.h"
#include "page/mouse/pagemouse.h"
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
};

QUOR_TEST_MAIN(TestLumeraEditorDevices)
#include "tst_lumeraeditordevices.moc"
