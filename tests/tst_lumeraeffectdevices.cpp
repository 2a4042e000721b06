// An effect chosen in the lighting editor reaches a device: with the window
// running on simulated devices, zones selected on a model-6 mouse's canvas
// and given a static colour come back in the mouse's colour frames; an effect
// over a keyboard, a mouse and a headset reaches all three, whether their
// pages were opened or not, and a device slower than the editor gets its
// newest frame instead of a backlog.

#include "quortest.h"

#include "cataloguetest.h"
#include "simlayouts.h"
#include "speedlimit.h"
#include "simtest.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/handlemap.h"
#include "manager/devicelayout.h"
#include "manager/devicemanager.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "page/lumera/lumeramouse.h"
#include "page/handset/pagehandset.h"
#include "page/keyboard/pagekeyboard.h"
#include "page/lumera/pagelumera.h"
#include "page/mouse/pagemouse.h"
#include "widget/colour/palette.h"

#include "simhid.h"
#include "simmodels.h"

#include <QDir>
#include <QListView>
#include <QScopeGuard>

using namespace SimHid;

namespace {

const QString WideMouse = QStringLiteral("kestro-m6");

// A model-6 mouse with 26 light zones.
bool installMouse()
{
    const QString mice = QStringLiteral(
        "<?xml version='1.0' encoding='UTF-8'?><list>"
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

QByteArray report(const QString &hex)
{
    QByteArray b = QByteArray::fromHex(hex.toLatin1());
    return b + QByteArray(65 - b.size(), '\0');
}

bool isFrameReport(const QByteArray &bytes)
{
    return bytes.size() > 4 && bytes.at(1) == 0x03 && bytes.at(2) == 0x18;
}

int framesReceived(const DevicePtr &device)
{
    int frames = 0;
    for (const Record &r : device->transcript())
        frames += isFrameReport(r.bytes) && r.bytes.at(3) == r.bytes.at(4) ? 1 : 0;
    return frames;
}

// The last complete frame (both packets) the mouse received.
QList<QByteArray> lastFrame(const DevicePtr &device)
{
    QList<QByteArray> frames;
    for (const Record &r : device->transcript()) {
        if (r.bytes.size() > 2 && r.bytes.at(1) == 0x03 && r.bytes.at(2) == 0x18)
            frames << r.bytes;
    }
    return frames.size() < 2 ? QList<QByteArray>{} : frames.mid(frames.size() - 2);
}

// The colour-frame reports a worker holds unsent.
QList<QByteArray> pendingFrames(DeviceManager *manager)
{
    QList<QByteArray> reports;
    for (const ReportItem &item : manager->currentWorker()->pendingReports()) {
        if (item.data[1] == 0x03 && item.data[2] == 0x18)
            reports << QByteArray(reinterpret_cast<const char *>(item.data.data()), int(item.data.size()));
    }
    return reports;
}

// Every report of one frame, in order, once (byte 3: its last part, byte 4:
// this part).
bool isOneWholeFrame(const QList<QByteArray> &reports)
{
    if (reports.isEmpty() || reports.size() != reports.first().at(3) + 1)
        return false;
    for (int i = 0; i < reports.size(); ++i) {
        if (reports.at(i).at(4) != i || reports.at(i).at(3) != reports.first().at(3))
            return false;
    }
    return true;
}

// A net for what a healthy run does in a second, on a loaded machine.
const int PatienceMs = int(QuorTest::speedLimitMs(60000));

} // namespace

class TestLumeraEffectDevices : public QuorTest::SimWindowTest
{
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        handleMap.clear();
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
        QVERIFY(installMouse());
    }

    void cleanup()
    {
        window.reset();
        reset();
        QTest::qWait(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
    }

    // The devices as the simulated-devices application plugs them: the
    // keyboard's page is opened (its first profile is made and written to
    // it, acknowledged page by page), the mouse's never is.
    void effectReachesEveryDevice()
    {
        QVERIFY(QuorTest::installSimLayouts());
        const DevicePtr k10 = productOfKind(QStringLiteral("keyboard"), 0x0110);
        const DevicePtr m6 = productOfKind(QStringLiteral("mouse"), 0x0206);
        const DevicePtr h1 = productOfKind(QStringLiteral("headset"), 0x0301);
        for (const DevicePtr &d : {k10, m6, h1})
            plug(d);
        MainWindow &w = start();
        auto *keyboards = w.findChild<PageKeyboard *>("pageKeyboard");
        keyboards->setCurrentDevice(QStringLiteral("kestro-k10"));
        QVERIFY(QuorTest::driveEditor(w, EffectWave));
        for (const DevicePtr &d : {k10, m6, h1}) {
            QVERIFY2(QTest::qWaitFor([&d] { return framesReceived(d) >= 3; }, PatienceMs),
                     qPrintable(QString::number(d->productId(), 16)));
        }

        // Held back (suspended workers keep their queues), each device keeps
        // one frame: the newest, every report of it once. Looked at once each
        // holds a frame made since, however long a loaded machine takes to
        // make it: the worker may have been held half-way through one.
        isSuspended = true;
        const auto resume = qScopeGuard([] { isSuspended = false; });
        QList<DeviceManager *> managers;
        for (DeviceManager *m : keyboards->managers())
            managers << m;
        for (DeviceManager *m : w.findChild<PageMouse *>("pageMouse")->managers())
            managers << m;
        for (DeviceManager *m : w.findChild<PageHandset *>("pageHandset")->managers())
            managers << m;
        QCOMPARE(managers.size(), 3);
        const bool held = QTest::qWaitFor(
            [&] {
                for (DeviceManager *m : qAsConst(managers)) {
                    if (pendingFrames(m).isEmpty() || pendingFrames(m).first().at(4) != 0)
                        return false;
                }
                return true;
            },
            PatienceMs);
        QVERIFY(held);
        for (DeviceManager *m : qAsConst(managers))
            QVERIFY2(isOneWholeFrame(pendingFrames(m)), qPrintable(m->device.name));
    }

    void staticColourOnSelectedZones()
    {
        const DevicePtr wide = mouse(0x0206);
        plug(wide);
        MainWindow &w = start();
        auto *mice = w.findChild<PageMouse *>("pageMouse");
        auto *editor = w.findChild<PageLumera *>("pageLumera");
        mice->setCurrentDevice(WideMouse);
        for (DeviceManager *m : mice->managers()) {
            m->currentConfig.light.power = 1;
            m->device.lumera = 1;
        }
        QVERIFY(QMetaObject::invokeMethod(&w, "onDeviceButtonClicked", Q_ARG(QString, WideMouse), Q_ARG(bool, true)));
        QCOMPARE(editor->mouseCanvases.size(), 1);

        // One mode with one empty layer.
        LumeraLayer layer;
        layer.index = 1;
        LumeraMode mode;
        mode.index = 1;
        mode.layers << layer;
        editor->lumera.index = 1;
        editor->lumera.modes = {mode};
        editor->currentMode = mode;
        editor->currentLayer = layer;

        // Zones 1000 and 1013 selected, Static chosen, its colour confirmed.
        LumeraMouse *canvas = editor->mouseCanvases.first();
        canvas->setSelectedKeys({1000, 1013});
        KeySelection selection;
        KeyZone indexes;
        editor->selectedKeyMaps(selection, indexes);
        editor->setKeySelection(selection);
        // The editor is driven without coming on screen: its lists are laid out on demand.
        editor->ensureScaled();
        auto *kinds = editor->findChild<QListView *>("listView1");
        QVERIFY(QMetaObject::invokeMethod(editor, "on_listView1_clicked",
                                          Q_ARG(QModelIndex, kinds->model()->index(EffectStatic, 0))));
        kinds->setCurrentIndex(kinds->model()->index(EffectStatic, 0));
        QVERIFY(QMetaObject::invokeMethod(editor, "on_btnStaticColor_clicked"));
        editor->findChild<Palette *>("palette1")->setColor(QColor(0xFF, 0x20, 0x01));
        QVERIFY(QMetaObject::invokeMethod(editor, "on_palette1_btnOk_clicked"));

        QCOMPARE(editor->currentEffect.color1, QColor(0xFF, 0x20, 0x01));
        QCOMPARE(editor->currentEffect.zone, (KeyZone{{WideMouse, {1000, 1013}}}));
        const QList<QByteArray> expected{report("000318 01 00 FF2001"), report("000318 01 01 FF2001")};
        QTRY_COMPARE(lastFrame(wide), expected);
    }
};

QUOR_TEST_MAIN(TestLumeraEffectDevices)
#include "tst_lumeraeffectdevices.moc"
