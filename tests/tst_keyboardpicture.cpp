// The keyboard picture and its key buttons: one button per "key" entry where
// the layout places it, single and multiple selection with the signals the
// page relies on, the rubber band, per-key colours, edited marks and the
// L-shaped Enter key of the UK and German layouts.

#include "quortest.h"
#include "widgettest.h"

#include "core/quorbroadcast.h"
#include "widget/picture/colorwindow.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"

#include <QBitmap>
#include <QHoverEvent>
#include <QPainter>
#include <QSignalSpy>

using QuorTest::part;

namespace {

// The default tag is the one that makes DeviceKeyboard create a button; keyboard() passes another
// spelling for the entry that must get none.
KeyBtn entry(int index, int vk, float x, float y, int w, int h, const QString &tag = QStringLiteral("key"))
{
    KeyBtn k;
    k.index = index;
    k.vkCode = vk;
    k.x = x;
    k.y = y;
    k.width = w;
    k.height = h;
    k.tag = tag;
    return k;
}

// Esc, A, two keys sharing a code, a picture button without a key, an entry
// tagged "Key" (no button) and an Enter key tall enough for the L shape.
Device keyboard(int variant = 0)
{
    Device d;
    d.name = QStringLiteral("kb-test");
    d.type = DeviceType::Keyboard;
    d.width = 230;
    d.height = 140;
    d.layoutVariant = variant;
    // Six of the seven entries become buttons, so index and place in buttons() differ: key 7 is
    // the sixth button. The tests therefore look buttons up with buttonOf.
    d.keys = {entry(1, 27, 10, 10, 40, 40),  entry(2, 65, 60, 10, 40, 40),
              entry(3, 16, 10, 60, 40, 40),  entry(4, 16, 60, 60, 40, 40),
              entry(5, 0, 110, 10, 40, 40),  entry(6, 66, 110, 60, 40, 40, QStringLiteral("Key")),
              entry(7, 13, 160, 10, 46, 62)};
    return d;
}

// Searches by key index, not by place, and returns null when no button stands for that key.
KeyButton *buttonOf(DeviceKeyboard &picture, int index)
{
    for (KeyButton *b : picture.buttons())
        if (b->keyBtn().index == index)
            return b;
    return nullptr;
}

// Lists the checked keys in layout order, so comparisons also cover the order.
QList<int> checkedIndexes(DeviceKeyboard &picture)
{
    QList<int> out;
    for (KeyButton *b : picture.buttons())
        if (b->isChecked())
            out << b->keyBtn().index;
    return out;
}

// (checked, key index) of every itemClicked.
QList<QPair<bool, int>> clicks(const QSignalSpy &spy)
{
    // Reads the recorded arguments without removing them, so a test may call this and still count
    // the spy afterwards.
    QList<QPair<bool, int>> out;
    for (const QList<QVariant> &args : spy)
        out << qMakePair(args.at(0).toBool(), args.at(1).value<KeyBtn>().index);
    return out;
}

// Turns the entries into plain pairs in list order, so a comparison checks index, colour and order
// at once.
QList<QPair<int, QColor>> lights(const QList<KeyLight> &list)
{
    QList<QPair<int, QColor>> out;
    for (const KeyLight &l : list)
        out << qMakePair(l.keyIndex, l.color);
    return out;
}

// Sends the hover event directly, so the real mouse pointer plays no part. The old position
// (-1,-1) lies outside the widget and (5,5) inside it.
void hover(QWidget *w, QEvent::Type type)
{
    QHoverEvent e(type, QPointF(5, 5), QPointF(-1, -1));
    QApplication::sendEvent(w, &e);
}

} // namespace

// No manager or simulated device is needed: each test builds its own button or picture from a
// Device made by keyboard(). The first tests take a single KeyButton, the later ones the whole
// picture with its selection, colours, marks and overlay.
class TestKeyboardPicture : public QObject
{
    Q_OBJECT

private slots:
    // The application object owns the broadcast object, so it exists before the first picture and
    // lasts until the program ends.
    void initTestCase() { QuorBroadcast::create(qApp); }
    // scaleFactor is global and some tests change it. Without this reset a factor of 1.25 or 1.5
    // would carry over into tests that expect unscaled rectangles.
    void cleanup() { QuorTest::resetScaleAndLanguage(); }

    // ------------------------------------------------------------ KeyButton

    void keyButtonSheets_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QSize>("lowerPart");
        QTest::newRow("1.0") << 1.0f << "1.5" << QSize(34, 37);
        // The line width keeps its fraction, 1.5 * 1.25 = 1.875, while sizes are cut to whole
        // pixels: 34 * 1.25 = 42.5 gives 42 and 37 * 1.25 = 46.25 gives 46.
        QTest::newRow("1.25") << 1.25f << "1.875" << QSize(42, 46);
    }

    void keyButtonSheets()
    {
        QFETCH(float, factor);
        QFETCH(QString, line);
        QFETCH(QSize, lowerPart);
        // Set before the button is built and given its key, because its sizes and line widths
        // depend on the factor.
        scaleFactor = factor;
        KeyButton button;
        button.setKeyBtn(entry(7, 13, 0, 0, 40, 62), LayoutUk);
        QWidget *layout = part<QWidget>(&button, "layout");

        button.setColor(QColor(10, 20, 30, 40));
        QCOMPARE(layout->styleSheet(), QString());   // nothing until shown
        button.showColor(true);
        // The colour came in with alpha 40, but the fill uses 100 whatever the colour's own alpha
        // is.
        QCOMPARE(layout->styleSheet(), QStringLiteral("QWidget#layout{background-color:rgba(10,20,30,100);}"));
        button.showColor(false);
        QCOMPARE(layout->styleSheet(), QStringLiteral("QWidget#layout{background:transparent;}"));

        QWidget *w1 = part<QWidget>(&button, "widget1");
        QWidget *w3 = part<QWidget>(&button, "widget3");
        // At 1.25 this is 7 x 32, from 7.5 and 32.5 cut down.
        QCOMPARE(w1->maximumSize(), QSize(int(6 * factor), int(26 * factor)));
        QCOMPARE(w3->maximumSize(), lowerPart);
        // QAbstractButton has a clicked(bool) of its own, so the overload that carries the KeyBtn
        // has to be named.
        QSignalSpy spy(&button, QOverload<bool, KeyBtn>::of(&KeyButton::clicked));
        button.setCheckable(true);
        button.click();
        // The accent lines follow the inner edges of the L: below the upper-left part and to the
        // left of the lower part.
        QCOMPARE(w1->styleSheet(), QStringLiteral("QWidget#widget1{border-bottom:%1px solid rgb(255,90,50);}").arg(line));
        QCOMPARE(w3->styleSheet(), QStringLiteral("QWidget#widget3{border-left:%1px solid rgb(255,90,50);}").arg(line));
        hover(&button, QEvent::HoverLeave);   // checked: the lines stay
        QVERIFY(w1->styleSheet().contains(QLatin1String("border-bottom")));
        // Runs the click handler directly with false. The lines disappear and a second signal goes
        // out, which is why the spy counts 2.
        button.onClicked(false);
        QCOMPARE(w1->styleSheet(), QStringLiteral("QWidget#widget1{border:none;}"));
        QCOMPARE(w3->styleSheet(), QStringLiteral("QWidget#widget3{border:none;}"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(0).at(1).value<KeyBtn>().index, 7);
    }

    void keyButtonEditedMark()
    {
        KeyButton button;
        QLabel *mark = part<QLabel>(&button, "label");
        // A child of a window that is not shown reports isVisible() as false whatever its own
        // flag, so the button has to be shown first.
        button.show();
        button.showEdited(true);
        QVERIFY(!mark->isVisible());   // never marked
        button.setEdited(true);
        // The mark appears at once because showEdited(true) is already in force; the order of the
        // two calls does not matter.
        QVERIFY(mark->isVisible());
        button.showEdited(false);
        QVERIFY(!mark->isVisible());
        button.showEdited(true);       // the flag was kept
        QVERIFY(mark->isVisible());
        // Qt sends HoverEnter and HoverLeave only to widgets with this attribute.
        QVERIFY(button.testAttribute(Qt::WA_Hover));
    }

    // ------------------------------------------------------------ DeviceKeyboard

    void buttonsAtLayoutRects_data()
    {
        // Each value is multiplied by factor and zoom, and the fraction is dropped. Enter at 1.5 x
        // 0.8 is scaled by 1.2: 160 gives 192, 10 gives 12, 46 gives 55.2 and so 55, 62 gives 74.4
        // and so 74.
        QTest::addColumn<float>("factor");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<QRect>("a");
        QTest::addColumn<QRect>("enter");
        QTest::newRow("1.0 x 1") << 1.0f << 1.0f << QRect(60, 10, 40, 40) << QRect(160, 10, 46, 62);
        QTest::newRow("1.0 x 0.8") << 1.0f << 0.8f << QRect(48, 8, 32, 32) << QRect(128, 8, 36, 49);
        QTest::newRow("1.5 x 1") << 1.5f << 1.0f << QRect(90, 15, 60, 60) << QRect(240, 15, 69, 93);
        QTest::newRow("1.5 x 0.8") << 1.5f << 0.8f << QRect(72, 12, 48, 48) << QRect(192, 12, 55, 74);
    }

    void buttonsAtLayoutRects()
    {
        QFETCH(float, factor);
        QFETCH(float, zoom);
        QFETCH(QRect, a);
        QFETCH(QRect, enter);
        // Has to come before setDevice, which places the buttons with this factor.
        scaleFactor = factor;
        DeviceKeyboard picture;
        picture.setDevice(keyboard(), zoom);
        // The image size stays in the device's own units, untouched by factor and zoom.
        QCOMPARE(picture.imageWidth, 230);
        QCOMPARE(picture.imageHeight, 140);
        QList<int> indexes;
        for (KeyButton *b : picture.buttons())
            indexes << b->keyBtn().index;
        QCOMPARE(indexes, (QList<int>{1, 2, 3, 4, 5, 7}));   // not the "Key" entry
        QCOMPARE(buttonOf(picture, 2)->geometry(), a);
        QCOMPARE(buttonOf(picture, 7)->geometry(), enter);
        QCOMPARE(buttonOf(picture, 2)->focusPolicy(), Qt::NoFocus);

        // Re-placing keeps the same rectangles.
        picture.setScale(1.0f);
        // The rectangle may depend only on the scale now set, not on the one before it.
        picture.setScale(zoom);
        QCOMPARE(buttonOf(picture, 7)->geometry(), enter);
    }

    void codeZeroCheckableOnlyWhenAsked()
    {
        DeviceKeyboard picture;
        picture.setDevice(keyboard(), 1.0f);
        // Key 5 has code 0. setDevice leaves such a key uncheckable, while setKeysCheckable(true)
        // includes it.
        QVERIFY(!buttonOf(picture, 5)->isCheckable());
        QVERIFY(buttonOf(picture, 2)->isCheckable());
        picture.setKeysCheckable(true);
        QVERIFY(buttonOf(picture, 5)->isCheckable());
        buttonOf(picture, 2)->setChecked(true);
        picture.setKeysCheckable(false);
        // Turning checkability off also drops the existing check.
        QVERIFY(!buttonOf(picture, 2)->isChecked());
        QVERIFY(!buttonOf(picture, 2)->isCheckable());
        // The plain sheet has no hover or checked rule, so the key shows no frame.
        QCOMPARE(buttonOf(picture, 2)->styleSheet(), QStringLiteral("QPushButton{background:transparent;}"));
    }

    void singleSelectionClicks()
    {
        DeviceKeyboard picture;
        picture.setDevice(keyboard(), 1.0f);
        picture.setKeysCheckable(true);
        picture.show();
        QSignalSpy spy(&picture, &DeviceKeyboard::itemClicked);

        // Key 2 is checked beforehand and its signals are thrown away. The list below then has one
        // key that really was checked and four that were not, which shows that the false signal
        // goes out for both kinds.
        buttonOf(picture, 2)->click();
        spy.clear();
        buttonOf(picture, 1)->click();
        // Every other key is cleared, in layout order, before the clicked one.
        const QList<QPair<bool, int>> expected{{false, 2}, {false, 3}, {false, 4}, {false, 5}, {false, 7}, {true, 1}};
        QCOMPARE(clicks(spy), expected);
        QCOMPARE(checkedIndexes(picture), QList<int>{1});
        QCOMPARE(picture.checkedKeyBtn().index, 1);

        // Unchecking emits only itself.
        spy.clear();
        buttonOf(picture, 1)->click();
        QCOMPARE(clicks(spy), (QList<QPair<bool, int>>{{false, 1}}));
        // With nothing checked the result is an entry with index -1 and an empty tag, so callers
        // can tell it from a real key.
        QCOMPARE(picture.checkedKeyBtn().index, -1);
        QCOMPARE(picture.checkedKeyBtn().tag, QString());

        // Multiple selection: one signal, nothing else cleared.
        picture.setMultiSelect(true);
        // Checked first, so that the click on key 7 can show that it stays checked.
        buttonOf(picture, 2)->click();
        spy.clear();
        buttonOf(picture, 7)->click();
        QCOMPARE(clicks(spy), (QList<QPair<bool, int>>{{true, 7}}));
        QCOMPARE(checkedIndexes(picture), (QList<int>{2, 7}));
    }

    void twinsGoTogether()
    {
        DeviceKeyboard picture;
        picture.setDevice(keyboard(), 1.0f);
        picture.setKeysCheckable(true);
        // The match is on the key code alone; index 0 and the empty rectangle play no part. Code
        // 16 belongs to keys 3 and 4, so both are checked.
        picture.setKeyChecked(entry(0, 16, 0, 0, 0, 0), true);
        QCOMPARE(checkedIndexes(picture), (QList<int>{3, 4}));
        // Both have to be off first, or the click on key 3 would uncheck it.
        picture.uncheckAll();
        buttonOf(picture, 3)->click();
        buttonOf(picture, 4)->click();   // same code: 3 is not cleared
        QCOMPARE(checkedIndexes(picture), (QList<int>{3, 4}));
        picture.setKeyChecked(entry(0, 16, 0, 0, 0, 0), false);
        QCOMPARE(checkedIndexes(picture), QList<int>{});
    }

    // A centre here is x plus half the width, so A has 60 + 20 = 80. QRect::center() would give 79
    // for the same key, which matters for the rows that test the edges.
    void rubberBand_data()
    {
        // Centres at scale 1: Esc (30,30), A (80,30), twins (30,80) (80,80),
        // Fn (130,30), Enter (183,41).
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<QList<int>>("checked");
        QTest::newRow("top row") << QPoint(0, 0) << QPoint(100, 50) << QList<int>{1, 2};
        QTest::newRow("reversed corners") << QPoint(100, 50) << QPoint(0, 0) << QList<int>{1, 2};
        // The corners are sorted separately for x and y, so any diagonal of the same rectangle
        // selects the same keys.
        QTest::newRow("other diagonal") << QPoint(0, 50) << QPoint(100, 0) << QList<int>{1, 2};
        // A band without extent still counts as one pixel, so it hits a key only when that pixel
        // is its centre.
        QTest::newRow("zero extent on a centre") << QPoint(30, 30) << QPoint(30, 30) << QList<int>{1};
        QTest::newRow("zero extent beside") << QPoint(31, 30) << QPoint(31, 30) << QList<int>{};
        // The left and top edges belong to the band: it starts at 30 and the centre of Esc is 30.
        QTest::newRow("centre on the left edge") << QPoint(30, 30) << QPoint(60, 60) << QList<int>{1};
        // The right and bottom edges do not belong to it. From 0 to 80 covers 0 to 79 and misses
        // A's centre at 80; ending at 81 takes it in.
        QTest::newRow("centre one past the right edge") << QPoint(0, 0) << QPoint(80, 31) << QList<int>{1};
        QTest::newRow("centre on the right edge") << QPoint(0, 0) << QPoint(81, 31) << QList<int>{1, 2};
        QTest::newRow("everything") << QPoint(0, 0) << QPoint(230, 140) << QList<int>{1, 2, 3, 4, 5, 7};
    }

    void rubberBand()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QFETCH(QList<int>, checked);
        DeviceKeyboard picture;
        picture.setDevice(keyboard(), 1.0f);
        // Includes key 5, whose code 0 would otherwise leave it out of the last row.
        picture.setKeysCheckable(true);
        buttonOf(picture, 4)->setChecked(true);   // cleared unless inside
        QSignalSpy spy(&picture, &DeviceKeyboard::itemClicked);
        picture.selectKeysInRect(a, b);
        QCOMPARE(checkedIndexes(picture), checked);
        // The band changes checks without itemClicked, so a listener hears nothing of the new
        // selection through that signal.
        QCOMPARE(spy.count(), 0);
    }

    void paintAndErase()
    {
        // The spy keeps arguments as QVariant, so the list type has to be known to the meta-type
        // system.
        qRegisterMetaType<QList<KeyLight>>();
        DeviceKeyboard picture;
        picture.setDevice(keyboard(), 1.0f);
        picture.setKeysCheckable(true);
        picture.setMultiSelect(true);
        QSignalSpy spy(&picture, &DeviceKeyboard::keyLightListChanged);
        const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0);
        // Takes the emission out of the spy, so the count starts from 0 again after each use and a
        // later count of 1 means one new signal.
        auto emitted = [&] { return lights(spy.takeLast().at(0).value<QList<KeyLight>>()); };

        picture.setKeyLightList({KeyLight{99, green}});   // no such key: kept, silent
        QCOMPARE(spy.count(), 0);

        picture.selectKeysInRect(QPoint(0, 0), QPoint(100, 50));
        picture.paintCheckedKeys(red);
        QCOMPARE(spy.count(), 1);
        // Painted keys are added after the entries already there, in layout order, and the entry
        // for the unknown key 99 is handed on untouched.
        QCOMPARE(emitted(), (QList<QPair<int, QColor>>{{99, green}, {1, red}, {2, red}}));
        QCOMPARE(part<QWidget>(buttonOf(picture, 2), "layout")->styleSheet(),
                 QStringLiteral("QWidget#layout{background-color:rgba(255,0,0,100);}"));

        // A band of one pixel on Esc's centre leaves that key alone checked, so only its colour
        // may change.
        picture.selectKeysInRect(QPoint(30, 30), QPoint(30, 30));
        picture.paintCheckedKeys(blue);   // a repainted key moves to the end
        QCOMPARE(emitted(), (QList<QPair<int, QColor>>{{99, green}, {2, red}, {1, blue}}));

        picture.eraseCheckedKeys();
        QCOMPARE(emitted(), (QList<QPair<int, QColor>>{{99, green}, {2, red}}));
        QVERIFY(buttonOf(picture, 1)->isChecked());   // stays checked
        QCOMPARE(part<QWidget>(buttonOf(picture, 1), "layout")->styleSheet(),
                 QStringLiteral("QWidget#layout{background:transparent;}"));

        picture.uncheckAll();
        picture.eraseCheckedKeys();   // nothing checked: unchanged list, still one emission
        QCOMPARE(spy.count(), 1);
        QCOMPARE(emitted(), (QList<QPair<int, QColor>>{{99, green}, {2, red}}));

        picture.setMultiSelect(false);   // clears checks and fills
        QCOMPARE(part<QWidget>(buttonOf(picture, 2), "layout")->styleSheet(),
                 QStringLiteral("QWidget#layout{background:transparent;}"));
        picture.setKeyLightList({KeyLight{3, blue}, KeyLight{3, red}});   // the first entry wins
        QCOMPARE(part<QWidget>(buttonOf(picture, 3), "layout")->styleSheet(),
                 QStringLiteral("QWidget#layout{background-color:rgba(0,0,255,100);}"));
    }

    void editedAndFnMarks()
    {
        DeviceKeyboard picture;
        picture.setDevice(keyboard(), 1.0f);
        // Needed for the isVisible() checks on the marks below.
        picture.show();
        picture.markEditedKeys({2, 7});
        QVERIFY(part<QLabel>(buttonOf(picture, 2), "label")->isVisible());
        QVERIFY(!part<QLabel>(buttonOf(picture, 1), "label")->isVisible());
        picture.showEditedMarks(false);
        QVERIFY(!part<QLabel>(buttonOf(picture, 2), "label")->isVisible());
        picture.showEditedMarks(true);
        // Hiding the marks kept the list of edited keys, so they come back without marking again.
        QVERIFY(part<QLabel>(buttonOf(picture, 7), "label")->isVisible());

        // The first list gets the edited mark, the second a red fill. The call replaces the
        // earlier marks, so key 2 loses the one it had.
        picture.markEditedFnKeys({1}, {5});
        QVERIFY(part<QLabel>(buttonOf(picture, 1), "label")->isVisible());
        QVERIFY(!part<QLabel>(buttonOf(picture, 2), "label")->isVisible());
        QCOMPARE(part<QWidget>(buttonOf(picture, 5), "layout")->styleSheet(),
                 QStringLiteral("QWidget#layout{background-color:rgba(255,0,0,100);}"));
        // An empty list takes away the red fills as well as the marks.
        picture.markEditedKeys({});
        QCOMPARE(part<QWidget>(buttonOf(picture, 5), "layout")->styleSheet(),
                 QStringLiteral("QWidget#layout{background:transparent;}"));
    }

    void hoverSignals()
    {
        DeviceKeyboard picture;
        picture.setDevice(keyboard(), 1.0f);
        QSignalSpy enter(&picture, &DeviceKeyboard::itemHoverEnter);
        QSignalSpy leave(&picture, &DeviceKeyboard::itemHoverLeave);
        hover(buttonOf(picture, 2), QEvent::HoverEnter);
        QCOMPARE(enter.count(), 1);
        // The signal carries the key's top-left corner in the picture, not the (5,5) of the event.
        QCOMPARE(enter.at(0).at(0).toPoint(), QPoint(60, 10));
        QCOMPARE(enter.at(0).at(1).value<KeyBtn>().index, 2);
        hover(buttonOf(picture, 2), QEvent::HoverLeave);
        QCOMPARE(leave.count(), 1);
    }

    // Only variants 1 and 4 give the L shape. The Enter entry has the same size in every row, so
    // the height alone does not decide.
    void lShapedEnter_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("lShaped");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("UK") << 1 << true;
        QTest::newRow("Korean") << 2 << false;
        QTest::newRow("German") << 4 << true;
    }

    void lShapedEnter()
    {
        QFETCH(int, variant);
        QFETCH(bool, lShaped);
        DeviceKeyboard picture;
        picture.setDevice(keyboard(variant), 1.0f);
        KeyButton *enter = buttonOf(picture, 7);
        QVERIFY(enter->mask().isEmpty());   // the page asks for the mask
        // This call is what cuts the mask, and only for the Enter key; A in the same layout keeps
        // its full rectangle.
        picture.setKeysCheckable(true);
        QCOMPARE(!enter->mask().isEmpty(), lShaped);
        QVERIFY(buttonOf(picture, 2)->mask().isEmpty());
        if (lShaped) {
            // 46 x 62: the lower-left notch is cut away, the rest stays.
            QVERIFY(!enter->mask().contains(QPoint(2, 55)));
            QVERIFY(enter->mask().contains(QPoint(2, 10)));
            QVERIFY(enter->mask().contains(QPoint(30, 55)));
        }

        QWidget *w1 = part<QWidget>(enter, "widget1");
        hover(enter, QEvent::HoverEnter);
        QCOMPARE(w1->styleSheet().contains(QLatin1String("border-bottom")), lShaped);
        hover(enter, QEvent::HoverLeave);
        // The key is not checked yet, so leaving it removes the line again; keyButtonSheets covers
        // the checked case.
        QVERIFY(!w1->styleSheet().contains(QLatin1String("border-bottom")));
        enter->click();
        QCOMPARE(w1->styleSheet().contains(QLatin1String("border-bottom")), lShaped);
        // isHidden() reports an explicit hide. The picture is never shown in this test, so
        // isVisible() would be false in every row.
        QCOMPARE(part<QWidget>(enter, "widget3")->isHidden(), !lShaped);
    }

    // Showing a keyboard again reuses the buttons: each comes back as a new
    // one would, for whatever key it now stands for.
    void reshownKeyboardLooksNew()
    {
        DeviceKeyboard picture;
        picture.setDevice(keyboard(LayoutUk), 1.0f);
        picture.show();
        picture.setKeysCheckable(true);
        // From here on the test puts marks, checks, fills, the mask and the plain sheet on the
        // buttons, so that whatever setDevice failed to reset would show up later.
        picture.setMultiSelect(true);
        picture.markEditedKeys({2});
        KeyButton *enter = buttonOf(picture, 7);
        enter->click();
        buttonOf(picture, 2)->setChecked(true);
        picture.paintCheckedKeys(QColor(10, 20, 30));
        picture.setKeysCheckable(false);
        // Turning checkability off leaves the mask in place, so setDevice has to remove it itself.
        QVERIFY(!enter->mask().isEmpty());

        // Fewer keys, the Enter key's place taken by an ordinary one.
        Device other = keyboard();
        other.keys = {entry(1, 27, 10, 10, 40, 40), entry(2, 0, 60, 10, 40, 40), entry(9, 66, 160, 10, 46, 62)};
        const QList<KeyButton *> before = picture.buttons();
        picture.setDevice(other, 1.0f);
        QCOMPARE(picture.buttons().size(), 3);
        // Buttons are reused by place: the objects that stood for keys 1, 2 and 3 now stand for 1,
        // 2 and 9.
        QCOMPARE(picture.buttons(), before.mid(0, 3));
        const QString keySheet = buttonOf(picture, 1)->styleSheet();
        QCOMPARE(keySheet, QStringLiteral("QPushButton{background:transparent;}"));   // until the caller is done
        // The sheet with the hover rule is set only once the event loop runs, so the checks below
        // need this call.
        QCoreApplication::processEvents();
        for (KeyButton *b : picture.buttons()) {
            QVERIFY(!b->isChecked());
            QVERIFY(b->styleSheet().contains(QLatin1String(":hover")));
            QCOMPARE(part<QWidget>(b, "layout")->styleSheet(), QStringLiteral("QWidget#layout{background:transparent;}"));
            QVERIFY(!part<QLabel>(b, "label")->isVisible());
            QVERIFY(b->mask().isEmpty());
            // QWIDGETSIZE_MAX is Qt's value for no limit, so no size from the L shape may remain.
            QCOMPARE(part<QWidget>(b, "widget1")->maximumWidth(), QWIDGETSIZE_MAX);
            QVERIFY(!part<QWidget>(b, "widget1")->styleSheet().contains(QLatin1String("border-bottom")));
        }
        QCOMPARE(buttonOf(picture, 9)->geometry(), QRect(160, 10, 46, 62));
        QVERIFY(!buttonOf(picture, 2)->isCheckable());   // code 0
        QVERIFY(buttonOf(picture, 9)->isCheckable());

        // A sheet the caller sets at once stays; more keys get new buttons.
        picture.setDevice(keyboard(), 1.0f);
        // Called before the event loop runs, so the delayed sheet change is still to come and must
        // not overwrite this one.
        picture.setKeysCheckable(false);
        QCoreApplication::processEvents();
        QCOMPARE(picture.buttons().size(), 6);
        for (KeyButton *b : picture.buttons())
            QCOMPARE(b->styleSheet(), QStringLiteral("QPushButton{background:transparent;}"));
    }

    void overlayForwarders()
    {
        DeviceKeyboard picture;
        // The overlay takes its size from the picture, hence the 230 x 140 geometry below.
        picture.resize(230, 140);
        picture.setDevice(keyboard(), 1.0f);
        picture.show();
        ColorWindow *overlay = picture.colorWindowWidget();
        QVERIFY(!overlay->isVisible());
        picture.showColorWindow(true);
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->geometry(), QRect(0, 0, 230, 140));
        // Qt stacks later children above earlier ones, so being last in the list means lying on
        // top.
        QCOMPARE(picture.children().last(), overlay);   // raised above the keys
        picture.setColorWindowRibbon({RibbonItem{Qt::red, 0}}, 40, 50, 3);
        QCOMPARE(picture.center(), QPoint(40, 50));
        // The last ribbon argument, 3, comes out as a width factor of 1.5.
        QCOMPARE(overlay->widthFactorValue(), 1.5f);
        picture.setDevice(keyboard(), 1.0f);   // a new photograph hides the preview
        QVERIFY(!overlay->isVisible());
    }

    // A person looks at tests/screenshots/keyboard_picture.png; the pixels
    // checked here are those a wrong picture would get wrong.
    void screenshot()
    {
        const Device d = keyboard(LayoutUk);
        // The folder carries the device's name, and the photograph has to be saved there before
        // setDevice looks for it.
        const QString folder = dataPath + QStringLiteral("/image/kb-test/");
        QDir().mkpath(folder);
        QImage photo(230, 140, QImage::Format_RGB32);
        photo.fill(QColor(30, 30, 30));
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&photo);
            p.setPen(QColor(90, 90, 90));
            for (const KeyBtn &k : d.keys)
                p.drawRoundedRect(QRectF(k.x + 2, k.y + 2, k.width - 4, k.height - 4), 4, 4);
        }
        QVERIFY(photo.save(folder + QStringLiteral("kb_test_uk.png")));

        DeviceKeyboard picture;
        picture.resize(230, 140);
        picture.setDevice(d, 1.0f);
        picture.setKeysCheckable(true);
        // Key 7 is marked as well, so the saved picture also shows the mark on the L-shaped key.
        picture.markEditedKeys({2, 7});
        picture.setMultiSelect(true);
        picture.setKeyLightList({KeyLight{1, QColor(0, 0, 255)}, KeyLight{3, QColor(0, 255, 0)}});
        buttonOf(picture, 4)->setChecked(true);
        picture.show();
        QuorTest::saveScreenshot(&picture, QStringLiteral("keyboard_picture"));
        // Renders the picture with its buttons into an image, so the pixels below include fills,
        // marks and frames.
        const QImage shot = picture.grab().toImage();

        QCOMPARE(shot.size(), QSize(230, 140));
        QCOMPARE(shot.pixelColor(5, 5), QColor(30, 30, 30));           // photograph
        const QColor esc = shot.pixelColor(30, 30);                     // blue at alpha 100 over grey
        // Alpha 100 of 255 over grey 30 gives a blue of about 100 + 18 = 118 and a red of about
        // 18, so the limits leave some room on both sides.
        QVERIFY2(esc.blue() > 100 && esc.red() < 40, qPrintable(esc.name()));
        const QColor twin = shot.pixelColor(30, 80);
        QVERIFY2(twin.green() > 100 && twin.blue() < 40, qPrintable(twin.name()));
        QCOMPARE(shot.pixelColor(80, 30), QColor(30, 30, 30));          // A: not filled
        // A covers x 60 to 99 and y 10 to 49, so (98, 11) is in its top-right corner, while (70,
        // 14) below still has to show the photograph.
        QCOMPARE(shot.pixelColor(60 + 40 - 2, 10 + 1), QColor(254, 90, 50));   // A's edited flag
        QCOMPARE(shot.pixelColor(60 + 10, 10 + 4), QColor(30, 30, 30)); // flag only at the corner
        // The middle of the top edge of key 4. The frame colour may be blended with what lies
        // under it, so only ranges are checked.
        const QColor border = shot.pixelColor(60 + 20, 60);             // checked twin: accent frame
        QVERIFY2(border.red() > 200 && border.green() < 140, qPrintable(border.name()));

        // The preview lies over keys and photograph alike.
        picture.setColorWindowMode(1, 1);
        // Red at position 0 and blue at 1, with the centre at (115, 70), the middle of the 230 x
        // 140 picture.
        picture.setColorWindowRibbon({RibbonItem{QColor(255, 0, 0), 0}, RibbonItem{QColor(0, 0, 255), 1}}, 115, 70, 0);
        picture.showColorWindow(true);
        picture.setCenterVisible(true);
        QuorTest::saveScreenshot(&picture, QStringLiteral("keyboard_preview"));
        const QImage preview = picture.grab().toImage();
        // Row 120 lies below every key, the lowest of which ends at y 99, so the sample shows the
        // preview over the bare photograph. Near the left edge it has to be mostly red, near the
        // right edge mostly blue.
        const QColor left = preview.pixelColor(5, 120);
        QVERIFY2(left.red() > 140 && left.blue() < 60, qPrintable(left.name()));
        const QColor right = preview.pixelColor(225, 120);
        QVERIFY2(right.blue() > 140 && right.red() < 60, qPrintable(right.name()));
    }
};

QUOR_TEST_MAIN(TestKeyboardPicture)
#include "tst_keyboardpicture.moc"
