// The lighting setters and mode switches of the three kinds on the simulated
// devices: what each setter stores, saves and sends, the editor's entry and
// exit, applyLighting and soundLinkage, the Lumera flag's own file write, and
// a setter that runs inside another sender's wait.

#include "quortest.h"

#include "lightingtranscript.h"
#include "fakewebservice.h"
#include "uploadrelay.h"
#include "simtest.h"
#include "xmltree.h"

#include "core/handlemap.h"
#include "core/settingsxml.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"

#include "simhid.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>

using namespace SimHid;
using namespace LightingTranscript;

namespace {

// The stops sit at points 0 and 1, so this colour table opens with full red and has barely moved
// by its second entry: FF 00 00, then FE 00 00. Green has a single stop, so its table repeats 00
// FF 00. The opening bytes of a table therefore tell which ribbon was sent.
const QList<RibbonItem> RedToBlue = {{QColor(255, 0, 0), 0}, {QColor(0, 0, 255), 1}};
const QList<RibbonItem> Green = {{QColor(0, 255, 0), 0}};

// The settings of a zone in the defaults and that mode, trimmed.
QString k3Main(int mode)
{
    // arg() writes hex digits in lower case, hence toUpper() on the finished text. Mode 2 gives
    // "02" and mode 13 would give "0D"; the other bytes stay fixed, so a row using this also pins
    // the zone's remaining defaults.
    return QStringLiteral("00 03 06 80 %1 00 00 FF 00 00 02 09 01 00 00 FF +").arg(mode, 2, 16, QLatin1Char('0')).toUpper();
}

QString settingsPath(const DeviceManager &m)
{
    return SettingsXml::deviceFilePath(dataPath + QStringLiteral("/xml"), m.device.name);
}

// The Lumera flag as the settings file holds it; empty without a file.
QString fileLumera(const DeviceManager &m)
{
    // An empty root tag is taken as "no file read". The empty result then matches neither "0" nor
    // "1", so a comparison with either value also proves that the file was written.
    const XmlTree::Node root = XmlTree::fromFile(settingsPath(m));
    return root.tag.isEmpty() ? QString() : root.attributes.value("lumera");
}

// Lines without the waits, for the setters whose waits the zone tests cover.
QStringList withoutWaits(QStringList lines)
{
    // remove_if only moves the kept lines forward, in their order; erase then cuts off the tail.
    // The list is taken by value, so the caller's transcript keeps its waits.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith("wait "); }),
                lines.end());
    return lines;
}

// Builds a recording manager whose main zone runs from red to blue. The ribbon goes into the
// working profile and into the first stored one, so both start out equal; configs[0] relies on
// recorder() supplying at least one profile. The zone's mode stays at its default, which the
// keyboard tables expect to be 0.
template <typename Manager>
std::unique_ptr<Recorder<Manager>> lit(const DevicePtr &sim, int type, int model)
{
    auto m = recorder<Manager>(sim, type, model);
    m->currentConfig.light.ribbon = RedToBlue;
    m->device.configs[0] = m->currentConfig;
    return m;
}

// The simulated device of that kind the tables run on.
DevicePtr simulated(int type)
{
    // Any type other than keyboard or mouse ends up as the headset, the same order of cases as in
    // withLit, so the two helpers agree on the device for a given type.
    return type == DeviceType::Keyboard ? keyboard(0x0140) : type == DeviceType::Mouse ? mouse(0x0141) : headset(0x0142);
}

// Runs `run` with a lit manager of that kind, as its own type.
template <typename Run>
void withLit(const DevicePtr &sim, int type, int model, Run run)
{
    // One branch runs, but `run` is instantiated for all three managers, so a generic lambda
    // passed here must compile against each of them. It receives the unique_ptr by value and so
    // owns the manager, which is gone once `run` returns; results needed later must be copied out.
    if (type == DeviceType::Keyboard)
        run(lit<DKManager>(sim, type, model));
    else if (type == DeviceType::Mouse)
        run(lit<DMManager>(sim, type, model));
    else
        run(lit<DHManager>(sim, type, model));
}

// The setter or switch a table row names, on `m`.
template <typename Manager>
void callNamed(Manager &m, const QString &call, const LightZone &zone = LightZone())
{
    // The zone matters to "light" alone. refreshData is reached by name through the meta-object,
    // so it has to stay invokable, and a failed lookup fails the test. An unknown name fails too,
    // so a misspelt table row cannot pass as a call that sends nothing.
    if (call == "light")
        m.setLight(zone);
    else if (call == "power on")
        m.setLightPower(true);
    else if (call == "power off")
        m.setLightPower(false);
    else if (call == "lumera on")
        m.setLumeraMode(true);
    else if (call == "lumera off")
        m.setLumeraMode(false);
    else if (call == "restore")
        m.restoreLighting();
    else if (call == "refresh")
        QVERIFY(QMetaObject::invokeMethod(&m, "refreshData"));
    else
        QFAIL(qPrintable("no call " + call));
}

// The columns of the mouse and headset setter tables: the model, the main
// zone's mode, the editor flag, the call and the reports it sends.
void addSetterColumns()
{
    // The names must match the QFETCH calls in setterRow, and the order must match the values
    // streamed into each row.
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("lumera");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("expected");
}

// Runs the current row of a setter table on a lit manager of that kind and
// compares what it sent, waits left out; `changes`, where given, is set to
// how often the manager announced a change.
template <typename Manager>
void setterRow(const DevicePtr &sim, int type, int *changes = nullptr)
{
    // QFETCH reads the current row of whichever test function is running, so this helper works for
    // any table built with addSetterColumns.
    QFETCH(int, model);
    QFETCH(int, mode);
    QFETCH(int, lumera);
    QFETCH(QString, call);
    QFETCH(QStringList, expected);
    auto m = lit<Manager>(sim, type, model);
    m->device.lumera = lumera;
    // Only the working profile gets the row's mode; the stored profile keeps the one lit() left
    // there. The switches under test are thus given a mode that has not been saved.
    m->currentConfig.light.mode = mode;
    QSignalSpy changed(m.get(), &DeviceManager::deviceChanged);
    // A copy, so the argument handed to setLight does not alias the member that the setter
    // overwrites.
    const LightZone zone = m->currentConfig.light;
    const QStringList lines = transcript(*m, sim, [&] { callNamed(*m, call, zone); });
    // Set before the comparison, because a failing QCOMPARE returns from this helper at once and
    // would leave the caller's count untouched.
    if (changes)
        *changes = changed.count();
    QCOMPARE(withoutWaits(lines), expected);
}

} // namespace

class TestLightingSetters : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row as well as each plain test. A test that
    // builds a second manager has to repeat the endManagerTest and freshManagerState pair itself.
    void init() { QuorTest::freshManagerState(); }
    void cleanup()
    {
        // lumeraPowerUpload sets this global. Clearing it here also covers a test that returned
        // early from a failed check, so a login cannot leak into the next one.
        isLogin = false;
        QuorTest::endManagerTest();
    }

    // Store (stops sorted), save, then by model the sender or the host switch.
    void keyboardSetLight_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("lumera");
        QTest::addColumn<QStringList>("expected");
        // Opens with red although the test passes the blue stop first, so matching this line shows
        // that the sender used the sorted ribbon.
        const QString colour = "colour table 00: FF 00 00 FE 00 00 +";
        QTest::newRow("K10 broadcast: host zone only")
            << 10 << 12 << 0 << QStringList{"00 03 19 66 01 +", "wait 50", "frame of 10: FF 00 00 +", "wait 50"};
        // With the flag clear, 19 88 goes out before the main zone's power report. The next row
        // differs only in the flag and loses just that first line; the 19 88 after the power
        // report stays in both.
        QTest::newRow("K3 colour shift, flag clear: leave first")
            << 3 << 2 << 0
            << QStringList{"00 03 19 88 +", "00 03 06 86 +", "00 03 19 88 +", colour, k3Main(2), "wait 100",
                           "effect table 00, 6 pages +", "wait 5 x6"};
        QTest::newRow("K3 colour shift, flag set: power first")
            << 3 << 2 << 1
            << QStringList{"00 03 06 86 +", "00 03 19 88 +", colour, k3Main(2), "wait 100", "effect table 00, 6 pages +",
                           "wait 5 x6"};
        // Unlike the K10 row above, mode 13 here expects the switch without any frame after it.
        QTest::newRow("K4 audio meter: editor switch only") << 4 << 13 << 0 << QStringList{"00 03 19 66 +"};
        QTest::newRow("K2 sends") << 2 << 3 << 0
                                  << QStringList{"00 03 06 86 +", "wait 100", "00 03 06 80 03 00 01 FF 00 00 02 09 +"};
        // The empty list covers the reports alone; the test still demands the stored mode, one
        // announcement and the settings file for this model.
        QTest::newRow("K1 saves only") << 1 << 3 << 0 << QStringList{};
    }

    void keyboardSetLight()
    {
        QFETCH(int, model);
        QFETCH(int, mode);
        QFETCH(int, lumera);
        QFETCH(QStringList, expected);
        const DevicePtr sim = keyboard(0x0140);
        // recorder() is used instead of lit(), so the ribbon checked below can only have come from
        // the zone passed to setLight.
        auto m = recorder<DKManager>(sim, DeviceType::Keyboard, model);
        m->device.lumera = lumera;
        QSignalSpy changed(m.get(), &DeviceManager::deviceChanged);
        LightZone zone;
        zone.mode = mode;
        zone.type = model == 2 ? 1 : 0;
        // Given unsorted: stored and sent sorted.
        zone.ribbon = {RedToBlue.at(1), RedToBlue.at(0)};
        const QStringList lines = transcript(*m, sim, [&] { m->setLight(zone); });
        // Collapsing joins equal waits in a row: six waits of 5 become "wait 5 x6", the same
        // number as the pages of the effect table.
        QCOMPARE(collapsedWaits(lines), expected);
        // The blue stop at 1 was passed first, so a first point of 0 shows that the sorted order
        // was stored and not just sent.
        QCOMPARE(m->currentConfig.light.ribbon.first().point, 0.0f);
        // The mode must reach the stored profile list too, since that is a separate copy from
        // currentConfig.
        QCOMPARE(m->device.configs.first().light.mode, mode);
        QCOMPARE(changed.count(), 1);
        QVERIFY(QFile::exists(settingsPath(*m)));
    }

    void keyboardSubZones()
    {
        const DevicePtr sim = keyboard(0x0140);
        auto m4 = lit<DKManager>(sim, DeviceType::Keyboard, 4);
        LightSubZone zone;
        zone.mode = 12;
        zone.ribbon = Green;
        // Mode 12 appears as 0C in the second zone's report, and its colours travel in table 10,
        // where the third zone below uses table 20.
        QCOMPARE(withoutWaits(transcript(*m4, sim, [&] { m4->setLight2(zone); })),
                 (QStringList{"00 03 19 66 +", "00 03 02 80 00 0C 00 02 09 01 00 FF 00 00 00 00 FF +",
                              "colour table 10: 00 FF 00 00 FF 00 +"}));
        QCOMPARE(m4->currentConfig.light2.mode, 12);
        // The manager is destroyed before the shared state is ended. Fresh state then gives the
        // K10 half the same start that init() gives a test, so nothing saved for K4 carries over.
        m4.reset();
        QuorTest::endManagerTest();
        QuorTest::freshManagerState();

        const DevicePtr sim10 = keyboard(0x0140);
        auto m10 = lit<DKManager>(sim10, DeviceType::Keyboard, 10);
        // The same zone object is reused: the green ribbon stays and only the mode changes, to 0D
        // in the report.
        zone.mode = 13;
        // The setter's switch, then the sender's own.
        QCOMPARE(withoutWaits(transcript(*m10, sim10, [&] { m10->setLight3(zone); })),
                 (QStringList{"00 03 19 66 03 +", "00 03 19 66 03 +", "00 03 80 04 0D 00 00 FF 00 00 02 09 01 00 00 FF +",
                              "colour table 20: 00 FF 00 00 FF 00 +"}));
    }

    void keyboardPowerAndEditor_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("lumera");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("expected");
        // The editor's entry: 19 88 for 01, 02 and 03, a pause, then the plain 19 66. The power
        // and restore rows reuse it, so a change to the entry sequence shows up in all of them.
        const QStringList entry{"00 03 19 88 01 +", "00 03 19 88 02 +", "00 03 19 88 03 +", "wait 50", "00 03 19 66 +"};
        const QString second = "00 03 02 80 00 00 00 02 09 01 00 FF 00 00 00 00 FF +";
        // Leaving the editor sends 19 88, pauses, then sends the main, second and third zones in
        // that order with waits of 10 between them. Turning the power on with the flag clear
        // expects exactly the same list.
        const QStringList exitK3{"00 03 19 88 +", "wait 50", "00 03 06 86 +", "00 03 19 88 +",
                                 "colour table 00: FF 00 00 FE 00 00 +", k3Main(0), "wait 100", "effect table 07, 6 pages +",
                                 "wait 5 x6", "wait 10", second, "wait 10", "00 03 19 88 03 +",
                                 "00 03 80 04 00 00 00 FF 00 00 02 09 01 00 00 FF +"};
        // All four 19 88 reports come before the power report, whose trailing 01 marks off; the
        // power-on rows expect the same report without it.
        QTest::newRow("power off") << 3 << 0 << "power off"
                                   << QStringList{"00 03 19 88 +", "00 03 19 88 01 +", "00 03 19 88 02 +", "00 03 19 88 03 +",
                                                  "00 03 06 86 01 +"};
        // The flag decides what power on means: set, it gives the editor's entry followed by the
        // power report; clear, the next row expects the zones to be sent again.
        QTest::newRow("power on, editor drives") << 3 << 1 << "power on" << QStringList(entry + QStringList{"00 03 06 86 +"});
        QTest::newRow("power on, zones: editor exit") << 3 << 0 << "power on" << exitK3;
        QTest::newRow("power on, K5: power only") << 5 << 0 << "power on" << QStringList{"00 03 06 86 +"};
        QTest::newRow("editor mode on") << 3 << 0 << "lumera on" << entry;
        QTest::newRow("editor mode off") << 3 << 1 << "lumera off" << exitK3;
        QTest::newRow("restore K10 in the editor") << 10 << 1 << "restore" << entry;
        QTest::newRow("restore K3: nothing") << 3 << 1 << "restore" << QStringList{};
        QTest::newRow("refresh K1: nothing") << 1 << 0 << "refresh" << QStringList{};
        // mid(2, 7) takes entries 2 to 8 of the exit list: it drops the opening 19 88 and "wait
        // 50", keeps the main zone from its power report to "wait 5 x6", and stops before the
        // second zone. Adding a line near the start of exitK3 shifts this window.
        QTest::newRow("refresh K3: main zone") << 3 << 0 << "refresh" << QStringList(exitK3.mid(2, 7));
        // K4 refreshes two zones where K3 refreshes one, and its effect table has 7 pages instead
        // of 6, hence seven waits.
        QTest::newRow("refresh K4: main and second zone")
            << 4 << 0 << "refresh"
            << QStringList{"00 03 06 86 +", "00 03 19 88 +", "colour table 00: FF 00 00 FE 00 00 +", k3Main(0), "wait 100",
                           "effect table 07, 7 pages +", "wait 5 x7", "wait 10", second};
    }

    void keyboardPowerAndEditor()
    {
        QFETCH(int, model);
        QFETCH(int, lumera);
        QFETCH(QString, call);
        QFETCH(QStringList, expected);
        const DevicePtr sim = keyboard(0x0140);
        auto m = lit<DKManager>(sim, DeviceType::Keyboard, model);
        // Set on the device directly, not through a setter, so the flag read from the file below
        // must have been written by the call itself.
        m->device.lumera = lumera;
        const QStringList lines = transcript(*m, sim, [&] { callNamed(*m, call); });
        QCOMPARE(collapsedWaits(lines), expected);
        // The stored profile is checked, not the working one, so a switch that sends its report
        // without storing the power would fail here.
        if (call.startsWith("power"))
            QCOMPARE(m->device.configs.first().light.power, call == "power on" ? 1 : 0);
        if (call.startsWith("lumera"))
            QCOMPARE(fileLumera(*m), call == "lumera on" ? "1" : "0");
    }

    // The keyboard of model 10 refreshes its slot, its lock options, then its lighting.
    void refreshModel10()
    {
        // Overrides the slot write to note the number instead of sending it, so the slot is
        // checked through this list and leaves no line in the transcript.
        struct SlotNoted : Recorder<DKManager>
        {
            QList<int> slotWrites;
            void writeCurrentSlot(int number) override { slotWrites << number; }
        };
        const DevicePtr sim = keyboard(0x0140);
        auto m = recorder<DKManager, SlotNoted>(sim, DeviceType::Keyboard, 10);
        // With the flag set the lighting part is the editor's entry, a short fixed list; with it
        // clear the zones would be expected instead.
        m->device.lumera = 1;
        const QStringList lines = transcript(*m, sim, [&] { QVERIFY(QMetaObject::invokeMethod(m.get(), "refreshData")); });
        QCOMPARE(m->slotWrites, QList<int>{1});
        QCOMPARE(lines.size(), 6);   // the lock options, then the editor's entry
        // mid(1) skips the lock options' line, whose bytes are not pinned here. The waits are not
        // collapsed, so the entry is five lines and the total above is 1 + 5 = 6.
        QCOMPARE(lines.mid(1), (QStringList{"00 03 19 88 01 +", "00 03 19 88 02 +", "00 03 19 88 03 +", "wait 50", "00 03 19 66 +"}));
    }

    void applyLighting_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<QList<int>>("modes");   // main, second, third
        QTest::addColumn<int>("power");
        QTest::addColumn<int>("lumera");
        QTest::addColumn<QString>("first");   // the first line sent; "zones" for the zone senders
        QTest::addColumn<bool>("linkage");
        const int kb = DeviceType::Keyboard, ms = DeviceType::Mouse, hs = DeviceType::Handset;
        // The flag outranks the mode: mode 11 raises no linkage here, but does in the main
        // spectrum row, where the flag is clear.
        QTest::newRow("K3 editor") << kb << 3 << QList<int>{11, 0, 0} << 1 << 1 << "00 03 19 88 01 +" << false;
        // On the keyboard a meter in the third zone asks for linkage even with the power off,
        // while the mouse and headset rows with the power off expect none.
        QTest::newRow("K3 third zone meter, power off") << kb << 3 << QList<int>{0, 0, 13} << 0 << 0 << "zones" << true;
        QTest::newRow("K3 main spectrum") << kb << 3 << QList<int>{11, 0, 0} << 1 << 0 << "zones" << true;
        QTest::newRow("K3 broadcast") << kb << 3 << QList<int>{12, 0, 0} << 1 << 0 << "zones" << false;
        QTest::newRow("M6 editor") << ms << 6 << QList<int>{2, 0, 0} << 1 << 1 << "00 03 19 66" << false;
        // Mode numbers depend on the mouse model: on M6, 9 is sound and 10 broadcast; on M1, 11
        // and 13 are sound and 12 broadcast. The rows for M6 with 11 and 12 and for M1 with 9 and
        // 10 guard against mixing the two sets.
        QTest::newRow("M6 sound 9") << ms << 6 << QList<int>{9, 0, 0} << 1 << 0 << "00 03 19 66" << true;
        QTest::newRow("M6 broadcast 10") << ms << 6 << QList<int>{10, 0, 0} << 1 << 0 << "00 03 19 66" << false;
        QTest::newRow("M6 sound 9, power off") << ms << 6 << QList<int>{9, 0, 0} << 0 << 0 << "zones" << false;
        QTest::newRow("M6 mode 11 is its own effect") << ms << 6 << QList<int>{11, 0, 0} << 1 << 0 << "zones" << false;
        QTest::newRow("M6 mode 12 is its own effect") << ms << 6 << QList<int>{12, 0, 0} << 1 << 0 << "zones" << false;
        QTest::newRow("M1 sound 11") << ms << 1 << QList<int>{11, 0, 0} << 1 << 0 << "00 03 19 66" << true;
        QTest::newRow("M1 sound 13") << ms << 1 << QList<int>{13, 0, 0} << 1 << 0 << "00 03 19 66" << true;
        QTest::newRow("M1 broadcast 12") << ms << 1 << QList<int>{12, 0, 0} << 1 << 0 << "00 03 19 66" << false;
        QTest::newRow("M1 mode 9 is its own effect") << ms << 1 << QList<int>{9, 0, 0} << 1 << 0 << "zones" << false;
        QTest::newRow("M1 mode 10 is its own effect") << ms << 1 << QList<int>{10, 0, 0} << 1 << 0 << "zones" << false;
        QTest::newRow("H11 sound") << hs << 11 << QList<int>{11, 0, 0} << 1 << 0 << "00 03 19 66 01 +" << true;
        QTest::newRow("H11 sound, power off") << hs << 11 << QList<int>{11, 0, 0} << 0 << 0 << "zones" << false;
        // The main zone has an effect of its own (mode 2), so the meter in the second zone alone
        // must bring about both the host switch and the linkage.
        QTest::newRow("H11 second zone meter") << hs << 11 << QList<int>{2, 13, 0} << 1 << 0 << "00 03 19 66 01 +" << true;
        QTest::newRow("H11 broadcast") << hs << 11 << QList<int>{12, 0, 0} << 1 << 0 << "00 03 19 66 01 +" << false;
        QTest::newRow("H11 editor flag not looked at") << hs << 11 << QList<int>{2, 0, 0} << 1 << 1 << "zones" << false;
    }

    void applyLighting()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(QList<int>, modes);
        QFETCH(int, power);
        QFETCH(int, lumera);
        QFETCH(QString, first);
        QFETCH(bool, linkage);
        const DevicePtr sim = simulated(type);
        std::unique_ptr<DeviceManager> owner;
        QStringList lines;
        // Values go into the working profile only, so the rows describe what applyLighting does
        // with currentConfig. `lines` lives outside the lambda because the manager is destroyed
        // when it returns.
        auto run = [&](auto m) {
            m->device.lumera = lumera;
            m->currentConfig.light.mode = modes.at(0);
            m->currentConfig.light2.mode = modes.at(1);
            m->currentConfig.light3.mode = modes.at(2);
            m->currentConfig.light.power = power;
            QSignalSpy spy(m.get(), &DeviceManager::soundLinkage);
            lines = transcript(*m, sim, [&] { m->applyLighting(); });
            QCOMPARE(spy.count(), linkage ? 1 : 0);
        };
        withLit(sim, type, model, run);
        // Guards the first() calls below, which must not run on an empty list.
        QVERIFY(!lines.isEmpty());
        // The zone senders start with the main zone's power report.
        const QString power86 = type == DeviceType::Keyboard ? "00 03 06 86" : type == DeviceType::Mouse ? (model == 6 ? "00 03 0B 86" : "00 03 86 0B") : "00 03 86 0E";
        if (first == "zones") {
            QVERIFY2(lines.first().startsWith(power86), qPrintable(lines.join('\n')));
        } else {
            // A host-driven row must match its first line exactly and contain no power report of
            // the main zone anywhere, so a switch that is followed by the zone senders fails as
            // well.
            QCOMPARE(lines.first(), first);
            QVERIFY2(std::none_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(power86); }),
                     qPrintable(lines.join('\n')));
        }
    }

    void mouseSetters_data()
    {
        addSetterColumns();
        // Shared by the two mode 2 rows: with the flag clear the same reports follow a 19 88, with
        // it set they stand alone.
        const QStringList m1Zone2{"00 03 86 0B +", "00 03 80 0B 02 00 00 FF 00 00 02 09 01 00 00 FF +",
                                  "colour table 01: FF 00 00 FE 00 00"};
        QTest::newRow("setLight M1 broadcast 12: enter only") << 1 << 12 << 0 << "light" << QStringList{"00 03 19 66", "frame of 3: "};
        QTest::newRow("setLight M6 broadcast 10: enter only") << 6 << 10 << 0 << "light" << QStringList{"00 03 19 66", "frame of 2: "};
        QTest::newRow("setLight M1 mode 2: leave, then send") << 1 << 2 << 0 << "light" << QStringList(QStringList{"00 03 19 88"} + m1Zone2);
        QTest::newRow("setLight M1 mode 2, editor: send") << 1 << 2 << 1 << "light" << m1Zone2;
        // With mode 2 the call sends 19 88 although it is passed true, and in the next row M6 with
        // mode 9 sends 19 66 although it is passed false. Both rows preset the flag to the
        // opposite of the argument.
        QTest::newRow("setLumeraMode(true), mode 2: leave") << 1 << 2 << 0 << "lumera on" << QStringList{"00 03 19 88"};
        QTest::newRow("setLumeraMode(false), M6 sound 9: enter") << 6 << 9 << 1 << "lumera off" << QStringList{"00 03 19 66", "frame of 2: "};
        // Entering comes before the power report, and in the power off row below 19 88 does too;
        // the mode switch always leads in these power rows.
        QTest::newRow("setLightPower(true), editor: enter, power")
            << 1 << 2 << 1 << "power on" << QStringList{"00 03 19 66", "frame of 3: ", "00 03 86 0B +"};
        QTest::newRow("setLightPower(true), M1 sound 13: enter, power")
            << 1 << 13 << 0 << "power on" << QStringList{"00 03 19 66", "frame of 3: ", "00 03 86 0B +"};
        // Mode 9 is one of M1's own effects, so nothing needs entering; the same number on M6 is a
        // sound mode.
        QTest::newRow("setLightPower(true), M1 mode 9: power") << 1 << 9 << 0 << "power on" << QStringList{"00 03 86 0B +"};
        QTest::newRow("setLightPower(false): leave, power") << 6 << 9 << 0 << "power off" << QStringList{"00 03 19 88", "00 03 0B 86 01 +"};
        QTest::newRow("restore M10") << 10 << 12 << 0 << "restore" << QStringList{"00 03 19 66", "frame of 3: "};
        QTest::newRow("restore M6: nothing") << 6 << 10 << 0 << "restore" << QStringList{};
    }

    void mouseSetters()
    {
        setterRow<DMManager>(mouse(0x0141), DeviceType::Mouse);
    }

    void mouseSubZonesAndLinkage()
    {
        const DevicePtr sim = mouse(0x0141);
        auto m = lit<DMManager>(sim, DeviceType::Mouse, 10);
        QSignalSpy changed(m.get(), &DeviceManager::deviceChanged);
        LightSubZone zone;
        zone.mode = 2;
        zone.ribbon = {Green.at(0), {QColor(0, 0, 255), 0.5f}};
        // Puts the blue stop first, so the setter has to sort. With blue at 0.5 the fade is twice
        // as steep as RedToBlue: the second entry reads 00 FD 01, down by 2 where the other drops
        // by 1.
        std::reverse(zone.ribbon.begin(), zone.ribbon.end());
        QCOMPARE(transcript(*m, sim, [&] { m->setLight3(zone); }),
                 (QStringList{"00 03 80 0D 02 00 00 FF 00 00 02 09 01 00 00 FF +", "colour table 03: 00 FF 00 00 FD 01"}));
        QCOMPARE(m->device.configs.first().light3.ribbon.first().point, 0.0f);
        QCOMPARE(changed.count(), 1);

        // Without save: sent, neither written nor announced.
        QFile::remove(settingsPath(*m));
        // The file from setLight3 was removed just before, so its absence afterwards proves that
        // this call wrote nothing; the change count likewise stays at 1.
        QCOMPARE(transcript(*m, sim, [&] { m->setLightLinkage(true, false, true); }), QStringList{"00 03 0F 00 01 +"});
        QCOMPARE(changed.count(), 1);
        QVERIFY(!QFile::exists(settingsPath(*m)));
        QCOMPARE(transcript(*m, sim, [&] { m->setLightLinkage(true, true, false); }), QStringList{"00 03 0F 00 01 01 +"});
        QCOMPARE(changed.count(), 2);
        // The root tag shows that a readable settings document was written again, not merely an
        // empty file.
        QCOMPARE(XmlTree::fromFile(settingsPath(*m)).tag, QStringLiteral("Parameters"));
    }

    void headsetSetters_data()
    {
        addSetterColumns();
        // On the headset the 19 88 sits between the zone report and the colour table, so the row
        // that leaves first holds that report twice.
        const QStringList zone2{"00 03 86 0E +", "00 03 80 0E 02 00 00 FF 00 00 02 09 01 00 00 FF +", "00 03 19 88 +",
                                "colour table 00: FF 00 00 FE 00 00 +"};
        // The trailing 01 tells a host-driven zone from the editor: rows with the flag set expect
        // 19 66 without it.
        QTest::newRow("setLight H11 meter 13: zone host-driven only")
            << 11 << 13 << 0 << "light" << QStringList{"00 03 19 66 01 +", "frame of 3: FF 00 00"};
        QTest::newRow("setLight H11 mode 2: leave, then send") << 11 << 2 << 0 << "light" << QStringList(QStringList{"00 03 19 88 +"} + zone2);
        QTest::newRow("setLight H1: saved, nothing sent") << 1 << 2 << 0 << "light" << QStringList{};
        QTest::newRow("power on in the editor") << 11 << 2 << 1 << "power on"
                                                << QStringList{"00 03 19 66 +", "frame of 3: FF 00 00", "00 03 86 0E +"};
        QTest::newRow("power on, broadcast") << 11 << 12 << 0 << "power on"
                                             << QStringList{"00 03 19 66 01 +", "frame of 3: FF 00 00", "00 03 86 0E +"};
        QTest::newRow("power off") << 11 << 12 << 0 << "power off" << QStringList{"00 03 19 88 +", "00 03 86 0E 01 +"};
        QTest::newRow("setLumeraMode(true), mode 2: leave") << 11 << 2 << 0 << "lumera on" << QStringList{"00 03 19 88 +"};
        QTest::newRow("restore in the editor") << 11 << 2 << 1 << "restore" << QStringList{"00 03 19 66 +", "frame of 3: FF 00 00"};
        QTest::newRow("restore, sound") << 11 << 11 << 0 << "restore" << QStringList{"00 03 19 66 01 +", "frame of 3: FF 00 00"};
        // Restoring an effect of the device's own still sends 19 88, whereas H1 in the next row
        // sends nothing even with the flag set.
        QTest::newRow("restore, own effect") << 11 << 2 << 0 << "restore" << QStringList{"00 03 19 88 +"};
        QTest::newRow("restore H1: nothing") << 1 << 2 << 1 << "restore" << QStringList{};
    }

    void headsetSetters()
    {
        int changes = 0;
        setterRow<DHManager>(headset(0x0142), DeviceType::Handset, &changes);
        // A failed check inside setterRow returns from the helper alone, so without this test the
        // count would be compared after a row that has already failed.
        if (QTest::currentTestFailed())
            return;
        QFETCH(QString, call);
        // Setters and switches announce exactly one change, even setLight on H1, which sends
        // nothing; restoring changes no setting and must stay silent.
        QCOMPARE(changes, call == "restore" ? 0 : 1);
    }

    // The editor's check box: the flag in the file, no deviceChanged, and the
    // profile list as last stored (an unsaved edit stays out of the file).
    void lumeraPower_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("expected");
        const int kb = DeviceType::Keyboard, ms = DeviceType::Mouse, hs = DeviceType::Handset;
        QTest::newRow("keyboard on: editor entry")
            << kb << 10 << true << QStringList{"00 03 19 88 01 +", "00 03 19 88 02 +", "00 03 19 88 03 +", "00 03 19 66 +"};
        QTest::newRow("mouse on: enter") << ms << 1 << true << QStringList{"00 03 19 66", "frame of 3: "};
        QTest::newRow("mouse off: leave") << ms << 1 << false << QStringList{"00 03 19 88"};
        QTest::newRow("headset on: editor") << hs << 11 << true << QStringList{"00 03 19 66 +", "frame of 3: FF 00 00"};
        QTest::newRow("headset off: leave") << hs << 11 << false << QStringList{"00 03 19 88 +"};
    }

    void lumeraPower()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(bool, on);
        QFETCH(QStringList, expected);
        const DevicePtr sim = simulated(type);
        auto run = [&](auto m) {
            // The flag starts as the opposite of the requested value, so each row is a real
            // change.
            m->device.lumera = on ? 0 : 1;
            // Changes the working profile alone. If the flag's write took its profiles from there,
            // this name would appear in the file and the last check would fail.
            m->currentConfig.name = QStringLiteral("edited, not saved");
            QSignalSpy changed(m.get(), &DeviceManager::deviceChanged);
            // Only the first lines are compared, as many as the row lists; reports after them are
            // not pinned, and a transcript that is too short still fails.
            QCOMPARE(withoutWaits(transcript(*m, sim, [&] { m->setLumeraPower(on); })).mid(0, expected.size()), expected);
            QCOMPARE(changed.count(), 0);
            QCOMPARE(fileLumera(*m), on ? "1" : "0");
            const XmlTree::Node root = XmlTree::fromFile(settingsPath(*m));
            // Must come before first() below, and also shows that the flag was written together
            // with the profiles.
            QVERIFY(!root.children.isEmpty());
            QVERIFY(root.children.first().attributes.value("name") != QStringLiteral("edited, not saved"));
        };
        withLit(sim, type, model, run);
    }

    // The flag's write is uploaded only while logged in, and only once written.
    void lumeraPowerUpload()
    {
        QNetworkAccessManager network;
        // The global points at a local object, so it has to be cleared again before this function
        // ends.
        networkManager = &network;
        QuorTest::FakeWebService service;
        service.fallback = {200, "{\"errcode\":\"0\"}"};
        QuorTest::setServiceRoot(service.root());
        const DevicePtr sim = headset(0x0142);
        auto m = lit<DHManager>(sim, DeviceType::Handset, 11);
        QuorTest::UploadRelay relay;
        relay.wire(&*m);
        m->setLumeraPower(true);
        QVERIFY(service.requests.isEmpty());

        isLogin = true;
        m->setLumeraPower(false);
        // The request arrives through the event loop, so the check has to poll; a plain comparison
        // straight after the call could run too early.
        QTRY_COMPARE(service.requests.size(), 1);
        QCOMPARE(service.requests.first().target, QByteArray("/v1/user-conf/") + m->device.name.toLatin1());
        QVERIFY(service.requests.first().body.contains("lumera=\"0\""));

        // Returning false makes the commit fail, the case in which nothing may be uploaded.
        SettingsXml::beforeCommit = [](const QString &) { return false; };
        // This static would otherwise keep its value from earlier saves; clearing it gives the
        // failure count below a known start.
        DeviceManager::saveFailureSignalled = false;
        QSignalSpy failed(m.get(), &DeviceManager::saveFailed);
        m->setLumeraPower(true);
        // The hook is global, so it is removed before the checks, which could return early and
        // leave later saves failing.
        SettingsXml::beforeCommit = nullptr;
        QCOMPARE(service.requests.size(), 1);
        QCOMPARE(failed.count(), 1);
        // The file still holds the 0 of the last successful write, although the failed call asked
        // for 1.
        QCOMPARE(fileLumera(*m), QStringLiteral("0"));
        QuorTest::setServiceRoot(QuorTest::OfflineServiceRoot);
        networkManager = nullptr;
    }

    // A setter that runs in a sender's wait sends its own reports there; the
    // sender goes on with the profile it was given.
    void setterInsideSenderWait()
    {
        // The two profiles must differ visibly: the outer one is a host broadcast from red to
        // blue, the inner one a mode 2 effect in green, so the colours tell whose reports they
        // are.
        LightZone outer;
        outer.mode = 12;
        outer.ribbon = RedToBlue;
        LightZone inner;
        inner.mode = 2;
        inner.ribbon = Green;
        DeviceConfig outerConfig;
        outerConfig.index = 1;
        outerConfig.light = outer;

        // Runs one action on a new K10 and returns its raw transcript. Each run starts from the
        // same profile and fresh state, which is what makes the three lists comparable line by
        // line.
        auto alone = [&](bool nested, auto action) {
            const DevicePtr sim = keyboard(0x0140);
            auto m = recorder<DKManager>(sim, DeviceType::Keyboard, 10);
            m->currentConfig = outerConfig;
            m->device.configs = {outerConfig};
            // The hook captures the manager by reference, so it is valid until m.reset() below.
            // Its reports are expected once, right after the first wait.
            if (nested)
                m->duringWait = [&] { m->setLight(inner); };
            QStringList lines = transcript(*m, sim, [&] { action(*m); });
            m.reset();
            QuorTest::endManagerTest();
            QuorTest::freshManagerState();
            return lines;
        };
        const QStringList sender = alone(false, [&](DKManager &m) { m.sendLight(outerConfig); });
        const QStringList setter = alone(false, [&](DKManager &m) { m.setLight(inner); });
        const QStringList both = alone(true, [&](DKManager &m) { m.sendLight(outerConfig); });

        // indexOf gives -1 when no such wait exists, and 0 would mean nothing was sent before it;
        // both would make the split below meaningless.
        const int firstWait = sender.indexOf("wait 50");
        QVERIFY(firstWait > 0);
        // The first frame after the wait still shows the sender's red, and its table is red to blue.
        QVERIFY(sender.contains("frame of 10: FF 00 00 +"));
        QVERIFY(sender.last().startsWith("colour table 00: FF 00 00"));
        QVERIFY(setter.last().startsWith("colour table 00: 00 FF 00"));
        const QStringList expected = sender.mid(0, firstWait + 1) + setter + sender.mid(firstWait + 1);
        QCOMPARE(both, expected);
    }
};

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included after it.
QUOR_TEST_MAIN(TestLightingSetters)
#include "tst_lightingsetters.moc"
