// Macros on the device through the keyboard and mouse managers on simulated
// devices: the 02 03 streams by exact bytes, the limits and their message,
// the macro editor's changes, the bound-macro checks and the on-board block.

#include "quortest.h"

#include "logcapture.h"
#include "messageanswer.h"
#include "settingstest.h"
#include "simmanager.h"
#include "simtest.h"

#include "core/global.h"
#include "core/settingsxml.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"

using namespace SimHid;

namespace {

// The on-board steps send what the write would start with, so the
// transcript shows where they came.
class Keyboard : public DKManager
{
public:
    using DKManager::boundMacroNumbers;
    using DKManager::currentMacroNumber;
    using DKManager::macroBuffer;
    using DKManager::macroCursor;
    using DKManager::onboardWriteRunning;

    // Replaces the real write with one output report, so editedMacros can expect "O 00 03 05 80 04
    // FF" straight after the stream. It leaves onboardWriteRunning alone.
    void startOnboardWrite() override { sendBytes({0x00, 0x03, 0x05, 0x80, 0x04, 0xFF}, ReportItem::Output, true); }
};

// Opens the cursor and the running flag to the tests, and takes the on-board macro list from the
// test instead of collecting it.
class Mouse : public DMManager
{
public:
    using DMManager::boundMacroNumbers;
    using DMManager::macroCursor;
    using DMManager::onboardWriteRunning;
    // Copied into onboardMacros on each collection, so set it before the call that may start an
    // on-board write.
    QList<int> onboard;

protected:
    void collectOnboardMacros() override { onboardMacros = onboard; }
    void sendOnboardMacroPage(int n) override
    {
        // The sixth byte is the macro under macroCursor, or 0 when the cursor is past the end of
        // the list. With onboard {7}, cursor 0 and page 0 the transcript reads "O 00 03 05 82 01
        // 07", the trailing zeros not shown.
        sendBytes({0x00, 0x03, 0x05, 0x82, 0x01, static_cast<unsigned char>(onboardMacros.value(macroCursor)), 0x00,
                   static_cast<unsigned char>(n)},
                  ReportItem::Output, false);
    }
};

// "key 65 down 0;mouse 232 up 5": type, code, state and delay per event.
Macro macroOf(int number, const QString &script, int times = 1)
{
    // An empty script yields a macro without events, because empty parts are skipped. Missing
    // fields become empty text or 0 rather than failing.
    Macro m;
    m.index = number;
    for (int t = 0; t < times; ++t) {
        for (const QString &event : script.split(';', Qt::SkipEmptyParts)) {
            const QStringList f = event.split(' ');
            MacroEvent e;
            e.type = f.value(0);
            e.keyCode = f.value(1).toInt();
            e.state = f.value(2);
            e.delay = f.value(3).toInt();
            m.events << e;
        }
    }
    return m;
}

// Takes the first macro by value, so the caller's copy is untouched; the result keeps the first
// macro's number.
Macro joined(Macro first, const Macro &second)
{
    first.events += second.events;
    return first;
}

// Uses row 65 of keyTable whatever the key index, so bindings differ just in index and macro
// number. The number is passed as text.
KeyAssignment bind(int keyIndex, int number)
{
    return SettingsTest::assignment(keyTable.value(65), keyIndex, FeatureMacro, QString::number(number));
}

// Binds the macros to main-layer keys counted from 1: {7, 9} puts 7 on key 1 and 9 on key 2.
// Without a list the profile binds nothing.
DeviceConfig profile(int number, const QList<int> &macros = {})
{
    DeviceConfig c;
    c.index = number;
    c.name = QStringLiteral("PROFILE%1").arg(number);
    for (int i = 0; i < macros.size(); ++i)
        c.keySet.insert(i + 1, bind(i + 1, macros.at(i)));
    return c;
}

// Must get the same type as simulated() and takeOver(), or manager and device disagree. Any type
// other than Keyboard gives a Mouse.
std::unique_ptr<KeyDeviceManager> manager(int type)
{
    if (type == DeviceType::Keyboard)
        return std::make_unique<Keyboard>();
    return std::make_unique<Mouse>();
}

DevicePtr simulated(int type)
{
    return type == DeviceType::Keyboard ? keyboard(0x0140) : mouse(0x0240);
}

// Attaches the manager to the simulated device and puts the test's profiles in place. configs must
// not be empty, since its first entry becomes the current profile.
void takeOver(KeyDeviceManager &m, const DevicePtr &sim, int type, int model, const QList<DeviceConfig> &configs)
{
    Device d = QuorTest::pluggedDevice(sim, type, model);
    // Set before setDevice, and at 1000 seconds far longer than a test runs, so that polling does
    // not add reports to the transcript.
    m.pollIntervalMs = 1000000;
    m.setDevice(d);
    // Assigned after setDevice, which hands over a device of its own and would otherwise replace
    // these values.
    m.device.configs = configs;
    m.device.index = configs.first().index;
    m.currentConfig = configs.first();
    // Lets the reports caused by taking over the device finish before the transcript is cleared,
    // so a test sees just what its own calls send.
    QuorTest::settledReports(m, sim);
    clearTranscript();
}

// Repeats the entry n times, separated by spaces; the count is n, not four.
QString fourTimes(const QString &entry, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << entry;
    return l.join(' ');
}

const int K = DeviceType::Keyboard;
const int M = DeviceType::Mouse;

} // namespace

// Each slot X_data supplies the rows for slot X. The device tests share one pattern: build a
// simulated device and a manager, takeOver, fill macroList, make the call, then compare the
// settled reports.
class TestMacroStreams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SettingsXml xml;
        Q_UNUSED(xml)
        qRegisterMetaType<Device>();
        // Static, so it holds for the managers of every test in this run.
        KeyDeviceManager::readerTimeoutMs = 50;
    }

    // Qt Test calls this before each data row too. Rows append to the global macroList, so they
    // count on not finding macros from the row before.
    void init() { QuorTest::freshManagerState(); }

    // Also runs after a failed row, where the failing QCOMPARE has returned before releaseDevice
    // was reached.
    void cleanup() { QuorTest::endManagerTest(); }

    // One profile binds the macro and number 9, which has no macro; macro 8
    // is in the list but unbound. Keyboards pause after a macro's last report.
    void streams_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("times");
        QTest::addColumn<QStringList>("expected");
        // In the rows below, 07 00 is the macro number, low byte first, and the next 00 the report
        // index. After 01 00 80 73 each event takes four bytes: delay low byte first, 00 for down
        // or 80 for up, then the code. So "key 65 up 1000" becomes E8 03 80 04. Code 232 goes out
        // as F0 from a keyboard but as E8, its own value, from a mouse.
        const QString three = QStringLiteral("key 65 down 0;key 65 up 1000;mouse 232 down 2");
        QTest::newRow("3 events, keyboard") << K << 7 << three << 1
            << QStringList{"F 02 03 07 00 00 01 00 80 73 03 00 00 04 E8 03 80 04 03 00 00 F0 |pause"};
        QTest::newRow("3 events, mouse") << M << 7 << three << 1
            << QStringList{"F 02 03 07 00 00 01 00 80 73 03 00 00 04 E8 03 80 04 03 00 00 E8"};
        // 4 + 14 x 4 = 60 bytes fill the first report exactly, so the closing 00 00 needs a second
        // one. Its zeros are not shown, which leaves the bare header.
        QTest::newRow("14 events: 2 reports") << K << 7 << "key 65 down 3" << 14
            << QStringList{"F 02 03 07 00 00 01 00 80 73 " + fourTimes("03 00 00 04", 14), "F 02 03 07 00 01 |pause"};
        QTest::newRow("delays 0, 2 and 3 are 3") << K << 7 << "key 65 down 0;key 65 up 2;key 65 down 3" << 1
            << QStringList{"F 02 03 07 00 00 01 00 80 73 03 00 00 04 03 00 80 04 03 00 00 04 |pause"};
        // Only the low 16 bits are sent: 70000 - 65536 = 4464 = 0x1170, hence 70 11. The delay
        // wraps instead of being capped.
        QTest::newRow("delay beyond 16 bits") << K << 7 << "key 65 down 70000" << 1
            << QStringList{"F 02 03 07 00 00 01 00 80 73 70 11 00 04 |pause"};
        QTest::newRow("mouse buttons, keyboard") << K << 7 << "mouse 233 down 5;mouse 234 up 5" << 1
            << QStringList{"F 02 03 07 00 00 01 00 80 73 05 00 00 F1 05 00 80 F2 |pause"};
        QTest::newRow("mouse buttons, mouse") << M << 7 << "mouse 233 down 5;mouse 234 up 5" << 1
            << QStringList{"F 02 03 07 00 00 01 00 80 73 05 00 00 E9 05 00 80 EA"};
        // Without events the 80 73 is missing as well; just the leading 01 remains visible.
        QTest::newRow("empty macro, keyboard") << K << 7 << "" << 1 << QStringList{"F 02 03 07 00 00 01 |pause"};
        QTest::newRow("empty macro, mouse") << M << 7 << "" << 1 << QStringList{"F 02 03 07 00 00 01"};
        // 300 = 0x012C, so the high byte of the number is in use: 2C 01.
        QTest::newRow("macro 300") << K << 300 << "key 65 down 3" << 1
            << QStringList{"F 02 03 2C 01 00 01 00 80 73 03 00 00 04 |pause"};
        // The delay is still written, but the state and code bytes stay 0; the same key with
        // "down" would end in 04.
        QTest::newRow("neither down nor up") << K << 7 << "key 65 press 5" << 1
            << QStringList{"F 02 03 07 00 00 01 00 80 73 05 |pause"};
        // The event keeps its four bytes with a zero code, so it is not dropped from the stream.
        QTest::newRow("key without a row") << M << 7 << "key 999 down 3" << 1
            << QStringList{"F 02 03 07 00 00 01 00 80 73 03"};
    }

    void streams()
    {
        QFETCH(int, type);
        QFETCH(int, number);
        QFETCH(QString, events);
        QFETCH(int, times);
        QFETCH(QStringList, expected);
        const DevicePtr sim = simulated(type);
        auto m = manager(type);
        takeOver(*m, sim, type, type == K ? 3 : 6, {profile(1, {number, 9})});
        macroList << macroOf(8, "key 65 down 3") << macroOf(number, events, times);

        // The queue shows the pauses, the device transcript does not. This comparison has to come
        // first, because replaceInStrings below strips the marks from expected itself.
        const QStringList queued = QuorTest::queuedReports(*m, [&] { m->sendMacros(); });
        QCOMPARE(queued, expected);
        QCOMPARE(QuorTest::settledReports(*m, sim), expected.replaceInStrings(" |pause", ""));
        m->releaseDevice();
    }

    // Keyboards keep the first 127 events; mice send them all.
    void longMacros_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("keyboard") << K;
        QTest::newRow("mouse") << M;
    }

    void longMacros()
    {
        QFETCH(int, type);
        const DevicePtr sim = simulated(type);
        auto m = manager(type);
        takeOver(*m, sim, type, type == K ? 3 : 6, {profile(1, {7})});
        // 150 events in all. The tail uses another key and state, so a last report ending in 80 05
        // proves that the tail was sent.
        macroList = {joined(macroOf(7, "key 65 down 3", 127), macroOf(7, "key 66 up 3", 23))};
        m->sendMacros();
        const QStringList reports = QuorTest::settledReports(*m, sim);
        if (type == K) {
            // 4 x 127 + 6 = 514 bytes: reports 0..8, the last with events 119..126 and the closing 00 00.
            QCOMPARE(reports.size(), 9);
            QCOMPARE(reports.last(), "F 02 03 07 00 08 " + fourTimes("03 00 00 04", 8));
        } else {
            // 4 + 150 x 4 + 2 = 606 bytes at 60 per report make 11 reports. The last, index 0A,
            // holds event 149 and the closing zeros.
            QCOMPARE(reports.size(), 11);
            QCOMPARE(reports.last(), QStringLiteral("F 02 03 07 00 0A 03 00 80 05"));
        }
        m->releaseDevice();
    }

    // sendMacros takes up to 15 (mouse 6) and refuses more with the message.
    void limits_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bound");
        QTest::addColumn<bool>("refused");
        QTest::newRow("keyboard, 15") << K << 15 << false;
        QTest::newRow("keyboard, 16") << K << 16 << true;
        QTest::newRow("mouse, 6") << M << 6 << false;
        QTest::newRow("mouse, 7") << M << 7 << true;
    }

    void limits()
    {
        QFETCH(int, type);
        QFETCH(int, bound);
        QFETCH(bool, refused);
        const DevicePtr sim = simulated(type);
        auto m = manager(type);
        // Macros 1 to 5 go to the first profile and the rest to the second, so the limit has to be
        // counted across profiles.
        QList<int> first;
        QList<int> second;
        for (int n = 1; n <= bound; ++n) {
            (n <= 5 ? first : second) << n;
            macroList << macroOf(n, "key 65 down 3");
        }
        // Profile 2 also binds 1 again: counted once.
        takeOver(*m, sim, type, type == K ? 3 : 6, {profile(1, first), profile(2, second << 1)});
        // Has to exist before updateMacros, which may raise the message box that it answers.
        QuorTest::MessageAnswerer answerer(QMessageBox::Ok);

        m->updateMacros();
        const QStringList sent = QuorTest::settledReports(*m, sim);
        if (refused) {
            // Waits for the message, as it may appear after the call returns. A refusal sends
            // nothing at all, not even the macros within the limit.
            QTRY_COMPARE(answerer.seen, QStringList{"Title: " + languageText("bindMacroTip")});
            QCOMPARE(sent, QStringList{});
        } else {
            QVERIFY(answerer.seen.isEmpty());
            // One event needs 4 + 4 + 2 = 10 bytes and so one report per macro; a macro sent twice
            // would show up as an extra report.
            QCOMPARE(sent.size(), bound);
        }
        m->releaseDevice();
    }

    // Profile 1 binds 7; the edited macros are re-sent only when bound, and
    // the on-board copy follows where the device keeps one.
    void editedMacros_data()
    {
        // mr1 picks the case: 1 names the profile that binds macro 7, 2 the one that binds
        // nothing, 0 none. A keyboard needs that profile to bind the edited macro; the mouse rows
        // go on board with 2 as well.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("mr1");
        QTest::addColumn<int>("edited");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("onboard");
        const QString stream = QStringLiteral("F 02 03 07 00 00 01 00 80 73 03 00 00 04");
        const QString start = QStringLiteral("O 00 03 05 80 04 FF");
        QTest::newRow("keyboard, unbound macro") << K << 3 << 1 << 8 << QStringList{} << false;
        QTest::newRow("keyboard, MR1 profile binds it") << K << 3 << 1 << 7 << QStringList{stream, start} << true;
        QTest::newRow("keyboard 10") << K << 10 << 1 << 7 << QStringList{stream} << false;
        QTest::newRow("keyboard, MR1 empty") << K << 3 << 0 << 7 << QStringList{stream} << false;
        QTest::newRow("keyboard, MR1 profile does not bind it") << K << 3 << 2 << 7 << QStringList{stream} << false;
        QTest::newRow("mouse, on board") << M << 6 << 2 << 7 << QStringList{stream, "O 00 03 05 82 01 07"} << true;
        QTest::newRow("mouse 3, on board") << M << 3 << 1 << 7 << QStringList{stream, "O 00 03 05 82 01 07"} << true;
        QTest::newRow("mouse, no slot held") << M << 6 << 0 << 7 << QStringList{stream} << false;
        QTest::newRow("mouse, unbound macro") << M << 6 << 2 << 8 << QStringList{} << false;
    }

    void editedMacros()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(int, mr1);
        QFETCH(int, edited);
        QFETCH(QStringList, expected);
        QFETCH(bool, onboard);
        const DevicePtr sim = simulated(type);
        auto m = manager(type);
        takeOver(*m, sim, type, model, {profile(1, {7}), profile(2)});
        m->device.mr1 = mr1;
        macroList << macroOf(7, "key 65 down 3") << macroOf(8, "key 65 down 3");
        // The cursor starts at a stale 3, past the end of {7}. If the write did not reset it, the
        // page request would carry macro 0 instead of 7.
        if (auto *mouse = dynamic_cast<Mouse *>(m.get())) {
            mouse->onboard = {7};
            mouse->macroCursor = 3;
        }

        m->onMacroChanged({edited});
        QCOMPARE(QuorTest::settledReports(*m, sim), expected);
        // The Keyboard override just sends bytes, so the flag has to be raised by the manager's
        // own code around it.
        if (auto *k = dynamic_cast<Keyboard *>(m.get()))
            QCOMPARE(k->onboardWriteRunning, onboard);
        if (auto *mouse = dynamic_cast<Mouse *>(m.get())) {
            QCOMPARE(mouse->onboardWriteRunning, onboard);
            // Without an on-board write the cursor must stay where it was.
            QCOMPARE(mouse->macroCursor, onboard ? 0 : 3);
        }
        m->releaseDevice();
    }

    void boundChecks()
    {
        Keyboard m;
        DeviceConfig first = profile(1);
        // Macro 7 sits on the Fn layer alone, so finding it proves that fnSet is searched along
        // with keySet.
        first.fnSet.insert(3, bind(3, 7));
        m.device.configs = {first, profile(2, {8})};
        QuorTest::LogCapture log;
        // One bound number is enough: 5 is bound nowhere, 8 by the second profile.
        QVERIFY(m.checkMacroIsBind(QList<int>{5, 8}));
        QVERIFY(!m.checkMacroIsBind(QList<int>{5}));
        // Counted before the calls that take a profile number, so it covers just the two checks
        // above.
        QCOMPARE(log.count("checkMacroIsBind true"), 1);
        QCOMPARE(log.count("checkMacroIsBind false"), 1);
        // Only the profiles of that number.
        QVERIFY(m.checkMacroIsBind(1, {7}));
        QVERIFY(!m.checkMacroIsBind(1, {8}));
        QVERIFY(m.checkMacroIsBind(2, {8}));
        QVERIFY(!m.checkMacroIsBind(3, {7, 8}));

        // What a profile binds joins boundMacroNumbers once, main layer first.
        m.boundMacroNumbers = {8};
        DeviceConfig both = profile(3, {8, 5});
        // Macro 4 is on key 1, below the key 2 that holds 5, yet must come after it: the layer
        // decides the order before the key index does. The 8 already listed is not added again.
        both.fnSet.insert(1, bind(1, 4));
        m.addProfileMacros(both);
        QCOMPARE(m.boundMacroNumbers, (QList<int>{8, 5, 4}));
    }

    // The block of the on-board macro pages: 01 00, the image of at most 127
    // events, zeros to 512 bytes.
    void onboardBlock()
    {
        Keyboard m;
        // The last three events differ from the first 127, so any of them reaching the block would
        // change its final bytes.
        macroList = {joined(macroOf(6, "key 65 down 3", 127), macroOf(6, "mouse 232 up 9", 3)), macroOf(4, "")};
        m.boundMacroNumbers = {5, 6, 4};
        const QByteArray before = m.macroBuffer;
        QCOMPARE(before, QByteArray(512, '\0'));

        // The cursor is an index into boundMacroNumbers, here 0. A number without a macro leaves
        // the buffer as it was.
        m.loadNextMacro();   // 5 has no macro
        QCOMPARE(m.currentMacroNumber, -1);
        QCOMPARE(m.macroBuffer, before);

        m.macroCursor = 1;
        m.loadNextMacro();
        QCOMPARE(m.currentMacroNumber, 6);
        QCOMPARE(m.macroBuffer.size(), 512);
        QCOMPARE(m.macroBuffer.left(4).toHex(' ').toUpper(), QByteArray("01 00 80 73"));
        // 4 + 127 x 4 = 512, so the 127th event ends exactly at the end of the block, with no room
        // for closing zeros.
        QCOMPARE(m.macroBuffer.right(4).toHex(' ').toUpper(), QByteArray("03 00 00 04"));

        m.macroCursor = 2;
        m.loadNextMacro();
        QCOMPARE(m.currentMacroNumber, 4);
        // Loading an empty macro must wipe the image of macro 6 left in the buffer, leaving just
        // the leading 01.
        QCOMPARE(m.macroBuffer, QByteArray(512, '\0').replace(0, 1, "\x01"));

        // One past the last entry: the load does nothing and the current number stays at 4.
        m.macroCursor = 3;
        m.loadNextMacro();
        QCOMPARE(m.currentMacroNumber, 4);
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
QUOR_TEST_MAIN(TestMacroStreams)
#include "tst_macrostreams.moc"
