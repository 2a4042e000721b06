// The mouse page's looks: its fixed sizes, style-sheet numbers and fonts at
// several UI scale factors, the list of assignment kinds rebuilt on each
// scaling, the texts of every language, the picture's zoom from the page
// size and the place of the on-board tip.

#include "quortest.h"
#include "widgettest.h"

#include "mousepagetest.h"
#include "simmanager.h"
#include "simtest.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/languagesettings.h"
#include "core/quorbroadcast.h"
#include "manager/dmmanager.h"
#include "page/mouse/pagemouse.h"
#include "widget/item/featureitem.h"
#include "widget/picture/devicemouse.h"
#include "widget/picture/keybutton.h"

#include "simhid.h"
#include "simmodels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <memory>

using namespace SimHid;

namespace {

// QUOR_TEST_FIXTURES must expand to a string literal, because it is joined to the suffix at
// compile time, inside QStringLiteral.
const QString Fixtures = QStringLiteral(QUOR_TEST_FIXTURES "/mousepage");
const QString M6 = QStringLiteral("kestro-m6");

using QuorTest::useLanguage;

// Searches all descendants by object name and by type, so a widget that exists under the name but
// is not a T counts as missing too. A miss aborts the whole run through qFatal: QVERIFY expands to
// a bare return, which a function returning a pointer cannot hold. The result is therefore never
// null.
template<typename T = QWidget>
T *child(const QWidget &page, const char *name)
{
    T *w = page.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// Only labels and buttons may be passed. Whatever is not a QLabel is cast to QAbstractButton
// without a check, so a new entry in the key table has to name one of these two types.
QString textOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return static_cast<QAbstractButton *>(w)->text();
}

// Takes the record with this name from the fixture catalogue; if several share the name, the last
// one wins, as the loop runs to the end. The tests here plug the simulated mouse first and call
// this afterwards, so that openDevice() has something to open.
Device mouseRecord(const QString &name)
{
    Device d;
    for (const Device &c : Catalogue::readDevices(Fixtures + QStringLiteral("/mouse.tml"))) {
        if (c.name == name)
            d = c;
    }
    HidLink::openDevice(d);
    d.opened = true;
    return d;
}

} // namespace

// Qt Test calls the private slots by itself: initTestCase() once, then init() and cleanup() around
// every test, and for a test with a _data slot around every row of it. The tests share global
// state (scaleFactor, the language, the files below dataPath), which init() sets to known values.
// Each test then builds its own page, so none relies on another having run before it.
class TestMousePageLayout : public QObject
{
    Q_OBJECT

    QObject busOwner;

private slots:
    // Runs once for the whole class, whereas the manager state is made afresh by init() for each
    // test.
    void initTestCase() { QuorBroadcast::create(&busOwner); }

    // Puts the globals back before a page exists. A test that needs another scale sets it after
    // this and before it constructs its PageMouse.
    void init()
    {
        QuorTest::freshManagerState();
        scaleFactor = 1.0f;
        useLanguage(QStringLiteral("en"));
        // The folder is emptied before the copy, so the one fixture is all a page can find there,
        // whatever an earlier test left behind.
        QDir(dataPath + QStringLiteral("/bin/tml")).removeRecursively();
        QDir().mkpath(dataPath + QStringLiteral("/bin/tml"));
        // A failed check in init() makes Qt Test skip the test itself, so a missing fixture shows
        // up here and not as a puzzling layout failure later.
        QVERIFY(QuorTest::copyFile(Fixtures + QStringLiteral("/tml/kestro_m6.tml"),
                                   dataPath + QStringLiteral("/bin/tml/kestro_m6.tml")));
    }

    // Runs after a failed test as well. A failing QCOMPARE leaves the test at once, so the scale
    // is reset here and not at the end of scaledLooks().
    void cleanup()
    {
        scaleFactor = 1.0f;
        QuorTest::endManagerTest();
    }

    // The expected strings are worked out by hand from a base of 11px and 1px: at 1.25 they give
    // 13.75px and 1.25px, at 1.5 they give 16.5px and 1.5px.
    void scaledLooks_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("count");
        QTest::newRow("1.0") << 1.0f << "width:11px" << "border-left: 1px";
        QTest::newRow("1.25") << 1.25f << "width:13.75px" << "border-left: 1.25px";
        QTest::newRow("1.5") << 1.5f << "width:16.5px" << "border-left: 1.5px";
    }

    // Lengths are truncated; style-sheet numbers keep their fraction.
    void scaledLooks()
    {
        QFETCH(float, scale);
        QFETCH(QString, radio);
        QFETCH(QString, count);
        // Has to come before the page is constructed, since the test never calls setScale() and
        // checks the sizes the constructor gave.
        scaleFactor = scale;
        PageMouse page;
        // The cast cuts and does not round: 18 at 1.25 is 22.5 and becomes 22, and 141 at 1.25 is
        // 176.25 and becomes 176.
        auto t = [scale](float n) { return int(n * scale); };
        // A zero means that this dimension is not checked. Width is compared as both minimum and
        // maximum, height as maximum only. A failing QCOMPARE returns from the lambda alone, so
        // the test is marked failed but the widgets after it are still checked.
        auto fixed = [&](const char *name, float w, float h) {
            QWidget *widget = child(page, name);
            if (w > 0)
                QCOMPARE(widget->maximumWidth(), t(w));
            if (h > 0)
                QCOMPARE(widget->maximumHeight(), t(h));
            if (w > 0)
                QCOMPARE(widget->minimumWidth(), t(w));
        };
        fixed("leftLayout1", 360, 0);
        fixed("leftLayout3", 180, 0);
        fixed("btnKeySave", 0, 22);
        fixed("btnTool", 18, 18);
        fixed("editCount", 30, 16);
        fixed("rbLayout3", 356, 233);
        fixed("rbLayout1", 316, 141);
        fixed("btnKeyFn", 100, 22);
        fixed("btnOnboard", 53, 18);
        fixed("lightLayout1", 188, 208);
        fixed("sliderReportRate", 150, 14);
        fixed("labHz1", 18, 0);
        fixed("labJd2", 9, 0);
        fixed("itemImageLayout", 132, 54);
        QCOMPARE(child<QPushButton>(page, "btnOnboard")->iconSize(), QSize(t(26), t(12)));
        QCOMPARE(child<QPushButton>(page, "btnLight1")->iconSize(), QSize(t(36), t(44)));
        QCOMPARE(child(page, "rbLayout2")->contentsMargins(), QMargins(t(7), t(5), t(12), t(12)));
        QCOMPARE(page.findChild<QLayout *>("rbItemLayout9")->contentsMargins(), QMargins(t(18), t(18), t(14), t(10)));
        QCOMPARE(child(page, "itemRadioLayout3")->layout()->spacing(), t(10));

        // Goes over all radio buttons of the page and not a list of names, so a newly added one
        // has to follow the scaled indicator width too.
        for (QRadioButton *r : page.findChildren<QRadioButton *>())
            QVERIFY2(r->styleSheet().contains(radio), qPrintable(r->objectName()));
        QVERIFY(child(page, "editCount")->styleSheet().contains(count));
        // arg(double) writes no trailing zeros, so 11 at scale 1.0 gives "11" and at 1.25 gives
        // "13.75". The three scales are exact in binary, which keeps the float product free of
        // stray digits.
        QVERIFY(child(page, "lightPower")->styleSheet().contains(QStringLiteral("width:%1px").arg(double(11 * scale))));
        QVERIFY(child(page, "configBox")->styleSheet().contains(QStringLiteral("border-radius:%1px").arg(double(2 * scale))));
        QVERIFY(child(page, "cBoxMacro")->styleSheet().contains(QStringLiteral("min-height:%1px").arg(double(20 * scale))));
        // This border is expected to be 2px at all three scales; it does not follow the factor.
        QVERIFY(child(page, "btnEditLumera")->styleSheet().contains(QLatin1String("border:2px solid")));

        QCOMPARE(child(page, "labDeviceName")->font().pixelSize(), t(16));
        // Letter spacing is another value that stays the same at every scale, while the pixel size
        // of the same font is scaled and cut.
        QCOMPARE(child(page, "labDeviceName")->font().letterSpacing(), -1.0);
        QCOMPARE(child(page, "editKey")->font().pixelSize(), t(12));
        QCOMPARE(child(page, "labLd2")->font().pixelSize(), t(9));
        QCOMPARE(child(page, "labHz4")->font().pixelSize(), t(8));
        QCOMPARE(child(page, "labMouseTitle3")->font().pixelSize(), t(11));
        QCOMPARE(child(page, "cBoxConfig")->font().family(), QStringLiteral("Microsoft YaHei UI"));
    }

    // The names belong to the widgets around the sliders. findChild() looks at descendants only,
    // so the QSlider has to sit inside the named widget.
    void sliderRanges()
    {
        PageMouse page;
        struct Range {
            const char *name;
            int minimum, maximum;
        };
        for (const Range &r : {Range{"sliderBrightness", 0, 9}, Range{"sliderSpeed", 1, 3}, Range{"sliderWidth", 0, 4},
                               Range{"sliderReportRate", 0, 3}, Range{"sliderCorrection", 0, 3}}) {
            auto *s = child(page, r.name)->findChild<QSlider *>();
            QVERIFY(s);
            QCOMPARE(s->minimum(), r.minimum);
            QCOMPARE(s->maximum(), r.maximum);
        }
    }

    // Each scaling selects the first kind again and frees the rows and pop-up
    // views it replaces.
    void rescaleRebuildsTheKinds()
    {
        PageMouse page;
        auto *list = child<QListView>(page, "listViewZdy");
        // Row 4 is chosen first, so that finding row 0 current after the scaling proves a reset
        // and not just an untouched start.
        list->setCurrentIndex(list->model()->index(4, 0));
        // Objects given to deleteLater() live on until their deferred-delete event is delivered,
        // and no event loop runs here. Sending those events by hand first keeps replaced rows and
        // views out of the count.
        auto count = [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return std::make_pair(page.findChildren<FeatureItem *>().size(), page.findChildren<QListView *>().size());
        };
        const auto before = count();
        // Three rounds make a leak grow: a page that kept its eleven old rows on each call would
        // end up with 33 too many.
        for (int i = 0; i < 3; ++i)
            page.setScale();
        QCOMPARE(count(), before);
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(list->model()->rowCount(), 11);
        QCOMPARE(child<QLabel>(page, "labGnTitle")->text(), languageText(QStringLiteral("feature1")));
        auto *first = qobject_cast<FeatureItem *>(list->indexWidget(list->model()->index(0, 0)));
        QVERIFY(first);
        QCOMPARE(first->key, QStringLiteral("feature1"));
    }

    // Every text comes from its key in every language; the tick captions
    // stay as designed; no mouse is needed.
    void textsOfEveryLanguage()
    {
        // Pairs a widget name with its text key. The numbers do not always match: radioMouse2
        // takes mouse3 and radioMouse3 takes mouse2, and the last two checks of the test pin that
        // crossing with English words.
        const QList<QPair<const char *, const char *>> keys = {
            {"labGnItemTitle", "execution"}, {"radioMacro3", "macroPlay3"}, {"radioMedia7", "media7"},
            {"radioMouse1", "mouse1"},       {"radioMouse2", "mouse3"},     {"radioMouse3", "mouse2"},
            {"radioMouse11", "mouse11"},     {"btnKeySave", "button4"},     {"btnLightCancel", "button3"},
            {"labMouseTitle1", "performance"}, {"labReportRate", "pollingRate"}, {"labCorrection", "angleAdjust"},
            {"labMouseTitle2", "property2"}, {"labWinBtn", "property2_1"},  {"labMouseTitle3", "dpiSet"},
            {"labStyle", "lightMode6"},      {"labBrightness", "lightMode3"}, {"radioDirection1", "direction1"},
            {"radioDirection8", "direction8"}, {"radioStyle2", "mode2"},    {"radioColor1", "color1"},
            {"labLd1", "lightness1"},        {"labKd2", "width2"},          {"btnCenter", "setCenter"},
            {"btnLightErase", "button5"},    {"btnEditLumera", "editLumera"}, {"lightPower", "lightPower"},
            {"btnLightDefault", "normalMode"}, {"btnLightLumera", "lumeraMode"}, {"btnKeyDefault", "normalKey"},
            {"btnKeyFn", "fnComKey"},        {"btnLight1", "lightEdge"}};
        const QStringList ticks = {"125", "250", "500", "1000", "0", "5", "10", "20"};
        const char *tickNames[] = {"labHz1", "labHz2", "labHz3", "labHz4", "labJd1", "labJd2", "labJd3", "labJd4"};
        PageMouse page;
        // One page goes through all the languages, so setLanguage() has to replace texts already
        // set. English must stay last, because the checks after the loop expect the page to be in
        // English.
        for (const QString code : {"zh", "tc", "kr", "en"}) {
            useLanguage(code);
            page.setLanguage();
            for (const auto &k : keys) {
                const QString text = textOf(child(page, k.first));
                // Without this check an empty widget text would match an empty translation and
                // pass.
                QVERIFY2(!text.isEmpty(), k.second);
                QCOMPARE(text, languageText(QLatin1String(k.second)));
            }
            for (int i = 0; i < 8; ++i)
                QCOMPARE(child<QLabel>(page, tickNames[i])->text(), ticks.at(i));
        }
        QCOMPARE(child<QRadioButton>(page, "radioMouse2")->text(), QStringLiteral("Right Click"));
        QCOMPARE(child<QRadioButton>(page, "radioMouse3")->text(), QStringLiteral("Scroll Click"));
    }

    // A language change re-translates every zone list but rebuilds the
    // parameter column only through the visible one.
    void languageClicksTheVisibleZoneListOnly()
    {
        const DevicePtr sim = mouse(0x0261);
        plug(sim);
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6)});
        page.setCurrentDevice(M6);
        page.setCurrentTab(QStringLiteral("light"));
        // isVisible() is true only when the widget and all its ancestors are shown, so the page
        // must be on screen before the lists are asked.
        page.show();
        QList<QListView *> lists;
        // A QSignalSpy is a QObject and cannot be copied into a list, so each is held through a
        // shared pointer.
        QList<std::shared_ptr<QSignalSpy>> clicks;
        int shown = 0;
        for (const char *name : {"listView1", "listView2", "listView3"}) {
            auto *view = child<QListView>(page, name);
            QVERIFY(view->model());
            lists << view;
            clicks << std::make_shared<QSignalSpy>(view, &QListView::clicked);
            shown += view->isVisible() ? 1 : 0;
        }
        // With exactly one list visible, the checks below expect one click in total across the
        // three spies.
        QCOMPARE(shown, 1);
        useLanguage(QStringLiteral("zh"));
        page.setLanguage();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(clicks.at(i)->size(), lists.at(i)->isVisible() ? 1 : 0);
            // Looked at for hidden lists too: they get no click, yet their first row must already
            // carry the new text.
            auto *row = qobject_cast<FeatureItem *>(lists.at(i)->indexWidget(lists.at(i)->model()->index(0, 0)));
            QVERIFY(row);
            const QList<QLabel *> labels = row->findChildren<QLabel *>();
            QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                                [&](QLabel *l) { return l->text() == languageText(row->key); }));
        }
        page.hide();
    }

    void headerGivesWay_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<bool>("fullWidth");
        QTest::newRow("narrow") << 1280 << false;
        QTest::newRow("wide") << 1920 << true;
    }

    // A wide mouse on the lighting tab: the effect buttons stay left of the
    // profile box; with room to spare the header has its full width.
    void headerGivesWay()
    {
        QFETCH(int, pageWidth);
        const DevicePtr sim = mouse(0x0261);
        plug(sim);
        PageMouse page;
        Device wide = mouseRecord(M6);
        // Changed in the copy before the page receives it, so the page lays itself out for a 400
        // wide picture from the start.
        wide.width = 400;
        page.setDeviceList(QList<Device>{wide});
        page.setCurrentDevice(M6);
        page.setCurrentTab(QStringLiteral("light"));
        page.resize(pageWidth, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Exposure alone may leave layout requests in the queue; the positions are read only after
        // these are handled.
        QCoreApplication::processEvents();
        const QWidget *lumera = child(page, "btnLightLumera");
        const QWidget *box = child(page, "rtBoxLayout");
        // Both edges are mapped to the page so that they can be compared whatever the parents are.
        // The point at x = width() is the first pixel past the button, so being equal to the box's
        // left edge means touching without overlap.
        const int buttonsEnd = lumera->mapTo(&page, QPoint(lumera->width(), 0)).x();
        QVERIFY2(buttonsEnd <= box->mapTo(&page, QPoint(0, 0)).x(), qPrintable(QString::number(buttonsEnd)));
        // QTEST compares with the fullWidth column of the row: at 1280 the header must differ from
        // 840, at 1920 it must be exactly 840.
        QTEST(child(page, "rtLayout2")->width() == 840, "fullWidth");
    }

    void languageRebuildsTheOptionColumn_data()
    {
        // Rows count from 0 and text keys from 1, so row 4 is the kind with key feature5.
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("options");   // what the row shows of the option column
        QTest::addColumn<bool>("lighting");         // the column hidden behind the lighting tab
        QTest::newRow("macro") << 1 << QStringList{"cBoxMacro", "itemTitleLayout2", "itemRadioLayout1"} << false;
        QTest::newRow("media") << 4 << QStringList{"itemRadioLayout2"} << false;
        QTest::newRow("launch") << 7 << QStringList{"editKey", "btnTool"} << false;
        QTest::newRow("media, column hidden") << 4 << QStringList{"itemRadioLayout2"} << true;
    }

    // A language change keeps the chosen kind, re-translates every row in
    // place and shows that kind's options again, in the new language, with
    // no widget added or left behind.
    void languageRebuildsTheOptionColumn()
    {
        QFETCH(int, row);
        QFETCH(QStringList, options);
        QFETCH(bool, lighting);
        QuorTest::writeMouseButtons();
        const DevicePtr sim = mouse(0x0261);
        plug(sim);
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6)});
        page.setCurrentDevice(M6);
        page.show();
        // Clicking a button of the picture is what opens the key panel. The index 1 needs at least
        // two buttons in the list.
        child<DeviceMouse>(page, "device")->buttonList().at(1)->click();
        QVERIFY(child(page, "leftLayout1")->isVisible());
        auto *list = child<QListView>(page, "listViewZdy");
        // The signal is emitted by hand, because setting the current index in code does not emit
        // clicked().
        emit list->clicked(list->model()->index(row, 0));
        // The tab changes after the kind was chosen, so the option column is filled first and
        // hidden afterwards.
        if (lighting)
            page.setCurrentTab(QStringLiteral("light"));
        auto widgets = [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page.findChildren<QWidget *>().size();
        };
        // Taken after the kind's options are on show, so the later comparison measures the
        // language change alone.
        const int before = widgets();
        const QString english = languageText(QStringLiteral("feature%1").arg(row + 1));

        useLanguage(QStringLiteral("zh"));
        page.setLanguage();
        QCOMPARE(widgets(), before);
        QCOMPARE(list->currentIndex().row(), row);
        const QString title = child<QLabel>(page, "labGnTitle")->text();
        // Guards the next check: if the language had not changed, both sides there could be the
        // same English text.
        QVERIFY(title != english);
        QCOMPARE(title, languageText(QStringLiteral("feature%1").arg(row + 1)));
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            auto *item = qobject_cast<FeatureItem *>(list->indexWidget(list->model()->index(r, 0)));
            QVERIFY(item);
            QCOMPARE(item->index, r);
            QCOMPARE(item->key, QStringLiteral("feature%1").arg(r + 1));
            const QList<QLabel *> labels = item->findChildren<QLabel *>();
            QVERIFY2(std::any_of(labels.cbegin(), labels.cend(),
                                 [&](QLabel *l) { return l->text() == languageText(item->key); }),
                     qPrintable(item->key));
        }
        // The check passes when exactly one of "hidden" and "listed in options" holds. For the
        // media row itemRadioLayout2 must not be hidden and editKey must be. isHidden() tells a
        // widget's own state and not that of its parents, so this works behind the lighting tab as
        // well.
        for (const char *name : {"editKey", "btnTool", "cBoxMacro", "cBoxConfig", "itemTitleLayout2", "itemRadioLayout1",
                                 "itemRadioLayout2", "itemRadioLayout3", "textEdit"})
            QVERIFY2(child(page, name)->isHidden() != options.contains(QLatin1String(name)), name);
        QCOMPARE(child<QRadioButton>(page, "radioMedia1")->text(), languageText(QStringLiteral("media1")));
        QCOMPARE(child<QLabel>(page, "labGnItemTitle")->text(), languageText(QStringLiteral("execution")));
        page.hide();
    }

    // zoom is the smaller of the two ratios; the picture takes the layout
    // plus 440 x 30 in CUSTOMIZE and 240 less in LIGHTING.
    void pictureZoom()
    {
        const DevicePtr sim = mouse(0x0261);
        plug(sim);
        PageMouse page;
        page.setDeviceList(QList<Device>{mouseRecord(M6)});
        page.setCurrentDevice(M6);
        QVERIFY(page.current());
        // Read from the page's manager once the mouse is selected, so the expected sizes follow
        // the device the page really uses.
        const int w = page.current()->device.width;
        const int h = page.current()->device.height;
        auto *picture = child(page, "device");

        // Where the picture fits the room the panels leave, the page's zoom.
        page.setFixedSize(2560, 1700);
        page.show();
        QCOMPARE(page.currentTab(), QStringLiteral("zdy"));
        // The expected zoom is 2 on both axes: a layout 300 wide would need a picture of (300 +
        // 440) * 2 = 1480.
        QCOMPARE(picture->size(), QSize((w + 440) * 2, (h + 30) * 2));
        // Where it does not, smaller: it stays above the DPI, performance and
        // properties panels.
        page.setFixedSize(1280, 564);
        QCoreApplication::processEvents();
        // A height below h + 30 means a zoom under 1, so the panels and not the page size set the
        // limit.
        QVERIFY(picture->height() < h + 30);
        QWidget *panels = child(page, "rightBottomLayout");
        QVERIFY(picture->mapTo(&page, QPoint(0, picture->height())).y() <= panels->mapTo(&page, QPoint(0, 0)).y());

        page.setCurrentTab(QStringLiteral("light"));
        page.setFixedSize(1280, 564);
        QCoreApplication::processEvents();
        // Without the panels below, the room is the page less its header.
        QVERIFY(picture->width() <= w + 200 && picture->height() <= h + 30);
        const int room = 564 - child(page, "rightTopLayout")->height();
        QVERIFY(picture->height() <= room && picture->height() >= room - 1);   // cut to whole pixels
        page.setFixedSize(2560, 1700);
        QCoreApplication::processEvents();
        QCOMPARE(picture->size(), QSize((w + 200) * 2, (h + 30) * 2));
        page.hide();
    }
};

QUOR_TEST_MAIN(TestMousePageLayout)
#include "tst_mousepagelayout.moc"
