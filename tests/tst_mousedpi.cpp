// The mouse page's PERFORMANCE and DPI SET panels on simulated mice: the
// polling-rate and angle-correction reports per slider position, the current
// level, enabling and colouring a level, dragging the DPI sliders, separate X
// and Y, levels stored out of order, the editor's limits per model, and the
// mouse's own DPI keys.

#include "quortest.h"

#include "mousepagetest.h"
#include "simmanager.h"
#include "widgettest.h"
#include "xmltree.h"

#include "core/languagesettings.h"
#include "widget/dpi/dpiitem.h"
#include "widget/dpi/dpipalette.h"
#include "widget/mslider.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>

#include <memory>

using namespace SimHid;
using QuorTest::part;

namespace {

// The default levels of the model-6 mouse as the table report carries them:
// index, state, isXY, X/100-1, Y/100-1, red, green, blue.
const QStringList DefaultLevels = {"00 00 00 07 07 FF 00 00", "01 00 00 0E 0E 00 FF 00", "02 00 00 1D 1D 00 00 FF",
                                   "03 00 00 3B 3B FF FF 00", "04 00 00 59 59 00 FF FF", "05 00 00 03 03 FF 00 FF"};

// Builds the expected level-table report: a fixed head followed by the levels in the order given.
// Zero bytes at the end are cut, because the reports these tests compare with are written without
// them, as in the bare "O 00 03 04" for the last polling rate.
QString table(QStringList levels)
{
    QString t = QStringLiteral("O 00 03 0E 00 ") + levels.join(' ');
    // The leading space makes the match a whole byte, so each pass removes exactly one.
    // DefaultLevels ends in FF and loses nothing, while a last level ending in "FF 00 00" would
    // lose two bytes.
    while (t.endsWith(QLatin1String(" 00")))
        t.chop(3);
    return t;
}

// A page showing one simulated mouse (or two); what showing it sent is forgotten.
struct Shown
{
    // Members are destroyed in reverse order, so the page goes before the simulated mice it talks
    // to. Keep the two device pointers declared above it.
    DevicePtr sim;
    // Stays null unless the constructor is called with two set.
    DevicePtr other;
    std::unique_ptr<PageMouse> page = std::make_unique<PageMouse>();
    // Borrowed from the page. It is the manager of the named mouse, also when a second mouse is
    // plugged in.
    DMManager *m = nullptr;

    // Plugs the mouse in first, then gives the page its record and selects it. The second mouse is
    // a model 10 whatever the name is, so two only makes sense together with another name.
    explicit Shown(const QString &name = QuorTest::MouseM6, bool two = false)
    {
        // The product number has to fit the record chosen by name. Any name other than MouseM6
        // gets the model 10 number.
        sim = QuorTest::plugMouse(name == QuorTest::MouseM6 ? 0x0261 : 0x0210);
        QList<Device> list{QuorTest::mouseRecord(name)};
        if (two) {
            other = QuorTest::plugMouse(0x0210);
            list << QuorTest::mouseRecord(QuorTest::MouseM10);
        }
        page->setDeviceList(list);
        if (two) {
            // The second mouse is selected once and allowed to settle before the named one, so its
            // opening reports are also out before the transcript is cleared and cannot turn up in
            // a test's first comparison.
            page->setCurrentDevice(QuorTest::MouseM10);
            QuorTest::settledReports(*QuorTest::managerOf(*page, QuorTest::MouseM10), other);
        }
        page->setCurrentDevice(name);
        m = page->current();
        QuorTest::settledReports(*m, sim);
        clearTranscript();
    }

    // Returns what was sent since the previous call and clears the transcript. Successive calls
    // therefore check separate steps, and a result that is needed twice has to be kept by the
    // caller.
    QStringList sent()
    {
        const QStringList list = QuorTest::settledReports(*m, sim);
        clearTranscript();
        return list;
    }

    // Buttons count from 1 and level indexes from 0, so item(3) shows the level with index 2.
    DpiItem *item(int n) const { return part<DpiItem>(page.get(), qPrintable(QStringLiteral("btnDpi%1").arg(n))); }
    DpiPalette *editor() const { return part<DpiPalette>(page.get(), "dpiPalette"); }
    // Asks about visibility relative to the page, because the page itself is not put on the screen
    // here and a plain isVisible() would be false for every part.
    bool shows(const char *name) const { return part<QWidget>(page.get(), name)->isVisibleTo(page.get()); }

    // The level elements of the current profile in the settings file, by index: "dpiX dpiY isXY state rgb".
    QMap<int, QString> savedLevels() const
    {
        // The file is read afresh at each call, so the result shows what had been written by that
        // moment and not what the page holds in memory.
        QMap<int, QString> out;
        const XmlTree::Node root =
            XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(m->device.name));
        for (const XmlTree::Node &config : root.children) {
            if (config.attributes.value("index").toInt() != m->currentConfig.index)
                continue;
            for (const XmlTree::Node &section : config.children) {
                if (section.tag != QLatin1String("dpi"))
                    continue;
                // The section's own index, which is the current level, goes under key -1, where it
                // cannot collide with the levels that count from 0.
                out[-1] = section.attributes.value("index");
                for (const XmlTree::Node &l : section.children)
                    out[l.attributes.value("index").toInt()] =
                        QStringList{l.attributes.value("dpiX"), l.attributes.value("dpiY"), l.attributes.value("isXY"),
                                    l.attributes.value("state"), l.attributes.value("rgb").toLower()}
                            .join(' ');
            }
        }
        return out;
    }
};

} // namespace

// The tests mostly emit the widgets' signals directly and then check up to three places that have
// to agree: the reports received by the simulated mouse, the settings file, and the profile and
// buttons in memory.
class TestMouseDpi : public QObject
{
    Q_OBJECT

private slots:
    void init() { QuorTest::freshMousePageState(); }
    void cleanup()
    {
        // Some tests change the global scale factor or language. Qt Test runs cleanup() after a
        // failed test too, so neither setting leaks into the next one.
        QuorTest::resetScaleAndLanguage();
        QuorTest::endManagerTest();
    }

    // ------------------------------------------------------------ performance

    void rateAndCorrection_data()
    {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("report");
        // The rate byte counts down while the slider goes up: position 0 gives 03, position 2
        // gives 01. At position 3 it is zero and is cut off with the other trailing zeros.
        const char *rates[] = {"O 00 03 04 00 03", "O 00 03 04 00 02", "O 00 03 04 00 01", "O 00 03 04"};
        // Here the byte after 04 is 01, which tells a correction report from a rate report.
        // Position 0 has only zeros after it, so the report ends there.
        const char *corrections[] = {"O 00 03 04 01", "O 00 03 04 01 00 05", "O 00 03 04 01 00 0A",
                                     "O 00 03 04 01 00 14"};
        for (int p = 0; p < 4; ++p) {
            QTest::addRow("rate %d", p) << "sliderReportRate" << p << rates[p];
            QTest::addRow("correction %d", p) << "sliderCorrection" << p << corrections[p];
        }
    }
    void rateAndCorrection()
    {
        QFETCH(QString, slider);
        QFETCH(int, position);
        QFETCH(QString, report);
        Shown s;
        MSlider *control = part<MSlider>(s.page.get(), qPrintable(slider));
        // Another position first, so that each row sends a change.
        const int before = position == 1 ? 2 : 1;
        // Written straight into the profile, so this preparation sends no report of its own. For
        // position 0 the old value is 1, for position 1 it is 2.
        s.m->currentConfig.reportRate = before;
        s.m->currentConfig.correction = before;
        // Emitting the signal reaches the page's handler with this position whatever value the
        // slider happens to show.
        emit control->valueChanged(position);
        QCOMPARE(s.sent(), QStringList{report});
        const int stored = slider == QLatin1String("sliderReportRate") ? s.m->currentConfig.reportRate
                                                                        : s.m->currentConfig.correction;
        QCOMPARE(stored, position);
        // The current profile is a separate copy of the one in the device's list, and the change
        // has to reach both. In the correction rows this compares the rate that was set by hand
        // above.
        QCOMPARE(s.m->device.configs.first().reportRate, s.m->currentConfig.reportRate);
    }

    // Loading a profile moves the sliders without sending anything.
    void loadingSendsNothing()
    {
        Shown s;
        // Only the stored profile is changed here. Selecting the same mouse again makes the page
        // load it, and the sliders have to follow without their change being taken for the user's.
        s.m->device.configs[0].reportRate = 3;
        s.m->device.configs[0].correction = 2;
        s.page->setCurrentDevice(QuorTest::MouseM6);
        QCOMPARE(part<MSlider>(s.page.get(), "sliderReportRate")->value(), 3);
        QCOMPARE(part<MSlider>(s.page.get(), "sliderCorrection")->value(), 2);
        QCOMPARE(s.sent(), QStringList{});
    }

    // ------------------------------------------------------------ levels

    void currentLevel()
    {
        Shown s;
        // The default current level has index 1, which is the second button.
        QVERIFY(s.item(2)->isCurrent());
        part<QRadioButton>(s.item(3), "radioButton")->click();
        // The last byte is the index counted from 0, so button 3 sends 02.
        QCOMPARE(s.sent(), QStringList{"O 00 03 0E 01 02"});
        QCOMPARE(s.m->currentConfig.dpiIndex, 2);
        QCOMPARE(s.savedLevels().value(-1), QStringLiteral("2"));
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(s.item(n)->isCurrent(), n == 3);
    }

    // Each change sends the whole table, so the second expected report still carries the level
    // disabled in the first step.
    void disableThenColour()
    {
        Shown s;
        part<QCheckBox>(s.item(4), "checkBox")->click();
        QStringList levels = DefaultLevels;
        levels[3] = "03 01 00 3B 3B FF FF 00";
        QCOMPARE(s.sent(), QStringList{table(levels)});
        // The file holds plain DPI values where the report holds hundreds less one: 0x3B is 59,
        // and (59 + 1) * 100 = 6000. A state of 1 means the level is off.
        QCOMPARE(s.savedLevels().value(3), QStringLiteral("6000 6000 0 1 ffff00"));

        // This goes through the button's own mouse handling, near its right edge, and not through
        // its clicked signal. It selects the level that the editor's next colour applies to.
        QTest::mouseClick(s.item(2), Qt::LeftButton, {}, QPoint(s.item(2)->width() - 2, 2));
        QVERIFY(s.item(2)->isChecked());
        emit s.editor()->colorChanged(QColor(0x12, 0x34, 0x56));
        levels[1] = "01 00 00 0E 0E 12 34 56";
        QCOMPARE(s.sent(), QStringList{table(levels)});
        QCOMPARE(s.m->currentConfig.dpiLevels.at(1).rgb, QStringLiteral("123456"));
        // The button keeps a level of its own beside the one in the profile, so both are checked
        // for the new colour.
        QCOMPARE(s.item(2)->dpiLevel().rgb, QStringLiteral("123456"));
    }

    // Every step of a drag is saved, the table goes out once, at release.
    void sliderDrag()
    {
        Shown s;
        emit s.item(2)->clicked();
        for (int dpi : {1600, 1700, 1800}) {
            // The first argument names the slider, 1 for X and 2 for Y. With isXY at 0 the Y value
            // follows X, so both values in the file change.
            emit s.editor()->slider_valueChanged(1, dpi);
            QCOMPARE(s.savedLevels().value(1), QStringLiteral("%1 %1 0 0 00ff00").arg(dpi));
        }
        QCOMPARE(s.item(2)->dpiLevel().dpiX, 1800);
        QCOMPARE(s.sent(), QStringList{});
        // The overload without arguments stands for the release of the slider, and only this one
        // sends. 1800 becomes 1800 / 100 - 1 = 17, or 0x11.
        emit s.editor()->slider_valueChanged();
        QStringList levels = DefaultLevels;
        levels[1] = "01 00 00 11 11 00 FF 00";
        QCOMPARE(s.sent(), QStringList{table(levels)});
    }

    void separateXY()
    {
        Shown s;
        emit s.item(3)->clicked();
        QSlider *y = part<QSlider>(s.editor(), "hSlider2");
        // isHidden() tells whether the slider itself was hidden, which works although the page is
        // not on the screen.
        QVERIFY(y->isHidden());
        emit s.editor()->checkStateChanged(true);
        QVERIFY(!y->isHidden());
        QCOMPARE(s.m->currentConfig.dpiLevels.at(2).isXY, 1);
        // Switching to separate axes sends one report at once. Taking it here also keeps it out of
        // the comparison after the drag.
        QCOMPARE(s.sent().size(), 1);

        emit s.editor()->slider_valueChanged(1, 2000);
        emit s.editor()->slider_valueChanged(2, 1200);
        // There is no slider 3, so 900 has to be ignored: the file still holds 2000 and 1200
        // afterwards.
        emit s.editor()->slider_valueChanged(3, 900);
        QCOMPARE(s.savedLevels().value(2), QStringLiteral("2000 1200 1 0 0000ff"));
        QCOMPARE(part<QLabel>(s.item(3), "labDpi2")->text(), QStringLiteral("X : 2000    Y : 1200"));
        emit s.editor()->slider_valueChanged();
        QStringList levels = DefaultLevels;
        // X is 2000 / 100 - 1 = 19, or 0x13, and Y is 1200 / 100 - 1 = 11, or 0x0B. The 01 before
        // them is isXY.
        levels[2] = "02 00 01 13 0B 00 00 FF";
        QCOMPARE(s.sent(), QStringList{table(levels)});

        // Off again: Y takes X at once, and the editor shows one slider.
        emit s.editor()->checkStateChanged(false);
        levels[2] = "02 00 00 13 13 00 00 FF";
        QCOMPARE(s.sent(), QStringList{table(levels)});
        QVERIFY(y->isHidden());
        QVERIFY(part<QLabel>(s.item(3), "labDpi2")->isHidden());
        QCOMPARE(part<QLabel>(s.item(3), "labDpi1")->text(), QStringLiteral("X/Y : 2000"));
    }

    // A list stored out of order fills and changes the levels by their index.
    void levelsOutOfOrder()
    {
        Shown s;
        QList<DpiLevel> reversed = s.m->device.configs[0].dpiLevels;
        std::reverse(reversed.begin(), reversed.end());
        // Only the order in the list changes, each level keeps its index. Index 1 now sits at
        // position 4, so code that used the position would change the wrong level.
        s.m->device.configs[0].dpiLevels = reversed;
        s.page->setCurrentDevice(QuorTest::MouseM6);
        // Loading does not sort the list. Without this check the rest of the test could pass on a
        // list that had been put back in order.
        QCOMPARE(s.m->currentConfig.dpiLevels.first().index, 5);
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(s.item(n)->dpiLevel().index, n - 1);
        QCOMPARE(s.item(1)->dpiLevel().dpiX, 800);

        emit s.item(2)->clicked();
        emit s.editor()->colorChanged(QColor(1, 2, 3));
        // Disabling the level of button 5 must not move the editor away from button 2: the 2500
        // that follows still has to land on index 1.
        part<QCheckBox>(s.item(5), "checkBox")->click();
        emit s.editor()->slider_valueChanged(1, 2500);
        QCOMPARE(s.savedLevels().value(1), QStringLiteral("2500 2500 0 0 010203"));
        QCOMPARE(s.savedLevels().value(4), QStringLiteral("9000 9000 0 1 00ffff"));
        QCOMPARE(s.savedLevels().value(0), QStringLiteral("800 800 0 0 ff0000"));
        QCOMPARE(s.savedLevels().value(5), QStringLiteral("400 400 0 0 ff00ff"));
    }

    // Without a mouse nothing changes and nothing breaks.
    void withoutMouse()
    {
        // The page gets no device list, so there is no manager or profile behind any of the
        // signals below.
        PageMouse page;
        emit part<MSlider>(&page, "sliderReportRate")->valueChanged(3);
        emit part<MSlider>(&page, "sliderCorrection")->valueChanged(3);
        DpiItem *item = part<DpiItem>(&page, "btnDpi2");
        part<QRadioButton>(item, "radioButton")->click();
        part<QCheckBox>(item, "checkBox")->click();
        emit item->clicked();
        DpiPalette *editor = part<DpiPalette>(&page, "dpiPalette");
        emit editor->colorChanged(Qt::red);
        emit editor->slider_valueChanged(1, 500);
        emit editor->slider_valueChanged();
        emit editor->checkStateChanged(true);
        // Choosing a level is a matter of the page alone, so the button is checked and the editor
        // opens even here.
        QVERIFY(item->isChecked());
        QVERIFY(part<QWidget>(&page, "dpiLayout")->isVisibleTo(&page));
    }

    // ------------------------------------------------------------ editor on the page

    void openAndClose()
    {
        Shown s;
        QVERIFY(s.shows("rbLayout"));
        QVERIFY(!s.shows("dpiLayout"));
        // The repeated 5 checks that clicking the open level again leaves its editor open and does
        // not toggle it shut.
        for (int n : {3, 5, 5}) {
            emit s.item(n)->clicked();
            for (int k = 1; k <= 6; ++k)
                QCOMPARE(s.item(k)->isChecked(), k == n);
            QVERIFY(!s.shows("rbLayout"));
            QVERIFY(s.shows("dpiLayout"));
            QCOMPARE(s.editor()->dpiLevel().index, n - 1);
            QCOMPARE(part<QLabel>(s.item(n), "labDpi1")->styleSheet(), QStringLiteral("QLabel{color:rgb(255,90,50);}"));
        }
        // Button 3 was highlighted in the first round and has to get its grey back once another
        // level is chosen.
        QCOMPARE(part<QLabel>(s.item(3), "labDpi1")->styleSheet(), QStringLiteral("QLabel{color:rgb(204,204,204);}"));
        // Showing the profile again keeps the editor open.
        s.page->refreshConfig();
        QVERIFY(s.item(5)->isChecked());
        QVERIFY(s.shows("dpiLayout"));
        emit s.editor()->closed();
        for (int k = 1; k <= 6; ++k)
            QVERIFY(!s.item(k)->isChecked());
        QVERIFY(s.shows("rbLayout"));
        QVERIFY(!s.shows("dpiLayout"));
        QCOMPARE(part<QLabel>(s.item(5), "labDpi1")->styleSheet(), QStringLiteral("QLabel{color:rgb(204,204,204);}"));
        QCOMPARE(s.sent(), QStringList{});
    }

    void limitsPerModel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("xy");
        QTest::addColumn<QString>("title");
        // The slider counts in hundreds of DPI: 160 gives the label 16000, and the 62 of the model
        // 10 gives 6200.
        QTest::newRow("model 6") << QuorTest::MouseM6 << 160 << true << "Enable X/Y";
        QTest::newRow("model 10") << QuorTest::MouseM10 << 62 << false << "DPI：";
    }
    void limitsPerModel()
    {
        QFETCH(QString, name);
        QFETCH(int, top);
        QFETCH(bool, xy);
        QFETCH(QString, title);
        Shown s(name);
        QCOMPARE(part<QSlider>(s.editor(), "hSlider1")->maximum(), top);
        QCOMPARE(part<QLabel>(s.editor(), "labMax")->text(), QString::number(top * 100));
        QCOMPARE(!part<QCheckBox>(s.editor(), "checkBox")->isHidden(), xy);
        // A language chosen later reaches the editor's title.
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_en.ini"));
        // The page was built before the language was replaced, so it has to fill in its texts
        // again, the editor's title included.
        s.page->setLanguage();
        QCOMPARE(part<QLabel>(s.editor(), "labTitle")->text(), title);
    }

    // The sixth button is the sniper level after every scaling.
    void sniperLevel()
    {
        Shown s;
        for (float factor : {1.0f, 1.5f}) {
            scaleFactor = factor;
            // Each factor is applied to the same page, so the sniper look has to survive a
            // repeated setScale(). The expected sizes below are computed with the factor in force.
            s.page->setScale();
            QVERIFY(!part<QLabel>(s.item(6), "labSniper")->isHidden());
            QVERIFY(part<QWidget>(s.item(6), "toolLayout")->isHidden());
            QVERIFY(part<QLabel>(s.item(5), "labSniper")->isHidden());
            QCOMPARE(s.item(1)->height(), scaled(16));
            QCOMPARE(s.editor()->size(), scaledSize(316, 233));
        }
    }

    // ------------------------------------------------------------ the mouse's DPI keys

    void dpiKeys()
    {
        Shown s(QuorTest::MouseM6, true);
        DMManager *other = QuorTest::managerOf(*s.page, QuorTest::MouseM10);
        QSignalSpy otherChanged(other, &DMManager::dpiChanged);
        QSignalSpy changed(s.m, &DMManager::dpiChanged);
        const QByteArray cycle = bytes("83 05 84 0F 00");

        s.other->send(HidLink::SecondInterface, cycle);
        QTRY_COMPARE(otherChanged.count(), 1);
        // The other mouse moves from index 1 to 2. The page shows the first mouse, so its buttons
        // must stay on index 1, which is button 2.
        QCOMPARE(otherChanged.first().first().toInt(), 2);
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(s.item(n)->isCurrent(), n == 2);

        s.sim->send(HidLink::SecondInterface, cycle);
        QTRY_COMPARE(changed.count(), 1);
        // Lets events still waiting after the signal run, so that the buttons are read in their
        // final state.
        QCoreApplication::processEvents();
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(s.item(n)->isCurrent(), n == 3);
        // Only the manager's own report: the page sends nothing back.
        QCOMPARE(s.sent(), QStringList{"O 00 03 0E 01 02"});
    }
};

// The moc include has to stay below, because the Q_OBJECT class is defined in this source file and
// not in a header.
QUOR_TEST_MAIN(TestMouseDpi)
#include "tst_mousedpi.moc"
