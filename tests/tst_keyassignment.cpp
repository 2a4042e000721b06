// Key assignment through the keyboard and mouse managers on simulated
// devices: the key-table reports and their pauses per kind and Fn layer, a
// key set twice and reset, the slot images of the on-board models, the
// Fn-key lists and the refusal of one macro too many.

#include "quortest.h"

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

// Notes the on-board hooks, and sends what the on-board write would start
// with, so the transcript shows where it started.
class Keyboard : public DKManager
{
public:
    using DKManager::boundMacroNumbers;
    using DKManager::initialWritePending;
    using DKManager::mrMap;
    using DKManager::onboardWriteRunning;
    // Holds the hook calls in the order they came. The tests compare the whole list, so it has to
    // be cleared when taking the device over has already added to it.
    QStringList notes;

    void startOnboardWrite() override
    {
        // The note shows that the hook ran, the report shows when: in the transcript it stands
        // behind the reports that were queued before it.
        notes << "startOnboardWrite";
        sendBytes({0x00, 0x03, 0x05, 0x80, 0x04, 0xFF}, ReportItem::Output, true);
    }

protected:
    void startSlotWrite() override { notes << QStringLiteral("startSlotWrite %1").arg(slotKeys(mrMap)); }

    // A QMap iterates in ascending key order, so the text does not depend on the order in which
    // the slots were filled. Slots 0 and 2 with images of 1024 bytes read "0:1024 2:1024".
    static QString slotKeys(const QMap<int, QByteArray> &map)
    {
        QStringList keys;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            keys << QStringLiteral("%1:%2").arg(it.key()).arg(it.value().size());
        return keys.join(' ');
    }
};

class Mouse : public DMManager
{
public:
    using DMManager::boundMacroNumbers;
    using DMManager::curMrIndex;
    using DMManager::mrMap;
    QStringList notes;

    // The number passed in goes into the note and is sent as the seventh byte, so a test that
    // serves both kinds of device compares just the start of this report.
    void startOnboardWrite(int s) override
    {
        notes << QStringLiteral("startOnboardWrite %1").arg(s);
        sendBytes({0x00, 0x03, 0x05, 0x80, 0x04, 0xFF, static_cast<unsigned char>(s)}, ReportItem::Output, false);
    }

protected:
    // Gives the number of slots, not their keys or sizes: three images read "startSlotWrite 3".
    void startSlotWrite() override { notes << QStringLiteral("startSlotWrite %1").arg(mrMap.keys().size()); }
};

// The index is the key's place in the tables and vk the code of its default. With fn left at -1
// the key has no Fn default, and its entry in the Fn table is expected to be zero.
KeyBtn keyAt(int index, int vk, int fn = -1)
{
    KeyBtn k;
    k.index = index;
    k.vkCode = vk;
    k.fnCode = fn;
    k.tag = QStringLiteral("key");
    return k;
}

// Each record starts from the keyTable entry for 65, whatever key it is stored under. The value is
// text for each kind: a key code for a remap, a macro number for a macro.
KeyAssignment assigned(int keyIndex, int type, const QString &value, int mode = 0, int repeat = 0)
{
    return SettingsTest::assignment(keyTable.value(65), keyIndex, type, value, mode, repeat);
}

DeviceConfig profile(int number)
{
    DeviceConfig c;
    c.index = number;
    c.name = QStringLiteral("PROFILE%1").arg(number);
    return c;
}

// One event keeps the macro short: oneMacroTooMany expects a single "F 02 03" report for each
// macro it counts.
Macro macro(int number)
{
    Macro m;
    m.index = number;
    MacroEvent e;
    e.type = QStringLiteral("key");
    e.keyCode = 65;
    e.state = QStringLiteral("down");
    m.events = {e};
    return m;
}

// The manager took the simulated device over and holds `configs`, the first
// one current; what setDevice sent is out of the way.
void takeOver(KeyDeviceManager &m, const DevicePtr &sim, int type, int model, bool hasFn,
              const QList<DeviceConfig> &configs, const QList<KeyBtn> &keys = {})
{
    Device d = QuorTest::pluggedDevice(sim, type, model);
    // Set before the device is handed over. An interval of 1000 seconds keeps polling out of the
    // transcripts that the tests compare.
    m.pollIntervalMs = 1000000;
    m.setDevice(d);
    m.device.hasFn = hasFn;
    m.device.keys = keys;
    m.device.configs = configs;
    // The list must not be empty, as first() needs an element. currentConfig is a copy beside the
    // entry in device.configs, which is why the tests look for an edit in both places.
    m.device.index = configs.first().index;
    m.currentConfig = configs.first();
    // The reports have to be out before the transcript is cleared; cleared first, it would still
    // collect late ones and the test would take them for its own.
    QuorTest::settledReports(m, sim);
    clearTranscript();
}

QString zeros(int n)
{
    QStringList z;
    for (int i = 0; i < n; ++i)
        z << "00";
    return z.join(' ');
}

// The mouse's report template for buttons 2 to 15, as report 0 ends with them.
const QString MouseTemplate2To15 = QStringLiteral(
    "0B 00 02 00 0B 00 03 00 0B 00 04 00 0B 00 05 00 0F 00 00 00 0B 00 07 00 0B 00 08 00 "
    "10 00 00 00 11 00 00 00 0B 00 05 00 0B 00 04 00 0B 00 0D 00 0B 00 0E 00 0B 00 0F");

} // namespace

// A test takes a simulated device over, calls the manager and compares the queue, the hook notes
// or the reports that reached the device. A table entry has four bytes: a remap carries the key's
// usage in the third (00 00 04 00 is A), a macro carries 04, its number, mode and repeat count.
// Zeros at the end of a report are left out of the expected texts.
class TestKeyAssignment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SettingsXml xml;
        Q_UNUSED(xml)
        qRegisterMetaType<Device>();
        // A static member, so this one assignment holds for each manager created below.
        KeyDeviceManager::readerTimeoutMs = 50;
    }

    void init() { QuorTest::freshManagerState(); }

    // Qt Test runs this after each data row, also when a failed comparison has left the test
    // function before its releaseDevice call.
    void cleanup() { QuorTest::endManagerTest(); }

    // Report n carries table bytes 60n on; the last of each table the last 24
    // and the pause. Key 0 is A (B on the Fn layer), key 125 the table's last entry.
    void keyboardReports_data()
    {
        QTest::addColumn<bool>("hasFn");
        QTest::addColumn<QStringList>("expected");
        QStringList main{"F 02 01 00 00 00 04"};
        for (int n = 1; n <= 7; ++n)
            main << QStringLiteral("F 02 01 0%1").arg(n);
        // Key 125 starts at table byte 125 * 4 = 500. Report 8 starts at byte 480, so 20 zero
        // bytes come before the record: macro 5, mode 1, repeat 3.
        main << "F 02 01 08 " + zeros(20) + " 04 05 01 03 |pause";
        // The Fn table goes on with report number 9. Key 0 has B as its Fn default, but the record
        // in fnSet remaps it to C, and the record wins: 06, not 05.
        QStringList fn{"F 02 01 09 00 00 06"};
        for (int n = 10; n <= 16; ++n)
            fn << QStringLiteral("F 02 01 %1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
        // Report 17 in hexadecimal. Key 125 has neither an Fn code nor an Fn record, so nothing
        // but the header and the pause is left.
        fn << "F 02 01 11 |pause";
        QTest::newRow("without Fn layer: 9") << false << main;
        QTest::newRow("with Fn layer: 18") << true << main + fn;
    }

    void keyboardReports()
    {
        QFETCH(bool, hasFn);
        QFETCH(QStringList, expected);
        const DevicePtr sim = keyboard(0x0140);
        Keyboard m;
        DeviceConfig c = profile(1);
        c.keySet.insert(125, assigned(125, FeatureMacro, "5", 1, 3));
        c.fnSet.insert(0, assigned(0, FeatureRemap, "67"));   // C
        takeOver(m, sim, DeviceType::Keyboard, 3, hasFn, {c}, {keyAt(0, 65, 66), keyAt(125, 66)});
        // Set by hand so that the check below proves that sending the tables clears it.
        m.initialWritePending = true;

        QCOMPARE(QuorTest::queuedReports(m, [&] { m.sendKeyTables(m.currentConfig); }), expected);
        QVERIFY(!m.initialWritePending);
        // The pauses belong to the queue. The device sees reports alone, so the marks are removed
        // before the same list is compared with what arrived.
        expected.replaceInStrings(" |pause", "");
        QCOMPARE(QuorTest::settledReports(m, sim), expected);
        m.releaseDevice();
    }

    // The mouse has one table of 32 entries, buttons 1 to 16 and then their Fn layer, sent even
    // though hasFn is false. Button 16 on the Fn layer is entry 31 at byte 124, which is report 2
    // after four bytes. Number 17 would start at byte 128, behind the end.
    void mouseReports()
    {
        const DevicePtr sim = mouse(0x0240);
        Mouse m;
        DeviceConfig c = profile(1);
        c.keySet.insert(1, assigned(1, FeatureRemap, "65"));
        c.fnSet.insert(16, assigned(16, FeatureMacro, "5", 1, 3));
        c.fnSet.insert(17, assigned(17, FeatureMacro, "6"));   // no 17th button in these tables
        takeOver(m, sim, DeviceType::Mouse, 6, false, {c});

        const QStringList expected{"F 02 01 00 00 00 04 00 " + MouseTemplate2To15, "F 02 01 01 0B 00 10",
                                   "F 02 01 02 00 00 00 00 04 05 01 03"};
        QCOMPARE(QuorTest::queuedReports(m, [&] { m.sendKeyTables(m.currentConfig); }), expected);
        QCOMPARE(QuorTest::settledReports(m, sim), expected);
        m.releaseDevice();
    }

    // Set twice, the key holds one record; reset, its default entry is back.
    void setTwiceThenReset_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("assigned");
        QTest::addColumn<QString>("restored");
        // Key 1 keeps its default B throughout.
        QTest::newRow("keyboard") << int(DeviceType::Keyboard) << 3 << 0 << "F 02 01 00 00 00 06 00 00 00 05"
                                  << "F 02 01 00 00 00 04 00 00 00 05";
        QTest::newRow("mouse") << int(DeviceType::Mouse) << 6 << 1 << "F 02 01 00 00 00 06 00 " + MouseTemplate2To15
                               << "F 02 01 00 0B 00 01 00 " + MouseTemplate2To15;
    }

    void setTwiceThenReset()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(int, key);
        QFETCH(QString, assigned);
        QFETCH(QString, restored);
        const DevicePtr sim = type == DeviceType::Keyboard ? keyboard(0x0140) : mouse(0x0240);
        std::unique_ptr<KeyDeviceManager> m;
        if (type == DeviceType::Keyboard)
            m = std::make_unique<Keyboard>();
        else
            m = std::make_unique<Mouse>();
        takeOver(*m, sim, type, model, false, {profile(1), profile(2)}, {keyAt(0, 65), keyAt(1, 66)});
        QList<int> fnKeys;

        // The leading colons are needed: the fetched column of the same name hides the function
        // inside this method.
        m->setKeyAssignment(0, ::assigned(key, FeatureRemap, "66"), false, fnKeys);
        m->setKeyAssignment(0, ::assigned(key, FeatureRemap, "67"), false, fnKeys);
        QCOMPARE(m->currentConfig.keySet.size(), 1);
        QCOMPARE(m->device.configs.first().keySet.value(key).value, QStringLiteral("67"));
        QStringList sent = QuorTest::settledReports(*m, sim);
        // Each assignment sends the tables again, so the last report 0 is the one that carries the
        // second value.
        QCOMPARE(sent.filter("F 02 01 00").last(), assigned);

        clearTranscript();
        KeyBtn selected;
        selected.index = key;
        // The reset takes no key as an argument; it works on the selected one, so the selection
        // has to come first.
        m->setSelectedKey(selected);
        m->resetKeyAssignment(0, false, fnKeys);
        QVERIFY(m->currentConfig.keySet.isEmpty());
        QVERIFY(m->device.configs.first().keySet.isEmpty());
        // On an empty list value(0) gives an empty string, so a reset that sends nothing fails the
        // comparison instead of stopping the program.
        QCOMPARE(QuorTest::settledReports(*m, sim).filter("F 02 01 00").value(0), restored);
        QVERIFY(fnKeys.isEmpty());
        m->releaseDevice();
    }

    // The models with on-board keys get the slot image of the profile for its
    // working copy and each slot holding it; no key-table report.
    void slotModelsQueueImages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("note");
        // Slot 0 is the working copy. Slots 2 and 4 hold profile 1 in this test, while slot 1
        // holds profile 2 and gets no image.
        QTest::newRow("keyboard 10") << int(DeviceType::Keyboard) << 10 << "startSlotWrite 0:1024 2:1024 4:1024";
        QTest::newRow("mouse 3") << int(DeviceType::Mouse) << 3 << "startSlotWrite 3";
    }

    void slotModelsQueueImages()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(QString, note);
        const DevicePtr sim = type == DeviceType::Keyboard ? keyboard(0x0140) : mouse(0x0240);
        std::unique_ptr<KeyDeviceManager> m;
        // The unique_ptr owns the manager. These two merely give access to the members of the
        // concrete class, and exactly one of them is set.
        Keyboard *k = nullptr;
        Mouse *mo = nullptr;
        if (type == DeviceType::Keyboard)
            m.reset(k = new Keyboard);
        else
            m.reset(mo = new Mouse);
        DeviceConfig c = profile(1);
        c.keySet.insert(3, assigned(3, FeatureFn, "500"));
        c.fnSet.insert(4, assigned(4, FeatureMacro, "9"));
        takeOver(*m, sim, type, model, true, {c, profile(2)});
        // Taking the device over writes its slots; only the key's write counts here.
        (k ? k->notes : mo->notes).clear();
        m->device.mr1 = 2;
        m->device.mr2 = 1;
        m->device.mr4 = 1;
        // The 7 shows that the call appends to the caller's list: key 3 acts as Fn in the profile
        // and follows it.
        QList<int> fnKeys{7};

        m->setKeyAssignment(0, assigned(5, FeatureMacro, "8"), false, fnKeys);
        QCOMPARE(k ? k->notes : mo->notes, QStringList{note});
        QCOMPARE(fnKeys, (QList<int>{7, 3}));
        // Macro 8 comes from the new main-layer record and macro 9 from the Fn layer, so both
        // layers are collected.
        QCOMPARE(k ? k->boundMacroNumbers : mo->boundMacroNumbers, (QList<int>{8, 9}));
        QByteArray image;
        m->buildKeyTables(m->currentConfig, image);
        QCOMPARE((k ? k->mrMap : mo->mrMap).value(0), image);
        QCOMPARE(QuorTest::settledReports(*m, sim), QStringList{});
        m->releaseDevice();
    }

    // The report path's last step: the on-board copy of MR1.
    void reportModelsRewriteTheOnboardProfile_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("mr1");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("keyboard, MR1 holds it") << int(DeviceType::Keyboard) << 1 << QStringList{"startOnboardWrite"};
        QTest::newRow("keyboard, MR1 holds another") << int(DeviceType::Keyboard) << 2 << QStringList{};
        // The two kinds differ in the condition: the keyboard needs MR1 to hold the edited profile
        // 1, while for the mouse any profile there is enough, here number 2.
        QTest::newRow("mouse, MR1 set") << int(DeviceType::Mouse) << 2 << QStringList{"startOnboardWrite 1"};
        QTest::newRow("mouse, MR1 empty") << int(DeviceType::Mouse) << 0 << QStringList{};
    }

    void reportModelsRewriteTheOnboardProfile()
    {
        QFETCH(int, type);
        QFETCH(int, mr1);
        QFETCH(QStringList, notes);
        const DevicePtr sim = type == DeviceType::Keyboard ? keyboard(0x0140) : mouse(0x0240);
        std::unique_ptr<KeyDeviceManager> m;
        Keyboard *k = nullptr;
        Mouse *mo = nullptr;
        if (type == DeviceType::Keyboard)
            m.reset(k = new Keyboard);
        else
            m.reset(mo = new Mouse);
        takeOver(*m, sim, type, type == DeviceType::Keyboard ? 3 : 6, false, {profile(1), profile(2)});
        m->device.mr1 = mr1;
        // A value other than 0, so that the check for 0 below shows that the start of the write
        // has reset it.
        if (mo)
            mo->curMrIndex = 3;
        QList<int> fnKeys;
        m->setKeyAssignment(0, assigned(1, FeatureRemap, "66"), false, fnKeys);
        QCOMPARE(k ? k->notes : mo->notes, notes);
        // The overridden hook does not touch this flag, so it must have been set by the manager
        // code around the call.
        if (k)
            QCOMPARE(k->onboardWriteRunning, !notes.isEmpty());
        if (mo && !notes.isEmpty())
            QCOMPARE(mo->curMrIndex, 0);
        // The start follows the key tables.
        const QStringList sent = QuorTest::settledReports(*m, sim);
        if (!notes.isEmpty())
            QVERIFY(sent.last().startsWith("O 00 03 05 80 04 FF"));
        m->releaseDevice();
    }

    // Binding refuses the count sendMacros would still take: the 15th macro
    // on a keyboard, the 6th on a mouse. The record stays saved.
    void oneMacroTooMany_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("alreadyBound");
        QTest::addColumn<bool>("refused");
        QTest::newRow("keyboard, 14th") << int(DeviceType::Keyboard) << 13 << false;
        QTest::newRow("keyboard, 15th") << int(DeviceType::Keyboard) << 14 << true;
        // Macro 2 is among the 14 already bound. Using it on another key leaves the count at 14,
        // so it is accepted where a new macro would be the 15th.
        QTest::newRow("keyboard, one already bound") << int(DeviceType::Keyboard) << 14 << false;
        QTest::newRow("mouse, 5th") << int(DeviceType::Mouse) << 4 << false;
        QTest::newRow("mouse, 6th") << int(DeviceType::Mouse) << 5 << true;
    }

    void oneMacroTooMany()
    {
        QFETCH(int, type);
        QFETCH(int, alreadyBound);
        QFETCH(bool, refused);
        // Taken from the row's name: a row that binds a known macro must have "already" in it, and
        // no other row may.
        const bool rebind = QByteArray(QTest::currentDataTag()).contains("already");
        const DevicePtr sim = type == DeviceType::Keyboard ? keyboard(0x0140) : mouse(0x0240);
        std::unique_ptr<KeyDeviceManager> m;
        if (type == DeviceType::Keyboard)
            m = std::make_unique<Keyboard>();
        else
            m = std::make_unique<Mouse>();
        // Bound over two profiles, on both layers.
        DeviceConfig first = profile(1);
        DeviceConfig second = profile(2);
        for (int n = 1; n <= alreadyBound; ++n) {
            macroList << macro(n);
            // Odd numbers go to the first profile and even ones to the second; multiples of three
            // go on the Fn layer. Macro 3 is in the first profile's fnSet, macro 6 in the
            // second's.
            DeviceConfig &c = n % 2 ? first : second;
            (n % 3 ? c.keySet : c.fnSet).insert(n, assigned(n, FeatureMacro, QString::number(n)));
        }
        macroList << macro(50);
        takeOver(*m, sim, type, type == DeviceType::Keyboard ? 3 : 6, false, {first, second});
        // Has to exist before the assignment, since the refusal opens a message box that needs an
        // answer.
        QuorTest::MessageAnswerer answerer(QMessageBox::Ok);
        QList<int> fnKeys;

        const int number = rebind ? 2 : 50;
        m->setKeyAssignment(0, assigned(20, FeatureMacro, QString::number(number)), false, fnKeys);
        QCOMPARE(m->device.configs.first().keySet.value(20).value, QString::number(number));
        const QStringList sent = QuorTest::settledReports(*m, sim);
        if (refused) {
            QTRY_COMPARE(answerer.seen, QStringList{"Title: " + languageText("bindMacroTip")});
            QCOMPARE(sent, QStringList{});
        } else {
            QVERIFY(answerer.seen.isEmpty());
            // Each distinct macro is sent once, so a rebound macro adds no report and a new one
            // adds one.
            QCOMPARE(sent.filter("F 02 03").size(), alreadyBound + (rebind ? 0 : 1));
            QVERIFY(!sent.filter("F 02 01").isEmpty());
        }
        m->releaseDevice();
    }

    // Keys acting as Fn: main-layer records of kind 10, ascending, appended.
    void fnKeyLists()
    {
        const DevicePtr sim = keyboard(0x0140);
        Keyboard m;
        DeviceConfig c = profile(1);
        c.keySet.insert(9, assigned(9, FeatureFn, "500"));
        // Inserted after key 9 although it is lower, so the ascending result is not just the order
        // of insertion. Key 5 has another kind and key 4 is on the Fn layer, so neither is listed.
        c.keySet.insert(2, assigned(2, FeatureFn, "500"));
        c.keySet.insert(5, assigned(5, FeatureRemap, "66"));
        c.fnSet.insert(4, assigned(4, FeatureFn, "500"));
        takeOver(m, sim, DeviceType::Keyboard, 3, true, {c});

        QList<int> keys{1};
        m.getFnKeys(keys);
        QCOMPARE(keys, (QList<int>{1, 2, 9}));

        // Only a keyboard with Fn layer, showing it, collects on save.
        QList<int> shown;
        m.setKeyAssignment(1, assigned(6, FeatureRemap, "66"), true, shown);
        QCOMPARE(shown, (QList<int>{2, 9}));
        QList<int> hidden;
        m.setKeyAssignment(0, assigned(7, FeatureFn, "500"), false, hidden);
        QVERIFY(hidden.isEmpty());
        // The third argument is true this time, so the missing Fn layer alone keeps the list
        // empty.
        m.device.hasFn = false;
        m.setKeyAssignment(0, assigned(8, FeatureRemap, "66"), true, hidden);
        QVERIFY(hidden.isEmpty());
        QuorTest::settledReports(m, sim);
        m.releaseDevice();
    }
};

QUOR_TEST_MAIN(TestKeyAssignment)
#include "tst_keyassignment.moc"
