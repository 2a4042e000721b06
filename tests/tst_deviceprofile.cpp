// The per-device settings file: what the writer produces, what the readers
// take back, the reading rules for hand-made and older files, and the names
// that may become file paths.

#include "quortest.h"
#include "settingstest.h"
#include "recorddump.h"
#include "xmltree.h"

#include "core/settingsxml.h"

namespace {

// Puts one device record through SettingsXml's writer and its two kinds of reader, and checks the
// outcome as RecordDump lines, parsed XML trees or raw bytes. richDevice builds the record to
// save, readerDevice the one to read into, and expectedAfterReading works out which differences
// between them a reader may cause. Hand-made XML goes a separate way: a table row supplies the
// text and names the single dumped field to look at. The key tables must be loaded before the
// first record is built, and the folder is emptied before each test, since both reader and writer
// react to a file already there.
QString folder()
{
    return dataPath + QStringLiteral("/xml");
}

// A keyboard with everything the file can carry, and values that the file
// treats specially: negative numbers, unsorted stops, translucent colours,
// keys from another layout's table and texts that need escaping.
Device richDevice()
{
    Device d;
    d.name = QStringLiteral("kestro-q140");
    d.type = DeviceType::Keyboard;
    d.width = 21;
    d.height = 7;
    d.index = 2;
    d.lumera = 1;
    d.point = QPoint(120, -40);
    d.mr1 = 1;
    d.mr2 = 2;
    d.mr4 = 3;

    DeviceConfig work;
    work.index = 1;
    work.name = QStringLiteral("Work & <play> \"1\"");
    // These initialisers fill the light structs by position. Nearly all members are plain numbers,
    // so inserting or swapping a member there can shift the values here and still compile.
    work.light = {0, 10, 1, 1, 1, 3, 7, -3, 4, 11, 2, QStringLiteral("00ff80"), QStringLiteral("0000FFFFFF00"), {}, {}};
    // The indexes 5, 7, 0 are out of order on purpose: per-key colours come back in the order they
    // were written, unlike ribbon stops, which the reader sorts.
    work.light.keyLights = {{5, QColor(10, 20, 30, 100)}, {7, QColor(255, 0, 0)}, {0, QColor(1, 2, 3)}};
    // Once sorted by point the stops run 0.2, 1/3, 0.5, 0.5, 0.8. The two at 0.5 have different
    // colours, so a sort that swaps equal stops shows up. The third is stored as 0.333333, which
    // is not the same float as 1.0f / 3, so the round trip is compared as dumped text and not as
    // numbers.
    work.light.ribbon = {{QColor(255, 0, 0), 0.8f}, {QColor(0, 255, 0, 10), 0.2f}, {QColor(0, 0, 255), 0.5f},
                         {QColor(9, 9, 9), 0.5f}, {QColor(8, 8, 8), 1.0f / 3}};
    work.light2 = {1, 2, 1, 0, 1, -2, 1, 5, 3, QStringLiteral("123456"), QStringLiteral("ABCDEF012345"), {}};
    work.light2.ribbon = {{QColor(1, 1, 1), 1.0f}, {QColor(2, 2, 2), 0.0f}};
    work.light3 = {0, 4, 0, 1, 0, 6, 3, 0, 2, QStringLiteral("FF0000"), QStringLiteral("FF00000000FF"), {}};
    // The key comes from the German table, but a reader looks up only the key code, and in the
    // default table. expectedAfterReading makes the same replacement.
    work.keySet.insert(3, SettingsTest::assignment(keyTableForVariant(LayoutDe).value(89), 3, FeatureRemap, QStringLiteral("89")));
    work.keySet.insert(10, SettingsTest::assignment(keyTable.value(65), 10, FeatureMacro, QStringLiteral("4"), 2, 3));
    work.keySet.insert(0, SettingsTest::assignment(keyTable.value(500), 0, FeatureFn, QStringLiteral("500")));
    work.fnSet.insert(3, SettingsTest::assignment(keyTable.value(112), 3, FeatureText, QStringLiteral("a, b & <c>"), 0, -1));
    work.fnSet.insert(120, SettingsTest::assignment(keyTable.value(401), 120, FeatureMedia, QString()));
    work.dpiIndex = 3;
    const int dpis[] = {800, 1500, 3000, 4500, 6000, 400};
    const char *colours[] = {"FF0000", "00FF00", "0000FF", "FFFF00", "00ffff", "FF00FF"};
    // Level 2 is the one with separate axes, 3000 by 2000 with the flag set; the others repeat one
    // value. Level 4 carries state 1 while dpiIndex is 3, so a reader that derived one from the
    // other would be caught.
    for (int i = 0; i < 6; ++i)
        work.dpiLevels.append({i, i == 4 ? 1 : 0, dpis[i], i == 2 ? 2000 : dpis[i], i == 2 ? 1 : 0, QString::fromLatin1(colours[i])});
    // The values from here to lowPitch are written for any device, but just the headset reader
    // takes them back. They differ from the defaults so that the skipping is visible.
    work.dpsPower = 1;
    work.v3dPower = 1;
    work.v3dIndex = 2;
    work.scene = 2;   // the last of the three scenes
    work.sensitivity = 4;
    work.footsteps = 5;
    work.voice = 6;
    work.highPitch = 7;
    work.lowPitch = 8;
    work.feature1 = 1;
    work.feature3 = 1;
    work.feature4 = 0;
    work.reportRate = 3;
    work.correction = 2;

    DeviceConfig unnumbered;   // index -1 survives as "-1"
    unnumbered.name = QStringLiteral("Grün");

    DeviceConfig game;
    game.index = 2;
    game.name = QStringLiteral("Game");
    // The hue stays within the 0 to 359 that QColor accepts: the last key, 103, gets 309.
    for (int i = 0; i < 104; ++i)
        game.light.keyLights.append({i, QColor::fromHsv(i * 3, 255, 255)});

    // The order matters to formerNameIsReadUntilTheFirstSave, which drops the last profile, and to
    // savesCarryTheirOwnDeclaration, which expects the non-ASCII name at position 1.
    d.configs = {work, unnumbered, game};
    return d;
}

// What a reader gives back for a record written with writeProfile.
Device expectedAfterReading(Device d, SettingsXml::ProfileReader reader)
{
    for (DeviceConfig &c : d.configs) {
        // Whatever a reader skips keeps the value of a newly constructed profile, so the
        // expectation is taken from one and not from repeated constants.
        const DeviceConfig defaults;
        // This calls the program's own sort, so a wrong order would be wrong on both sides and
        // pass. The "stops sorted" rows of readingRules_data check the order against fixed values.
        SettingsXml::sortRibbonItems(c.light.ribbon);
        // The file holds six hex digits per colour and no alpha, so a translucent colour such as
        // alpha 10 comes back opaque.
        for (RibbonItem &stop : c.light.ribbon)
            stop.color.setAlpha(255);
        for (KeyLight &light : c.light.keyLights)
            light.color.setAlpha(255);
        // The headset reader takes the main zone, the audio values and the options. The continue
        // leaves the audio values as written, whereas the code below resets them for the other
        // reader.
        if (reader == SettingsXml::HandsetReader) {
            c.light2 = defaults.light2;
            c.light3 = defaults.light3;
            c.keySet.clear();
            c.fnSet.clear();
            c.dpiIndex = defaults.dpiIndex;
            c.dpiLevels.clear();
            continue;
        }
        // Zones 2 and 3 raise a negative direction to 0. The main zone is left out because it
        // keeps the sign.
        for (LightSubZone *zone : {&c.light2, &c.light3}) {
            zone->direction = qMax(0, zone->direction);
            SettingsXml::sortRibbonItems(zone->ribbon);
            for (RibbonItem &stop : zone->ribbon)
                stop.color.setAlpha(255);
        }
        // The whole key is replaced by the default table's entry for its code, so a legend from
        // another layout is lost. A code the table lacks yields a default key with code -1.
        for (QMap<int, KeyAssignment> *layer : {&c.keySet, &c.fnSet}) {
            for (KeyAssignment &a : *layer)
                a.key = keyTable.value(a.key.vkCode);
        }
        c.dpsPower = defaults.dpsPower;
        c.v3dPower = defaults.v3dPower;
        c.v3dIndex = defaults.v3dIndex;
        c.scene = defaults.scene;
        c.sensitivity = defaults.sensitivity;
        c.footsteps = defaults.footsteps;
        c.voice = defaults.voice;
        c.highPitch = defaults.highPitch;
        c.lowPitch = defaults.lowPitch;
    }
    return d;
}

// The layout size is needed because a light without a centre point gets the middle of the layout,
// 10,3 for 21 by 7. The size is not in the file, so the caller has to set it before reading.
Device readerDevice(const QString &name = QStringLiteral("kestro-q140"))
{
    Device d;
    d.name = name;
    d.width = 21;
    d.height = 7;
    d.configs.append(DeviceConfig());   // replaced by the read
    return d;
}

} // namespace

class TestDeviceProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SettingsXml xml;   // loads the key tables
        Q_UNUSED(xml)
    }

    // Qt Test runs this before each test function and again before each data row, so the headset
    // row of roundTrip cannot pick up the file the keyboard row left.
    void init()
    {
        QDir(folder()).removeRecursively();
    }

    void roundTrip_data()
    {
        // The reader travels as an int and is cast back in the test, which spares the enum a
        // metatype declaration.
        QTest::addColumn<int>("reader");
        QTest::newRow("keyboard and mouse") << int(SettingsXml::KeyboardMouseReader);
        QTest::newRow("headset") << int(SettingsXml::HandsetReader);
    }

    void roundTrip()
    {
        QFETCH(int, reader);
        const auto kind = SettingsXml::ProfileReader(reader);
        const Device written = richDevice();
        QVERIFY(SettingsXml::writeDeviceProfile(written, folder()));

        Device read = readerDevice();
        QVERIFY(SettingsXml::readDeviceProfile(read, folder(), kind));
        QCOMPARE(RecordDump::device(read), RecordDump::device(expectedAfterReading(written, kind)));

        // Saving what was read and reading it again changes nothing more.
        QVERIFY(SettingsXml::writeDeviceProfile(read, folder()));
        Device again = readerDevice();
        QVERIFY(SettingsXml::readDeviceProfile(again, folder(), kind));
        // The comparison is with the first read and not with the written record: alpha and foreign
        // legends are already gone by then, and a second trip must lose nothing further.
        QCOMPARE(RecordDump::device(again), RecordDump::device(read));
    }

    void writtenTree()
    {
        Device d;
        d.name = QStringLiteral("m1");
        d.index = -1;
        d.point = QPoint(3, 4);
        d.mr3 = 2;
        DeviceConfig c;
        c.name = QStringLiteral("PROFILE1");
        c.light.keyLights = {{4, QColor(0xAB, 0xCD, 0xEF)}};
        // The first stop has alpha 0 and must still be written as plain ff0000. The points show
        // the number format: six significant digits, and an exponent for very small values. They
        // also stand in falling order, since the writer leaves sorting to the reader.
        c.light.ribbon = {{QColor(255, 0, 0, 0), 1.0f / 3}, {QColor(0, 0, 0), 0.00001f}};
        c.light3.ribbon = {{QColor(0, 0, 1), 1.0f}};
        // Index 9 goes in before 2, but the map is ordered by key index, so the expected file
        // lists 2 first. The UK legend is written out even though readers ignore it.
        c.keySet.insert(9, SettingsTest::assignment(keyTableForVariant(LayoutUk).value(51), 9, FeatureRemap, QStringLiteral("51")));
        c.keySet.insert(2, SettingsTest::assignment(Key(), 2, FeatureDefault, QString(), -1, -1));
        c.dpiLevels = {{0, 1, 800, 900, 1, QStringLiteral("FF0000")}};
        d.configs = {c};
        const QString path = SettingsXml::deviceFilePath(folder(), d.name);
        QVERIFY(SettingsXml::writeProfile(d, path));

        const QByteArray bytes = SettingsTest::readFile(path);
        // The declaration and the indentation are checked on the raw bytes, because the expected
        // tree below has neither the same spacing nor a declaration.
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters"));
        QVERIFY(bytes.contains("\n    <config") && bytes.contains("\n        <light"));
        // Colours held as QColor come out in lower case, abcdef, while zone colours held as text
        // keep their own case, FF0000. Empty layers still get an element, and settings left alone
        // show their defaults, such as highPitch 6 and feature4 1.
        QUOR_COMPARE_XML(XmlTree::fromFile(path), XmlTree::fromString(QStringLiteral(R"(
<Parameters index="-1" lumera="0" point="3,4" mr1="0" mr2="0" mr3="2" mr4="0">
  <config index="-1" name="PROFILE1">
    <light power="1" mode="0" type="0" dpiLight="0" clickLight="0" speed="2" brightness="9"
           rgb="FF0000" rgbhx="FF00000000FF" direction="0" width="1" centerPoint="0,0">
      <keyLight keyIndex="4" rgb="abcdef"/>
      <ribItem rgb="ff0000" point="0.333333"/>
      <ribItem rgb="000000" point="1e-05"/>
    </light>
    <light2 mode="0" type="0" dpiLight="0" clickLight="0" linkage="0" speed="2" brightness="9"
            direction="0" width="1" rgb="FF0000" rgbhx="FF00000000FF"/>
    <light3 mode="0" type="0" dpiLight="0" clickLight="0" linkage="0" speed="2" brightness="9"
            direction="0" width="1" rgb="FF0000" rgbhx="FF00000000FF">
      <ribItem rgb="000001" point="1"/>
    </light3>
    <keySet>
      <item key="" keyCode="-1" keyIndex="2" type="0" value="" mode="-1" repeat="-1"/>
      <item key="3£" keyCode="51" keyIndex="9" type="2" value="51" mode="0" repeat="0"/>
    </keySet>
    <fnSet/>
    <dpi index="0"><item index="0" state="1" dpiX="800" dpiY="900" isXY="1" rgb="FF0000"/></dpi>
    <dps dpsPower="0" v3dPower="0" v3dIndex="0" scene="0" sensitivity="0" footsteps="0" voice="0"
         highPitch="6" lowPitch="6"/>
    <function feature1="0" feature2="0" feature3="0" feature4="1" reportRate="2" correction="0"/>
  </config>
</Parameters>)")));

        // Without profiles only the root and its seven attributes remain.
        d.configs.clear();
        // The path still holds the file with a profile, so this also shows that a save removes old
        // profile elements instead of merging with them.
        QVERIFY(SettingsXml::writeProfile(d, path));
        QUOR_COMPARE_XML(XmlTree::fromFile(path), XmlTree::fromString(QStringLiteral(
            R"(<Parameters index="-1" lumera="0" point="3,4" mr1="0" mr2="0" mr3="2" mr4="0"/>)")));
    }

    // Each row gives the file's text, the reader, the layout size, the name of a dumped line and
    // the value expected after its equals sign. To add a rule, add a row; the test body needs no
    // change.
    void readingRules_data()
    {
        QTest::addColumn<QString>("xml");     // empty: no file at all
        QTest::addColumn<int>("reader");
        QTest::addColumn<QSize>("size");      // the device's layout size
        QTest::addColumn<QString>("field");   // a line of RecordDump::device
        QTest::addColumn<QString>("expected");
        const int km = SettingsXml::KeyboardMouseReader;
        const int hs = SettingsXml::HandsetReader;
        const QSize s(21, 7);

        // The root's values.
        QTest::newRow("no file: no profiles") << QString() << km << s << "configs.size" << "0";
        // readingRules presets the index to 5, the point to 9,9 and the slots to 7, so a 0 in
        // these rows proves that the reader resets them even without a file.
        QTest::newRow("no file: index 0") << QString() << km << s << "index" << "0";
        QTest::newRow("no file: slots 0") << QString() << km << s << "mr" << "0 0 0 0";
        QTest::newRow("malformed: nothing") << "<Parameters index='3'><config></Parameters>" << km << s << "configs.size" << "0";
        // The index 3 stands before the point where parsing fails, yet it must not reach the
        // record: a broken file counts as a whole.
        QTest::newRow("malformed: index 0") << "<Parameters index='3'><config></Parameters>" << km << s << "index" << "0";
        QTest::newRow("point one part") << "<Parameters point='120'/>" << km << s << "point" << "0,0";
        QTest::newRow("point three parts") << "<Parameters point='120,40,7'/>" << km << s << "point" << "120,40";
        // A part that is no number becomes 0 on its own and the other part is kept. With a single
        // part, as in "120", the whole point falls back to 0,0.
        QTest::newRow("point bad part") << "<Parameters point='a,40'/>" << km << s << "point" << "0,40";
        QTest::newRow("root numbers") << "<Parameters index='x' lumera='2' mr2='4' mr4=''/>" << km << s << "mr" << "0 4 0 0";
        QTest::newRow("root bad index") << "<Parameters index='x'/>" << km << s << "index" << "0";

        // Profiles: any tag, defaults for what is missing.
        QTest::newRow("any profile tag") << "<P><profile index='4' name='N'/><config/></P>" << km << s << "configs.size" << "2";
        QTest::newRow("profile number") << "<P><profile index='4' name='N'/></P>" << km << s << "configs[0].index" << "4";
        // A new profile has index -1, but a profile element without the attribute reads as 0. An
        // unnumbered profile therefore survives only because the writer stores -1 explicitly.
        QTest::newRow("profile without number") << "<P><config name='N'/></P>" << km << s << "configs[0].index" << "0";
        // An absent light element and a present one with gaps differ. Without the element the
        // constructor's values stay, width 1 and brightness 9; once it exists, each missing number
        // is read as 0.
        QTest::newRow("absent light keeps width")
            << "<P><config/></P>" << km << s << "configs[0].light.width" << "1";
        QTest::newRow("absent light keeps brightness")
            << "<P><config/></P>" << km << s << "configs[0].light.brightness" << "9";
        QTest::newRow("present light: missing width 0")
            << "<P><config><light power='1'/></config></P>" << km << s << "configs[0].light.width" << "0";
        QTest::newRow("present light: missing speed 0")
            << "<P><config><light/></config></P>" << km << s << "configs[0].light.speed" << "0";
        QTest::newRow("bad number 0")
            << "<P><config><light mode='x3'/></config></P>" << km << s << "configs[0].light.mode" << "0";
        QTest::newRow("empty rgb") << "<P><config><light rgb=''/></config></P>" << km << s << "configs[0].light.rgb" << "FF0000";
        QTest::newRow("missing rgbhx") << "<P><config><light/></config></P>" << km << s << "configs[0].light.rgbhx" << "FF00000000FF";
        QTest::newRow("odd rgb kept") << "<P><config><light rgb='abc'/></config></P>" << km << s << "configs[0].light.rgb" << "abc";
        // The 21 by 7 layout gives 10,3. A centre with one part counts as missing and gets the
        // same point, and the row with size -1 by -1 shows that an unknown layout gives 0,0 and
        // not a negative point.
        QTest::newRow("no centre: middle of layout")
            << "<P><config><light/></config></P>" << km << s << "configs[0].light.center" << "10,3";
        QTest::newRow("one-part centre: middle of layout")
            << "<P><config><light centerPoint='12'/></config></P>" << km << s << "configs[0].light.center" << "10,3";
        QTest::newRow("no centre, no layout size")
            << "<P><config><light/></config></P>" << km << QSize(-1, -1) << "configs[0].light.center" << "0,0";
        QTest::newRow("centre") << "<P><config><light centerPoint='5,6'/></config></P>" << km << s << "configs[0].light.center" << "5,6";
        QTest::newRow("negative direction in main zone")
            << "<P><config><light direction='-2'/></config></P>" << km << s << "configs[0].light.direction" << "-2";
        QTest::newRow("negative direction in zone 2")
            << "<P><config><light2 direction='-2'/></config></P>" << km << s << "configs[0].light2.direction" << "0";
        QTest::newRow("negative direction in zone 3")
            << "<P><config><light3 direction='-3'/></config></P>" << km << s << "configs[0].light3.direction" << "0";
        // A second light element overwrites the plain values of the first but adds its per-key
        // colours to them, so mode ends as 2 and the list holds two entries.
        QTest::newRow("two lights: last scalars")
            << "<P><config><light mode='1'><keyLight keyIndex='1' rgb='010101'/></light>"
               "<light mode='2'><keyLight keyIndex='2' rgb='020202'/></light></config></P>"
            << km << s << "configs[0].light.mode" << "2";
        QTest::newRow("two lights: per-key colours of both")
            << "<P><config><light mode='1'><keyLight keyIndex='1' rgb='010101'/></light>"
               "<light mode='2'><keyLight keyIndex='2' rgb='020202'/></light></config></P>"
            << km << s << "configs[0].light.keyLights.size" << "2";
        // Here the tag name counts: the item is ignored although its attributes would fit. The
        // keyLight without an index gets 0.
        QTest::newRow("only keyLight children")
            << "<P><config><light><keyLight rgb='010203'/><item keyIndex='4' rgb='040404'/></light></config></P>"
            << km << s << "configs[0].light.keyLights[0]" << "0:#ff010203";
        // Three digits are not widened as in "#F00", which QColor would take as red; the result is
        // opaque black.
        QTest::newRow("short per-key colour is black")
            << "<P><config><light><keyLight keyIndex='3' rgb='F00'/></light></config></P>"
            << km << s << "configs[0].light.keyLights[0]" << "3:#ff000000";
        // The text is six characters long, so a length check alone would accept it. The sign makes
        // it an invalid colour, not black as for a short one.
        QTest::newRow("signed colour is invalid")
            << "<P><config><light><ribItem rgb='-10000' point='1'/></light></config></P>"
            << km << s << "configs[0].light.ribbon[0]" << "invalid@1";
        QTest::newRow("stop without point")
            << "<P><config><light2><ribItem rgb='0000ff'/></light2></config></P>"
            << km << s << "configs[0].light2.ribbon[0]" << "#ff0000ff@0";
        // The colours number the stops by file position, with points 0.8, 0.5, 0.2, 0.5. The
        // sorted order is 3, 2, 4, 1, with 2 ahead of 4 because equal points keep their file
        // order.
        const QString stops = QStringLiteral("<P><config><light><ribItem rgb='000001' point='0.8'/><ribItem rgb='000002' point='0.5'/>"
                                             "<ribItem rgb='000003' point='0.2'/><ribItem rgb='000004' point='0.5'/></light></config></P>");
        QTest::newRow("stops sorted: first") << stops << km << s << "configs[0].light.ribbon[0]" << "#ff000003@0.2";
        QTest::newRow("stops sorted: equal keep order 1") << stops << km << s << "configs[0].light.ribbon[1]" << "#ff000002@0.5";
        QTest::newRow("stops sorted: equal keep order 2") << stops << km << s << "configs[0].light.ribbon[2]" << "#ff000004@0.5";
        QTest::newRow("stops sorted: last") << stops << km << s << "configs[0].light.ribbon[3]" << "#ff000001@0.8";

        // Key assignments.
        QTest::newRow("same key index: later wins")
            << "<P><config><keySet><item keyIndex='5' keyCode='65' type='2' value='a'/>"
               "<item keyIndex='5' keyCode='66' type='3' value='b'/></keySet></config></P>"
            << km << s << "configs[0].keySet[5]" << "key(B|66|48|05|B) keyIndex=5 type=3 value=b mode=0 repeat=0";
        // Children of a layer may have any tag. The legend says Y, but code 90 is Z in the default
        // table, and the table decides.
        QTest::newRow("key from default table, legend ignored")
            << "<P><config><keySet><row key='Y' keyCode='90' keyIndex='1'/></keySet></config></P>"
            << km << s << "configs[0].keySet[1]" << "key(Z|90|44|1D|Z) keyIndex=1 type=0 value= mode=0 repeat=0";
        // Only the key itself is blank when the code is unknown; type, value, mode and repeat are
        // still taken from the file.
        QTest::newRow("unknown key code")
            << "<P><config><keySet><item keyCode='999' keyIndex='1' type='1' value='7' mode='2' repeat='3'/></keySet></config></P>"
            << km << s << "configs[0].keySet[1]" << "key(|-1|-1||) keyIndex=1 type=1 value=7 mode=2 repeat=3";
        QTest::newRow("missing key code")
            << "<P><config><fnSet><item keyIndex='2'/></fnSet></config></P>"
            << km << s << "configs[0].fnSet[2]" << "key(|-1|-1||) keyIndex=2 type=0 value= mode=0 repeat=0";
        QTest::newRow("older normal layer name")
            << "<P><config><macro><item keyIndex='4' keyCode='13'/></macro></config></P>"
            << km << s << "configs[0].keySet[4]" << "key(Enter|13|28|28|Enter) keyIndex=4 type=0 value= mode=0 repeat=0";
        // Both elements fill the same map by key index: 4 and 6 from the first, 4 again from the
        // second, which leaves two entries and not three.
        QTest::newRow("both layer names merge")
            << "<P><config><macro><item keyIndex='4' keyCode='13'/><item keyIndex='6' keyCode='13'/></macro>"
               "<keySet><item keyIndex='4' keyCode='9'/></keySet></config></P>"
            << km << s << "configs[0].keySet.size" << "2";
        QTest::newRow("both layer names: later replaces")
            << "<P><config><macro><item keyIndex='4' keyCode='13'/></macro>"
               "<keySet><item keyIndex='4' keyCode='9'/></keySet></config></P>"
            << km << s << "configs[0].keySet[4]" << "key(Tab|9|15|2B|Tab) keyIndex=4 type=0 value= mode=0 repeat=0";

        // DPI, audio and options.
        QTest::newRow("dpi levels of any tag")
            << "<P><config><dpi index='2'><item index='0' dpiX='800' dpiY='800' rgb='ff0000'/><level state='1' rgb='bad'/></dpi></config></P>"
            << km << s << "configs[0].dpiLevels[1]" << "0 1 0x0 xy=0 bad";
        QTest::newRow("dpi index") << "<P><config><dpi index='2'/></config></P>" << km << s << "configs[0].dpiIndex" << "2";
        // The two sixes are the constructor's pitch defaults, left standing because this reader
        // passes over the element. The headset row after it reads the element, so its missing
        // lowPitch becomes 0.
        QTest::newRow("keyboard reader skips audio")
            << "<P><config><dps highPitch='1' lowPitch='2'/></config></P>" << km << s << "configs[0].dps" << "0 0 0 0 0 0 0 6 6";
        QTest::newRow("headset reads audio, missing 0")
            << "<P><config><dps dpsPower='1' highPitch='3'/></config></P>" << hs << s << "configs[0].dps" << "1 0 0 0 0 0 0 3 0";
        // The dumped order is feature1 to feature4, reportRate, correction. The missing feature4
        // becomes 0 here, while the next row, without the element, keeps its default 1.
        QTest::newRow("options, missing 0")
            << "<P><config><function feature1='1' reportRate='3'/></config></P>" << km << s << "configs[0].function" << "1 0 0 0 3 0";
        QTest::newRow("absent options keep defaults") << "<P><config/></P>" << hs << s << "configs[0].function" << "0 0 0 1 2 0";
        QTest::newRow("headset skips zone 2")
            << "<P><config><light2 mode='5'/></config></P>" << hs << s << "configs[0].light2.mode" << "0";
        QTest::newRow("headset skips dpi")
            << "<P><config><dpi index='2'><item/></dpi></config></P>" << hs << s << "configs[0].dpiLevels.size" << "0";
        QTest::newRow("headset skips keys")
            << "<P><config><keySet><item/></keySet></config></P>" << hs << s << "configs[0].keySet.size" << "0";
        QTest::newRow("headset reads per-key colours")
            << "<P><config><light><keyLight keyIndex='2' rgb='0a0b0c'/></light></config></P>"
            << hs << s << "configs[0].light.keyLights[0]" << "2:#ff0a0b0c";
    }

    void readingRules()
    {
        QFETCH(QString, xml);
        QFETCH(int, reader);
        QFETCH(QSize, size);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        Device d = readerDevice();
        d.width = size.width();
        d.height = size.height();
        // Values no row expects by accident: anything the reader fails to reset shows up as 5, 9
        // or 7.
        d.index = 5;
        d.lumera = 1;
        d.point = QPoint(9, 9);
        d.mr1 = d.mr2 = d.mr3 = d.mr4 = 7;
        // Null means no file, which is why the rows without one pass QString(). An empty but
        // non-null text would create an empty file.
        if (!xml.isNull())
            QVERIFY(SettingsTest::writeFile(SettingsXml::deviceFilePath(folder(), d.name), xml.toUtf8()));
        // The result is not checked because some rows are meant to fail; what counts is the state
        // the record is left in.
        SettingsXml::readDeviceProfile(d, folder(), SettingsXml::ProfileReader(reader));

        // The equals sign ends the name, so "index" cannot match a longer field name that begins
        // the same way.
        const QString prefix = field + QLatin1Char('=');
        const QStringList lines = RecordDump::device(d);
        const auto it = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(prefix); });
        // A mistyped field name fails here with the full dump, before the iterator is used below.
        QVERIFY2(it != lines.cend(), qPrintable(QStringLiteral("no field %1 in\n%2").arg(field, lines.join('\n'))));
        QCOMPARE(it->mid(prefix.size()), expected);
    }

    // The former name is a fallback for when no file exists under the current name. Once one
    // exists it is used alone, even if it cannot be parsed.
    void formerNameIsReadUntilTheFirstSave()
    {
        Device old = richDevice();
        old.name = QStringLiteral("q140-old");
        QVERIFY(SettingsXml::writeDeviceProfile(old, folder()));

        Device d = readerDevice();
        d.oldname = QStringLiteral("q140-old");
        QVERIFY(SettingsXml::readDeviceProfile(d, folder()));
        QCOMPARE(d.configs.size(), 3);
        QCOMPARE(d.point, QPoint(120, -40));

        // The save goes to the current name; the former file stays.
        d.configs.removeLast();
        QVERIFY(SettingsXml::writeDeviceProfile(d, folder()));
        QVERIFY(QFile::exists(folder() + QStringLiteral("/quor_q140-old.xml")));
        Device again = readerDevice();
        again.oldname = QStringLiteral("q140-old");
        QVERIFY(SettingsXml::readDeviceProfile(again, folder()));
        // The former file still has three profiles, so a count of two proves that the new file was
        // read.
        QCOMPARE(again.configs.size(), 2);

        // A current file that does not parse is not replaced by the former one.
        QVERIFY(SettingsTest::writeFile(SettingsXml::deviceFilePath(folder(), again.name), "<Parameters>"));
        QVERIFY(!SettingsXml::readDeviceProfile(again, folder()));
        // The record held two profiles from the read before, so a failed read has to empty it and
        // not leave old data behind.
        QVERIFY(again.configs.isEmpty());
    }

    void unsafeNamesNeverBecomePaths()
    {
        // A file that an unchecked name would reach.
        const QString outside = dataPath + QStringLiteral("/evil.xml");
        QVERIFY(SettingsTest::writeFile(outside, "<Parameters index='3'><config/></Parameters>"));
        QDir().mkpath(folder() + QStringLiteral("/quor_.."));

        Device d = readerDevice(QStringLiteral("../../evil"));
        // The expected warning must be announced before the call. Qt Test also fails the test if
        // the message never comes, so this checks that the refusal is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unsafe device name")));
        QVERIFY(!SettingsXml::readDeviceProfile(d, folder()));
        QVERIFY(d.configs.isEmpty());
        QCOMPARE(d.index, 0);

        Device writer = richDevice();
        writer.name = QStringLiteral("a/b");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unsafe device name")));
        QVERIFY(!SettingsXml::writeDeviceProfile(writer, folder()));
        // The slash would turn quor_a into a folder, so its absence shows that the name was
        // refused before anything was created on disk.
        QVERIFY(!QFile::exists(folder() + QStringLiteral("/quor_a")));
        QCOMPARE(SettingsTest::readFile(outside), QByteArray("<Parameters index='3'><config/></Parameters>"));

        // An unsafe former name is not followed either.
        Device fallback = readerDevice(QStringLiteral("fresh"));
        // The current name is acceptable but has no file, so the reader turns to the former name,
        // which has to pass the same check.
        fallback.oldname = QStringLiteral("../evil");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unsafe device name")));
        QVERIFY(!SettingsXml::readDeviceProfile(fallback, dataPath + QStringLiteral("/xml/sub")));
        QVERIFY(fallback.configs.isEmpty());
    }

    // Whatever the old file declared, the save carries the program's own
    // UTF-8 declaration, and the next load finds what was saved.
    void savesCarryTheirOwnDeclaration_data()
    {
        QTest::addColumn<QByteArray>("prolog");
        QTest::newRow("another encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
        QTest::newRow("standalone, single quotes") << QByteArray("<?xml version='1.0' standalone='yes'?>\n");
        QTest::newRow("instruction with quotes") << QByteArray("<?xml version=\"1.0\"?>\n<?note a=\"x'y\" b='&amp;'?>\n");
        QTest::newRow("document type") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE Parameters>\n");
    }

    void savesCarryTheirOwnDeclaration()
    {
        QFETCH(QByteArray, prolog);
        const QString path = SettingsXml::deviceFilePath(folder(), QStringLiteral("kestro-q140"));
        QVERIFY(SettingsTest::writeFile(path, prolog + "<!-- kept -->\n<Parameters index=\"9\"><config/></Parameters>\n"));
        // The first save meets the foreign prolog, the second the program's own output, which must
        // not gain a second declaration.
        for (int save = 0; save < 2; ++save) {
            QVERIFY(SettingsXml::writeProfile(richDevice(), path));
            const QByteArray bytes = SettingsTest::readFile(path);
            // The declaration must be followed directly by the old comment and the root. That
            // leaves no room for the old instruction or document type, while the comment has to
            // survive the save.
            QVERIFY2(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept -->\n<Parameters"),
                     bytes.left(120).constData());
            QCOMPARE(bytes.count("<?"), 1);
            // These are the UTF-8 bytes of ü. Had the old ISO-8859-1 declaration stayed in front
            // of them, the name would read back as two wrong characters, which the last check of
            // the loop would catch.
            QVERIFY(bytes.contains("Gr\xC3\xBCn"));
            Device read = readerDevice();
            QVERIFY(SettingsXml::readDeviceProfile(read, folder()));
            QCOMPARE(read.configs.size(), 3);
            QCOMPARE(read.configs.at(1).name, QStringLiteral("Grün"));
        }
    }

    // The writer normally keeps parts of an existing file, so it has to cope with one it cannot
    // parse. It starts afresh, whereas a reader reports failure.
    void fileThatIsNoXmlIsWrittenAnew()
    {
        const QString path = SettingsXml::deviceFilePath(folder(), QStringLiteral("kestro-q140"));
        QVERIFY(SettingsTest::writeFile(path, "\x01\x02 garbage"));
        QVERIFY(SettingsXml::writeProfile(richDevice(), path));
        QVERIFY(SettingsTest::readFile(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        Device read = readerDevice();
        QVERIFY(SettingsXml::readDeviceProfile(read, folder()));
        QCOMPARE(read.configs.size(), 3);
    }

    void failedSaveKeepsTheDeviceFile()
    {
        const Device d = richDevice();
        QVERIFY(SettingsXml::writeDeviceProfile(d, folder()));
        const QString path = SettingsXml::deviceFilePath(folder(), d.name);
        const QByteArray before = SettingsTest::readFile(path);

        Device changed = d;
        // Without profiles the new content would differ plainly from the old, so a save that got
        // through could not go unnoticed.
        changed.configs.clear();
        // Returning false from the hook makes the save fail just before the new content would
        // replace the old file.
        SettingsXml::beforeCommit = [](const QString &) { return false; };
        const bool written = SettingsXml::writeDeviceProfile(changed, folder());
        // The hook is shared by all saves and is cleared before the first check, because a failing
        // QVERIFY leaves the function at once and would let every later save fail too.
        SettingsXml::beforeCommit = nullptr;
        QVERIFY(!written);
        QCOMPARE(SettingsTest::readFile(path), before);
        Device read = readerDevice();
        QVERIFY(SettingsXml::readDeviceProfile(read, folder()));
        QCOMPARE(read.configs.size(), 3);
    }
};

QUOR_TEST_MAIN(TestDeviceProfile)
#include "tst_deviceprofile.moc"
