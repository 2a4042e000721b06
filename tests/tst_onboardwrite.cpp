// The acknowledged on-board write of keyboards and mice against a simulated
// device that answers it: the transcripts of each family by exact bytes,
// refusals and silence at every step, writes asked for during a write, the
// first initialisation of the mouse's slots, and replies nobody waits for.

#include "quortest.h"

#include "messageanswer.h"
#include "simmanager.h"
#include "simtest.h"

#include "core/global.h"
#include "core/product.h"
#include "core/settingsxml.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "manager/keytables.h"

#include <QMessageBox>
#include <QPointer>
#include <QSettings>

using namespace SimHid;

namespace {

// Runs DKManager and DMManager against a simulated device that answers their reports. takeOver()
// lets the write started by setDevice finish, installs the answer script and the profiles, and
// empties the transcript. A test then starts a write, finishedWrite() waits for it to end, and the
// reports sent are compared as heads (command, page, slot) with chosen payload bytes. Keyboard and
// Mouse differ from the real managers in access only. The macro list, the settings and the
// transcript are global, so init() refills the macros and takeOver() has to come before what a
// test measures.
class Keyboard : public DKManager
{
public:
    using DKManager::DKManager;
    using DKManager::boundMacroNumbers;
    using DKManager::device_isCheckSuccess;
    using DKManager::device_isMacroSuccess;
    using DKManager::device_isWriteSuccess;
    using DKManager::device_writeDataPage;
    using DKManager::device_writeMacroPage;
    using DKManager::initialWritePending;
    using DKManager::mrMap;
    using DKManager::onboardWriteRunning;
    using DKManager::writeBusy;
};

class Mouse : public DMManager
{
public:
    using DMManager::curMrIndex;
    using DMManager::device_isCheckSuccess;
    using DMManager::device_isMacroSuccess;
    using DMManager::device_isWriteSuccess;
    using DMManager::device_writeDataPage;
    using DMManager::device_writeMacroPage;
    using DMManager::firstInitPending;
    using DMManager::initialWritePending;
    using DMManager::mr1Cleared;
    using DMManager::onboardWriteRunning;
    using DMManager::writeBusy;
};

// The four write sequences under test. K10 and M share model number 10, so the model alone does
// not tell them apart; takeOver() passes the device type along with it.
enum Family { K10, K, M6, M };

bool isMouse(Family f)
{
    return f == M6 || f == M;
}

int modelOf(Family f)
{
    switch (f) {
    case K10: return 10;
    case K: return 3;
    case M6: return 6;
    case M: return 10;
    }
    return 0;
}

DeviceConfig profile(int number, const QList<int> &macros = {})
{
    DeviceConfig c;
    c.index = number;
    c.name = QStringLiteral("PROFILE%1").arg(number);
    int key = 1;
    // Macros are bound to key indexes 1, 2, 3 and so on in list order, so the first one lands in
    // bytes 4..7 of a keyboard table.
    for (int m : macros) {
        KeyAssignment a;
        a.keyIndex = key;
        a.type = FeatureMacro;
        a.value = QString::number(m);
        a.mode = 1;
        a.repeat = 1;
        c.keySet.insert(key++, a);
    }
    return c;
}

// A macro long enough to fill every page of its block.
Macro macro(int number)
{
    Macro m;
    m.index = number;
    // The keys run through 65..84 and the delays from 1 to 200, so the content varies along the
    // block and pages in the wrong order would show.
    for (int i = 0; i < 200; ++i) {
        MacroEvent e;
        e.type = QStringLiteral("key");
        e.keyCode = 65 + i % 20;
        e.state = i % 2 ? QStringLiteral("up") : QStringLiteral("down");
        e.delay = i + 1;
        m.events << e;
    }
    return m;
}

// writeBusy() is reachable through the two test classes only, hence the casts. The pointer cast
// yields null for a mouse; the reference cast throws for a manager of neither class.
bool busy(KeyDeviceManager &m)
{
    if (auto *k = dynamic_cast<Keyboard *>(&m))
        return k->writeBusy();
    return dynamic_cast<Mouse &>(m).writeBusy();
}

std::unique_ptr<KeyDeviceManager> makeManager(Family f)
{
    if (isMouse(f))
        return std::make_unique<Mouse>();
    return std::make_unique<Keyboard>();
}

// The manager on a simulated device of that family, holding `configs`, the
// first one current; what setDevice sent (a write of the stored profiles,
// for some models) is over and out of the way, and the device then follows
// `script`.
void takeOver(KeyDeviceManager &m, const DevicePtr &sim, Family f, const QList<DeviceConfig> &configs,
              bool hasFn = false, const OnboardScript &script = {})
{
    Device d = QuorTest::pluggedDevice(sim, isMouse(f) ? DeviceType::Mouse : DeviceType::Keyboard, modelOf(f));
    // About a quarter of an hour, so that no polling falls into a test and adds reports to the
    // transcript.
    m.pollIntervalMs = 1000000;
    m.setDevice(d);
    // On a timeout the macro returns from the function around it. Inside the lambda that ends the
    // wait alone, and the rest of the set-up still runs.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!busy(m), 15000); }();
    QuorTest::settledReports(m, sim);
    // Installed only now, because the script counts reports: the write started by setDevice must
    // not use up its refusal or its silence. Its values are the pages of a macro block, the report
    // to refuse and the report to leave unanswered, with -1 for neither.
    sim->modelAs<OnboardModel>().setScript(script);
    m.device.hasFn = hasFn;
    // The profiles are put straight into the manager, without a second setDevice, which could
    // start a write of its own.
    m.device.configs = configs;
    m.device.index = configs.isEmpty() ? -1 : configs.first().index;
    if (!configs.isEmpty())
        m.currentConfig = configs.first();
    clearTranscript();
}

QByteArray bytesOf(const QString &line)
{
    // Drops the two characters in front of a transcript line and fills up with zeros to the full
    // report, so fixed offsets work on short lines too. The payload starts at byte 9.
    QByteArray b = QByteArray::fromHex(line.mid(2).toLatin1().replace(' ', ""));
    b.append(QByteArray(ReportBytes - b.size(), '\0'));
    return b;
}

// Bytes 1..8 of every report: the command without its payload.
QStringList heads(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines) {
        QByteArray h = bytesOf(l).mid(1, 8);
        // Trailing zeros are cut down to three bytes, so page 0 of a run reads "03 05 81 14" with
        // no page number. The helpers that build the expected heads cut theirs the same way.
        while (h.size() > 3 && h.endsWith('\0'))
            h.chop(1);
        out << QString::fromLatin1(h.toHex(' ').toUpper());
    }
    return out;
}

// Keeps the low byte only. Macro 300 therefore needs two calls: hexOf(300) gives 2C and hexOf(300
// >> 8) gives 01.
QString hexOf(int v)
{
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// The heads of pages first..last of one data run: `prefix` then the page number, then `suffix`.
QStringList pageHeads(const QString &prefix, int count, const QString &suffix = QString(), int first = 0)
{
    QStringList out;
    for (int n = first; n < first + count; ++n) {
        QString h = prefix + " " + hexOf(n) + (suffix.isEmpty() ? QString() : " " + suffix);
        // A zero page number vanishes only when nothing follows it: page 0 with suffix 02 stays
        // "03 05 81 14 00 02", and without a suffix it becomes "03 05 81 14".
        while (h.endsWith(" 00"))
            h.chop(3);
        out << h;
    }
    return out;
}

QStringList macroHeads(int count, int number, int pages)
{
    QStringList out;
    for (int n = 0; n < pages; ++n) {
        // The head holds the count of macros, the number with its low byte first, and the page.
        // Macro 300 alone gives "03 05 82 01 2C 01" for page 0 and "03 05 82 01 2C 01 01" for page
        // 1.
        QString h = QStringLiteral("03 05 82 %1 %2 %3 %4").arg(hexOf(count), hexOf(number), hexOf(number >> 8), hexOf(n));
        while (h.endsWith(" 00"))
            h.chop(3);
        out << h;
    }
    return out;
}

QStringList finishedWrite(KeyDeviceManager &m, const DevicePtr &sim, std::function<bool()> busy)
{
    // The macro contains a bare return, which would not compile in a function that returns a list;
    // the lambda takes it.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!busy(), 15000); }();
    return QuorTest::settledReports(m, sim);
}

} // namespace

class TestOnboardWrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QuorTest::setIdentity();
        SettingsXml xml;   // the key tables
        Q_UNUSED(xml)
        qRegisterMetaType<Device>();
        // Shortens the reader's wait so that the many managers set up and torn down here do not
        // slow the run.
        KeyDeviceManager::readerTimeoutMs = 50;
    }

    // Number 99, bound in one of the tests, is absent from this list. Some tests replace the list,
    // so it is filled again before each one.
    void init() { macroList = {macro(7), macro(8), macro(300)}; }

    void cleanup() { QuorTest::closeAndCheckHandles(); }

    // The current profile is also in MR2: one slot mask, both images, no macros.
    void keyboardModel10AllSlots()
    {
        const DevicePtr sim = onboardDevice(false, 0x0110);
        Keyboard m;
        takeOver(m, sim, K10, {profile(1), profile(2)});
        m.device.mr2 = 1;
        m.writeAllSlots();
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        // The fourth byte is a mask: bit 0 for the current profile and bit n for MRn, so MR2 gives
        // 1 + 4 = 05. The bare "03 05 82" at the end is the macro step with nothing to send.
        QStringList expected{"03 05 80 05 FF"};
        expected << pageHeads("03 05 81 14", 21) << pageHeads("03 05 81 14", 21, "02") << "03 05 82";
        // Page 0 of key 0 has no trailing key byte.
        QCOMPARE(heads(sent), expected);
        QByteArray image;
        m.buildKeyTables(m.device.configs.first(), image);
        QCOMPARE(bytesOf(sent.at(1)).mid(9, 50), image.left(50));
        // Pages carry 50 bytes. Report 21 is page 20, which starts at 1000 and holds the last 24
        // bytes; from report byte 9 + 24 = 33 on there are zeros.
        QCOMPARE(bytesOf(sent.at(21)).mid(9, 24), image.mid(1000, 24));
        QCOMPARE(bytesOf(sent.at(21)).mid(33), QByteArray(32, '\0'));
        QVERIFY(!m.initialWritePending);
        QVERIFY(!m.onboardWriteRunning);
        QVERIFY(m.mrMap.isEmpty());
    }

    // Two bound macros of 11 pages each; a number without a macro is left out of the count.
    void keyboardModel10Macros()
    {
        const DevicePtr sim = onboardDevice(false, 0x0110);
        Keyboard m;
        takeOver(m, sim, K10, {profile(1, {7, 99, 8})});
        m.writeAllSlots();
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        QStringList expected{"03 05 80 01 FF"};
        // Reports 1..21 are the image, 22..32 macro 7 and 33..43 macro 8. Both macros carry the
        // count 2, although three numbers are bound.
        expected << pageHeads("03 05 81 14", 21) << macroHeads(2, 7, 11) << macroHeads(2, 8, 11);
        QCOMPARE(heads(sent), expected);
        const QByteArray block = KeyTables::onboardMacroBlock(macroList.at(0), m.layoutKeyTable, true);
        QCOMPARE(bytesOf(sent.at(22)).mid(9, 50), block.left(50));
        // Page 10 of a 512-byte block has 12 bytes left, 500..511, and the rest of the report is
        // zero.
        QCOMPARE(bytesOf(sent.at(32)).mid(9, 12), block.mid(500, 12));
        QCOMPARE(bytesOf(sent.at(32)).mid(21), QByteArray(44, '\0'));
    }

    void keyboardModel10SlotEmptiedAndMissingProfile()
    {
        const DevicePtr sim = onboardDevice(false, 0x0110);
        Keyboard m;
        takeOver(m, sim, K10, {profile(1)});
        m.device.mr3 = 1;
        // Emptying a slot sends one report of its own and starts no write. The next call names a
        // profile that does not exist: the number is kept in mr2, but nothing is sent for it.
        m.setMrConfig(3, 0);
        m.setMrConfig(2, 7);
        QCOMPARE(heads(QuorTest::settledReports(m, sim)), QStringList{"03 05 86 03"});
        QCOMPARE(m.device.mr3, 0);
        QCOMPARE(m.device.mr2, 7);
        QVERIFY(m.mrMap.isEmpty());
        QVERIFY(!m.writeBusy());
    }

    // Main then Fn table, 16 pages each, of the current profile whatever the slot; then its macro.
    void keyboardKeyTables()
    {
        const DevicePtr sim = onboardDevice(false, 0x0140);
        Keyboard m;
        takeOver(m, sim, K, {profile(1, {7}), profile(2)}, false, {16, -1, -1});
        // Slot 1 is given profile 2, yet the bytes checked below come from profile 1, the current
        // one, with its macro 7 on key 1.
        m.setMrConfig(1, 2);
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        QStringList expected{"03 05 80 04 FF"};
        expected << pageHeads("03 05 81 0F", 16) << pageHeads("03 05 81 0F", 16) << macroHeads(1, 7, 16);
        QCOMPARE(heads(sent), expected);
        QCOMPARE(m.device.mr1, 2);
        QCOMPARE(bytesOf(sent.at(1)).mid(13, 4), QByteArray::fromHex("04070101"));
        // Report 16 is the last page of the main table. With 32 bytes to a page it starts at 480,
        // so the options at 504 lie 24 bytes into its payload.
        QCOMPARE(bytesOf(sent.at(16)).mid(9 + 24, 8), QByteArray::fromHex("0800000078563412"));
        // Report 33 is the first macro page, after the start and two runs of 16. The block opens
        // with 01 00 although the macro is number 7; the number itself is in the head.
        QCOMPARE(bytesOf(sent.at(33)).mid(9, 4), QByteArray::fromHex("01008073"));
        QVERIFY(!m.onboardWriteRunning);
        QVERIFY(!m.initialWritePending);
    }

    void keyboardTooManyMacros()
    {
        macroList = {macro(1), macro(2), macro(3), macro(4), macro(5), macro(6), macro(7)};
        const DevicePtr sim = onboardDevice(false, 0x0140);
        Keyboard m;
        takeOver(m, sim, K, {profile(1, {1, 2, 3, 4, 5, 6, 7}), profile(2, {7, 7, 7, 7, 7, 7, 7})}, false, {16, -1, -1});
        QuorTest::MessageAnswerer answerer(QMessageBox::Yes);
        // Seven different macros are more than the device takes. The write is turned down before
        // the first report, with a message box in its place.
        m.setMrConfig(1, 1);
        QTRY_COMPARE(answerer.seen, QStringList{"Title: " + languageText("bindMacroTip")});
        QVERIFY(!m.onboardWriteRunning);
        QVERIFY(QuorTest::settledReports(m, sim).isEmpty());

        // This family writes the current profile, so the second one has to be made current. It
        // binds macro 7 to seven keys, which counts as one macro and passes.
        m.currentConfig = m.device.configs.at(1);
        m.setMrConfig(1, 2);
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        QCOMPARE(heads(sent).first(), QStringLiteral("03 05 80 04 FF"));
        QCOMPARE(heads(sent).last(), macroHeads(1, 7, 16).last());
    }

    // MR1 and MR3: key 0 at once, then each slot started on its own.
    void mouseSlotImages()
    {
        const DevicePtr sim = onboardDevice(true, 0x0250);
        Mouse m;
        takeOver(m, sim, M, {profile(1), profile(2), profile(3, {300})});
        m.device.mr1 = 2;
        m.device.mr3 = 3;
        m.writeAllSlots();
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        // The current profile goes out as slot 0, four pages with no start report before them. MR1
        // and MR3 then get a start of their own, and the one macro in use closes the write.
        QStringList expected = pageHeads("03 05 81 03", 4);
        expected << "03 05 80 01 FF" << pageHeads("03 05 81 03", 4, "01") << "03 05 80 03 FF"
                 << pageHeads("03 05 81 03", 4, "03") << macroHeads(1, 300, 11);
        QCOMPARE(heads(sent), expected);
        QByteArray image;
        m.buildKeyTables(m.device.configs.at(2), image);
        // Reports 10..13 are the pages of MR3. With 45 bytes to a page, its last one begins at 3 *
        // 45 = 135.
        QCOMPARE(bytesOf(sent.at(13)).mid(9, 45), image.mid(135, 45));
        QVERIFY(!m.initialWritePending);
    }

    // A reset clears the keys on the device too: the slot is built from the
    // reset profile, not from the one stored before it.
    void mouseResetWritesTheClearedSlot()
    {
        const DevicePtr sim = onboardDevice(true, 0x0250);
        Mouse m;
        takeOver(m, sim, M, {profile(1, {300})});
        m.resetConfig();
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        QVERIFY(m.currentConfig.keySet.isEmpty());
        QVERIFY(m.device.configs.first().keySet.isEmpty());
        QByteArray image;
        m.buildKeyTables(m.device.configs.first(), image);
        QByteArray old;
        m.buildKeyTables(profile(1, {300}), old);
        // Makes sure the two profiles really differ in the first page; otherwise the comparison at
        // the end would pass for the old one as well.
        QVERIFY(image.mid(0, 45) != old.mid(0, 45));
        QCOMPARE(heads(sent).first(), QStringLiteral("03 05 81 03"));
        QCOMPARE(bytesOf(sent.first()).mid(9, 45), image.mid(0, 45));
    }

    void mouseDataPages_data()
    {
        QTest::addColumn<bool>("hasFn");
        QTest::addColumn<int>("pages");
        QTest::newRow("without Fn layer") << false << 4;
        QTest::newRow("with Fn layer") << true << 6;
    }

    void mouseDataPages()
    {
        QFETCH(bool, hasFn);
        QFETCH(int, pages);
        const DevicePtr sim = onboardDevice(true, 0x0240);
        Mouse m;
        takeOver(m, sim, M6, {profile(1, {300}), profile(2)}, hasFn, {16, -1, -1});
        m.device.mr1 = 1;
        // MR3 gets a profile that is not the current one. Such a write ends after its data pages,
        // without a macro step.
        m.setMrConfig(3, 2);
        QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        QStringList expected{"03 05 80 04 FF 01"};
        expected << pageHeads("03 05 81 " + hexOf(pages - 1), pages);
        QCOMPARE(heads(sent), expected);
        QCOMPARE(m.device.mr3, 2);
        QVERIFY(!m.onboardWriteRunning);

        // The working profile's write goes on to the macros of it and its slots.
        clearTranscript();
        // Profile 1 is the current one, so this write goes on to its macro. The head gives the
        // last page number, 03 or 05, and the macro's first page is report pages + 1.
        m.setMrConfig(1, 1);
        sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        expected = QStringList{"03 05 80 04 FF 01"};
        expected << pageHeads("03 05 81 " + hexOf(pages - 1), pages) << macroHeads(1, 300, 16);
        QCOMPARE(heads(sent), expected);
        // A mouse's macro block opens with its number, low byte first: 2C 01 for 300.
        QCOMPARE(bytesOf(sent.at(pages + 1)).mid(9, 4), QByteArray::fromHex("2C018073"));
        QVERIFY(!m.initialWritePending);

        clearTranscript();
        m.setMrConfig(4, 0);
        // The slot is found from the profile: MR3 was given profile 2 above, so selecting that
        // profile sends slot 3. Emptying MR4 just before sends a single report too.
        m.selectSlot(m.device.configs.at(1));
        QCOMPARE(heads(QuorTest::settledReports(m, sim)), (QStringList{"03 05 84 04", "03 05 83 03"}));
    }

    void firstInitialisation_data()
    {
        QTest::addColumn<int>("mr2");
        QTest::addColumn<QStringList>("walk");
        // The walk visits the slots in order. An empty one is cleared by a single "03 05 84"
        // report, an assigned one gets a full start and data run in its place.
        QStringList withSlot{"03 05 84 01", "03 05 80 04 FF 01"};
        withSlot << pageHeads("03 05 81 03", 4) << "03 05 84 03" << "03 05 84 04";
        QTest::newRow("MR2 assigned") << 2 << withSlot;
        QTest::newRow("all empty") << 0
                                   << QStringList{"03 05 84 01", "03 05 84 02", "03 05 84 03", "03 05 84 04"};
    }

    void firstInitialisation()
    {
        QFETCH(int, mr2);
        QFETCH(QStringList, walk);
        const DevicePtr sim = onboardDevice(true, Product::FirstOnboardInitPidValue);
        Mouse m;
        takeOver(m, sim, M6, {profile(1), profile(2)}, false, {16, -1, -1});
        // Takes away the mark that an earlier row or run may have left under this device's name;
        // with the mark in place the walk would not start.
        QVERIFY(QuorTest::setSetting(dataPath + "/data/config.ini", "/onboard/" + m.device.name, QVariant()));
        m.device.mr2 = mr2;
        m.curMrIndex = 0;
        m.startOnboardWrite(1);
        // The walk goes on after the working profile's write, so both flags have to be down before
        // the transcript is complete.
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy() || m.onboardWriteRunning; });
        QStringList expected{"03 05 80 04 FF 01"};
        expected << pageHeads("03 05 81 03", 4) << "03 05 82" << walk;
        QCOMPARE(heads(sent), expected);
        QCOMPARE(QSettings(dataPath + "/data/config.ini", QSettings::IniFormat).value("/onboard/" + m.device.name).toString(),
                 QStringLiteral("yes"));
        QVERIFY(!m.firstInitPending);
        QVERIFY(!m.onboardWriteRunning);

        // Marked: the name seen anew ends its next write without the walk.
        clearTranscript();
        // The flag is raised again by hand, but the mark stored by the first walk outweighs it, so
        // the write ends with its empty macro step.
        m.firstInitPending = true;
        m.startOnboardWrite(1);
        const QStringList later = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        QCOMPARE(heads(later).last(), QStringLiteral("03 05 82"));
    }

    void otherMouseHasNoFirstInitialisation()
    {
        const DevicePtr sim = onboardDevice(true, 0x0240);
        Mouse m;
        takeOver(m, sim, M6, {profile(1)}, false, {16, -1, -1});
        m.startOnboardWrite(1);
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        QCOMPARE(heads(sent).last(), QStringLiteral("03 05 82"));
        // Another product does not take the walk, and the pending flag stays as it was.
        QVERIFY(m.firstInitPending);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QString>("text");
        // The number counts reports from 0. For K10, report 0 is the start, 1..21 are data and 22
        // is the first macro page, so 23 falls in the macro step. For K the two tables fill 1..32,
        // so 20 lies in the Fn table and 34 in the macro.
        QTest::newRow("K10 start") << int(K10) << 0 << "checkFail";
        QTest::newRow("K10 data") << int(K10) << 5 << "writeFail";
        QTest::newRow("K10 macro") << int(K10) << 23 << "writeFail";
        QTest::newRow("K start") << int(K) << 0 << "checkFail";
        QTest::newRow("K data") << int(K) << 20 << "writeFail";
        QTest::newRow("K macro") << int(K) << 34 << "writeFail";
        // An empty text means that no box may appear: mice end a refused write without a message.
        QTest::newRow("M6 start") << int(M6) << 0 << "";
        QTest::newRow("M6 data") << int(M6) << 2 << "";
        QTest::newRow("M6 macro") << int(M6) << 6 << "";
        QTest::newRow("M start") << int(M) << 0 << "";
        QTest::newRow("M data") << int(M) << 1 << "";
        QTest::newRow("M macro") << int(M) << 6 << "";
    }

    // An F8 at any step ends the write there: nothing more is sent, the flags are cleared.
    void refusals()
    {
        QFETCH(int, family);
        QFETCH(int, failAt);
        QFETCH(QString, text);
        const Family f = Family(family);
        const DevicePtr sim = onboardDevice(isMouse(f), 0x0240);
        auto m = makeManager(f);
        takeOver(*m, sim, f, {profile(1, {7, 8})}, false, {f == K || f == M6 ? 16 : 11, failAt, -1});
        QuorTest::MessageAnswerer answerer(QMessageBox::Yes);
        m->setMrConfig(1, 1);
        const QStringList sent = finishedWrite(*m, sim, [&] { return busy(*m); });
        // The refused report is the last one, so the count is its number plus one.
        QCOMPARE(sent.size(), failAt + 1);
        QTRY_COMPARE(answerer.seen, text.isEmpty() ? QStringList() : QStringList{"Title: " + languageText(text)});
        if (isMouse(f)) {
            // makeManager() picked the class by the same isMouse() test, so the static cast names
            // the real type.
            auto &mouse = static_cast<Mouse &>(*m);
            QVERIFY(!mouse.onboardWriteRunning);
            QVERIFY(!mouse.mr1Cleared);
            // initialWritePending is checked only for a refusal after the start; the row that
            // fails at report 0 leaves it out.
            if (failAt != 0)
                QVERIFY(!mouse.initialWritePending);
        } else {
            auto &kb = static_cast<Keyboard &>(*m);
            QVERIFY(!kb.onboardWriteRunning);
            if (failAt != 0)
                QVERIFY(!kb.initialWritePending);
        }
    }

    // A device that stops answering ends the write as a refusal would.
    void silentDevice()
    {
        const DevicePtr sim = onboardDevice(false, 0x0140);
        Keyboard m;
        m.onboardReplyTimeoutMs = 100;
        // Report 3 gets no answer. The start and pages 0 to 2 make four reports, and since the
        // silence falls into the data step the message is writeFail, not checkFail.
        takeOver(m, sim, K, {profile(1)}, false, {16, -1, 3});
        QuorTest::MessageAnswerer answerer(QMessageBox::Yes);
        m.setMrConfig(1, 1);
        // The call returns while the write is still under way; the replies come in through the
        // event loop.
        QVERIFY(m.onboardWriteRunning);
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        QCOMPARE(sent.size(), 4);
        QTRY_COMPARE(answerer.seen, QStringList{"Title: " + languageText("writeFail")});
        QVERIFY(!m.onboardWriteRunning);
        QVERIFY(!m.initialWritePending);
    }

    // The failure box of a page's manager belongs to the page: unanswered, it
    // outlives the manager that left but not the page's window.
    void failureBoxGoesWithThePage()
    {
        const DevicePtr sim = onboardDevice(false, 0x0140);
        auto *page = new QWidget;
        auto *m = new Keyboard(page);
        m->onboardReplyTimeoutMs = 100;
        // Silence from the first report on, so the message is the one for a failed start.
        takeOver(*m, sim, K, {profile(1)}, false, {16, -1, 0});
        m->setMrConfig(1, 1);
        QPointer<QMessageBox> box;
        // The box comes up after the time-out, so it is looked for again and again among the
        // page's children until the pointer is set.
        QTRY_VERIFY_WITH_TIMEOUT(box = page->findChild<QMessageBox *>(), 15000);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), languageText("checkFail"));
        // The manager goes first while the box stays open, which shows that the box is not its
        // child. Deleting the page then has to take the box along.
        delete m;
        QVERIFY(!box.isNull());
        delete page;
        QVERIFY(box.isNull());
    }

    // Starts asked for during a write: the latest runs after it, built then; no pages interleave.
    void writesDuringAWrite()
    {
        const DevicePtr sim = onboardDevice(false, 0x0110);
        Keyboard m;
        takeOver(m, sim, K10, {profile(1), profile(2)});
        m.writeAllSlots();
        // Waits behind the running write and is replaced by the later writeAllSlots(), so the
        // transcript shows two starts and not three.
        m.writeCurrentSlot(2);
        // Changed after the first start went out with mask 01. The waiting write reads the slots
        // when its turn comes and has mask 1 + 16 = 11.
        m.device.mr4 = 2;
        m.writeAllSlots();
        QVERIFY(m.writeBusy());
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        QStringList expected{"03 05 80 01 FF"};
        expected << pageHeads("03 05 81 14", 21) << "03 05 82" << "03 05 80 11 FF" << pageHeads("03 05 81 14", 21)
                 << pageHeads("03 05 81 14", 21, "04") << "03 05 82";
        QCOMPARE(heads(sent), expected);
    }

    // The mouse's slot write keeps its slot while the working profile's write waits.
    void mouseWriteDuringAWrite()
    {
        const DevicePtr sim = onboardDevice(true, 0x0240);
        Mouse m;
        takeOver(m, sim, M6, {profile(1, {300}), profile(2)}, false, {16, -1, -1});
        m.device.mr1 = 1;
        // This write of profile 2 into MR3 is still running when the next line asks for the
        // working profile. The first run must end without macros and the second with macro 300; a
        // slot number overwritten too early would mix the two.
        m.setMrConfig(3, 2);
        m.setMrConfig(1, 1);
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        QStringList expected{"03 05 80 04 FF 01"};
        expected << pageHeads("03 05 81 03", 4) << "03 05 80 04 FF 01" << pageHeads("03 05 81 03", 4)
                 << macroHeads(1, 300, 16);
        QCOMPARE(heads(sent), expected);
        // Zero again once the slot writes are over.
        QCOMPARE(m.curMrIndex, 0);
    }

    // Slots assigned while a write runs are each written after it, none
    // dropped for a later one.
    void mouseSlotAssignmentsDuringAWrite()
    {
        const DevicePtr sim = onboardDevice(true, 0x0240);
        Mouse m;
        takeOver(m, sim, M6, {profile(1), profile(2)}, false, {16, -1, -1});
        m.device.mr1 = 1;
        // Starts at once; the next three calls have to wait. MR4 is asked for twice and keeps one
        // place with its latest profile, so MR3, MR4 and MR2 make three runs.
        m.setMrConfig(3, 2);
        m.setMrConfig(4, 2);
        m.setMrConfig(2, 1);
        m.setMrConfig(4, 1);   // replaces the waiting write of MR4
        const QStringList sent = finishedWrite(m, sim, [&] { return m.writeBusy(); });
        QStringList slotWrite{"03 05 80 04 FF 01"};
        slotWrite << pageHeads("03 05 81 03", 4);
        QCOMPARE(heads(sent), slotWrite + slotWrite + slotWrite);
        QCOMPARE(m.device.mr4, 1);
    }

    // Replies in no matching state, pages past the last and an empty map send nothing.
    void strayReplies()
    {
        const DevicePtr sim = onboardDevice(false, 0x0110);
        Keyboard m;
        m.onboardReplyTimeoutMs = 60000;   // the silence here is the test's, not a time-out
        // No profiles and no slots, so the map of things to write is empty and the calls below
        // meet a manager with nothing started.
        takeOver(m, sim, K10, {}, false, {11, -1, 1});
        m.device.mr1 = m.device.mr2 = m.device.mr3 = m.device.mr4 = 0;
        m.writeAllSlots();
        m.device_isCheckSuccess(true, 0);
        m.device_writeDataPage(1, 0);
        m.device_writeMacroPage(3);
        m.device_isWriteSuccess(true);
        m.device_isMacroSuccess(true);
        QVERIFY(QuorTest::settledReports(m, sim).isEmpty());
        QVERIFY(!m.writeBusy());
        clearTranscript();

        m.device.configs = {profile(1)};
        m.device.index = 1;
        m.writeAllSlots();
        // The script leaves report 1 unanswered, so the write stands still after page 0. From here
        // on the replies are the direct calls below.
        QTRY_COMPARE(heads(QuorTest::describedReports(sim)).size(), 2);   // the start and page 0; then silence
        m.device_writeDataPage(3, 0);    // only page 1 may follow page 0
        m.device_writeDataPage(1, 0);
        m.device_writeDataPage(21, 0);   // past the last page
        m.device_writeMacroPage(2);      // not in the macro step
        // The list still includes the first two reports. Of the four calls, the one for page 1
        // alone added a report; page 3 was out of turn, 21 lies past the last page, 20, and the
        // macro call came in the data step.
        QCOMPARE(heads(QuorTest::settledReports(m, sim)),
                 (QStringList{"03 05 80 01 FF", "03 05 81 14", "03 05 81 14 01"}));
    }
};

QUOR_TEST_MAIN(TestOnboardWrite)
#include "tst_onboardwrite.moc"
