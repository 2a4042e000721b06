// The styled controls shared by the pages: sliders, battery indicator, feature
// list entry and device check button. Sizes and style numbers follow the UI
// scale; signals come only from the user; texts come from the language file.

#include "quortest.h"
#include "widgettest.h"


#include "widget/battery.h"
#include "widget/devicebutton.h"
#include "widget/item/featureitem.h"
#include "widget/mslider.h"
#include "widget/mvslider.h"
#include "widget/widgetstyle.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSvgRenderer>

using QuorTest::part;
using QuorTest::showsPicture;
using QuorTest::useLanguageFixture;

namespace {

// The grey that both sliders paint their tick marks in. The tick checks compare pixels with
// exactly this value, so a painter that smooths or tints the ticks fails them. Plain battery and
// feature texts use the same three numbers, but in their style sheets.
const QColor Tick(204, 204, 204);

// Shows a widget in its own active window, so its controls can take the focus.
void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    // Activation is up to the window system and comes some time after show(). Without the wait, a
    // focus check right after this call could run while no window is active, and hasFocus() would
    // then be false.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

// Each test builds its widgets afresh and reaches their inner controls through part<>() by object
// name, so renaming a control inside a widget breaks tests here. Slots ending in _data feed the
// rows of the test they are named after, and init() and cleanup() run around each row, not just
// around each function.
class TestStyledControls : public QObject
{
    Q_OBJECT

private slots:
    // Expected texts such as "Low battery" and "Breath" come from this English fixture. It has to
    // be loaded before a test builds its widgets; tests that switch to Korean do so later,
    // themselves.
    void init() { useLanguageFixture(QStringLiteral("widgets_en.ini")); }

    void cleanup()
    {
        // The scale factor and the language are shared by the whole program. Qt Test calls this
        // after a failed row too, so a row that stopped at 1.5 or in Korean does not spoil the
        // next one.
        QuorTest::resetScaleAndLanguage();
    }

    // ------------------------------------------------------------ MSlider

    void sliderSizes_data()
    {
        // Whole pixel sizes drop their fraction, while numbers in the style sheet keep it. At 1.25
        // the height 18 becomes 22.5 and is set as 22, but the 3px groove becomes 3.75px. At 1.5
        // the inner height 13 gives 19.5 and is set as 19.
        QTest::addColumn<float>("factor");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("sliderHeight");
        QTest::addColumn<QStringList>("style");
        QTest::newRow("1.0") << 1.0f << false << 18 << 13
                             << QStringList{"height:3px;border-radius:1px", "width:5px;margin-top:-5px;margin-bottom:-5px",
                                            "def_slider1.png", "def_slider2.png"};
        QTest::newRow("1.5") << 1.5f << false << 27 << 19
                             << QStringList{"height:4.5px;border-radius:1.5px", "width:7.5px;margin-top:-7.5px;margin-bottom:-7.5px"};
        QTest::newRow("1.25") << 1.25f << false << 22 << 16 << QStringList{"height:3.75px;border-radius:1.25px"};
        // The compact look has its own base numbers, 14 and 8 instead of 18 and 13, and its own
        // pictures. They scale the same way: 14 * 1.5 = 21 and 8 * 1.5 = 12.
        QTest::newRow("compact 1.0") << 1.0f << true << 14 << 8
                                     << QStringList{"height:2px;border-radius:1px", "width:8px;margin-top:-3px",
                                                    "def_slider3.png", "def_slider4.png"};
        QTest::newRow("compact 1.5") << 1.5f << true << 21 << 12
                                     << QStringList{"height:3px;border-radius:1.5px", "width:12px;margin-top:-4.5px"};
    }

    void sliderSizes()
    {
        QFETCH(float, factor);
        QFETCH(bool, compact);
        QFETCH(int, height);
        QFETCH(int, sliderHeight);
        QFETCH(QStringList, style);
        // The factor must be in place before the slider is built: in the plain rows nothing later
        // tells the slider that the scale changed.
        scaleFactor = factor;
        MSlider slider;
        // The compact look is switched on after construction, so these rows also show that the
        // plain sizes set first are replaced, for example 18 by 14.
        if (compact)
            slider.setScale();
        auto *inner = part<QSlider>(&slider, "hSlider");
        // Equal minimum and maximum pin the height, so a layout can neither stretch nor squeeze
        // the slider.
        QCOMPARE(slider.minimumHeight(), height);
        QCOMPARE(slider.maximumHeight(), height);
        QCOMPARE(inner->maximumHeight(), sliderHeight);
        QCOMPARE(part<QVBoxLayout>(&slider, "layout")->spacing(), scaled(2));
        // With ClickFocus the Tab key passes the slider by; arrow keys work on it only once it was
        // clicked or given the focus by code.
        QCOMPARE(inner->focusPolicy(), Qt::ClickFocus);
        for (const QString &piece : style)
            QVERIFY2(inner->styleSheet().contains(piece), qPrintable(piece));
        // In a level slider sub-page is the groove before the handle, so this is the part filled
        // with the accent colour.
        QVERIFY(inner->styleSheet().contains(QLatin1String("sub-page:horizontal{background:rgb(255,90,50)")));
    }

    void sliderTicksFollowTheRange()
    {
        // Ticks run from x = 3 to 3 pixels before the right edge, evenly spaced: at width 240 and
        // range 0 to 9 that is (240 - 6) / 9 = 26 apart, so the first is at 3, the second at 29
        // and the last at 3 + 9 * 26 = 237.
        MSlider slider;
        slider.resize(240, 18);
        slider.setMinimum(0);
        slider.setMaximum(9);
        const QImage image = slider.grab().toImage();
        // The pixel row the ticks are looked for in: the second from the bottom, row 16 of 18.
        const int strip = slider.height() - 2;
        QCOMPARE(QuorTest::countRuns(image, Tick, strip), 10);
        QCOMPARE(image.pixelColor(3, strip), Tick);
        QCOMPARE(image.pixelColor(29, strip), Tick);
        QCOMPARE(image.pixelColor(237, strip), Tick);
        // The last tick ends at 237; a wider one would reach into this pixel.
        QVERIFY(image.pixelColor(238, strip) != Tick);

        slider.setMaximum(4);
        QCOMPARE(QuorTest::countRuns(slider.grab().toImage(), Tick, strip), 5);
        // A single value gives one tick, at the start.
        slider.setMaximum(0);
        // Minimum and maximum are both 0 here, so a spacing found by dividing by the range has no
        // result. This case guards that edge.
        const QImage single = slider.grab().toImage();
        QCOMPARE(QuorTest::countRuns(single, Tick, strip), 1);
        QCOMPARE(single.pixelColor(3, strip), Tick);
    }

    void sliderReportsOnlyTheUser()
    {
        QWidget window;
        auto *slider = new MSlider(&window);
        slider->setGeometry(10, 10, 240, 18);
        slider->setMinimum(0);
        slider->setMaximum(9);
        slider->setStep(1);
        QSignalSpy spy(slider, &MSlider::valueChanged);
        // The spy is already listening when the program sets the value, so the count of 0 below
        // proves that setValue() stays silent even though the value really changed.
        slider->setValue(4);
        QCOMPARE(slider->value(), 4);
        QCOMPARE(spy.count(), 0);

        activate(&window);
        auto *inner = part<QSlider>(slider, "hSlider");
        // The click lands 4 pixels from the right end, well past the handle at 4 of 9. Whether the
        // slider jumps there or moves by a page is left open, so the checks ask only for a higher
        // value and at least one report.
        QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(inner->width() - 4, inner->height() / 2));
        QVERIFY(inner->hasFocus());
        QVERIFY(slider->value() > 4);
        QVERIFY(spy.count() >= 1);
        // The last report is the one compared, as a single press may report more than one value on
        // the way; the final one must match where the slider stands.
        QCOMPARE(spy.last().at(0).toInt(), slider->value());
        QTest::keyClick(inner, Qt::Key_Left);
        QCOMPARE(spy.last().at(0).toInt(), slider->value());
        QuorTest::saveScreenshot(&window, QStringLiteral("mslider"));
    }

    // ------------------------------------------------------------ MvSlider

    void verticalSliderSizes_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QStringList>("style");
        QTest::newRow("1.0") << 1.0f << QStringList{"width:2px;border-radius:1px", "height:8px;margin-left:-5px;margin-right:-5px"};
        QTest::newRow("1.5") << 1.5f << QStringList{"width:3px;border-radius:1.5px", "height:12px;margin-left:-7.5px;margin-right:-7.5px"};
    }

    void verticalSliderSizes()
    {
        QFETCH(float, factor);
        QFETCH(QStringList, style);
        scaleFactor = factor;
        MvSlider slider;
        auto *inner = part<QSlider>(&slider, "vSlider");
        // These sizes are compared through the scaled helpers, so they follow the program's own
        // rounding. The style pieces in the rows are written out as numbers and keep their halves,
        // such as 7.5px.
        QCOMPARE(inner->maximumWidth(), scaled(13));
        QCOMPARE(part<QFrame>(&slider, "frame")->maximumWidth(), scaled(2));
        QCOMPARE(part<QLabel>(&slider, "labIcon")->maximumSize(), scaledSize(32, 32));
        QCOMPARE(part<QLabel>(&slider, "labMax")->maximumWidth(), scaled(15));
        QCOMPARE(part<QLabel>(&slider, "labMin")->font().pixelSize(), scaled(8));
        QCOMPARE(part<QLabel>(&slider, "label")->font().pixelSize(), scaled(11));
        QCOMPARE(part<QLabel>(&slider, "label")->contentsMargins(), scaledMargins(0, 3, 0, 0));
        QCOMPARE(part<QHBoxLayout>(&slider, "sliderLayout")->contentsMargins(), scaledMargins(10, 0, 0, 0));
        QCOMPARE(part<QHBoxLayout>(&slider, "iconLayout")->contentsMargins(), scaledMargins(0, 6, 0, 0));
        QCOMPARE(part<QVBoxLayout>(&slider, "labLayout")->contentsMargins(), scaledMargins(2, 0, 0, 0));
        for (const QString &piece : style)
            QVERIFY2(inner->styleSheet().contains(piece), qPrintable(piece));
        // In an upright slider the groove below the handle is add-page, not sub-page. With the low
        // end at the bottom, that is the part to fill, so the two sliders name opposite pages for
        // the same look.
        QVERIFY(inner->styleSheet().contains(QLatin1String("add-page:vertical{background:rgb(255,90,50)")));
    }

    void verticalSliderRangeTicksAndSignal()
    {
        QWidget window;
        window.resize(120, 220);
        auto *slider = new MvSlider(&window);
        slider->setGeometry(0, 0, 120, 220);
        slider->setText(QStringLiteral("Sensitivity"));
        slider->setIcon(QStringLiteral(":/image/hs_lmd.png"));
        slider->setMinimum(0);
        slider->setMaximum(12);
        slider->setStep(1);
        // The two end labels are written from the range: setting the minimum and maximum is enough
        // to fill them.
        QCOMPARE(part<QLabel>(slider, "labMin")->text(), QStringLiteral("0"));
        QCOMPARE(part<QLabel>(slider, "labMax")->text(), QStringLiteral("12"));
        QCOMPARE(part<QLabel>(slider, "label")->text(), QStringLiteral("Sensitivity"));

        QSignalSpy spy(slider, &MvSlider::valueChanged);
        slider->setValue(7);
        QCOMPARE(slider->value(), 7);
        // A value beyond the range is held at the maximum, 40 becoming 12, and this too is not
        // reported.
        slider->setValue(40);
        QCOMPARE(slider->value(), 12);
        QCOMPARE(spy.count(), 0);

        activate(&window);
        // The frame's place is read only after the window was shown, because the layouts have not
        // settled it before.
        const QRect frame = part<QFrame>(slider, "frame")->geometry();
        const QImage image = slider->grab().toImage();
        // The image is cut down to the frame and its column 0 is scanned from top to bottom, so
        // other parts in the same grey cannot add to the count. The range 0 to 12 gives 13 ticks.
        QCOMPARE(QuorTest::countRuns(image.copy(frame), Tick, -1, 0), 13);
        QCOMPARE(image.pixelColor(frame.left(), 3), Tick);
        // Tick i lies at 3 + i * (height - 8) / 12. A frame 200 high has them 16 apart and the
        // last at 195. The 12.0 keeps the fraction of the spacing when the height less 8 does not
        // divide evenly.
        const int last = int((frame.height() - 8) / 12.0 * 12 + 3);
        QCOMPARE(image.pixelColor(frame.left(), last), Tick);

        auto *inner = part<QSlider>(slider, "vSlider");
        inner->setFocus();
        // One step down from the held value 12 gives 11, in exactly one report.
        QTest::keyClick(inner, Qt::Key_Down);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 11);
        QuorTest::saveScreenshot(&window, QStringLiteral("mvslider"));
    }

    // ------------------------------------------------------------ Battery

    void batteryStates_data()
    {
        // The steps go to one battery in turn, so a row can show what an earlier state leaves
        // behind. State 1 shows the level, 2 charging and 4 full. The neighbouring rows 10 and 11,
        // 20 and 21, 80 and 81 stand on either side of a change of picture.
        QTest::addColumn<QList<int>>("steps"); // state, level, state, level, ...
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("picture");
        QTest::newRow("10 is low") << QList<int>{1, 10} << "Low battery" << true << "battery0";
        QTest::newRow("11") << QList<int>{1, 11} << "11%" << false << "battery1";
        QTest::newRow("20") << QList<int>{1, 20} << "20%" << false << "battery1";
        QTest::newRow("21") << QList<int>{1, 21} << "21%" << false << "battery2";
        QTest::newRow("41") << QList<int>{1, 41} << "41%" << false << "battery3";
        QTest::newRow("80") << QList<int>{1, 80} << "80%" << false << "battery4";
        QTest::newRow("81") << QList<int>{1, 81} << "81%" << false << "battery5";
        QTest::newRow("100") << QList<int>{1, 100} << "100%" << false << "battery5";
        // A level over 100 is ignored, not cut to 100: after 55 and then 101 the text is still 55%
        // with its picture.
        QTest::newRow("over 100 keeps the last level") << QList<int>{1, 55, 1, 101} << "55%" << false << "battery3";
        QTest::newRow("kept level stays kept") << QList<int>{1, 55, 1, 101, 1, 250} << "55%" << false << "battery3";
        // Charging wins over a low level: the same 10 that was red a step before now gives grey
        // text and the charging picture.
        QTest::newRow("charging after low") << QList<int>{1, 10, 2, 10} << "Charging" << false << "batteryAdd";
        QTest::newRow("full") << QList<int>{4, 100} << "Full" << false << "batteryFull";
        // A state with no look of its own leaves the text and the picture alone and only takes the
        // red away; its level, 50, is not shown.
        QTest::newRow("unknown state only greys") << QList<int>{1, 10, 3, 50} << "Low battery" << false << "battery0";
    }

    void batteryStates()
    {
        QFETCH(QList<int>, steps);
        QFETCH(QString, text);
        QFETCH(bool, red);
        QFETCH(QString, picture);
        Battery battery;
        for (int i = 0; i + 1 < steps.size(); i += 2)
            battery.setState(steps[i], steps[i + 1]);
        auto *state = part<QLabel>(&battery, "labState");
        QCOMPARE(state->text(), text);
        // The style sheet is compared whole, not searched, so any added rule or space fails here.
        QCOMPARE(state->styleSheet(), red ? QStringLiteral("QLabel{color:rgb(255,0,0);}")
                                          : QStringLiteral("QLabel{color:rgb(204,204,204);}"));
        QVERIFY(showsPicture(part<QLabel>(&battery, "labImage"), QStringLiteral(":/image/%1.png").arg(picture)));
    }

    void batteryFollowsTheLanguage()
    {
        Battery charging, low, level;
        charging.setState(2, 40);
        low.setState(1, 7);
        level.setState(1, 64);
        // The language changes after the states were set, and no state is set again. setLanguage()
        // must therefore rebuild each text from what the battery remembers; the plain level has no
        // words, so 64% stays.
        useLanguageFixture(QStringLiteral("widgets_kr.ini"));
        for (Battery *b : {&charging, &low, &level})
            b->setLanguage();
        QCOMPARE(part<QLabel>(&charging, "labState")->text(), QStringLiteral("충전 중"));
        QCOMPARE(part<QLabel>(&low, "labState")->text(), QStringLiteral("배터리 부족"));
        QCOMPARE(part<QLabel>(&level, "labState")->text(), QStringLiteral("64%"));
    }

    void batterySizes_data() { QuorTest::addFactorRows(); }

    void batterySizes()
    {
        QFETCH(float, factor);
        scaleFactor = factor;
        Battery battery;
        // Every factor other than 1.0 is held to the numbers for 1.5, so a further factor in
        // addFactorRows() would need its own numbers here. Halves are dropped: 15 * 1.5 = 22.5
        // gives 22, and 11 * 1.5 = 16.5 gives 16.
        QCOMPARE(battery.maximumHeight(), factor == 1.0f ? 15 : 22);
        QCOMPARE(part<QLabel>(&battery, "labImage")->maximumSize(), factor == 1.0f ? QSize(24, 12) : QSize(36, 18));
        QCOMPARE(part<QHBoxLayout>(&battery, "layout")->spacing(), factor == 1.0f ? 8 : 12);
        QCOMPARE(part<QLabel>(&battery, "labState")->font().pixelSize(), factor == 1.0f ? 11 : 16);
        QCOMPARE(part<QLabel>(&battery, "labState")->font().family(), QStringLiteral("Microsoft YaHei UI"));
    }

    // Each battery shows a picture; only the low one writes in red.
    void batteryScreenshot()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        QList<Battery *> batteries;
        // Only the second entry, index 1, is low. The charging one has level 0 on purpose: a level
        // that low must not turn it red.
        for (const QList<int> &s : {QList<int>{1, 64}, QList<int>{1, 8}, QList<int>{2, 0}, QList<int>{4, 100}}) {
            auto *battery = new Battery(&window);
            battery->setState(s[0], s[1]);
            column->addWidget(battery);
            batteries << battery;
        }
        window.resize(160, 90);
        window.show();
        const QImage shot = QuorTest::screenshotImage(&window, QStringLiteral("battery"));
        for (int i = 0; i < batteries.size(); ++i) {
            const QImage picture = QuorTest::partOf(shot, &window, part<QLabel>(batteries[i], "labImage"));
            // If every pixel of the picture's place were near this dark grey, nothing would have
            // been drawn over it; one differing pixel is enough to pass.
            QVERIFY2(QuorTest::pixelsNear(picture, QColor(15, 15, 15), 8) < picture.width() * picture.height(),
                     qPrintable(QString::number(i)));
            // The wide tolerance of 60 allows for smoothed letter edges, where the red is mixed
            // with what lies behind.
            const int red = QuorTest::pixelsNear(QuorTest::partOf(shot, &window, part<QLabel>(batteries[i], "labState")),
                                                 QColor(255, 0, 0), 60);
            QVERIFY2(i == 1 ? red > 0 : red == 0, qPrintable(QString::number(i)));
        }
    }

    // ------------------------------------------------------------ FeatureItem

    void featureItemLooks()
    {
        FeatureItem item;
        // As it comes on screen: the form's picture comes with the polish.
        item.ensurePolished();
        // An index of -1 and an empty key mark an entry that was not given a feature yet, though
        // it already shows the form's default picture.
        QCOMPARE(item.index, -1);
        QVERIFY(item.key.isEmpty());
        auto *icon = part<QLabel>(&item, "labIcon");
        auto *text = part<QLabel>(&item, "labText");
        auto *frame = part<QWidget>(&item, "itemLayout");
        QVERIFY(showsPicture(icon, QStringLiteral(":/image/icon_feature1_1.png")));

        // The key picks both the icon and the text: "light4" leads to icon_light4_1.png and to the
        // word "Breath". The number is only kept for the owner to read back.
        item.setFeature(3, QStringLiteral("light4"));
        QCOMPARE(item.index, 3);
        QCOMPARE(item.key, QStringLiteral("light4"));
        QCOMPARE(text->text(), QStringLiteral("Breath"));
        QVERIFY(showsPicture(icon, QStringLiteral(":/image/icon_light4_1.png")));

        item.setSelected(true);
        QVERIFY(showsPicture(icon, QStringLiteral(":/image/icon_light4_2.png")));
        QCOMPARE(text->styleSheet(), QStringLiteral("QLabel{color:rgb(255,90,50)}"));
        QCOMPARE(frame->styleSheet(), QStringLiteral("QWidget#itemLayout{border-image:url(:/image/feature_bg.png);}"));

        // Taking the selection away must restore the icon, the text colour and the frame; a style
        // left over in one of them would leave two entries looking selected in a list.
        item.setSelected(false);
        QVERIFY(showsPicture(icon, QStringLiteral(":/image/icon_light4_1.png")));
        QCOMPARE(text->styleSheet(), QStringLiteral("QLabel{color:rgb(204,204,204)}"));
        QCOMPARE(frame->styleSheet(), QStringLiteral("QWidget#itemLayout{border:none;}"));

        // Loading another language does not touch widgets that exist already. The text changes
        // only when setLanguage() looks the kept key up again.
        useLanguageFixture(QStringLiteral("widgets_kr.ini"));
        QCOMPARE(text->text(), QStringLiteral("Breath"));
        item.setLanguage();
        QCOMPARE(text->text(), QStringLiteral("호흡"));
    }

    void everyFeatureAndEffectHasBothIcons()
    {
        // The icon names are put together at run time, so a missing picture would show up only on
        // screen. The loops build 11 + 18 = 29 keys, each with two pictures.
        QStringList keys;
        for (int i = 1; i <= 11; ++i)
            keys << QStringLiteral("feature%1").arg(i);
        for (int i = 1; i <= 18; ++i)
            keys << QStringLiteral("light%1").arg(i);
        for (const QString &key : qAsConst(keys)) {
            const QImage plain(QStringLiteral(":/image/icon_%1_1.png").arg(key));
            const QImage selected(QStringLiteral(":/image/icon_%1_2.png").arg(key));
            QVERIFY2(!plain.isNull() && !selected.isNull(), qPrintable(key));
            // Two equal pictures would load without fault, yet selecting the entry would not
            // change its icon.
            QVERIFY2(plain != selected, qPrintable(key));
        }
    }

    void featureItemSizes_data() { QuorTest::addFactorRows(); }

    void featureItemSizes()
    {
        QFETCH(float, factor);
        scaleFactor = factor;
        FeatureItem item;
        // Any factor above 1.0 is held to the numbers for 1.5, with halves dropped: 17 becomes 25,
        // 13 becomes 19 and 11 becomes 16.
        const bool big = factor > 1.0f;
        QCOMPARE(part<QLabel>(&item, "labIcon")->maximumSize(), big ? QSize(25, 25) : QSize(17, 17));
        QCOMPARE(part<QHBoxLayout>(&item, "layout")->contentsMargins(), big ? QMargins(0, 6, 0, 6) : QMargins(0, 4, 0, 4));
        QCOMPARE(part<QWidget>(&item, "itemLayout")->contentsMargins(), big ? QMargins(25, 0, 0, 0) : QMargins(17, 0, 0, 0));
        QCOMPARE(part<QHBoxLayout>(&item, "horizontalLayout_2")->spacing(), big ? 19 : 13);
        QCOMPARE(part<QLabel>(&item, "labText")->font().pixelSize(), big ? 16 : 11);
    }

    void featureListScreenshot()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setSpacing(0);
        const QStringList keys{"feature1", "feature2", "feature9", "light4", "light18"};
        for (int i = 0; i < keys.size(); ++i) {
            auto *item = new FeatureItem(&window);
            item->setFixedSize(148, 35);
            item->setFeature(i, keys[i]);
            item->setSelected(i == 3);
            column->addWidget(item);
        }
        window.show();
        const QImage shot = QuorTest::screenshotImage(&window, QStringLiteral("featureitem"));
        // Only the selected entry is written in the accent colour.
        const QList<FeatureItem *> items = window.findChildren<FeatureItem *>();
        // Without this check an empty list would let the loop below pass having looked at nothing.
        QCOMPARE(items.size(), keys.size());
        for (FeatureItem *item : items) {
            const QImage text = QuorTest::partOf(shot, &window, part<QLabel>(item, "labText"));
            const int accent = QuorTest::pixelsNear(text, QColor(255, 90, 50), 40);
            // The selected entry is found by its key, "light4", so the check does not depend on
            // the order in which findChildren() returns the entries.
            QVERIFY2(item->key == keys[3] ? accent > 0 : accent == 0, qPrintable(item->key));
        }
    }

    // ------------------------------------------------------------ DeviceButton

    void deviceButtonShowsAndReports()
    {
        // The tab strip gives its device buttons a flat look.
        QWidget window;
        window.setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:2px solid rgb(26,26,26);}"
                                            "QPushButton:hover{background-color:rgb(0,0,0);}"));
        window.resize(390, 48);
        auto *button = new DeviceButton(&window);
        button->setGeometry(10, 10, 182, 28);
        auto *other = new DeviceButton(&window);
        other->setGeometry(196, 10, 189, 28);
        auto *box = part<QCheckBox>(button, "checkBox");
        QSignalSpy spy(button, &DeviceButton::powerChanged);

        // The box is ticked when lumera is not 0: 2 ticks it here, and the copy with 0 below
        // clears it.
        Device on;
        on.name = QStringLiteral("quor k7");
        on.title = QStringLiteral("Quor K7");
        on.model = 6;
        on.lumera = 2;
        button->setDevice(on);
        QVERIFY(box->isChecked());
        QCOMPARE(box->text(), QStringLiteral("Quor K7"));
        QCOMPARE(button->model(), 6);

        Device off = on;
        off.name = QStringLiteral("quor m3");
        off.lumera = 0;
        // The same button goes from ticked to unticked by program, the case where a box's own
        // change signal would fire. The count of 0 below shows that none of it is passed on as
        // powerChanged.
        button->setDevice(off);
        other->setDevice(off);
        QVERIFY(!box->isChecked());
        QCOMPARE(spy.count(), 0);

        activate(&window);
        // The click goes to the left end, onto the indicator, because the box may be wider than
        // its contents and a click in its middle could miss them.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QCOMPARE(spy.count(), 1);
        // The report carries the device's name, not the title shown on the button, together with
        // the wanted state.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("quor m3"));
        QCOMPARE(spy.at(0).at(1).toBool(), true);
        // The click only reports: the button's own copy of the device stays at 0, so whoever
        // receives the signal has to apply the change and set the device again.
        QCOMPARE(button->device.lumera, 0);
        QuorTest::saveScreenshot(&window, QStringLiteral("devicebutton"));
    }

    void deviceButtonSizes_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QString>("indicator");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("margin");
        QTest::newRow("1.0") << 1.0f << "width:11px;height:11px" << 13 << 12;
        QTest::newRow("1.5") << 1.5f << "width:16.5px;height:16.5px" << 19 << 18;
    }

    void deviceButtonSizes()
    {
        QFETCH(float, factor);
        QFETCH(QString, indicator);
        QFETCH(int, pixels);
        QFETCH(int, margin);
        scaleFactor = factor;
        DeviceButton button;
        auto *box = part<QCheckBox>(&button, "checkBox");
        // "checked{" is also found inside "unchecked{", so it is the picture, def_radio2 against
        // def_radio1, that tells the two rules apart.
        QVERIFY(box->styleSheet().contains(QStringLiteral("checked{") + indicator + QStringLiteral(";image:url(:/image/def_radio2.png)")));
        QVERIFY(box->styleSheet().contains(QStringLiteral("unchecked{") + indicator + QStringLiteral(";image:url(:/image/def_radio1.png)")));
        QCOMPARE(box->font().pixelSize(), pixels);
        // The letter spacing is the same -1 in both rows: unlike the font size it does not grow
        // with the scale.
        QCOMPARE(box->font().letterSpacing(), -1.0);
        QCOMPARE(box->font().letterSpacingType(), QFont::AbsoluteSpacing);
        QCOMPARE(part<QHBoxLayout>(&button, "layout")->contentsMargins(), QMargins(margin, 0, margin, 0));
    }
    // A child asked to show while its parent is off screen is not laid out
    // then, yet the parent shows it all the same; one hidden by hand is shown.
    void setShownLeavesOffScreenChildrenToTheirParent()
    {
        QWidget parent;
        // This child was neither shown nor hidden by hand, so the parent's show() will bring it up
        // on its own. The other one, explicitly hidden, would stay hidden.
        auto *child = new QWidget(&parent);
        auto *label = new QLabel(QStringLiteral("text"), child);
        auto *layout = new QHBoxLayout(child);
        layout->addWidget(label);
        auto *hiddenByHand = new QWidget(&parent);
        hiddenByHand->hide();

        // Plain setVisible lays the child out at once.
        auto *shownAtOnce = new QWidget(&parent);
        auto *shownLayout = new QHBoxLayout(shownAtOnce);
        shownLayout->addWidget(new QLabel(QStringLiteral("text")));
        shownAtOnce->setVisible(true);
        QVERIFY(shownLayout->geometry().isValid());

        WidgetStyle::setShown(child, true);
        WidgetStyle::setShown(hiddenByHand, true);
        // An invalid layout rectangle means the child was not laid out yet, the work that
        // setVisible(true) did at once above.
        QVERIFY(!layout->geometry().isValid());
        // isHidden() is asked and not isVisible(), which stays false for any child as long as the
        // parent is off screen.
        QVERIFY(!hiddenByHand->isHidden());

        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QVERIFY(child->isVisible());
        QVERIFY(hiddenByHand->isVisible());

        // With the parent on screen, setShown() takes effect at once in both directions.
        WidgetStyle::setShown(child, false);
        QVERIFY(child->isHidden());
        WidgetStyle::setShown(child, true);
        QVERIFY(child->isVisible());
    }

    void svgRendererIsSharedPerPicture()
    {
        QSvgRenderer *ring = WidgetStyle::svgRenderer(QStringLiteral(":/image/ring.svg"));
        QVERIFY(ring->isValid());
        // The same path gives the same object, not an equal copy, so a caller must not delete it:
        // others may be drawing with it.
        QCOMPARE(WidgetStyle::svgRenderer(QStringLiteral(":/image/ring.svg")), ring);
        QVERIFY(WidgetStyle::svgRenderer(QStringLiteral(":/image/ring_point.svg")) != ring);
    }
};

// The test class is declared in this source file, so the moc output has to be included after it;
// through it Qt Test finds the private slots to run.
QUOR_TEST_MAIN(TestStyledControls)
#include "tst_styledcontrols.moc"
