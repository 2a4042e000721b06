// The keyboard page's scale and texts: every design length times the scale
// factor (truncated, or as decimal text inside style sheets), the function list
// rebuilt without leftovers, and every text from the current language file.

#include "quortest.h"

#include "devicepagetest.h"
#include "simmanager.h"
#include "simtest.h"
#include "widgettest.h"

#include "core/global.h"
#include "core/languagesettings.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "manager/dkmanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "widget/item/featureitem.h"

#include "simhid.h"
#include "simmodels.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>

using namespace SimHid;
using QuorTest::part;
using QuorTest::textOf;

namespace {

// Callers change the returned copy (zones, width, hasFn) before they write the profiles and hand
// it to a page, so each test shapes its own keyboard.
Device pluggedKeyboard(const DevicePtr &sim, int model)
{
    return QuorTest::titledDevice(sim, DeviceType::Keyboard, model, 800, 300);
}

// Profiles P1 and P2, the first current.
bool writeProfiles(const Device &d)
{
    return QuorTest::writeNumberedProfiles(d, 2, 1);
}

// Flattens margins into the order of the listMargins column, so that one comparison covers four
// sides.
QList<int> sides(const QMargins &m)
{
    return {m.left(), m.top(), m.right(), m.bottom()};
}

// Object and language key of the fixed texts.
const QList<QPair<const char *, const char *>> FixedTexts = {
    {"labGnItemTitle", "execution"}, {"radioMacro1", "macroPlay1"},   {"radioMacro4", "macroPlay4"},
    {"radioMedia1", "media1"},       {"radioMedia7", "media7"},       {"radioMouse1", "mouse1"},
    {"radioMouse5", "mouse5"},       {"btnKeySave", "button4"},       {"btnKeyCancel", "button3"},
    {"labWinLock", "winLock"},       {"wlCheckBox1", "winLock1"},     {"wlCheckBox4", "winLock4"},
    {"labWindows", "property1"},     {"labWinBtn", "property1_1"},    {"labDirection", "lightMode1"},
    {"labWidth", "lightMode5"},      {"radioDirection1", "direction1"}, {"radioDirection8", "direction8"},
    {"radioColor1", "color1"},       {"radioColor2", "color2"},       {"labLd1", "lightness1"},
    {"labSd2", "speed2"},            {"labKd2", "width2"},            {"btnCenter", "setCenter"},
    {"btnLightSave", "button4"},     {"btnLightCancel", "button3"},   {"btnLightErase", "button5"},
    {"btnEditLumera", "editLumera"}, {"lightPower", "lightPower"},    {"btnLightDefault", "normalMode"},
    {"btnLightLumera", "lumeraMode"}, {"btnKeyDefault", "normalKey"}, {"btnKeyFn", "fnComKey"}};

} // namespace

// The tests share process-wide state: the scale factor, the loaded language file and the manager's
// state. init() and cleanup() put these back around every test function and data row, so no test
// may rely on what another left behind.
class TestKeyboardScale : public QObject
{
    Q_OBJECT

    QObject busOwner;

    // A model-10 keyboard with two zones and two profiles shown on the lighting tab of `page`.
    bool showLighting(PageKeyboard &page, const DevicePtr &sim)
    {
        Device d = pluggedKeyboard(sim, 10);
        // The first zone list needs at least three entries, because languageReclicksCurrentRows()
        // selects its row 2.
        d.list1 = {0, 1, 2};
        d.list2 = {1, 3};
        // The profiles are on disk before the page gets the device. If writing fails, the page
        // stays untouched and the caller's QVERIFY stops the test.
        if (!writeProfiles(d))
            return false;
        QList<Device> devices{d};
        // The list goes in first, since the next call picks the device from it by name. The tab is
        // chosen last, with a current keyboard in place.
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        page.setCurrentTab(QStringLiteral("light"));
        return true;
    }

private slots:
    void initTestCase()
    {
        // busOwner is a member of the test object, so it outlives every page that a test function
        // creates on its stack.
        QuorBroadcast::create(&busOwner);
        KeyDeviceManager::readerTimeoutMs = 50;
    }

    void init()
    {
        QuorTest::freshManagerState();
        // Several tests switch to another language file, so each one starts again from English.
        QuorTest::useLanguageFile(QStringLiteral(":/language/language_en.ini"));
    }

    void cleanup()
    {
        // Runs even when a check has failed and left the test function early, so a scale of 1.5
        // can't leak into the next test.
        scaleFactor = 1.0f;
        QuorTest::endManagerTest();
    }

    // Row 1.0 lists the plain design lengths; the others tell truncation from rounding. At 1.25,
    // 27 gives 33.75 and must become 33, and 7 gives 8.75 and must become 8. Position and size are
    // truncated separately: the second tab's 91 and 90 become 113 and 112. Both factors are exact
    // in binary, so no product falls just below its true value.
    void scaledValues_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<int>("width360");
        QTest::addColumn<int>("height27");
        QTest::addColumn<QString>("sheet11");
        QTest::addColumn<QList<int>>("listMargins");   // left, top, right, bottom
        QTest::addColumn<QSize>("winLockBox");
        QTest::addColumn<QRect>("secondTab");
        QTest::addColumn<int>("font11");
        QTest::addColumn<int>("font16");
        QTest::addColumn<int>("spacing7");

        QTest::newRow("1.0") << 1.0f << 360 << 27 << "11" << QList<int>{32, 26, 0, 26} << QSize(316, 134)
                             << QRect(91, 0, 90, 27) << 11 << 16 << 7;
        QTest::newRow("1.25") << 1.25f << 450 << 33 << "13.75" << QList<int>{40, 32, 0, 32} << QSize(395, 167)
                              << QRect(113, 0, 112, 33) << 13 << 20 << 8;
        QTest::newRow("1.5") << 1.5f << 540 << 40 << "16.5" << QList<int>{48, 39, 0, 39} << QSize(474, 201)
                             << QRect(136, 0, 135, 40) << 16 << 24 << 10;
    }

    void scaledValues()
    {
        QFETCH(float, scale);
        // Has to come before the page is constructed: the constructor does the scaling and
        // setScale() isn't called here, so a later assignment would leave the lengths at factor
        // 1.0.
        scaleFactor = scale;
        PageKeyboard page;   // scales itself once

        QTEST(part<QWidget>(&page, "leftLayout1")->minimumWidth(), "width360");
        QTEST(part<QWidget>(&page, "leftLayout2")->maximumWidth(), "width360");
        QTEST(part<QWidget>(&page, "listBtnLayout")->maximumHeight(), "height27");
        QTEST(sides(part<QLayout>(&page, "listLayout1")->contentsMargins()), "listMargins");
        QTEST(part<QWidget>(&page, "rbLayout1")->maximumSize(), "winLockBox");
        QTEST(part<QWidget>(&page, "btnLight2")->geometry(), "secondTab");
        QTEST(part<QWidget>(&page, "cBoxMacro")->font().pixelSize(), "font11");
        QTEST(part<QWidget>(&page, "radioDirection3")->font().pixelSize(), "font11");
        QTEST(part<QWidget>(&page, "labDeviceName")->font().pixelSize(), "font16");
        // Letter spacing and family are compared with constants, not with a column, because they
        // stay the same at every scale.
        QCOMPARE(part<QWidget>(&page, "labDeviceName")->font().letterSpacing(), -1.0);
        QCOMPARE(part<QWidget>(&page, "labDeviceName")->font().family(), QStringLiteral("Microsoft YaHei UI"));
        QTEST(part<QLayout>(&page, "itemLayout1_1")->spacing(), "spacing7");
        QCOMPARE(part<QWidget>(&page, "itemRadioLayout4")->layout()->spacing(), scaled(10));
        QCOMPARE(sides(part<QWidget>(&page, "itemRadioLayout4")->contentsMargins()), sides(scaledMargins(0, 3, 0, 12)));

        QFETCH(QString, sheet11);
        // A single arg() call fills both %1 places. At 1.25 this gives
        // "width:13.75px;height:13.75px;", while the pixel font made from the same 11 is 13: style
        // sheets keep the fraction that integer sizes drop.
        const QString indicator = QStringLiteral("width:%1px;height:%1px;").arg(sheet11);
        QVERIFY(part<QWidget>(&page, "radioMacro1")->styleSheet().contains(indicator));
        QVERIFY(part<QWidget>(&page, "radioColor2")->styleSheet().contains(indicator));
        QVERIFY(part<QWidget>(&page, "wlCheckBox3")->styleSheet().contains(indicator));
        // The drop-downs' views are replaced with the scaled ones.
        const auto *view = qobject_cast<QListView *>(part<QComboBox>(&page, "configBox")->view());
        // The cast gives null if the drop-down's view is of another class, and the checks below
        // would then dereference it.
        QVERIFY(view);
        QVERIFY(view->styleSheet().contains(QStringLiteral("background-color:rgb(15,15,15)")));
        QCOMPARE(view->font().pixelSize(), scaled(11));
    }

    // The row over the picture (name, Normal Key / Fn or the effect kinds)
    // spans the keyboard's width where the page has the room, and never
    // reaches into the profile column, on either tab and at any scale.
    void buttonRowBesideProfileColumn_data()
    {
        // With room, the row must be exactly as wide as the scaled keyboard: 940 at 1.5 gives
        // 1410. In a window 1280 wide, a keyboard of 1188 leaves only 92 for everything beside it,
        // so those rows check just that nothing overlaps.
        QTest::addColumn<float>("scale");
        QTest::addColumn<int>("keyboardWidth");
        QTest::addColumn<bool>("room");   // for the whole width beside the columns
        QTest::newRow("1.0, 940 wide") << 1.0f << 940 << true;
        QTest::newRow("1.0, 1188 wide") << 1.0f << 1188 << false;
        QTest::newRow("1.5, 940 wide") << 1.5f << 940 << true;
        QTest::newRow("1.5, 1188 wide") << 1.5f << 1188 << false;
    }

    void buttonRowBesideProfileColumn()
    {
        QFETCH(float, scale);
        QFETCH(int, keyboardWidth);
        QFETCH(bool, room);
        scaleFactor = scale;
        const DevicePtr sim = keyboard(0x0140);
        Device d = pluggedKeyboard(sim, 10);
        // Replaces the helper's default width, and must do so before the page receives its copy of
        // the device list.
        d.width = keyboardWidth;
        d.hasFn = true;
        QVERIFY(writeProfiles(d));
        QList<Device> devices{d};
        // The page as the window of the smallest size holds it: no wider than that.
        QWidget window;
        // The window grows with the factor, so the proportions between keyboard and page are the
        // same at 1.0 and 1.5.
        window.setFixedSize(scaledSize(1280, 560));
        // Declared after the window and therefore destroyed before it. In the opposite order the
        // window would try to delete a child that lives on the stack.
        PageKeyboard page(&window);
        // The window has no layout, so the page must be given its size by hand.
        page.setGeometry(window.rect());
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        // isVisible() below is true only if all parents are shown too.
        window.show();

        for (const char *tab : {"zdy", "light"}) {
            page.setCurrentTab(QLatin1String(tab));
            // Switching tabs leaves layout work pending. Without activating the layout and
            // processing the events, the rectangles could still be those of the previous tab.
            page.layout()->activate();
            QCoreApplication::processEvents();
            const auto rectOf = [&page](const char *name) {
                const QWidget *w = part<QWidget>(&page, name);
                // The compared widgets may have different parents, so their positions are mapped
                // to the page as a common origin.
                return QRect(w->mapTo(&page, QPoint(0, 0)), w->size());
            };
            const QRect row = rectOf("rtLayout2");
            const QRect profiles = rectOf("rtBoxLayout");
            const char *lastButton = QByteArray(tab) == "zdy" ? "btnKeyFn" : "btnLightLumera";
            QVERIFY2(part<QWidget>(&page, lastButton)->isVisible(), tab);
            // QRect::right() is the last column inside the rectangle (left + width - 1), so a
            // strict comparison lets two neighbours touch but not share a pixel.
            QVERIFY2(rectOf(lastButton).right() < profiles.left(), tab);
            QVERIFY2(row.right() < profiles.left(), tab);
            QVERIFY2(row.left() >= rectOf("rtLayout1").right(), tab);
            // On the lighting tab its panel takes room from the row.
            if (room && QByteArray(tab) == "zdy")
                QCOMPARE(row.width(), int(keyboardWidth * scale));
        }
    }

    // Each call rebuilds the function list from scratch; nothing piles up.
    void repeatedScaleKeepsOneRowPerFunction()
    {
        const DevicePtr sim = keyboard(0x0140);
        Device d = pluggedKeyboard(sim, 3);
        QVERIFY(writeProfiles(d));
        QList<Device> devices{d};
        PageKeyboard page;
        page.setDeviceList(devices);
        page.setCurrentDevice(d.name);
        page.setCurrentTab(QStringLiteral("light"));
        auto *list = part<QListView>(&page, "listViewZdy");

        page.setScale();
        page.setScale();
        // The constructor has already scaled once, so rows that were appended and not replaced
        // would give more than 11 here.
        QCOMPARE(list->model()->rowCount(), 11);
        for (int r = 0; r < 11; ++r) {
            // Row widgets belong to the view, not to the model, so a rebuild has to set them
            // again; a row without one gives null here.
            const auto *item = qobject_cast<FeatureItem *>(list->indexWidget(list->model()->index(r, 0)));
            QVERIFY(item);
            QCOMPARE(item->key, QStringLiteral("feature%1").arg(r + 1));
        }
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(part<QLabel>(&page, "labGnTitle")->text(), languageText("feature1"));
        QCOMPARE(page.currentTab(), QStringLiteral("light"));

        Lumera lumera;
        lumera.modes = {LumeraMode{1, "a", {}}, LumeraMode{2, "b", {}}};
        // Called once before counting, so that the objects it creates are part of the baseline.
        page.setLumera(lumera);
        // Objects released with deleteLater() remain children until this event is delivered.
        // Flushing it before both counts keeps them out of the comparison.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int children = page.findChildren<QObject *>().size();
        // A single object left behind per round would show as a difference of 100.
        for (int i = 0; i < 100; ++i) {
            page.setScale();
            page.setLumera(lumera);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(page.findChildren<QObject *>().size(), children);
    }

    void languageTexts_data()
    {
        QuorTest::addLanguageFileRows();
    }

    void languageTexts()
    {
        QFETCH(QString, file);
        const DevicePtr sim = keyboard(0x0140);
        PageKeyboard page;
        QVERIFY(showLighting(page, sim));
        // Read before the language changes, to show afterwards that setLanguage() leaves this text
        // alone.
        const QString linkText = part<QAbstractButton>(&page, "checkBox")->text();

        QuorTest::useLanguageFile(file);
        page.setLanguage();

        for (const auto &[object, key] : FixedTexts) {
            const QString expected = languageText(QLatin1String(key));
            // Guards the next comparison: a key missing from the file would give an empty text,
            // which an empty widget would match. Texts may be empty only in a row without a file
            // name.
            QCOMPARE(expected.isEmpty(), file.isEmpty());
            QCOMPARE(textOf(&page, object), expected);
        }
        // Kept out of FixedTexts because these three depend on a current keyboard;
        // withoutKeyboard() covers the other case.
        QCOMPARE(textOf(&page, "btnLight1"), languageText("keyArea"));
        QCOMPARE(textOf(&page, "btnLight2"), languageText("sideLight"));
        QCOMPARE(textOf(&page, "btnLight3"), languageText("lightEdge"));
        // A literal form text stays whatever the language.
        QCOMPARE(part<QAbstractButton>(&page, "checkBox")->text(), linkText);
        QCOMPARE(linkText, QString::fromUtf8("和按键区域联动"));
    }

    // The current function row and the zone lists' current rows run their click handler once.
    void languageReclicksCurrentRows()
    {
        const DevicePtr sim = keyboard(0x0140);
        PageKeyboard page;
        QVERIFY(showLighting(page, sim));
        auto *functions = part<QListView>(&page, "listViewZdy");
        auto *zone1 = part<QListView>(&page, "listView1");
        auto *zone2 = part<QListView>(&page, "listView2");
        // Row 2 and not 0, so that a click on the first row by default would be noticed. It is set
        // before the spies exist, which therefore record only what setLanguage() causes.
        zone1->setCurrentIndex(zone1->model()->index(2, 0));
        QSignalSpy functionClicks(functions, &QListView::clicked);
        QSignalSpy zone1Clicks(zone1, &QListView::clicked);
        QSignalSpy zone2Clicks(zone2, &QListView::clicked);

        QuorTest::useLanguageFile(QStringLiteral(":/language/language_zh.ini"));
        page.setLanguage();

        QCOMPARE(functionClicks.size(), 1);
        // The signal's first argument is the clicked index; the function list must repeat its
        // current row, here the first.
        QCOMPARE(functionClicks.first().first().toModelIndex().row(), 0);
        QCOMPARE(zone1Clicks.size(), 1);
        QCOMPARE(zone1Clicks.first().first().toModelIndex().row(), 2);
        // With no current row in the second zone there is nothing to click again, so zero clicks
        // is right then.
        QCOMPARE(zone2Clicks.size(), zone2->currentIndex().isValid() ? 1 : 0);
    }

    // Without a keyboard: no reload, the zone tabs keep their form texts.
    void withoutKeyboard()
    {
        PageKeyboard page;
        const QString tab1 = textOf(&page, "btnLight1");
        // Has to get through without a device; no list was ever given to this page.
        page.setScale();
        QuorTest::useLanguageFile(QStringLiteral(":/language/language_zh.ini"));
        page.setLanguage();
        QCOMPARE(textOf(&page, "btnLight1"), tab1);
        // The fixed texts still follow the language without a keyboard. The check after it rules
        // out a match of two empty strings.
        QCOMPARE(textOf(&page, "btnKeySave"), languageText("button4"));
        QVERIFY(!textOf(&page, "btnKeySave").isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// below.
QUOR_TEST_MAIN(TestKeyboardScale)
#include "tst_keyboardscale.moc"
