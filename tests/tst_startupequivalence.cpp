// The whole window started with simulated devices from a data folder where a
// Wave light mode is saved and the devices are in the lighting editor's mode.
// Laying out a hidden page only when it first comes on screen must change
// nothing that a device, a page or a file sees: the same start is run with
// every page laid out at start, and what each run left is compared. And the
// editor's mode is entered at start, before the editor page is ever opened.

#include "quortest.h"

#include "cataloguetest.h"
#include "editorstartup.h"
#include "simlayouts.h"
#include "simmanager.h"
#include "simtest.h"
#include "speedlimit.h"
#include "windowparts.h"
#include "xmltree.h"

#include "core/lumera.h"
#include "core/quorbroadcast.h"
#include "manager/devicelayout.h"
#include "page/lumera/pagelumera.h"
#include "widget/devicebutton.h"

#include "simhid.h"
#include "simmodels.h"

#include <QDirIterator>
#include <QListView>

using namespace SimHid;
using QuorTest::isFrame;
using QuorTest::isLitFrame;
using QuorTest::litFrames;
using QuorTest::rowTexts;

namespace {

// How long a start may take to reach what a test waits for: a net for a
// stuck start, as slow as the build, and never past the test's deadline, so
// that a stuck start fails by its own check rather than as ctest's time-out.
int startPatienceMs()
{
    return int(qBound<qint64>(0, QuorTest::wholeTestDeadline().remainingTime(), QuorTest::speedLimitMs(20000)));
}

const QString Keyboard = QStringLiteral("0140");
const QString Mouse = QStringLiteral("0201");
const QString Headset = QStringLiteral("0301");
const QString Dongle = QStringLiteral("0D01");
const QString DongleMouse = QStringLiteral("kestro-m2");
// The devices the editor takes (the keyboard's model has no editor mode),
// by the product whose transcript holds their reports.
const QMap<QString, QString> EditorDevices = {
    {QStringLiteral("kestro-m1"), Mouse}, {QStringLiteral("kestro-h1"), Headset}, {DongleMouse, Dongle}};
const QString ModeName = QStringLiteral("wave");
// Of these devices the editor has colour frames for the headset's model only:
// the mice (models 3 and 4) take its mode report and no frames.
const QString LitDevice = Headset;

QMap<QString, DevicePtr> plugAll()
{
    const QMap<QString, DevicePtr> devices = {{Keyboard, productOfKind(QStringLiteral("keyboard"), 0x0140)},
                                              {Mouse, productOfKind(QStringLiteral("mouse"), 0x0201)},
                                              {Headset, productOfKind(QStringLiteral("headset"), 0x0301)},
                                              {Dongle, productOfKind(QStringLiteral("dongle"), 0x0D01, 0x0202)}};
    for (const DevicePtr &device : devices)
        plug(device);
    return devices;
}

QString describe(const QVariant &value)
{
    if (value.canConvert<QVariantList>() && value.type() == QVariant::List) {
        QStringList parts;
        for (const QVariant &v : value.toList())
            parts << describe(v);
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (value.type() == QVariant::ByteArray)
        return QString::fromLatin1(value.toByteArray().toHex());
    return value.toString();
}

// What a start left behind, in the terms the comparison is made in. Reports
// are compared in their order per device and per command, repeats in a row
// taken once; the status polls not at all (their timer sends them every few
// seconds: how many a device gets, if any, depends on how long the start
// took, not on how it went); colour frames by whether they light the device.
struct Observation
{
    QMap<QString, QStringList> reports;
    QMap<QString, bool> lit;
    QStringList busEvents;
    QStringList editorFrameTargets;
    QStringList editorSignals;
    QMap<QString, QStringList> pageModes;
    QString editorMode;
    QMap<QString, XmlTree::Node> files;
};

// The bus's signals, as "name data" in the order they were posted; the
// editor's reports to the device pages (one per frame) only by their target.
class BusLog : public QObject
{
public:
    explicit BusLog(QuorBroadcast *bus)
    {
        connect(bus, &QuorBroadcast::custom_event_void, this, [this] { events << QStringLiteral("void"); });
        const auto variant = [this](const char *name) { return [this, name](QVariant v) { note(name, v); }; };
        const auto list = [this](const char *name) {
            return [this, name](QVariantList v) { note(name, QVariant(v)); };
        };
        connect(bus, &QuorBroadcast::custom_event_variant, this, variant("variant"));
        connect(bus, &QuorBroadcast::custom_event_image, this, variant("image"));
        connect(bus, &QuorBroadcast::custom_event_driver, this, variant("driver"));
        connect(bus, &QuorBroadcast::custom_event_device_in, this, variant("device_in"));
        connect(bus, &QuorBroadcast::custom_event_device_out, this, variant("device_out"));
        connect(bus, &QuorBroadcast::custom_event_open_boot, this, variant("open_boot"));
        connect(bus, &QuorBroadcast::custom_event_variant_list, this, list("variant_list"));
        connect(bus, &QuorBroadcast::custom_event_lumera_keypress, this, list("lumera_keypress"));
        connect(bus, &QuorBroadcast::custom_event_dongle_connected, this, list("dongle_connected"));
        connect(bus, &QuorBroadcast::custom_event_dongle_notconnected, this, list("dongle_notconnected"));
        connect(bus, &QuorBroadcast::custom_event_device_bin_data, this, list("device_bin_data"));
        const auto frame = [this](const char *name) {
            return [this, name](QVariantList v) {
                const QString target = QStringLiteral("%1 %2").arg(QLatin1String(name), v.value(0).toString());
                if (!frameTargets.contains(target))
                    frameTargets << target;
            };
        };
        connect(bus, &QuorBroadcast::custom_event_lumera_keyboard, this, frame("lumera_keyboard"));
        connect(bus, &QuorBroadcast::custom_event_lumera_mouse, this, frame("lumera_mouse"));
        connect(bus, &QuorBroadcast::custom_event_lumera_handset, this, frame("lumera_handset"));
    }

    QStringList events;
    QStringList frameTargets;

private:
    void note(const char *name, const QVariant &value)
    {
        events << QStringLiteral("%1 %2").arg(QLatin1String(name), describe(value));
    }
};

} // namespace

class TestStartupEquivalence : public QObject
{
    Q_OBJECT

    // The data folder as the saved state leaves it.
    QMap<QString, QByteArray> savedState;
    std::unique_ptr<MainWindow> window;
    QMap<QString, DevicePtr> devices;

    void reset()
    {
        window.reset();
        QuorTest::endManagerTest(50);
        devices.clear();
        MainWindow::layOutEveryPageAtStart = false;
        MainWindow::screenDpi = [] { return 96.0; };
        scaleFactor = 1.0f;
    }

    // The window built over the saved state with the devices plugged; its
    // start-up not yet run.
    MainWindow &build(bool everyPageAtStart)
    {
        MainWindow::layOutEveryPageAtStart = everyPageAtStart;
        devices = plugAll();
        window = QuorTest::newWindow();
        return *window;
    }

    static bool showAndLayOut(MainWindow &w)
    {
        w.show();
        return QTest::qWaitForWindowExposed(&w, startPatienceMs())
            && QTest::qWaitFor([&w] { return w.laidOutBefore; }, startPatienceMs());
    }

    bool editorFramesLit() const { return litFrames(devices.value(LitDevice)) >= 3; }

    // Each mouse's first on-board write has ended (its last write report is
    // the closing one), so that both starts are observed at the same point.
    bool miceWritten() const
    {
        for (const QString &pid : {EditorDevices.value(QStringLiteral("kestro-m1")), EditorDevices.value(DongleMouse)}) {
            if (QuorTest::lastWriteStep(devices.value(pid)) != 0x82)
                return false;
        }
        return true;
    }

    Observation observe(PageLumera *editor, const BusLog &bus, const QStringList &editorSignals)
    {
        Observation o;
        for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
            QMap<QByteArray, QStringList> byCommand;
            bool lit = false;
            for (const Record &r : it.value()->transcript()) {
                if (isFrame(r.bytes)) {
                    lit = lit || isLitFrame(r.bytes);
                    continue;
                }
                if (QuorTest::isStatusPoll(QuorTest::describeReport(r.kind, r.bytes)))
                    continue;
                QStringList &list = byCommand[r.bytes.left(3)];
                const QString hex = QString::fromLatin1(r.bytes.toHex());
                if (list.isEmpty() || list.last() != hex)
                    list << hex;
            }
            for (auto c = byCommand.cbegin(); c != byCommand.cend(); ++c)
                o.reports[it.key()] += c.value();
            o.lit.insert(it.key(), lit);
        }
        o.busEvents = bus.events;
        o.editorFrameTargets = bus.frameTargets;
        o.editorFrameTargets.sort();
        o.editorSignals = editorSignals;
        const QuorTest::WindowParts form(*window);
        for (QWidget *page : {static_cast<QWidget *>(form.pageKeyboard), static_cast<QWidget *>(form.pageMouse),
                              static_cast<QWidget *>(form.pageHandset)})
            o.pageModes.insert(page->objectName(), rowTexts(page->findChild<QListView *>(QStringLiteral("listViewN"))));
        o.editorMode = QStringLiteral("%1 %2 of %3")
                           .arg(editor->currentMode.index)
                           .arg(editor->currentMode.name)
                           .arg(editor->lumera.index);
        const QString xml = dataPath + QStringLiteral("/xml");
        QDirIterator files(xml, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            o.files.insert(QDir(xml).relativeFilePath(path), XmlTree::fromFile(path));
        }
        return o;
    }

    // One start over the saved state: the window shown on the home page (and
    // given a new scale when asked) before the start-up hands the devices to
    // the pages; observed once the editor's frames light the headset and the
    // mice have been written.
    Observation run(bool everyPageAtStart, bool newScale)
    {
        reset();
        if (!QuorTest::restoreFiles(dataPath, savedState))
            qFatal("the saved state could not be put back");
        MainWindow &w = build(everyPageAtStart);
        // The dongle's mouse is switched on once the start-up has handed the
        // devices over: announced before, it would be taken over again by the
        // start-up, at a point of its first write that depends on the load.
        auto &dongle = devices.value(EditorDevices.value(DongleMouse))->modelAs<DongleModel>();
        ProductStatus switchedOff = dongle.status.get();
        switchedOff.pairing = 0;
        const ProductStatus connected = dongle.status.get();
        dongle.status.set(switchedOff);
        auto *editor = w.findChild<PageLumera *>(QStringLiteral("pageLumera"));
        QStringList editorSignals;
        connect(editor, &PageLumera::lumera_changed, window.get(), [&editorSignals](const Lumera &l) {
            QStringList modes;
            for (const LumeraMode &m : l.modes)
                modes << m.name;
            editorSignals << QStringLiteral("lumera_changed %1 %2").arg(l.index).arg(modes.join(QLatin1Char(',')));
        });
        connect(editor, &PageLumera::deviceList_changed, window.get(), [&editorSignals](const QList<Device> &list) {
            editorSignals << QStringLiteral("deviceList_changed ") + QuorTest::names(list).join(QLatin1Char(','));
        });
        BusLog bus(QuorBroadcast::instance());

        if (!showAndLayOut(w))
            qFatal("the window did not come up");
        if (newScale) {
            MainWindow::screenDpi = [] { return 144.0; };
            w.resize(w.size() + QSize(10, 10));
            if (!QTest::qWaitFor([&w] { return w.lastScale == 1.5f; }, startPatienceMs()))
                qFatal("the new scale was not taken");
        }
        if (!QuorTest::finishStartUp(w))
            qFatal("the start-up did not end");
        dongle.status.set(connected);
        // The mouse behind the dongle is announced by the dongle's poll.
        // Observed as things stand then even when that never comes.
        static_cast<void>(QTest::qWaitFor([this] { return editorFramesLit() && miceWritten(); }, startPatienceMs()));
        return observe(editor, bus, editorSignals);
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
        QVERIFY(QuorTest::withLightZones(QStringLiteral("kestro-m1"), DeviceType::Mouse, 3, 1000));
        QVERIFY(QuorTest::withLightZones(DongleMouse, DeviceType::Mouse, 4, 1000));

        // The saved state, made as a user makes it: each device opened on its
        // page once (which makes its first profile), then every device the
        // editor lists switched to it and a Wave over all of their keys, saved.
        MainWindow &w = build(false);
        QVERIFY(QuorTest::finishStartUp(w));
        QTRY_VERIFY_WITH_TIMEOUT(QuorTest::isOpen(w, DongleMouse), startPatienceMs());
        const QuorTest::WindowParts form(w);
        for (const QString &name : EditorDevices.keys()) {
            const QString file = dataPath + QStringLiteral("/xml/quor_%1.xml").arg(name);
            emit form.pageHome->itemClicked(name == DongleMouse ? QStringLiteral("0202") : EditorDevices.value(name));
            QTRY_VERIFY2_WITH_TIMEOUT(!XmlTree::fromFile(file).children.isEmpty(), qPrintable(name), startPatienceMs());
        }
        auto *editor = w.findChild<PageLumera *>(QStringLiteral("pageLumera"));
        // The dongle's mouse is in the editor's list by itself.
        QTRY_COMPARE_WITH_TIMEOUT(editor->deviceList.size(), EditorDevices.size(), startPatienceMs());
        QVERIFY(QuorTest::driveEditor(w, EffectWave));
        editor->lumera.modes.first().name = ModeName;
        QVERIFY(editor->saveLumera());
        reset();
        savedState = QuorTest::filesBelow(dataPath);
        for (const QString &name : EditorDevices.keys()) {
            const XmlTree::Node file =
                XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(name));
            QCOMPARE(file.attributes.value(QStringLiteral("lumera")), QStringLiteral("1"));
        }
    }

    void cleanup() { reset(); }

    void sameEffectsWhetherHiddenPagesWaitOrNot_data()
    {
        QTest::addColumn<bool>("newScale");
        QTest::newRow("scale 1.0") << false;
        QTest::newRow("new scale before any other page was shown") << true;
    }

    void sameEffectsWhetherHiddenPagesWaitOrNot()
    {
        QFETCH(bool, newScale);
        const Observation waiting = run(false, newScale);
        const Observation atStart = run(true, newScale);

        QCOMPARE(waiting.lit, atStart.lit);
        QCOMPARE(waiting.editorMode, atStart.editorMode);
        QCOMPARE(waiting.pageModes, atStart.pageModes);
        // When the dongle's mouse joins the device list depends on the
        // dongle's poll, not on the layout: the editor's modes are compared
        // in order, its device list as it ends.
        const auto modes = [](const QStringList &list) { return list.filter(QStringLiteral("lumera_changed")); };
        const auto lastList = [](const QStringList &list) {
            return list.filter(QStringLiteral("deviceList_changed")).value(list.filter(QStringLiteral("deviceList_changed")).size() - 1);
        };
        QVERIFY2(modes(waiting.editorSignals) == modes(atStart.editorSignals)
                     && lastList(waiting.editorSignals) == lastList(atStart.editorSignals),
                 qPrintable(waiting.editorSignals.join(" | ") + "\nall pages laid out at start: "
                            + atStart.editorSignals.join(" | ")));
        QCOMPARE(waiting.editorFrameTargets, atStart.editorFrameTargets);
        QCOMPARE(waiting.busEvents, atStart.busEvents);
        QCOMPARE(waiting.reports.keys(), atStart.reports.keys());
        for (const QString &pid : waiting.reports.keys())
            QVERIFY2(waiting.reports.value(pid) == atStart.reports.value(pid),
                     qPrintable(pid + ": " + waiting.reports.value(pid).join(' ') + "\nall pages laid out at start: "
                                + atStart.reports.value(pid).join(' ')));
        QCOMPARE(waiting.files.keys(), atStart.files.keys());
        for (const QString &file : waiting.files.keys())
            QUOR_COMPARE_XML(waiting.files.value(file), atStart.files.value(file));

        // And what both show is the saved state at work.
        QCOMPARE(atStart.editorMode, QStringLiteral("1 %1 of 1").arg(ModeName));
        QVERIFY(atStart.lit.value(LitDevice));
    }

    // Nothing opens the editor page: with the window on the home page, and
    // with the window hidden as "-autorun" keeps it, the devices in the
    // editor's mode get the Wave and the device pages list the editor's modes
    // once the start-up has handed the devices over.
    void editorModeRunsBeforeTheEditorIsOpened_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("window on the home page") << true;
        QTest::newRow("window hidden in the tray") << false;
    }

    void editorModeRunsBeforeTheEditorIsOpened()
    {
        QFETCH(bool, shown);
        QVERIFY(QuorTest::restoreFiles(dataPath, savedState));
        MainWindow &w = build(false);
        if (shown)
            QVERIFY(showAndLayOut(w));
        const QuorTest::WindowParts form(w);
        QVERIFY(QuorTest::finishStartUp(w));
        QElapsedTimer sinceLists;
        sinceLists.start();
        QTRY_VERIFY_WITH_TIMEOUT(QuorTest::isOpen(w, DongleMouse), startPatienceMs());
        QTRY_VERIFY_WITH_TIMEOUT(editorFramesLit(), startPatienceMs());
        qInfo("the editor's frames lit a device %lld ms after the device lists", sinceLists.elapsed());

        for (QWidget *page : {static_cast<QWidget *>(form.pageKeyboard), static_cast<QWidget *>(form.pageMouse),
                              static_cast<QWidget *>(form.pageHandset)}) {
            QCOMPARE(rowTexts(page->findChild<QListView *>(QStringLiteral("listViewN"))), QStringList{ModeName});
        }
        QCOMPARE(form.pageLumera->currentMode.name, ModeName);
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageHome);
        QVERIFY(!form.pageLumera->isVisible());
        QCOMPARE(form.pageLumera->isEdited(), false);
    }

    // The dongle's mouse is in the editor's device row as soon as the dongle
    // reports it connected, not only once another device comes or goes.
    void dongleMouseJoinsTheEditorRowAtOnce()
    {
        reset();
        QVERIFY(QuorTest::restoreFiles(dataPath, savedState));
        MainWindow &w = build(false);
        const QuorTest::WindowParts form(w);
        QVERIFY(QuorTest::finishStartUp(w));
        QTRY_VERIFY_WITH_TIMEOUT(QuorTest::isOpen(w, DongleMouse), startPatienceMs());
        QStringList row;
        for (const DeviceButton *button : form.deviceLayout->findChildren<DeviceButton *>()) {
            if (!button->isHidden())
                row << button->device.name;
        }
        QVERIFY2(row.contains(DongleMouse), qPrintable(row.join(QLatin1Char(','))));
        QVERIFY(QuorTest::names(form.pageLumera->deviceList).contains(DongleMouse));
    }
};

QUOR_TEST_MAIN(TestStartupEquivalence)
#include "tst_startupequivalence.moc"
