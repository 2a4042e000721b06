// The device managers' frame against simulated devices: the status poll per
// kind and model, worker replacement and its limit, the lighting editor's
// gate, the bootloader request, the leave reports of a release, and the bus
// events made of the device's status and key-state replies.

#include "quortest.h"

#include "cataloguetest.h"
#include "logcapture.h"
#include "simtest.h"

#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/quorbroadcast.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "thread/datathread.h"

#include "simhid.h"
#include "simmodels.h"

#include <QPointer>

#include <algorithm>
#include <memory>

using namespace SimHid;

namespace {

// The protected state the tests set or read.
template <typename Manager>
class Open : public Manager
{
public:
    using Manager::restartCount;
    // The slot is called by its name, so a test can run one poll at once instead of waiting for
    // the timer. Renaming onTimerOut still compiles, but then the call finds nothing and the poll
    // tests fail at run time.
    void poll() { QMetaObject::invokeMethod(this, "onTimerOut"); }
    // Sets both write flags at once, and does so after setDevice() in the tests, so that whatever
    // setDevice() left in them is overwritten.
    void setWriteFlags(bool initialPending, bool onboardRunning)
    {
        // Only managers derived from KeyDeviceManager have these two flags. The branch not taken
        // is discarded at compile time, which lets the headset's manager share this class; for it
        // both values are ignored.
        if constexpr (std::is_base_of_v<KeyDeviceManager, Manager>) {
            this->initialWritePending = initialPending;
            this->onboardWriteRunning = onboardRunning;
        } else {
            Q_UNUSED(initialPending)
            Q_UNUSED(onboardRunning)
        }
    }
};

// A kind's manager behind the frame's interface, with the test's access.
struct Subject
{
    // Owns the manager. The three functions below hold a bare pointer to the same object, so they
    // may only be called while this pointer still holds it.
    std::unique_ptr<DeviceManager> manager;
    // A function rather than a number, so each call reads the count as it stands at that moment.
    std::function<int()> restartCount;
    std::function<void()> poll;
    std::function<void(bool, bool)> setWriteFlags;
};

// Wraps one kind's manager so that data-driven tests can treat keyboard, mouse and headset alike.
template <typename Manager>
Subject make()
{
    auto m = std::make_unique<Open<Manager>>();
    // Taken before the move below empties m. Moving the unique_ptr hands over ownership but leaves
    // the object where it is, so the pointer the lambdas capture stays valid.
    Open<Manager> *raw = m.get();
    return {std::move(m), [raw] { return raw->restartCount; }, [raw] { raw->poll(); },
            [raw](bool pending, bool running) { raw->setWriteFlags(pending, running); }};
}

// Picks the manager at run time from a test row. Any type other than keyboard or mouse gets the
// headset's manager.
Subject make(int type)
{
    switch (type) {
    case DeviceType::Keyboard: return make<DKManager>();
    case DeviceType::Mouse: return make<DMManager>();
    default: return make<DHManager>();
    }
}

DevicePtr simulated(int type, unsigned short pid, const ProductStatus &status = {})
{
    const DevicePtr d = type == DeviceType::Keyboard ? keyboard(pid) : type == DeviceType::Mouse ? mouse(pid) : headset(pid);
    // The status is in place before the device is plugged, so even the first status reply a
    // manager gets carries the test's values.
    d->modelAs<ProductModel>().status.set(status);
    return d;
}

// A plugged and opened device record of that kind and model.
Device plugged(const DevicePtr &sim, int type, int model)
{
    plug(sim);
    Device d;
    // Four hex digits padded with zeros: product id 0x0140 gives "dev-0140". Bus events carry this
    // name, as the key-state test compares.
    d.name = QStringLiteral("dev-%1").arg(sim->productId(), 4, 16, QLatin1Char('0'));
    d.type = type;
    d.model = model;
    d.vid = Product::VendorId;
    // The same four digits in upper case, so 0x0140 gives "0140" and 0x401A would give "401A".
    d.pid = QStringLiteral("%1").arg(sim->productId(), 4, 16, QLatin1Char('0')).toUpper();
    if (HidLink::openDevice(d) != HidLink::OpenResult::Opened)
        qWarning() << "could not open" << d.name;
    d.opened = true;
    return d;
}

QByteArray report(const QString &hex)
{
    return bytes(hex);
}

// The pointer looks into the given array and does not keep it alive. In calls such as
// sendReport(data(report(...))) the temporary lives until the whole statement ends, which covers
// the call.
const unsigned char *data(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

// "F 02 07" or "O 00 03 07 E3": the kind and the leading bytes of a report.
QString describe(const Record &r)
{
    QByteArray b = r.bytes;
    // Trailing zeros are padding here, so 00 03 07 E3 00 00 reads "00 03 07 E3". One byte is
    // always kept: an all-zero report reads "00". A report whose last meaningful byte is zero
    // therefore looks the same as one without that byte.
    while (b.size() > 1 && b.endsWith('\0'))
        b.chop(1);
    return QStringLiteral("%1 %2").arg(r.kind == Kind::Feature ? "F" : "O", QString::fromLatin1(b.toHex(' ').toUpper()));
}

QStringList described(const DevicePtr &d)
{
    QStringList list;
    for (const Record &r : d->transcript()) {
        // A report of the wrong length adds an entry of its own besides its description, so an
        // exact comparison of the list fails and shows the length.
        if (r.bytes.size() != ReportBytes)
            list << QStringLiteral("bad length %1").arg(r.bytes.size());
        list << describe(r);
    }
    return list;
}

// Sends a marker and waits until it arrived: every report queued before it was sent by then.
QStringList settled(DeviceManager &m, const DevicePtr &d)
{
    const QByteArray marker = report("00 03 7F");
    // The marker goes through the manager like any other report, so it stands last in the worker's
    // queue. It also counts as a report the worker takes, which can set the restart count back.
    m.sendReport(data(marker), ReportItem::Output, false);
    // On failure QTRY_VERIFY leaves with a bare return, which a function returning a list cannot
    // contain, hence the lambda. After a timeout the failure is recorded and the list so far is
    // still returned.
    [&] { QTRY_VERIFY(described(d).contains("O 00 03 7F")); }();
    QStringList list = described(d);
    // The transcript grows until it is cleared, and a marker left from an earlier call would
    // satisfy the wait at once. Clear the transcript between two calls of settled() on the same
    // device.
    list.removeAll("O 00 03 7F");
    return list;
}

// Notes the steps of setDevice that later work fills in, with what the
// manager holds at each.
template <typename Manager>
class Steps : public Manager
{
public:
    QStringList steps;
    using Manager::pollTimer;

    void loadDeviceProfile(Device &d) override
    {
        // The real loading runs first, so the key count noted afterwards is the one read from the
        // device's profile.
        Manager::loadDeviceProfile(d);
        note("loadDeviceProfile", d);
    }
    // Noted only, without calling the base class: the test looks at the order of the steps, not at
    // their work.
    void initDeviceBin(const Device &d) override { note("initDeviceBin", d); }
    void initDeviceImage(const Device &d) override { note("initDeviceImage", d); }
    void applyAll() override
    {
        // Noted before the base class runs, so the steps applyAll() leads to stand after it in the
        // list. The worker and the poll timer are expected to be running by this point.
        steps << QStringLiteral("applyAll worker %1 poll %2")
                     .arg(this->currentWorker() && this->currentWorker()->state() == 1 ? "on" : "off",
                          pollTimer->isActive() ? "on" : "off");
        Manager::applyAll();
    }
    // Left as a note, so no lighting reports are made.
    void applyLighting() override { steps << "applyLighting"; }

    // Exists only for managers derived from KeyDeviceManager. M repeats Manager as a parameter of
    // the function itself, because the condition must depend on such a parameter for
    // Steps<DHManager> to compile. A template cannot be virtual, so the keyboard and mouse classes
    // below override initDeviceDriver() and forward to this.
    template <typename M = Manager>
    std::enable_if_t<std::is_base_of_v<KeyDeviceManager, M>> initDeviceDriverHook(const Device &d)
    {
        note("initDeviceDriver", d);
    }

private:
    // The caller's record is filled and the manager's copy not yet taken.
    void note(const char *step, const Device &d)
    {
        // An empty name in the manager's own record means the copy has not been taken. With two
        // keys loaded the entry reads "loadDeviceProfile keys 2 copy no".
        steps << QStringLiteral("%1 keys %2 copy %3").arg(step).arg(d.keys.size()).arg(this->device.name.isEmpty() ? "no" : "yes");
    }
};

class KeyboardSteps : public Steps<DKManager>
{
public:
    void initDeviceDriver(const Device &d) override { initDeviceDriverHook(d); }
};

class MouseSteps : public Steps<DMManager>
{
public:
    using DMManager::firstInitPending;
    void initDeviceDriver(const Device &d) override { initDeviceDriverHook(d); }
};

class HeadsetSteps : public Steps<DHManager>
{
public:
    // Noted without calling the base class, so the order relative to applyLighting() shows in the
    // list.
    void sendAudioSettings() override { steps << "sendAudioSettings"; }
};

// Both polls are written the way describe() prints them, with the kind letter first and the
// trailing zeros removed, so they compare directly with a transcript.
const QString StatusPoll = QStringLiteral("O 00 03 07 E3");
const QString FeaturePoll = QStringLiteral("F 02 07");

} // namespace

// Most tests share one course: plug a simulated device, hand it to a manager, let the setup
// reports drain with settled(), clear the transcript, do one thing, then compare what arrived.
// Skipping the draining would mix setup reports into the result.
class TestDeviceManagers : public QObject
{
    Q_OBJECT

    QObject busOwner;

private slots:
    void initTestCase()
    {
        QuorBroadcast::create(&busOwner);
        // Set on the class, not on one manager, so it holds for the managers the later tests
        // create.
        KeyDeviceManager::readerTimeoutMs = 50;
    }

    void init()
    {
        // Runs before each data row as well as each test, so no simulated device or open handle
        // carries over from one row to the next.
        reset();
        handleMap.clear();
    }

    void cleanup() { QuorTest::endManagerTest(); }

    void pollPerKindAndModel_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("initialWritePending");
        QTest::addColumn<QStringList>("expected");
        // The rows separate two rules. The feature poll depends on the model alone and goes out
        // even before the first write. The status poll goes to every model listed here, but on
        // keyboards and mice it waits for that write.
        const QStringList both{FeaturePoll, StatusPoll};
        for (int model : {1, 3, 5})
            QTest::addRow("keyboard %d, written", model) << int(DeviceType::Keyboard) << model << false << both;
        QTest::newRow("keyboard 3, not yet written") << int(DeviceType::Keyboard) << 3 << true << QStringList{FeaturePoll};
        QTest::newRow("keyboard 10, written") << int(DeviceType::Keyboard) << 10 << false << QStringList{StatusPoll};
        // Model 10 has no feature poll and its status poll is held back, so nothing at all is
        // sent.
        QTest::newRow("keyboard 10, not yet written") << int(DeviceType::Keyboard) << 10 << true << QStringList{};
        QTest::newRow("mouse 6, written") << int(DeviceType::Mouse) << 6 << false << both;
        QTest::newRow("mouse 6, not yet written") << int(DeviceType::Mouse) << 6 << true << QStringList{FeaturePoll};
        QTest::newRow("mouse 3, written") << int(DeviceType::Mouse) << 3 << false << QStringList{StatusPoll};
        QTest::newRow("mouse 10, not yet written") << int(DeviceType::Mouse) << 10 << true << QStringList{};
        // The flag is true here but has no effect: a headset's manager has no such flag, and its
        // status poll goes out regardless.
        QTest::newRow("headset 11") << int(DeviceType::Handset) << 11 << true << QStringList{StatusPoll};
        QTest::newRow("headset 2") << int(DeviceType::Handset) << 2 << true << QStringList{StatusPoll};
    }

    void pollPerKindAndModel()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(bool, initialWritePending);
        QFETCH(QStringList, expected);
        const DevicePtr sim = simulated(type, 0x0140);
        Device device = plugged(sim, type, model);
        Subject s = make(type);
        s.manager->setDevice(device);
        s.setWriteFlags(initialWritePending, false);
        QVERIFY(s.manager->currentWorker());
        // setDevice() may send reports of its own. They must have arrived before the transcript is
        // cleared, or they would count as part of the poll.
        settled(*s.manager, sim);
        clearTranscript();
        s.poll();
        QCOMPARE(settled(*s.manager, sim), expected);
        s.manager->releaseDevice();
    }

    // A keyboard or mouse whose page never made a profile is written
    // nothing: its status polls and the editor's frames still go out.
    void deviceWithoutProfileIsNotHeldBack_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::newRow("keyboard 10") << int(DeviceType::Keyboard) << 10;
        QTest::newRow("keyboard 3") << int(DeviceType::Keyboard) << 3;
        QTest::newRow("mouse 3") << int(DeviceType::Mouse) << 3;
    }

    void deviceWithoutProfileIsNotHeldBack()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        // Without stored state from an earlier test the device gets no configuration, which the
        // check on configs below confirms.
        QuorTest::freshManagerState();
        const DevicePtr sim = simulated(type, 0x0140);
        Device device = plugged(sim, type, model);
        Subject s = make(type);
        // The write flags are deliberately left as setDevice() sets them: the test is whether a
        // device with nothing to write is still marked as waiting for a write.
        s.manager->setDevice(device);
        QVERIFY(s.manager->device.configs.isEmpty());
        settled(*s.manager, sim);
        clearTranscript();

        s.poll();
        // Only the status poll is looked for, since keyboard model 3 also sends the feature poll.
        QVERIFY(settled(*s.manager, sim).contains(StatusPoll));
        clearTranscript();
        // Changes the manager's own copy, not the local record. With lumera and power both set,
        // only a pending write could still hold the frame back.
        s.manager->device.lumera = 1;
        s.manager->currentConfig.light.power = 1;
        s.manager->sendLumeraReport(data(report("00 03 18 00 00 FF")), ReportItem::Output, false);
        QCOMPARE(settled(*s.manager, sim), QStringList{"O 00 03 18 00 00 FF"});
        s.manager->releaseDevice();
    }

    void pollRunsOnItsTimer()
    {
        const DevicePtr sim = simulated(DeviceType::Handset, 0x0301);
        Device device = plugged(sim, DeviceType::Handset, 11);
        DHManager m;
        // Must be set before setDevice(), which starts the timer.
        m.pollIntervalMs = 20;
        m.setDevice(device);
        QTRY_VERIFY(described(sim).count(StatusPoll) >= 3);
        m.releaseDevice();
        const int polls = described(sim).count(StatusPoll);
        // 60 ms spans three intervals of 20 ms, so a timer still running after the release would
        // show up in the count.
        QTest::qWait(60);
        QCOMPARE(described(sim).count(StatusPoll), polls);
    }

    void endedWorkerIsReplacedWithItsQueue_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("keyboard") << int(DeviceType::Keyboard);
        QTest::newRow("mouse") << int(DeviceType::Mouse);
        QTest::newRow("headset") << int(DeviceType::Handset);
    }

    void endedWorkerIsReplacedWithItsQueue()
    {
        QFETCH(int, type);
        const DevicePtr sim = simulated(type, 0x0150);
        Device device = plugged(sim, type, 1);
        Subject s = make(type);
        s.manager->setDevice(device);
        // What setting up sent is not part of this.
        settled(*s.manager, sim);
        clearTranscript();

        // The device left and its worker ended with two reports unsent.
        DataThread *ended = s.manager->currentWorker();
        // Once stopped, the worker no longer sends, so the two reports queued next stay with it
        // until the manager finds it ended.
        ended->stop();
        ended->queueReport(data(report("00 03 41")), ReportItem::Output, false);
        ended->queueReport(data(report("02 42")), ReportItem::Feature, false);
        // This send notices the ended worker, starts a new one with the old queue and appends its
        // own report. The old reports must therefore arrive first, in their order: 41, 42, 43.
        s.manager->sendReport(data(report("00 03 43")), ReportItem::Output, false);
        QVERIFY(s.manager->currentWorker() != ended);
        QCOMPARE(s.restartCount(), 1);
        QTRY_COMPARE(described(sim), (QStringList{"O 00 03 41", "F 02 42", "O 00 03 43"}));

        // A report the running worker takes sets the count back.
        s.manager->sendReport(data(report("00 03 44")), ReportItem::Output, false);
        QCOMPARE(s.restartCount(), 0);
        // The three reports from before plus this one.
        QTRY_COMPARE(described(sim).size(), 4);
        s.manager->releaseDevice();
    }

    void fourthReplacementDropsTheQueue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("logsRestart");
        QTest::newRow("keyboard") << int(DeviceType::Keyboard) << true;
        QTest::newRow("mouse") << int(DeviceType::Mouse) << false;
        QTest::newRow("headset") << int(DeviceType::Handset) << true;
    }

    void fourthReplacementDropsTheQueue()
    {
        QFETCH(int, type);
        QFETCH(bool, logsRestart);
        const DevicePtr sim = simulated(type, 0x0150);
        Device device = plugged(sim, type, 1);
        Subject s = make(type);
        s.manager->setDevice(device);
        settled(*s.manager, sim);
        clearTranscript();
        QuorTest::LogCapture log;

        // Suspended workers keep what they are given.
        isSuspended = true;
        for (int i = 1; i <= 3; ++i) {
            s.manager->currentWorker()->stop();
            s.manager->sendReport(data(report(QStringLiteral("00 03 5%1").arg(i))), ReportItem::Output, false);
            QCOMPARE(s.restartCount(), i);
            // Each replacement takes over the queue and adds the new report: 51 after the first,
            // 51 and 52 after the second, all three after the third.
            QCOMPARE(s.manager->currentWorker()->pendingReports().size(), i);
        }
        // The third replacement runs, yet the next report starts afresh.
        DataThread *third = s.manager->currentWorker();
        QCOMPARE(third->state(), 1);
        s.manager->sendReport(data(report("00 03 54")), ReportItem::Output, false);
        QVERIFY(s.manager->currentWorker() != third);
        QCOMPARE(s.restartCount(), 0);
        // Reports 51 to 53 are dropped with the old worker, so only 54 is waiting, and the count
        // starts again from 0.
        QCOMPARE(s.manager->currentWorker()->pendingReports().size(), 1);
        // Keyboard and headset log the line once over all four replacements, so it marks the drop
        // and not each restart. The mouse does not log it.
        QCOMPARE(log.count(QStringLiteral("-------------- 重启线程！")), logsRestart ? 1 : 0);

        // Suspension has to end first, or the marker settled() waits for would never be sent.
        isSuspended = false;
        QCOMPARE(settled(*s.manager, sim), QStringList{"O 00 03 54"});
        s.manager->releaseDevice();
    }

    void reportBeforeSetDeviceReachesNoDevice_data()
    {
        endedWorkerIsReplacedWithItsQueue_data();
    }

    void reportBeforeSetDeviceReachesNoDevice()
    {
        QFETCH(int, type);
        const DevicePtr sim = simulated(type, 0x0150);
        // The device is present and open, but its record is thrown away: the manager never hears
        // of it.
        plugged(sim, type, 1);
        Subject s = make(type);
        // Sending without a device still creates a worker, one with an empty path.
        s.manager->sendReport(data(report("00 03 61")), ReportItem::Output, false);
        QVERIFY(s.manager->currentWorker());
        QCOMPARE(s.manager->currentWorker()->path(), QString());
        // There is no arrival to wait for when nothing should come, so the worker simply gets a
        // fixed time in which it could have sent something.
        QTest::qWait(150);
        QVERIFY(transcript().isEmpty());
        s.manager->releaseDevice();
        QVERIFY(!s.manager->currentWorker());
    }

    void editorReportGate_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("lumera");
        QTest::addColumn<int>("power");
        QTest::addColumn<bool>("onboardRunning");
        QTest::addColumn<bool>("initialPending");
        QTest::addColumn<bool>("sent");
        for (int type : {int(DeviceType::Keyboard), int(DeviceType::Mouse)}) {
            const char *kind = type == DeviceType::Keyboard ? "keyboard" : "mouse";
            // The gate opens only if lumera and power are set and neither write flag is. Each
            // further row breaks exactly one of these conditions, so a failing row names the
            // condition.
            QTest::addRow("%s: all clear", kind) << type << 1 << 1 << false << false << true;
            QTest::addRow("%s: not in the editor", kind) << type << 0 << 1 << false << false << false;
            QTest::addRow("%s: light off", kind) << type << 1 << 0 << false << false << false;
            QTest::addRow("%s: on-board write", kind) << type << 1 << 1 << true << false << false;
            QTest::addRow("%s: not yet written", kind) << type << 1 << 1 << false << true << false;
        }
        // The two write flags do not exist for a headset, so only the first two conditions are
        // tried.
        QTest::newRow("headset: all clear") << int(DeviceType::Handset) << 1 << 1 << false << false << true;
        QTest::newRow("headset: not in the editor") << int(DeviceType::Handset) << 0 << 1 << false << false << false;
        QTest::newRow("headset: light off") << int(DeviceType::Handset) << 1 << 0 << false << false << false;
    }

    void editorReportGate()
    {
        QFETCH(int, type);
        QFETCH(int, lumera);
        QFETCH(int, power);
        QFETCH(bool, onboardRunning);
        QFETCH(bool, initialPending);
        QFETCH(bool, sent);
        const DevicePtr sim = simulated(type, 0x0140);
        Device device = plugged(sim, type, 3);
        Subject s = make(type);
        s.manager->setDevice(device);
        settled(*s.manager, sim);
        clearTranscript();
        // Set after the setup reports have drained, and on the manager's own state, which is what
        // sendLumeraReport() checks.
        s.manager->device.lumera = lumera;
        s.manager->currentConfig.light.power = power;
        s.setWriteFlags(initialPending, onboardRunning);

        s.manager->sendLumeraReport(data(report("00 03 18 00 00 FF")), ReportItem::Output, false);
        // The marker is sent with sendReport(), which the gate does not hold back, so it arrives
        // even when the frame was refused and proves that nothing came before it.
        QCOMPARE(settled(*s.manager, sim), sent ? QStringList{"O 00 03 18 00 00 FF"} : QStringList{});
        s.manager->releaseDevice();
    }

    void openBootAsksForTheBootloader()
    {
        const DevicePtr sim = simulated(DeviceType::Keyboard, 0x0140);
        Device device = plugged(sim, DeviceType::Keyboard, 1);
        DKManager m;
        m.setDevice(device);
        isSuspended = true;   // holds the item in the queue to look at it
        // Longer than one idle pause, so a worker already in its pause comes round to the
        // suspended state before the report is queued.
        QTest::qWait(DataThread::IdleMs + 20);
        m.openBoot();
        const QList<ReportItem> queued = m.currentWorker()->pendingReports();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().type, int(ReportItem::Output));
        QVERIFY(queued.first().delay);
        isSuspended = false;
        // The transcript was not cleared in this test, so this also requires that setDevice() sent
        // nothing of its own to this keyboard.
        QCOMPARE(settled(m, sim), QStringList{"O 00 03 8F"});
        m.releaseDevice();
    }

    void releaseSendsTheLeaveReportsFirst_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("expected");
        // The last byte counts 01, 02, 03 from the second report on. A 00 in that place in the
        // first would not show, because describe() strips trailing zeros.
        QTest::newRow("keyboard") << int(DeviceType::Keyboard)
                                  << QStringList{"O 00 03 19 88", "O 00 03 19 88 01", "O 00 03 19 88 02",
                                                 "O 00 03 19 88 03"};
        QTest::newRow("mouse") << int(DeviceType::Mouse) << QStringList{"O 00 03 19 88"};
        QTest::newRow("headset") << int(DeviceType::Handset) << QStringList{};
    }

    void releaseSendsTheLeaveReportsFirst()
    {
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        const DevicePtr sim = simulated(type, 0x0140);
        Device device = plugged(sim, type, 1);
        Subject s = make(type);
        s.manager->setDevice(device);
        settled(*s.manager, sim);
        clearTranscript();
        // Kept before the release, since the manager gives up its worker there. Without one,
        // settled() cannot be used, so the thread's own end marks the point at which all was sent.
        DataThread *worker = s.manager->currentWorker();
        QSignalSpy finished(worker, &QThread::finished);

        s.manager->releaseDevice();
        // The worker sends them, then ends by itself; nothing comes after.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(described(sim), expected);
        QVERIFY(!s.manager->currentWorker());
        QTest::qWait(30);
        QCOMPARE(described(sim), expected);
    }

    void dongleStateBecomesAnEvent_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("pairing");
        QTest::addColumn<QStringList>("events");
        // Of the rows here only a keyboard with pairing state 2 raises the event, which carries
        // the status's product id as hex text. A mouse with the same state raises none.
        QTest::newRow("keyboard, not connected") << int(DeviceType::Keyboard) << 2 << QStringList{"401A"};
        QTest::newRow("keyboard, connecting") << int(DeviceType::Keyboard) << 1 << QStringList{};
        QTest::newRow("keyboard, connected") << int(DeviceType::Keyboard) << 3 << QStringList{};
        QTest::newRow("mouse, not connected") << int(DeviceType::Mouse) << 2 << QStringList{};
    }

    void dongleStateBecomesAnEvent()
    {
        QFETCH(int, type);
        QFETCH(int, pairing);
        QFETCH(QStringList, events);
        ProductStatus status;
        status.pid = 0x401A;
        status.pairing = pairing;
        const DevicePtr sim = simulated(type, 0x0140, status);
        Device device = plugged(sim, type, 3);
        Subject s = make(type);
        QStringList seen;
        QObject context;
        QuorBroadcast::instance()->subscribe(CUSTOM_EVENT_DONGLE_NOTCONNECTED, &context, [&](QVariantList v) {
            seen << v.value(0).toString();
        });
        // The reply's dongle state, seen as the worker sends it: the
        // manager's queued copy was posted before this spy heard of it, so
        // delivering what is posted hands the manager its copy.
        s.manager->setDevice(device);
        // The status poll is held back while a first write is pending, so both flags are cleared
        // before polling.
        s.setWriteFlags(false, false);
        // The signal belongs to the worker, which exists only after setDevice(), so the spy cannot
        // be made earlier.
        QSignalSpy decoded(s.manager->currentWorker(), &Thread::deviceDongleState);
        s.poll();
        QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 1, 20000);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(seen, events);
        s.manager->releaseDevice();
    }

    void keyboardPassesItsBatteryOn()
    {
        ProductStatus status;
        status.pid = 0x401A;
        status.battery = 5;
        status.charge = 1;
        const DevicePtr sim = simulated(DeviceType::Keyboard, 0x0140, status);
        Device device = plugged(sim, DeviceType::Keyboard, 1);
        Open<DKManager> m;
        QSignalSpy battery(&m, &DKManager::batteryState);
        m.setDevice(device);
        m.setWriteFlags(false, false);
        m.poll();
        QTRY_COMPARE(battery.count(), 1);
        // The arguments are the product id as upper-case hex text, the battery value and the
        // charge value, all from the status reply.
        QCOMPARE(battery.first(), (QVariantList{"401A", 5, 1}));
        m.releaseDevice();
    }

    void keyStatesBecomeEvents_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("keyboard") << int(DeviceType::Keyboard);
        QTest::newRow("mouse") << int(DeviceType::Mouse);
    }

    void keyStatesBecomeEvents()
    {
        QFETCH(int, type);
        const DevicePtr sim = simulated(type, 0x0140);
        Device device = plugged(sim, type, 3);
        Subject s = make(type);
        QStringList seen;
        QObject context;
        // Each event is noted as device name, key number and state, such as "dev-0140 24 0".
        QuorBroadcast::instance()->subscribe(CUSTOM_EVENT_LUMERA_KEYPRESS, &context, [&](QVariantList v) {
            seen << QStringLiteral("%1 %2 %3").arg(v.value(0).toString()).arg(v.value(1).toInt()).arg(v.value(2).toInt());
        });
        s.manager->setDevice(device);
        // Bit 1 of bitmap byte 3: key 3 + 21.
        QByteArray state = bytes("03 17");
        // Bytes 2 to 22 are the 21 bitmap bytes, one bit per key. All bits set means no key has
        // anything to report.
        for (int i = 2; i <= 22; ++i)
            state[i] = char(0xFF);
        // Byte 5 is bitmap byte 5 - 2 = 3. FD is 1111 1101, so only bit 1 is clear, and the key is
        // 3 + 1 * 21 = 24.
        state[5] = char(0xFD);
        sim->send(2, state);
        state[5] = char(0xFF);
        sim->send(2, state);
        // The clear bit gives state 0 and setting it again gives state 1. The other keys stay
        // silent both times, so events stand for changes and not for the whole bitmap.
        QTRY_COMPARE(seen, (QStringList{device.name + " 24 0", device.name + " 24 1"}));
        s.manager->releaseDevice();
    }

    void setDeviceStepsInOrder()
    {
        // The two key elements are where the count of 2 in the expected steps comes from. The file
        // is for product 0140 only, so the headset below loads no keys.
        QVERIFY(QuorTest::writeBase64File(dataPath + "/bin/tml/dev_0140.tml", "<l><key/><key/></l>"));
        const DevicePtr kb = simulated(DeviceType::Keyboard, 0x0140);
        const DevicePtr hs = simulated(DeviceType::Handset, 0x0301);
        Device keyboardRecord = plugged(kb, DeviceType::Keyboard, 1);
        Device headsetRecord = plugged(hs, DeviceType::Handset, 11);
        const QStringList keyed{"loadDeviceProfile keys 2 copy no", "initDeviceBin keys 2 copy no",
                                "initDeviceImage keys 2 copy no", "initDeviceDriver keys 2 copy no",
                                "applyAll worker on poll on"};

        KeyboardSteps k;
        k.setDevice(keyboardRecord);
        QCOMPARE(k.steps, keyed);
        // setDevice() fills the caller's record too, not only the manager's copy.
        QCOMPARE(keyboardRecord.keys.size(), 2);

        MouseSteps m;
        // The copy already holds two keys, and the mouse's steps must still say 2, so loading
        // again must not add to them.
        Device mouseRecord = keyboardRecord;
        mouseRecord.type = DeviceType::Mouse;
        mouseRecord.model = 6;
        m.setDevice(mouseRecord);
        QCOMPARE(m.steps, keyed);
        QVERIFY(m.firstInitPending);

        // A headset that takes host settings gets its audio, then its lighting.
        HeadsetSteps h;
        h.setDevice(headsetRecord);
        QCOMPARE(h.steps, (QStringList{"loadDeviceProfile keys 0 copy no", "initDeviceBin keys 0 copy no",
                                       "initDeviceImage keys 0 copy no", "applyAll worker on poll on",
                                       "sendAudioSettings", "applyLighting"}));
        HeadsetSteps other;
        // The same headset with a model that takes no host settings: its steps must end with
        // applyAll().
        headsetRecord.model = 2;
        other.setDevice(headsetRecord);
        QCOMPARE(other.steps.last(), QStringLiteral("applyAll worker on poll on"));

        // Two managers per path: each released worker waits for the one before
        // it to drain, so the last may end well after the test; it must not
        // outlive the test's managers.
        QList<QPointer<DataThread>> workers;
        for (DeviceManager *manager : std::initializer_list<DeviceManager *>{&k, &m, &h, &other}) {
            // The pointer is noted before the release, after which the manager no longer has a
            // worker to ask for. QPointer turns null by itself once the thread object is deleted.
            workers.append(manager->currentWorker());
            manager->releaseDevice();
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(workers.cbegin(), workers.cend(),
                                             [](const QPointer<DataThread> &w) { return w.isNull(); }),
                                 10000);
    }

    // Its key-name table was empty: every remap of such a keyboard sent 00.
    void japaneseKeyboardTakesTheDefaultKeyNames()
    {
        const DevicePtr sim = simulated(DeviceType::Keyboard, 0x0140);
        Device device = plugged(sim, DeviceType::Keyboard, 1);
        // Set before setDevice(), because the key-name table is chosen there.
        device.layoutVariant = LayoutJp;
        DKManager m;
        m.setDevice(device);
        // Checked first because value() gives a default entry for a missing key: two empty tables
        // would pass the comparison below.
        QVERIFY(!m.layoutKeyTable.value(65).hidCode.isEmpty());
        QCOMPARE(m.layoutKeyTable.value(65).hidCode, keyTable.value(65).hidCode);
        m.releaseDevice();
    }
};

QUOR_TEST_MAIN(TestDeviceManagers)
#include "tst_devicemanagers.moc"
