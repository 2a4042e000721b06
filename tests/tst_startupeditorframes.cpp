// The lighting editor's saved mode runs from the start. The data folder is
// left as a user leaves it: each device opened once on its page (which makes
// its first profile, lights on), every device switched to the editor and a
// Wave saved. Started from it with the window on the home page, and hidden as
// "-autorun" keeps it, every device the editor drives gets lit Wave frames
// within 2 s of being handed to the pages (on a normal build, not counting
// the time a loaded machine kept this thread, which paces every take-over,
// from a CPU, nor the time it stopped the whole process), and the device
// pages list the editor's modes, without the editor page ever being shown. A
// mouse of a model the editor has no colour frames for is in the editor's
// mode too, but gets none.

#include "quortest.h"

#include "cataloguetest.h"
#include "editorstartup.h"
#include "simlayouts.h"
#include "simtest.h"
#include "simwindow.h"
#include "speedlimit.h"
#include "windowparts.h"
#include "xmltree.h"

#include "core/lumera.h"
#include "core/quorbroadcast.h"

#include "simhid.h"
#include "simmodels.h"

using namespace SimHid;

namespace {

// How long a start may take to reach what a test waits for: a net for a
// stuck start, as slow as the build, and never past the test's deadline, so
// that a stuck start fails by its own check rather than as ctest's time-out.
int startPatienceMs()
{
    return int(qBound<qint64>(0, QuorTest::wholeTestDeadline().remainingTime(), QuorTest::speedLimitMs(20000)));
}

// A device by the product id it is plugged as (the dongle's mouse: by the
// mouse's, its reports reach the dongle) and its name in the catalogue.
struct EditorDevice
{
    QString pid;
    QString name;
    QString pluggedAs;
};

// The keyboard of model 10, the mouse of model 6 on its cable, the mouse of
// model 10 behind the dongle and the headset: the editor drives all four.
const QList<EditorDevice> Driven = {{QStringLiteral("0110"), QStringLiteral("kestro-k10"), QStringLiteral("0110")},
                               {QStringLiteral("0261"), QStringLiteral("kestro-m6"), QStringLiteral("0261")},
                               {QStringLiteral("0210"), QStringLiteral("kestro-m10"), QStringLiteral("0D01")},
                               {QStringLiteral("0301"), QStringLiteral("kestro-h1"), QStringLiteral("0301")}};
// A mouse of model 3: the editor lists it and has no colour frames for it.
const EditorDevice Undriven = {QStringLiteral("0201"), QStringLiteral("kestro-m1"), QStringLiteral("0201")};
const QString DongleMouse = QStringLiteral("kestro-m10");
const QString ModeName = QStringLiteral("wave");
constexpr qint64 WithinMs = 2000;

class ShowCount : public QObject
{
public:
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        shows += event->type() == QEvent::Show;
        return false;
    }
};

QList<EditorDevice> everyProduct()
{
    return Driven + QList<EditorDevice>{Undriven};
}

// The attribute of the settings file's first profile's main lighting zone.
QString firstProfileLight(const XmlTree::Node &file, const QString &attribute)
{
    for (const XmlTree::Node &profile : file.children) {
        for (const XmlTree::Node &zone : profile.children) {
            if (zone.tag == QLatin1String("light"))
                return zone.attributes.value(attribute);
        }
    }
    return QString();
}

} // namespace

class TestStartupEditorFrames : public QObject
{
    Q_OBJECT

    QMap<QString, QByteArray> savedState;
    std::unique_ptr<MainWindow> window;
    QMap<QString, DevicePtr> devices;

    void reset()
    {
        window.reset();
        QuorTest::endManagerTest(50);
        devices.clear();
    }

    MainWindow &build()
    {
        devices = {{QStringLiteral("0110"), productOfKind(QStringLiteral("keyboard"), 0x0110)},
                   {QStringLiteral("0261"), productOfKind(QStringLiteral("mouse"), 0x0261)},
                   {QStringLiteral("0201"), productOfKind(QStringLiteral("mouse"), 0x0201)},
                   {QStringLiteral("0301"), productOfKind(QStringLiteral("headset"), 0x0301)},
                   {QStringLiteral("0D01"), productOfKind(QStringLiteral("dongle"), 0x0D01, 0x0210)}};
        for (const DevicePtr &device : qAsConst(devices))
            plug(device);
        window = QuorTest::newWindow();
        return *window;
    }

    // When the device first received a lit colour frame, in the bus's clock;
    // -1 when it has not yet.
    qint64 firstLitUs(const EditorDevice &p) const
    {
        for (const Record &r : devices.value(p.pluggedAs)->transcript()) {
            if (QuorTest::isLitFrame(r.bytes))
                return r.atUs;
        }
        return -1;
    }

    bool everyDrivenDeviceLit() const
    {
        for (const EditorDevice &p : Driven) {
            if (QuorTest::litFrames(devices.value(p.pluggedAs)) < 3)
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        // The test's time counts from here.
        QuorTest::wholeTestDeadline();
        MainWindow::rescaleWaitMs = 50;
        QVERIFY(QuorTest::installCatalogue());
        QVERIFY(QuorTest::installSimLayouts());
        QVERIFY(QuorTest::withLightZones(QStringLiteral("kestro-h1"), DeviceType::Handset, 11, 2000));
        QVERIFY(QuorTest::withLightZones(QStringLiteral("kestro-m6"), DeviceType::Mouse, 6, 1000));
        QVERIFY(QuorTest::withLightZones(QStringLiteral("kestro-m10"), DeviceType::Mouse, 10, 1000));
        QVERIFY(QuorTest::withLightZones(QStringLiteral("kestro-m1"), DeviceType::Mouse, 3, 1000));

        // As a user leaves it: each device opened on its page once, then
        // every device the editor lists switched to it and a Wave over all of
        // their keys, saved.
        MainWindow &w = build();
        const QuorTest::WindowParts form(w);
        QVERIFY(QuorTest::finishStartUp(w));
        QTRY_VERIFY_WITH_TIMEOUT(QuorTest::isOpen(w, DongleMouse), startPatienceMs());
        for (const EditorDevice &p : everyProduct()) {
            const QString file = dataPath + QStringLiteral("/xml/quor_%1.xml").arg(p.name);
            emit form.pageHome->itemClicked(p.pid);
            QTRY_VERIFY2_WITH_TIMEOUT(!firstProfileLight(XmlTree::fromFile(file), QStringLiteral("power")).isEmpty(),
                                      qPrintable(p.name), startPatienceMs());
        }
        auto *editor = form.pageLumera;
        QTRY_COMPARE_WITH_TIMEOUT(editor->deviceList.size(), everyProduct().size(), startPatienceMs());
        QVERIFY(QuorTest::driveEditor(w, EffectWave));
        editor->lumera.modes.first().name = ModeName;
        QVERIFY(editor->saveLumera());
        reset();
        savedState = QuorTest::filesBelow(dataPath);
        for (const EditorDevice &p : everyProduct()) {
            const XmlTree::Node file = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(p.name));
            QCOMPARE(file.attributes.value(QStringLiteral("lumera")), QStringLiteral("1"));
            QCOMPARE(firstProfileLight(file, QStringLiteral("power")), QStringLiteral("1"));
        }
    }

    void cleanup() { reset(); }

    void everyEditorDeviceLitWithinTwoSeconds_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("window on the home page") << true;
        QTest::newRow("window hidden as -autorun keeps it") << false;
    }

    void everyEditorDeviceLitWithinTwoSeconds()
    {
        QFETCH(bool, shown);
        QVERIFY(QuorTest::restoreFiles(dataPath, savedState));
        MainWindow &w = build();
        const QuorTest::WindowParts form(w);
        ShowCount editorShown;
        form.pageLumera->installEventFilter(&editorShown);
        // The mouse behind the dongle is handed to the pages once the dongle
        // reports it connected, some polls after the others.
        QuorTest::SpeedClock clock;
        QuorTest::StallClock stalls;
        // How long the machine held this thread up so far: waits for a CPU,
        // or the whole process stopped, whichever is more.
        const auto heldUpMs = [&clock, &stalls] { return qMax(clock.cpuWaitMs(), stalls.stalledMs()); };
        qint64 dongleConnectedUs = -1;
        qint64 dongleCpuWaitMs = 0;
        QObject scope;
        connect(QuorBroadcast::instance(), &QuorBroadcast::custom_event_dongle_connected, &scope,
                [&](QVariantList) {
                    if (dongleConnectedUs >= 0)
                        return;
                    dongleConnectedUs = SimHid::clockUs();
                    dongleCpuWaitMs = heldUpMs();
                });
        if (shown) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w, startPatienceMs()));
            QTRY_VERIFY_WITH_TIMEOUT(w.laidOutBefore, startPatienceMs());
        }

        // The device lists reach the pages during the rest of the start-up.
        // How long this thread had waited for a CPU is noted as each device
        // is first seen lit.
        clock.start();
        stalls.start();
        const qint64 listsUs = SimHid::clockUs();
        QVERIFY(QuorTest::finishStartUp(w));
        QMap<QString, qint64> litCpuWaitMs;
        const bool allLit = QTest::qWaitFor(
            [&] {
                for (const EditorDevice &p : Driven) {
                    if (!litCpuWaitMs.contains(p.name) && firstLitUs(p) >= 0)
                        litCpuWaitMs.insert(p.name, heldUpMs());
                }
                return everyDrivenDeviceLit();
            },
            startPatienceMs());
        QVERIFY2(allLit, qPrintable(QStringLiteral("lit: ") + QStringList(litCpuWaitMs.keys()).join(' ')));

        for (const EditorDevice &p : Driven) {
            const bool behindDongle = p.name == DongleMouse;
            const qint64 from = behindDongle ? dongleConnectedUs : listsUs;
            const qint64 cpuWaitMs = litCpuWaitMs.value(p.name) - (behindDongle ? dongleCpuWaitMs : 0);
            const qint64 afterMs = (firstLitUs(p) - from) / 1000 - cpuWaitMs;
            qInfo("%s: first lit frame %lld ms after its device list (and %lld ms held up by the machine)",
                  qPrintable(p.name), afterMs, cpuWaitMs);
            QVERIFY2(from >= 0 && afterMs <= QuorTest::speedLimitMs(WithinMs),
                     qPrintable(QStringLiteral("%1 %2 ms").arg(p.name).arg(afterMs)));
        }
        QCOMPARE(QuorTest::litFrames(devices.value(Undriven.pluggedAs)), 0);

        for (QWidget *page : {static_cast<QWidget *>(form.pageKeyboard), static_cast<QWidget *>(form.pageMouse),
                              static_cast<QWidget *>(form.pageHandset)}) {
            QCOMPARE(QuorTest::rowTexts(page->findChild<QListView *>(QStringLiteral("listViewN"))),
                     QStringList{ModeName});
        }
        QCOMPARE(form.pageLumera->currentMode.name, ModeName);
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageHome);
        QCOMPARE(editorShown.shows, 0);
        QCOMPARE(w.isVisible(), shown);
    }
};

QUOR_TEST_MAIN(TestStartupEditorFrames)
#include "tst_startupeditorframes.moc"
