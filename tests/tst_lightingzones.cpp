// The lighting zones: the settings report of every device variant byte by
// byte, the power and host-switch reports with their pause flags, and what
// each zone sender puts on the simulated devices, in order, with its waits.

#include "quortest.h"

#include "lightingtranscript.h"
#include "simtest.h"

#include "core/handlemap.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "manager/zonereports.h"

#include "simhid.h"

using namespace SimHid;
using namespace LightingTranscript;
using ZoneReports::ZoneValues;

// Checks the lighting zones at two levels. settingsReports() asks ZoneReports::settings() for one
// report and compares it with bytes written out by hand. The other tests run manager calls on
// simulated devices and compare the transcript of reports, frames, tables and waits, where + marks
// the pause flag. The sender tests share one pattern: a row gives the model, the zone sender and a
// profile, and the expected lines fix the order as well as the content. The metatype declarations
// let these types serve as columns of test data.
Q_DECLARE_METATYPE(ZoneReports::ZoneValues)
Q_DECLARE_METATYPE(DeviceConfig)
Q_DECLARE_METATYPE(QList<RibbonItem>)

namespace {

// Distinct values in every field, so a byte in the wrong place shows.
ZoneValues values(int mode, int direction = 1, int width = 1)
{
    // Width 1 goes out as 04 where a mode uses it, so a 01 in that byte shows that the width was
    // ignored.
    ZoneValues v;
    v.linkage = 1;
    v.mode = mode;
    v.type = 2;
    v.dpiLight = 7;
    v.clickLight = 8;
    v.speed = 3;
    v.brightness = 5;
    v.direction = direction;
    v.width = width;
    // The single colour and the pair differ, so a report shows its source: 11 22 33 comes from
    // rgb, 44 55 66 and 77 88 99 are the two halves of rgbhx.
    v.rgb = QStringLiteral("112233");
    v.rgbhx = QStringLiteral("445566778899");
    return v;
}

QString trimmedHex(const ZoneReports::Report &r)
{
    // Trailing zeros are dropped down to the first byte, so an expected string leaves out a last
    // field that is zero.
    int end = int(r.size());
    while (end > 1 && r[end - 1] == 0)
        --end;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(r.data()), end).toHex(' ').toUpper());
}

const QList<RibbonItem> RedToBlue = {{QColor(255, 0, 0), 0}, {QColor(0, 0, 255), 1}};
// With a single stop the whole gradient is one colour, so the tables made from it start 00 FF 00
// 00 FF 00.
const QList<RibbonItem> Green = {{QColor(0, 255, 0), 0}};

} // namespace

// Each data row runs between init() and cleanup(), so manager state does not pass from one row to
// the next.
class TestLightingZones : public QObject
{
    Q_OBJECT

private slots:
    void init() { QuorTest::freshManagerState(); }
    void cleanup() { QuorTest::endManagerTest(); }

    void settingsReports_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("zone");
        QTest::addColumn<ZoneValues>("v");
        QTest::addColumn<QString>("expected");
        // Plain ints, because a value streamed into a row must have exactly the type of its
        // column.
        const int kb = DeviceType::Keyboard, ms = DeviceType::Mouse, hs = DeviceType::Handset;
        using ZoneReports::Main;
        using ZoneReports::Second;
        using ZoneReports::Third;

        // Keyboard main zone, long layout: width code for modes 6 to 8 only, direction clamped.
        QTest::newRow("K10 main, laser, width 0, direction -1")
            << kb << 10 << int(Main) << values(6, -1, 0) << "00 03 80 06 06 00 02 44 55 66 03 05 05 77 88 99";
        // The width byte is 5 minus the width: 0 gives 05, 1 gives 04, 2 gives 03 and 4 gives 01.
        QTest::newRow("K10 main, laser, width 4") << kb << 10 << int(Main) << values(6, 2, 4)
                                                  << "00 03 80 06 06 02 02 44 55 66 03 05 01 77 88 99";
        // Breath takes no width in this zone: width 0 would read 05, but the byte stays 01.
        QTest::newRow("K10 main, breath, width 0 unused") << kb << 10 << int(Main) << values(3, 2, 0)
                                                          << "00 03 80 06 03 02 02 44 55 66 03 05 01 77 88 99";
        // Mode 17 is sent as 11. Models 3 and 4 also put 06 before 80, where model 10 puts 80
        // first.
        QTest::newRow("K3 main, static keeps the pair's first colour")
            << kb << 3 << int(Main) << values(17) << "00 03 06 80 11 01 02 44 55 66 03 05 01 77 88 99";
        QTest::newRow("K4 main, ripple, width 2") << kb << 4 << int(Main) << values(7, 1, 2)
                                                  << "00 03 06 80 07 01 02 44 55 66 03 05 03 77 88 99";
        // Second and third zones: direction unclamped, rgb in static, linkage last.
        QTest::newRow("K10 second, static, direction -1")
            << kb << 10 << int(Second) << values(17, -1) << "00 03 80 02 11 FF 02 11 22 33 03 05 01 77 88 99 01";
        // Wave uses the width here, so 2 gives 03. The 01 at the very end is the linkage.
        QTest::newRow("K10 second, wave, width 2") << kb << 10 << int(Second) << values(1, 0, 2)
                                                   << "00 03 80 02 01 00 02 44 55 66 03 05 03 77 88 99 01";
        // The short layout moves the fields: linkage comes before the mode, and speed, brightness
        // and width come before the type and the colours. Direction -1 goes out as FF.
        QTest::newRow("K3 second (short layout), static, direction -1")
            << kb << 3 << int(Second) << values(17, -1) << "00 03 02 80 01 11 FF 03 05 01 02 11 22 33 77 88 99";
        // Breath does use the width in this zone of model 4, so width 1 gives 04, unlike the main
        // zone of model 10 above.
        QTest::newRow("K4 second (short layout), breath, width 1")
            << kb << 4 << int(Second) << values(3, 1, 1) << "00 03 02 80 01 03 01 03 05 04 02 44 55 66 77 88 99";
        // Laser is the reverse case: it has a width code in the main zone, but here the byte stays
        // 01.
        QTest::newRow("K4 second (short layout), laser uses no width")
            << kb << 4 << int(Second) << values(6, 1, 1) << "00 03 02 80 01 06 01 03 05 01 02 44 55 66 77 88 99";
        // Direction -2 goes out as its low byte FE; a clamped one would read 00.
        QTest::newRow("K3 third, colour shift, direction -2")
            << kb << 3 << int(Third) << values(2, -2) << "00 03 80 04 02 FE 02 44 55 66 03 05 01 77 88 99 01";
        // The older keyboards' own main-zone forms.
        QTest::newRow("K2 main, rgb, direction clamped")
            << kb << 2 << int(Main) << values(7, -1) << "00 03 06 80 07 00 02 11 22 33 03 05";
        // Type and colour go out as four zero bytes, so speed and brightness keep the places they
        // have in the long layout. The pair's second colour is left out as well.
        QTest::newRow("K5 main, no type or colour") << kb << 5 << int(Main) << values(3, 4)
                                                    << "00 03 06 80 03 04 00 00 00 00 03 05 01";
        // An empty expectation means that settings() must return false for this device.
        QTest::newRow("K1 has none") << kb << 1 << int(Main) << values(3) << "";
        // Headset.
        QTest::newRow("H11 static, direction clamped")
            << hs << 11 << int(Main) << values(17, -2) << "00 03 80 0E 11 00 02 11 22 33 03 05 01 77 88 99";
        // The headset sends a width for snake, and 1 gives 04.
        QTest::newRow("H11 snake, width 1") << hs << 11 << int(Main) << values(8, 0, 1)
                                            << "00 03 80 0E 08 00 02 44 55 66 03 05 04 77 88 99";
        // Mouse of model 6: zone byte before 80, its own mode numbers.
        QTest::newRow("M6 main, DPI mode sends dpiLight")
            << ms << 6 << int(Main) << values(8, -1, 0) << "00 03 0B 80 08 00 07 44 55 66 03 05 01 77 88 99";
        // Mode 0 on this mouse takes the single colour, as mode 17 does on the other mouse below.
        QTest::newRow("M6 main, mode 0 sends rgb") << ms << 6 << int(Main) << values(0)
                                                   << "00 03 0B 80 00 01 02 11 22 33 03 05 01 77 88 99";
        // Width 0 gives 05, and the click value 08 is added after the second colour.
        QTest::newRow("M6 main, mode 5: width and click")
            << ms << 6 << int(Main) << values(5, 1, 0) << "00 03 0B 80 05 01 02 44 55 66 03 05 05 77 88 99 08";
        // The DPI mode has a different number in each zone: 8 in the main zone of this mouse but 3
        // in its logo. In both, 07 takes the place of the type.
        QTest::newRow("M6 logo, DPI mode 3") << ms << 6 << int(Second) << values(3, 1, 0)
                                             << "00 03 0C 80 03 01 07 44 55 66 03 05 01 77 88 99";
        // Mode 1 ends with the click value here, while the same mode on the scroll zone of model
        // 10 below ends at the second colour.
        QTest::newRow("M6 scroll, mode 1 click") << ms << 6 << int(Third) << values(1)
                                                 << "00 03 0D 80 01 01 02 44 55 66 03 05 01 77 88 99 08";
        // Other mice: 80 before the zone byte.
        QTest::newRow("M1 main, mode 8: type, width and click")
            << ms << 1 << int(Main) << values(8, 1, 0) << "00 03 80 0B 08 01 02 44 55 66 03 05 05 77 88 99 08";
        // On this mouse the DPI mode is 16, sent as 10; its mode 8 above is an ordinary mode that
        // keeps the type 02.
        QTest::newRow("M1 main, DPI mode 16") << ms << 1 << int(Main) << values(16)
                                              << "00 03 80 0B 10 01 07 44 55 66 03 05 01 77 88 99";
        QTest::newRow("M1 main, static rgb") << ms << 1 << int(Main) << values(17, -1)
                                             << "00 03 80 0B 11 00 02 11 22 33 03 05 01 77 88 99";
        QTest::newRow("M1 logo, mode 2 click") << ms << 1 << int(Second) << values(2)
                                               << "00 03 80 0C 02 01 02 44 55 66 03 05 01 77 88 99 08";
        QTest::newRow("M10 scroll, mode 1 no click") << ms << 10 << int(Third) << values(1)
                                                     << "00 03 80 0D 01 01 02 44 55 66 03 05 01 77 88 99";
        // Unchecked values go as their low byte; a colour text that is no colour goes black.
        ZoneValues odd = values(17);
        // 0x12C is 300, and only its low byte 2C fits in the report.
        odd.speed = 0x12C;
        // This text is not a valid colour, so the report must carry 00 00 00 rather than stray
        // digits.
        odd.rgb = QStringLiteral("-10000");
        QTest::newRow("K3 third, low bytes, bad colour")
            << kb << 3 << int(Third) << odd << "00 03 80 04 11 01 02 00 00 00 2C 05 01 77 88 99 01";
    }

    void settingsReports()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(int, zone);
        QFETCH(ZoneValues, v);
        QFETCH(QString, expected);
        // Zeroed first, so bytes that settings() does not write are trimmed and cannot show up as
        // noise.
        ZoneReports::Report r{};
        const bool has = ZoneReports::settings(type, model, ZoneReports::Zone(zone), v, r);
        // The return value is checked before the bytes, since a report that was refused has
        // nothing to compare.
        QCOMPARE(has, !expected.isEmpty());
        if (has)
            QCOMPARE(trimmedHex(r), expected);
    }

    // Power, host switches and linkage as queued, with the worker's pause flags.
    void switchReports()
    {
        // Each manager gets its own simulated device, so one transcript cannot pick up the traffic
        // of another.
        const DevicePtr kb10Sim = keyboard(0x0140), kb3Sim = keyboard(0x0143), m6Sim = mouse(0x0141),
                        m1Sim = mouse(0x0144), hSim = headset(0x0142);
        auto kb10 = recorder<DKManager>(kb10Sim, DeviceType::Keyboard, 10);
        auto kb3 = recorder<DKManager>(kb3Sim, DeviceType::Keyboard, 3);
        auto m6 = recorder<DMManager>(m6Sim, DeviceType::Mouse, 6);
        auto m1 = recorder<DMManager>(m1Sim, DeviceType::Mouse, 1);
        auto h = recorder<DHManager>(hSim, DeviceType::Handset, 11);
        DeviceConfig off;
        // Power off sends 01 after the zone byte. For a default profile that byte is 0, so it is
        // trimmed from the expected text.
        off.light.power = 0;
        DeviceConfig linked;
        linked.light2.linkage = 1;
        // A value above one byte: 0x102 must arrive as 02.
        linked.light3.linkage = 0x102;

        QCOMPARE(transcript(*kb10, kb10Sim, [&] {
                     kb10->sendLightPower(off);
                     kb10->sendLightPower(DeviceConfig());
                     kb10->enterLumeraMode();
                     kb10->leaveLumeraMode();
                     // Called by name through the meta-object, which returns false when no
                     // invokable method matches. A failed check in here leaves only the lambda,
                     // and the test then goes on to the comparison.
                     QVERIFY(QMetaObject::invokeMethod(kb10.get(), "outSoundRazerMode", Q_ARG(int, 2)));
                     // The last enter, for zone 3, is followed by two waits of 50 with no frame
                     // between them.
                     kb10->enterAdvancedMode(3);
                 }),
                 (QStringList{"00 03 86 06 01 +", "00 03 86 06 +", "00 03 19 66 +", "00 03 19 88 +", "00 03 19 88 02 +",
                              "00 03 19 66 03 +", "wait 50", "wait 50"}));
        // The power report follows the byte order of the settings: 06 before 86 on this model, 86
        // before 06 on model 10.
        QCOMPARE(transcript(*kb3, kb3Sim, [&] { kb3->sendLightPower(off); }),
                 QStringList{"00 03 06 86 01 +"});
        // The linkage report holds the value of the second zone, 01, and then the low byte of the
        // third, 02. The mouse's leave, like its enter, has no pause flag.
        QCOMPARE(transcript(*m6, m6Sim, [&] {
                     m6->sendLightPower(off);
                     m6->sendLinkage(linked);
                     m6->leaveAdvancedMode();
                 }),
                 (QStringList{"00 03 0B 86 01 +", "00 03 0F 00 01 02 +", "00 03 19 88"}));
        // The mouse's enter carries no pause; a dark level frame follows.
        m1->currentConfig.light.ribbon = Green;
        QCOMPARE(transcript(*m1, m1Sim, [&] {
                     m1->sendLightPower(DeviceConfig());
                     m1->enterAdvancedMode();
                 }),
                 (QStringList{"00 03 86 0B +", "00 03 19 66", "frame of 3: "}));
        // The second dark frame replaces the first, still unsent.
        h->currentConfig.light.ribbon = Green;
        // The argument shows in the enter report: true adds no visible byte, while false adds 01.
        QCOMPARE(transcript(*h, hSim, [&] {
                     h->sendLightPower(off);
                     h->enterAdvancedMode(true);
                     h->enterAdvancedMode(false);
                     h->leaveAdvancedMode();
                 }),
                 (QStringList{"00 03 86 0E 01 +", "00 03 19 66 +", "00 03 19 66 01 +", "frame of 3: 00 FF 00", "00 03 19 88 +"}));
    }

    void keyboardSenders_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("sender");
        QTest::addColumn<DeviceConfig>("config");
        QTest::addColumn<QList<RibbonItem>>("fallback");
        QTest::addColumn<QStringList>("expected");

        // The shared starting profile: a ribbon for the main and the second zone but none for the
        // third, whose rows depend on the default ribbon.
        DeviceConfig base;
        base.light.ribbon = RedToBlue;
        base.light.keyLights = {KeyLight{1, QColor(1, 2, 3)}};
        base.light2.ribbon = Green;
        // After the mode come direction 0, type 0, the first colour FF 00 00, speed 02, brightness
        // 09, width byte 01 and the second colour 00 00 FF. These come from the default profile,
        // so a changed default breaks many rows at once.
        const QString k10Settings = "00 03 80 06 %1 00 00 FF 00 00 02 09 01 00 00 FF +";

        DeviceConfig c = base;
        // In mode 10 this model gets the power report and the key colours, with no settings report
        // and no colour table.
        c.light.mode = 10;
        QTest::newRow("K10 key colours only") << 10 << 1 << c << QList<RibbonItem>()
                                              << QStringList{"00 03 86 06 +", "key colours, 9 pages +"};
        c = base;
        // The order for model 10 is settings, effect table with a wait of 5 for each page, the
        // switch for zone 01, and the colour table last.
        c.light.mode = 0;
        QTest::newRow("K10 wheel") << 10 << 1 << c << QList<RibbonItem>()
                                   << QStringList{"00 03 86 06 +", k10Settings.arg("00"), "effect table 07, 4 pages +",
                                                  "wait 5 x4", "00 03 19 88 01 +",
                                                  "colour table 00: FF 00 00 FE 00 00 +"};
        c = base;
        // A mode driven by the host sends 66 instead of 88, and the first frame goes between two
        // waits of 50 ahead of the colour table.
        c.light.mode = 12;
        QTest::newRow("K10 broadcast: first frame") << 10 << 1 << c << QList<RibbonItem>()
                                                    << QStringList{"00 03 86 06 +", k10Settings.arg("0C"), "00 03 19 66 01 +",
                                                                   "wait 50", "frame of 10: FF 00 00 +", "wait 50",
                                                                   "colour table 00: FF 00 00 FE 00 00 +"};
        c = base;
        // The second triple tells the tables apart: D5 00 29 is gradient entry 42, the palette's
        // second, while the full table continues with FE 00 00.
        c.light.mode = 9;
        QTest::newRow("K10 typing speed: palette") << 10 << 1 << c << QList<RibbonItem>()
                                                   << QStringList{"00 03 86 06 +", k10Settings.arg("09"), "00 03 19 88 01 +",
                                                                  "colour table 00: FF 00 00 D5 00 29 +"};
        c = base;
        c.light.mode = 5;
        // With neither a ribbon of its own nor a default one, the main zone stops after the power
        // report.
        c.light.ribbon.clear();
        QTest::newRow("K4 without any ribbon: power only") << 4 << 1 << c << QList<RibbonItem>()
                                                          << QStringList{"00 03 06 86 +"};
        // The same profile with a default ribbon sends everything, in the order of models 3 and 4:
        // switch and colour table first, then settings, a wait of 100 and the effect table. The
        // switch has no zone byte here.
        QTest::newRow("K4 falls back to the default ribbon")
            << 4 << 1 << c << Green
            << QStringList{"00 03 06 86 +", "00 03 19 88 +", "colour table 00: 00 FF 00 00 FF 00 +",
                           "00 03 06 80 05 00 00 FF 00 00 02 09 01 00 00 FF +", "wait 100",
                           "effect table 00, 7 pages +", "wait 5 x7"};
        c = base;
        // Model 3 takes the same path as model 4 but needs 6 effect pages, so there are 6 waits of
        // 5.
        c.light.mode = 2;
        QTest::newRow("K3 colour shift") << 3 << 1 << c << QList<RibbonItem>()
                                         << QStringList{"00 03 06 86 +", "00 03 19 88 +", "colour table 00: FF 00 00 FE 00 00 +",
                                                        "00 03 06 80 02 00 00 FF 00 00 02 09 01 00 00 FF +", "wait 100",
                                                        "effect table 00, 6 pages +", "wait 5 x6"};
        // The rows hold copies of the profile, so from here on only the mode is changed between
        // them. Mode 11 differs from mode 2 in the switch, 66 instead of 88, and in the mode byte.
        c.light.mode = 11;
        QTest::newRow("K3 spectrum: editor switch") << 3 << 1 << c << QList<RibbonItem>()
                                                    << QStringList{"00 03 06 86 +", "00 03 19 66 +", "colour table 00: FF 00 00 FE 00 00 +",
                                                                   "00 03 06 80 0B 00 00 FF 00 00 02 09 01 00 00 FF +", "wait 100",
                                                                   "effect table 00, 6 pages +", "wait 5 x6"};
        // Unlike model 10, this model sends the settings after the key colours, without a wait
        // between them.
        c.light.mode = 10;
        QTest::newRow("K3 key colours then settings") << 3 << 1 << c << QList<RibbonItem>()
                                                      << QStringList{"00 03 06 86 +", "key colours, 9 pages +",
                                                                     "00 03 06 80 0A 00 00 FF 00 00 02 09 01 00 00 FF +"};
        // Model 2 waits 5 for each key page and then 100 before its settings, which end after the
        // brightness. No switch or colour table is sent.
        c.light.mode = 7;
        QTest::newRow("K2 ripple: key colours") << 2 << 1 << c << QList<RibbonItem>()
                                                << QStringList{"00 03 06 86 +", "key colours, 6 pages +", "wait 5 x6",
                                                               "wait 100", "00 03 06 80 07 00 00 FF 00 00 02 09 +"};
        // Three pages are enough with one byte per key. The settings have zeros for type and
        // colour, as in the report test above.
        c.light.mode = 10;
        QTest::newRow("K5 custom") << 5 << 1 << c << QList<RibbonItem>()
                                   << QStringList{"00 03 06 86 +", "key colours, 3 pages +", "wait 100",
                                                  "00 03 06 80 0A 00 00 00 00 00 02 09 01 +"};
        // Not even the power report goes out for this model.
        QTest::newRow("K1 nothing") << 1 << 1 << c << QList<RibbonItem>() << QStringList{};

        // Second zone.
        c = base;
        // Here the host switch and the first frame come before the settings, unlike in the main
        // zone of model 10, where the settings go first. The frame has a single colour, from the
        // second zone's ribbon.
        c.light2.mode = 13;
        QTest::newRow("K10 second, audio meter: first frame")
            << 10 << 2 << c << QList<RibbonItem>()
            << QStringList{"00 03 19 66 02 +", "wait 50", "frame of 3: 00 FF 00", "wait 50",
                           "00 03 80 02 0D 00 00 FF 00 00 02 09 01 00 00 FF +", "colour table 10: 00 FF 00 00 FF 00 +"};
        // Breath is not driven by the host, so a leave for zone 02 takes the place of the enter,
        // the frame and the waits.
        c.light2.mode = 3;
        QTest::newRow("K10 second, breath") << 10 << 2 << c << QList<RibbonItem>()
                                            << QStringList{"00 03 19 88 02 +", "00 03 80 02 03 00 00 FF 00 00 02 09 01 00 00 FF +",
                                                           "colour table 10: 00 FF 00 00 FF 00 +"};
        // Model 4 sends no switch for this zone. The 04 after speed and brightness is the width
        // code, and the 00 before the mode is the linkage.
        QTest::newRow("K4 second, short layout") << 4 << 2 << c << QList<RibbonItem>()
                                                 << QStringList{"00 03 02 80 00 03 00 02 09 04 00 FF 00 00 00 00 FF +",
                                                                "colour table 10: 00 FF 00 00 FF 00 +"};
        // Third zone, its ribbon from the default.
        c = base;
        // The third zone has no ribbon in the profile, so the colours of table 20 must come from
        // the default ribbon.
        c.light3.mode = 2;
        QTest::newRow("K3 third, default ribbon") << 3 << 3 << c << RedToBlue
                                                  << QStringList{"00 03 19 88 03 +", "00 03 80 04 02 00 00 FF 00 00 02 09 01 00 00 FF +",
                                                                 "colour table 20: FF 00 00 FE 00 00 +"};
        // Without any ribbon only the colour table is left out; the switch and the settings still
        // go, whereas the main zone would stop after the power report.
        QTest::newRow("K3 third, no ribbon") << 3 << 3 << c << QList<RibbonItem>()
                                             << QStringList{"00 03 19 88 03 +", "00 03 80 04 02 00 00 FF 00 00 02 09 01 00 00 FF +"};
    }

    void keyboardSenders()
    {
        QFETCH(int, model);
        QFETCH(int, sender);
        QFETCH(DeviceConfig, config);
        QFETCH(QList<RibbonItem>, fallback);
        QFETCH(QStringList, expected);
        // The same simulated device serves all the rows; the model passed to the recorder is what
        // selects the reports.
        const DevicePtr sim = keyboard(0x0140);
        auto m = recorder<DKManager>(sim, DeviceType::Keyboard, model);
        m->defaultRibbon = fallback;
        m->currentConfig = config;   // the first frames read the profile given, which is this one here
        const QStringList lines = transcript(*m, sim, [&] {
            if (sender == 1)
                m->sendLight(config);
            else if (sender == 2)
                m->sendLight2(config);
            else
                m->sendLight3(config);
        });
        // Runs of equal waits are folded, so four waits of 5 read "wait 5 x4". The waits of 50
        // around a frame stay apart because the frame lies between them.
        QCOMPARE(collapsedWaits(lines), expected);
    }

    void mouseAndHeadsetSenders_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("sender");
        QTest::addColumn<DeviceConfig>("config");
        QTest::addColumn<QStringList>("expected");
        const int ms = DeviceType::Mouse, hs = DeviceType::Handset;
        DeviceConfig base;
        base.light.ribbon = RedToBlue;
        base.light2.ribbon = Green;
        base.light3.ribbon = Green;

        DeviceConfig c = base;
        // This mouse gets its colour table before the settings. Tables for mice carry no pause
        // flag, while the settings that follow do.
        c.light.mode = 2;
        QTest::newRow("M6 main: table before settings")
            << ms << 6 << 1 << c
            << QStringList{"00 03 0B 86 +", "colour table 01: FF 00 00 FE 00 00", "00 03 0B 80 02 00 00 FF 00 00 02 09 01 00 00 FF +"};
        // Mode 9 gets the short palette on this mouse, seen in D5 00 29 as the second triple.
        c.light.mode = 9;
        QTest::newRow("M6 main, mode 9: palette")
            << ms << 6 << 1 << c
            << QStringList{"00 03 0B 86 +", "colour table 01: FF 00 00 D5 00 29", "00 03 0B 80 09 00 00 FF 00 00 02 09 01 00 00 FF +"};
        // The DPI mode needs no colour table, so only power and settings are sent.
        c.light.mode = 8;
        QTest::newRow("M6 main, DPI mode: no table")
            << ms << 6 << 1 << c << QStringList{"00 03 0B 86 +", "00 03 0B 80 08 00 00 FF 00 00 02 09 01 00 00 FF +"};
        // The other mice take the settings first and the table after them.
        c.light.mode = 2;
        QTest::newRow("M1 main: settings before table")
            << ms << 1 << 1 << c
            << QStringList{"00 03 86 0B +", "00 03 80 0B 02 00 00 FF 00 00 02 09 01 00 00 FF +", "colour table 01: FF 00 00 FE 00 00"};
        // The same mode 9 sends the full table here, with FE 00 00 as the second entry.
        c.light.mode = 9;
        QTest::newRow("M1 main, mode 9: no palette")
            << ms << 1 << 1 << c
            << QStringList{"00 03 86 0B +", "00 03 80 0B 09 00 00 FF 00 00 02 09 01 00 00 FF +", "colour table 01: FF 00 00 FE 00 00"};
        // The static mode also goes without a table; its colour is already in the settings.
        c.light.mode = 17;
        QTest::newRow("M1 main, static: no table")
            << ms << 1 << 1 << c << QStringList{"00 03 86 0B +", "00 03 80 0B 11 00 00 FF 00 00 02 09 01 00 00 FF +"};
        c = base;
        // The logo uses table 02 and, as in this mouse's main zone, the table comes first. No
        // power report is sent for this zone.
        c.light2.mode = 1;
        QTest::newRow("M6 logo, mode 1: table first")
            << ms << 6 << 2 << c
            << QStringList{"colour table 02: 00 FF 00 00 FF 00", "00 03 0C 80 01 00 00 FF 00 00 02 09 01 00 00 FF +"};
        // The logo mode set above stays in the profile but has no effect, since this row runs only
        // the scroll sender.
        c.light3.mode = 2;
        QTest::newRow("M6 scroll, mode 2: no table")
            << ms << 6 << 3 << c << QStringList{"00 03 0D 80 02 00 00 FF 00 00 02 09 01 00 00 FF +"};
        // The same profile does send a table on model 10: number 03, after the settings.
        QTest::newRow("M10 scroll, mode 2: table after")
            << ms << 10 << 3 << c
            << QStringList{"00 03 80 0D 02 00 00 FF 00 00 02 09 01 00 00 FF +", "colour table 03: 00 FF 00 00 FF 00"};
        // The logo of model 10 gets no table in mode 1, although the logo of model 6 gets one in
        // the same mode.
        c.light2.mode = 1;
        QTest::newRow("M10 logo, mode 1: no table")
            << ms << 10 << 2 << c << QStringList{"00 03 80 0C 01 00 00 FF 00 00 02 09 01 00 00 FF +"};

        c = base;
        // On the headset the switch comes between the settings and the colour table, and the table
        // has the pause flag.
        c.light.mode = 2;
        QTest::newRow("H11 colour shift")
            << hs << 11 << 1 << c
            << QStringList{"00 03 86 0E +", "00 03 80 0E 02 00 00 FF 00 00 02 09 01 00 00 FF +", "00 03 19 88 +",
                           "colour table 00: FF 00 00 FE 00 00 +"};
        // The host-driven mode sends 66 01 and one frame of three levels in the ribbon's first
        // colour. No waits are expected around it, unlike on the keyboard.
        c.light.mode = 11;
        QTest::newRow("H11 musical rhythm: host-driven")
            << hs << 11 << 1 << c
            << QStringList{"00 03 86 0E +", "00 03 80 0E 0B 00 00 FF 00 00 02 09 01 00 00 FF +", "00 03 19 66 01 +",
                           "frame of 3: FF 00 00", "colour table 00: FF 00 00 FE 00 00 +"};
        // This headset model stays silent altogether, the power report included.
        QTest::newRow("H1 nothing") << hs << 1 << 1 << c << QStringList{};
    }

    void mouseAndHeadsetSenders()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(int, sender);
        QFETCH(DeviceConfig, config);
        QFETCH(QStringList, expected);
        QStringList lines;
        if (type == DeviceType::Mouse) {
            const DevicePtr sim = mouse(0x0141);
            auto m = recorder<DMManager>(sim, type, model);
            lines = transcript(*m, sim, [&] {
                if (sender == 1)
                    m->sendLight(config);
                else if (sender == 2)
                    m->sendLight2(config);
                else
                    m->sendLight3(config);
            });
        } else {
            const DevicePtr sim = headset(0x0142);
            auto m = recorder<DHManager>(sim, type, model);
            // The headset rows all use sender 1, so the column is not read here.
            lines = transcript(*m, sim, [&] { m->sendLight(config); });
        }
        QCOMPARE(collapsedWaits(lines), expected);
    }
};

QUOR_TEST_MAIN(TestLightingZones)
#include "tst_lightingzones.moc"
