// The mouse page's lighting tab on simulated mice: the colour and gradient
// editor, the light power, the choice between the mouse's own effects and the
// lighting editor's modes, and the list of those modes.

#include "mouselightingtest.h"

using namespace MouseLightingTest;

// Drives a PageMouse against simulated mice through its own buttons, panels and signals, then
// checks what the page shows and what reaches the settings files. Most tests follow one path: plug
// a mouse, open its lighting tab, choose a zone and a mode row, click, and compare the panels with
// the stored XML. The colour editor works in two stages, because OK hands the edit to the page and
// only Save stores the zone. The light power and the choice of light source are stored at once.
// The event bus lives for the whole run, while mouse state is renewed around each test.
class TestMouseColours : public QObject
{
    Q_OBJECT

    QObject busOwner;

private slots:
    void initTestCase() { QuorBroadcast::create(&busOwner); }

    // Qt Test runs this before each test function and each data row. The tests need that fresh
    // start: colourEditorCancel expects no quor_ribbon.xml, which the gradient rows of
    // colourEditor write.
    void init() { freshMouseState(); }

    // Runs after a failed check too. A failing QCOMPARE returns from the test at once, so ending
    // the manager at the bottom of a test would be skipped.
    void cleanup() { QuorTest::endManagerTest(); }

    // The colour buttons show their colour only through this sheet, and Save reads it back.
    void colourButtonStyle()
    {
        // The three parts have one, two and three digits, so reading them back cannot rely on
        // fixed positions.
        const QString sheet = WidgetStyle::colorButtonStyle(QColor(1, 20, 255));
        QCOMPARE(sheet, QStringLiteral("QPushButton{background-color:rgb(1,20,255);border-radius:2px}"
                                       "QPushButton:hover{border:2px solid rgb(204,204,204);"
                                       "background-color:rgb(1,20,255);border-radius:2px;}"));
        // The sheet holds three rgb() values, and the one in the middle is the grey hover border.
        // The colour read back must be the background.
        QCOMPARE(WidgetStyle::colorOfButtonStyle(sheet), QColor(1, 20, 255));
        // A sheet without a colour, or an empty one, gives an invalid QColor rather than black, so
        // a caller can tell "no colour" from a real one.
        QVERIFY(!WidgetStyle::colorOfButtonStyle(QStringLiteral("QPushButton{border:none;}")).isValid());
        QVERIFY(!WidgetStyle::colorOfButtonStyle(QString()).isValid());
    }

    // ------------------------------------------------------------ colour editor

    void colourEditor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");    // what OK changes: rgb, colour1, colour2 or ribbon
        QTest::addColumn<bool>("width");       // the gradient editor shows the width slider
        for (int zone = 1; zone <= 3; ++zone) {
            // The row of the mode with two colours differs by zone: row 3 in zone 1, row 2 in
            // zones 2 and 3.
            const int pair = zone == 1 ? 3 : 2;
            const QByteArray z = QByteArray::number(zone);
            QTest::newRow("m6 zone " + z + " static") << M6 << zone << 0 << "btnStaticColor" << "rgb" << false;
            QTest::newRow("m6 zone " + z + " colour 2") << M6 << zone << pair << "btnColor2" << "colour2" << false;
            QTest::newRow("m6 zone " + z + " gradient") << M6 << zone << 1 << "btnRibEdit" << "ribbon" << false;
        }
        QTest::newRow("m6 breath colour 1") << M6 << 1 << 3 << "btnColor1" << "colour1" << false;
        QTest::newRow("m6 snake with width") << M6 << 1 << 5 << "btnRibEdit" << "ribbon" << true;
        QTest::newRow("m6 twinkle") << M6 << 1 << 4 << "btnRibEdit" << "ribbon" << false;
        // Model 10 by mode, whatever the row: Wave in row 0 and Twinkle in row 3 are gradients.
        QTest::newRow("m10 static") << M10 << 1 << 10 << "btnStaticColor" << "rgb" << false;
        QTest::newRow("m10 breath colour 2") << M10 << 1 << 2 << "btnColor2" << "colour2" << false;
        QTest::newRow("m10 wave") << M10 << 1 << 0 << "btnRibEdit" << "ribbon" << false;
        QTest::newRow("m10 twinkle") << M10 << 1 << 3 << "btnRibEdit" << "ribbon" << false;
        QTest::newRow("m10 snake with width") << M10 << 1 << 4 << "btnRibEdit" << "ribbon" << true;
        // Rows count within a zone. Row 3 is Static here in zone 2, while in zone 1 of the same
        // mouse it is Twinkle.
        QTest::newRow("m10 logo static") << M10 << 2 << 3 << "btnStaticColor" << "rgb" << false;
        QTest::newRow("m10 logo breath colour 1") << M10 << 2 << 1 << "btnColor1" << "colour1" << false;
        QTest::newRow("m10 scroll gradient") << M10 << 3 << 0 << "btnRibEdit" << "ribbon" << false;
    }

    void colourEditor()
    {
        QFETCH(QString, name);
        QFETCH(int, zone);
        QFETCH(int, row);
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(bool, width);
        const DevicePtr sim = plugMouse(pidOf(name));
        PageMouse page;
        showLighting(page, name);
        acknowledgeTables(sim);
        showZone(page, zone);
        choose(page, zone, row);
        // Every colour button and the strip get a known value first, so the checks after OK can
        // show that the edited one changed and its neighbour did not.
        setColour(page, "btnStaticColor", StaticColour);
        setColour(page, "btnColor1", Colour1);
        setColour(page, "btnColor2", Colour2);
        part<Ribbon>(&page, "colorRibbon")->setRibbonList(Gradient);

        // The temporary byte array lives until the end of the full expression, so the name pointer
        // stays valid during the lookup.
        part<QPushButton>(&page, button.toLatin1().constData())->click();
        QVERIFY(shown(page, "itemLayout2_2") && !shown(page, "itemLayout2_1") && !shown(page, "itemBtnLayout2"));
        QCOMPARE(shown(page, "ribEditLayout"), field == QLatin1String("ribbon"));
        QCOMPARE(shown(page, "sliderLayout3"), width);
        QVERIFY(!shown(page, "centerBtnLayout"));
        auto *palette = part<Palette>(&page, "palette1");
        auto *slider = part<RibbonSlider>(&page, "ribbonSlider");
        if (field != QLatin1String("ribbon")) {
            const QColor from = field == QLatin1String("rgb") ? StaticColour
                                : field == QLatin1String("colour1") ? Colour1 : Colour2;
            // The picker shows the button's colour, as closely as its disc can.
            Palette same;
            // A second palette given the same colour rounds it in the same way, so the comparison
            // does not demand an exact match that the disc may be unable to give.
            same.setColor(from);
            QCOMPARE(palette->color(), same.color());
        }
        // Remembered for the plain colour rows too, where a preset must leave these stops as they
        // were.
        const QString stopsBefore = stopsText(slider->ribbonList());
        if (field == QLatin1String("ribbon"))
            QCOMPARE(stopsBefore, stopsText(Gradient));

        if (QByteArray(QTest::currentDataTag()) == "m6 snake with width") {
            page.resize(1280, 720);
            QuorTest::saveScreenshot(&page, QStringLiteral("mousegradienteditor"));
        }

        // A preset replaces the stops only in the gradient editor.
        const QList<RibbonItem> preset = {{QColor(0, 255, 0), 0.0f}, {QColor(255, 255, 0), 0.5f}, {QColor(255, 255, 255), 1.0f}};
        emit palette->ribbonChanged(preset);
        palette->setColor(QColor(0x20, 0x40, 0x80));
        // Read back instead of reusing 0x20, 0x40, 0x80, since the palette may round; this is the
        // value expected in the button and in the file.
        const QColor picked = palette->color();
        // In a gradient row the stops still equal the preset although setColor ran after it, so
        // setting the palette from code recolours no stop.
        QCOMPARE(stopsText(slider->ribbonList()), field == QLatin1String("ribbon") ? stopsText(preset) : stopsBefore);
        part<QPushButton>(palette, "btnOk")->click();
        QVERIFY(!shown(page, "itemLayout2_2") && shown(page, "itemLayout2_1") && shown(page, "itemBtnLayout2"));
        QVERIFY(part<QPushButton>(&page, "btnLightSave")->isEnabled());

        // OK has only enabled Save so far. The zone is read from the file after this click.
        part<QPushButton>(&page, "btnLightSave")->click();
        const XmlTree::Node after = storedZone(name, zone);
        const QString hex = SettingsXml::colorToHex(picked);
        if (field == QLatin1String("rgb")) {
            QCOMPARE(colourOf(page, "btnStaticColor"), picked);
            QCOMPARE(after.attributes.value("rgb"), hex);
        } else if (field == QLatin1String("colour1")) {
            QCOMPARE(colourOf(page, "btnColor2"), Colour2);
            // The attribute rgbhx holds both colours joined, colour 1 first, so editing one must
            // write the other back unchanged in its own half.
            QCOMPARE(after.attributes.value("rgbhx"), hex + SettingsXml::colorToHex(Colour2));
        } else if (field == QLatin1String("colour2")) {
            QCOMPARE(colourOf(page, "btnColor1"), Colour1);
            QCOMPARE(after.attributes.value("rgbhx"), SettingsXml::colorToHex(Colour1) + hex);
        } else {
            QCOMPARE(stopsText(part<Ribbon>(&page, "colorRibbon")->ribbonList()), stopsText(preset));
            // One child per stop. The preset has three, and child 1 is its middle stop, yellow,
            // stored as ffff00.
            QCOMPARE(after.children.size(), 3);
            QCOMPARE(after.children.at(1).attributes.value("rgb"), QStringLiteral("ffff00"));
            // The user's own gradient is kept for mice.
            const XmlTree::Node user = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_ribbon.xml"));
            QStringList users;
            for (const XmlTree::Node &owner : user.children) {
                if (owner.tag == QLatin1String("mouse")) {
                    for (const XmlTree::Node &stop : owner.children)
                        users << stop.attributes.value("rgb") + QLatin1Char('@') + stop.attributes.value("point");
                }
            }
            // Stops here carry eight digits, 00ff00 followed by ff, where the zone's own stops
            // have six. The list gathers the stops of every mouse entry, so a gradient stored
            // twice would fail as well.
            QCOMPARE(users, (QStringList{"00ff00ff@0", "ffff00ff@0.5", "ffffffff@1"}));
        }
    }

    // A user gradient that cannot be stored is told; the strip keeps the edit.
    void gradientWriteFailureIsShown()
    {
        const DevicePtr sim = plugMouse(0x0261);
        PageMouse page;
        showLighting(page, M6);
        choose(page, 1, 1);
        part<QPushButton>(&page, "btnRibEdit")->click();
        auto *palette = part<Palette>(&page, "palette1");
        emit palette->ribbonChanged({{QColor(0, 255, 0), 0.0f}, {QColor(255, 255, 255), 1.0f}});
        // A false return from this hook makes the commit fail, which stands in for a file that
        // cannot be written.
        SettingsXml::beforeCommit = [](const QString &) { return false; };
        part<QPushButton>(palette, "btnOk")->click();
        // The hook is static and would outlive this test. It is cleared before the first check,
        // because a failing check returns early and would leave later tests unable to store
        // anything.
        SettingsXml::beforeCommit = nullptr;
        const QStringList told = QuorTest::messageBoxTexts(&page);
        QVERIFY2(told.contains(languageText(QStringLiteral("saveFail"))), qPrintable(told.join('|')));
        QCOMPARE(stopsText(part<Ribbon>(&page, "colorRibbon")->ribbonList()), QStringLiteral("00ff00@0 ffffff@1"));
        QVERIFY(part<QPushButton>(&page, "btnLightSave")->isEnabled());
    }

    void colourEditorCancel()
    {
        const DevicePtr sim = plugMouse(0x0261);
        PageMouse page;
        showLighting(page, M6);
        choose(page, 1, 0);
        setColour(page, "btnStaticColor", StaticColour);
        part<Ribbon>(&page, "colorRibbon")->setRibbonList(Gradient);
        auto *palette = part<Palette>(&page, "palette1");

        part<QPushButton>(&page, "btnStaticColor")->click();
        palette->setColor(QColor(0x20, 0x40, 0x80));
        // Emitted by hand as a pick by the user would be. A page that took the colour over on this
        // signal, and not on OK, would fail below.
        emit palette->colorChanged(QColor(0x20, 0x40, 0x80));
        part<QPushButton>(palette, "btnCancel")->click();
        QVERIFY(shown(page, "itemLayout2_1") && !shown(page, "itemLayout2_2") && shown(page, "itemBtnLayout2"));
        QCOMPARE(colourOf(page, "btnStaticColor"), StaticColour);
        QCOMPARE(stopsText(part<Ribbon>(&page, "colorRibbon")->ribbonList()), stopsText(Gradient));

        choose(page, 1, 1);
        // Set again after the row is chosen, so the test does not depend on what choosing a row
        // puts in the strip.
        part<Ribbon>(&page, "colorRibbon")->setRibbonList(Gradient);
        part<QPushButton>(&page, "btnRibEdit")->click();
        emit palette->ribbonChanged({{QColor(0, 255, 0), 0.0f}, {QColor(255, 255, 255), 1.0f}});
        part<QPushButton>(palette, "btnCancel")->click();
        QCOMPARE(stopsText(part<Ribbon>(&page, "colorRibbon")->ribbonList()), stopsText(Gradient));
        // The user's gradient is written on OK, so a cancelled edit must not even create the file.
        QVERIFY(!QFile::exists(dataPath + QStringLiteral("/xml/quor_ribbon.xml")));
        part<QPushButton>(&page, "btnLightSave")->click();
        // Section 2 onwards skips the first two fields of the zone text and leaves the stops.
        // Saving after a cancel must store the old red to blue gradient, not the green to white
        // one that was dropped.
        QCOMPARE(zoneText(storedZone(M6, 1)).section(QLatin1String(" | "), 2), QStringLiteral("ff0000@0 0000ff@1"));
    }

    // ------------------------------------------------------------ power and sources

    void lightPowerClosesTheEditor()
    {
        const DevicePtr sim = plugMouse(0x0261);
        PageMouse page;
        DMManager *m = showLighting(page, M6);
        choose(page, 1, 0);
        part<QPushButton>(&page, "btnStaticColor")->click();
        QVERIFY(shown(page, "itemLayout2_2"));
        auto *power = part<QCheckBox>(&page, "lightPower");
        // Switched off while the colour editor is open. The new power value reaches both the
        // configuration and the file without a click on Save.
        power->click();
        QCOMPARE(m->currentConfig.light.power, 0);
        QCOMPARE(storedZone(M6, 1).attributes.value("power"), QStringLiteral("0"));
        for (const char *w : {"itemLayout2_2", "leftLayout2", "leftLayout3", "lightLayout"})
            QVERIFY2(!shown(page, w), w);
        QVERIFY(!part<QPushButton>(&page, "btnLightDefault")->isEnabled());
        power->click();
        // Switching on again returns to the mode panel; the editor that was open before does not
        // come back.
        QVERIFY(shown(page, "leftLayout2") && shown(page, "itemLayout2_1") && !shown(page, "itemLayout2_2"));
        QVERIFY(shown(page, "lightLayout") && !shown(page, "leftLayout3"));
        QVERIFY(part<QPushButton>(&page, "btnLightLumera")->isEnabled());
    }

    void lightSources_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("zoneButtons");   // after choosing the mouse's own effects
        // Mode numbers belong to a model: 9 is Musical on M6 but Typing on M10, where Musical is
        // 11. Only the Musical rows hide the zone buttons, so a rule that looked at the number
        // alone would fail the Typing row.
        QTest::newRow("m6 static") << M6 << 0 << true;
        QTest::newRow("m6 musical") << M6 << 9 << false;
        QTest::newRow("m10 typing is not host-driven") << M10 << 9 << true;
        QTest::newRow("m10 musical") << M10 << 11 << false;
    }

    void lightSources()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(bool, zoneButtons);
        const DevicePtr sim = plugMouse(pidOf(name));
        PageMouse page;
        DMManager *m = showLighting(page, name, [&](DMManager *m) { m->device.configs[0].light.mode = mode; });
        QSignalSpy power(&page, &PageMouse::lumeraPowerChanged);
        const QString file = dataPath + QStringLiteral("/xml/quor_%1.xml").arg(name);

        part<QPushButton>(&page, "btnLightLumera")->click();
        // takeFirst also empties the spy, so the check after the next click sees that click's
        // signal alone. It needs a signal to be there already, which means the page must emit
        // during the click.
        QCOMPARE(power.takeFirst(), (QList<QVariant>{name, true}));
        QCOMPARE(XmlTree::fromFile(file).attributes.value("lumera"), QStringLiteral("1"));
        QCOMPARE(m->device.lumera, 1);
        QVERIFY(shown(page, "leftLayout3") && !shown(page, "leftLayout2") && !shown(page, "lightLayout"));

        part<QPushButton>(&page, "btnLightDefault")->click();
        QCOMPARE(power.takeFirst(), (QList<QVariant>{name, false}));
        QCOMPARE(XmlTree::fromFile(file).attributes.value("lumera"), QStringLiteral("0"));
        QVERIFY(!shown(page, "leftLayout3") && shown(page, "leftLayout2"));
        QCOMPARE(shown(page, "lightLayout"), zoneButtons);

        // Switched on again, the zone buttons follow the same rule.
        part<QCheckBox>(&page, "lightPower")->click();
        // The first click switched the light off, which hides the zone buttons whatever the mode;
        // this one must work out their state afresh.
        part<QCheckBox>(&page, "lightPower")->click();
        QCOMPARE(shown(page, "lightLayout"), zoneButtons);
    }

    void editorModes()
    {
        PageMouse page;   // no mouse: the list still works
        QSignalSpy index(&page, &PageMouse::lumeraIndexChanged);
        QSignalSpy edit(&page, &PageMouse::lumeraEdit);
        Lumera lumera;
        // The list must open with this mode marked, which gives "001" for three rows.
        lumera.index = 2;
        for (int i = 0; i < 3; ++i) {
            LumeraMode mode;
            mode.index = i;
            mode.name = QStringLiteral("mode %1").arg(i);
            lumera.modes << mode;
        }
        page.setLumera(lumera);
        auto *view = part<QListView>(&page, "listViewN");
        QCOMPARE(view->model()->rowCount(), 3);
        QCOMPARE(part<QLabel>(view->indexWidget(view->model()->index(1, 0)), "label")->text(), QStringLiteral("mode 1"));
        QCOMPARE(view->model()->index(0, 0).data(Qt::SizeHintRole).toSize(), scaledSize(148, 35));
        // Writes one digit per row, 1 for a marked row. Comparing the whole string also catches an
        // old mark left behind, such as "101".
        auto marks = [&] {
            QString s;
            for (int r = 0; r < 3; ++r)
                s += lumeraRowSelected(page, r) ? '1' : '0';
            return s;
        };
        QCOMPARE(marks(), QStringLiteral("001"));

        page.setLumeraIndex(0);
        QCOMPARE(marks(), QStringLiteral("100"));
        QCOMPARE(view->currentIndex().row(), 0);
        // One past the last row, which is 2. An index out of range is ignored and the mark stays
        // on row 0.
        page.setLumeraIndex(3);
        QCOMPARE(marks(), QStringLiteral("100"));
        // Unlike an index that is too high, -1 is a valid request: it clears both the mark and the
        // view's current row.
        page.setLumeraIndex(-1);
        QCOMPARE(marks(), QStringLiteral("000"));
        QVERIFY(!view->currentIndex().isValid());

        emit view->clicked(view->model()->index(1, 0));
        QCOMPARE(marks(), QStringLiteral("010"));
        // Only the click has been reported. The setLumera and setLumeraIndex calls above emitted
        // nothing, so a caller that sets the index does not get its own change back.
        QCOMPARE(index.count(), 1);
        QCOMPARE(index.at(0).at(0).toInt(), 1);
        part<QPushButton>(&page, "btnEditLumera")->click();
        QCOMPARE(edit.count(), 1);

        // A value without modes must empty the list, not leave the earlier rows standing.
        page.setLumera(Lumera());
        QCOMPARE(view->model()->rowCount(), 0);
    }
};

QUOR_TEST_MAIN(TestMouseColours)
#include "tst_mousecolours.moc"
