// The colour palette: colours shown and handed out, the disc and the
// brightness ring under the mouse, the number fields, swatches and presets,
// the layouts per device type and the user gradient file.

#include "quortest.h"
#include "settingstest.h"
#include "widgettest.h"
#include "xmltree.h"

#include "core/languagesettings.h"
#include "widget/colour/palette.h"
#include "widget/colour/ribbon.h"
#include "widget/colour/ribbonslider.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtMath>

using QuorTest::part;

// This lets a QVariant hold a gradient, the form in which QSignalSpy keeps the argument of
// ribbonChanged and from which the tests take it back with value<>(). The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(QList<RibbonItem>)

namespace {

// Alpha comes last, after the position, so that the many opaque stops can leave it out: stop(1, 2,
// 3, 0.5f) is an opaque colour halfway along the gradient.
RibbonItem stop(int r, int g, int b, float point, int a = 255)
{
    return {QColor(r, g, b, a), point};
}

QStringList texts(const QList<RibbonItem> &items)
{
    QStringList out;
    for (const RibbonItem &item : items)
        out << QStringLiteral("%1@%2").arg(item.color.name(QColor::HexArgb)).arg(double(item.point));
    return out;
}

// A widget reports hasFocus() only inside the active window, so the tests that type into fields
// have to go through here first.
void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// The spy must hold at least one signal, since last() on an empty list is not allowed. Callers
// provoke the signal first.
QColor lastColour(const QSignalSpy &spy)
{
    return spy.last().at(0).value<QColor>();
}

// The path is put together on each call because dataPath is a variable set at run time.
QString ribbonFile()
{
    return dataPath + QStringLiteral("/xml/quor_ribbon.xml");
}

} // namespace

// The palettes are local to each test, but the scale factor, the language, the three tables of
// default gradients and the gradient file are shared. Tests set scaleFactor before they construct
// a Palette, so that its geometry is worked out with that factor, and cleanup() undoes all of it.
class TestPalette : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy looks up the argument types of a signal by name when it records, so the gradient
    // list has to be registered before the first spy on ribbonChanged.
    void initTestCase() { qRegisterMetaType<QList<RibbonItem>>(); }

    // This runs after each test function and each data row. Leftover table entries would change
    // the presets of the next test, and a leftover file would give it a user gradient it did not
    // save. If there is no file, remove() just returns false.
    void cleanup()
    {
        QuorTest::resetScaleAndLanguage();
        defRibbonKeyboard.clear();
        defRibbonMouse.clear();
        defRibbonList.clear();
        QFile::remove(ribbonFile());
    }

    // ------------------------------------------------------------ colour in, colour out

    void setColorPlacesPoint_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QColor>("given");
        QTest::addColumn<QColor>("handedOut");
        QTest::addColumn<QColor>("ring");
        QTest::addColumn<double>("angle");    // counter-clockwise from the top
        QTest::addColumn<double>("value");
        for (float f : {1.0f, 1.5f}) {
            const QByteArray s = f == 1.0f ? " 1.0" : " 1.5";
            QTest::newRow("red" + s) << f << QColor(255, 0, 0) << QColor(255, 0, 0) << QColor(255, 0, 0) << 0.0 << 360.0;
            // The value is the largest channel on a scale of 360: 128 * 360 / 255 = 180.7. Turning
            // it back into a colour cuts off the fraction, so 128 comes out as 127, while the ring
            // colour is the same hue at full brightness.
            QTest::newRow("dark red" + s) << f << QColor(128, 0, 0) << QColor(127, 0, 0) << QColor(255, 0, 0) << 0.0
                                         << 180.7;
            QTest::newRow("yellow" + s) << f << QColor(255, 255, 0) << QColor(255, 255, 0) << QColor(255, 255, 0)
                                       << 60.0 << 360.0;
            QTest::newRow("cyan" + s) << f << QColor(0, 255, 255) << QColor(0, 255, 255) << QColor(0, 255, 255)
                                     << 180.0 << 360.0;
            QTest::newRow("magenta" + s) << f << QColor(255, 0, 255) << QColor(255, 0, 255) << QColor(255, 0, 255)
                                        << 300.0 << 360.0;
        }
        // The largest channel, 204, gives the value 288. The ring colour stretches the others by
        // 255 / 204 and cuts them: 51 becomes 63 and 153 becomes 191. Scaling back by 0.8 gives
        // 50.4 and 152.8, hence 50 and 152. The angle of -1 skips the position check, as this
        // colour is not fully saturated.
        QTest::newRow("swatch 9 loses a step") << 1.0f << QColor(51, 204, 153) << QColor(50, 204, 152)
                                               << QColor(63, 255, 191) << -1.0 << 288.0;
    }
    void setColorPlacesPoint()
    {
        QFETCH(float, factor);
        QFETCH(QColor, given);
        QFETCH(QColor, handedOut);
        QFETCH(QColor, ring);
        QFETCH(double, angle);
        QFETCH(double, value);
        scaleFactor = factor;
        Palette palette;
        QSignalSpy spy(&palette, &Palette::colorChanged);
        palette.setColor(given);
        QCOMPARE(palette.color(), handedOut);
        QCOMPARE(palette.ringColor(), ring);
        QVERIFY(qAbs(palette.value() - value) < 0.05);
        // Setting a colour from code is silent; colorChanged is for what the user does. A page
        // that answers the signal by setting the colour therefore starts no loop.
        QCOMPARE(spy.count(), 0);
        // The fields show the colour as given, not as handed out: for dark red they read 128 while
        // color() returns 127.
        QCOMPARE(part<QLineEdit>(&palette, "editR")->text(), QString::number(given.red()));
        QCOMPARE(part<QLineEdit>(&palette, "editB")->text(), QString::number(given.blue()));
        if (angle < 0)
            return;
        // Saturated colours sit on the disc's edge, at R - S from the centre.
        const double cx = 66 * factor;
        const QPoint p = palette.point();
        // Both differences are centre minus point, so dy is positive above the centre and dx
        // positive to the left of it. With dx as the first argument, atan2 is 0 at the top and
        // grows counter-clockwise; its negative half is moved up to give 0 to 360.
        const double dx = cx - p.x(), dy = cx - p.y();
        const double distance = std::hypot(dx, dy);
        double shown = qRadiansToDegrees(std::atan2(dx, dy));
        if (shown < 0)
            shown += 360;
        // At factor 1.0 the radius is 55 and the expected distance 54; at 1.5 the radius is cut to
        // 82 and the distance is 80.5. Two pixels of leeway cover the rounding of the point to
        // whole pixels.
        QVERIFY2(qAbs(distance - (palette.radius() - factor)) <= 2, qPrintable(QString::number(distance)));
        // Angles wrap round, so the shorter way counts: red expected at 0 but shown at 359.5 is
        // off by 0.5 and not by 359.5.
        QVERIFY2(qMin(qAbs(shown - angle), 360 - qAbs(shown - angle)) <= 1.5, qPrintable(QString::number(shown)));
    }

    void greysAndModes()
    {
        Palette palette;
        palette.setColor(QColor(255, 255, 0));
        const QPoint yellow = palette.point();
        palette.setColor(QColor(128, 128, 128));
        // A middle grey has no hue, and the marker stays where the last colour put it. Black and
        // white behave differently and send it to the centre, as the next checks show.
        QCOMPARE(palette.point(), yellow);
        palette.setColor(QColor(0, 0, 0));
        QCOMPARE(palette.point(), QPoint(66, 66));
        QCOMPARE(palette.color(), QColor(0, 0, 0));
        // Black has already left the marker in the centre, so red moves it away first; otherwise
        // the check after white would hold even if white did nothing.
        palette.setColor(QColor(255, 0, 0));
        palette.setColor(QColor(255, 255, 255));
        QCOMPARE(palette.point(), QPoint(66, 66));

        // In these two modes the colour that comes out does not follow the one set: red turns into
        // a fixed blue in mode 4, and a nearly black red turns into white in mode 3.
        palette.setColorMode(4);
        palette.setColor(QColor(255, 0, 0));
        QCOMPARE(palette.color(), QColor(0, 200, 255));
        palette.setColorMode(3);
        palette.setColor(QColor(12, 0, 0));
        QCOMPARE(palette.color(), QColor(255, 255, 255));
    }

    // The knob sits on the ring at the value's clockwise angle from the top.
    void knobFollowsValue()
    {
        Palette palette;
        palette.resize(341, 310);
        // The knob is found in the drawn picture by its orange-red: much red, with green and blue
        // held below limits. A fresh picture is taken for each call, so it shows the colour set
        // just before.
        auto knobAt = [&](int x, int y) {
            const QColor c = palette.grab().toImage().pixelColor(x, y);
            return c.red() > 200 && c.green() < 130 && c.blue() < 100;
        };
        palette.setColor(QColor(255, 0, 0));
        // Full brightness is the value 360, a whole turn, which ends at the top again. The
        // half-bright red further down has the value 180.7 and lands at the bottom, 60 pixels
        // below the centre at (66, 66).
        QVERIFY(knobAt(65, 5));
        QVERIFY(!knobAt(66, 126));
        palette.setColor(QColor(128, 0, 0));
        QVERIFY(!knobAt(65, 5));
        QVERIFY(knobAt(66, 126));
    }

    // ------------------------------------------------------------ mouse

    void ringPressThenMove()
    {
        Palette palette;
        palette.resize(341, 310);
        palette.setColor(QColor(255, 0, 0));
        QSignalSpy spy(&palette, &Palette::colorChanged);
        // The point lies 60 pixels straight to the right of the centre, a quarter turn clockwise,
        // so the value becomes 90. The press moves the knob without a signal; colorChanged comes
        // with the move that follows.
        QTest::mousePress(&palette, Qt::LeftButton, {}, QPoint(126, 66));
        QCOMPARE(palette.value(), 90.0f);
        QCOMPARE(spy.count(), 0);
        // The event is built by hand to carry the state of a drag: no button caused it, but the
        // left one is held down.
        QMouseEvent move(QEvent::MouseMove, QPoint(128, 66), palette.mapToGlobal(QPoint(128, 66)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&palette, &move);
        QCOMPARE(spy.count(), 1);
        // The move stays level with the centre, so the value is still 90 and red is 255 * 90 / 360
        // = 63.75, cut to 63. The number field follows the drag as well.
        QCOMPARE(lastColour(spy), QColor(63, 0, 0));
        QCOMPARE(part<QLineEdit>(&palette, "editR")->text(), QStringLiteral("63"));
    }

    void discPressTakesPixel_data() { QuorTest::addFactorRows(); }
    void discPressTakesPixel()
    {
        QFETCH(float, factor);
        scaleFactor = factor;
        Palette palette;
        palette.resize(scaled(341), scaled(310));
        // Blue has a channel at 255, so the value is at its maximum and brightness takes nothing
        // off the picked colour. At a lower value the emitted colour would not have to match the
        // pixel of the disc.
        palette.setColor(QColor(0, 0, 255));
        // The picture is taken before the first press, so the expected colours come from the disc
        // with no marker moved to the tested points yet.
        const QImage before = palette.grab().toImage();
        QSignalSpy spy(&palette, &Palette::colorChanged);
        for (const QPoint p : {QPoint(scaled(50), scaled(30)), QPoint(scaled(90), scaled(90)), QPoint(scaled(66), scaled(66))}) {
            // A press on the disc emits at once, unlike one on the ring, so three presses give
            // three signals. The marker lands exactly on the pixel pressed.
            QTest::mousePress(&palette, Qt::LeftButton, {}, p);
            QCOMPARE(lastColour(spy).rgba(), before.pixelColor(p).rgba());
            QCOMPARE(palette.point(), p);
        }
        QCOMPARE(spy.count(), 3);
        // The middle of the disc is white.
        QCOMPARE(lastColour(spy), QColor(255, 255, 255));
    }

    void pressBeyondRingSquareDoesNothing_data() { QuorTest::addFactorRows(); }
    void pressBeyondRingSquareDoesNothing()
    {
        QFETCH(float, factor);
        scaleFactor = factor;
        Palette palette;
        palette.resize(scaled(341), scaled(310));
        palette.setColor(QColor(255, 0, 0));
        QSignalSpy spy(&palette, &Palette::colorChanged);
        // The ring sits in a square of 132 design pixels, twice the centre at 66, with pixels 0 to
        // 131. At factor 1.5 the edge is 198, the first pixel outside, and the press at edge - 1
        // further down is the last one that counts.
        const int edge = int(132 * factor);
        QTest::mousePress(&palette, Qt::LeftButton, {}, QPoint(edge, scaled(66)));
        QCOMPARE(palette.value(), 360.0f);
        QTest::mousePress(&palette, Qt::LeftButton, {}, QPoint(scaled(66), edge));
        QCOMPARE(palette.value(), 360.0f);
        QCOMPARE(spy.count(), 0);
        QTest::mousePress(&palette, Qt::LeftButton, {}, QPoint(edge - 1, scaled(66)));
        // scaled(66) need not be the exact centre line at each factor, so the angle is only
        // required to be within one degree of 90.
        QVERIFY(qAbs(palette.value() - 90) < 1);
    }

    // ------------------------------------------------------------ fields

    void typingCountsOnlyWithFocus()
    {
        Palette palette;
        activate(&palette);
        palette.setColor(QColor(255, 0, 0));
        QSignalSpy spy(&palette, &Palette::colorChanged);
        auto *editG = part<QLineEdit>(&palette, "editG");
        // The text changes, but the field has no focus, so the change is not taken as typing. This
        // is what lets code fill the fields without altering the colour or sending signals.
        editG->setText(QStringLiteral("20"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(palette.ringColor(), QColor(255, 0, 0));

        editG->setFocus();
        QTRY_VERIFY(editG->hasFocus());
        // With the old text selected, the first key replaces it. Each digit counts as it is typed,
        // so the palette passes through green 2 before it reaches 20, which is why the last signal
        // is read and not the count.
        editG->selectAll();
        QTest::keyClicks(editG, QStringLiteral("20"));
        QCOMPARE(lastColour(spy), QColor(255, 20, 0));
        QCOMPARE(editG->text(), QStringLiteral("20"));
        // The validator refuses a fourth digit; more than 255 would count as 255.
        QTest::keyClicks(editG, QStringLiteral("0"));
        QCOMPARE(editG->text(), QStringLiteral("200"));
        QTest::keyClicks(editG, QStringLiteral("9"));
        QCOMPARE(editG->text(), QStringLiteral("200"));
        // The slot is called directly to get past the validator, while editG still has the focus
        // that makes the text count. 999 is held to 255, so red and green are both full and the
        // ring turns yellow.
        palette.on_editG_textChanged(QStringLiteral("999"));
        QCOMPARE(palette.ringColor(), QColor(255, 255, 0));

        // On type 5 the red field sets every channel.
        palette.setDeviceType(5);
        auto *editR = part<QLineEdit>(&palette, "editR");
        editR->setFocus();
        QTRY_VERIFY(editR->hasFocus());
        editR->selectAll();
        QTest::keyClicks(editR, QStringLiteral("51"));
        // The ring shows the hue at full brightness, so 51 in all three channels becomes white
        // there, while the colour sent out keeps the brightness and stays 51.
        QCOMPARE(palette.ringColor(), QColor(255, 255, 255));
        QCOMPARE(lastColour(spy), QColor(51, 51, 51));
        QCOMPARE(part<QLineEdit>(&palette, "editB")->text(), QStringLiteral("51"));
    }

    // ------------------------------------------------------------ swatches and presets

    void swatches_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<QColor>("emitted");
        // The swatch stands for (51, 204, 153), but its press sends out the colour that has been
        // through value and ring, with the same lost step as in setColorPlacesPoint().
        QTest::newRow("9") << 0 << "btnColor9" << QColor(50, 204, 152);
        QTest::newRow("12") << 0 << "btnColor12" << QColor(0, 0, 255);
        QTest::newRow("15 black") << 0 << "btnColor15" << QColor(0, 0, 0);
        // The same swatch means black or no colour at all, depending on the device type. The alpha
        // is the whole difference, so the comparison uses rgba().
        QTest::newRow("15 transparent on 100") << 100 << "btnColor15" << QColor(0, 0, 0, 0);
        QTest::newRow("red-blue 20") << 2 << "btnColor20" << QColor(128, 0, 255);
    }
    void swatches()
    {
        QFETCH(int, type);
        QFETCH(QString, swatch);
        QFETCH(QColor, emitted);
        Palette palette;
        palette.setDeviceType(type);
        // Type 2 shows its red-blue swatches only while the presets are hidden, so this call is
        // needed for the row with swatch 20.
        palette.setRibbonsVisible(false);
        palette.show();
        QSignalSpy spy(&palette, &Palette::colorChanged);
        auto *button = part<QPushButton>(&palette, swatch.toLatin1().constData());
        // The right button is tried first and must leave the spy empty. The swatch answers to the
        // press itself, so no release is sent.
        QTest::mousePress(button, Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(spy.count(), 0);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(lastColour(spy).rgba(), emitted.rgba());
        QCOMPARE(palette.color().rgba(), emitted.rgba());
    }

    // A picker makes its parts when first polished or asked to show
    // something, and Tab still reaches them where the picker sits in its window.
    void partsMadeWhenNeededInTabOrder()
    {
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *palette = new Palette(&window);
        auto *after = new QLineEdit(&window);
        // Right after construction the picker has no child widgets. Tests that look up a part must
        // therefore polish it, show it or call something that makes the parts beforehand.
        QVERIFY(!palette->findChild<QWidget *>());
        window.show();
        QVERIFY(palette->findChild<QLineEdit *>(QStringLiteral("editR")));

        QList<QWidget *> expected = {before};
        // findChildren() returns the parts in the order of the child list, so the parts are
        // expected in the Tab chain in that same order. Parts that take no focus are left out on
        // both sides.
        for (QWidget *part : palette->findChildren<QWidget *>()) {
            if (part->focusPolicy() != Qt::NoFocus)
                expected << part;
        }
        expected << after;
        // The count rules out a pass with no focusable part at all, in which case the chain would
        // be little more than the two line edits around the picker.
        QVERIFY(expected.size() > 3);
        QList<QWidget *> chain;
        // The focus chain is a ring, so the walk starts at the field before the picker and stops
        // once it has as many widgets as expected. Parts added late must be inside it, not behind
        // the field that follows the picker.
        for (QWidget *w = before; chain.size() < expected.size(); w = w->nextInFocusChain()) {
            if (w->focusPolicy() != Qt::NoFocus)
                chain << w;
        }
        QCOMPARE(chain, expected);

        Palette asked;
        // This picker is neither shown nor polished: setColor() by itself makes the parts and
        // fills them.
        asked.setColor(QColor(1, 2, 3));
        QCOMPARE(part<QLineEdit>(&asked, "editB")->text(), QStringLiteral("3"));
    }

    void presetPressEmitsStops()
    {
        Palette palette;
        // The presets are made with the picker's polish, as it comes on screen.
        palette.ensurePolished();
        QSignalSpy spy(&palette, &Palette::ribbonChanged);
        auto *ribbon3 = part<Ribbon>(&palette, "ribbon3");
        // The preset gets a gradient that no table holds, so the stops in the signal can only come
        // from the ribbon that was pressed.
        ribbon3->setRibbonList({stop(1, 2, 3, 0.5f)});
        QTest::mousePress(ribbon3, Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(spy.count(), 0);
        QTest::mousePress(ribbon3, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(texts(spy.last().at(0).value<QList<RibbonItem>>()), texts({stop(1, 2, 3, 0.5f)}));
    }

    void presetsPerTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("table");   // 0 keyboard, 1 mouse, 2 list
        QTest::newRow("keyboard 3") << 3 << 0;
        QTest::newRow("two-zone 2") << 2 << 0;
        QTest::newRow("editor 100") << 100 << 0;
        QTest::newRow("mouse 6") << 6 << 1;
        // Types 10 and 16 both read the list table, and with 17 the keyboard table is in use
        // again. Types with no table of their own fall back to the keyboard's, as 2 and 100 do.
        QTest::newRow("list 10") << 10 << 2;
        QTest::newRow("list 16") << 16 << 2;
        QTest::newRow("after the list 17") << 17 << 0;
    }
    void presetsPerTable()
    {
        QFETCH(int, type);
        QFETCH(int, table);
        RibbonTable *tables[3] = {&defRibbonKeyboard, &defRibbonMouse, &defRibbonList};
        for (int i = 0; i < 3; ++i) {
            // Every table holds mode 4 with presets 1 and 2 only, told apart by colour.
            (*tables[i])[4][1] = {stop(10 * (i + 1), 0, 0, 0.1f)};
            (*tables[i])[4][2] = {stop(0, 10 * (i + 1), 0, 0.2f)};
        }
        Palette palette;
        palette.setDeviceType(type);
        auto *ribbon3 = part<Ribbon>(&palette, "ribbon3");
        // The tables have no third preset for this mode, so this marker has to survive the
        // loading: a missing preset leaves its ribbon as it was and does not clear it.
        ribbon3->setRibbonList({stop(7, 7, 7, 0.7f)});
        palette.loadDefaultRibbons(4);
        const int tone = 10 * (table + 1);
        QCOMPARE(texts(part<Ribbon>(&palette, "ribbon1")->ribbonList()), texts({stop(tone, 0, 0, 0.1f)}));
        QCOMPARE(texts(part<Ribbon>(&palette, "ribbon2")->ribbonList()), texts({stop(0, tone, 0, 0.2f)}));
        QCOMPARE(texts(ribbon3->ribbonList()), texts({stop(7, 7, 7, 0.7f)}));
        // Without a user gradient the fourth preset repeats the first.
        QCOMPARE(texts(part<Ribbon>(&palette, "ribbon4")->ribbonList()), texts({stop(tone, 0, 0, 0.1f)}));
        // A mode the table lacks changes nothing and adds no entry.
        palette.loadDefaultRibbons(9);
        // Reading a map with the index operator would insert an empty entry for mode 9. The check
        // makes sure that the lookup leaves the shared table as it is.
        QVERIFY(!tables[table]->contains(9));
        QCOMPARE(texts(part<Ribbon>(&palette, "ribbon1")->ribbonList()), texts({stop(tone, 0, 0, 0.1f)}));
    }

    // ------------------------------------------------------------ layouts

    void heights_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("ribbons");
        QTest::addColumn<bool>("buttons");
        QTest::addColumn<int>("height");      // design value
        QTest::addColumn<QRect>("preview");   // widgetColor, design value
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // The lists name samples, not all parts: the first and last swatch or preset stands for
        // its whole row.
        const QStringList standard{"labR", "labG", "labB", "editR", "editG", "editB", "btnColor1", "btnColor15"};
        const QStringList redBlue{"btnColor16", "btnColor21"};
        const QStringList presets{"ribbon1", "ribbon4"};
        for (float f : {1.0f, 1.5f}) {
            const QByteArray s = f == 1.0f ? " 1.0" : " 1.5";
            // Type 2 has its own look only without presets. With them it shows the standard fields
            // and swatches, and the red-blue ones stay hidden. The row of presets takes 28 pixels:
            // the preview moves from 148 to 176 and the height grows from 282 to 310.
            QTest::newRow("presets" + s) << f << 2 << true << true << 310 << QRect(0, 176, 58, 30)
                                         << standard + presets + QStringList{"btnLayout"} << redBlue;
            QTest::newRow("other" + s) << f << 0 << false << true << 282 << QRect(0, 148, 58, 30)
                                       << standard << presets + redBlue;
            // Hiding the buttons takes 18 pixels off here, from 282 to 264. Type 2 without presets
            // already has its height of 215 with the buttons showing.
            QTest::newRow("other, no buttons" + s) << f << 0 << false << false << 264 << QRect(0, 148, 58, 30)
                                                   << standard << presets + redBlue + QStringList{"btnLayout"};
            QTest::newRow("type 2" + s) << f << 2 << false << true << 215 << QRect(0, 148, 58, 36)
                                        << QStringList{"labR", "labB", "editR", "editB"} + redBlue
                                        << QStringList{"labG", "editG", "btnColor1", "btnColor15"} + presets;
            QTest::newRow("type 2, no buttons" + s) << f << 2 << true << false << 215 << QRect(0, 176, 58, 30)
                                                    << presets << QStringList{"btnLayout"};
            // Type 5 keeps a single number field and none of the swatches or channel labels, which
            // makes it the lowest layout of all the rows.
            QTest::newRow("type 5" + s) << f << 5 << false << true << 176 << QRect(0, 148, 58, 30)
                                        << QStringList{"editB"}
                                        << QStringList{"labB", "editR", "editG", "btnColor1", "btnColor16"} + presets;
        }
    }
    void heights()
    {
        QFETCH(float, factor);
        QFETCH(int, type);
        QFETCH(bool, ribbons);
        QFETCH(bool, buttons);
        QFETCH(int, height);
        QFETCH(QRect, preview);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        scaleFactor = factor;
        Palette palette;
        // A new palette has the full height before any type is set, so a layout around it can
        // reserve the space without waiting for the parts.
        QCOMPARE(palette.height(), scaled(310));
        palette.setDeviceType(type);
        palette.setRibbonsVisible(ribbons);
        palette.setButtonsVisible(buttons);
        // isVisible() is true only when the parents are visible too, so the palette has to be on
        // screen before the lists of shown and hidden parts mean anything.
        palette.show();
        QCOMPARE(palette.height(), scaled(height));
        // The minimum follows the height, which keeps a surrounding layout from squeezing the
        // palette below its design.
        QCOMPARE(palette.minimumHeight(), scaled(height));
        QCOMPARE(part<QWidget>(&palette, "widgetColor")->geometry(),
                 scaledRect(preview.x(), preview.y(), preview.width(), preview.height()));
        for (const QString &name : shown)
            QVERIFY2(part<QWidget>(&palette, name.toLatin1().constData())->isVisible(), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!part<QWidget>(&palette, name.toLatin1().constData())->isVisible(), qPrintable(name));
    }

    void scaledParts_data() { QuorTest::addFactorRows(); }
    void scaledParts()
    {
        QFETCH(float, factor);
        scaleFactor = factor;
        Palette palette;
        palette.ensurePolished();
        // Lengths used as whole numbers are cut, not rounded: 55 * 1.5 = 82.5 gives 82, and the
        // field font of 11 gives 16.
        QCOMPARE(palette.radius(), int(55 * factor));
        QCOMPARE(part<Ribbon>(&palette, "ribbon4")->geometry(), scaledRect(105, 148, 27, 18));
        QCOMPARE(part<QWidget>(&palette, "editG")->geometry(), scaledRect(20, 236, 38, 16));
        QCOMPARE(part<QWidget>(&palette, "btnColor9")->geometry(), scaledRect(116, 216, 16, 16));
        QCOMPARE(part<QWidget>(&palette, "btnColor20")->geometry(), scaledRect(96, 168, 16, 16));
        QCOMPARE(part<QWidget>(&palette, "btnLayout")->geometry(), scaledRect(0, 288, 132, 22));
        QCOMPARE(part<QWidget>(&palette, "btnOk")->height(), scaled(22));
        QCOMPARE(part<QWidget>(&palette, "editR")->font().pixelSize(), int(11 * factor));
        QCOMPARE(part<QWidget>(&palette, "labR")->font().pixelSize(), int(14 * factor));
        // Borders in the style sheet keep their fraction, 1.5px at factor 1.5, unlike the radius
        // and the font sizes above.
        const QString edge = factor == 1.0f ? QStringLiteral("1px") : QStringLiteral("1.5px");
        QVERIFY(part<QWidget>(&palette, "editB")->styleSheet().contains(QStringLiteral("border-left: ") + edge));
        // Type 5 without presets moves the blue field beside the preview.
        palette.setDeviceType(5);
        palette.setRibbonsVisible(false);
        QCOMPARE(part<QWidget>(&palette, "editB")->geometry(), scaledRect(76, 148, 40, 16));
    }

    void buttonsAndLanguage()
    {
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_en.ini"));
        Palette palette;
        // The language is set before the picker is polished, and the buttons must still carry its
        // texts once it is.
        palette.setLanguage();
        palette.ensurePolished();
        QCOMPARE(part<QPushButton>(&palette, "btnOk")->text(), QStringLiteral("OK"));
        QCOMPARE(part<QPushButton>(&palette, "btnCancel")->text(), QStringLiteral("CANCEL"));
        // These signals are named after the inner buttons, which is what lets the lighting page
        // bind them by name, as in on_palette1_btnOk_clicked.
        QSignalSpy ok(&palette, &Palette::btnOk_clicked);
        QSignalSpy cancel(&palette, &Palette::btnCancel_clicked);
        palette.show();
        QTest::mouseClick(part<QPushButton>(&palette, "btnOk"), Qt::LeftButton);
        QTest::mouseClick(part<QPushButton>(&palette, "btnCancel"), Qt::LeftButton);
        QCOMPARE(ok.count(), 1);
        QCOMPARE(cancel.count(), 1);
    }


    // ------------------------------------------------------------ pictures

    void screenshots_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("height");
        // Each row has two points to probe and the colour expected at each, so a disc of one
        // colour can be told from one that runs from left to right.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QPoint>("at2");
        QTest::addColumn<QColor>("colour2");
        // Full hue disc: white middle, red swatch 1. Type 2: red to magenta on the
        // left, magenta to blue on the right, no whitening. Type 5 in mode 4: one colour.
        QTest::newRow("type 0") << 0 << 310 << QPoint(66, 66) << QColor(255, 255, 255) << QPoint(84, 184)
                                << QColor(255, 0, 0);
        // Both points lie 40 pixels from the centre, on its level. The left one is halfway between
        // red and magenta, the right one halfway between magenta and blue.
        QTest::newRow("type 2") << 2 << 215 << QPoint(26, 66) << QColor(255, 0, 128) << QPoint(106, 66)
                                << QColor(128, 0, 255);
        QTest::newRow("type 5") << 5 << 176 << QPoint(40, 70) << QColor(0, 200, 255) << QPoint(90, 60)
                                << QColor(0, 200, 255);
    }
    void screenshots()
    {
        QFETCH(int, type);
        QFETCH(int, height);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        QFETCH(QPoint, at2);
        QFETCH(QColor, colour2);
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_en.ini"));
        Palette palette;
        palette.setLanguage();
        palette.setDeviceType(type);
        // The mode comes before setColor(), because the fixed colour of mode 4 then replaces the
        // one given, as greysAndModes() shows.
        if (type == 5)
            palette.setColorMode(4);
        palette.setColor(QColor(255, 90, 50));
        palette.setRibbonsVisible(type == 0);
        palette.setButtonsVisible(true);
        // The width is fixed so that the picture has a known size. The height is left to the
        // palette and must match the one heights() expects for the same layout.
        palette.setFixedWidth(136);
        palette.show();
        const QImage shot(QuorTest::saveScreenshot(&palette, QStringLiteral("palette_type%1").arg(type)));
        QCOMPARE(shot.size(), QSize(136, height));
        for (const auto &[p, c] : {std::pair<QPoint, QColor>{at, colour}, {at2, colour2}}) {
            const QColor shown = shot.pixelColor(p);
            // Each channel may differ by 12, since the disc is a drawn gradient and the probed
            // pixel need not hit the ideal colour exactly.
            QVERIFY2(qAbs(shown.red() - c.red()) <= 12 && qAbs(shown.green() - c.green()) <= 12
                         && qAbs(shown.blue() - c.blue()) <= 12,
                     qPrintable(QStringLiteral("(%1,%2): %3").arg(p.x()).arg(p.y()).arg(shown.name())));
        }
    }

    // ------------------------------------------------------------ user gradients

    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // The text is read in pairs in the order red, green, blue, alpha: ff, 5a, 32 and 80 are
        // 255, 90, 50 and 128.
        QTest::newRow("eight digits") << "ff5a3280" << QColor(255, 90, 50, 128);
        QTest::newRow("upper case") << "00FF00FF" << QColor(0, 255, 0, 255);
        // Six digits are enough for a colour, but the missing alpha pair reads as 0, so the result
        // is fully transparent. Below six characters the text is not read at all and gives opaque
        // black.
        QTest::newRow("six digits: alpha 0") << "ff0000" << QColor(255, 0, 0, 0);
        QTest::newRow("bad pair reads 0") << "zz00ffff" << QColor(0, 0, 255, 255);
        QTest::newRow("five characters") << "fffff" << QColor(0, 0, 0, 255);
        QTest::newRow("empty") << "" << QColor(0, 0, 0, 255);
        // The pair "-1" is a valid number but lies outside the range of a channel, so QColor
        // becomes invalid instead of reading 0 as for "zz".
        QTest::newRow("sign: invalid") << "-1ffffff" << QColor();
    }
    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        const QColor read = Palette::colorFromRgbaText(text);
        // Validity is compared first because an invalid QColor also reports opaque black through
        // rgba() and could not be told from the rows for short texts.
        QCOMPARE(read.isValid(), colour.isValid());
        if (colour.isValid())
            QCOMPARE(read.rgba(), colour.rgba());
    }

    void userGradientFile()
    {
        // The whole directory is removed, so the first save has to create it along with the file.
        QVERIFY(QDir(dataPath + QStringLiteral("/xml")).removeRecursively());
        const QList<RibbonItem> keyboard{stop(255, 0, 0, 0.125f), stop(0, 0, 255, 0.333333f, 128)};
        {
            Palette palette;
            QVERIFY(palette.saveRibbon({stop(1, 2, 3, 0.5f)}, QStringLiteral("keyboard")));
            QVERIFY(QFile::exists(ribbonFile()));
            QVERIFY(palette.saveRibbon({stop(0, 255, 0, 1.0f)}, QStringLiteral("mouse")));
            // The second save under a name replaces the first and goes to the end of the file,
            // which is why the mouse comes before the keyboard in the expected tree. The mouse
            // entry itself is left alone.
            QVERIFY(palette.saveRibbon(keyboard, QStringLiteral("keyboard")));
            // Saving also makes the gradient the palette's current user gradient, with no need to
            // load it again.
            QCOMPARE(texts(palette.userRibbon()), texts(keyboard));
        }
        const XmlTree::Node expected = XmlTree::fromString(QStringLiteral(
            "<Parameters>"
            "<mouse><ribItem rgb=\"00ff00ff\" point=\"1\"/></mouse>"
            "<keyboard><ribItem rgb=\"ff0000ff\" point=\"0.125\"/><ribItem rgb=\"0000ff80\" point=\"0.333333\"/></keyboard>"
            "</Parameters>"));
        QUOR_COMPARE_XML(XmlTree::fromFile(ribbonFile()), expected);

        // The palette that saved is gone by now, so what this one returns can only have come from
        // the file.
        Palette reader;
        // Mode 1 needs an entry in the table, since loading a mode the table lacks changes
        // nothing. The user gradient then takes the fourth preset, which would otherwise repeat
        // this first one.
        defRibbonKeyboard[1][1] = {stop(9, 9, 9, 0.0f)};
        reader.loadRibbon(QStringLiteral("keyboard"));
        QCOMPARE(texts(reader.userRibbon()), texts(keyboard));
        reader.loadDefaultRibbons(1);
        QCOMPARE(texts(part<Ribbon>(&reader, "ribbon4")->ribbonList()), texts(keyboard));
        // A name that is not in the file empties the user gradient; the one loaded before does not
        // stay.
        reader.loadRibbon(QStringLiteral("lumera"));
        QVERIFY(reader.userRibbon().isEmpty());
    }

    // A damaged or hand-edited file holding a name more than once: the palette
    // reads the last of them, and every save leaves one, with what was saved.
    void duplicateGradientNameReadsBackWhatWasSaved()
    {
        QVERIFY(SettingsTest::writeFile(ribbonFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameters>"
                                                      "<keyboard><ribItem rgb=\"010101ff\" point=\"0\"/></keyboard>"
                                                      "<mouse><ribItem rgb=\"00ff00ff\" point=\"1\"/></mouse>"
                                                      "<keyboard><ribItem rgb=\"020202ff\" point=\"0.5\"/></keyboard>"
                                                      "<keyboard><ribItem rgb=\"030303ff\" point=\"1\"/></keyboard>"
                                                      "</Parameters>"));
        Palette palette;
        palette.loadRibbon(QStringLiteral("keyboard"));
        QCOMPARE(texts(palette.userRibbon()), texts({stop(3, 3, 3, 1.0f)}));
        // Two saves follow each other: the first has to clear away all three old entries, the
        // second the one that the first left. The mouse entry stood between the duplicates and
        // must come through both.
        const QList<QPair<RibbonItem, QString>> saves = {{stop(4, 4, 4, 0.25f), "<ribItem rgb='040404ff' point='0.25'/>"},
                                                         {stop(5, 5, 5, 0.75f), "<ribItem rgb='050505ff' point='0.75'/>"}};
        for (const auto &save : saves) {
            QVERIFY(palette.saveRibbon({save.first}, QStringLiteral("keyboard")));
            QUOR_COMPARE_XML(XmlTree::fromFile(ribbonFile()),
                             XmlTree::fromString("<Parameters><mouse><ribItem rgb='00ff00ff' point='1'/></mouse>"
                                                 "<keyboard>" + save.second + "</keyboard></Parameters>"));
            // A new palette reads the file after each save, because the one that saved would
            // return the gradient from memory.
            Palette reader;
            reader.loadRibbon(QStringLiteral("keyboard"));
            QCOMPARE(texts(reader.userRibbon()), texts({save.first}));
        }
    }

    // A file with more stops than the stop editor makes gives the first 20.
    void userGradientStopCount()
    {
        QByteArray xml = "<Parameters><keyboard>";
        for (int i = 0; i < 5000; ++i)
            xml += QStringLiteral("<ribItem rgb=\"%1ff\" point=\"%2\"/>")
                       .arg(i % 256, 6, 16, QLatin1Char('0'))
                       .arg(i / 5000.0)
                       .toUtf8();
        QVERIFY(SettingsTest::writeFile(ribbonFile(), xml + "</keyboard></Parameters>"));
        Palette palette;
        palette.loadRibbon(QStringLiteral("keyboard"));
        QCOMPARE(palette.userRibbon().size(), RibbonSlider::MaxStops);
        QCOMPARE(palette.userRibbon().last().color, QColor(0, 0, 19));
        defRibbonKeyboard[1][1] = {stop(9, 9, 9, 0.0f)};
        palette.loadDefaultRibbons(1);
        // The limit applies on loading, so the preset that shows the user gradient gets the
        // shortened list too.
        QCOMPARE(part<Ribbon>(&palette, "ribbon4")->ribbonList().size(), RibbonSlider::MaxStops);
    }

    void unreadableGradientFile()
    {
        // The text breaks off inside the element. The stop's colour is already complete at that
        // point, yet nothing of a document that cannot be parsed is used.
        QVERIFY(SettingsTest::writeFile(ribbonFile(), "<Parameters><keyboard><ribItem rgb=\"ff0000ff\" point=\"x\""));
        Palette palette;
        palette.loadRibbon(QStringLiteral("keyboard"));
        QVERIFY(palette.userRibbon().isEmpty());
        defRibbonKeyboard[1][1] = {stop(9, 9, 9, 0.0f)};
        palette.loadDefaultRibbons(1);
        // With no user gradient the fourth preset falls back to the first one of the table, just
        // as when there is no file.
        QCOMPARE(texts(part<Ribbon>(&palette, "ribbon4")->ribbonList()), texts({stop(9, 9, 9, 0.0f)}));

        // An unreadable point reads as 0.
        QVERIFY(SettingsTest::writeFile(ribbonFile(),
                                        "<P><keyboard><ribItem rgb=\"ff0000ff\" point=\"x\"/></keyboard></P>"));
        // This time the document is well formed, so the stop is kept and just its position is
        // replaced. The root element is called P here, which shows that its name plays no part in
        // the reading.
        palette.loadRibbon(QStringLiteral("keyboard"));
        QCOMPARE(texts(palette.userRibbon()), texts({stop(255, 0, 0, 0.0f)}));
    }
};

QUOR_TEST_MAIN(TestPalette)
#include "tst_palette.moc"
