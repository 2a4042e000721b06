// The DPI level button and the DPI level editor on their own: what a level
// looks like, the signals of the user's clicks, sniper mode across scalings,
// the editor's colour arithmetic (presets, ring, typed components, the
// one-step truncation), its sliders and its separate-X/Y layouts.

#include "quortest.h"
#include "widgettest.h"

#include "core/languagesettings.h"
#include "widget/dpi/dpiitem.h"
#include "widget/dpi/dpipalette.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QValidator>

using QuorTest::part;

// QTest::addColumn and QFETCH carry a DpiLevel through Qt's meta type system, so the type has to
// be declared at global scope, ahead of the data function that uses it.
Q_DECLARE_METATYPE(DpiLevel)

namespace {

// Filled by position, so the arguments must keep the member order of DpiLevel. State 0 means
// switched on and 1 switched off. The colour is six hex digits without a leading #, and may be
// empty.
DpiLevel level(int index, int state, int x, int y, int isXY, const QString &rgb)
{
    return {index, state, x, y, isXY, rgb};
}

// Keyboard focus is only given inside an active window, so tests that rely on focus call this
// before setFocus. A failed wait marks the test as failed but returns from this helper only.
void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// The spy must hold at least one signal, as last() may not be called on an empty list. The colour
// is the signal's first argument.
QColor lastColour(const QSignalSpy &spy)
{
    return spy.last().at(0).value<QColor>();
}

// A move event names no button of its own; the held one goes into the button set, which is how a
// drag is told from a hover. sendEvent delivers before it returns, so the result can be checked on
// the next line.
void moveWithButton(QWidget *w, QPoint p)
{
    QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Callers mostly compare the whole text, so spaces and semicolons in the widget's style sheets
// count as well as the colours.
QString style(QWidget *owner, const char *name)
{
    return part<QWidget>(owner, name)->styleSheet();
}

} // namespace

// Each test builds its own widgets and drives them through setters, child widgets found by object
// name, and mouse events, then checks labels, style sheets and signal spies. What tests share is
// global state, the scale factor and the language, so a test sets the factor before building or
// rescaling a widget and cleanup() puts both back. The editor tests rest on one calculation: a
// colour is kept as a full-strength colour plus an angle for brightness, and multiplying them back
// truncates.
class TestDpiWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row, also when a check has made
    // the test return early, so a changed scale or language does not reach the next one.
    void cleanup() { QuorTest::resetScaleAndLanguage(); }

    // ------------------------------------------------------------ level button

    void itemShowsLevel_data()
    {
        QTest::addColumn<DpiLevel>("shown");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("swatch");
        // The hex pairs become decimal parts: ff is 255, 80 is 128, 00 is 0.
        QTest::newRow("one value") << level(2, 0, 800, 800, 0, "ff8000") << false << "X/Y : 800"
                                   << "QLabel{background-color:rgb(255,128,0);border-radius:2px;}";
        // Upper-case digits must give the same swatch as the lower-case row above. The isXY flag
        // of 1 picks the two-value text.
        QTest::newRow("separate X and Y") << level(2, 0, 800, 1200, 1, "FF8000") << true << "X : 800    Y : 1200"
                                          << "QLabel{background-color:rgb(255,128,0);border-radius:2px;}";
        // An empty colour is shown as black rather than leaving the swatch without a style.
        QTest::newRow("no colour") << level(0, 0, 400, 400, 0, "") << false << "X/Y : 400"
                                   << "QLabel{background-color:rgb(0,0,0);border-radius:2px;}";
        // State 1 keeps the colour but paints it with an alpha of 70.
        QTest::newRow("switched off") << level(4, 1, 100, 100, 0, "00ff00") << false << "X/Y : 100"
                                      << "QLabel{background-color:rgba(0,255,0,70);border-radius:2px;}";
    }
    void itemShowsLevel()
    {
        QFETCH(DpiLevel, shown);
        QFETCH(bool, separate);
        QFETCH(QString, text);
        QFETCH(QString, swatch);
        DpiItem item;
        // Set before the level, so that the isCurrent() check further down proves setDpiLevel
        // leaves the mark alone.
        item.setCurrent(true);
        item.setDpiLevel(shown);
        QLabel *one = part<QLabel>(&item, "labDpi1");
        QLabel *two = part<QLabel>(&item, "labDpi2");
        // The item is not shown in this test, so isVisible() would be false for both labels;
        // isHidden() tells which one was hidden on purpose. Exactly one of the two must be.
        QCOMPARE(one->isHidden(), separate);
        QCOMPARE(two->isHidden(), !separate);
        QCOMPARE((separate ? two : one)->text(), text);
        QCOMPARE(style(&item, "labColor"), swatch);
        QCOMPARE(part<QCheckBox>(&item, "checkBox")->isChecked(), shown.state == 0);
        QCOMPARE(part<QRadioButton>(&item, "radioButton")->isEnabled(), shown.state == 0);
        // The current mark is the page's, not the level's.
        QVERIFY(item.isCurrent());
        QCOMPARE(item.dpiLevel().dpiY, shown.dpiY);
        QCOMPARE(item.dpiLevel().rgb, shown.rgb);
    }

    void itemLooks()
    {
        DpiItem item;
        // Qt ignores setChecked(true) on a button that is not checkable, so this has to come first
        // for the accent colour to be reached.
        item.setCheckable(true);
        item.setDpiLevel(level(1, 0, 800, 800, 0, "0a141e"));
        const QString grey = "QLabel{color:rgb(204,204,204);}";
        const QString accent = "QLabel{color:rgb(255,90,50);}";
        QCOMPARE(style(&item, "labDpi1"), grey);
        item.setChecked(true);
        item.updateStyle();
        QCOMPARE(style(&item, "labDpi1"), accent);
        QCOMPARE(style(&item, "labDpi2"), accent);
        // The swatch keeps the level's own colour, 0a141e being 10,20,30, while the texts turn to
        // the accent.
        QCOMPARE(style(&item, "labColor"), QString("QLabel{background-color:rgb(10,20,30);border-radius:2px;}"));
        // The enabled flag of setEnabledStyle wins over the level's state.
        item.setEnabledStyle(false);
        QCOMPARE(style(&item, "labDpi1"), QString("QLabel{color:rgba(204,204,204,70);}"));
        QVERIFY(!part<QRadioButton>(&item, "radioButton")->isEnabled());
        // The style is worked out afresh from the checked state and the level, whose state is
        // still 0, so the faded text of setEnabledStyle(false) gives way to the accent.
        item.updateStyle();
        QCOMPARE(style(&item, "labDpi1"), accent);
        // updateStyle leaves the mark's enabled state alone.
        QVERIFY(!part<QRadioButton>(&item, "radioButton")->isEnabled());
    }

    void itemClicks()
    {
        DpiItem item;
        item.resize(300, 20);
        item.setDpiLevel(level(3, 0, 800, 800, 0, "ff0000"));
        // The box is hidden while the level is current, so the mark is taken off to give the
        // clicks below a box to work on.
        item.setCurrent(false);
        item.show();
        QSignalSpy boxes(&item, &DpiItem::boxChecked);
        QSignalSpy radios(&item, &DpiItem::radioClicked);
        QSignalSpy clicks(&item, &QPushButton::clicked);
        QCheckBox *box = part<QCheckBox>(&item, "checkBox");
        QRadioButton *radio = part<QRadioButton>(&item, "radioButton");

        // The box starts checked, as state 0 means on. Unchecking it sets the state to 1 and sends
        // true: the flag in the signal says that the level is now off, the reverse of the box's
        // own check state.
        box->click();
        QCOMPARE(boxes.takeFirst(), (QVariantList{3, true}));
        QCOMPARE(item.dpiLevel().state, 1);
        QVERIFY(!radio->isEnabled());
        QCOMPARE(style(&item, "labColor"), QString("QLabel{background-color:rgba(255,0,0,70);border-radius:2px;}"));
        box->click();
        QCOMPARE(boxes.takeFirst(), (QVariantList{3, false}));
        QCOMPARE(item.dpiLevel().state, 0);
        QVERIFY(radio->isEnabled());

        // The mark can be clicked only because the box has just switched the level on again.
        // Becoming current hides the box, so a current level offers no way to switch itself off.
        radio->click();
        QCOMPARE(radios.takeFirst(), QVariantList{3});
        QVERIFY(item.isCurrent());
        QVERIFY(box->isHidden());
        // A second click on the mark keeps it set.
        radio->click();
        QVERIFY(item.isCurrent());
        item.setCurrent(false);
        QVERIFY(!item.isCurrent());
        QVERIFY(!box->isHidden());
        // Clicks on the box and the mark are taken by those children and must not count as clicks
        // on the button around them.
        QCOMPARE(clicks.count(), 0);
        // The second click on the mark may or may not have sent a signal, which is left open here.
        // Emptying the spy makes the sum below count only what follows; takeFirst has already
        // emptied the other one.
        radios.clear();

        // A click beside the box and the mark is the button's own.
        QTest::mouseClick(&item, Qt::LeftButton, {}, part<QLabel>(&item, "labDpi1")->geometry().center());
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(boxes.count() + radios.count(), 0);
    }

    void sniperAfterScaling_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QString>("side");
        // The side in the style sheet is 11 times the factor and is not rounded: 11 * 1.25 gives
        // 13.75 and 11 * 1.5 gives 16.5. The text must match exactly.
        QTest::newRow("1.0") << 1.0f << "11";
        QTest::newRow("1.25") << 1.25f << "13.75";
        QTest::newRow("1.5") << 1.5f << "16.5";
    }
    void sniperAfterScaling()
    {
        QFETCH(float, factor);
        QFETCH(QString, side);
        DpiItem item;
        item.setDpiLevel(level(5, 0, 400, 400, 1, "ff0000"));
        QWidget *tools = part<QWidget>(&item, "toolLayout");
        QLabel *sniper = part<QLabel>(&item, "labSniper");
        QVERIFY(sniper->isHidden());
        item.setSniper(false);
        QVERIFY(sniper->isHidden());
        QVERIFY(!tools->isHidden());

        // The factor is a global that the item reads in setScale(), so it is set first. Sniper
        // mode follows last because scaling hides its label.
        scaleFactor = factor;
        item.setScale();
        item.setSniper(true);
        QVERIFY(!sniper->isHidden());
        QVERIFY(tools->isHidden());
        QCOMPARE(sniper->text(), QStringLiteral("Sniper"));
        QCOMPARE(part<QCheckBox>(&item, "checkBox")->size(), scaledSize(11, 11));
        QVERIFY(style(&item, "checkBox").contains(QStringLiteral("width:%1px;height:%1px;image:url(:/image/def_checkbox4.png)").arg(side)));
        QVERIFY(style(&item, "radioButton").contains(QStringLiteral("width:%1px;height:%1px;image:url(:/image/def_radio1.png)").arg(side)));
        // Unlike the style sheet's side, the font size is cut to a whole pixel: 13.75 becomes 13
        // and 16.5 becomes 16.
        QCOMPARE(sniper->font().pixelSize(), int(11 * factor));

        // Scaling again hides the word but not the box and mark: sniper mode
        // is switched on again after every scaling, and only then holds.
        item.setScale();
        QVERIFY(sniper->isHidden());
        QVERIFY(tools->isHidden());
        QVERIFY(part<QLabel>(&item, "labDpi2")->isHidden());
        item.setSniper(true);
        QVERIFY(!sniper->isHidden());
    }

    // ------------------------------------------------------------ editor: colour

    void colourArithmetic_data()
    {
        // The full colour is the given one stretched until its largest part is 255, and the angle
        // is that largest part as a share of 360 degrees. The colour handed out is the full colour
        // times angle / 360, cut to whole numbers.
        QTest::addColumn<QColor>("given");
        QTest::addColumn<QColor>("full");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QColor>("handedOut");
        QTest::newRow("full red") << QColor(255, 0, 0) << QColor(255, 0, 0) << 360.0 << QColor(255, 0, 0);
        QTest::newRow("preset 255,102,0") << QColor(255, 102, 0) << QColor(255, 102, 0) << 360.0 << QColor(255, 102, 0);
        // The largest part, 184, gives 184 * 360 / 255 = 259.76 degrees, and 20 * 255 / 184 = 27.7
        // is cut to 27. On the way back 27 becomes 19.5, cut to 19, and blue lands just under 184,
        // so 183.
        QTest::newRow("loses a step") << QColor(20, 20, 184) << QColor(27, 27, 255) << 259.76 << QColor(19, 19, 183);
        QTest::newRow("half red") << QColor(128, 0, 0) << QColor(255, 0, 0) << 180.71 << QColor(127, 0, 0);
        // All parts are equal, so the full colour is white; 51 * 360 / 255 is exactly 72, and
        // nothing is lost on the way back.
        QTest::newRow("grey") << QColor(51, 51, 51) << QColor(255, 255, 255) << 72.0 << QColor(51, 51, 51);
        // With a largest part of 0 there is nothing to stretch by: the full colour stays black and
        // the angle is 0.
        QTest::newRow("black") << QColor(0, 0, 0) << QColor(0, 0, 0) << 0.0 << QColor(0, 0, 0);
    }
    void colourArithmetic()
    {
        QFETCH(QColor, given);
        QFETCH(QColor, full);
        QFETCH(double, angle);
        QFETCH(QColor, handedOut);
        DpiPalette editor;
        QSignalSpy spy(&editor, &DpiPalette::colorChanged);
        editor.setColor(given);
        QCOMPARE(editor.fullColor(), full);
        // The table gives angles to two decimals, so they are compared with a tolerance rather
        // than exactly.
        QVERIFY2(qAbs(editor.angle() - angle) < 0.01, qPrintable(QString::number(editor.angle())));
        QCOMPARE(editor.color(), handedOut);
        // Setting a colour from code is silent; colorChanged is kept for what the user does, so a
        // page can load a level without hearing its own change.
        QCOMPARE(spy.count(), 0);
        // The fields and the swatch show the colour as given, not as handed out: for 20,20,184 the
        // blue field reads 184 while color() returns 183.
        QCOMPARE(part<QLineEdit>(&editor, "editB")->text(), QString::number(given.blue()));
        QCOMPARE(style(&editor, "labColor"), QStringLiteral("QLabel{background-color:rgb(%1,%2,%3);border-radius:2px}")
                                                 .arg(given.red()).arg(given.green()).arg(given.blue()));
    }

    void unsetColourHandsOutInvalid()
    {
        DpiPalette editor;
        QVERIFY(!editor.color().isValid());
        // Only the angle is set here, again from the largest part: 51 * 360 / 255 = 72.
        editor.setBrightness(0, 0, 51);
        QCOMPARE(editor.angle(), 72.0f);
    }

    void presets_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QColor>("handedOut");
        QTest::newRow("btnColor1") << "btnColor1" << QColor(255, 0, 0);
        QTest::newRow("btnColor4") << "btnColor4" << QColor(255, 102, 0);
        QTest::newRow("btnColor8") << "btnColor8" << QColor(255, 255, 153);
        QTest::newRow("btnColor9") << "btnColor9" << QColor(50, 204, 152);
        // The same result as the row "loses a step" in colourArithmetic, reached here through a
        // click.
        QTest::newRow("btnColor15") << "btnColor15" << QColor(19, 19, 183);
    }
    void presets()
    {
        QFETCH(QString, button);
        QFETCH(QColor, handedOut);
        DpiPalette editor;
        editor.show();
        QSignalSpy spy(&editor, &DpiPalette::colorChanged);
        QPushButton *b = part<QPushButton>(&editor, qPrintable(button));
        QTest::mouseClick(b, Qt::RightButton);
        QCOMPARE(spy.count(), 0);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(lastColour(spy), handedOut);
    }

    // Each preset hands out the colour its own style sheet paints.
    void presetsMatchTheirLook()
    {
        DpiPalette editor;
        editor.show();
        QSignalSpy spy(&editor, &DpiPalette::colorChanged);
        // Reads the painted colour from the start of the button's style sheet. If that text
        // changes its form, the match fails and the test says so instead of comparing nothing.
        const QRegularExpression paint(QStringLiteral("^QPushButton\\{background-color:rgb\\((\\d+),(\\d+),(\\d+)\\)"));
        for (int n = 1; n <= 15; ++n) {
            QPushButton *b = part<QPushButton>(&editor, qPrintable(QStringLiteral("btnColor%1").arg(n)));
            // Without a focus policy a click on a preset leaves the keyboard focus where it was.
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
            const QRegularExpressionMatch m = paint.match(b->styleSheet());
            QVERIFY(m.hasMatch());
            // The expected value goes through a second editor, so both sides lose the same step to
            // truncation and the painted colour need not be adjusted by hand.
            DpiPalette expected;
            expected.setColor(QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
            QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(spy.count(), n);
            QCOMPARE(lastColour(spy), expected.color());
        }
    }

    // Scales at which the centre falls on a whole pixel.
    void ringDrag_data()
    {
        QTest::addColumn<float>("factor");
        QTest::newRow("1.0") << 1.0f;
        QTest::newRow("2.0") << 2.0f;
    }
    void ringDrag()
    {
        QFETCH(float, factor);
        scaleFactor = factor;
        DpiPalette editor;
        editor.resize(scaled(466), scaled(281));
        editor.setColor(QColor(255, 100, 0));
        QSignalSpy spy(&editor, &DpiPalette::colorChanged);
        const int cx = int(83 * factor), cy = int(88 * factor);
        // On the band just outside the disc: the drag starts, the colour stays.
        QTest::mousePress(&editor, Qt::LeftButton, {}, QPoint(cx, cy + editor.radius() + 4));
        QVERIFY(editor.isDragging());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(editor.color(), QColor(255, 100, 0));

        // The angle runs clockwise from the top, so straight below is 180 and half brightness: 255
        // * 0.5 = 127.5 is cut to 127, and 100 becomes 50. The full colour must stay as it was, or
        // dragging back up could not restore it.
        moveWithButton(&editor, QPoint(cx, cy + scaled(55)));   // straight below
        QCOMPARE(editor.angle(), 180.0f);
        QCOMPARE(lastColour(spy), QColor(127, 50, 0));
        QCOMPARE(part<QLineEdit>(&editor, "editR")->text(), QStringLiteral("127"));
        QCOMPARE(editor.fullColor(), QColor(255, 100, 0));

        // One pixel left of the top at a distance of 55 is about 359 degrees, so red is about 254.
        // The same step to the right is about 1 degree, where 255 * 1 / 360 is cut to 0 and the
        // colour is black. The ring jumps between the two ends there.
        moveWithButton(&editor, QPoint(cx - 1, cy - scaled(55)));  // just left of the top
        QVERIFY(editor.angle() > 358);
        QVERIFY(lastColour(spy).red() >= 253);
        moveWithButton(&editor, QPoint(cx + 1, cy - scaled(55)));  // just right of the top
        QVERIFY(editor.angle() < 2);
        QCOMPARE(lastColour(spy), QColor(0, 0, 0));

        // Outside the box and off the band: nothing; inside the disc the drag ends.
        QTest::mousePress(&editor, Qt::LeftButton, {}, QPoint(scaled(300), scaled(250)));
        // No release has been sent since the first press, so the drag is still on and a press
        // outside leaves it so.
        QVERIFY(editor.isDragging());
        QTest::mousePress(&editor, Qt::LeftButton, {}, QPoint(cx, cy));
        QVERIFY(!editor.isDragging());
        // Counted only now because the press on the disc sends a colour itself. With the drag
        // ended, the move that follows must add nothing.
        const int before = spy.count();
        moveWithButton(&editor, QPoint(cx, cy + scaled(55)));
        QCOMPARE(spy.count(), before);
    }

    void discPressTakesPixel_data() { QuorTest::addFactorRows(); }
    void discPressTakesPixel()
    {
        QFETCH(float, factor);
        scaleFactor = factor;
        DpiPalette editor;
        editor.resize(scaled(466), scaled(281));
        // Taken before the first press, so the pixels compared are those of the untouched editor.
        const QImage shown = editor.grab().toImage();
        QSignalSpy spy(&editor, &DpiPalette::colorChanged);
        const int cx = int(83 * factor), cy = int(88 * factor);
        // At scale 1 these lie 40, about 36 and 0 pixels from the centre, all inside the disc. The
        // centre comes last because the final check expects its white.
        for (const QPoint p : {QPoint(cx, cy - scaled(40)), QPoint(cx + scaled(30), cy + scaled(20)), QPoint(cx, cy)}) {
            QTest::mousePress(&editor, Qt::LeftButton, {}, p);
            const QColor pixel = shown.pixelColor(p);
            QCOMPARE(editor.fullColor().isValid(), true);
            // What the editor hands out is the pixel, up to the one-step truncation.
            const QColor got = lastColour(spy);
            QVERIFY2(qAbs(got.red() - pixel.red()) <= 1 && qAbs(got.green() - pixel.green()) <= 1
                         && qAbs(got.blue() - pixel.blue()) <= 1,
                     qPrintable(got.name() + " " + pixel.name()));
        }
        QCOMPARE(spy.count(), 3);
        // White has a largest part of 255 and so an angle of 360, where truncation takes nothing;
        // it can be compared exactly.
        QCOMPARE(lastColour(spy), QColor(255, 255, 255));
    }

    void typedComponents()
    {
        DpiPalette editor;
        // The editor tells typing from setText in code by the field's focus, and a field gets
        // focus only in an active window.
        activate(&editor);
        editor.setColor(QColor(127, 50, 0));   // F 255,100,0 at half brightness
        QCOMPARE(editor.fullColor(), QColor(255, 100, 0));
        QSignalSpy spy(&editor, &DpiPalette::colorChanged);
        QLineEdit *green = part<QLineEdit>(&editor, "editG");
        // Not typed by the user: nothing.
        green->setText(QStringLiteral("61"));
        QCOMPARE(spy.count(), 0);
        green->setFocus();
        QVERIFY(green->hasFocus());
        green->setText(QStringLiteral("60"));
        QCOMPARE(spy.count(), 1);
        // A typed part replaces that part of the full colour, not of the dimmed one: 255,100,0
        // with 60 for green gives 255,60,0. The brightness therefore goes to full and the red
        // field now reads 255.
        QCOMPARE(lastColour(spy), QColor(255, 60, 0));
        QCOMPARE(green->text(), QStringLiteral("60"));
        QCOMPARE(part<QLineEdit>(&editor, "editR")->text(), QStringLiteral("255"));

        QLineEdit *red = part<QLineEdit>(&editor, "editR");
        red->setFocus();
        // An empty field counts as 0, which leaves 0,60,0. Its largest part, 60, is stretched to
        // 255 for the full colour.
        red->setText(QString());
        QCOMPARE(editor.fullColor(), QColor(0, 255, 0));
        // Green alone is left, at its own brightness, a step lower.
        QCOMPARE(lastColour(spy), QColor(0, 59, 0));
        // Past the validator, more than 255 counts as 255.
        red->setText(QStringLiteral("300"));
        // Red is put into the full colour 0,255,0 rather than the dimmed 0,59,0, so both parts
        // come out at 255.
        QCOMPARE(editor.fullColor(), QColor(255, 255, 0));
        QCOMPARE(lastColour(spy), QColor(255, 255, 0));
    }

    // ------------------------------------------------------------ editor: sliders and layouts

    void sliderLimits_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<QString>("label");
        // The sliders count in steps of 100 DPI, so a top of 160 reads 16000, and the lowest step,
        // 1, reads 100.
        QTest::newRow("model 6") << 160 << "16000";
        QTest::newRow("other models") << 62 << "6200";
    }
    void sliderLimits()
    {
        QFETCH(int, top);
        QFETCH(QString, label);
        DpiPalette editor;
        editor.setMaxDpi(top);
        QCOMPARE(part<QSlider>(&editor, "hSlider1")->maximum(), top);
        QCOMPARE(part<QSlider>(&editor, "hSlider2")->maximum(), top);
        QCOMPARE(part<QSlider>(&editor, "hSlider1")->minimum(), 1);
        QCOMPARE(part<QLabel>(&editor, "labMax")->text(), label);
        QCOMPARE(part<QLabel>(&editor, "labMin")->text(), QStringLiteral("100"));
        editor.setDpiLevel(level(0, 0, 20000, 20000, 0, "ff0000"));
        // 20000 DPI would be step 200; the slider holds it at its maximum.
        QCOMPARE(part<QSlider>(&editor, "hSlider1")->value(), top);
    }

    // The maximum's label is measured when the editor is on screen: a page
    // not shown yet keeps the designed rectangle, its show widens it.
    void maxLabelFitsWhenShown()
    {
        QWidget page;
        DpiPalette *editor = new DpiPalette(&page);
        QLabel *max = part<QLabel>(editor, "labMax");
        QFont wide = max->font();
        // Large enough that 16000 no longer fits the designed width of 22 pixels, so the label has
        // a reason to grow.
        wide.setPixelSize(20);
        max->setFont(wide);
        editor->setMaxDpi(160);
        QCOMPARE(max->geometry(), QRect(269, 201, 22, 7));

        page.show();
        QVERIFY(max->geometry().left() < 269);
        // The label grows to the left only. QRect::right() is the last pixel inside, so the
        // designed edge is 269 + 22 - 1 = 290.
        QCOMPARE(max->geometry().right(), 290);
        QVERIFY(max->width() >= max->fontMetrics().tightBoundingRect(QStringLiteral("16000")).width());
    }

    void slidersReportTheUser()
    {
        DpiPalette editor;
        editor.resize(466, 281);
        activate(&editor);
        // The signal has two forms: slider number and DPI while the handle moves, and no arguments
        // when it is released. qOverload picks each one.
        QSignalSpy moved(&editor, qOverload<int, int>(&DpiPalette::slider_valueChanged));
        QSignalSpy released(&editor, qOverload<>(&DpiPalette::slider_valueChanged));
        editor.setDpiLevel(level(0, 0, 100, 100, 0, "ff0000"));
        editor.setSliderValue(1, 40);
        // A number that belongs to neither slider must pass without a signal as well.
        editor.setSliderValue(3, 40);
        QCOMPARE(moved.count() + released.count(), 0);

        QSlider *x = part<QSlider>(&editor, "hSlider1");
        // Step 1 puts the handle at the left end, where the press below must catch it;
        // isSliderDown() confirms the handle itself was hit.
        editor.setSliderValue(1, 1);
        QTest::mousePress(x, Qt::LeftButton, {}, QPoint(3, 4));
        QVERIFY(x->isSliderDown());
        for (int px = 10; px <= 40; px += 10)
            moveWithButton(x, QPoint(px, 4));
        QTest::mouseRelease(x, Qt::LeftButton, {}, QPoint(40, 4));
        QVERIFY(moved.count() >= 4);
        int last = 100;
        for (const QVariantList &args : moved) {
            QCOMPARE(args.at(0).toInt(), 1);
            // Every report must be higher than the one before, starting above step 1's 100 DPI, so
            // a repeated or backward value fails. The values are in DPI already, hence multiples
            // of 100.
            QVERIFY(args.at(1).toInt() > last);
            QCOMPARE(args.at(1).toInt() % 100, 0);
            last = args.at(1).toInt();
        }
        QCOMPARE(last, x->value() * 100);
        QCOMPARE(released.count(), 1);
    }

    void separateXY()
    {
        // The title texts come from the language settings, so English is loaded before the editor
        // is built.
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_en.ini"));
        DpiPalette editor;
        editor.show();
        QSignalSpy toggled(&editor, &DpiPalette::checkStateChanged);
        QCheckBox *box = part<QCheckBox>(&editor, "checkBox");
        QSlider *x = part<QSlider>(&editor, "hSlider1");
        QSlider *y = part<QSlider>(&editor, "hSlider2");
        QLabel *title = part<QLabel>(&editor, "labTitle");

        // With X/Y disabled, a level stored with separate values is still laid out as one: no box
        // and no second slider. The Y slider nevertheless takes its value, 1200 / 100 = 12.
        editor.setXYEnabled(false);
        editor.setDpiLevel(level(1, 0, 800, 1200, 1, "ff0000"));
        QVERIFY(box->isHidden());
        QVERIFY(!box->isChecked());
        QVERIFY(y->isHidden());
        QCOMPARE(x->geometry(), QRect(92, 175, 195, 8));
        QCOMPARE(title->text(), QStringLiteral("DPI："));
        QCOMPARE(title->geometry(), QRect(22, 170, 77, 18));
        QCOMPARE(y->value(), 12);

        editor.setXYEnabled(true);
        QCOMPARE(title->text(), QStringLiteral("Enable X/Y"));
        QCOMPARE(title->geometry(), QRect(22, 182, 77, 18));
        // The level is given again after enabling X/Y; its isXY flag of 1 now checks the box and
        // brings the second slider out, and the first moves up from 175 to 170.
        editor.setDpiLevel(level(1, 0, 800, 1200, 1, "ff0000"));
        QVERIFY(!box->isHidden());
        QVERIFY(box->isChecked());
        QVERIFY(!y->isHidden());
        QCOMPARE(x->geometry(), QRect(92, 170, 195, 8));
        // At least the designed rectangle, wider to the left where the font needs it.
        const QRect max = part<QLabel>(&editor, "labMax")->geometry();
        // Only the right edge is fixed: 269 + 22 - 1 = 290 across, and 201 to 201 + 7 - 1 = 207
        // down.
        QCOMPARE(QRect(max.topRight(), max.bottomRight()), QRect(QPoint(290, 201), QPoint(290, 207)));
        QVERIFY(max.left() <= 269);

        box->click();
        QCOMPARE(toggled.takeFirst(), QVariantList{false});
        QVERIFY(y->isHidden());
        QCOMPARE(part<QLabel>(&editor, "labMin")->geometry(), QRect(92, 186, 18, 7));
        box->click();
        QCOMPARE(toggled.takeFirst(), QVariantList{true});
        QVERIFY(!y->isHidden());
        // A new scale keeps the layout on show.
        scaleFactor = 1.5f;
        editor.setScale();
        // The first slider still stands at 170, not at the 175 of the single layout, which shows
        // that rescaling kept the separate one.
        QCOMPARE(x->geometry(), scaledRect(92, 170, 195, 8));
        QCOMPARE(editor.radius(), 75);
    }

    void closeButton()
    {
        DpiPalette editor;
        editor.show();
        QSignalSpy closed(&editor, &DpiPalette::closed);
        QPushButton *close = part<QPushButton>(&editor, "btnClose");
        // Enter and leave are sent directly, so the test does not depend on where the real pointer
        // is. The icons are compared as images because QIcon has no comparison of its own.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(close, &enter);
        QCOMPARE(close->icon().pixmap(11, 11).toImage(), QIcon(":/image/dpi_close2.png").pixmap(11, 11).toImage());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(close, &leave);
        QCOMPARE(close->icon().pixmap(11, 11).toImage(), QIcon(":/image/dpi_close1.png").pixmap(11, 11).toImage());
        close->click();
        QCOMPARE(closed.count(), 1);
    }

    // What a person sees of a level with separate X and Y values, in English:
    // its colour in the editor's swatch and the row's, both sliders lit up to
    // their values, the row's two values and every text whole.
    void screenshot()
    {
        QuorTest::useLanguage(QStringLiteral("en"));
        const QColor colour(0x33, 0xcc, 0x99);
        const QColor accent(255, 90, 50);
        DpiPalette editor;
        editor.resize(316, 233);
        editor.setXYEnabled(true);
        // Sets the scale for the lit lengths checked below: 160 steps are 16000 DPI.
        editor.setMaxDpi(160);
        editor.setDpiLevel(level(1, 0, 3200, 1600, 1, "33cc99"));
        editor.show();
        const QImage shot = QuorTest::screenshotImage(&editor, "dpipalette");
        QStringList cut = QuorTest::cutTexts(&editor);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(' ')));
        auto *swatch = part<QLabel>(&editor, "labColor");
        // The swatch must paint the colour exactly as given. Handing it out would lose a step: red
        // 51 * 255 / 204 is cut to 63, and 63 * 0.8 to 50.
        QCOMPARE(QuorTest::partOf(shot, &editor, swatch).pixelColor(swatch->width() / 2, swatch->height() / 2), colour);
        // Lit from the left up to the handle: 3200 and 1600 of 16000.
        for (const auto &[name, value] : {std::pair<const char *, int>{"hSlider1", 3200}, {"hSlider2", 1600}}) {
            auto *slider = part<QSlider>(&editor, name);
            const QImage groove = QuorTest::partOf(shot, &editor, slider);
            // One row of pixels through the middle of the groove is enough: the number in the
            // exact accent colour is the lit length.
            const int lit = QuorTest::pixelsNear(groove.copy(0, groove.height() / 2, groove.width(), 1), accent, 0);
            // At a width of 195, 3200 DPI should light 39 pixels and 1600 about 19. The 6 pixels
            // of leeway allow for the handle.
            QVERIFY2(qAbs(lit - slider->width() * value / 16000) <= 6, name);
        }

        DpiItem item;
        item.resize(240, 16);
        item.setDpiLevel(level(1, 0, 3200, 1600, 1, "33cc99"));
        item.show();
        const QImage row = QuorTest::screenshotImage(&item, "dpiitem");
        cut = QuorTest::cutTexts(&item);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(' ')));
        QVERIFY(QuorTest::pixelsNear(QuorTest::partOf(row, &item, part<QLabel>(&item, "labColor")), colour, 8) > 20);
        auto *values = part<QLabel>(&item, "labDpi2");
        QVERIFY(values->isVisible() && part<QLabel>(&item, "labDpi1")->isHidden());
        QCOMPARE(values->text(), QStringLiteral("X : 3200    Y : 1600"));
        // The item is not checked, so its text is grey. The wide tolerance also counts the
        // softened edges of the letters.
        QVERIFY(QuorTest::pixelsNear(QuorTest::partOf(row, &item, values), QColor(204, 204, 204), 30) > 20);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc must be included after it for
// its slots to be known to Qt Test.
QUOR_TEST_MAIN(TestDpiWidgets)
#include "tst_dpiwidgets.moc"
