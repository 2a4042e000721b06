// The headset page's scale and texts: the design lengths times the scale
// factor (truncated, or as decimal text inside style sheets), the lists and
// boxes rebuilt without leftovers, the literal texts kept in every language.

#include "quortest.h"

#include "devicepagetest.h"
#include "simmanager.h"
#include "simtest.h"
#include "widgettest.h"

#include "core/global.h"
#include "core/languagesettings.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "manager/dhmanager.h"
#include "page/handset/pagehandset.h"
#include "widget/item/featureitem.h"
#include "widget/mvslider.h"

#include "simhid.h"
#include "simmodels.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>

using namespace SimHid;
using QuorTest::part;
using QuorTest::textOf;

namespace {

// Returns the entries in box order, so that one comparison covers texts, order, duplicates and
// leftovers; an empty box gives an empty list.
QStringList boxItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Caption, range as "min-max" of an audio slider.
QString sliderLooks(const QWidget *page, const char *name)
{
    // The label and the bar are looked up inside this slider, not on the page, because every audio
    // slider has parts with these same two names.
    const auto *slider = part<MvSlider>(page, name);
    const auto *bar = part<QSlider>(slider, "vSlider");
    // A label "低音" over a bar from 0 to 12 comes out as "低音 0-12", the form the expected texts are
    // written in.
    return QStringLiteral("%1 %2-%3").arg(part<QLabel>(slider, "label")->text()).arg(bar->minimum()).arg(bar->maximum());
}

// Object and language key of the translated texts.
const QList<QPair<const char *, const char *>> Texts = {
    {"labDirection", "lightMode1"},  {"labColor", "lightMode2"},      {"labBrightness", "lightMode3"},
    {"labSpeed", "lightMode4"},      {"labWidth", "lightMode5"},      {"radioDirection1", "direction1"},
    {"radioDirection8", "direction8"}, {"radioColor1", "color1"},     {"radioColor2", "color2"},
    {"labLd1", "lightness1"},        {"labSd2", "speed2"},            {"labKd2", "width2"},
    {"btnCenter", "setCenter"},      {"btnLightSave", "button4"},     {"btnLightCancel", "button3"},
    {"btnLightErase", "button5"},    {"btnEditLumera", "editLumera"}, {"btnDataSave", "button4"},
    {"btnDataCancel", "button3"},    {"lightPower", "lightPower"},    {"btnLightDefault", "normalMode"},
    {"btnLightLumera", "lumeraMode"}};

// The texts no language replaces.
const QStringList Literals = {"DPS", "V3D", QString::fromUtf8("场景"),
                              QString::fromUtf8("灵敏度 0-10"), QString::fromUtf8("低音 0-12")};

// The order here has to match Literals, since the two lists are compared entry by entry.
QStringList literals(const QWidget *page)
{
    return {textOf(page, "dpsPower"), textOf(page, "v3dPower"), textOf(page, "labScene"),
            sliderLooks(page, "mvSlider1"), sliderLooks(page, "mvSlider5")};
}

} // namespace

// The tests change global state, namely the scale factor and the language, and build their pages
// on the stack. init and cleanup run around every data row, so each row starts from the same state
// whatever ran before it.
class TestHandsetScale : public QObject
{
    Q_OBJECT

    QObject busOwner;

    // A model-11 headset with two profiles shown on `page`.
    DHManager *showHeadset(PageHandset &page, const DevicePtr &sim)
    {
        Device d = QuorTest::titledDevice(sim, DeviceType::Handset, 11, 300, 200);
        // Set before the profiles are written and the device is handed to the page, so both work
        // with the same index.
        d.index = 1;
        // QVERIFY leaves a function with a plain return, which does not compile where a value has
        // to be returned, so a failed write aborts the run instead.
        if (!QuorTest::writeNumberedProfiles(d, 2, 1, 0, 2))
            qFatal("profile not written");
        QList<Device> devices{d};
        page.setDeviceList(devices);
        // The page has its managers only after setDeviceList, and with one device in the list the
        // first manager is that device's.
        DHManager *manager = page.managers().first();
        // Filled before the device becomes current, so the effect list gets three rows with mode 2
        // in row 2; later tests count on both numbers.
        manager->device.list1 = {17, 0, 2};
        page.setCurrentDevice(d.name);
        return manager;
    }

private slots:
    void initTestCase()
    {
        // busOwner is a member so that the object handed over here lives through all the tests.
        QuorBroadcast::create(&busOwner);
        // The window names the modes before any page lists them.
        QuorTest::nameLightModes();
    }

    void init()
    {
        QuorTest::freshManagerState();
        // Texts start out in English, so a test that loads another language has something to
        // replace.
        QuorTest::useLanguageFile(QStringLiteral(":/language/language_en.ini"));
    }

    void cleanup()
    {
        // Runs after a failed test too, so a scale or language left by one row cannot spoil the
        // next.
        QuorTest::resetScaleAndLanguage();
        QuorTest::endManagerTest();
    }

    void scaledValues_data()
    {
        // All three factors are exact in binary, so products such as 11 * 1.25 = 13.75 turn into
        // text without rounding noise.
        QTest::addColumn<float>("scale");
        QTest::addColumn<QSize>("slider");
        QTest::addColumn<int>("width360");
        QTest::addColumn<QString>("sheet11");
        QTest::addColumn<int>("font11");
        QTest::addColumn<int>("font16");
        QTest::addColumn<QList<int>>("panelMargins");

        QTest::newRow("1.0") << 1.0f << QSize(110, 148) << 360 << "11" << 11 << 16 << QList<int>{32, 26, 0, 26};
        // Shows the two ways of scaling side by side: 110 * 1.25 = 137.5 is cut to 137 and 26 *
        // 1.25 = 32.5 to 32, while 11 * 1.25 stays "13.75" in a style sheet but becomes 13 as a
        // font size.
        QTest::newRow("1.25") << 1.25f << QSize(137, 185) << 450 << "13.75" << 13 << 20
                              << QList<int>{40, 32, 0, 32};
        QTest::newRow("1.5") << 1.5f << QSize(165, 222) << 540 << "16.5" << 16 << 24 << QList<int>{48, 39, 0, 39};
    }

    // Without a headset: the design values times the factor, the boxes
    // filled, the effect list's first row chosen, the audio buttons off.
    void scaledValues()
    {
        QFETCH(float, scale);
        // Has to come before the page is built: the constructor does the scaling, and this test
        // never calls setScale itself.
        scaleFactor = scale;
        PageHandset page;   // scales itself once

        // The maximum of one slider and the minimum of another are held against the same size,
        // which samples both bounds of a fixed size.
        QTEST(part<QWidget>(&page, "mvSlider1")->maximumSize(), "slider");
        QTEST(part<QWidget>(&page, "mvSlider5")->minimumSize(), "slider");
        QTEST(part<QWidget>(&page, "leftLayout1")->maximumWidth(), "width360");
        QTEST(part<QWidget>(&page, "leftLayout2")->minimumWidth(), "width360");
        const QMargins m = part<QWidget>(&page, "leftLayout1")->contentsMargins();
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. The order is left, top, right, bottom, as in the data column.
        QTEST((QList<int>{m.left(), m.top(), m.right(), m.bottom()}), "panelMargins");
        // Here scaled() works out the expected value, so these lines check the design length; the
        // truncation itself is pinned by the written-out numbers of the columns.
        QCOMPARE(part<QLayout>(&page, "mvsBtnLayout")->spacing(), scaled(10));
        QCOMPARE(part<QWidget>(&page, "itemLayout2_1")->layout()->spacing(), scaled(7));
        // pixelSize() is -1 for a font sized in points, so this also checks that the size was set
        // in pixels.
        QTEST(part<QWidget>(&page, "btnLightSave")->font().pixelSize(), "font11");
        QTEST(part<QWidget>(&page, "v3dBox")->font().pixelSize(), "font11");
        QTEST(part<QWidget>(&page, "lightPower")->font().pixelSize(), "font11");
        QTEST(part<QWidget>(&page, "labDeviceName")->font().pixelSize(), "font16");
        // The same for every factor: the letter spacing does not scale.
        QCOMPARE(part<QWidget>(&page, "labDeviceName")->font().letterSpacing(), -1.0);
        QCOMPARE(part<QWidget>(&page, "labLd1")->font().pixelSize(), scaled(9));

        QFETCH(QString, sheet11);
        // One arg() call fills both places, giving "width:13.75px;height:13.75px;" at 1.25.
        const QString indicator = QStringLiteral("width:%1px;height:%1px;").arg(sheet11);
        QVERIFY(part<QWidget>(&page, "radioDirection7")->styleSheet().contains(indicator));
        QVERIFY(part<QWidget>(&page, "v3dPower")->styleSheet().contains(QStringLiteral("width:%1px;").arg(sheet11)));
        QVERIFY(part<QWidget>(&page, "dpsPower")->styleSheet().contains(QStringLiteral("height:%1px;").arg(sheet11)));

        // The audio boxes: their own frame, dim while disabled, and the scaled pop-up list.
        auto *v3dBox = part<QComboBox>(&page, "v3dBox");
        QVERIFY(v3dBox->styleSheet().contains(QLatin1String("QComboBox:disabled{border-image:url(:/image/def_border3.png)")));
        QVERIFY(!v3dBox->styleSheet().contains(QLatin1String("QComboBox:hover")));
        // The padding keeps its fraction: 6 * 1.25 gives "7.5", and a factor of 1.0 gives "6"
        // without decimals.
        QVERIFY(v3dBox->view()->styleSheet().contains(QStringLiteral("padding-left:%1px").arg(QString::number(6 * scale))));
        // Matching the style sheet's text does not show that the image exists; a pixmap of a
        // missing resource is null.
        QVERIFY(!QPixmap(QStringLiteral(":/image/def_border3.png")).isNull());
        QCOMPARE(boxItems(v3dBox), (QStringList{"Wide Normal", "Wide Expanded", "Middle Clarity",
                                                "Middle Clarity Expanded", "Mono", "Stereo Enhance",
                                                "Stereo Enhance Max"}));
        QCOMPARE(v3dBox->currentText(), QStringLiteral("Wide Normal"));
        QCOMPARE(part<QComboBox>(&page, "sceneBox")->currentText(), QString::fromUtf8("电影模式"));
        QVERIFY(!part<QWidget>(&page, "btnDataSave")->isEnabled());
        QVERIFY(!part<QWidget>(&page, "btnDataCancel")->isEnabled());
        QVERIFY(part<QWidget>(&page, "battery")->isHidden());

        // Sliders 1 and 5 are compared through Literals in languageTexts, so two others are taken
        // here.
        QCOMPARE(sliderLooks(&page, "mvSlider2"), QString::fromUtf8("脚步声 0-10"));
        QCOMPARE(sliderLooks(&page, "mvSlider4"), QString::fromUtf8("高音 0-12"));
        for (const char *icon : {"hs_lmd", "hs_jbs", "hs_rs", "hs_gy", "hs_dy"})
            QVERIFY2(!QPixmap(QStringLiteral(":/image/%1.png").arg(icon)).isNull(), icon);

        auto *list = part<QListView>(&page, "listView1");
        QCOMPARE(list->model()->rowCount(), 6);
        QCOMPARE(list->currentIndex().row(), 0);
        const auto *first = qobject_cast<FeatureItem *>(list->indexWidget(list->model()->index(0, 0)));
        // A row without a widget gives null, which the cast passes on, so this check has to
        // precede the read of the key.
        QVERIFY(first);
        QCOMPARE(first->key, QStringLiteral("light14"));
        QCOMPARE(page.currentTab(), QStringLiteral("zdy"));
    }

    // With a headset: the tab re-applied and the profile loaded again, the
    // audio buttons off; repeated, nothing piles up.
    void rescaleWithHeadset()
    {
        const DevicePtr sim = headset(0x0301);
        PageHandset page;
        DHManager *manager = showHeadset(page, sim);
        page.setCurrentTab(QStringLiteral("light"));
        // From here the test upsets the page on purpose: a button enabled, a panel hidden and a
        // profile value changed behind the page's back. Only setScale runs before the checks, so
        // whatever is put right was put right by it.
        part<QWidget>(&page, "btnDataSave")->setEnabled(true);
        part<QWidget>(&page, "leftLayout2")->hide();
        manager->device.configs[0].sensitivity = 7;

        page.setScale();
        QVERIFY(!part<QWidget>(&page, "btnDataSave")->isEnabled());
        QVERIFY(!part<QWidget>(&page, "leftLayout2")->isHidden());
        QCOMPARE(part<MvSlider>(&page, "mvSlider1")->value(), 7);
        QCOMPARE(part<QListView>(&page, "listView1")->model()->rowCount(), 3);
        QCOMPARE(page.currentTab(), QStringLiteral("light"));

        // Objects given to deleteLater stay children until their event is handled, and no event
        // loop runs here. Flushing them first keeps them out of the count; the same is done before
        // the second count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int children = page.findChildren<QObject *>().size();
        // Fifty rounds turn even a single object left behind per call into a difference of fifty.
        for (int i = 0; i < 50; ++i)
            page.setScale();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(page.findChildren<QObject *>().size(), children);

        // A device without a name: the tab comes back, the profile is not loaded again.
        manager->device.name.clear();
        part<QWidget>(&page, "leftLayout2")->hide();
        // The profile now says 2 while the slider still shows 7 from the earlier load, so a slider
        // at 7 after setScale proves that the profile was not read again.
        manager->device.configs[0].sensitivity = 2;
        page.setScale();
        QVERIFY(!part<QWidget>(&page, "leftLayout2")->isHidden());
        QCOMPARE(part<MvSlider>(&page, "mvSlider1")->value(), 7);
    }

    // A picture wider than the window allows: the header's buttons stay
    // clear of the profile box; with room, the header takes its full width.
    void headerGivesWay_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<bool>("fullWidth");
        QTest::newRow("narrow") << 1280 << false;
        QTest::newRow("wide") << 1920 << true;
    }

    void headerGivesWay()
    {
        QFETCH(int, pageWidth);
        const DevicePtr sim = headset(0x0301);
        PageHandset page;
        DHManager *manager = showHeadset(page, sim);
        manager->device.width = 600;
        // The device is made current a second time so that the page takes up the width just
        // changed in the manager.
        page.setCurrentDevice(manager->device.name);
        page.setCurrentTab(QStringLiteral("light"));
        page.resize(pageWidth, 600);
        page.show();
        // Positions and widths are final only once the window is shown and the pending layout
        // events are handled, so both waits come before any measuring.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        auto *header = part<QWidget>(&page, "rtLayout2");
        const QWidget *lumera = part<QWidget>(&page, "btnLightLumera");
        const QWidget *box = part<QWidget>(&page, "rtBoxLayout");
        // Both edges are mapped to the page because the widgets have different parents. The point
        // at x = width() lies just past the last pixel, so equal values mean touching without
        // overlap.
        const int buttonsEnd = lumera->mapTo(&page, QPoint(lumera->width(), 0)).x();
        QVERIFY2(buttonsEnd <= box->mapTo(&page, QPoint(0, 0)).x(), qPrintable(QString::number(buttonsEnd)));
        // The narrow row asks only that the width is not 900; that the buttons stay clear of the
        // box is checked above for both rows.
        QTEST(header->width() == 900, "fullWidth");
    }

    void languageTexts_data()
    {
        QuorTest::addLanguageFileRows();
    }

    void languageTexts()
    {
        QFETCH(QString, file);
        PageHandset page;
        // Loaded after the page was built in English, so the texts can only change through
        // setLanguage.
        QuorTest::useLanguageFile(file);
        page.setLanguage();
        for (const auto &[object, key] : Texts) {
            const QString expected = languageText(QLatin1String(key));
            // Without this a key absent from a language file could pass unnoticed, with an empty
            // text on both sides. Only the row with no file may give empty texts.
            QCOMPARE(expected.isEmpty(), file.isEmpty());
            QCOMPARE(textOf(&page, object), expected);
        }
        QCOMPARE(literals(&page), Literals);
    }

    // The current effect row runs its click handler once; with none current, no click.
    void languageReclicksTheCurrentRow()
    {
        const DevicePtr sim = headset(0x0301);
        PageHandset page;
        showHeadset(page, sim);
        page.setCurrentTab(QStringLiteral("light"));
        auto *list = part<QListView>(&page, "listView1");
        // Row 2 is mode 2 in showHeadset's list. The spy is created after this choice, so it
        // counts only what setLanguage sets off.
        QCOMPARE(list->currentIndex().row(), 2);
        QSignalSpy clicks(list, &QListView::clicked);
        QuorTest::useLanguageFile(QStringLiteral(":/language/language_zh.ini"));
        page.setLanguage();
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.first().first().toModelIndex().row(), 2);
        // The options shown again, in the new language.
        QCOMPARE(textOf(&page, "labColor"), languageText("lightMode2"));
        QVERIFY(!part<QWidget>(&page, "colorRibbon")->isHidden());

        // An invalid index leaves the list without a current row. The spy keeps earlier signals,
        // so it is emptied before the second language change.
        list->setCurrentIndex(QModelIndex());
        clicks.clear();
        page.setLanguage();
        QCOMPARE(clicks.size(), 0);
    }
};

QUOR_TEST_MAIN(TestHandsetScale)
#include "tst_handsetscale.moc"
