// A device may leave while an operation on it waits in a nested event loop
// (report pacing, colour-table acknowledgements, the page's first write; the
// web service is never waited for). For every operation that waits,
// the page lets the manager go (as on unplug) at its first wait, then its
// second, and so on to its last: nothing may crash, the device may receive
// nothing but what was queued before and the leave reports, the manager and
// its worker must go, and the page must list only what is left. Then the two
// ways the keyboard page can lose its keyboard during the first profile's
// write, and a failure message that outlives its keyboard.

#include "quortest.h"
#include "settingstest.h"

#include "cataloguetest.h"
#include "colourtableack.h"
#include "devicepagetest.h"
#include "fakewebservice.h"
#include "messageanswer.h"
#include "simmanager.h"
#include "simtest.h"
#include "widgettest.h"
#include "xmltree.h"

#include "core/global.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "manager/resourcequeue.h"
#include "manager/devicelayout.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "page/handset/pagehandset.h"
#include "page/keyboard/pagekeyboard.h"
#include "page/mouse/pagemouse.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"

#include "simhid.h"
#include "simmodels.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

using namespace SimHid;
using QuorTest::part;

namespace {

constexpr int K = DeviceType::Keyboard;
constexpr int M = DeviceType::Mouse;
constexpr int H = DeviceType::Handset;

const QList<RibbonItem> Gradient = {{QColor(255, 0, 0), 0.0f}, {QColor(0, 0, 255), 1.0f}};

// The reports a released manager queues last.
QStringList leaveReports(int kind)
{
    if (kind == K)
        return {"O 00 03 19 88", "O 00 03 19 88 01", "O 00 03 19 88 02", "O 00 03 19 88 03"};
    if (kind == M)
        return {"O 00 03 19 88"};
    return {};
}

// The main zone's effect whose colours the host sends: taking such a device
// over sends no tables and waits for nothing.
int hostMode(int kind, int model)
{
    return kind == M && model == 6 ? 10 : 12;
}

// Lit with a gradient in effects that send tables: the lighting senders then
// pace their reports and wait for the colour tables' acknowledgements.
void richen(DeviceConfig &c)
{
    c.light.mode = 0;
    c.light.ribbon = Gradient;
    c.light2.mode = 1;
    c.light2.ribbon = Gradient;
    c.light3.mode = 2;
    c.light3.ribbon = Gradient;
}

// `keys` keys in a row, indexes from 0.
bool writeLayout(const Device &d, int keys)
{
    QString children;
    for (int i = 0; i < keys; ++i)
        children += QStringLiteral("<key index='%1' vkCode='%2' x='%3' y='10' width='40' height='40'/>")
                        .arg(i)
                        .arg(65 + i)
                        .arg(10 + i * 42);
    return QuorTest::writeBase64File(DeviceLayout::filePath(d), QStringLiteral("<layout>%1</layout>").arg(children));
}

QString settingsFile(const QString &name)
{
    return dataPath + QStringLiteral("/xml/quor_%1.xml").arg(name);
}

// The key indexes assigned in a device's settings file, all profiles.
QStringList storedKeyIndexes(const QString &name)
{
    QStringList indexes;
    if (!QFile::exists(settingsFile(name)))
        return indexes;
    const XmlTree::Node root = XmlTree::fromFile(settingsFile(name));
    for (const XmlTree::Node &item : QuorTest::elements(root, QStringLiteral("item"))) {
        if (item.attributes.contains(QStringLiteral("keyIndex")))
            indexes << item.attributes.value(QStringLiteral("keyIndex"));
    }
    return indexes;
}

// One device page of any kind, seen through what the tests need of it.
struct Rig
{
    std::unique_ptr<QWidget> page;
    std::function<void(Device &)> update;
    std::function<void(const QString &)> show;
    std::function<DeviceManager *()> current;
    std::function<DeviceManager *(const QString &)> find;   // the manager of that device
    std::function<void()> clear;                            // every manager let go
    std::function<QStringList()> listed;     // the page's devices
    std::function<QStringList()> managed;    // its managers' devices
};

template <class Page>
Rig rigOf()
{
    auto *page = new Page;
    Rig rig;
    rig.page.reset(page);
    rig.update = [page](Device &d) { page->updateDevice(d); };
    rig.show = [page](const QString &name) { page->setCurrentDevice(name); };
    rig.current = [page]() -> DeviceManager * {
        if (page->currentDevice().isEmpty())
            return nullptr;
        for (auto *m : page->managers())
            if (m->device.name == page->currentDevice())
                return m;
        return nullptr;
    };
    rig.clear = [page] { page->setDeviceList(QList<Device>()); };
    rig.find = [page](const QString &name) -> DeviceManager * {
        for (auto *m : page->managers())
            if (m->servedName() == name)
                return m;
        return nullptr;
    };
    rig.listed = [page] {
        QStringList names;
        for (const Device &d : page->deviceList())
            names << d.name;
        return names;
    };
    rig.managed = [page] { return QuorTest::managerNames(page->managers()); };
    return rig;
}

Rig rigFor(int kind)
{
    return kind == K ? rigOf<PageKeyboard>() : kind == M ? rigOf<PageMouse>() : rigOf<PageHandset>();
}

// An operation as the page calls it on its current manager.
using Operation = std::function<void(DeviceManager *)>;

template <class Manager>
Operation on(std::function<void(Manager *)> f)
{
    return [f](DeviceManager *m) { f(static_cast<Manager *>(m)); };
}

KeyAssignment disabledKey(int index)
{
    KeyAssignment a;
    a.keyIndex = index;
    a.type = FeatureDisable;
    a.value = QStringLiteral("0");
    return a;
}

// The operations that wait, by name, and the kinds that have each. The
// profiles are in a host-driven effect without gradients, which sends no
// tables; a case for one model runs on profiles lit with gradients
// (richen), whose colour tables and table pages add their own waits. The
// keyboards' new profiles (create, first profile) are lit so already.
struct Case
{
    const char *name;
    QList<int> kinds;
    Operation operation;
    int litModel = 0;
};

QList<Case> cases()
{
    const QString exported = dataPath + QStringLiteral("/leave.tp");
    return {
        {"create", {K, M, H}, [](DeviceManager *m) { m->createConfig(Gradient); }},
        {"rename", {K, M, H}, [](DeviceManager *m) { m->renameConfig(QStringLiteral("Renamed")); }},
        {"delete", {K, M, H}, [](DeviceManager *m) { m->deleteConfig(1); }},
        {"switch", {K, M, H}, [](DeviceManager *m) { m->switchConfig(1); }},
        // The mouse that sends its zones with its profile: its colour tables.
        {"switch, lit", {M}, [](DeviceManager *m) { m->switchConfig(1); }, 6},
        {"import", {K, M, H},
         [exported](DeviceManager *m) {
             m->exportConfig(exported);
             m->importConfig(exported);
         }},
        {"reset", {K, M, H}, [](DeviceManager *m) { m->resetConfig(); }},
        {"main zone", {K, M, H}, [](DeviceManager *m) { m->setLight(m->currentConfig.light); }},
        {"light on", {K, M, H}, [](DeviceManager *m) { m->setLightPower(true); }},
        {"editor on", {K, M, H}, [](DeviceManager *m) { m->setLumeraPower(true); }},
        {"editor off", {K, M, H}, [](DeviceManager *m) { m->setLumeraPower(false); }},
        {"second zone", {K, M}, on<KeyDeviceManager>([](KeyDeviceManager *m) { m->setLight2(m->currentConfig.light2); })},
        {"third zone", {K, M}, on<KeyDeviceManager>([](KeyDeviceManager *m) { m->setLight3(m->currentConfig.light3); })},
        {"key", {K, M},
         on<KeyDeviceManager>([](KeyDeviceManager *m) {
             QList<int> fnKeys;
             m->setKeyAssignment(0, disabledKey(1), false, fnKeys);
         })},
        {"on-board slot", {K, M}, on<KeyDeviceManager>([](KeyDeviceManager *m) { m->setMrConfig(1, 2); })},
        {"win-lock", {K}, on<DKManager>([](DKManager *m) { m->setWinLock(1, true); })},
        {"report rate", {M}, on<DMManager>([](DMManager *m) { m->setReportRate(1); })},
        {"dpi levels", {M}, on<DMManager>([](DMManager *m) { m->setDpiLevels(true); })},
        {"linkage", {M}, on<DMManager>([](DMManager *m) { m->setLightLinkage(true, true, true); })},
        {"audio", {H}, on<DHManager>([](DHManager *m) { m->setAudioSettings(1, 1, 2, 1, 3, 4, 5, 6, 6); })},
    };
}

// What one leave left to check.
struct Leave
{
    bool reached = false;     // the wait numbered `at` began
    bool happened = false;    // the device went, inside that wait
    bool released = false;    // its manager was still there to be let go
    QPointer<DeviceManager> manager;
    QPointer<DataThread> worker;
    int sentBefore = 0;       // reports the device had received, counted just after
    QStringList held;         // what the worker still held
    QStringList leaving;      // the leave reports
};

// Until `done` or `ms` passed, the events served meanwhile.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Every report queued before `m` is sent by the time this returns.
void settle(DeviceManager *m, const DevicePtr &sim)
{
    unsigned char marker[ReportBytes] = {0x00, 0x03, 0x7F};
    m->sendReport(marker, ReportItem::Output, false);
    waitFor([&] { return QuorTest::describedReports(sim).contains(QStringLiteral("O 00 03 7F")); });
}

// What the device received once the take-over by `m` is over: its on-board
// write, where the model writes one then (its replies pace it, so it goes on
// after setDevice), sent its last step, and then all that `m` queued was
// sent. Without the polls and the marker.
QStringList takenOver(DeviceManager &m, const DevicePtr &sim, bool writes)
{
    if (writes && !waitFor([&] { return QuorTest::lastWriteStep(sim) == 0x82; }))
        return {QStringLiteral("the on-board write never ended")};
    return QuorTest::settledReports(m, sim);
}

} // namespace

class TestDeviceLeave : public QObject
{
    Q_OBJECT

    QObject busOwner;
    std::unique_ptr<QuorTest::FakeWebService> service;
    // One page of each kind for all rows: building a page takes the time.
    QMap<int, std::shared_ptr<Rig>> rigs;

    Rig &sharedRig(int kind)
    {
        if (!rigs.contains(kind))
            rigs.insert(kind, std::make_shared<Rig>(rigFor(kind)));
        return *rigs.value(kind);
    }

    // A device of that kind and model, plugged, with its profiles and layout.
    Device plugged(DevicePtr &sim, int kind, int model, unsigned short pid, bool profiles = true)
    {
        sim = kind == H ? headset(pid) : onboardDevice(kind == M, pid);
        // Acknowledged at the first page, so a table costs one or two waits:
        // every iteration replays the operation up to its wait.
        sim->model().on(Kind::Output, QByteArray::fromHex("000309"), [](SimDevice &dev, const Record &r) {
            if (r.bytes.size() > 6 && r.bytes.at(5) == 0x17 && r.bytes.at(6) == 0)
                dev.reply(r, QByteArray::fromHex("8309000000000088"));
        });
        Device d = QuorTest::titledDevice(sim, kind, model, 400, 60);
        if (!writeLayout(d, 4) || (profiles && !SettingsTest::writeTwoProfiles(d, hostMode(d.type, d.model))))
            qFatal("fixture not written");
        return d;
    }

    // Makes the device's manager the page's current one, its reports sent.
    static DeviceManager *showDevice(Rig &rig, Device d, const DevicePtr &sim)
    {
        rig.update(d);
        rig.show(d.name);
        DeviceManager *m = rig.current();
        if (m)
            settle(m, sim);
        return m;
    }

    // From inside the wait numbered `at` of the manager serving `device`, the
    // page lets it go as when the device is unplugged: once that wait's event
    // loop runs, so the deletion the page asks for meets the wait on the
    // stack. What the device had received and what the worker still held
    // then is kept in `leave`. At 0 the waits are only counted.
    static void leaveAtWait(Rig &rig, const Device &device, const DevicePtr &sim, int kind, int at, int &waits,
                            Leave &leave)
    {
        waits = 0;
        DeviceManager::waitHook = [&rig, device, sim, kind, at, &waits, &leave](DeviceManager *m) {
            if (m->servedName() != device.name || leave.reached || ++waits != at)
                return;
            leave.reached = true;
            QPointer<DeviceManager> manager(m);
            QTimer::singleShot(0, rig.page.get(), [&rig, device, sim, kind, &leave, manager] {
                leave.happened = true;
                if (!manager)
                    return;
                DeviceManager *m = manager.data();
                leave.released = true;
                leave.manager = m;
                leave.worker = m->currentWorker();
                // Ended at its next step: what it sends after the release can
                // only be the head of what it holds now.
                m->releaseDrainMs = 0;
                // Held first: a worker leaves a report in its queue until it
                // is sent, so what it sends before the count is the head of
                // what it held, however many it sends meanwhile.
                const QList<ReportItem> pending =
                    leave.worker ? leave.worker->pendingReports() : QList<ReportItem>();
                leave.sentBefore = sim->transcript().size();
                for (const ReportItem &r : pending) {
                    const QByteArray bytes(reinterpret_cast<const char *>(r.data.data()), ReportBytes);
                    leave.held << QuorTest::describeReport(
                        r.type == ReportItem::Feature ? Kind::Feature : Kind::Output, bytes);
                }
                // A manager still taking the device over has no worker for it yet.
                if (m->device.name == device.name && !m->isReleased())
                    leave.leaving = leaveReports(kind);
                Device gone = device;
                gone.opened = false;
                rig.update(gone);
            });
        };
    }

    // The device unplugged while nothing waits; returns once its worker,
    // which sends what it holds, has ended.
    static void letGo(Rig &rig, const Device &device)
    {
        DeviceManager *m = rig.find(device.name);
        QPointer<DataThread> worker = m ? m->currentWorker() : nullptr;
        if (m)
            m->releaseDrainMs = 0;
        Device gone = device;
        gone.opened = false;
        rig.update(gone);
        QVERIFY(waitFor([&] { return worker.isNull(); }));
    }

    // After a leave: the worker and the manager went, the device received
    // nothing but the start of what was queued before and the leave reports
    // (none from a worker started after it), and the page lists nothing of it.
    static void checkLeft(Rig &rig, const Device &device, const DevicePtr &sim, const Leave &leave)
    {
        QVERIFY(waitFor([&] { return leave.worker.isNull() && leave.manager.isNull(); }));
        QTest::qWait(20);
        const QStringList after = QuorTest::describedReports(sim).mid(leave.sentBefore);
        const QStringList expected = leave.held + leave.leaving;
        // What was sent between the queue's reading and the count is left out.
        bool inOrder = false;
        for (int sentMeanwhile = 0; sentMeanwhile <= leave.held.size() && !inOrder; ++sentMeanwhile)
            inOrder = after == expected.mid(sentMeanwhile, after.size());
        QVERIFY2(inOrder,
                 qPrintable(QStringLiteral("sent after the leave:\n%1\nheld then:\n%2").arg(after.join('\n'), expected.join('\n'))));
        QVERIFY(!rig.listed().contains(device.name));
        QVERIFY(!rig.managed().contains(device.name));
        QVERIFY(!rig.current());
    }

private slots:
    void initTestCase()
    {
        QuorBroadcast::create(&busOwner);
        KeyDeviceManager::readerTimeoutMs = 50;
        qRegisterMetaType<Device>();
        if (!networkManager)
            networkManager = new QNetworkAccessManager(this);
        service = std::make_unique<QuorTest::FakeWebService>();
        // No resource is newer on the service; every upload is taken.
        service->handler = [](const QuorTest::FakeWebService::Request &r) {
            if (r.path().contains("last-modified"))
                return QuorTest::FakeWebService::Reply(200, "No such file");
            return QuorTest::FakeWebService::Reply(200, "{\"errcode\":\"0\"}");
        };
        QuorTest::setServiceRoot(service->root());
    }

    void cleanupTestCase()
    {
        rigs.clear();
        QuorTest::setServiceRoot(QuorTest::OfflineServiceRoot);
    }

    void init()
    {
        QuorTest::freshManagerState();
        isLogin = true;
    }

    void cleanup()
    {
        DeviceManager::waitHook = nullptr;
        // A row that failed may have left its manager on the shared page.
        for (const auto &rig : qAsConst(rigs))
            rig->clear();
        isLogin = false;
        isSuspended = false;
        QuorTest::endManagerTest();
    }

    void leaveAtEveryWait_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("operation");
        const QList<QPair<int, QList<int>>> models = {{K, {4, 10}}, {M, {6, 1}}, {H, {11}}};
        const char *kindNames[] = {"", "keyboard", "mouse", "headset"};
        for (const auto &[kind, list] : models) {
            for (int model : list) {
                const QString device = QStringLiteral("%1 %2").arg(kindNames[kind]).arg(model);
                for (const char *page : {"take-over", "first profile"})
                    QTest::newRow(qPrintable(device + ", " + page)) << kind << model << QString(page);
                for (const Case &c : cases()) {
                    if (c.kinds.contains(kind) && (c.litModel == 0 || c.litModel == model))
                        QTest::newRow(qPrintable(device + ", " + c.name)) << kind << model << QString(c.name);
                }
            }
        }
    }

    void leaveAtEveryWait()
    {
        QFETCH(int, kind);
        QFETCH(int, model);
        QFETCH(QString, operation);
        DevicePtr sim;
        const bool firstProfile = operation == QLatin1String("first profile");
        const Device device = plugged(sim, kind, model, 0x0140, !firstProfile);
        Rig &rig = sharedRig(kind);

        // The operation from its start, with the device taken over first
        // unless taking it over is the operation.
        std::function<void()> run;
        bool rich = false;
        if (operation == QLatin1String("take-over")) {
            run = [&] {
                Device d = device;
                rig.update(d);
            };
        } else if (firstProfile) {
            run = [&] { rig.show(device.name); };
        } else {
            const QList<Case> all = cases();
            const auto found = std::find_if(all.cbegin(), all.cend(),
                                            [&](const Case &c) { return operation == QLatin1String(c.name); });
            QVERIFY(found != all.cend());
            const Operation op = found->operation;
            rich = found->litModel != 0;
            // With what the operation posts for later (the keyboard's refresh).
            run = [&rig, op] {
                op(rig.current());
                QTest::qWait(1);
            };
        }
        const auto prepare = [&] {
            macroList.clear();
            QVERIFY(firstProfile ? QFile::remove(settingsFile(device.name)) || !QFile::exists(settingsFile(device.name))
                                 : SettingsTest::writeTwoProfiles(device, hostMode(device.type, device.model)));
            if (operation == QLatin1String("take-over"))
                return;
            Device d = device;
            rig.update(d);
            if (firstProfile)
                return;
            rig.show(device.name);
            DeviceManager *m = rig.current();
            QVERIFY(m);
            settle(m, sim);
            if (rich) {
                for (DeviceConfig &c : m->device.configs)
                    richen(c);
                richen(m->currentConfig);
            }
        };

        // How many waits the operation enters when the device stays.
        Leave counted;
        int waits = 0;
        prepare();
        leaveAtWait(rig, device, sim, kind, 0, waits, counted);
        run();
        DeviceManager::waitHook = nullptr;
        if (operation == QLatin1String("take-over") && waits == 0) {
            // Taking a device over waits only for the device's own pacing:
            // its resources are synced in the background, and letting it go
            // ends those jobs at once.
            QVERIFY(ResourceQueue::instance()->pending() > 0);
            letGo(rig, device);
            QCOMPARE(ResourceQueue::instance()->pending(), 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return;
        }
        if (waits == 0) {
            // Its only wait was the upload, which nobody waits for any more:
            // there is nowhere for the device to leave at.
            letGo(rig, device);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return;
        }
        QVERIFY2(waits > 0, "the operation never waits");
        const int total = waits;
        letGo(rig, device);

        // The device leaves at each of them in turn; pacing loops may wait
        // less often on another run, which ends the round.
        for (int at = 1; at <= total + 2; ++at) {
            prepare();
            Leave leave;
            leaveAtWait(rig, device, sim, kind, at, waits, leave);
            run();
            DeviceManager::waitHook = nullptr;
            if (!leave.reached) {
                QVERIFY2(at > 1, "the first wait was not reached again");
                letGo(rig, device);
                break;
            }
            QVERIFY(waitFor([&] { return leave.happened; }));
            QVERIFY2(leave.released, "the manager went before its device");
            checkLeft(rig, device, sim, leave);
            if (QTest::currentTestFailed()) {
                qWarning().noquote() << "left at wait" << at << "of" << total;
                return;
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The keyboard shown loses its place while its first profile is written:
    // it is unplugged, or the user chooses another. The page then shows the
    // other keyboard, and a key saved there reaches only its file and tables.
    void firstProfileWriteLosesTheKeyboard_data()
    {
        QTest::addColumn<bool>("unplugged");
        QTest::newRow("unplugged") << true;
        QTest::newRow("another chosen") << false;
    }

    void firstProfileWriteLosesTheKeyboard()
    {
        QFETCH(bool, unplugged);
        DevicePtr simA;
        DevicePtr simB;
        const Device a = plugged(simA, K, 3, 0x0140, false);
        Device b = plugged(simB, K, 3, 0x0150);
        QVERIFY(writeLayout(a, 8));   // keys 0 to 7; the other keyboard has 0 to 3
        PageKeyboard page;
        page.resize(1280, 564);
        page.show();
        QList<Device> devices{a, b};
        page.setDeviceList(devices);
        QCOMPARE(page.managers().size(), 2);

        bool moved = false;
        QPointer<DataThread> workerA;
        DeviceManager::waitHook = [&](DeviceManager *m) {
            if (moved || m->servedName() != a.name)
                return;
            moved = true;
            workerA = m->currentWorker();
            if (unplugged) {
                Device gone = a;
                gone.opened = false;
                page.updateDevice(gone);
            } else {
                page.setCurrentDevice(b.name);
            }
        };
        page.setCurrentDevice(a.name);
        DeviceManager::waitHook = nullptr;
        QVERIFY(moved);

        QCOMPARE(page.currentDevice(), b.name);
        QCOMPARE(part<QLabel>(&page, "labDeviceName")->text(), b.title);
        auto *picture = part<DeviceKeyboard>(&page, "device");
        QCOMPARE(picture->buttons().size(), 4);
        DKManager *shown = page.managers().last();
        QCOMPARE(shown->device.name, b.name);
        // What either keyboard was sent so far has arrived: the one let go
        // once its worker ended, the others once their queues went out.
        const auto settled = [&](const Device &d, const DevicePtr &sim) {
            for (DKManager *m : page.managers()) {
                if (m->servedName() == d.name)
                    return QuorTest::settledReports(*m, sim);
            }
            return QuorTest::describedReports(sim);
        };
        if (unplugged)
            QVERIFY(waitFor([&] { return workerA.isNull(); }));
        settled(a, simA);
        settled(b, simB);
        clearTranscript();

        // Key 3, then Disable and Save, as the user does.
        page.setCurrentTab(QStringLiteral("zdy"));
        for (KeyButton *key : picture->buttons()) {
            if (key->keyBtn().index == 3)
                key->click();
        }
        auto *rows = part<QListView>(&page, "listViewZdy");
        const QModelIndex disable = rows->model()->index(8, 0);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(disable).center());
        part<QPushButton>(&page, "btnKeySave")->click();

        QCOMPARE(storedKeyIndexes(b.name), QStringList{"3"});
        QVERIFY(storedKeyIndexes(a.name).isEmpty());
        QVERIFY(!QuorTest::settledReports(*shown, simB).filter("F 02 01").isEmpty());
        QVERIFY(settled(a, simA).filter("F 02 01").isEmpty());
    }

    // The page takes a plugged keyboard over again, as every login does: the
    // released manager's worker still sends its leave reports, and the new
    // manager's worker sends nothing until it has ended, so the keyboard gets
    // all of the leave reports first and then everything a first take-over
    // sends (the model-10 on-board write among it, which completes).
    void retakeWaitsForTheOldWorker_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("writes");   // an on-board write at take-over
        QTest::newRow("model 3, lit") << 3 << 0x0140 << false;
        QTest::newRow("model 10, on-board write") << 10 << 0x0110 << true;
    }

    void retakeWaitsForTheOldWorker()
    {
        QFETCH(int, model);
        QFETCH(int, pid);
        QFETCH(bool, writes);
        const DevicePtr sim = onboardDevice(false, quint16(pid));
        QuorTest::acknowledgeColourTables(sim);
        const Device device = QuorTest::titledDevice(sim, K, model, 400, 60);
        QVERIFY(writeLayout(device, 4) && SettingsTest::writeTwoProfiles(device, 0));
        PageKeyboard page;
        QList<Device> devices{device};
        const auto takeOver = [&]() -> QStringList {
            clearTranscript();
            page.setDeviceList(devices);
            if (page.managers().size() != 1)
                return {QStringLiteral("managers: %1").arg(page.managers().size())};
            return takenOver(*page.managers().first(), sim, writes);
        };
        const QStringList first = takeOver();
        QVERIFY(!first.isEmpty());
        QPointer<DataThread> oldWorker = page.managers().first()->currentWorker();
        QVERIFY(oldWorker);

        const QStringList again = takeOver();
        QVERIFY(waitFor([&] { return oldWorker.isNull(); }));
        // The new take-over's order depends on when the acknowledgements
        // come: it is compared as a whole, not report by report.
        const QStringList leaves = leaveReports(K);
        QStringList before = first;
        QStringList after = again.mid(leaves.size());
        before.sort();
        after.sort();
        QVERIFY2(again.mid(0, leaves.size()) == leaves, qPrintable(again.mid(0, 12).join('\n')));
        QVERIFY2(after == before, qPrintable(QStringLiteral("%1 reports, then %2").arg(first.size()).arg(after.size())));
        page.setDeviceList(QList<Device>());
    }

    // The keyboard refuses an on-board write and goes while the message is
    // open, its manager deleted before the message is answered or only let
    // go: closing the message runs nothing of the manager (the write queued
    // behind the refused one included), and the keyboard gets nothing after
    // its leave reports.
    void failureMessageOutlivesTheKeyboard_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted") << true;
        QTest::newRow("let go") << false;
    }

    void failureMessageOutlivesTheKeyboard()
    {
        QFETCH(bool, deleted);
        const DevicePtr sim = onboardDevice(false, 0x0110);
        QuorTest::acknowledgeColourTables(sim);
        const Device device = QuorTest::titledDevice(sim, K, 10, 400, 60);
        QVERIFY(writeLayout(device, 4) && SettingsTest::writeTwoProfiles(device, hostMode(device.type, device.model)));
        Rig &rig = sharedRig(K);
        auto *m = static_cast<DKManager *>(showDevice(rig, device, sim));
        QVERIFY(m);
        takenOver(*m, sim, true);
        // Refused at its start; the write of slot 2 waits behind it.
        sim->modelAs<OnboardModel>().setScript(OnboardScript{11, 0, -1});
        isLogin = false;
        m->writeAllSlots();
        m->setMrConfig(2, 1);
        QPointer<DeviceManager> manager(m);
        QPointer<DataThread> worker;
        int sentAtLeave = 0;
        QuorTest::MessageAnswerer answerer(QMessageBox::Yes);
        answerer.whileShown = [&] {
            worker = manager->currentWorker();
            Device gone = device;
            gone.opened = false;
            rig.update(gone);
            if (deleted)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(manager.isNull(), deleted);
            sentAtLeave = sim->transcript().size();
        };
        QTRY_COMPARE(answerer.seen, QStringList{"Title: " + languageText("checkFail")});
        QTRY_VERIFY(manager.isNull());
        // The keyboard gets nothing more once the worker has ended.
        QTRY_VERIFY(worker.isNull());
        const QStringList after = QuorTest::describedReports(sim).mid(sentAtLeave);
        QVERIFY2(after.filter("O 00 03 05 80").isEmpty(), qPrintable(after.join('\n')));
        QVERIFY(rig.managed().isEmpty());
    }
};

QUOR_TEST_MAIN(TestDeviceLeave)
#include "tst_deviceleave.moc"
