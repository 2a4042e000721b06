// The gradient strip and the stop editor: painted colours, adding, moving,
// removing and recolouring stops with the mouse, and the order handed out.

#include "quortest.h"
#include "widgettest.h"

#include "widget/colour/ribbon.h"
#include "widget/colour/ribbonarrow.h"
#include "widget/colour/ribbonslider.h"

#include <QLabel>

using QuorTest::part;

// The data tables below carry whole stop lists as a column type, which QtTest stores through the
// meta-type system.
Q_DECLARE_METATYPE(QList<RibbonItem>)

namespace {

RibbonItem stop(int r, int g, int b, float point)
{
    return {QColor(r, g, b), point};
}

// Turns stops into "#rrggbb@point" texts so that a failed comparison prints something readable.
// name() leaves out alpha, so lists that differ only in alpha compare equal here. The point is
// written with six significant digits, so 0.4f reads 0.4 despite its float error.
QStringList texts(const QList<RibbonItem> &items)
{
    QStringList out;
    for (const RibbonItem &item : items)
        out << QStringLiteral("%1@%2").arg(item.color.name()).arg(double(item.point));
    return out;
}

// Compares channel by channel, limit included, and ignores alpha. The slack is needed because a
// pixel centre rarely falls exactly on a stop: x 34 of 200 samples 0.1725, a little past one
// sixth.
bool near(const QColor &a, const QColor &b, int tolerance = 10)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QString rgb(const QColor &c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A button-held move, delivered as the window system would to `target`.
void dragTo(QWidget *target, QPoint pos)
{
    // A move names no button of its own but lists the left one as held; without a held button
    // QApplication delivers moves only to widgets that track the mouse. sendEvent returns after
    // handling, so callers can check results at once. A child that ignores the event passes it up
    // to its parent with the position remapped.
    QMouseEvent move(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

int selectedCount(const RibbonSlider &slider)
{
    // isSelected() adds 0 or 1, so the result also reveals two markers selected at once.
    int n = 0;
    for (RibbonArrow *arrow : slider.arrows())
        n += arrow->isSelected();
    return n;
}

} // namespace

// Slider tests call makeSlider() first and then work on the shared `slider`; the two Ribbon tests
// build their own strip instead. cleanup() drops the slider and the global scale again, so no test
// depends on the one before it.
class TestRibbon : public QObject
{
    Q_OBJECT

    // A shown slider at its design width: the strip is 296 pixels wide at scale 1.
    std::unique_ptr<RibbonSlider> slider;

    // A failed QVERIFY in here leaves only this helper; the calling test is marked as failed but
    // still runs on.
    void makeSlider(float factor = 1.0f)
    {
        // The factor has to be in place before the constructor runs: markersStandAboveTheirStops()
        // expects scaled sizes without a call to setScale().
        scaleFactor = factor;
        slider = std::make_unique<RibbonSlider>();
        // 306 is the strip's 296 pixels plus a margin of 5 on each side.
        slider->setFixedSize(scaled(306), scaled(50));
        slider->show();
        QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
    }
    int stripWidth() const { return slider->strip()->width(); }

private slots:
    // QtTest calls this after each test row, failed ones too. The slider goes first, so no widget
    // is alive while the global scale changes back.
    void cleanup()
    {
        slider.reset();
        QuorTest::resetScaleAndLanguage();
    }

    // ------------------------------------------------------------ Ribbon

    void paintsStops_data()
    {
        QTest::addColumn<QList<RibbonItem>>("stops");
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<QList<QColor>>("colours");
        // The strip is 200 pixels wide; pixel x samples the point (x + 0.5) / 200.
        QTest::newRow("defaults, blending back to magenta")
            << QList<RibbonItem>() << QList<int>{0, 34, 66, 100, 134, 166, 183, 199}
            << QList<QColor>{{255, 0, 255}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255},
                             {0, 0, 255}, {128, 0, 255}, {255, 0, 255}};
        // Points 0.3 and 0.7: x 40 samples 0.2025, before the first stop, and is plain red. Past
        // the last stop the colour runs back to the first one's at 1, so x 170 (0.8525, about
        // halfway) is half green, half red, and x 198 is nearly red.
        QTest::newRow("red 0.3, green 0.7: plain red, then a cycle")
            << QList<RibbonItem>{stop(255, 0, 0, 0.3f), stop(0, 255, 0, 0.7f)}
            << QList<int>{2, 40, 60, 100, 140, 170, 198}
            << QList<QColor>{{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {128, 128, 0}, {0, 255, 0},
                             {128, 128, 0}, {255, 0, 0}};
        // Green and red share 0.2, green earlier in the list. Both ends, x 0 and x 199, show
        // green, while x 40 samples 0.2025, just past the shared point, and shows red, the later
        // of the two.
        QTest::newRow("two stops at the smallest point: the first colours the ends")
            << QList<RibbonItem>{stop(0, 0, 255, 0.5f), stop(0, 255, 0, 0.2f), stop(255, 0, 0, 0.2f)}
            << QList<int>{0, 40, 100, 199}
            << QList<QColor>{{0, 255, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
        // Were blue at 1.5 part of the blend, x 100 would already be about a quarter blue; were it
        // pulled back to 1, x 198 would be nearly all blue. Plain red rules out both.
        QTest::newRow("a stop beyond 1 is not painted")
            << QList<RibbonItem>{stop(255, 0, 0, 0.2f), stop(0, 0, 255, 1.5f)}
            << QList<int>{1, 100, 198} << QList<QColor>{{255, 0, 0}, {255, 0, 0}, {255, 0, 0}};
    }
    void paintsStops()
    {
        QFETCH(QList<RibbonItem>, stops);
        QFETCH(QList<int>, xs);
        QFETCH(QList<QColor>, colours);
        Ribbon ribbon;
        ribbon.setFixedSize(200, 18);
        ribbon.setRibbonList(stops);
        // grab() renders the widget without showing it, so no window is needed here.
        const QImage image = ribbon.grab().toImage();
        // The xs are image pixels. On a display with a pixel ratio of 2 the image would be 400
        // wide and they would sample other points, so the size is checked first.
        QCOMPARE(image.size(), QSize(200, 18));
        for (int i = 0; i < xs.size(); ++i) {
            // Row 9 is the middle of the 18 pixel height, away from the edges.
            const QColor shown = image.pixelColor(xs.at(i), 9);
            QVERIFY2(near(shown, colours.at(i)),
                     qPrintable(QStringLiteral("x %1: %2, expected %3").arg(xs.at(i)).arg(rgb(shown), rgb(colours.at(i)))));
        }
    }

    // A fresh strip already holds the default stops, and an empty list is ignored rather than
    // clearing what is there: the single stop at 0.4 survives it.
    void emptyListKeepsStops()
    {
        Ribbon ribbon;
        QCOMPARE(texts(ribbon.ribbonList()), texts(Ribbon::defaultStops()));
        ribbon.setRibbonList({stop(1, 2, 3, 0.4f)});
        ribbon.setRibbonList({});
        QCOMPARE(texts(ribbon.ribbonList()), QStringList{QStringLiteral("#010203@0.4")});
        QCOMPARE(ribbon.objectName(), QStringLiteral("Ribbon"));
    }

    // ------------------------------------------------------------ RibbonSlider

    void newSliderShowsDefaultsWithMarkers()
    {
        // Construction alone makes no markers; they come with setRibbonList(). Passing an empty
        // list leaves the strip's defaults in place and still builds a marker for each of the six.
        makeSlider();
        QVERIFY(slider->arrows().isEmpty());
        slider->setRibbonList({});
        QCOMPARE(slider->arrows().size(), 6);
        QCOMPARE(texts(slider->strip()->ribbonList()), texts(Ribbon::defaultStops()));
        QCOMPARE(selectedCount(*slider), 0);
    }

    void markersStandAboveTheirStops_data() { QuorTest::addFactorRows(); }
    void markersStandAboveTheirStops()
    {
        QFETCH(float, factor);
        makeSlider(factor);
        // Both margins are scaled separately from the width. scaled() yields whole pixels, so 2 *
        // scaled(5) need not equal scaled(10).
        QCOMPARE(stripWidth(), scaled(306) - 2 * scaled(5));
        QCOMPARE(slider->strip()->height(), scaled(18));
        slider->setRibbonList({stop(255, 0, 0, 0.25f), stop(0, 0, 255, 1.0f)});
        const QList<RibbonArrow *> arrows = slider->arrows();
        QCOMPARE(arrows.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const float point = i == 0 ? 0.25f : 1.0f;
            // The marker's x is the offset within the strip, without the margin. At scale 1, point
            // 0.25 gives x 74; the marker is 10 wide, so its middle is at 79, which is the margin
            // of 5 plus 74. Point 1 gives x 296, and the marker ends exactly at the slider's right
            // edge.
            QCOMPARE(arrows.at(i)->geometry(), QRect(int(stripWidth() * point), 0, scaled(10), scaled(17)));
            QCOMPARE(arrows.at(i)->index(), i);
            QCOMPARE(arrows.at(i)->focusPolicy(), Qt::NoFocus);
        }
    }

    void pressOnMarkerSelectsOnlyIt()
    {
        makeSlider();
        slider->setRibbonList({stop(255, 0, 0, 0.1f), stop(0, 255, 0, 0.5f), stop(0, 0, 255, 0.9f)});
        // The right button here and the left one below: selecting does not depend on the button.
        QTest::mousePress(slider->arrows().at(1), Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(selectedCount(*slider), 1);
        QVERIFY(slider->arrows().at(1)->isSelected());
        QTest::mousePress(slider->arrows().at(2), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(slider->arrows().at(2)->isSelected());
        QCOMPARE(selectedCount(*slider), 1);
        RibbonArrow *selected = slider->arrows().at(2);
        // The selected marker shows ribbon_arrow2.png and the others ribbon_arrow1.png, so the
        // picture has to change back when the selection moves on.
        QVERIFY(QuorTest::showsPicture(part<QLabel>(selected, "labArrow"), QStringLiteral(":/image/ribbon_arrow2.png")));
        QVERIFY(QuorTest::showsPicture(part<QLabel>(slider->arrows().at(1), "labArrow"),
                                       QStringLiteral(":/image/ribbon_arrow1.png")));
    }

    // Twenty stops is the limit: with 19 a press still adds the twentieth, with 20 it adds
    // nothing.
    void pressOnStripAddsRedStop_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("added");
        QTest::newRow("2 stops") << 2 << true;
        QTest::newRow("19 stops") << 19 << true;
        QTest::newRow("20 stops") << 20 << false;
    }
    void pressOnStripAddsRedStop()
    {
        QFETCH(int, count);
        QFETCH(bool, added);
        makeSlider();
        QList<RibbonItem> stops;
        for (int i = 0; i < count; ++i)
            stops << stop(0, 0, 255, i / 20.0f);
        slider->setRibbonList(stops);
        // Selecting a marker first gives the later press a selection to clear; otherwise the count
        // of 0 below would prove nothing.
        QTest::mousePress(slider->arrows().at(0), Qt::LeftButton, {}, QPoint(5, 5));
        // The position is in the strip's own coordinates, so no margin is taken off: 74 of 296
        // pixels is point 0.25.
        QTest::mousePress(slider->strip(), Qt::RightButton, {}, QPoint(74, 9));
        const QList<RibbonItem> shown = slider->strip()->ribbonList();
        QCOMPARE(shown.size(), added ? count + 1 : count);
        QCOMPARE(slider->arrows().size(), shown.size());
        if (added) {
            // The new stop is appended, not sorted in: with 19 stops reaching up to 0.9, the one
            // at 0.25 is still last.
            QCOMPARE(shown.last().color, QColor(255, 0, 0));
            QCOMPARE(shown.last().point, 74 / float(stripWidth()));
            QCOMPARE(selectedCount(*slider), 0);
        }
    }

    void dragMovesAndClamps()
    {
        makeSlider();
        slider->setRibbonList({stop(255, 0, 0, 0.2f), stop(0, 0, 255, 0.8f)});
        RibbonArrow *arrow = slider->arrows().at(1);
        QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(5, 5));
        // Moves reach the slider through the marker's children, as a real drag does.
        QLabel *swatch = part<QLabel>(arrow, "labColor");
        // Slider x 5 + 148 lies 148 pixels into the strip, which gives 148 / 296 = 0.5. It is
        // mapped to the swatch's coordinates because the event starts there and is mapped back on
        // its way up.
        const QPoint middle = swatch->mapFrom(slider.get(), QPoint(5 + stripWidth() / 2, 8));
        dragTo(swatch, middle);
        QCOMPARE(slider->strip()->ribbonList().at(1).point, 0.5f);
        QCOMPARE(arrow->x(), stripWidth() / 2);

        // Only x leaves the strip. y stays at 8, well inside the removal distance, so the point is
        // clamped to 0 and the stop is kept.
        dragTo(slider.get(), QPoint(-40, 8));
        QCOMPARE(slider->strip()->ribbonList().at(1).point, 0.0f);
        QCOMPARE(arrow->x(), 0);
        dragTo(slider.get(), QPoint(500, 8));
        QCOMPARE(slider->strip()->ribbonList().at(1).point, 1.0f);
        QCOMPARE(arrow->x(), stripWidth());
        QCOMPARE(slider->strip()->ribbonList().at(1).color, QColor(0, 0, 255));
        QVERIFY(arrow->isSelected());

        // Without a selection moves do nothing.
        slider->setRibbonList(slider->strip()->ribbonList());
        // A stop that still followed the mouse would move to 35 / 296, about 0.12; it has to stay
        // at 1.
        dragTo(slider.get(), QPoint(40, 8));
        QCOMPARE(slider->strip()->ribbonList().at(1).point, 1.0f);
    }

    // y counts in slider coordinates, and a stop goes only when y lies strictly beyond 50 scaled
    // pixels in either direction. At factor 1.5 the line is at 75, so 75 keeps the stop and 76
    // removes it.
    void dragFarAwayRemovesStop_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("removed");
        QTest::newRow("1.0 below") << 1.0f << 51 << true;
        QTest::newRow("1.0 at the line") << 1.0f << 50 << false;
        QTest::newRow("1.0 above") << 1.0f << -51 << true;
        QTest::newRow("1.0 at the upper line") << 1.0f << -50 << false;
        QTest::newRow("1.5 below") << 1.5f << 76 << true;
        QTest::newRow("1.5 within") << 1.5f << 75 << false;
    }
    void dragFarAwayRemovesStop()
    {
        QFETCH(float, factor);
        QFETCH(int, y);
        QFETCH(bool, removed);
        makeSlider(factor);
        slider->setRibbonList({stop(255, 0, 0, 0.2f), stop(0, 255, 0, 0.5f), stop(0, 0, 255, 0.8f)});
        QTest::mousePress(slider->arrows().at(1), Qt::LeftButton, {}, QPoint(2, 2));
        dragTo(slider.get(), QPoint(100, y));
        QCOMPARE(slider->strip()->ribbonList().size(), removed ? 2 : 3);
        QCOMPARE(slider->arrows().size(), removed ? 2 : 3);
        // Removing the dragged stop leaves nothing selected; no neighbour takes the selection
        // over.
        QCOMPARE(selectedCount(*slider), removed ? 0 : 1);
        if (removed)
            QCOMPARE(texts(slider->strip()->ribbonList()), texts({stop(255, 0, 0, 0.2f), stop(0, 0, 255, 0.8f)}));
    }

    // A lone stop is not removed by the same drag. It still follows the mouse sideways, and its
    // marker is replaced by a new one.
    void lastStopStays()
    {
        makeSlider();
        slider->setRibbonList({stop(0, 255, 0, 0.5f)});
        // QPointer turns null when the marker is destroyed, which makes the moment of deletion
        // visible below.
        QPointer<RibbonArrow> arrow = slider->arrows().at(0);
        QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(2, 2));
        // y 80 is past the removal line at 50. x gives 74 / 296 = 0.25.
        dragTo(slider.get(), QPoint(5 + stripWidth() / 4, 80));
        QCOMPARE(slider->strip()->ribbonList().size(), 1);
        QCOMPARE(slider->strip()->ribbonList().at(0).point, 0.25f);
        QCOMPARE(slider->arrows().size(), 1);
        // The old marker is still alive at this point, so its address cannot have been reused and
        // differing pointers do mean a new marker.
        QVERIFY(slider->arrows().at(0) != arrow);
        // The replaced marker goes once control returns to the event loop.
        QVERIFY(arrow);
        QTRY_VERIFY(!arrow);
    }

    void recolourOnlyTheSelectedStop()
    {
        makeSlider();
        slider->setRibbonList({stop(255, 0, 0, 0.2f), stop(0, 255, 0, 0.5f)});
        // Nothing is selected yet, so the colour must go nowhere.
        slider->setCurrentColor(QColor(1, 2, 3));
        QCOMPARE(texts(slider->strip()->ribbonList()), texts({stop(255, 0, 0, 0.2f), stop(0, 255, 0, 0.5f)}));
        slider->arrow_clicked(1);
        slider->setCurrentColor(QColor(10, 20, 30, 40));
        // The colour is compared directly because texts() would not notice a lost alpha of 40.
        QCOMPARE(slider->strip()->ribbonList().at(1).color, QColor(10, 20, 30, 40));
        QCOMPARE(slider->strip()->ribbonList().at(1).point, 0.5f);
        // The marker's swatch follows the stop, with alpha written as a number from 0 to 255.
        QCOMPARE(part<QLabel>(slider->arrows().at(1), "labColor")->styleSheet(),
                 QStringLiteral("QLabel{background-color:rgba(10,20,30,40)}"));
        QCOMPARE(selectedCount(*slider), 1);
    }

    void ribbonListIsAscendingAndStable()
    {
        makeSlider();
        // The red values 1 to 5 serve as labels. Sorted by point the stops read 4, 2, 1, 3, 5:
        // stops 1 and 3 share 0.5 and keep their list order.
        const QList<RibbonItem> stops{stop(1, 0, 0, 0.5f), stop(2, 0, 0, 0.2f), stop(3, 0, 0, 0.5f),
                                      stop(4, 0, 0, 0.1f), stop(5, 0, 0, 0.9f)};
        slider->setRibbonList(stops);
        QCOMPARE(texts(slider->ribbonList()),
                 texts({stops[3], stops[1], stops[0], stops[2], stops[4]}));
        // Sorting happens only in the list handed out. The strip keeps its own order, which the
        // marker indexes refer to: arrow_clicked(4) below still means stop 5.
        QCOMPARE(texts(slider->strip()->ribbonList()), texts(stops));

        // The right-most stop dragged to the far left comes first.
        slider->arrow_clicked(4);
        dragTo(slider.get(), QPoint(-20, 5));
        QCOMPARE(texts(slider->ribbonList()),
                 texts({stop(5, 0, 0, 0.0f), stops[3], stops[1], stops[0], stops[2]}));
    }

    void screenshot()
    {
        makeSlider();
        slider->setRibbonList({stop(255, 0, 0, 0.0f), stop(255, 255, 0, 0.25f), stop(0, 255, 0, 0.5f),
                               stop(0, 0, 255, 0.75f), stop(255, 0, 255, 1.0f)});
        slider->arrow_clicked(2);
        const QImage shot(QuorTest::saveScreenshot(slider.get(), QStringLiteral("ribbonslider")));
        QCOMPARE(shot.size(), QSize(306, 50));
        // Only the selected marker shows the accent colour.
        auto accentIn = [&](const QRect &area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Accepts strong red with a medium green and little blue. The stop colours
                    // themselves stay out of it: pure red has too little green and yellow too
                    // much, so the swatches add nothing to the count.
                    n += c.red() > 200 && c.green() > 60 && c.green() < 120 && c.blue() < 80;
                }
            return n;
        };
        const QList<RibbonArrow *> arrows = slider->arrows();
        QVERIFY(accentIn(arrows.at(2)->geometry()) > 10);
        QCOMPARE(accentIn(arrows.at(1)->geometry()), 0);
        QCOMPARE(accentIn(arrows.at(3)->geometry()), 0);
        // Each swatch shows its stop's colour; the strip below paints the stops.
        const QPoint swatch = arrows.at(3)->geometry().topLeft() + QPoint(5, 5);
        QCOMPARE(shot.pixelColor(swatch), QColor(0, 0, 255));
        const QRect strip = slider->strip()->geometry();
        // QRect::bottom() is the last row inside, so 49 means the strip ends flush with the 50
        // pixel high slider.
        QCOMPARE(strip.bottom(), 49);
        // The strip's middle is point 0.5, exactly the green stop; the limits leave room for the
        // half pixel beside it.
        const QColor middle = shot.pixelColor(strip.left() + strip.width() / 2, strip.center().y());
        QVERIFY2(middle.green() > 240 && middle.red() < 15 && middle.blue() < 15, qPrintable(middle.name()));
    }

    void scaleAndMosaic()
    {
        makeSlider();
        slider->setRibbonList({stop(255, 0, 0, 0.5f)});
        slider->arrow_clicked(0);
        scaleFactor = 1.5f;
        // Changing the global factor does not by itself resize a live slider; setScale() applies
        // it. Heights are cut to whole pixels: 18 becomes 27, and 17 becomes 25 rather than 25.5.
        slider->setScale();
        QCOMPARE(slider->strip()->height(), 27);
        QCOMPARE(slider->arrows().size(), 1);
        QCOMPARE(slider->arrows().at(0)->size(), QSize(15, 25));
        // Rescaling drops the selection made above but keeps the stop and its marker count.
        QCOMPARE(selectedCount(*slider), 0);
        slider->setMosaic(true);
        QVERIFY(slider->strip()->styleSheet().contains(QLatin1String("mosaic.png")));
        slider->setMosaic(false);
        QVERIFY(slider->strip()->styleSheet().isEmpty());
    }
};

QUOR_TEST_MAIN(TestRibbon)
#include "tst_ribbon.moc"
