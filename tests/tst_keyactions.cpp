// Device keys that the computer carries out: which assignment a key event
// finds, what opening a program, typing a text and switching the profile do,
// and the events arriving from a simulated keyboard and mouse. Programs and
// keys go to recording layers: nothing is started or typed.

#include "quortest.h"

#include "fakekeysynthesizer.h"
#include "fakeprogramlauncher.h"
#include "logcapture.h"
#include "simtest.h"

#include "core/global.h"
#include "core/hidlink.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "platform/programlauncher.h"

#include "simhid.h"
#include "simmodels.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using namespace SimHid;

namespace {

// Compared whole and in order: the modifier goes down first and comes up last, so the second key
// is struck while it is held. An extra or missing event fails the comparison.
const QStringList CtrlV{"11 down", "56 down", "56 up", "11 up"};

// The number goes into index and is independent of where the profile stands in a device's list.
DeviceConfig profile(int number)
{
    DeviceConfig c;
    c.index = number;
    c.name = QStringLiteral("PROFILE%1").arg(number);
    return c;
}

// "key|5|7|04|/opt/tool;fn|2|6|E1|text": layer, key index, kind, HID usage
// text, value.
void assign(DeviceConfig &config, const QString &entries)
{
    // Empty entries are skipped, so an empty string assigns nothing. Empty fields inside an entry
    // are kept: "key|4|7||/opt/empty" still splits into five, with an empty usage. All five must
    // be there, and a value cannot itself contain ';' or '|'.
    for (const QString &entry : entries.split(';', Qt::SkipEmptyParts)) {
        const QStringList f = entry.split('|');
        KeyAssignment a;
        a.keyIndex = f.at(1).toInt();
        a.type = f.at(2).toInt();
        a.key.hidCode = f.at(3);
        a.value = f.at(4);
        (f.at(0) == QLatin1String("fn") ? config.fnSet : config.keySet).insert(a.keyIndex, a);
    }
}

// A manager of that kind holding profiles 1 (current, with `entries`) and 3;
// no device behind it.
std::unique_ptr<KeyDeviceManager> manager(int kind, const QString &entries)
{
    // Any kind other than Keyboard gets the mouse manager.
    std::unique_ptr<KeyDeviceManager> m;
    if (kind == DeviceType::Keyboard)
        m = std::make_unique<DKManager>();
    else
        m = std::make_unique<DMManager>();
    m->device.name = QStringLiteral("actions-%1").arg(kind);
    m->device.type = kind;
    m->device.model = 3;
    DeviceConfig first = profile(1);
    assign(first, entries);
    // Numbers and positions differ on purpose: profile 1 stands at position 0 and profile 3 at
    // position 1, so a test can tell which of the two was used. The assignments are already in the
    // first profile here, so the list and currentConfig get the same ones.
    m->device.configs = {first, profile(3)};
    m->device.index = 1;
    m->currentConfig = first;
    return m;
}

// Calls the manager's slot by name through the meta-object system, so renaming the slot or
// changing its parameter types still compiles here. The connection is direct: the slot has
// returned before the caller looks at the results, with no event loop needed.
void keyEvent(KeyDeviceManager &m, int type, int hidCode, int isFn)
{
    QMetaObject::invokeMethod(&m, "onDeviceReadData", Qt::DirectConnection, Q_ARG(int, type), Q_ARG(int, hidCode),
                              Q_ARG(int, isFn));
}

} // namespace

// The table-driven test feeds events straight into the manager's slot to check the choice of
// assignment. The last test sends raw reports through simulated devices instead, to check that the
// bytes are decoded into the same events.
class TestKeyActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A static setting shared by the managers, so it is set once before any test makes one.
        KeyDeviceManager::readerTimeoutMs = 50;
        qRegisterMetaType<Device>();
    }

    // Assignments saved on disk or a text left on the clipboard by one test must not decide the
    // next one's result.
    void init()
    {
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
        QGuiApplication::clipboard()->clear();
    }

    // The system's launcher takes the whole text as the program: no shell and
    // no arguments split off it.
    void launcherStartsThePathAsItStands()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("ran"));
        ProgramLauncher &launcher = ProgramLauncher::instance();
        // A shell, or a split at the spaces, would run touch and create the marker. Taken whole,
        // neither text names an existing program, so the start fails.
        QVERIFY(!launcher.start(QStringLiteral("/bin/sh -c 'touch %1'").arg(marker)));
        QVERIFY(!launcher.start(QStringLiteral("touch %1").arg(marker)));
        // The counterpart: a plain path does start, so the refusals above are not just a launcher
        // that always fails.
        QVERIFY(launcher.start(QStandardPaths::findExecutable(QStringLiteral("true"))));
        // A process started by mistake runs on its own. Without this wait the check could come
        // before it had created the marker.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(marker));
    }

    // Off X11 the system's layer sends nothing and says so once; the text
    // still goes to the clipboard.
    void withoutAnXDisplayNoKeysAreSent()
    {
        // No recording layer is set up in this test, so the platform must be the offscreen one
        // before anything is pasted.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        QuorTest::LogCapture log;
        const auto m = manager(DeviceType::Keyboard, QString());
        // Two pastes are needed to show that the message is not repeated; the second text on the
        // clipboard shows that the work goes on after it.
        m->pasteText(QStringLiteral("first"));
        m->pasteText(QStringLiteral("second"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
        int said = 0;
        for (const QString &line : log.messages())
            said += line.contains(QLatin1String("synthesised keys")) ? 1 : 0;
        QCOMPARE(said, 1);
        m->releaseDevice();
    }

    void keyActions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("hidCode");
        QTest::addColumn<int>("isFn");
        QTest::addColumn<QString>("expected");   // "start <path>", "paste <text>", "switch <position>" or empty

        // In the rows an event type goes with one kind of assignment: 12 starts a program from
        // kind 7, 13 pastes the text of kind 6, and 14 switches to the profile number held by kind
        // 9.
        const int kb = DeviceType::Keyboard;
        const int mouse = DeviceType::Mouse;
        QTest::newRow("open a program") << kb << "key|5|7|04|/opt/tool" << 12 << 4 << 0 << "start /opt/tool";
        QTest::newRow("a path is not split") << mouse << "key|5|7|04|/opt/my tool --flag" << 12 << 4 << 0
                                             << "start /opt/my tool --flag";
        QTest::newRow("usage read as hex") << kb << "key|5|7|E1|/opt/tool" << 12 << 0xE1 << 0 << "start /opt/tool";
        QTest::newRow("no key with that usage") << kb << "key|5|7|04|/opt/tool" << 12 << 5 << 0 << "";
        QTest::newRow("Fn set: only the Fn map") << kb << "key|5|7|04|/opt/normal;fn|9|7|04|/opt/fn" << 12 << 4 << 1
                                                 << "start /opt/fn";
        QTest::newRow("Fn clear: only the key map") << kb << "key|5|7|04|/opt/normal;fn|1|7|04|/opt/fn" << 12 << 4
                                                    << 0 << "start /opt/normal";
        QTest::newRow("Fn set, only the key map has it") << kb << "key|5|7|04|/opt/normal" << 12 << 4 << 1 << "";
        // Index 8 is listed before 3, so the order of the entries cannot be what decides.
        QTest::newRow("lower key index wins") << kb << "key|8|7|04|/opt/b;key|3|7|04|/opt/a" << 12 << 4 << 0
                                              << "start /opt/a";
        // The entries at indexes 1 and 2 have the same usage and lower indexes, but not the kind
        // that event 12 asks for.
        QTest::newRow("other kinds are skipped") << kb << "key|1|6|04|hello;key|2|9|04|3;key|7|7|04|/opt/x" << 12
                                                 << 4 << 0 << "start /opt/x";
        QTest::newRow("empty usage matches 0") << kb << "key|4|7||/opt/empty" << 12 << 0 << 0 << "start /opt/empty";
        QTest::newRow("unreadable usage matches 0") << mouse << "key|4|7|zz|/opt/zz" << 12 << 0 << 0 << "start /opt/zz";
        QTest::newRow("never this program by its name")
            << kb << "key|1|7|04|C:/Program Files/Kestro Quor Engine.exe" << 12 << 4 << 0 << "";
        QTest::newRow("the name in other letters is started")
            << kb << "key|1|7|04|C:/Program Files/kestro quor engine.EXE" << 12 << 4 << 0
            << "start C:/Program Files/kestro quor engine.EXE";
        QTest::newRow("never this program's executable")
            << mouse << "key|1|7|04|" + QCoreApplication::applicationFilePath() << 12 << 4 << 0 << "";
        QTest::newRow("type a text") << kb << "key|2|6|1E|Grüße, 世界" << 13 << 0x1E << 0 << "paste Grüße, 世界";
        QTest::newRow("type a text, mouse") << mouse << "fn|2|6|1E|gg" << 13 << 0x1E << 1 << "paste gg";
        // The value 3 is a profile number, while the expected 1 is that profile's position in the
        // list.
        QTest::newRow("switch the profile") << kb << "key|2|9|3A|3" << 14 << 0x3A << 0 << "switch 1";
        QTest::newRow("switch the profile, mouse") << mouse << "key|2|9|3A|3" << 14 << 0x3A << 0 << "switch 1";
        // There are two profiles, but none is numbered 2, so counting positions from one would
        // wrongly find profile 3.
        QTest::newRow("switch to a missing number") << kb << "key|2|9|3A|2" << 14 << 0x3A << 0 << "";
        QTest::newRow("switch to a non-number") << kb << "key|2|9|3A|three" << 14 << 0x3A << 0 << "";
        QTest::newRow("keyboard ignores the DPI keys") << kb << "key|2|7|00|/opt/x" << 15 << 0 << 0 << "";
        // The usage matches an assignment here, so only the event type can be the reason that
        // nothing happens.
        QTest::newRow("unknown event") << kb << "key|2|7|04|/opt/x" << 11 << 4 << 0 << "";
    }

    void keyActions()
    {
        QFETCH(int, kind);
        QFETCH(QString, entries);
        QFETCH(int, type);
        QFETCH(int, hidCode);
        QFETCH(int, isFn);
        QFETCH(QString, expected);
        // Neither fake is passed to the manager, so both have to exist before the event is fed in.
        QuorTest::FakeKeySynthesizer keys;
        QuorTest::FakeProgramLauncher launcher;
        QuorTest::LogCapture log;
        const auto m = manager(kind, entries);
        QSignalSpy switched(m.get(), &DeviceManager::configSwitched);

        keyEvent(*m, type, hidCode, isFn);

        // All effects are gathered into one text, so a second, unwanted action fails the row as
        // well, and an empty expectation means that nothing at all happened.
        QStringList actions;
        for (const QString &path : launcher.started)
            actions << "start " + path;
        // A text is typed by putting it on the clipboard and sending the paste keys, so the
        // clipboard counts only if keys were sent.
        if (!keys.events.isEmpty()) {
            QCOMPARE(keys.events, CtrlV);
            actions << "paste " + QGuiApplication::clipboard()->text();
        }
        for (const QList<QVariant> &s : switched)
            actions << QStringLiteral("switch %1").arg(s.first().toInt());
        QCOMPARE(actions.join('\n'), expected);
        if (expected.startsWith("switch"))
            QCOMPARE(m->currentConfig.index, 3);
        else
            QCOMPARE(m->currentConfig.index, 1);

        // What the user assigned never reaches the log.
        const QString value = entries.section('|', -1);
        // The value is the last field of the last entry. Those under three characters, such as "3"
        // or "gg", are not looked for, since they could turn up in a log line by chance.
        for (const QString &line : log.messages())
            QVERIFY2(value.size() < 3 || !line.contains(value), qPrintable(line));
        m->releaseDevice();
    }

    // The events arrive from the devices: a keyboard's input report and a
    // mouse's reply to the host.
    void eventsFromTheDevices()
    {
        QuorTest::FakeKeySynthesizer keys;
        QuorTest::FakeProgramLauncher launcher;
        const DevicePtr kb = keyboard(0x0170);
        const DevicePtr ms = mouse(0x0171);
        QList<Device> records;
        for (const DevicePtr &sim : {kb, ms}) {
            // The device has to be plugged in before it can be opened by the vendor and product id
            // filled in below.
            plug(sim);
            Device d;
            d.name = QStringLiteral("keys-%1").arg(sim->productId(), 4, 16, QLatin1Char('0'));
            d.type = sim == kb ? DeviceType::Keyboard : DeviceType::Mouse;
            d.model = 3;
            d.vid = Product::VendorId;
            d.pid = QStringLiteral("%1").arg(sim->productId(), 4, 16, QLatin1Char('0')).toUpper();
            QCOMPARE(HidLink::openDevice(d), HidLink::OpenResult::Opened);
            records << d;
        }
        const auto k = manager(DeviceType::Keyboard, "key|3|6|1E|typed;key|4|7|1F|/opt/kb");
        const auto m = manager(DeviceType::Mouse, "fn|3|6|05|mouse text;key|4|7|05|/opt/mouse");
        Device kbRecord = records.at(0);
        Device msRecord = records.at(1);
        for (const auto &pair : {std::make_pair(k.get(), &kbRecord), std::make_pair(m.get(), &msRecord)}) {
            // The record given to setDevice has no profiles, so the current one is saved first and
            // the list, index and current profile are put back afterwards.
            const DeviceConfig current = pair.first->currentConfig;
            pair.first->setDevice(*pair.second);
            pair.first->device.configs = {current, profile(3)};
            pair.first->device.index = 1;
            pair.first->currentConfig = current;
        }

        // Through the reader: type byte 1 (top bit Fn), usage byte 2.
        kb->send(HidLink::FirstInterface, bytes("01 0D 1E"));
        // 0D is 13 with the top bit clear, so usage 1E is looked up in the key map and finds
        // "typed". The report arrives asynchronously, hence the retrying comparison.
        QTRY_COMPARE(keys.events, CtrlV);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("typed"));
        // The same keyboard on its other interface, in the longer form: 0C is 12, the usage is 1F
        // and the last byte leaves Fn clear, which leads to /opt/kb.
        kb->send(HidLink::SecondInterface, bytes("83 05 84 0C 1F 00"));
        QTRY_COMPARE(launcher.started, QStringList{"/opt/kb"});

        // Through the worker: 83 05 84, type, usage, Fn in the top bit.
        keys.events.clear();
        // Type 13, usage 05, and 80 sets Fn, so the text comes from the Fn map. The key map has
        // the same usage, but for a program.
        ms->send(HidLink::SecondInterface, bytes("83 05 84 0D 05 80"));
        QTRY_COMPARE(keys.events, CtrlV);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mouse text"));
        ms->send(HidLink::FirstInterface, bytes("01 0C 05"));
        // The launcher's list was not cleared, so the keyboard's program is still in front.
        QTRY_COMPARE(launcher.started, (QStringList{"/opt/kb", "/opt/mouse"}));

        // The managers let go of their devices before the simulation is reset and the handles are
        // checked.
        k->releaseDevice();
        m->releaseDevice();
        reset();
        // Deferred deletions normally wait for the event loop. They are delivered by hand here,
        // after a short pause, so that those objects are gone before the handles are checked.
        QTest::qWait(30);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
    }
};

QUOR_TEST_MAIN(TestKeyActions)
#include "tst_keyactions.moc"
