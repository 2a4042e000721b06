// The lighting editor's three files, read back as element trees: the settings
// file, the export of one light mode and the zoom step; and the readers of
// the first two, from the writer's output and from hand-made files.

#include "quortest.h"
#include "lumeradump.h"
#include "settingstest.h"
#include "xmltree.h"

#include "core/settingsxml.h"
#include "page/lumera/pagelumera.h"

#include <QTemporaryDir>

using XmlTree::Node;

namespace {

// Builds one element of an expected tree. Attributes go into a map, so the order in which a test
// lists them carries no meaning, while children are a list whose order must match the file.
Node node(const QString &tag, const QMap<QString, QString> &attributes, const QList<Node> &children = {})
{
    // The text field stays empty because these formats keep their data in attributes.
    return Node{tag, attributes, QString(), children};
}

// Expected form of a colour: four decimal components, with alpha written out even when it is 255.
Node colour(const QString &tag, int r, int g, int b, int a)
{
    return node(tag, {{"red", QString::number(r)}, {"green", QString::number(g)},
                      {"blue", QString::number(b)}, {"alpha", QString::number(a)}});
}

// Two modes: one with a layer that is off and an effect with a ribbon and
// zones (one of them without keys), and one with no layers at all.
Lumera richLumera()
{
    // The effect's fields are spelled out again as attributes in richMode(), so a value changed
    // here has to be changed there too.
    LumeraEffect effect;
    effect.index = 3;
    effect.mode = EffectWave;
    effect.random = 1;
    effect.speed = 7;
    effect.width = 2;
    effect.angle = 270;
    effect.direction = 1;
    // A negative coordinate, to show that the sign survives in the joined text "120,-4".
    effect.center = QPoint(120, -4);
    effect.color1 = QColor(10, 20, 30, 40);
    // color2 never set
    effect.ribbon = {{QColor(255, 0, 0), 0.0f}, {QColor(0, 255, 0, 128), 0.25f}, {QColor(0, 0, 255), 1.0f}};
    // Inserted out of order on purpose: the zones are a QMap, which iterates by key, so the file
    // is expected to list alpha, then empty where it is kept, then zeta.
    effect.zone.insert(QStringLiteral("zeta"), {5, 6, 7});
    effect.zone.insert(QStringLiteral("alpha"), {1012});
    effect.zone.insert(QStringLiteral("empty"), {});
    effect.wheelPhase = 99;   // engine state, never written

    LumeraLayer off;
    off.index = 0;
    off.name = QStringLiteral("Layer 1");
    off.tran = 35;
    off.power = false;
    off.effects = {effect};
    // Opacity and power are left at their defaults here; richMode() expects them written as "100"
    // and "1".
    LumeraLayer on;
    on.index = 1;
    on.name = QStringLiteral("Layer 2");

    // The name holds characters outside ASCII, so the tests also cover the encoding of the written
    // file.
    LumeraMode first;
    first.index = 0;
    first.name = QStringLiteral("Fête ✓");
    first.layers = {off, on};
    // The index is a stored value, not a position: this mode is second in the list but carries 4.
    LumeraMode bare;
    bare.index = 4;
    bare.name = QStringLiteral("bare");

    Lumera lumera;
    // Equals the index of the second mode, and is expected as the root's index attribute in the
    // settings file.
    lumera.index = 4;
    lumera.modes = {first, bare};
    return lumera;
}

// The element tree expected for the first mode of richLumera(). The two files differ in one point:
// the settings file leaves out a zone without keys (false), the export keeps it (true).
Node richMode(bool withEmptyZone)
{
    // Children come in a fixed order: both colours, the gradient stops, then the devices. The
    // unset color2 is expected as 0, 0, 0 with alpha 255, since those are the components an
    // invalid QColor reports.
    QList<Node> effectChildren = {
        colour("color1", 10, 20, 30, 40),
        colour("color2", 0, 0, 0, 255),
        node("ribbon", {{"point", "0"}, {"red", "255"}, {"green", "0"}, {"blue", "0"}, {"alpha", "255"}}),
        node("ribbon", {{"point", "0.25"}, {"red", "0"}, {"green", "255"}, {"blue", "0"}, {"alpha", "128"}}),
        node("ribbon", {{"point", "1"}, {"red", "0"}, {"green", "0"}, {"blue", "255"}, {"alpha", "255"}}),
        node("device", {{"name", "alpha"}, {"item", "1012"}}),
    };
    // Added between alpha and zeta, because that is its place in key order.
    if (withEmptyZone)
        effectChildren << node("device", {{"name", "empty"}, {"item", ""}});
    effectChildren << node("device", {{"name", "zeta"}, {"item", "5,6,7"}});

    // Mode "1" is the number of EffectWave. The engine's wheelPhase of 99 has no attribute here,
    // so the comparison fails if it is ever written.
    const Node effect = node("effect", {{"index", "3"}, {"mode", "1"}, {"random", "1"}, {"speed", "7"},
                                        {"width", "2"}, {"angle", "270"}, {"direction", "1"},
                                        {"center", "120,-4"}},
                             effectChildren);
    return node("lightMode", {{"index", "0"}, {"name", QStringLiteral("Fête ✓")}},
                {node("layer", {{"index", "0"}, {"name", "Layer 1"}, {"tran", "35"}, {"power", "0"}}, {effect}),
                 node("layer", {{"index", "1"}, {"name", "Layer 2"}, {"tran", "100"}, {"power", "1"}})});
}

// What the readers make of an effect without attributes or children.
QStringList bareEffect(const QMap<QString, QString> &changed = {}, const QStringList &zones = {})
{
    // A missing number reads as 0, so these three are zeroed rather than left at what a new effect
    // starts with.
    LumeraEffect e;
    e.speed = e.width = e.angle = 0;
    QStringList lines;
    // Swaps in the changed values by field name, the part before the first '='. With {"center",
    // "12,34"} the line for center becomes "center=12,34" and the others stay. A key that matches
    // no field is silently ignored, so a misspelt one leaves the expectation unchanged.
    for (const QString &line : LumeraDump::effect(e)) {
        const QString field = line.section(QLatin1Char('='), 0, 0);
        lines << (changed.contains(field) ? field + QLatin1Char('=') + changed.value(field) : line);
    }
    // Zone lines go last, where the dump of an effect puts them; the lists are compared in order.
    return lines + zones;
}

// A settings file holding one mode with one layer with the given effect.
QByteArray fileWithEffect(const QByteArray &effect)
{
    // The effect text is pasted in as it is, so callers must pass well-formed XML. The layer has
    // no tran or power attribute, which is fine for tests that look at its effects.
    return "<Parameters index=\"1\"><lightMode index=\"1\" name=\"m\"><layer index=\"1\">" + effect
           + "</layer></lightMode></Parameters>";
}

// Every field set and every colour valid, so that nothing is lost to the
// writer's "no colour is black" rule; stops already in order.
Lumera fullLumera()
{
    Lumera lumera = richLumera();
    // A reference into the nested lists, so the edits below change the Lumera that is returned.
    LumeraEffect &effect = lumera.modes[0].layers[0].effects[0];
    // Transparent black is a valid colour and comes back as written. Left unset, it would be saved
    // as opaque black and the round trip would differ.
    effect.color2 = QColor(0, 0, 0, 0);
    // The settings file drops a zone without keys, so it could not come back from there.
    // roundTrip() adds one again for the export.
    effect.zone.remove(QStringLiteral("empty"));
    // Not saved, so a value of 99 could not be read back.
    effect.wheelPhase = 0;
    // Copied after the edits above, so the second effect starts out with the same valid color2 and
    // cleared wheelPhase.
    LumeraEffect second = effect;
    second.index = 0;
    second.mode = EffectAudioMeter;
    second.center = QPoint(-7, 2000);
    second.ribbon = {{QColor(1, 2, 3, 4), 0.5f}};
    second.zone = {{QStringLiteral("kb"), {0, 180, 3}}};
    // The second layer gets two effects, so the round trip also covers several effects in a layer
    // and their order.
    lumera.modes[0].layers[1].effects = {second, effect};
    return lumera;
}

} // namespace

// Tests of the SettingsXml readers and writers. Each test works in its own temporary folder, so
// they share no files and can run in any order. The state they do share is the global hook
// SettingsXml::beforeCommit, which cleanup() clears.
class TestLumeraFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, also when a check has failed
    // and returned early. Without it, the failing hook set in failuresAreReported() would make
    // later saves fail as well.
    void cleanup()
    {
        SettingsXml::beforeCommit = nullptr;
    }

    // Compares the saved file twice: as a tree for its content, then as bytes for what a tree
    // comparison does not show, namely the declaration, the encoding and the indentation.
    void settingsFile()
    {
        // The xml folder does not exist yet in the new temporary folder; the writer has to create
        // it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("xml/quor_lumera.xml"));
        QVERIFY(SettingsXml::writeLumeraFile(richLumera(), path));
        // The second mode has no layers and is still written, as an element without children.
        const Node expected = node("Parameters", {{"index", "4"}},
                                   {richMode(false), node("lightMode", {{"index", "4"}, {"name", "bare"}})});
        QUOR_COMPARE_XML(XmlTree::fromFile(path), expected);

        const QByteArray bytes = SettingsTest::readFile(path);
        // The layer sits two levels below the root, hence the eight spaces checked further down.
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(bytes.contains(QStringLiteral("Fête ✓").toUtf8()));
        // Four spaces per level, childless elements closed in place.
        QVERIFY(bytes.contains("\n        <layer "));
        QVERIFY(bytes.contains("<color2 ") && bytes.contains("/>\n"));
    }

    // The export wraps a single mode in the same root element as the settings file, so the
    // expected mode comes from the same helper.
    void exportFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mode.tlp"));
        QVERIFY(SettingsXml::exportLightMode(richLumera().modes.first(), path));
        // No index on the root, and the zone without keys is kept.
        QUOR_COMPARE_XML(XmlTree::fromFile(path), node("Parameters", {}, {richMode(true)}));
    }

    // With no modes the root is still written and carries the index. The zoom step goes to a file
    // of its own, in a folder that has to be created first.
    void emptyLumeraAndZoom()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quor_lumera.xml"));
        Lumera none;
        none.index = 2;
        QVERIFY(SettingsXml::writeLumeraFile(none, path));
        QUOR_COMPARE_XML(XmlTree::fromFile(path), node("Parameters", {{"index", "2"}}));

        const QString scalePath = dir.filePath(QStringLiteral("xml/quor_lumeraScale.xml"));
        QVERIFY(SettingsXml::writeScale(7, scalePath));
        QUOR_COMPARE_XML(XmlTree::fromFile(scalePath), node("Parameters", {{"scale", "7"}}));
    }

    // Stop positions are expected with six significant digits and no trailing zeros, as the 'g'
    // number format gives them. One third is stored as a float near 0.33333334 and becomes
    // "0.333333".
    void pointTexts_data()
    {
        QTest::addColumn<float>("point");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0f << "0";
        QTest::newRow("half") << 0.5f << "0.5";
        QTest::newRow("third") << 1.0f / 3 << "0.333333";
        QTest::newRow("one") << 1.0f << "1";
        // These two rows sit on either side of the switch to exponent form: 0.0005 is 5e-04 and
        // stays plain, 0.00005 is 5e-05 and does not.
        QTest::newRow("small, plain") << 0.0005f << "0.0005";
        QTest::newRow("tiny, exponent") << 0.00005f << "5e-05";
    }

    // Exports a mode with one stop and looks at the raw attribute. Going through the reader would
    // turn the text back into a float and hide how it was written.
    void pointTexts()
    {
        QFETCH(float, point);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.tlp"));
        LumeraMode mode;
        LumeraLayer layer;
        LumeraEffect effect;
        effect.ribbon = {{QColor(1, 2, 3), point}};
        layer.effects = {effect};
        mode.layers = {layer};
        QVERIFY(SettingsXml::exportLightMode(mode, path));
        // Follows the nesting of the export: root, lightMode, layer, effect, ribbon. A missing
        // level gives a null element, whose attribute is empty and fails the comparison.
        const QDomElement ribbon = SettingsXml::rootElement(path)
                                       .firstChildElement("lightMode").firstChildElement("layer")
                                       .firstChildElement("effect").firstChildElement("ribbon");
        QCOMPARE(ribbon.attribute("point"), text);
    }

    // Each write replaces the root: one root, the last document, earlier
    // comments kept before it and any older declaration replaced by UTF-8.
    void rewriteKeepsOneRoot()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quor_lumeraScale.xml"));
        // An older file with another encoding, a comment before the root and a child that must be
        // gone afterwards.
        QVERIFY(SettingsTest::writeFile(path, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                              "<!-- kept -->\n<Parameters scale=\"1\"><old/></Parameters>\n"));
        // Written twice because the second save starts from the first one's output, which would
        // show a declaration, comment or root that piles up.
        QVERIFY(SettingsXml::writeScale(3, path));
        QVERIFY(SettingsXml::writeScale(8, path));
        const QByteArray bytes = SettingsTest::readFile(path);
        // Closing tags begin with "</" and are not counted, so 1 means a single root.
        QCOMPARE(bytes.count("<Parameters"), 1);
        QCOMPARE(bytes.count("<?xml"), 1);
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(bytes.indexOf("<!-- kept -->") < bytes.indexOf("<Parameters"));
        // If the comment were lost, indexOf() would give -1 and the order check above would still
        // pass; this check catches that.
        QVERIFY(bytes.indexOf("<!-- kept -->") > 0);
        QUOR_COMPARE_XML(XmlTree::fromFile(path), node("Parameters", {{"scale", "8"}}));

        // The same for the settings file after a richer document.
        const QString lumeraPath = dir.filePath(QStringLiteral("quor_lumera.xml"));
        QVERIFY(SettingsXml::writeLumeraFile(richLumera(), lumeraPath));
        // A new Lumera has index 0 and no modes, so anything else in the file would be left over
        // from the richer document.
        Lumera none;
        QVERIFY(SettingsXml::writeLumeraFile(none, lumeraPath));
        QUOR_COMPARE_XML(XmlTree::fromFile(lumeraPath), node("Parameters", {{"index", "0"}}));
    }

    // Writer to reader keeps every saved field, in both files.
    void roundTrip()
    {
        QTemporaryDir dir;
        // Uses fullLumera() because richLumera() holds an unset colour, a zone without keys and
        // engine state, which the settings file does not give back.
        const Lumera lumera = fullLumera();
        const QString path = dir.filePath(QStringLiteral("quor_lumera.xml"));
        QVERIFY(SettingsXml::writeLumeraFile(lumera, path));
        // Both sides are turned into lists of text lines, so a mismatch names the field. The
        // device names used here are not among those the upgrade function rewrites.
        QCOMPARE(LumeraDump::lumera(SettingsXml::readLumera(path, &PageLumera::upgradeDeviceName)),
                 LumeraDump::lumera(lumera));

        // The export keeps a zone without keys, and the import reads it back.
        LumeraMode mode = lumera.modes.first();
        mode.layers[0].effects[0].zone.insert(QStringLiteral("empty"), {});
        const QString tlp = dir.filePath(QStringLiteral("mode.tlp"));
        QVERIFY(SettingsXml::exportLightMode(mode, tlp));
        // Starts as false so that the check below proves the import set it.
        bool found = false;
        QCOMPARE(LumeraDump::mode(SettingsXml::importLightMode(tlp, &found)), LumeraDump::mode(mode));
        QVERIFY(found);
    }

    // One effect element each: what every attribute and child reads as.
    void effectParsing_data()
    {
        QTest::addColumn<QByteArray>("effect");
        QTest::addColumn<QStringList>("expected");
        using Map = QMap<QString, QString>;
        QTest::newRow("nothing: numbers 0, speed too") << QByteArray("<effect/>") << bareEffect();
        // The reader passes numbers on as stored, even outside a sensible range; code that uses
        // them cannot count on limits.
        QTest::newRow("numbers kept unclamped")
            << QByteArray("<effect index=\"-2\" mode=\"12\" random=\"3\" speed=\"99\" width=\"-1\" "
                          "angle=\"720\" direction=\"5\"/>")
            << bareEffect(Map{{"index", "-2"}, {"mode", "12"}, {"random", "3"}, {"speed", "99"},
                              {"width", "-1"}, {"angle", "720"}, {"direction", "5"}});
        // A number must be a whole decimal int or it reads as 0: "1.5" has a fraction, "0x3" is
        // not decimal, and 99999999999 overflows 32 bits.
        QTest::newRow("malformed numbers read 0")
            << QByteArray("<effect index=\"x\" speed=\"fast\" width=\"1.5\" angle=\"\" "
                          "direction=\"99999999999\" mode=\"0x3\"/>")
            << bareEffect();
        // A centre needs at least two parts. With one the point keeps its default; a third is
        // ignored, as the next row shows.
        QTest::newRow("center, one number") << QByteArray("<effect center=\"12\"/>") << bareEffect();
        QTest::newRow("center, three numbers")
            << QByteArray("<effect center=\"12,34,56\"/>") << bareEffect(Map{{"center", "12,34"}});
        QTest::newRow("center, empty x") << QByteArray("<effect center=\",-5\"/>")
                                         << bareEffect(Map{{"center", "0,-5"}});
        // The dump writes colours as #aarrggbb, so red 255, green 0, blue 128 and alpha 0 give
        // #00ff0080.
        QTest::newRow("colours in range")
            << QByteArray("<effect><color1 red=\"1\" green=\"2\" blue=\"3\" alpha=\"255\"/>"
                          "<color2 red=\"255\" green=\"0\" blue=\"128\" alpha=\"0\"/></effect>")
            << bareEffect(Map{{"color1", "#ff010203"}, {"color2", "#00ff0080"}});
        // One component outside 0 to 255 discards the whole colour, leaving it as unset as in an
        // effect without colour elements.
        QTest::newRow("alpha 256, red -1: no colour")
            << QByteArray("<effect><color1 red=\"1\" green=\"2\" blue=\"3\" alpha=\"256\"/>"
                          "<color2 red=\"-1\" green=\"0\" blue=\"0\" alpha=\"255\"/></effect>")
            << bareEffect();
        // Missing components read as 0, alpha included. The result is a valid colour, unlike the
        // out-of-range case above.
        QTest::newRow("colour without attributes is transparent black")
            << QByteArray("<effect><color1/></effect>") << bareEffect(Map{{"color1", "#00000000"}});
        QTest::newRow("first colour element only")
            << QByteArray("<effect><color1 red=\"9\" alpha=\"255\"/><color1 red=\"1\" alpha=\"255\"/></effect>")
            << bareEffect(Map{{"color1", "#ff090000"}});
        // A bad position becomes 0 and a bad colour becomes invalid, but the stop itself stays.
        // "nan" must become 0 as well, since NaN compares false with everything and would upset
        // sorting by position.
        QTest::newRow("stops: bad point, bad colour")
            << QByteArray("<effect><ribbon point=\"half\" red=\"1\" green=\"1\" blue=\"1\" alpha=\"1\"/>"
                          "<ribbon point=\"nan\"/><ribbon point=\"0.5\" red=\"300\"/></effect>")
            << bareEffect(Map{{"ribbon", "#01010101@0 #00000000@0 invalid@0.5"}});
        QTest::newRow("item: empty part is key 0")
            << QByteArray("<effect><device name=\"kb\" item=\"3,,5\"/></effect>")
            << bareEffect({}, {"zone[kb]=3,0,5"});
        // The device stays in the zone with an empty key list. Splitting an empty text naively
        // would give one empty part, and by the rule of the row above that would be key 0.
        QTest::newRow("item: missing or empty gives no keys")
            << QByteArray("<effect><device name=\"kb\"/><device name=\"ms\" item=\"\"/></effect>")
            << bareEffect({}, {"zone[kb]=", "zone[ms]="});
        // The trailing comma makes a fourth, empty part, hence the last 0.
        QTest::newRow("item: bad parts read 0")
            << QByteArray("<effect><device name=\"kb\" item=\"7,x,1000,\"/></effect>")
            << bareEffect({}, {"zone[kb]=7,0,1000,0"});
        QTest::newRow("same device twice: the later one")
            << QByteArray("<effect><device name=\"kb\" item=\"1\"/><device name=\"kb\" item=\"2\"/></effect>")
            << bareEffect({}, {"zone[kb]=2"});
        QTest::newRow("names are case-sensitive, others skipped")
            << QByteArray("<effect Speed=\"4\"><Color1 red=\"1\"/><Ribbon point=\"1\"/><Device name=\"kb\"/>"
                          "<!-- note -->text<other/></effect>")
            << bareEffect();
    }

    // Writes the same text as a settings file and as an export, checks the first against the row
    // and then the second against the first.
    void effectParsing()
    {
        QFETCH(QByteArray, effect);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quor_lumera.xml"));
        const QString tlp = dir.filePath(QStringLiteral("mode.tlp"));
        QVERIFY(SettingsTest::writeFile(path, fileWithEffect(effect)));
        QVERIFY(SettingsTest::writeFile(tlp, fileWithEffect(effect)));
        const Lumera read = SettingsXml::readLumera(path, &PageLumera::upgradeDeviceName);
        // The sizes are checked first because at(0) on an empty list would abort the whole run
        // instead of failing this row.
        QCOMPARE(read.modes.size(), 1);
        QCOMPARE(read.modes.at(0).layers.size(), 1);
        QCOMPARE(read.modes.at(0).layers.at(0).effects.size(), 1);
        QCOMPARE(LumeraDump::effect(read.modes.at(0).layers.at(0).effects.at(0)), expected);
        // The import reads the same way (these stops need no sorting).
        const LumeraMode imported = SettingsXml::importLightMode(tlp);
        QCOMPARE(LumeraDump::mode(imported), LumeraDump::mode(read.modes.at(0)));
    }

    // Modes and layers: file order, attributes missing, the root's index as stored.
    void modesAndLayers()
    {
        // The root here is called Settings, which shows that its name is not checked. Its index 9
        // matches no mode and is kept. The lower-case lightmode element is skipped, and a power of
        // 7 counts as on.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quor_lumera.xml"));
        QVERIFY(SettingsTest::writeFile(
            path, "<Settings index=\"9\">"
                  "<lightMode index=\"4\" name=\"second\"><layer/><layer index=\"2\" name=\"top\" "
                  "tran=\"40\" power=\"7\"><effect/><effect index=\"1\"/></layer></lightMode>"
                  "<lightMode/><lightmode index=\"8\"/></Settings>"));
        const QStringList expected = {
            "index=9", "mode[0].index=4", "mode[0].name=second",
            // No "power": off; no "tran": opacity 0.
            "mode[0].layer[0].index=0", "mode[0].layer[0].name=", "mode[0].layer[0].tran=0",
            "mode[0].layer[0].power=0", "mode[0].layer[1].index=2", "mode[0].layer[1].name=top",
            "mode[0].layer[1].tran=40", "mode[0].layer[1].power=1"};
        // Read without a renaming function; the argument is optional.
        const QStringList read = LumeraDump::lumera(SettingsXml::readLumera(path));
        // Effect lines are taken out so that the list above can stay limited to modes and layers;
        // the effects are counted separately below.
        QStringList withoutEffects;
        for (const QString &line : read) {
            if (!line.contains(QLatin1String("effect[")))
                withoutEffects << line;
        }
        QCOMPARE(withoutEffects, expected + QStringList({"mode[1].index=0", "mode[1].name="}));
        QCOMPARE(read.filter(QStringLiteral("].index=1")).size(), 1);   // the second effect
        QCOMPARE(read.filter(QStringLiteral("effect[")).filter(QStringLiteral(".mode=")).size(), 2);

        // The import takes the first mode only.
        QCOMPARE(SettingsXml::importLightMode(path).name, QStringLiteral("second"));
    }

    // The settings file keeps each gradient in position order, equal
    // positions in file order; an import keeps the file's order.
    void ribbonOrder()
    {
        QTemporaryDir dir;
        // Two stops share position 0.2 and are told apart by red 2 and 3. They must stay in that
        // order, so the sort has to be a stable one.
        const QByteArray effect =
            "<effect><ribbon point=\"0.8\" red=\"8\"/><ribbon point=\"0.2\" red=\"2\"/>"
            "<ribbon point=\"0.5\" red=\"5\"/><ribbon point=\"0.2\" red=\"3\"/></effect>";
        const QString path = dir.filePath(QStringLiteral("quor_lumera.xml"));
        QVERIFY(SettingsTest::writeFile(path, fileWithEffect(effect)));
        // Shows each stop as red@position. The default six digits turn the float nearest 0.2 back
        // into "0.2".
        auto stops = [](const LumeraMode &mode) {
            QStringList list;
            for (const RibbonItem &stop : mode.layers.at(0).effects.at(0).ribbon)
                list << QStringLiteral("%1@%2").arg(stop.color.red()).arg(double(stop.point));
            return list;
        };
        QCOMPARE(stops(SettingsXml::readLumera(path).modes.at(0)),
                 (QStringList{"2@0.2", "3@0.2", "5@0.5", "8@0.8"}));
        QCOMPARE(stops(SettingsXml::importLightMode(path)), (QStringList{"8@0.8", "2@0.2", "5@0.5", "3@0.2"}));
    }

    // Device names of older versions in the settings file; an import keeps
    // every name as written.
    void deviceNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("older q140") << "vorlen-q140" << "kestro-q140";
        QTest::newRow("older q140, edition") << "vorlen-q140-se" << "kestro-q140-se";
        // The oldest names move one step and stop at vorlen-q140; they do not go on to kestro-q140
        // in the same read.
        QTest::newRow("oldest 140") << "vorlen-140" << "vorlen-q140";
        QTest::newRow("oldest 150") << "vorlen-150" << "vorlen-q150";
        QTest::newRow("other vorlen, every one") << "vorlen-k7 vorlen" << "kestro-k7 kestro";
        QTest::newRow("sastel") << "sastel-170" << "kestro-q170";
        QTest::newRow("oxu") << "oxu-190-2" << "kestro-w190-2";
        // The two rules work independently: the vorlen part takes its single step while the sastel
        // part is still rewritten.
        QTest::newRow("140 and sastel") << "vorlen-140+sastel-170" << "vorlen-q140+kestro-q170";
        QTest::newRow("case differs: vorlen") << "Vorlen-140" << "Vorlen-140";
        QTest::newRow("case differs: sastel") << "SASTEL-170" << "SASTEL-170";
        QTest::newRow("case differs: oxu") << "Oxu-190" << "Oxu-190";
        // A current name is left alone, so reading a file that was saved again changes nothing.
        QTest::newRow("current") << "kestro-q140" << "kestro-q140";
    }

    void deviceNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quor_lumera.xml"));
        // The name goes into the attribute unescaped, so rows must avoid quotes, ampersands and
        // angle brackets.
        const QByteArray effect = "<effect><device name=\"" + stored.toUtf8() + "\" item=\"1\"/></effect>";
        QVERIFY(SettingsTest::writeFile(path, fileWithEffect(effect)));
        auto names = [](const LumeraMode &mode) { return mode.layers.at(0).effects.at(0).zone.keys(); };
        QCOMPARE(names(SettingsXml::readLumera(path, &PageLumera::upgradeDeviceName).modes.at(0)),
                 QStringList{read});
        QCOMPARE(names(SettingsXml::importLightMode(path)), QStringList{stored});
    }

    // Two names that become one: the later element's keys stay.
    void namesMergedByTheRewrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quor_lumera.xml"));
        QVERIFY(SettingsTest::writeFile(
            path, fileWithEffect("<effect><device name=\"kestro-q140\" item=\"1,2\"/>"
                                 "<device name=\"vorlen-q140\" item=\"3\"/></effect>")));
        // After renaming, both elements have the key kestro-q140. The later list {3} replaces {1,
        // 2}; the two are not joined.
        const LumeraEffect effect =
            SettingsXml::readLumera(path, &PageLumera::upgradeDeviceName).modes.at(0).layers.at(0).effects.at(0);
        QCOMPARE(effect.zone, (QMap<QString, QList<int>>{{"kestro-q140", {3}}}));
    }

    // Missing, empty, broken or foreign files: nothing read, nothing reported.
    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");   // "-" for no file
        QTest::newRow("missing") << QByteArray("-");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not well-formed") << QByteArray("<Parameters index=\"3\"><lightMode>");
        // This file is well-formed, so its index of 3 is read although it holds no mode.
        QTest::newRow("no light mode") << QByteArray("<Parameters index=\"3\"><mode index=\"1\"/></Parameters>");
        // A complete mode comes before the error here, and still nothing of it may be returned.
        QTest::newRow("a second root") << QByteArray("<Parameters index=\"4\"><lightMode/></Parameters><lightMode/>");
        // 64 levels below the root are past the accepted depth, and the document is refused as a
        // whole, not cut short.
        QTest::newRow("nested too deep")
            << QByteArray("<Parameters index=\"4\"><lightMode/>") + QByteArray("<a>").repeated(64)
                   + QByteArray("</a>").repeated(64) + QByteArray("</Parameters>");
        // The padding alone equals the limit, so the tags around it push the file over.
        QTest::newRow("too large")
            << QByteArray("<Parameters index=\"4\"><lightMode/>")
                   + QByteArray(int(SettingsXml::MaxDocumentBytes), ' ') + QByteArray("</Parameters>");
    }

    void unreadableFiles()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("xml/any.xml"));
        // For the "-" row nothing is written, so both the file and its folder are missing.
        if (content != "-")
            QVERIFY(SettingsTest::writeFile(path, content));
        const Lumera read = SettingsXml::readLumera(path);
        QVERIFY(read.modes.isEmpty());
        // Only the "no light mode" row starts this way. The broken row also has index 3, but
        // lightMode follows it there, so 0 is expected.
        QCOMPARE(read.index, content.startsWith("<Parameters index=\"3\"><mode") ? 3 : 0);
        // Starts as true, so the import has to clear it for the check below to pass.
        bool found = true;
        const LumeraMode mode = SettingsXml::importLightMode(path, &found);
        QVERIFY(!found);
        QCOMPARE(LumeraDump::mode(mode), LumeraDump::mode(LumeraMode()));
    }

    // Covers two kinds of failure: a file that cannot be opened, and a save stopped just before it
    // would replace the old file.
    void failuresAreReported()
    {
        QTemporaryDir dir;
        // A regular file stands where the folder should be.
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QVERIFY(SettingsTest::writeFile(blocker, "x"));
        const QString inside = blocker + QStringLiteral("/xml/quor_lumera.xml");
        // Must come before the call it belongs to. It also acts as a check, since Qt Test fails
        // the test if the announced message does not appear.
        QTest::ignoreMessage(QtDebugMsg, "open for add error!");
        QVERIFY(!SettingsXml::writeLumeraFile(richLumera(), inside));
        QTest::ignoreMessage(QtDebugMsg, "open for add error!");
        QVERIFY(!SettingsXml::exportLightMode(LumeraMode(), inside));
        QTest::ignoreMessage(QtDebugMsg, "open for add error!");
        QVERIFY(!SettingsXml::writeScale(5, inside));
        QVERIFY(!QFile::exists(inside));
        // The file standing in the way must not have been replaced by a folder.
        QCOMPARE(SettingsTest::readFile(blocker), QByteArray("x"));

        // A save that fails once the new text is complete leaves the old file whole.
        const QString path = dir.filePath(QStringLiteral("quor_lumera.xml"));
        QVERIFY(SettingsXml::writeLumeraFile(richLumera(), path));
        const QByteArray before = SettingsTest::readFile(path);
        // Returning false makes the save fail at its last step. The hook stays set for both saves
        // below, and cleanup() removes it.
        SettingsXml::beforeCommit = [](const QString &) { return false; };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings file not saved"));
        QVERIFY(!SettingsXml::writeLumeraFile(Lumera(), path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings file not saved"));
        QVERIFY(!SettingsXml::writeScale(1, path));
        // Compared byte by byte, after failed saves by two different writers to the same path.
        QCOMPARE(SettingsTest::readFile(path), before);
    }
};

QUOR_TEST_MAIN(TestLumeraFiles)
#include "tst_lumerafiles.moc"
