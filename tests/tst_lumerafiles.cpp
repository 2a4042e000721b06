// The lighting editor's three files, read back as element trees: the settings
// file, the export of one light mode and the zoom step.

#include "quortest.h"
#include "settingstest.h"
#include "xmltree.h"

#include "core/settingsxml.h"

#include <QTemporaryDir>

using XmlTree::Node;

namespace {

Node node(const QString &tag, const QMap<QString, QString> &attributes, const QList<Node> &children = {})
{
    return Node{tag, attributes, QString(), children};
}

Node colour(const QString &tag, int r, int g, int b, int a)
{
    return node(tag, {{"red", QString::number(r)}, {"green", QString::number(g)},
                      {"blue", QString::number(b)}, {"alpha", QString::number(a)}});
}

// Two modes: one with a layer that is off and an effect with a ribbon and
// zones (one of them without keys), and one with no layers at all.
Lumera richLumera()
{
    LumeraEffect effect;
    effect.index = 3;
    effect.mode = EffectWave;
    effect.random = 1;
    effect.speed = 7;
    effect.width = 2;
    effect.angle = 270;
    effect.direction = 1;
    effect.center = QPoint(120, -4);
    effect.color1 = QColor(10, 20, 30, 40);
    // color2 never set
    effect.ribbon = {{QColor(255, 0, 0), 0.0f}, {QColor(0, 255, 0, 128), 0.25f}, {QColor(0, 0, 255), 1.0f}};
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
    LumeraLayer on;
    on.index = 1;
    on.name = QStringLiteral("Layer 2");

    LumeraMode first;
    first.index = 0;
    first.name = QStringLiteral("Fête ✓");
    first.layers = {off, on};
    LumeraMode bare;
    bare.index = 4;
    bare.name = QStringLiteral("bare");

    Lumera lumera;
    lumera.index = 4;
    lumera.modes = {first, bare};
    return lumera;
}

Node richMode(bool withEmptyZone)
{
    QList<Node> effectChildren = {
        colour("color1", 10, 20, 30, 40),
        colour("color2", 0, 0, 0, 255),
        node("ribbon", {{"point", "0"}, {"red", "255"}, {"green", "0"}, {"blue", "0"}, {"alpha", "255"}}),
        node("ribbon", {{"point", "0.25"}, {"red", "0"}, {"green", "255"}, {"blue", "0"}, {"alpha", "128"}}),
        node("ribbon", {{"point", "1"}, {"red", "0"}, {"green", "0"}, {"blue", "255"}, {"alpha", "255"}}),
        node("device", {{"name", "alpha"}, {"item", "1012"}}),
    };
    if (withEmptyZone)
        effectChildren << node("device", {{"name", "empty"}, {"item", ""}});
    effectChildren << node("device", {{"name", "zeta"}, {"item", "5,6,7"}});

    const Node effect = node("effect", {{"index", "3"}, {"mode", "1"}, {"random", "1"}, {"speed", "7"},
                                        {"width", "2"}, {"angle", "270"}, {"direction", "1"},
                                        {"center", "120,-4"}},
                             effectChildren);
    return node("lightMode", {{"index", "0"}, {"name", QStringLiteral("Fête ✓")}},
                {node("layer", {{"index", "0"}, {"name", "Layer 1"}, {"tran", "35"}, {"power", "0"}}, {effect}),
                 node("layer", {{"index", "1"}, {"name", "Layer 2"}, {"tran", "100"}, {"power", "1"}})});
}

} // namespace

class TestLumeraFiles : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        SettingsXml::beforeCommit = nullptr;
    }

    void settingsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("xml/quor_lumera.xml"));
        QVERIFY(SettingsXml::writeLumeraFile(richLumera(), path));
        const Node expected = node("Parameters", {{"index", "4"}},
                                   {richMode(false), node("lightMode", {{"index", "4"}, {"name", "bare"}})});
        QUOR_COMPARE_XML(XmlTree::fromFile(path), expected);

        const QByteArray bytes = SettingsTest::readFile(path);
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(bytes.contains(QStringLiteral("Fête ✓").toUtf8()));
        // Four spaces per level, childless elements closed in place.
        QVERIFY(bytes.contains("\n        <layer "));
        QVERIFY(bytes.contains("<color2 ") && bytes.contains("/>\n"));
    }

    void exportFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mode.tlp"));
        QVERIFY(SettingsXml::exportLightMode(richLumera().modes.first(), path));
        // No index on the root, and the zone without keys is kept.
        QUOR_COMPARE_XML(XmlTree::fromFile(path), node("Parameters", {}, {richMode(true)}));
    }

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

    void pointTexts_data()
    {
        QTest::addColumn<float>("point");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0f << "0";
        QTest::newRow("half") << 0.5f << "0.5";
        QTest::newRow("third") << 1.0f / 3 << "0.333333";
        QTest::newRow("one") << 1.0f << "1";
        QTest::newRow("small, plain") << 0.0005f << "0.0005";
        QTest::newRow("tiny, exponent") << 0.00005f << "5e-05";
    }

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
        QVERIFY(SettingsTest::writeFile(path, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                              "<!-- kept -->\n<Parameters scale=\"1\"><old/></Parameters>\n"));
        QVERIFY(SettingsXml::writeScale(3, path));
        QVERIFY(SettingsXml::writeScale(8, path));
        const QByteArray bytes = SettingsTest::readFile(path);
        QCOMPARE(bytes.count("<Parameters"), 1);
        QCOMPARE(bytes.count("<?xml"), 1);
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(bytes.indexOf("<!-- kept -->") < bytes.indexOf("<Parameters"));
        QVERIFY(bytes.indexOf("<!-- kept -->") > 0);
        QUOR_COMPARE_XML(XmlTree::fromFile(path), node("Parameters", {{"scale", "8"}}));

        // The same for the settings file after a richer document.
        const QString lumeraPath = dir.filePath(QStringLiteral("quor_lumera.xml"));
        QVERIFY(SettingsXml::writeLumeraFile(richLumera(), lumeraPath));
        Lumera none;
        QVERIFY(SettingsXml::writeLumeraFile(none, lumeraPath));
        QUOR_COMPARE_XML(XmlTree::fromFile(lumeraPath), node("Parameters", {{"index", "0"}}));
    }

    void failuresAreReported()
    {
        QTemporaryDir dir;
        // A regular file stands where the folder should be.
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QVERIFY(SettingsTest::writeFile(blocker, "x"));
        const QString inside = blocker + QStringLiteral("/xml/quor_lumera.xml");
        QTest::ignoreMessage(QtDebugMsg, "open for add error!");
        QVERIFY(!SettingsXml::writeLumeraFile(richLumera(), inside));
        QTest::ignoreMessage(QtDebugMsg, "open for add error!");
        QVERIFY(!SettingsXml::exportLightMode(LumeraMode(), inside));
        QTest::ignoreMessage(QtDebugMsg, "open for add error!");
        QVERIFY(!SettingsXml::writeScale(5, inside));
        QVERIFY(!QFile::exists(inside));
        QCOMPARE(SettingsTest::readFile(blocker), QByteArray("x"));

        // A save that fails once the new text is complete leaves the old file whole.
        const QString path = dir.filePath(QStringLiteral("quor_lumera.xml"));
        QVERIFY(SettingsXml::writeLumeraFile(richLumera(), path));
        const QByteArray before = SettingsTest::readFile(path);
        SettingsXml::beforeCommit = [](const QString &) { return false; };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings file not saved"));
        QVERIFY(!SettingsXml::writeLumeraFile(Lumera(), path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings file not saved"));
        QVERIFY(!SettingsXml::writeScale(1, path));
        QCOMPARE(SettingsTest::readFile(path), before);
    }
};

QUOR_TEST_MAIN(TestLumeraFiles)
#include "tst_lumerafiles.moc"
