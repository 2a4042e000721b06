// The main window's picture of the hardware, with the fixture catalogue and
// simulated devices: the load at start, arrivals, removals and the order in
// which a removal stops workers and closes handles, dongle pairing, suspend
// and resume, and the catalogue reload.

#include "quortest.h"

#include "core/catalogue.h"

#include "cataloguetest.h"
#include "homerows.h"
#include "logcapture.h"
#include "simtest.h"

#include "core/handlemap.h"
#include "core/product.h"
#include "core/quorbroadcast.h"
#include "window/mainwindow.h"
#include "page/home/pagehome.h"
#include "platform/devicemonitor.h"
#include "platform/powermonitor.h"
#include "page/handset/pagehandset.h"
#include "page/keyboard/pagekeyboard.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "page/mouse/pagemouse.h"
#include "thread/datathread.h"
#include "thread/readthread2.h"

#include "simhid.h"
#include "simmodels.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace SimHid;
using QuorTest::arrive;
using QuorTest::handlesOf;
using QuorTest::isOpen;
using QuorTest::known;
using QuorTest::leave;

namespace {

template<class Page = PageHandset>
Page *page(MainWindow &w, const char *name)
{
    return w.findChild<Page *>(name);
}

PageMouse *mousePage(MainWindow &w)
{
    return w.findChild<PageMouse *>("pageMouse");
}

bool closed(const HidHandles &h)
{
    return handleInfo(h.first).closed && handleInfo(h.second).closed;
}

bool open(const HidHandles &h)
{
    const auto alive = [](hid_device *handle) { return handle && !handleInfo(handle).closed; };
    return alive(h.first) || alive(h.second);
}

// Reports of `device` whose bytes begin with the hex `prefix`.
int received(const DevicePtr &device, const QString &prefix)
{
    const QByteArray start = bytes(prefix, prefix.count(' ') + 1);
    int n = 0;
    for (const Record &r : device->transcript())
        n += r.bytes.startsWith(start) ? 1 : 0;
    return n;
}

// The workers a device's manager runs on its handles.
struct Workers
{
    std::unique_ptr<DataThread> data = std::make_unique<DataThread>();
    std::unique_ptr<ReadThread2> read;

    Workers(const QString &name, bool reader)
    {
        data->setPath(name);
        data->start();
        if (reader) {
            read = std::make_unique<ReadThread2>();
            read->setReadTimeout(20);
            read->setPath(name);
            read->start();
        }
    }
    bool stopped() const { return data->state() == 0 && (!read || read->isFinished()); }
};

// While it lives, notes when the message `text` is first logged, by `clock`;
// every message goes on to the handler installed before.
class FirstLogAt
{
public:
    std::atomic<qint64> at{-1};   // messages come from every thread

    FirstLogAt(const QString &text, const QElapsedTimer &clock)
        : m_text(text)
        , m_clock(clock)
    {
        QMutexLocker locker(&lock);
        active = this;
        m_previous = qInstallMessageHandler(&FirstLogAt::handler);
    }
    ~FirstLogAt()
    {
        QMutexLocker locker(&lock);
        qInstallMessageHandler(m_previous);
        active = nullptr;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // A worker may log while the test lets this go.
        QMutexLocker locker(&lock);
        if (active && active->at < 0 && message == active->m_text)
            active->at = active->m_clock.elapsed();
        if (active && active->m_previous)
            active->m_previous(type, context, message);
    }

    static inline QMutex lock;
    static inline FirstLogAt *active = nullptr;
    QString m_text;
    const QElapsedTimer &m_clock;
    QtMessageHandler m_previous = nullptr;
};

// The steps of a removal as they happen: each device-out post (seen after the
// workers' own handlers have run) and each change of a page's device count.
class Steps : public QObject
{
public:
    QStringList list;
    QMap<QString, const Workers *> workers;

    Steps()
    {
        QuorBroadcast::instance()->subscribe(CUSTOM_EVENT_DEVICE_OUT, this, [this](QVariant value) {
            const QString name = value.toString();
            const Workers *w = workers.value(name);
            list << QStringLiteral("out %1: workers %2, handles %3")
                        .arg(name, !w ? "none" : w->stopped() ? "stopped" : "running",
                             open(handlesOf(name)) ? "open" : "closed");
        });
    }
    template<class Page>
    void watch(Page *page, const QString &label)
    {
        connect(page, &Page::device_count_changed, this,
                [this, label](int count) { list << QStringLiteral("%1 %2").arg(label).arg(count); });
    }
};

} // namespace

class TestHotPlug : public QuorTest::SimWindowTest
{
    Q_OBJECT

    Dongle &record(int index) { return *window->knownDongles().at(index); }

    QStringList homeRows(MainWindow &w) { return QuorTest::homeRows(w.findChild<PageHome *>("pageHome")); }

    // What the dongle's manager learns from the dongle about its paired device.
    void pairedThrough(Dongle &d, const QString &pid, bool connected)
    {
        d.device.vid = Product::VendorId;
        d.device.pid = pid;
        d.device.viaDongle = connected;
    }

private slots:
    void init()
    {
        reset();
        handleMap.clear();
        isSuspended = false;
        QVERIFY(QuorTest::installCatalogue());
    }

    void cleanup()
    {
        window.reset();
        isSuspended = false;
        QuorTest::closeAndCheckHandles();
    }

    void startOpensAndQueriesWhatIsPlugged()
    {
        const DevicePtr q140 = keyboard(0x0140, ProductInfo{1, 0x05, 1});
        const DevicePtr k10 = keyboard(0x0110);
        const DevicePtr h1 = headset(0x0301);
        const DevicePtr m1 = mouse(0x0201);
        const DevicePtr d1 = dongle(0x0D01, DongleVersion{2, 0x10, 5});
        for (const DevicePtr &d : {q140, k10, h1, m1, d1})
            plug(d);
        QuorTest::LogCapture log;
        MainWindow &w = start();

        QCOMPARE(QuorTest::names(w.knownDevices()), QStringList({"kestro-q140", "kestro-q150", "kestro-k10", "kestro-h1",
                                                       "kestro-m1", "kestro-m2", "kestro-m6", "kestro-m10"}));
        QStringList opened;
        for (const Device &d : w.knownDevices())
            opened << (d.opened ? "on" : "off");
        QCOMPARE(opened, QStringList({"on", "off", "on", "on", "on", "off", "off", "off"}));
        QCOMPARE(known(w, "kestro-q140")->version, QStringLiteral("1.05"));
        QCOMPARE(known(w, "kestro-q140")->firmwareKind, 1);

        QCOMPARE(w.knownDongles().size(), 2);
        QCOMPARE(record(0).name, QStringLiteral("kestro-d1"));
        QVERIFY(record(0).opened);
        QCOMPARE(record(0).version, QStringLiteral("2.10"));
        QVERIFY(!record(1).opened);

        // Model 10 by its interface only; model 11 like any device at a load.
        QVERIFY(handlesOf("kestro-q140").first && handlesOf("kestro-q140").second);
        QVERIFY(!handlesOf("kestro-k10").first && handlesOf("kestro-k10").second);
        QVERIFY(handlesOf("kestro-h1").first && handlesOf("kestro-h1").second);

        for (const DevicePtr &d : {q140, k10, h1, m1})
            QCOMPARE(received(d, "00 03 03 8F"), 1);
        QCOMPARE(received(d1, "00 03 03 91"), 1);

        // The driver check, on Linux with no versions to compare.
        for (const char *checked : {"kestro-q140", "kestro-h1", "kestro-m1", "kestro-d1"})
            QCOMPARE(log.count(QStringLiteral("compareVersion \"%1\" \"\" \"\"").arg(checked)), 1);
        QCOMPARE(log.count("compareVersion \"kestro-k10\" \"\" \"\""), 0);

        // Connected products first on the home page.
        QCOMPARE(homeRows(w), QStringList({"kestro-q140 on", "kestro-k10 on", "kestro-h1 on", "kestro-m1 on",
                                           "kestro-q150 off", "kestro-m2 off", "kestro-m6 off", "kestro-m10 off"}));
        QCOMPARE(QuorTest::names(page<PageKeyboard>(w, "pageKeyboard")->deviceList()), QStringList({"kestro-q140", "kestro-k10"}));
        QCOMPARE(QuorTest::names(mousePage(w)->deviceList()), QStringList({"kestro-m1"}));
        QCOMPARE(QuorTest::names(page(w, "pageHandset")->deviceList()), QStringList({"kestro-h1"}));
    }

    // A burst of notifications for one plug-in is handled once, when it is over.
    void arrivalsSettleIntoOneHandling()
    {
        MainWindow &w = start();
        w.arrivalSettleMs = 200;
        const DevicePtr m1 = mouse(0x0201);
        plug(m1);
        QuorTest::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        // The handling starts with its log line; on a busy machine opening
        // the device may then take a while.
        FirstLogAt handledAt("devInTimerOut", clock);
        bool handled = false;
        connect(mousePage(w), &PageMouse::device_count_changed, this, [&] { handled = true; });
        // The gaps pass without serving events, so that on a busy machine a
        // long gap cannot let the settle time run out inside the burst.
        // Taken before each arrival: its settle timer starts after this.
        qint64 lastAt = 0;
        for (int i = 0; i < 5; ++i) {
            if (i)
                QThread::msleep(40);
            lastAt = clock.elapsed();
            arrive(w, "0201");
        }
        // Handled no later than it has to be: before a timer started with the
        // last arrival and a little longer than the settle time fires. Both
        // wait for the same event loop, however busy the machine.
        QTimer reference;
        reference.setSingleShot(true);
        reference.setTimerType(Qt::PreciseTimer);
        qint64 referenceAt = -1;
        connect(&reference, &QTimer::timeout, this, [&] { referenceAt = clock.elapsed(); });
        reference.start(w.arrivalSettleMs + 50);
        QTRY_VERIFY(handled && referenceAt >= 0);
        QVERIFY2(handledAt.at - lastAt >= 190, qPrintable(QString::number(handledAt.at - lastAt)));
        QVERIFY2(handledAt.at < referenceAt, qPrintable(QStringLiteral("%1 %2").arg(handledAt.at).arg(referenceAt)));
        QTest::qWait(400);
        QCOMPARE(log.count("devInTimerOut"), 1);
        QCOMPARE(received(m1, "00 03 03 8F"), 1);
        QVERIFY(isOpen(w, "kestro-m1"));
        QCOMPARE(QuorTest::names(mousePage(w)->deviceList()), QStringList({"kestro-m1"}));
        QCOMPARE(homeRows(w).value(0), QStringLiteral("kestro-m1 on"));
    }

    // Unlike the load at start, an arrival opens model 11 through its
    // interface (4 for a headset) only.
    void arrivalOpensModel11ByItsInterface()
    {
        MainWindow &w = start();
        const DevicePtr h1 = headset(0x0301);
        plug(h1);
        QuorTest::LogCapture log;
        arrive(w, "0301");
        QTRY_VERIFY(isOpen(w, "kestro-h1"));
        QVERIFY(!handlesOf("kestro-h1").first);
        QCOMPARE(handleInfo(handlesOf("kestro-h1").second).interfaceNumber, 4);
        QCOMPARE(log.count("compareVersion \"kestro-h1\" \"\" \"\""), 1);
        QCOMPARE(received(h1, "00 03 03 8F"), 1);
        QCOMPARE(QuorTest::names(page(w, "pageHandset")->deviceList()), QStringList({"kestro-h1"}));
    }

    void otherArrivals_data()
    {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bootloader") << Product::BootloaderPid << true << "initBootHandle: no bootloader to open";
        QTest::newRow("not in the catalogue") << "9999" << false << "";
        QTest::newRow("already open") << "0140" << true << "";
    }

    void otherArrivals()
    {
        QFETCH(QString, pid);
        QFETCH(bool, handled);
        QFETCH(QString, expected);
        const DevicePtr q140 = keyboard(0x0140);
        plug(q140);
        MainWindow &w = start();
        QuorTest::LogCapture log;
        arrive(w, pid);
        // A stalled machine may end a wait before the settle timer's slot
        // ran: a handling is waited for, its absence only after a wait.
        if (handled)
            QTRY_COMPARE(log.count("devInTimerOut"), 1);
        QTest::qWait(3 * w.arrivalSettleMs);
        QCOMPARE(log.count("devInTimerOut"), handled ? 1 : 0);
        if (!expected.isEmpty())
            QCOMPARE(log.count(expected), 1);
        // Nothing was opened or asked again.
        QCOMPARE(received(q140, "00 03 03 8F"), 1);
        QCOMPARE(log.count("PageKeyboard updateDevice kestro-q140 true"), 0);
    }

    void removalOrder_data()
    {
        QTest::addColumn<int>("edition2");
        QTest::addColumn<QString>("name");
        QTest::newRow("keyboard") << 0 << "kestro-q140";
        QTest::newRow("Halvet edition") << 3 << "kestro-q140-halvet";
    }

    // The workers stop inside the device-out post, the handles are still
    // open then and closed after it; the pages hear of it last.
    void removalOrder()
    {
        QFETCH(int, edition2);
        QFETCH(QString, name);
        ProductInfo info;
        info.edition2 = edition2;
        const DevicePtr q140 = keyboard(0x0140, info);
        plug(q140);
        MainWindow &w = start();
        QVERIFY(isOpen(w, name));
        const HidHandles handles = handlesOf(name);
        Workers workers(name, true);
        Steps steps;
        steps.workers.insert(name, &workers);
        steps.watch(page<PageKeyboard>(w, "pageKeyboard"), "keyboard page");
        QuorTest::LogCapture log;

        unplug(q140);
        leave(w, "0140");

        QCOMPARE(steps.list, QStringList({QStringLiteral("out %1: workers stopped, handles open").arg(name),
                                          "keyboard page 0"}));
        QVERIFY(closed(handles));
        QCOMPARE(log.count("拔出 " + name), 1);
        const Device &d = w.knownDevices().first();
        QVERIFY(!d.opened);
        QCOMPARE(d.name, QStringLiteral("kestro-q140"));
        QCOMPARE(d.title, QStringLiteral("KESTRO Q140"));
        QCOMPARE(d.model, 1);
        for (const QString &entry : {QStringLiteral("kestro-q140"), name}) {
            QVERIFY(handleMap.contains(entry));
            QCOMPARE(handlesOf(entry), HidHandles());
        }
        QVERIFY(homeRows(w).contains("kestro-q140 off"));
    }

    // The paired device goes offline first: its workers stop, then the
    // dongle's own, and only then are the dongle's handles closed.
    void dongleRemovalTakesThePairedDeviceFirst()
    {
        const DevicePtr d1 = pairedDongle(0x0D01, 0x0202);
        plug(d1);
        MainWindow &w = start();
        QTRY_VERIFY(isOpen(w, "kestro-m2"));
        QVERIFY(known(w, "kestro-m2")->viaDongle);
        const HidHandles handles = handlesOf("kestro-d1");
        QCOMPARE(handlesOf("kestro-m2"), handles);
        QCOMPARE(QuorTest::names(mousePage(w)->deviceList()), QStringList({"kestro-m2"}));

        Workers dongleWorker("kestro-d1", false);
        Workers mouseWorkers("kestro-m2", true);
        Steps steps;
        steps.workers.insert("kestro-d1", &dongleWorker);
        steps.workers.insert("kestro-m2", &mouseWorkers);
        steps.watch(mousePage(w), "mouse page");

        unplug(d1);
        leave(w, "0D01");

        QCOMPARE(steps.list, QStringList({"out kestro-m2: workers stopped, handles open", "mouse page 0",
                                          "out kestro-d1: workers stopped, handles open"}));
        QVERIFY(closed(handles));
        QVERIFY(handleMap.contains("kestro-m2"));
        QCOMPARE(handlesOf("kestro-m2"), HidHandles());
        QVERIFY(!handleMap.contains("kestro-d1"));
        QVERIFY(!record(0).opened);
        QVERIFY(record(0).version.isEmpty());
        QVERIFY(record(0).device.pid.isEmpty() && record(0).device.vid.isEmpty());
        QVERIFY(!isOpen(w, "kestro-m2"));
        QVERIFY(!known(w, "kestro-m2")->viaDongle);
    }

    void pairingAndUnpairing()
    {
        plug(dongle(0x0D01));
        MainWindow &w = start();
        Dongle &d1 = record(0);
        pairedThrough(d1, "0202", false);
        d1.device.version = "3.07";
        d1.device.firmwareKind = 4;
        d1.device.edition1 = 1;
        d1.device.layoutVariant = 2;
        const HidHandles handles = handlesOf("kestro-d1");
        QuorTest::LogCapture log;
        QuorBroadcast *bus = QuorBroadcast::instance();

        bus->broadcast(CUSTOM_EVENT_DONGLE_CONNECTED, QVariantList{"0D01", "0202"});
        const Device *m2 = known(w, "kestro-m2");
        QVERIFY(m2->opened && m2->viaDongle);
        QCOMPARE(m2->version, QStringLiteral("3.07"));
        QCOMPARE(m2->firmwareKind, 4);
        QCOMPARE(m2->edition1, 1);
        QCOMPARE(m2->layoutVariant, 2);
        QCOMPARE(d1.device.name, QStringLiteral("kestro-m2"));
        QVERIFY(d1.device.viaDongle);
        QCOMPARE(handlesOf("kestro-m2"), handles);
        QCOMPARE(mousePage(w)->deviceList().size(), 1);
        QVERIFY(mousePage(w)->deviceList().first().viaDongle);
        QCOMPARE(homeRows(w).value(0), QStringLiteral("kestro-m2 on"));
        QVERIFY(log.inOrder({"====================== kestro-d1", "--------------- 0202 0202"}));

        // A device the dongle is not paired with stays as it is.
        bus->broadcast(CUSTOM_EVENT_DONGLE_CONNECTED, QVariantList{"0D01", "0201"});
        QVERIFY(!isOpen(w, "kestro-m1"));
        QCOMPARE(log.count("--------------- 0202 0201"), 1);

        bus->broadcast(CUSTOM_EVENT_DONGLE_NOTCONNECTED, QVariantList{"0202"});
        QVERIFY(!isOpen(w, "kestro-m2"));
        QVERIFY(mousePage(w)->deviceList().isEmpty());
        QCOMPARE(handlesOf("kestro-m2"), HidHandles());
        QCOMPARE(handlesOf("kestro-d1"), handles);
        QVERIFY(open(handles));
        QVERIFY(d1.opened);
        QVERIFY(!d1.device.viaDongle);
    }

    // The device leaves inside each wait of its take-over: plugged in (a
    // keyboard), or paired through a dongle that is pulled (the mouse behind
    // it). Afterwards the window, the home page and the device page list it
    // as gone and no manager serves it; plugged in again, it gets exactly one
    // manager, which serves it.
    void leavesInsideItsTakeOver_data()
    {
        QTest::addColumn<bool>("throughDongle");
        QTest::newRow("keyboard") << false;
        QTest::newRow("dongle with its paired mouse") << true;
    }

    void leavesInsideItsTakeOver()
    {
        QFETCH(bool, throughDongle);
        // The model-10 keyboard paces its lighting zones at its take-over.
        const DevicePtr device = throughDongle ? pairedDongle(0x0D01, 0x0202) : onboardDevice(false, 0x0110);
        const QString pid = throughDongle ? "0D01" : "0110";
        const QString name = throughDongle ? "kestro-m2" : "kestro-k10";
        MainWindow &w = start();
        const auto served = [&] {
            int n = 0;
            if (throughDongle) {
                for (const DMManager *m : mousePage(w)->managers())
                    n += m->servedName() == name ? 1 : 0;
            } else {
                for (const DKManager *m : page<PageKeyboard>(w, "pageKeyboard")->managers())
                    n += m->servedName() == name ? 1 : 0;
            }
            return n;
        };
        const auto listed = [&] {
            const QList<Device> list = throughDongle ? mousePage(w)->deviceList()
                                                     : page<PageKeyboard>(w, "pageKeyboard")->deviceList();
            return std::any_of(list.cbegin(), list.cend(), [&](const Device &d) { return d.name == name; });
        };
        // Plugged in, with the device leaving at its manager's wait `at`
        // (never at 0); the waits its manager entered.
        const auto plugIn = [&](int at) {
            int waits = 0;
            DeviceManager::waitHook = [&](DeviceManager *m) {
                if (m->servedName() != name || ++waits != at)
                    return;
                QTimer::singleShot(0, &w, [&] {
                    unplug(device);
                    leave(w, pid);
                });
            };
            plug(device);
            arrive(w, pid);
            // Until it left, or its take-over is over: the waits are nested
            // in the take-over, so once a manager serves it here, between
            // events, the take-over has returned from all of them.
            if (!QTest::qWaitFor([&] { return !device->isPlugged() || served() > 0; }, 20000))
                qWarning("the device neither left nor was served");
            DeviceManager::waitHook = nullptr;
            return waits;
        };
        const auto checkServedOnce = [&] {
            QTRY_COMPARE_WITH_TIMEOUT(served(), 1, 10000);
            QTRY_VERIFY(isOpen(w, name));
            QVERIFY(listed());
            QTRY_VERIFY(homeRows(w).contains(name + " on"));
            clearTranscript();
            QTRY_VERIFY_WITH_TIMEOUT(!device->transcript().isEmpty(), 10000);
            QCOMPARE(served(), 1);
        };
        const auto unplugNow = [&] {
            unplug(device);
            leave(w, pid);
            QTRY_COMPARE(served(), 0);
        };

        const int total = plugIn(0);
        QVERIFY2(total > 0, "the take-over never waits");
        checkServedOnce();
        unplugNow();
        for (int at = 1; at <= total + 1; ++at) {
            plugIn(at);
            if (device->isPlugged()) {
                // Fewer waits this time: every one was left at.
                QVERIFY2(at > 1, "the first wait was not reached again");
                unplugNow();
                break;
            }
            QTRY_COMPARE(served(), 0);
            QVERIFY2(!isOpen(w, name), qPrintable(QStringLiteral("still open after leaving at wait %1").arg(at)));
            QVERIFY(!listed());
            QVERIFY(!homeRows(w).contains(name + " on"));
            // Plugged in again as it is: one manager serves it.
            plug(device);
            arrive(w, pid);
            checkServedOnce();
            if (QTest::currentTestFailed()) {
                qWarning().noquote() << "left at wait" << at << "of" << total;
                return;
            }
            unplugNow();
        }
    }

    // While the device is on its cable the dongle's report neither unpairs nor
    // pairs it; the pairing completes once the cable is pulled.
    void pairingWaitsWhileOnTheCable()
    {
        const DevicePtr cable = mouse(0x0202);
        plug(cable);
        ProductInfo pairedWithTheMouse;
        pairedWithTheMouse.pairedPid = 0x0202;
        plug(dongle(0x0D01, DongleVersion{}, pairedWithTheMouse));
        MainWindow &w = start();
        Dongle &d1 = record(0);
        pairedThrough(d1, "0202", true);
        const HidHandles own = handlesOf("kestro-m2");
        QuorBroadcast *bus = QuorBroadcast::instance();

        bus->broadcast(CUSTOM_EVENT_DONGLE_NOTCONNECTED, QVariantList{"0202"});
        QVERIFY(isOpen(w, "kestro-m2"));
        QVERIFY(!d1.device.viaDongle);
        QCOMPARE(handlesOf("kestro-m2"), own);

        bus->broadcast(CUSTOM_EVENT_DONGLE_CONNECTED, QVariantList{"0D01", "0202"});
        QTest::qWait(4 * w.pairingRecheckMs);
        QVERIFY(!known(w, "kestro-m2")->viaDongle);
        QCOMPARE(handlesOf("kestro-m2"), own);

        unplug(cable);
        leave(w, "0202");
        QVERIFY(closed(own));
        QTRY_VERIFY(known(w, "kestro-m2")->viaDongle);
        QVERIFY(isOpen(w, "kestro-m2"));
        QCOMPARE(handlesOf("kestro-m2"), handlesOf("kestro-d1"));
    }

    // Handles belong to the one that opened them: a dongle leaving does not
    // take a device off its own cable, and a device leaving does not close
    // the dongle's handles it was using.
    void handlesStayWithTheirOwner()
    {
        const DevicePtr cable = mouse(0x0202);
        const DevicePtr d1 = dongle(0x0D01);
        plug(cable);
        plug(d1);
        MainWindow &w = start();
        pairedThrough(record(0), "0202", false);
        const HidHandles own = handlesOf("kestro-m2");
        unplug(d1);
        leave(w, "0D01");
        QVERIFY(isOpen(w, "kestro-m2"));
        QCOMPARE(handlesOf("kestro-m2"), own);
        QVERIFY(open(own));

        // Now the other way round: online through the dongle, then a removal
        // of its product id.
        unplug(cable);
        leave(w, "0202");
        plug(d1);
        arrive(w, "0D01");
        QTRY_VERIFY(record(0).opened);
        pairedThrough(record(0), "0202", false);
        QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_DONGLE_CONNECTED, QVariantList{"0D01", "0202"});
        QVERIFY(known(w, "kestro-m2")->viaDongle);
        const HidHandles dongleHandles = handlesOf("kestro-d1");
        leave(w, "0202");
        QVERIFY(!isOpen(w, "kestro-m2"));
        QVERIFY(record(0).opened);
        QCOMPARE(handlesOf("kestro-d1"), dongleHandles);
        QVERIFY(open(dongleHandles));
    }

    // Its cable is plugged while the device works through its dongle: the
    // arrival waits, then finds the device open and changes nothing.
    void arrivalOfADeviceOnlineThroughItsDongle()
    {
        const DevicePtr d1 = pairedDongle(0x0D01, 0x0202);
        plug(d1);
        MainWindow &w = start();
        QTRY_VERIFY(isOpen(w, "kestro-m2"));
        const DevicePtr cable = mouse(0x0202);
        plug(cable);
        QuorTest::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        arrive(w, "0202");
        QVERIFY(clock.elapsed() >= 90);
        QTRY_COMPARE(log.count("devInTimerOut"), 1);
        QVERIFY(known(w, "kestro-m2")->viaDongle);
        QCOMPARE(handlesOf("kestro-m2"), handlesOf("kestro-d1"));
        QVERIFY(cable->transcript().isEmpty());
        QCOMPARE(log.count("PageMouse updateDevice kestro-m2 true"), 0);
    }

    void dongleArrival()
    {
        plug(dongle(0x0D01));
        MainWindow &w = start();
        const QList<Device> before = w.knownDevices();
        const DevicePtr d2 = dongle(0x0D02, DongleVersion{1, 0x02, 5});
        plug(d2);
        QuorTest::LogCapture log;
        arrive(w, "0D02");
        QTRY_COMPARE(log.count("devInTimerOut"), 1);
        QVERIFY(record(1).opened);
        QCOMPARE(record(1).version, QStringLiteral("1.02"));
        // Version query, the manager's information query, then its polls.
        QCOMPARE(received(d2, "00 03 03 91"), 1);
        QCOMPARE(received(d2, "00 03 03 8F"), 1);
        QTRY_VERIFY(received(d2, "00 03 07 E3") >= 1);
        QCOMPARE(d2->transcript().first().bytes, bytes("00 03 03 91"));
        QCOMPARE(QuorTest::names(w.knownDevices()), QuorTest::names(before));
        for (const Device &d : w.knownDevices())
            QVERIFY(!d.opened);

        // Arriving again while still open: the old handles are let go first.
        const HidHandles old = handlesOf("kestro-d1");
        arrive(w, "0D01");
        QTRY_COMPARE(log.count("devInTimerOut"), 2);
        QVERIFY(record(0).opened);
        QVERIFY(closed(old));
        QVERIFY(open(handlesOf("kestro-d1")));
    }

    void notificationsWhileSuspendedAreIgnored()
    {
        const DevicePtr q140 = keyboard(0x0140);
        plug(q140);
        MainWindow &w = start();
        auto *power = w.findChild<PowerMonitor *>();
        QuorTest::LogCapture log;

        power->prepareForSleep(true);
        QVERIFY(isSuspended);
        QCOMPARE(log.count("--------- true"), 1);
        unplug(q140);
        leave(w, "0140");
        plug(mouse(0x0201));
        arrive(w, "0201");
        QTest::qWait(3 * w.arrivalSettleMs);
        QVERIFY(isOpen(w, "kestro-q140"));
        QVERIFY(!isOpen(w, "kestro-m1"));
        QCOMPARE(log.count("devInTimerOut"), 0);

        power->prepareForSleep(false);
        QVERIFY(!isSuspended);
        QVERIFY(log.inOrder({"--------- false", "PageKeyboard restoreLighting"}));
        QTest::qWait(3 * w.arrivalSettleMs);
        QVERIFY(isOpen(w, "kestro-q140"));
        QVERIFY(!isOpen(w, "kestro-m1"));

        // Another vendor's device with the same product id is not ours.
        leave(w, "0140", "1234");
        QVERIFY(isOpen(w, "kestro-q140"));
    }

    // Each new catalogue reloads the lists ten seconds (here: at once) after
    // it was unpacked; open products are released before they are opened again.
    void catalogueReloadReleasesBeforeReopening()
    {
        plug(keyboard(0x0140));
        MainWindow &w = start();
        const HidHandles old = handlesOf("kestro-q140");
        Workers workers("kestro-q140", true);
        Steps steps;
        steps.workers.insert("kestro-q140", &workers);
        QuorTest::LogCapture log;

        QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_TML);
        QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_TML);
        QTRY_COMPARE(log.count("deviceTimerOut 刷新设备列表"), 2);

        QCOMPARE(steps.list.value(0), QStringLiteral("out kestro-q140: workers stopped, handles open"));
        QVERIFY(closed(old));
        QVERIFY(open(handlesOf("kestro-q140")));
        QVERIFY(isOpen(w, "kestro-q140"));
        QCOMPARE(homeRows(w).size(), 8);
        QCOMPARE(homeRows(w).value(0), QStringLiteral("kestro-q140 on"));
        QVERIFY(log.inOrder({"deviceTimerOut 刷新设备列表", "PageKeyboard setDeviceList 8",
                             "PageMouse setDeviceList 8", "PageHandset setDeviceList 8",
                             "PageLumera setDeviceList 8"}));
        QCOMPARE(QuorTest::names(page<PageKeyboard>(w, "pageKeyboard")->deviceList()), QStringList({"kestro-q140"}));
    }

    // A product listed twice opens once per load, and after it leaves none
    // of its handles stays open.
    void duplicatedRowLeavesNoHandleOpen()
    {
        const QString row = QStringLiteral(
            "<device name='kestro-q140' title='KESTRO Q140' type='1' model='1' vid='3A7E' pid='0140' driver=''/>");
        QVERIFY(QuorTest::writeBase64File(Catalogue::folder() + "/keyboard.tml", "<list>" + row + row + "</list>"));
        const DevicePtr q140 = keyboard(0x0140);
        plug(q140);
        MainWindow &w = start();
        QCOMPARE(openHandleCount(), 2);
        unplug(q140);
        leave(w, "0140");
        QCOMPARE(openHandleCount(), 0);
    }

    // A catalogue load asks the system for its devices once, not per row.
    void catalogueLoadEnumeratesOnce()
    {
        plug(keyboard(0x0140));
        plug(mouse(0x0201));
        MainWindow &w = start();
        QuorTest::LogCapture log;
        const int before = enumerationCount();
        QMetaObject::invokeMethod(&w, "deviceTimerOut");
        QCOMPARE(enumerationCount() - before, 1);
        QVERIFY(isOpen(w, "kestro-q140") && isOpen(w, "kestro-m1"));
    }

    // A catalogue that would crash the parser is refused with a log line;
    // the window comes up with the other catalogues.
    void hostileCatalogueAtStart()
    {
        QVERIFY(QuorTest::writeBase64File(Catalogue::folder() + "/keyboard.tml", QStringLiteral("<a>").repeated(100000)));
        plug(mouse(0x0201));
        QuorTest::LogCapture log;
        MainWindow &w = start();
        QCOMPARE(QuorTest::names(w.knownDevices()), QStringList({"kestro-m1", "kestro-m2", "kestro-m6", "kestro-m10"}));
        QVERIFY(isOpen(w, "kestro-m1"));
        int refused = 0;
        for (const QString &line : log.messages())
            refused += line.contains("nested deeper") && line.contains("keyboard.tml");
        QVERIFY(refused >= 1);
    }
};

QUOR_TEST_MAIN(TestHotPlug)
#include "tst_hotplug.moc"
