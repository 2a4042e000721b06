// The mouse page's lighting tab on simulated mice: the zone a Save writes
// (read back from the settings file), the radios preset from the stored zone,
// the effect panel, Cancel, the zone buttons and their linkage.

#include "mouselightingtest.h"

using namespace MouseLightingTest;

// Drives a real PageMouse with its DMManager against simulated mice. Tests generally plug a mouse,
// open the lighting tab with showLighting, pick an effect row with choose and then check widgets,
// the stored zone or the reports sent. Zones are numbered 1 to 3 and map to light, light2 and
// light3 of a config, zone 1 being the main one that the other two can link to. A row number is a
// position in the zone's list and a mode is the stored value, and the two often differ on M10.
// State is renewed around each test function and data row, so no test may rely on what another
// left behind.
class TestMouseLighting : public QObject
{
    Q_OBJECT

    QObject busOwner;

private slots:
    // Qt Test runs this once before the first test. The owner is a member, so it outlives the
    // pages and managers, which are local to the test functions.
    void initTestCase() { QuorBroadcast::create(&busOwner); }

    // Runs before each data row as well as each plain test, so a Save in one row cannot colour the
    // defaults expected by the next.
    void init() { freshMouseState(); }

    // Qt Test calls this even after a failed check has returned early from the test, so the
    // teardown belongs here and not at the end of each test body.
    void cleanup() { QuorTest::endManagerTest(); }

    // ------------------------------------------------------------ Save

    void save_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("radios");   // clicked before Save
        // The expected text has three parts split by bars. First come mode, type, dpiLight,
        // clickLight, direction, speed, brightness and width; then the static colour and the two
        // colours run together; last the gradient, which is left empty for effects that take none.
        // A fresh zone has speed 2 and brightness 9, so "3 5" in those places means both sliders
        // were taken and "2 5" means only brightness was.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("sound");
        // Every row sets brightness 5, speed 3, width 3, the static colour
        // 123456, the two colours abcdef and 010203 and a red-blue gradient;
        // a field the effect does not take keeps the fresh record's value
        // (the zone's colours and gradient as loaded, the rest defaults).
        const QString g = QStringLiteral("ff0000@0 0000ff@1");
        const QString plain = QStringLiteral("FF0000 FF00000000FF");
        // In the expected text G stands for the gradient and P for the colours as loaded. Both are
        // single capitals that no hex digit uses, so the replacement cannot damage a colour. The
        // text is taken by value because replace() changes it in place.
        auto row = [&](const char *tag, const QString &name, int zone, int r, QStringList radios, QString stored,
                       bool sound = false) {
            QTest::newRow(tag) << name << zone << r << radios << stored.replace(QLatin1String("G"), g)
                                                                      .replace(QLatin1String("P"), plain)
                               << sound;
        };
        row("m6 static", M6, 1, 0, {}, "0 0 0 0 0 2 9 3 | 123456 FF00000000FF | ");
        row("m6 colour shift on press", M6, 1, 1, {"radioStyle2"}, "1 0 0 1 0 3 5 3 | P | G");
        // Radios are clicked in the listed order and each one lands in its own field:
        // radioDirection8 gives direction 1 and radioStyle2 gives clickLight 1, hence "2 0 0 1 1".
        row("m6 wave counter-clockwise", M6, 1, 2, {"radioDirection8", "radioStyle2"}, "2 0 0 1 1 3 5 3 | P | G");
        // The other direction is clicked first, so the second click has something to undo and the
        // stored 0 is more than an untouched default.
        row("m6 wave clockwise", M6, 1, 2, {"radioDirection8", "radioDirection7"}, "2 0 0 0 0 3 5 3 | P | G");
        row("m6 breath alternation", M6, 1, 3, {"radioColor2"}, "3 0 0 0 0 3 5 3 | FF0000 abcdef010203 | ");
        row("m6 breath random", M6, 1, 3, {"radioColor1"}, "3 1 0 0 0 3 5 3 | FF0000 abcdef010203 | ");
        row("m6 twinkle", M6, 1, 4, {}, "4 0 0 0 0 3 5 3 | P | G");
        row("m6 snake", M6, 1, 5, {"radioDirection8"}, "5 0 0 0 1 3 5 3 | P | G");
        row("m6 collision", M6, 1, 6, {"radioStyle2"}, "6 0 0 1 0 3 5 3 | P | G");
        row("m6 typing down", M6, 1, 7, {"radioDirection4"}, "7 0 0 0 1 2 5 3 | P | G");
        // The DPI effect shares radioStyle2 with the press effects but stores it as dpiLight: "8 0
        // 1 0" here against "6 0 0 1" for collision.
        row("m6 dpi breathing", M6, 1, 8, {"radioStyle2"}, "8 0 1 0 0 2 5 3 | P | ");
        // Musical takes the gradient but neither slider, so speed and brightness stay at 2 and 9.
        // It is also one of the two effects expected to emit soundLinkage.
        row("m6 musical", M6, 1, 9, {}, "9 0 0 0 0 2 9 3 | P | G", true);
        row("m6 broadcast", M6, 1, 10, {}, "10 0 0 0 0 2 9 3 | P | ");
        row("m6 logo static", M6, 2, 0, {}, "0 0 0 0 0 2 9 3 | 123456 FF00000000FF | ");
        row("m6 logo breath random", M6, 2, 2, {"radioColor1"}, "2 1 0 0 0 3 5 3 | FF0000 abcdef010203 | ");
        row("m6 scroll colour shift", M6, 3, 1, {"radioStyle2"}, "1 0 0 1 0 3 5 3 | P | G");
        row("m6 scroll dpi", M6, 3, 3, {"radioStyle2"}, "3 0 1 0 0 2 5 3 | P | ");
        // From here row and mode part ways: on M10 row 0 of the main zone is mode 1, row 4 is mode
        // 8 and row 10 is mode 17. The wave also stores its directions as 4 and 5, while
        // radioDirection4 under typing stores 1.
        row("m10 wave up", M10, 1, 0, {"radioDirection4", "radioDirection3"}, "1 0 0 0 4 3 5 3 | P | G");
        row("m10 wave down", M10, 1, 0, {"radioDirection4", "radioStyle2"}, "1 0 0 1 5 3 5 3 | P | G");
        row("m10 colour shift", M10, 1, 1, {"radioStyle2"}, "2 0 0 1 0 3 5 3 | P | G");
        row("m10 breath", M10, 1, 2, {"radioColor2"}, "3 0 0 0 0 3 5 3 | FF0000 abcdef010203 | ");
        row("m10 twinkle", M10, 1, 3, {}, "4 0 0 0 0 3 5 3 | P | G");
        row("m10 snake", M10, 1, 4, {"radioDirection8"}, "8 0 0 0 1 3 5 3 | P | G");
        row("m10 typing", M10, 1, 5, {"radioDirection4"}, "9 0 0 0 1 2 5 3 | P | G");
        row("m10 musical", M10, 1, 6, {}, "11 0 0 0 0 2 9 3 | P | G", true);
        row("m10 broadcast", M10, 1, 7, {}, "12 0 0 0 0 2 9 3 | P | ");
        row("m10 collision", M10, 1, 8, {}, "14 0 0 0 0 3 5 3 | P | G");
        row("m10 dpi", M10, 1, 9, {"radioStyle2"}, "16 0 1 0 0 2 5 3 | P | ");
        row("m10 static", M10, 1, 10, {}, "17 0 0 0 0 2 9 3 | 123456 FF00000000FF | ");
        // Mode 5 offers no options, so only the mode changes and every slider, colour and gradient
        // value set by the test must be left out.
        row("m10 mode without options", M10, 1, 11, {}, "5 0 0 0 0 2 9 3 | P | ");
        row("m10 logo breath", M10, 2, 1, {"radioColor1"}, "3 1 0 0 0 3 5 3 | FF0000 abcdef010203 | ");
        row("m10 logo static", M10, 2, 3, {}, "17 0 0 0 0 2 9 3 | 123456 FF00000000FF | ");
        row("m10 scroll colour shift", M10, 3, 0, {"radioStyle2"}, "2 0 0 1 0 3 5 3 | P | G");
        row("m10 scroll dpi", M10, 3, 2, {}, "16 0 0 0 0 2 5 3 | P | ");
    }

    // Runs once per row of save_data. It sets every control whatever the effect is, so the stored
    // text shows both that the effect's own fields are taken and that the others are ignored.
    void save()
    {
        QFETCH(QString, name);
        QFETCH(int, zone);
        QFETCH(int, row);
        QFETCH(QStringList, radios);
        QFETCH(QString, stored);
        QFETCH(bool, sound);
        const DevicePtr sim = plugMouse(pidOf(name));
        PageMouse page;
        DMManager *m = showLighting(page, name);
        acknowledgeTables(sim);
        showZone(page, zone);
        choose(page, zone, row);
        QVERIFY(part<QPushButton>(&page, "btnLightSave")->isEnabled());
        // The radios must be clicked after choose(), because picking an effect presets them and
        // would overwrite earlier clicks.
        for (const QString &radio : radios)
            part<QRadioButton>(&page, radio.toLatin1().constData())->click();
        part<MSlider>(&page, "sliderBrightness")->setValue(5);
        part<MSlider>(&page, "sliderSpeed")->setValue(3);
        part<MSlider>(&page, "sliderWidth")->setValue(3);
        setColour(page, "btnStaticColor", StaticColour);
        setColour(page, "btnColor1", Colour1);
        setColour(page, "btnColor2", Colour2);
        part<Ribbon>(&page, "colorRibbon")->setRibbonList(Gradient);

        // The audio capture starts before the manager takes the zone.
        QList<int> modeAtSound;
        // Records the manager's main mode at the moment of the signal. For "m6 musical" it must
        // still be the fresh 0; a 9 would mean that the manager had already taken the zone. The
        // list also counts the signals: exactly one for musical effects, none for the rest.
        connect(&page, &PageMouse::soundLinkage, &page, [&] { modeAtSound << m->currentConfig.light.mode; });
        part<QPushButton>(&page, "btnLightSave")->click();

        QCOMPARE(zoneText(storedZone(name, zone)), stored);
        QCOMPARE(modeAtSound, sound ? QList<int>{0} : QList<int>{});
        // A finished Save leaves nothing pending, so both buttons go back to disabled until
        // another choice is made.
        QVERIFY(!part<QPushButton>(&page, "btnLightSave")->isEnabled());
        QVERIFY(!part<QPushButton>(&page, "btnLightCancel")->isEnabled());
    }

    // Without options the mouse of another class stores nothing.
    void saveNeedsAKnownModel()
    {
        const DevicePtr sim = plugMouse(0x0261);
        PageMouse page;
        DMManager *m = showLighting(page, M6);
        const QString before = zoneText(storedZone(M6, 1));
        // The model is changed only after the page has loaded the mouse, so the list is already
        // filled and row 2 can still be chosen. That row is the wave, which normally shows
        // direction radios.
        m->device.model = 3;
        choose(page, 1, 2);
        QVERIFY(!part<QPushButton>(&page, "btnLightSave")->isEnabled());
        // click() on a disabled button does nothing in Qt, so this confirms that the stored zone
        // is unchanged even when the user tries.
        part<QPushButton>(&page, "btnLightSave")->click();
        QCOMPARE(zoneText(storedZone(M6, 1)), before);
        QVERIFY(part<QWidget>(&page, "labDirection")->isHidden());
    }

    // ------------------------------------------------------------ radios

    void radioPresets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("checked");
        QTest::newRow("style, same mode") << M6 << 1 << 1 << 1 << "clickLight" << 1 << "radioStyle2";
        QTest::newRow("style, other mode") << M6 << 1 << 1 << 6 << "clickLight" << 1 << "radioStyle1";
        QTest::newRow("dpi style, same mode") << M6 << 1 << 8 << 8 << "dpiLight" << 1 << "radioStyle2";
        // The DPI effect reads dpiLight only, so a set clickLight must not move its radio even
        // though the mode matches.
        QTest::newRow("dpi style ignores click") << M6 << 1 << 8 << 8 << "clickLight" << 1 << "radioStyle1";
        QTest::newRow("dpi style, other mode") << M6 << 1 << 8 << 1 << "dpiLight" << 1 << "radioStyle1";
        QTest::newRow("colours, same, alternation") << M6 << 2 << 2 << 2 << "type" << 0 << "radioColor2";
        QTest::newRow("colours, same, random") << M6 << 2 << 2 << 2 << "type" << 1 << "radioColor1";
        QTest::newRow("colours, other mode") << M6 << 2 << 2 << 1 << "type" << 0 << "radioColor1";
        QTest::newRow("rotation, same") << M6 << 1 << 2 << 2 << "direction" << 1 << "radioDirection8";
        QTest::newRow("rotation, other mode") << M6 << 1 << 2 << 5 << "direction" << 1 << "radioDirection7";
        QTest::newRow("typing, same") << M6 << 1 << 7 << 7 << "direction" << 1 << "radioDirection4";
        QTest::newRow("typing, other mode") << M6 << 1 << 7 << 2 << "direction" << 1 << "radioDirection3";
        // The wave's 4 and 5 map back to radioDirection3 and radioDirection4, the reverse of what
        // the Save rows store.
        QTest::newRow("m10 wave, stored 4") << M10 << 1 << 0 << 1 << "direction" << 4 << "radioDirection3";
        QTest::newRow("m10 wave, stored 5") << M10 << 1 << 0 << 1 << "direction" << 5 << "radioDirection4";
        QTest::newRow("m10 wave, other mode") << M10 << 1 << 0 << 2 << "direction" << 5 << "radioDirection3";
        QTest::newRow("m10 snake, same") << M10 << 1 << 4 << 8 << "direction" << 1 << "radioDirection8";
        QTest::newRow("m10 logo colours, same") << M10 << 2 << 1 << 3 << "type" << 0 << "radioColor2";
        QTest::newRow("m10 scroll dpi, same") << M10 << 3 << 2 << 16 << "dpiLight" << 1 << "radioStyle2";
    }

    void radioPresets()
    {
        QFETCH(QString, name);
        QFETCH(int, zone);
        QFETCH(int, row);
        QFETCH(int, storedMode);
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(QString, checked);
        const DevicePtr sim = plugMouse(pidOf(name));
        PageMouse page;
        // The callback edits the config before the page presents it, so the values act as a stored
        // profile and not as a change made by the user.
        showLighting(page, name, [&](DMManager *m) {
            DeviceConfig &c = m->device.configs[0];
            if (zone == 1)
                storeField(c.light, storedMode, field, value);
            else
                storeField(zone == 2 ? c.light2 : c.light3, storedMode, field, value);
        });
        showZone(page, zone);
        // Another effect first, so that every radio is set again.
        choose(page, zone, zone == 1 ? 6 : 0);
        choose(page, zone, row);
        QVERIFY2(part<QRadioButton>(&page, checked.toLatin1().constData())->isChecked(), qPrintable(checked));
        // Catches the DPI effect on both mice: by row 8 on M6, including the clickLight case, and
        // by field on M10, where it is row 2 of the scroll zone. The effect relabels the shared
        // radioStyle1 and hides the colour button.
        if (field == QLatin1String("dpiLight") || row == 8) {
            QCOMPARE(part<QRadioButton>(&page, "radioStyle1")->text(), languageText(QStringLiteral("mode3")));
            QVERIFY(part<QWidget>(&page, "btnColor1")->isHidden());
        }
    }

    // The panel shows the effect's groups; another effect's gradient is the
    // row's default, the stored effect its own.
    void effectPanel()
    {
        // Without this check an empty table would make the later value() lookup return an empty
        // default, and the comparison would prove little.
        QVERIFY(!defRibbonMouse.isEmpty());
        const DevicePtr sim = plugMouse(0x0261);
        PageMouse page;
        const QList<RibbonItem> own = {{QColor(0, 255, 0), 0.0f}, {QColor(0, 0, 0), 1.0f}};
        showLighting(page, M6, [&](DMManager *m) {
            m->device.configs[0].light.mode = 2;
            m->device.configs[0].light.ribbon = own;
            // The first six digits give 00ff00; the remaining "ab" is too short for a colour, so
            // the second button is expected to be black.
            m->device.configs[0].light.rgbhx = QStringLiteral("00ff00ab");   // second colour cut short
        });
        auto *ribbon = part<Ribbon>(&page, "colorRibbon");
        QCOMPARE(stopsText(ribbon->ribbonList()), stopsText(own));
        QVERIFY(shown(page, "directionLayout4") && !shown(page, "directionLayout2"));
        QVERIFY(shown(page, "colorRibbon") && shown(page, "sliderLayout2") && !shown(page, "staticColorLayout"));
        QCOMPARE(colourOf(page, "btnColor1"), QColor(0, 255, 0));
        QCOMPARE(colourOf(page, "btnColor2"), QColor(0, 0, 0));

        choose(page, 1, 4);
        // The stored mode is 2, so row 4 must show the table's gradient and not carry over the
        // zone's own green-black one.
        QCOMPARE(stopsText(ribbon->ribbonList()), stopsText(defRibbonMouse.value(4).value(1)));
        QVERIFY(!shown(page, "labDirection") && !shown(page, "sliderLayout2") && shown(page, "sliderLayout1"));

        // Musical rhythm and the broadcast effect hide the zone buttons; the next choice shows them.
        choose(page, 1, 9);
        QVERIFY(!shown(page, "lightLayout"));
        choose(page, 1, 10);
        QVERIFY(!shown(page, "lightLayout") && shown(page, "itemImageLayout"));
        choose(page, 1, 8);
        QVERIFY(shown(page, "lightLayout") && shown(page, "itemRadioLayout5"));
        // After the DPI indicator, Breath shows its two colour buttons again.
        choose(page, 1, 3);
        QVERIFY(shown(page, "colorRadioLayout") && shown(page, "btnColor1") && shown(page, "btnColor2"));
        // The DPI effect had changed this label to the mode3 text, so leaving it must put the
        // mode1 text back.
        QCOMPARE(part<QRadioButton>(&page, "radioStyle1")->text(), languageText(QStringLiteral("mode1")));
    }

    void cancelRestoresTheStoredEffect()
    {
        const DevicePtr sim = plugMouse(0x0261);
        PageMouse page;
        DMManager *m = showLighting(page, M6, [](DMManager *m) { m->device.configs[0].light.mode = 3; });
        choose(page, 1, 7);
        // Row 7 was only chosen and not saved. Cancel goes back to the stored mode 3, which on
        // M6's main zone is also row 3, and brings back the colour radios that Breath uses.
        part<QPushButton>(&page, "btnLightCancel")->click();
        QCOMPARE(listOf(page, 1)->currentIndex().row(), 3);
        QVERIFY(shown(page, "colorRadioLayout"));
        QVERIFY(!part<QPushButton>(&page, "btnLightSave")->isEnabled());
        QCOMPARE(m->currentConfig.light.mode, 3);
    }

    // ------------------------------------------------------------ zones and linkage

    void zoneButtons()
    {
        const DevicePtr sim = plugMouse(0x0261);
        PageMouse page;
        showLighting(page, M6, [](DMManager *m) {
            m->device.configs[0].light2.linkage = 1;
            m->device.configs[0].light3.mode = 2;
        });
        // Packs the state into six characters: three for which zone buttons are checked, then
        // three for which lists are shown. "110" "1--" means buttons 1 and 2 are checked and only
        // list 1 is visible.
        auto checked = [&] {
            QString s;
            for (int k = 1; k <= 3; ++k)
                s += zoneButton(page, k)->isChecked() ? '1' : '0';
            for (int k = 1; k <= 3; ++k)
                s += listOf(page, k)->isHidden() ? '-' : QString::number(k).at(0);
            return s;
        };
        QCOMPARE(checked(), QStringLiteral("110" "1--"));
        // Arrow 1 belongs to zone 2 and arrow 2 to zone 3. The picture ending in 1 marks a linked
        // zone and the one ending in 2 an unlinked zone.
        QVERIFY(showsIcon(part<QPushButton>(&page, "btnLightArrow1"), ":/image/mouse_linkage_arrow1.png"));
        QVERIFY(showsIcon(part<QPushButton>(&page, "btnLightArrow2"), ":/image/mouse_linkage_arrow2.png"));
        QVERIFY(part<SquareButton>(&page, "btnLight2")->isLinkage());
        QCOMPARE(part<QLabel>(zoneButton(page, 2), "labName")->styleSheet(), QStringLiteral("QLabel{color:rgb(0,0,0)}"));

        // An unlinked zone shows its own list and its stored effect.
        zoneButton(page, 3)->click();
        QCOMPARE(checked(), QStringLiteral("001" "--3"));
        QCOMPARE(listOf(page, 3)->currentIndex().row(), 2);
        QCOMPARE(part<QLabel>(zoneButton(page, 2), "labName")->styleSheet(), QStringLiteral("QLabel{color:rgb(204,204,204)}"));
        // A linked zone shows the main zone it follows.
        zoneButton(page, 2)->click();
        QCOMPARE(checked(), QStringLiteral("110" "1--"));
        zoneButton(page, 1)->click();
        QCOMPARE(checked(), QStringLiteral("110" "1--"));
    }

    void linkageBox()
    {
        const DevicePtr sim = plugMouse(0x0261);
        PageMouse page;
        DMManager *m = showLighting(page, M6);
        settle(m, sim);
        // Created after settling, so signals from opening the page are not counted.
        QSignalSpy saved(m, &DeviceManager::deviceChanged);
        auto *box3 = part<QCheckBox>(zoneButton(page, 3), "checkBox");

        // A click saves the flag and sends it.
        zoneButton(page, 3)->click();
        // Zone 3 is selected first, so ticking its box has to move the view back to the main
        // zone's list, with both buttons checked.
        box3->click();
        QCOMPARE(storedZone(M6, 3).attributes.value("linkage"), QStringLiteral("1"));
        // The last two bytes are the flags of zones 2 and 3: "00 01" here, as only zone 3 is
        // linked.
        QVERIFY(QuorTest::settledReports(*m, sim).contains(QStringLiteral("O 00 03 0F 00 00 01")));
        QVERIFY(saved.count() > 0);
        QVERIFY(zoneButton(page, 1)->isChecked() && zoneButton(page, 3)->isChecked());
        QVERIFY(!listOf(page, 1)->isHidden());
        QVERIFY(showsIcon(part<QPushButton>(&page, "btnLightArrow2"), ":/image/mouse_linkage_arrow1.png"));

        // The transcript is emptied so that the report found next comes from this click. With both
        // flags clear, the expected text has nothing after 0F.
        clearTranscript();
        box3->click();
        QCOMPARE(storedZone(M6, 3).attributes.value("linkage"), QStringLiteral("0"));
        QVERIFY(QuorTest::settledReports(*m, sim).contains(QStringLiteral("O 00 03 0F")));
        QVERIFY(!zoneButton(page, 3)->isChecked());
        QVERIFY(showsIcon(part<QPushButton>(&page, "btnLightArrow2"), ":/image/mouse_linkage_arrow2.png"));

        // A profile that is loaded sends its flags but saves nothing.
        clearTranscript();
        saved.clear();
        // The flag is set directly in memory and the page is told to load the mouse again, which
        // imitates a profile change without a click. The mouse must hear of it, but the file keeps
        // "0" and the cleared spy stays at zero.
        m->device.configs[0].light2.linkage = 1;
        page.setCurrentDevice(M6);
        QVERIFY(QuorTest::settledReports(*m, sim).contains(QStringLiteral("O 00 03 0F 00 01")));
        QCOMPARE(saved.count(), 0);
        QCOMPARE(storedZone(M6, 2).attributes.value("linkage"), QStringLiteral("0"));
        QVERIFY(part<SquareButton>(&page, "btnLight2")->isLinkage());
        QVERIFY(zoneButton(page, 2)->isChecked());
    }

};

// The moc include must follow in this source file because the Q_OBJECT class is defined here and
// not in a header.
QUOR_TEST_MAIN(TestMouseLighting)
#include "tst_mouselighting.moc"
