// The whole window started with simulated devices from a data folder where a
// Wave light mode is saved and the devices are in the lighting editor's mode.
// Laying out a hidden page only when it first comes on screen must change
// nothing that a device, a page or a file sees: the same start is run with
// every page laid out at start, and what each run left is compared. And the
// editor's mode is entered at start, before the editor page is ever opened.

#include "quortest.h"

#include "cataloguetest.h"
#include "simlayouts.h"
#include "simtest.h"
#include "windowparts.h"
#include "xmltree.h"

#include "core/lumera.h"
#include "core/quorbroadcast.h"
#include "manager/devicelayout.h"
#include "manager/dmmanager.h"
#include "page/mouse/pagemouse.h"
#include "manager/ddmanager.h"
#include "manager/keydevicemanager.h"
#include "page/lumera/pagelumera.h"
#include "widget/devicebutton.h"

#include "simhid.h"
#include "simmodels.h"

#include <QDirIterator>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>

using namespace SimHid;

namespace {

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
// The simulated mice hold the editor's frames back until their first
// on-board write is acknowledged, which the simulation does not finish within
// the time looked at; the headset takes the frames at once.
const QString LitDevice = Headset;

QMap<QString, DevicePtr> plugAll()
{
    const QMap<QString, DevicePtr> devices = {{Keyboard, productOfKind(QStringLiteral("keyboard"), 0x0140)},
                                              {Mouse, mouse(0x0201)},
                                              {Headset, productOfKind(QStringLiteral("headset"), 0x0301)},
                                              {Dongle, productOfKind(QStringLiteral("dongle"), 0x0D01, 0x0202)}};
    for (const DevicePtr &device : devices)
        plug(device);
    return devices;
}

// The simulated device's layout with light zones of its own (numbered from
// `first`, as the frames address them), so that the editor's frames light it.
bool withLightZones(const QString &name, int type, int model, int first)
{
    Device device;
    device.name = name;
    device.type = type;
    device.model = model;
    QString xml = QuorTest::simLayoutXml(device);
    QString lights;
    for (int i = 0; i < 6; ++i) {
        lights += QStringLiteral("<light index='%1' x1='%2' y1='100' width1='40' height1='40'/>")
                      .arg(first + i)
                      .arg(20 + 50 * i);
    }
    xml.replace(QStringLiteral("</layout>"), lights + QStringLiteral("</layout>"));
    return QuorTest::writeBase64File(DeviceLayout::filePath(device), xml);
}

bool isFrame(const QByteArray &bytes)
{
    return bytes.size() > 2 && bytes.at(1) == 0x03 && bytes.at(2) == 0x18;
}

// A colour frame report that lights anything (its colours follow the header).
bool isLitFrame(const QByteArray &bytes)
{
    if (!isFrame(bytes))
        return false;
    for (int i = 5; i < bytes.size(); ++i) {
        if (bytes.at(i) != 0)
            return true;
    }
    return false;
}

int litFrames(const DevicePtr &device)
{
    int n = 0;
    for (const Record &r : device->transcript())
        n += isLitFrame(r.bytes);
    return n;
}

// Every file of a folder, by its path below it.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

bool restoreFiles(const QString &folder, const QMap<QString, QByteArray> &files)
{
    QDir(folder).removeRecursively();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = folder + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

QStringList rowTexts(const QListView *view)
{
    QStringList texts;
    const QAbstractItemModel *model = view->model();
    for (int r = 0; model && r < model->rowCount(); ++r) {
        QStringList labels;
        if (const QWidget *row = view->indexWidget(model->index(r, 0))) {
            for (const QLabel *label : row->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    labels << label->text();
            }
        }
        texts << labels.join(QLatin1Char('|'));
    }
    return texts;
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
// taken once (polls and frames come at the pace of the clock, not of the
// start); colour frames by whether they light the device.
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
        SimHid::reset();
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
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
        window = std::make_unique<MainWindow>();
        window->arrivalSettleMs = 100;
        window->viaDongleArrivalWaitMs = 100;
        window->pairingRecheckMs = 30;
        window->catalogueReloadDelayMs = 0;
        window->bootReplyTimeoutMs = 100;
        return *window;
    }

    // The simulated mice keep their lights off in their first profile; the
    // editor's frames reach a mouse whose lights are on.
    static void lightTheMice(MainWindow &w)
    {
        for (DMManager *mouse : w.findChild<PageMouse *>(QStringLiteral("pageMouse"))->managers())
            mouse->currentConfig.light.power = 1;
    }

    static bool showAndLayOut(MainWindow &w)
    {
        w.show();
        return QTest::qWaitForWindowExposed(&w) && QTest::qWaitFor([&w] { return w.laidOutBefore; });
    }

    bool editorFramesLit() const { return litFrames(devices.value(LitDevice)) >= 3; }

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
    // the pages; observed once every device in the editor's mode is lit.
    Observation run(bool everyPageAtStart, bool newScale)
    {
        reset();
        if (!restoreFiles(dataPath, savedState))
            qFatal("the saved state could not be put back");
        MainWindow &w = build(everyPageAtStart);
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
            if (!QTest::qWaitFor([&w] { return w.lastScale == 1.5f; }, 20000))
                qFatal("the new scale was not taken");
        }
        if (!QuorTest::finishStartUp(w))
            qFatal("the start-up did not end");
        lightTheMice(w);
        // The mouse behind the dongle is announced by the dongle's poll.
        // Observed as things stand then even when that never comes.
        static_cast<void>(QTest::qWaitFor([this] { return editorFramesLit(); }, 20000));
        return observe(editor, bus, editorSignals);
    }

private slots:
    void initTestCase()
    {
        MainWindow::rescaleWaitMs = 50;
        DDManager::pollIntervalMs = 100;
        KeyDeviceManager::readerTimeoutMs = 50;
        QVERIFY(QuorTest::installCatalogue());
        QVERIFY(QuorTest::installSimLayouts());
        QVERIFY(withLightZones(QStringLiteral("kestro-h1"), DeviceType::Handset, 11, 2000));
        QVERIFY(withLightZones(QStringLiteral("kestro-m1"), DeviceType::Mouse, 3, 1000));
        QVERIFY(withLightZones(DongleMouse, DeviceType::Mouse, 4, 1000));

        // The saved state, made as a user makes it: every device the editor
        // lists switched to it and a Wave over all of their keys, saved.
        MainWindow &w = build(false);
        QVERIFY(QuorTest::finishStartUp(w));
        QTRY_VERIFY_WITH_TIMEOUT(QuorTest::isOpen(w, DongleMouse), 20000);
        auto *editor = w.findChild<PageLumera *>(QStringLiteral("pageLumera"));
        // The dongle's mouse is in the editor's list by itself.
        QTRY_COMPARE(editor->deviceList.size(), EditorDevices.size());
        QVERIFY(QuorTest::driveEditor(w, EffectWave));
        editor->lumera.modes.first().name = ModeName;
        QVERIFY(editor->saveLumera());
        reset();
        savedState = filesBelow(dataPath);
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
        QVERIFY(restoreFiles(dataPath, savedState));
        MainWindow &w = build(false);
        if (shown)
            QVERIFY(showAndLayOut(w));
        const QuorTest::WindowParts form(w);
        QVERIFY(QuorTest::finishStartUp(w));
        QElapsedTimer sinceLists;
        sinceLists.start();
        lightTheMice(w);
        QTRY_VERIFY_WITH_TIMEOUT(QuorTest::isOpen(w, DongleMouse), 20000);
        lightTheMice(w);
        QTRY_VERIFY_WITH_TIMEOUT(editorFramesLit(), 20000);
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
        QVERIFY(restoreFiles(dataPath, savedState));
        MainWindow &w = build(false);
        const QuorTest::WindowParts form(w);
        QVERIFY(QuorTest::finishStartUp(w));
        QTRY_VERIFY_WITH_TIMEOUT(QuorTest::isOpen(w, DongleMouse), 20000);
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
