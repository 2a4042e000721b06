// Device options: the reports that carry them, byte for byte; what each
// setter saves and sends to a simulated device; the keyboard's answer to the
// lock state it reports; and the mouse's DPI and sniper keys, pressed on the
// simulated mouse.

#include "quortest.h"

#include "fakewebservice.h"
#include "uploadrelay.h"
#include "simtest.h"
#include "xmltree.h"

#include "core/global.h"
#include "core/hidlink.h"
#include "manager/resourcequeue.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "manager/optionreports.h"
#include "thread/datathread.h"

#include "simhid.h"
#include "simmodels.h"

#include <QNetworkAccessManager>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace SimHid;

using Action = std::function<void(DeviceManager &)>;
// Lets a std::function travel in a QVariant, which is how QtTest stores the cells of a data table;
// addColumn<Action> and QFETCH(Action, ...) depend on it.
Q_DECLARE_METATYPE(Action)

namespace {

// "O 00 03 04 01 00 0A" up to the last byte that is not 00; "O!" or "F!" when
// the worker pauses after it.
QString describe(const unsigned char *data, int size, bool feature, bool pause)
{
    QByteArray b(reinterpret_cast<const char *>(data), size);
    // Stops at one byte, so a report of nothing but zeros still reads "00". Expected strings have
    // to leave out trailing zeros too: a command whose last value is 0 appears without that value,
    // as in "O 00 03 04".
    while (b.size() > 1 && b.endsWith('\0'))
        b.chop(1);
    return QStringLiteral("%1%2 %3").arg(feature ? "F" : "O", pause ? "!" : "",
                                         QString::fromLatin1(b.toHex(' ').toUpper()));
}

// Unlike the records of the simulated device, a ReportItem knows its pause, so expectations for
// built reports carry the "!" and those for received reports don't.
QString describe(const ReportItem &r)
{
    return describe(r.data.data(), ReportBytes, r.type == ReportItem::Feature, r.delay);
}

// What the device received, without the status polls.
QStringList received(const DevicePtr &d)
{
    QStringList list;
    for (const Record &r : d->transcript()) {
        // The length is checked before the bytes are read, because describe() takes ReportBytes
        // bytes whatever the buffer holds. A record of another size becomes a text that matches no
        // expected report, so the comparison fails visibly.
        const QString text = r.bytes.size() == ReportBytes
            ? describe(reinterpret_cast<const unsigned char *>(r.bytes.constData()), ReportBytes,
                       r.kind == Kind::Feature, false)
            : QStringLiteral("bad length %1").arg(r.bytes.size());
        // The comparison is made on the trimmed text, so it drops just these two reports; the same
        // command with another nonzero byte after it stays in the list.
        if (text != QLatin1String("F 02 07") && text != QLatin1String("O 00 03 07 E3"))
            list << text;
    }
    return list;
}

// Serves events until `done` holds, in short steps (QTRY's are 50 ms long
// and these waits are many); false after five seconds.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before any event is served, so a wait that is already satisfied
    // returns at once.
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        // Queued signals from the worker threads are delivered here, in the calling thread; the
        // sleep after it leaves those threads time to run.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::msleep(1);
    }
    return true;
}

// Sends a marker and waits for it: everything queued before it has arrived.
// The transcript starts afresh afterwards.
QStringList settled(DeviceManager &m, const DevicePtr &d)
{
    const QByteArray marker = bytes("00 03 7F");
    m.sendReport(reinterpret_cast<const unsigned char *>(marker.constData()), ReportItem::Output, false);
    // A marker that fails to arrive gives just a warning. The caller still gets what was received,
    // and its own comparison decides the test.
    if (!waitFor([&] { return received(d).contains("O 00 03 7F"); }))
        qWarning() << "the marker did not arrive";
    // The list is taken before the transcript is cleared. The marker is removed so that a test
    // sees its own reports and nothing else.
    QStringList list = received(d);
    list.removeAll("O 00 03 7F");
    clearTranscript();
    return list;
}

// Fields not set here keep the defaults of DeviceConfig, and some expected reports rely on them:
// feature4 counts as on (the 08 in the Win lock reports) and both pitch values are 6.
DeviceConfig profile(int number)
{
    DeviceConfig c;
    c.index = number;
    c.name = QStringLiteral("PROFILE%1").arg(number);
    return c;
}

// Six stages of 800 to 6000 DPI, the current one `current`; those in `off`
// switched off; only the first `count` kept.
QList<DpiLevel> stages(const QList<int> &off = {}, int count = 6)
{
    // Index 5, with 400 DPI, is the sniper stage; a count of 5 leaves it out. The count must not
    // exceed 6, the length of this array.
    const int dpi[] = {800, 1500, 3000, 4500, 6000, 400};
    QList<DpiLevel> levels;
    // The second field is 1 for a stage that is off. Both DPI values of a stage start out equal,
    // so a test that changes one of them can tell them apart in the report.
    for (int i = 0; i < count; ++i)
        levels.append({i, off.contains(i) ? 1 : 0, dpi[i], dpi[i], 0, QStringLiteral("FF0000")});
    return levels;
}

// The using-declarations make members of the manager public that a test has to read or set. No
// state is added and nothing is overridden, so the manager under test behaves as it does
// elsewhere.
template <typename Manager>
class Open : public Manager
{
public:
    using Manager::initialWritePending;
    using Manager::readThread;
    // Calls the slot by name, which works whatever its access is. Manager and caller live in the
    // same thread, so the call runs to its end before poll() returns.
    void poll() { QMetaObject::invokeMethod(this, "onTimerOut"); }
};

class OpenMouse : public Open<DMManager>
{
public:
    using DMManager::sniperActive;
};

// The using-declarations of the primary template are resolved when it is instantiated, so each
// manager type used with it must have both names. This empty specialization asks neither of
// DHManager, and the headset rows use neither.
template <>
class Open<DHManager> : public DHManager
{
};

// A simulated device of that kind, plugged and opened, with a manager set up
// on it holding profile 1 (six DPI stages on a mouse); what setting up sent
// is forgotten.
struct Rig
{
    DevicePtr sim;
    // Declared after sim, so it is destroyed first.
    std::unique_ptr<DeviceManager> manager;

    // The cast is unchecked: M must be the class the constructor made for this device type, or one
    // of its bases. A mouse rig can be read as OpenMouse or DMManager.
    template <typename M>
    M &as() { return static_cast<M &>(*manager); }

    // The pid names everything: the default 0x0160 gives the device name "opt-0160", and saved()
    // then reads "quor_opt-0160.xml".
    Rig(int type, int model, unsigned short pid = 0x0160)
    {
        // Any type other than keyboard or mouse becomes a headset, in step with the default branch
        // of the switch below.
        sim = type == DeviceType::Keyboard ? keyboard(pid) : type == DeviceType::Mouse ? mouse(pid) : headset(pid);
        plug(sim);
        Device d;
        d.name = QStringLiteral("opt-%1").arg(pid, 4, 16, QLatin1Char('0'));
        d.type = type;
        d.model = model;
        d.vid = Product::VendorId;
        d.pid = QStringLiteral("%1").arg(pid, 4, 16, QLatin1Char('0')).toUpper();
        // A failed open is reported and the set-up goes on; the test then fails on the reports it
        // misses.
        if (HidLink::openDevice(d) != HidLink::OpenResult::Opened)
            qWarning() << "could not open" << d.name;
        d.opened = true;
        switch (type) {
        case DeviceType::Keyboard: manager = std::make_unique<Open<DKManager>>(); break;
        case DeviceType::Mouse: manager = std::make_unique<OpenMouse>(); break;
        default: manager = std::make_unique<Open<DHManager>>(); break;
        }
        manager->setDevice(d);
        // The profile is put in after setDevice(), so it replaces whatever profiles the manager
        // held by then.
        DeviceConfig c = profile(1);
        if (type == DeviceType::Mouse) {
            c.dpiLevels = stages();
            // Tests that leave the current stage alone find 1 in the settings file, as the "DPI
            // stages, sent" row does.
            c.dpiIndex = 1;
        }
        // The list, the index and the current profile have to agree: index 1 is also the profile
        // that saved() looks for.
        manager->device.configs = {c};
        manager->device.index = 1;
        manager->currentConfig = c;
        settled(*manager, sim);
    }

    // Runs before the members are destroyed, so the manager lets go of the device while both still
    // exist.
    ~Rig() { manager->releaseDevice(); }

    // Each call empties the transcript, so a second call returns just what was sent since the
    // first.
    QStringList sent() { return settled(*manager, sim); }

    // Attributes of an element of profile 1 in the settings file: "dpi index 3".
    QString saved(const QString &element, const QString &attribute) const
    {
        // Reads the file anew on every call, so it shows what was written and not what the manager
        // holds in memory. A missing file, profile, element or attribute gives an empty string,
        // which fails the comparison with an expected value.
        const XmlTree::Node root =
            XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(manager->device.name));
        for (const XmlTree::Node &config : root.children) {
            if (config.attributes.value("index") != QLatin1String("1"))
                continue;
            for (const XmlTree::Node &e : config.children) {
                if (e.tag == element)
                    return e.attributes.value(attribute);
            }
        }
        return QString();
    }
};

// The event of a device key as the mouse replies it: 83 05 84, type, hidCode.
QByteArray keyReply(int type, int hidCode = 0)
{
    // The numbers are written in hex: type 15 becomes 0F, so keyReply(15) is 83 05 84 0F 00, and
    // keyReply(18, 1) is 83 05 84 12 01.
    return bytes(QStringLiteral("83 05 84 %1 %2").arg(type, 2, 16, QLatin1Char('0')).arg(hidCode, 2, 16, QLatin1Char('0')));
}

// The device sends `report` on `interfaceNumber`; returns once the manager has
// handled the event it carries.
void deliver(Rig &rig, QObject *reader, int interfaceNumber, const QByteArray &report)
{
    // The spy must exist before the report is sent, or the signal could pass unseen. The signal is
    // named by string because the reader comes as a plain QObject, which lets the worker and the
    // read thread share this helper.
    QSignalSpy seen(reader, SIGNAL(onDataIn(int, int, int)));
    rig.sim->send(interfaceNumber, report);
    // Requires exactly one event per report. A failure here returns from this helper alone; the
    // calling test goes on but is marked as failed.
    QVERIFY(waitFor([&] { return seen.count() == 1; }));
    // The manager's queued call was posted before the spy counted.
    QCoreApplication::processEvents();
}

} // namespace

// QtTest runs a slot once per row of its _data partner, with init() and cleanup() around each row.
// The Rig is a local of the test, so its device is released before cleanup() checks the handles.
class TestDeviceOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KeyDeviceManager::readerTimeoutMs = 50;
        // Needed for Device to be carried by queued signals and recorded by QSignalSpy.
        qRegisterMetaType<Device>();
        if (!networkManager)
            networkManager = new QNetworkAccessManager(this);
    }

    void init()
    {
        reset();
        handleMap.clear();
        // With the folder gone, saved() can find only what the running test wrote.
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
        isLogin = false;
    }

    void cleanup()
    {
        // Repeated here because a failed check leaves a test at once, and the slider test would
        // then skip its own reset.
        isLogin = false;
        reset();
        QTest::qWait(30);
        // Carries out pending deleteLater() calls before the handles are checked, so objects
        // waiting for deletion can't still hold one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
    }

    // ------------------------------------------------------------ reports

    void reportBytes_data()
    {
        // The reports are built and turned into text while the table is filled, so the test itself
        // just compares two strings.
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("expected");
        const auto add = [](const char *name, const ReportItem &r, const char *expected) {
            QTest::newRow(name) << describe(r) << QString::fromLatin1(expected);
        };
        DeviceConfig c;
        // The value byte runs against the rate: 3 minus the rate, so rate 0 sends 03 and rate 2
        // sends 01. Rate 3 sends 00, which describe() trims away.
        const char *rates[] = {"O 00 03 04 00 03", "O 00 03 04 00 02", "O 00 03 04 00 01", "O 00 03 04"};
        for (int rate = 0; rate <= 3; ++rate) {
            c.reportRate = rate;
            QTest::addRow("report rate %d", rate) << describe(OptionReports::reportRate(c)) << rates[rate];
        }
        // Steps 1 to 3 send 5, 10 and 20. Step 0 sends 0, and so does step 4, which lies beyond
        // the table.
        const char *corrections[] = {"O! 00 03 04 01", "O! 00 03 04 01 00 05", "O! 00 03 04 01 00 0A",
                                     "O! 00 03 04 01 00 14", "O! 00 03 04 01"};
        for (int step = 0; step <= 4; ++step) {
            c.correction = step;
            QTest::addRow("correction %d", step) << describe(OptionReports::correction(c)) << corrections[step];
        }
        c.dpiIndex = 3;
        add("current DPI stage", OptionReports::dpiIndex(c), "O! 00 03 0E 01 03");
        add("transient DPI stage", OptionReports::transientDpiIndex(5), "O 00 03 0E 01 05");

        // Each feature that is on sets one bit, from feature1 as 1 to feature4 as 8: features 2
        // and 4 give 2 + 8 = 0A. As a feature report the bits are sent while the lock is on, and 0
        // while it is off.
        DeviceConfig lock;
        lock.feature1 = 0;
        lock.feature2 = 1;
        lock.feature3 = 0;
        lock.feature4 = 1;
        add("Win lock, lock on", OptionReports::winLock(lock, false, true), "F! 02 06 0A");
        add("Win lock, lock off", OptionReports::winLock(lock, false, false), "F! 02 06");
        // In the keyboard's own command the bits are sent with the lock off as well: a default
        // profile gives 08, from feature4.
        add("Win lock, own command, lock off", OptionReports::winLock(DeviceConfig(), true, false), "O! 00 03 06 08");
        lock.feature1 = 1;
        // Features 1, 3 and 4 remain: 1 + 4 + 8 = 0D.
        lock.feature2 = 2;   // only 1 counts as on
        lock.feature3 = 1;
        add("Win lock, other values off", OptionReports::winLock(lock, true, true), "O! 00 03 06 0D");

        DeviceConfig audio;
        audio.dpsPower = 1;
        audio.v3dPower = 2;
        audio.v3dIndex = 3;
        audio.scene = 4;
        audio.sensitivity = 5;
        audio.footsteps = 6;
        audio.voice = 7;
        audio.highPitch = 8;
        audio.lowPitch = 0x109;   // its low byte
        add("headset audio", OptionReports::audio(audio), "O! 00 03 E2 01 01 02 03 04 05 06 07 08 09");
    }

    void reportBytes()
    {
        QFETCH(QString, report);
        QFETCH(QString, expected);
        QCOMPARE(report, expected);
    }

    // Each stage at the place of its index; one that does not fit is left out.
    void dpiTableBytes()
    {
        // The list is out of order on purpose of the check: a stage's place in the report follows
        // from its index, at byte 4 + 8 * index, so index 5 lands at 44 although it comes first.
        // Indices 7 and -1 leave no trace.
        DeviceConfig c;
        c.dpiLevels = {
            {5, 0, 400, 400, 0, "00FF00"},
            {0, 0, 800, 16000, 1, "0000FF"},
            {1, 1, 1500, 1550, 0, "GGHHII"},
            {7, 0, 900, 900, 0, "FFFFFF"},
            {-1, 0, 900, 900, 0, "FFFFFF"},
            {6, 0, 100, 100, 0, "123456"},
        };
        const ReportItem r = OptionReports::dpiTable(c);
        QCOMPARE(r.type, int(ReportItem::Output));
        QVERIFY(r.delay);
        QByteArray expected = bytes("00 03 0E 00");
        const auto put = [&](int at, const char *hex) {
            const QByteArray b = QByteArray::fromHex(hex);
            expected.replace(at, b.size(), b);
        };
        // A stage takes eight bytes: index, off flag, the fifth field, two DPI bytes and three
        // colour bytes. A DPI byte is the value divided by 100, less 1: 800 gives 07. The division
        // drops the remainder, so 1550 gives 0E just as 1500 does.
        put(4, "00 00 01 07 9F 00 00 FF");    // 16000 DPI: 159
        put(12, "01 01 00 0E 0E 00 00 00");   // an unreadable colour is black
        put(44, "05 00 00 03 03 00 FF 00");
        put(52, "06 00 00 00 00 12 34 56");
        // Compares the whole report, so a stray byte outside the three records fails as well.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.data.data()), ReportBytes).toHex(' '),
                 expected.toHex(' '));
    }

    // ------------------------------------------------------------ setters

    void settersSaveAndSend_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        // The actions are stored here and run later, on the manager of the row's own Rig. Each one
        // casts to a concrete manager without a check, so the cast has to match the type in the
        // same row.
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("saved");   // "element attribute value"; empty: not saved

        // These locals hide the functions of the same names that Rig calls to make its devices.
        const int mouse = DeviceType::Mouse;
        const int keyboard = DeviceType::Keyboard;
        const int headset = DeviceType::Handset;
        QTest::newRow("report rate") << mouse << 3 << Action([](DeviceManager &m) {
            static_cast<DMManager &>(m).setReportRate(1);
        }) << QStringList{"O 00 03 04 00 02"} << QStringList{"function reportRate 1"};
        QTest::newRow("correction") << mouse << 3 << Action([](DeviceManager &m) {
            static_cast<DMManager &>(m).setCorrection(3);
        }) << QStringList{"O 00 03 04 01 00 14"} << QStringList{"function correction 3"};
        QTest::newRow("DPI stage, sent") << mouse << 3 << Action([](DeviceManager &m) {
            m.currentConfig.dpiIndex = 3;
            static_cast<DMManager &>(m).setDpiIndex(true);
        }) << QStringList{"O 00 03 0E 01 03"} << QStringList{"dpi index 3"};
        // With false the new stage is written to the file and no report goes out.
        QTest::newRow("DPI stage, saved only") << mouse << 6 << Action([](DeviceManager &m) {
            m.currentConfig.dpiIndex = 2;
            static_cast<DMManager &>(m).setDpiIndex(false);
        }) << QStringList{} << QStringList{"dpi index 2"};
        // The one stage is off and has two DPI values: 200 becomes 01 and 300 becomes 02. The
        // current stage stays 1 in the file although the list now holds index 0 alone.
        QTest::newRow("DPI stages, sent") << mouse << 3 << Action([](DeviceManager &m) {
            m.currentConfig.dpiLevels = {{0, 1, 200, 300, 1, "010203"}};
            static_cast<DMManager &>(m).setDpiLevels(true);
        }) << QStringList{"O 00 03 0E 00 00 01 01 01 02 01 02 03"} << QStringList{"dpi index 1"};
        // Option 2 adds its bit to that of feature4, which is on by default: 2 + 8 = 0A. The bits
        // go out because the lock state is set first.
        QTest::newRow("Win lock, keyboard 3 locked") << keyboard << 3 << Action([](DeviceManager &m) {
            m.device.winLockState = true;
            static_cast<DKManager &>(m).setWinLock(2, true);
        }) << QStringList{"F 02 06 0A"} << QStringList{"function feature2 1", "function feature4 1"};
        QTest::newRow("Win lock, keyboard 3 unlocked") << keyboard << 3 << Action([](DeviceManager &m) {
            static_cast<DKManager &>(m).setWinLock(4, false);
        }) << QStringList{"F 02 06"} << QStringList{"function feature4 0"};
        // This model gets the output report, and the bits, 1 + 8 = 09, are sent without the lock
        // state being set.
        QTest::newRow("Win lock, keyboard 10") << keyboard << 10 << Action([](DeviceManager &m) {
            static_cast<DKManager &>(m).setWinLock(1, true);
        }) << QStringList{"O 00 03 06 09"} << QStringList{"function feature1 1"};
        // The options run from 1 to 4. A number beyond them changes nothing, so not even
        // deviceChanged is emitted.
        QTest::newRow("Win lock, no such option") << keyboard << 3 << Action([](DeviceManager &m) {
            static_cast<DKManager &>(m).setWinLock(5, true);
        }) << QStringList{} << QStringList{};
        // The first 01 after E2 belongs to the command and the second is the power. The two 06 at
        // the end are the default pitch values.
        QTest::newRow("audio power, headset 11") << headset << 11 << Action([](DeviceManager &m) {
            static_cast<DHManager &>(m).setDpsPower(true);
        }) << QStringList{"O 00 03 E2 01 01 00 00 00 00 00 00 06 06"} << QStringList{"dps dpsPower 1"};
        // The nine arguments appear in the report in the order given, so swapped fields would
        // show; v3dIndex is the third and lowPitch the ninth.
        QTest::newRow("audio values, headset 11") << headset << 11 << Action([](DeviceManager &m) {
            static_cast<DHManager &>(m).setAudioSettings(0, 1, 2, 3, 4, 5, 6, 7, 8);
        }) << QStringList{"O 00 03 E2 01 00 01 02 03 04 05 06 07 08"}
           << QStringList{"dps v3dIndex 2", "dps lowPitch 8"};
        // Other headset models save the same settings but get no audio report.
        QTest::newRow("audio power, other headset") << headset << 2 << Action([](DeviceManager &m) {
            static_cast<DHManager &>(m).setDpsPower(true);
        }) << QStringList{} << QStringList{"dps dpsPower 1"};
        QTest::newRow("audio values, other headset") << headset << 2 << Action([](DeviceManager &m) {
            static_cast<DHManager &>(m).setAudioSettings(1, 1, 1, 1, 1, 1, 1, 1, 9);
        }) << QStringList{} << QStringList{"dps lowPitch 9"};
    }

    void settersSaveAndSend()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(Action, action);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, saved);
        Rig rig(type, model);
        // Created after the Rig, so signals from the set-up aren't counted.
        QSignalSpy changed(rig.manager.get(), &DeviceManager::deviceChanged);
        action(*rig.manager);
        QCOMPARE(rig.sent(), sent);
        // One setter call emits the signal once, however many attributes the row checks.
        QCOMPARE(changed.count(), saved.isEmpty() ? 0 : 1);
        for (const QString &line : saved) {
            const QStringList parts = line.split(' ');
            // Rebuilds the whole line with the value from the file, so a failure prints the
            // element and attribute along with the value found.
            QCOMPARE(parts.first() + ' ' + parts.at(1) + ' ' + rig.saved(parts.first(), parts.at(1)), line);
        }
    }

    // A slider's live steps are saved without an upload; its release uploads
    // and sends. The stages are read back from the file.
    void dpiStagesFromTheSlider()
    {
        QuorTest::FakeWebService service;
        service.fallback = {200, "{\"errcode\":\"0\"}"};
        QuorTest::setServiceRoot(service.root());
        // Set before the Rig is made, so the manager is set up as logged in and its setters can
        // upload.
        isLogin = true;
        Rig rig(DeviceType::Mouse, 3);
        auto &m = rig.as<DMManager>();
        QuorTest::UploadRelay relay;
        relay.wire(&m);
        // Only the uploads count here, not the resource checks of the take-over.
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);
        // Requests from the set-up are dropped after the resource queue has run empty; earlier, a
        // late one could be taken for an upload.
        service.requests.clear();

        m.currentConfig.dpiLevels[2].dpiX = 3100;
        m.setDpiLevels(false);
        m.currentConfig.dpiLevels[2].dpiX = 3200;
        m.setDpiLevels(false);
        QVERIFY(service.requests.isEmpty());
        QVERIFY(rig.sent().isEmpty());

        m.currentConfig.dpiLevels[2].dpiX = 3300;
        m.setDpiLevels(true);
        QTRY_COMPARE(service.requests.size(), 1);
        // The live steps must leave no report behind either, so one report is expected in all.
        const QStringList sent = rig.sent();
        QCOMPARE(sent.size(), 1);
        // Ends inside stage 2, where the two DPI bytes differ: dpiX 3300 gives 20 and the
        // untouched second value, 3000, gives 1D.
        QVERIFY2(sent.first().startsWith("O 00 03 0E 00 00 00 00 07 07 FF 00 00 01 00 00 0E 0E FF 00 00 02 00 00 20 1D"),
                 qPrintable(sent.first()));

        const XmlTree::Node root =
            XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(m.device.name));
        QStringList items;
        for (const XmlTree::Node &c : root.children)
            for (const XmlTree::Node &e : c.children)
                if (e.tag == QLatin1String("dpi"))
                    for (const XmlTree::Node &item : e.children)
                        items << item.attributes.value("dpiX");
        // The file holds the value of the release; 3100 and 3200 were overwritten. The other
        // stages keep their values and order.
        QCOMPARE(items, (QStringList{"800", "1500", "3300", "4500", "6000", "400"}));
        isLogin = false;
        QVERIFY(QuorTest::setSetting(dataPath + QStringLiteral("/data/config.ini"), QStringLiteral("/service/root"),
                                     QVariant()));
    }

    // ------------------------------------------------------------ Win lock state

    void lockStateReportedByTheKeyboard_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("sent");
        // Locking sends the default bits, 08, and unlocking sends 0. Keyboard 10 gets no report,
        // since its bits don't depend on the lock.
        QTest::newRow("keyboard 3") << 3 << QStringList{"F 02 06 08", "F 02 06"};
        QTest::newRow("keyboard 10") << 10 << QStringList{};
    }

    void lockStateReportedByTheKeyboard()
    {
        QFETCH(int, model);
        QFETCH(QStringList, sent);
        Rig rig(DeviceType::Keyboard, model);
        auto &m = rig.as<Open<DKManager>>();
        m.initialWritePending = false;
        // A reference into the simulated device: what is set here is what the next poll reads.
        auto &status = rig.sim->modelAs<ProductModel>().status;
        // Locked, locked again, unlocked: a report for each change only.
        for (int lock : {0x10, 0x10, 0x00}) {
            ProductStatus s;
            s.winLock = lock;
            status.set(s);
            // A new spy on each pass, made before the poll, ties the count of 1 to that poll.
            QSignalSpy decoded(m.currentWorker(), &Thread::deviceWinLock);
            m.poll();
            QTRY_COMPARE(decoded.count(), 1);
            // Serves the manager's own queued call for the decoded state, which may still be
            // waiting when the spy has counted.
            QCoreApplication::processEvents();
        }
        QCOMPARE(rig.sent(), sent);
    }

    // ------------------------------------------------------------ DPI keys

    void dpiKeys_data()
    {
        QTest::addColumn<int>("count");          // stages the profile holds
        QTest::addColumn<QList<int>>("off");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("event");          // 15 cycle, 16 up, 17 down
        QTest::addColumn<int>("expected");       // -1: nothing happens

        QTest::newRow("cycle skips a stage that is off") << 6 << QList<int>{2} << 1 << 15 << 3;
        QTest::newRow("cycle wraps before the sniper stage") << 6 << QList<int>{} << 4 << 15 << 0;
        // From 3 the search passes 4 (off), the sniper stage 5 and 0 (off), and stops at 1.
        QTest::newRow("cycle wraps past stages that are off") << 6 << QList<int>{4, 0} << 3 << 15 << 1;
        // The search comes round to the stage it began with. That counts as a change: the report
        // is sent and the signal emitted, unlike the rows with -1.
        QTest::newRow("cycle, every other stage off") << 6 << QList<int>{0, 2, 3, 4} << 1 << 15 << 1;
        QTest::newRow("cycle, three stages") << 3 << QList<int>{} << 2 << 15 << 0;
        // Stage 4 isn't among the three the profile holds, so there is no place to search from.
        QTest::newRow("cycle, current stage missing") << 3 << QList<int>{} << 4 << 15 << -1;
        QTest::newRow("up") << 6 << QList<int>{} << 1 << 16 << 2;
        QTest::newRow("up past stages that are off") << 6 << QList<int>{2, 3} << 1 << 16 << 4;
        // Up and down stop at the ends where cycle wraps around.
        QTest::newRow("up from the last stage") << 6 << QList<int>{} << 4 << 16 << -1;
        QTest::newRow("up, never to the sniper stage") << 6 << QList<int>{4} << 3 << 16 << -1;
        QTest::newRow("up, four stages") << 4 << QList<int>{} << 3 << 16 << -1;
        QTest::newRow("up, last stage of five off") << 5 << QList<int>{4} << 3 << 16 << -1;
        QTest::newRow("down") << 6 << QList<int>{} << 3 << 17 << 2;
        QTest::newRow("down past a stage that is off") << 6 << QList<int>{2} << 3 << 17 << 1;
        QTest::newRow("down from the first stage") << 6 << QList<int>{} << 0 << 17 << -1;
        QTest::newRow("down, every lower stage off") << 6 << QList<int>{0, 1, 2} << 3 << 17 << -1;
    }

    void dpiKeys()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, off);
        QFETCH(int, current);
        QFETCH(int, event);
        QFETCH(int, expected);
        Rig rig(DeviceType::Mouse, 3);
        auto &m = rig.as<OpenMouse>();
        // Replaces the stages of the Rig in the current profile alone, which is the copy the key
        // handling works on.
        m.currentConfig.dpiLevels = stages(off, count);
        m.currentConfig.dpiIndex = current;
        QSignalSpy changed(&m, &DMManager::dpiChanged);
        QSignalSpy saved(&m, &DeviceManager::deviceChanged);

        deliver(rig, m.currentWorker(), HidLink::SecondInterface, keyReply(event));
        // Where no stage can be reached, the key must leave no trace: no report, no signal,
        // nothing saved, and the current stage as it was.
        if (expected < 0) {
            QVERIFY(rig.sent().isEmpty());
            QCOMPARE(changed.count(), 0);
            QCOMPARE(saved.count(), 0);
            QCOMPARE(m.currentConfig.dpiIndex, current);
            return;
        }
        // Stage 0 needs a text of its own, as its zero byte is trimmed by describe().
        const QString report = expected == 0 ? QStringLiteral("O 00 03 0E 01")
                                             : QStringLiteral("O 00 03 0E 01 %1").arg(expected, 2, 10, QLatin1Char('0'));
        QCOMPARE(rig.sent(), QStringList{report});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), expected);
        QCOMPARE(rig.saved("dpi", "index"), QString::number(expected));
    }

    // The sniper stage is held while the key is, and never stored.
    void sniperKey_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("reports");   // input reports: id, type, hidCode
        QTest::addColumn<QStringList>("sent");
        // On model 3 the last byte tells press (01) from release (00). The release returns to
        // stage 2, and the report with every key up that follows adds nothing.
        QTest::newRow("press, release") << 3 << QStringList{"01 12 01", "01 12 00", "01 00 00"}
                                        << QStringList{"O 00 03 0E 01 05", "O 00 03 0E 01 02"};
        // On model 6 a press comes with 00 and the release arrives as "01 00 00". A repeated press
        // sends stage 5 again, while a second release sends nothing because the sniper stage has
        // already ended.
        QTest::newRow("model 6: presses, then every key up")
            << 6 << QStringList{"01 12 00", "01 12 00", "01 00 00", "01 00 00"}
            << QStringList{"O 00 03 0E 01 05", "O 00 03 0E 01 05", "O 00 03 0E 01 02"};
        QTest::newRow("model 6: every key up alone") << 6 << QStringList{"01 00 00"} << QStringList{};
    }

    void sniperKey()
    {
        QFETCH(int, model);
        QFETCH(QStringList, reports);
        QFETCH(QStringList, sent);
        Rig rig(DeviceType::Mouse, model);
        auto &m = rig.as<OpenMouse>();
        m.currentConfig.dpiIndex = 2;
        QSignalSpy saved(&m, &DeviceManager::deviceChanged);
        QSignalSpy changed(&m, &DMManager::dpiChanged);
        // These reports come in on the first interface and are read by readThread, unlike the DPI
        // keys, which pass through the current worker.
        for (const QString &r : reports)
            deliver(rig, m.readThread, HidLink::FirstInterface, bytes(r));
        QCOMPARE(rig.sent(), sent);
        QVERIFY(!m.sniperActive);
        // The current stage is the one the release went back to, so it must have stayed 2 while
        // stage 5 was held.
        QCOMPARE(m.currentConfig.dpiIndex, 2);
        QCOMPARE(saved.count(), 0);
        QCOMPARE(changed.count(), 0);
    }

    // The sniper key of a profile without a sniper stage sends nothing.
    void sniperStageMissing()
    {
        Rig rig(DeviceType::Mouse, 3);
        auto &m = rig.as<OpenMouse>();
        // Stages 0 to 4 remain, so the sniper stage, index 5, can't be found.
        m.currentConfig.dpiLevels = stages({}, 5);
        deliver(rig, m.currentWorker(), HidLink::SecondInterface, keyReply(18, 1));
        // The press is still noted as held, although there is no stage to switch to.
        QVERIFY(m.sniperActive);
        QVERIFY(rig.sent().isEmpty());
    }
};

// The .moc file has to be included after the class: a Q_OBJECT class defined in a .cpp file gets
// its meta-object code in that file, and it needs the full class definition.
QUOR_TEST_MAIN(TestDeviceOptions)
#include "tst_deviceoptions.moc"
