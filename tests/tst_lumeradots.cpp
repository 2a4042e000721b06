// The lighting editor's key buttons and LED dots: the button's hover protocol
// and click order, and the glow the dots paint, sampled from rendered images.

#include "quortest.h"

#include "page/lumera/dotsprite.h"
#include "page/lumera/lumerabutton.h"
#include "page/lumera/lumeralabel.h"
#include "page/lumera/lumeralabel2.h"

#include <QSignalSpy>
#include <QtMath>

namespace {

KeyBtn keyAt(int index)
{
    KeyBtn key;
    key.index = index;
    return key;
}

void sendEnter(QWidget *widget)
{
    QEvent event(QEvent::Enter);
    QApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// The widget alone on a transparent image, without any window background.
QImage rendered(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Pixel at `distance` to the right of the image's centre.
QColor rightOfCentre(const QImage &image, int distance)
{
    return image.pixelColor(image.width() / 2 + distance, image.height() / 2);
}

} // namespace

class TestLumeraDots : public QObject
{
    Q_OBJECT

private slots:
    // ------------------------------------------------------------ button

    void buttonStartsEmpty()
    {
        LumeraButton button;
        QCOMPARE(button.objectName(), QStringLiteral("LumeraButton"));
        QCOMPARE(button.keyBtn().index, -1);
        QVERIFY(!button.isSelected());
        button.setSelected(true);
        QVERIFY(button.isSelected());
        QVERIFY(!button.isChecked());
    }

    // Entering asks for a preview only over an unchecked button, leaving ends
    // one only over a checked button.
    void hoverProtocol_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("hovers");
        QTest::addColumn<int>("leaves");
        QTest::newRow("unchecked") << false << 1 << 0;
        QTest::newRow("checked") << true << 0 << 1;
    }

    void hoverProtocol()
    {
        QFETCH(bool, checked);
        QFETCH(int, hovers);
        QFETCH(int, leaves);
        LumeraButton button;
        button.setKeyBtn(keyAt(17));
        button.setCheckable(true);
        button.setChecked(checked);
        QSignalSpy hover(&button, &LumeraButton::btn_hover);
        QSignalSpy leave(&button, &LumeraButton::btn_leave);

        sendEnter(&button);
        sendLeave(&button);

        QCOMPARE(hover.count(), hovers);
        QCOMPARE(leave.count(), leaves);
        for (const QList<QVariant> &args : hover + leave)
            QCOMPARE(args.at(0).toInt(), 17);
    }

    void clickTogglesBeforeSignal_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checkedAtSignal");
        QTest::newRow("checkable") << true << true;
        QTest::newRow("not checkable") << false << false;
    }

    void clickTogglesBeforeSignal()
    {
        QFETCH(bool, checkable);
        QFETCH(bool, checkedAtSignal);
        LumeraButton button;
        button.setKeyBtn(keyAt(1003));
        button.setCheckable(checkable);
        QList<bool> seen;
        QList<int> indexes;
        connect(&button, &LumeraButton::btn_clicked, &button, [&](int index) {
            seen.append(button.isChecked());
            indexes.append(index);
        });

        button.click();

        QCOMPARE(seen, QList<bool>{checkedAtSignal});
        QCOMPARE(indexes, QList<int>{1003});
    }

    // ------------------------------------------------------------ dots

    void lightDotGlowsFromTheMiddle()
    {
        LumeraLabel dot;
        QCOMPARE(dot.objectName(), QStringLiteral("LumeraLabel"));
        QVERIFY(!dot.color().isValid());
        dot.resize(60, 40);
        dot.setName(QStringLiteral("light"));
        dot.setColor(QColor(255, 0, 0));

        const QImage image = rendered(&dot);
        QCOMPARE(image.pixelColor(30, 20), QColor(255, 0, 0));
        // Full colour out to half the half-diagonal (36 px here).
        QCOMPARE(rightOfCentre(image, 16), QColor(255, 0, 0));
        for (const QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 39), QPoint(59, 39)})
            QVERIFY2(image.pixelColor(corner).alpha() < 12, qPrintable(QString::number(image.pixelColor(corner).alpha())));
    }

    // Dots of one size, shape and colour share one tinted picture; once more
    // colours have passed than the budget holds, a colour asked for again is
    // tinted afresh, never taken from a dropped or reused entry.
    void spritesAreSharedAndSurviveEviction()
    {
        using DotSprite::Shape;
        const QSize size(60, 60);
        const QImage red = DotSprite::image(size, Shape::Zone, 1.0f, QColor(255, 0, 0));
        QCOMPARE(DotSprite::image(size, Shape::Zone, 1.0f, QColor(255, 0, 0)).cacheKey(), red.cacheKey());
        // The scale only shapes a key's core.
        QCOMPARE(DotSprite::image(size, Shape::Zone, 1.5f, QColor(255, 0, 0)).cacheKey(), red.cacheKey());
        QVERIFY(DotSprite::image(size, Shape::Key, 1.5f, QColor(255, 0, 0)).cacheKey()
                != DotSprite::image(size, Shape::Key, 1.0f, QColor(255, 0, 0)).cacheKey());

        const int colours = 2 * DotSprite::SpriteCacheBytes / int(red.sizeInBytes());
        for (int i = 0; i < colours; ++i)
            DotSprite::image(size, Shape::Zone, 1.0f, QColor::fromRgb(QRgb(0xff000000u | uint(i) * 97u)));
        const QImage again = DotSprite::image(size, Shape::Zone, 1.0f, QColor(255, 0, 0));
        QVERIFY(again.cacheKey() != red.cacheKey());
        QCOMPARE(again, red);
        QCOMPARE(again.pixelColor(30, 30), QColor(255, 0, 0));
        QVERIFY(DotSprite::image(QSize(0, 5), Shape::Key, 1.0f, Qt::red).isNull());
    }

    // However many colours a size has seen, each is found again as its own dot.
    void manyColoursFindTheirOwnDots()
    {
        using DotSprite::Shape;
        const QSize size(21, 21);
        QVector<QImage> dots;
        const auto colourOf = [](int i) { return QColor::fromRgb(QRgb(0xff000000u | uint(i) * 0x010203u)); };
        for (int i = 0; i < 700; ++i)
            dots.append(DotSprite::image(size, Shape::Zone, 1.0f, colourOf(i)));
        for (int i = 0; i < dots.size(); ++i) {
            const QImage dot = DotSprite::image(size, Shape::Zone, 1.0f, colourOf(i));
            QCOMPARE(dot.cacheKey(), dots.at(i).cacheKey());
            QCOMPARE(dot.pixelColor(10, 10), colourOf(i));
        }
    }

    // A key's bright core has radius 14 x scale; the faint halo around it does
    // not depend on the scale.
    void keyCoreFollowsScale()
    {
        LumeraLabel dot;
        dot.resize(100, 100);
        dot.setColor(QColor(255, 0, 0));
        dot.setScale(1.0f);
        const QImage single = rendered(&dot);
        dot.setScale(2.0f);
        const QImage doubled = rendered(&dot);

        // Inside both cores: full colour.
        QCOMPARE(rightOfCentre(single, 9), QColor(255, 0, 0));
        QCOMPARE(rightOfCentre(doubled, 18), QColor(255, 0, 0));
        // Between the radii: only the doubled core reaches.
        QVERIFY(rightOfCentre(single, 20).alpha() < 100);
        QVERIFY(rightOfCentre(doubled, 20).alpha() > 200);
        // Outside both cores the halo is the same faint red.
        const QColor halo = rightOfCentre(single, 35);
        QCOMPARE(rightOfCentre(doubled, 35), halo);
        QVERIFY(halo.alpha() > 40 && halo.alpha() < 100);
        QCOMPARE(halo.red(), 255);
        QCOMPARE(halo.green(), 0);
    }

    // A transparent key keeps a faint dark halo: alpha 40 at the centre and
    // 80 half-way out; its core adds nothing.
    void transparentKeyShowsOnlyHalo()
    {
        LumeraLabel dot;
        dot.resize(100, 100);
        dot.setColor(QColor(0, 0, 0, 0));
        const QImage image = rendered(&dot);

        const QColor centre = image.pixelColor(50, 50);
        QCOMPARE(centre.rgb() & 0xffffff, 0u);
        QVERIFY(qAbs(centre.alpha() - 40) <= 2);
        // Half the half-diagonal of a 100 x 100 widget is about 35 px.
        QVERIFY(qAbs(rightOfCentre(image, 35).alpha() - 80) <= 3);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    void mouseDotKeepsColourToAThird()
    {
        LumeraLabel2 dot;
        QCOMPARE(dot.objectName(), QStringLiteral("LumeraLabel2"));
        dot.resize(100, 100);
        dot.setColor(QColor(0, 0, 255));
        const QImage image = rendered(&dot);

        QCOMPARE(image.pixelColor(50, 50), QColor(0, 0, 255));
        // 0.3 of the 70.7 px half-diagonal is full colour, 0.5 no longer.
        QCOMPARE(rightOfCentre(image, 20), QColor(0, 0, 255));
        QVERIFY(rightOfCentre(image, 35).alpha() < 250);
        QVERIFY(image.pixelColor(0, 0).alpha() < 12);
    }
};

QUOR_TEST_MAIN(TestLumeraDots)
#include "tst_lumeradots.moc"
