// The effect preview overlay: which gradient each effect and direction draws,
// the alpha of its colours, the stretch, the frame, and the centre that a
// press places while the centre is editable.

#include "quortest.h"
#include "widgettest.h"

#include "widget/picture/colorwindow.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

const QList<RibbonItem> RedToBlue{RibbonItem{QColor(255, 0, 0), 0.0f}, RibbonItem{QColor(0, 0, 255), 1.0f}};

// 200 x 100 overlay, centre in the middle, rendered on a transparent image.
QImage render(ColorWindow &w)
{
    w.resize(200, 100);
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// "red", "blue", "mixed" or "none" (transparent) for a pixel of the fill.
QString tone(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    if (c.alpha() == 0)
        return QStringLiteral("none");
    if (qAbs(c.alpha() - 150) > 3)
        return QStringLiteral("alpha %1").arg(c.alpha());
    if (c.red() > c.blue() + 60)
        return QStringLiteral("red");
    if (c.blue() > c.red() + 60)
        return QStringLiteral("blue");
    return QStringLiteral("mixed");
}

void press(ColorWindow &w, QPointF pos, bool *accepted = nullptr)
{
    QMouseEvent event(QEvent::MouseButtonPress, pos, w.mapToGlobal(pos.toPoint()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    event.setAccepted(false);
    QApplication::sendEvent(&w, &event);
    if (accepted)
        *accepted = event.isAccepted();
}

} // namespace

class TestColorWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QuorTest::resetScaleAndLanguage(); }

    // Samples: left and right of the middle row, top and bottom of the middle
    // column, the centre; "-" where the kind gives a blend or a seam.
    void modes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("tones");   // left, right, top, bottom, centre
        QTest::newRow("wave right") << 1 << 0 << QStringList{"blue", "red", "-", "-", "mixed"};
        QTest::newRow("wave left") << 1 << 1 << QStringList{"red", "blue", "-", "-", "mixed"};
        QTest::newRow("wave spread") << 1 << 2 << QStringList{"-", "-", "-", "-", "blue"};
        QTest::newRow("wave gather") << 1 << 3 << QStringList{"-", "-", "-", "-", "red"};
        QTest::newRow("wave down") << 1 << 4 << QStringList{"-", "-", "blue", "red", "mixed"};
        QTest::newRow("wave up") << 1 << 5 << QStringList{"-", "-", "red", "blue", "mixed"};
        QTest::newRow("wave, unknown direction") << 1 << 7 << QStringList{"none", "none", "none", "none", "none"};
        QTest::newRow("other effect") << 2 << 0 << QStringList{"none", "none", "none", "none", "none"};
        // Conical from the top, counter-clockwise: left is a quarter turn in.
        QTest::newRow("wheel clockwise") << 0 << 0 << QStringList{"red", "blue", "-", "-", "-"};
        QTest::newRow("wheel counter-clockwise") << 0 << 3 << QStringList{"blue", "red", "-", "-", "-"};
    }

    void modes()
    {
        QFETCH(int, kind);
        QFETCH(int, direction);
        QFETCH(QStringList, tones);
        ColorWindow w;
        w.setMode(1, 1);   // replaced, not added to
        w.setMode(kind, direction);
        w.setRibbon(RedToBlue);
        w.setCenter(100, 50);
        w.setWidth(0);
        const QImage image = render(w);
        const QStringList shown{tone(image, 4, 50), tone(image, 195, 50), tone(image, 100, 4), tone(image, 100, 95),
                                tone(image, 100, 50)};
        for (int i = 0; i < tones.size(); ++i) {
            if (tones.at(i) != QLatin1String("-"))
                QCOMPARE(shown.at(i), tones.at(i));
        }

        if (tones.first() != QLatin1String("none")) {
            QCOMPARE(image.pixelColor(0, 50), QColor(0, 160, 230));
            QCOMPARE(image.pixelColor(199, 50), QColor(0, 160, 230));
        } else {
            // Default pen: a thin black line, nothing inside.
            QCOMPARE(image.pixelColor(0, 50).rgb() & 0xffffff, 0u);
            QVERIFY(image.pixelColor(0, 50).alpha() > 0);
            QCOMPARE(image.pixelColor(3, 50).alpha(), 0);
        }
    }

    void waveSamples()
    {
        ColorWindow w;
        w.setMode(1, 1);
        w.setRibbon(RedToBlue);
        w.setWidth(0);
        QImage image = render(w);
        QCOMPARE(image.pixelColor(2, 50).alpha(), 150);
        QVERIFY(image.pixelColor(2, 50).red() >= 245);
        QVERIFY(image.pixelColor(197, 50).blue() >= 245);

        w.setMode(1, 0);   // right: the ends swap
        image = render(w);
        QVERIFY(image.pixelColor(2, 50).blue() >= 245);
        QVERIFY(image.pixelColor(197, 50).red() >= 245);

        w.setWidth(6);   // twice as long: the right edge is half-way
        image = render(w);
        const QColor half = image.pixelColor(197, 50);
        QVERIFY2(qAbs(half.red() - half.blue()) < 30, qPrintable(half.name()));
    }

    void emptyWheelIsTranslucentBlack()
    {
        ColorWindow w;
        w.setMode(0, 0);
        QCOMPARE(render(w).pixelColor(40, 30), QColor(0, 0, 0, 150));
        w.setRibbon({RibbonItem{QColor(0, 255, 0), 1.0f}});   // no stop below the end: black first stop
        w.setCenter(100, 50);
        const QImage image = render(w);
        // Just past the start, turning counter-clockwise from the top: black.
        QCOMPARE(image.pixelColor(90, 5).alpha(), 150);
        QVERIFY(image.pixelColor(90, 5).green() < 20);
    }

    void widthFactor_data()
    {
        QTest::addColumn<int>("v");
        QTest::addColumn<float>("factor");
        QTest::newRow("0") << 0 << 1.0f;
        QTest::newRow("3") << 3 << 1.5f;
        QTest::newRow("4") << 4 << 1.6666666f;
    }

    void widthFactor()
    {
        QFETCH(int, v);
        QFETCH(float, factor);
        ColorWindow w;
        w.setWidth(v);
        QCOMPARE(w.widthFactorValue(), factor);
    }

    void pressPlacesCentre_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QRect>("marker");
        QTest::newRow("S 1") << 1.0f << 1.0f << QPointF(100.4, 49.6) << QPoint(100, 50) << QRect(91, 41, 18, 18);
        QTest::newRow("S 2, zoom 0.5") << 2.0f << 0.5f << QPointF(120, 60) << QPoint(120, 60) << QRect(111, 51, 36, 36);
    }

    void pressPlacesCentre()
    {
        QFETCH(float, factor);
        QFETCH(float, zoom);
        QFETCH(QPointF, at);
        QFETCH(QPoint, centre);
        QFETCH(QRect, marker);
        scaleFactor = factor;
        ColorWindow w;
        w.resize(400, 200);
        w.setScale(zoom);
        w.setCenter(7, 8);
        bool accepted = false;
        press(w, at, &accepted);
        QVERIFY(accepted);   // the keys below never see it
        QCOMPARE(w.center(), QPoint(7, 8));
        QVERIFY(w.marker()->isHidden());

        w.setCenterVisible(true);
        QVERIFY(!w.marker()->isHidden());
        press(w, at);
        QCOMPARE(w.center(), centre);
        QCOMPARE(w.marker()->geometry(), marker);
        w.setCenterVisible(false);
        QVERIFY(w.marker()->isHidden());
    }
};

QUOR_TEST_MAIN(TestColorWindow)
#include "tst_colorwindow.moc"
