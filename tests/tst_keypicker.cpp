// The on-screen key picker (its keys from the compiled layout, its two
// modes and the combination states) and the key hover box (sizes, sheets,
// elision and the note strip).

#include "quortest.h"
#include "widgettest.h"

#include "core/languagesettings.h"
#include "page/keyboard/keybuttonpopup.h"
#include "widget/virtualbutton.h"
#include "widget/virtualkeyboard.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>

using QuorTest::part;

namespace {

// One expected key. The place and size are unscaled design pixels measured inside the picker's
// frame, so they equal the real geometry only at scale factor 1.
struct PickerKey
{
    // The layout's own id for the key, not a position in the table: ids have gaps, such as 0
    // followed by 2 and 16 followed by 21.
    int index;
    // UTF-8 text exactly as the button holds it. The doubled ampersand in "7&&" is Qt's way to
    // show one & instead of underlining a shortcut letter.
    const char *name;
    // Not unique: indexes 55 and 75 both carry 220, so keys must be looked up by index.
    int vkCode;
    // Neighbouring keys are 2 apart, so a key two rows tall is 34 + 2 + 34 = 70 high, like the
    // pad's "+", which runs from y 92 to 162.
    int x, y, width, height;
};

// The picker's layout as the program must ship it.
const PickerKey ShippedKeys[] = {
        {0, "Esc", 27, 10, 12, 34, 34},
        {2, "F1", 112, 80, 12, 34, 34},
        {3, "F2", 113, 116, 12, 34, 34},
        {4, "F3", 114, 152, 12, 34, 34},
        {5, "F4", 115, 188, 12, 34, 34},
        {6, "F5", 116, 243, 12, 34, 34},
        {7, "F6", 117, 279, 12, 34, 34},
        {8, "F7", 118, 315, 12, 34, 34},
        {9, "F8", 119, 351, 12, 34, 34},
        {10, "F9", 120, 406, 12, 34, 34},
        {11, "F10", 121, 442, 12, 34, 34},
        {12, "F11", 122, 478, 12, 34, 34},
        {13, "F12", 123, 514, 12, 34, 34},
        {14, "Print", 44, 556, 12, 34, 34},
        {15, "SroLk", 145, 592, 12, 34, 34},
        {16, "Pause", 19, 628, 12, 34, 34},
        {21, "`~", 192, 10, 56, 34, 34},
        {22, "1!", 49, 46, 56, 34, 34},
        {23, "2@", 50, 82, 56, 34, 34},
        {24, "3#", 51, 118, 56, 34, 34},
        {25, "4$", 52, 154, 56, 34, 34},
        {26, "5%", 53, 190, 56, 34, 34},
        {27, "6^", 54, 226, 56, 34, 34},
        {28, "7&&", 55, 262, 56, 34, 34},
        {29, "8*", 56, 298, 56, 34, 34},
        {30, "9(", 57, 334, 56, 34, 34},
        {31, "0)", 48, 370, 56, 34, 34},
        {32, "-_", 189, 406, 56, 34, 34},
        {33, "=+", 187, 442, 56, 34, 34},
        {34, "Back", 8, 478, 56, 70, 34},
        {35, "Ins", 45, 556, 56, 34, 34},
        {36, "Home", 36, 592, 56, 34, 34},
        {37, "PgUp", 33, 628, 56, 34, 34},
        {38, "Num", 144, 670, 56, 34, 34},
        {39, "/", 111, 706, 56, 34, 34},
        {40, "*", 106, 742, 56, 34, 34},
        {41, "-", 109, 778, 56, 34, 34},
        {42, "Tab", 9, 10, 92, 52, 34},
        {43, "Q", 81, 64, 92, 34, 34},
        {44, "W", 87, 100, 92, 34, 34},
        {45, "E", 69, 136, 92, 34, 34},
        {46, "R", 82, 172, 92, 34, 34},
        {47, "T", 84, 208, 92, 34, 34},
        {48, "Y", 89, 244, 92, 34, 34},
        {49, "U", 85, 280, 92, 34, 34},
        {50, "I", 73, 316, 92, 34, 34},
        {51, "O", 79, 352, 92, 34, 34},
        {52, "P", 80, 388, 92, 34, 34},
        {53, "[{", 219, 424, 92, 34, 34},
        {54, "]}", 221, 460, 92, 34, 34},
        {55, "\\|", 220, 496, 92, 52, 34},
        {56, "Del", 46, 556, 92, 34, 34},
        {57, "End", 35, 592, 92, 34, 34},
        {58, "PgDn", 34, 628, 92, 34, 34},
        {59, "7", 103, 670, 92, 34, 34},
        {60, "8", 104, 706, 92, 34, 34},
        {61, "9", 105, 742, 92, 34, 34},
        {62, "+", 107, 778, 92, 34, 70},
        {63, "Caps", 20, 10, 128, 63, 34},
        {64, "A", 65, 75, 128, 34, 34},
        {65, "S", 83, 111, 128, 34, 34},
        {66, "D", 68, 147, 128, 34, 34},
        {67, "F", 70, 183, 128, 34, 34},
        {68, "G", 71, 219, 128, 34, 34},
        {69, "H", 72, 255, 128, 34, 34},
        {70, "J", 74, 291, 128, 34, 34},
        {71, "K", 75, 327, 128, 34, 34},
        {72, "L", 76, 363, 128, 34, 34},
        {73, ";:", 186, 399, 128, 34, 34},
        {74, "'\"", 222, 435, 128, 34, 34},
        {75, "ISO#~", 220, 471, 128, 34, 34},
        {76, "Enter", 13, 507, 128, 41, 34},
        {80, "4", 100, 670, 128, 34, 34},
        {81, "5", 101, 706, 128, 34, 34},
        {82, "6", 102, 742, 128, 34, 34},
        {84, "Shift", 160, 10, 164, 45, 34},
        {85, "ISO\\|", 226, 57, 164, 34, 34},
        {86, "Z", 90, 93, 164, 34, 34},
        {87, "X", 88, 129, 164, 34, 34},
        {88, "C", 67, 165, 164, 34, 34},
        {89, "V", 86, 201, 164, 34, 34},
        {90, "B", 66, 237, 164, 34, 34},
        {91, "N", 78, 273, 164, 34, 34},
        {92, "M", 77, 309, 164, 34, 34},
        {93, ",<", 188, 345, 164, 34, 34},
        {94, ".>", 190, 381, 164, 34, 34},
        {95, "/?", 191, 417, 164, 34, 34},
        {97, "Shift", 161, 453, 164, 95, 34},
        {99, "Up", 38, 592, 164, 34, 34},
        {101, "1", 97, 670, 164, 34, 34},
        {102, "2", 98, 706, 164, 34, 34},
        {103, "3", 99, 742, 164, 34, 34},
        {105, "Ctrl", 162, 10, 200, 45, 34},
        {106, "Win", 91, 57, 200, 45, 34},
        {107, "Alt", 164, 104, 200, 45, 34},
        {111, "Space", 32, 151, 200, 209, 34},
        {115, "Alt", 165, 362, 200, 45, 34},
        {116, "Win", 92, 409, 200, 45, 34},
        {117, "App", 93, 456, 200, 45, 34},
        {118, "Ctrl", 163, 503, 200, 45, 34},
        {119, "Left", 37, 556, 200, 34, 34},
        {120, "Down", 40, 592, 200, 34, 34},
        {121, "Right", 39, 628, 200, 34, 34},
        {123, "0", 96, 670, 200, 70, 34},
        {124, ".", 110, 742, 200, 34, 34},
        {125, "Enter", 108, 778, 164, 34, 70},
};

// Finds a button by its layout index with a linear search. A missing index aborts the whole run,
// so callers use the result without a null check.
VirtualButton *buttonOf(const VirtualKeyboard &picker, int index)
{
    for (VirtualButton *b : picker.buttons()) {
        if (b->keyBtn().index == index)
            return b;
    }
    // qFatal does not return; the line after it only gives the function a value on every path.
    qFatal("no key %d", index);
    return nullptr;
}

// Clicks the keys by picker index; returns every emitted combination as its
// codes ("162,65").
QStringList pick(VirtualKeyboard &picker, const QList<int> &indexes)
{
    // Filled through the reference captured below. Sender and receiver are the same object, so the
    // slot runs inside click() and the list is complete when the loop ends.
    QStringList combos;
    // keyClicked has two overloads, one with a list of keys and one with a single Key; qOverload
    // selects the list form, which carries combinations.
    QObject::connect(&picker, qOverload<QList<VirKeyBtn>>(&VirtualKeyboard::keyClicked), &picker,
                     [&combos](const QList<VirKeyBtn> &list) {
                         QStringList codes;
                         for (const VirKeyBtn &k : list)
                             codes << QString::number(k.vkCode);
                         // Codes are joined in the order the picker reports them, so comparing the
                         // strings also checks the order: Ctrl then A gives "162,65", not
                         // "65,162".
                         combos << codes.join(QLatin1Char(','));
                     });
    // click() needs no visible widget and toggles a checkable button as a mouse click would, so
    // the picker does not have to be shown.
    for (int index : indexes)
        buttonOf(picker, index)->click();
    // The lambda refers to a local list, so it must be gone before returning. Otherwise a second
    // pick() on the same picker would write to a destroyed list.
    QObject::disconnect(&picker, qOverload<QList<VirKeyBtn>>(&VirtualKeyboard::keyClicked), &picker, nullptr);
    return combos;
}

// Counts the buttons left checked, which the cases use to see that a finished combination leaves
// no modifier pressed.
int checkedCount(const VirtualKeyboard &picker)
{
    int n = 0;
    for (VirtualButton *b : picker.buttons())
        n += b->isChecked() ? 1 : 0;
    return n;
}

// Picker indexes of the keys the cases use.
enum : int { LCtrl = 105, LShift = 84, LAlt = 107, RWin = 116, KeyA = 64, KeyB = 90, Space = 111, Iso = 85 };

} // namespace

// Each case builds its own picker or hover box, but the scale factor and the language are globals.
// A case that needs other values sets them before building its widget, and init() puts them back
// before the next row.
class TestKeyPicker : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not just before each function, so a row run at a
    // larger factor does not affect the following one.
    void init() { QuorTest::resetScaleAndLanguage(); }
    // Undoes what the last row set, since no init() follows it.
    void cleanupTestCase() { QuorTest::resetScaleAndLanguage(); }

    // Every key of the shipped layout, and nothing else, becomes one button
    // with its name, index and place.
    void layoutMatchesTheShippedKeys()
    {
        VirtualKeyboard picker;
        const QMap<int, VirKeyBtn> &keys = picker.keys();
        // Equal counts together with the contains() check below prove that the two sets match,
        // because the indexes in the table are all different.
        QCOMPARE(keys.size(), int(std::size(ShippedKeys)));
        QCOMPARE(picker.buttons().size(), int(std::size(ShippedKeys)));
        int position = 0;
        for (const PickerKey &want : ShippedKeys) {
            QVERIFY2(keys.contains(want.index), qPrintable(QString::number(want.index)));
            const VirKeyBtn got = keys.value(want.index);
            const QString where = QStringLiteral("index %1").arg(want.index);
            QVERIFY2(got.name == QString::fromUtf8(want.name), qPrintable(where + " " + got.name));
            QVERIFY2(got.vkCode == want.vkCode && got.x == want.x && got.y == want.y
                         && got.width == want.width && got.height == want.height,
                     qPrintable(where));
            // Walks the buttons in step with the table, which works because the table is itself
            // sorted by index.
            VirtualButton *button = picker.buttons().at(position++);
            QCOMPARE(button->keyBtn().index, want.index);   // ascending index
            QCOMPARE(button->text(), QString::fromUtf8(want.name));
            // The accessible name carries the layout index as text, not the key's legend; two keys
            // named "Shift" therefore still differ, as 84 and 97.
            QCOMPARE(button->accessibleName(), QString::number(want.index));
            QCOMPARE(button->geometry(), QRect(want.x, want.y, want.width, want.height));
            QCOMPARE(button->parentWidget(), part<QFrame>(&picker, "frame"));
            // Clicking a key must not take the focus from the picker, which accepts it itself (see
            // scaledLooks).
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }
    }

    void scaledLooks_data() { QuorTest::addFactorRows(); }

    void scaledLooks()
    {
        QFETCH(float, factor);
        // Set before the picker is built, because nothing later in the case asks it to rescale.
        scaleFactor = factor;
        VirtualKeyboard picker;
        QCOMPARE(picker.size(), scaledSize(997, 340));
        QCOMPARE(picker.focusPolicy(), Qt::StrongFocus);
        auto *frame = part<QFrame>(&picker, "frame");
        // The frame encloses the keys with their outer margins: the last column ends at 778 + 34 =
        // 812, plus 10 gives 822; the last row ends at 200 + 34 = 234, plus 12 gives 246.
        QCOMPARE(frame->size(), scaledSize(822, 246));
        // The radius stays fractional in the sheet: 7 at 1.5 is written as 10.5, not rounded to a
        // whole pixel. The key radius below does the same, with 3 becoming 4.5.
        QVERIFY(frame->styleSheet().contains(QStringLiteral("border-radius:%1px").arg(factor == 1.0f ? "7" : "10.5")));
        auto *label = part<QLabel>(&picker, "label");
        QCOMPARE(label->text(), QStringLiteral("虚拟键盘"));
        QCOMPARE(label->height(), scaled(38));
        QCOMPARE(label->font().pixelSize(), scaled(11));
        QCOMPARE(part<QWidget>(&picker, "layout")->contentsMargins(), scaledMargins(10, 0, 0, 0));
        VirtualButton *space = buttonOf(picker, Space);
        QCOMPARE(space->geometry(), scaledRect(151, 200, 209, 34));
        QCOMPARE(space->font().pixelSize(), scaled(10));
        QVERIFY(space->styleSheet().contains(QStringLiteral("border-radius:%1px").arg(factor == 1.0f ? "3" : "4.5")));
    }

    // The combination states: a modifier starts one; an ordinary key, a
    // modifier switched off or a third key completes it.
    void combinations_data()
    {
        // Clicks are picker indexes, while the expected strings hold key codes: index 105 is left
        // Ctrl, code 162.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("emitted");
        QTest::newRow("ctrl, A") << QList<int>{LCtrl, KeyA} << QStringList{"162,65"};
        // The third key completes the combination even though it is a modifier too; no ordinary
        // key is needed.
        QTest::newRow("three modifiers") << QList<int>{LCtrl, LShift, LAlt} << QStringList{"162,160,164"};
        // The second click switches Ctrl off, which emits the combination as it stood, with Ctrl
        // still in it.
        QTest::newRow("ctrl on, off") << QList<int>{LCtrl, LCtrl} << QStringList{"162"};
        // Without a modifier first, ordinary keys start nothing, so two of them in a row emit
        // nothing.
        QTest::newRow("A alone") << QList<int>{KeyA, KeyB} << QStringList{};
        QTest::newRow("ctrl, shift, A") << QList<int>{LCtrl, LShift, KeyA} << QStringList{"162,160,65"};
        QTest::newRow("shift off after ctrl") << QList<int>{LCtrl, LShift, LShift} << QStringList{"162,160"};
        // Ctrl+A completes and clears the state, so B finds no combination and is dropped; right
        // Win then starts a new one that Space completes.
        QTest::newRow("two in a row") << QList<int>{LCtrl, KeyA, KeyB, RWin, Space}
                                      << QStringList{"162,65", "92,32"};
        // The first three clicks have already emitted, so A arrives with nothing under way and
        // adds no second entry.
        QTest::newRow("fourth after three") << QList<int>{LCtrl, LShift, LAlt, KeyA} << QStringList{"162,160,164"};
    }

    void combinations()
    {
        QFETCH(QList<int>, clicks);
        VirtualKeyboard picker;
        picker.setSingleKey(false);
        // Watches the other overload, to show that combination mode does not also report single
        // keys.
        QSignalSpy singles(&picker, qOverload<Key>(&VirtualKeyboard::keyClicked));
        QTEST(pick(picker, clicks), "emitted");
        // Holds for every row: a completed combination releases its modifiers, and the row without
        // modifiers checked nothing.
        QCOMPARE(checkedCount(picker), 0);
        QVERIFY(singles.isEmpty());
    }

    // Only the eight modifiers toggle in combination mode; none in single-key mode.
    void checkableKeysFollowTheMode()
    {
        VirtualKeyboard picker;
        picker.setSingleKey(false);
        QList<int> checkable;
        for (VirtualButton *b : picker.buttons()) {
            if (b->isCheckable())
                checkable << b->keyBtn().vkCode;
        }
        // Buttons come in index order, which gives the codes as 160, 161, 162, 91, 164, 165, 92,
        // 163, so they are sorted before comparing.
        std::sort(checkable.begin(), checkable.end());
        QCOMPARE(checkable, (QList<int>{91, 92, 160, 161, 162, 163, 164, 165}));
        // The buttons exist by now, so this checks that a mode change reaches keys already made.
        picker.setSingleKey(true);
        for (VirtualButton *b : picker.buttons())
            QVERIFY(!b->isCheckable());
    }

    // The key buttons come with the first showing, in the mode picked
    // before it.
    void keysComeWithTheFirstShowing()
    {
        QWidget page;
        auto *picker = new VirtualKeyboard(&page);
        // An explicit hide keeps the child from being shown along with its page, so the first
        // showing is the show() call further down.
        picker->hide();
        page.show();
        // Looks at the child widgets directly. The other cases get keys from buttons() without
        // showing the picker, so calling it here would not prove that none existed yet.
        QVERIFY(picker->findChildren<VirtualButton *>().isEmpty());
        // No button exists to receive the mode yet; the picker has to remember it and apply it
        // when the keys are made.
        picker->setSingleKey(false);
        picker->show();
        const QList<VirtualButton *> made = picker->findChildren<VirtualButton *>();
        QCOMPARE(made.size(), int(std::size(ShippedKeys)));
        int checkable = 0;
        for (VirtualButton *b : made) {
            QVERIFY(b->isVisible());
            checkable += b->isCheckable();
        }
        QCOMPARE(checkable, 8);
        picker->hide();
        picker->show();
        // Comparing the pointers shows that a second showing keeps the same buttons instead of
        // building new ones.
        QCOMPARE(picker->findChildren<VirtualButton *>(), made);
    }

    // Single-key mode reports the default key table's entry, modifiers
    // included, and never checks a button.
    void singleKeys_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("vkCode");
        QTest::newRow("ctrl") << int(LCtrl) << 162;
        QTest::newRow("A") << int(KeyA) << 65;
        QTest::newRow("pad enter") << 125 << 108;
        QTest::newRow("second backslash") << int(Iso) << 226;
        // Index 75 has the same code as index 55, and the lookup goes by code, so both report the
        // same table entry.
        QTest::newRow("ISO #~ shares 220") << 75 << 220;
    }

    void singleKeys()
    {
        QFETCH(int, index);
        QFETCH(int, vkCode);
        VirtualKeyboard picker;
        picker.setSingleKey(true);
        QSignalSpy singles(&picker, qOverload<Key>(&VirtualKeyboard::keyClicked));
        // The click happens inside this comparison; the empty list says that no combination was
        // emitted, even for Ctrl.
        QCOMPARE(pick(picker, {index}), QStringList());
        QCOMPARE(singles.size(), 1);
        const Key key = singles.at(0).at(0).value<Key>();
        const Key expected = keyTable.value(vkCode);
        QCOMPARE(key.vkCode, expected.vkCode);
        QCOMPARE(key.name, expected.name);
        QCOMPARE(key.value, expected.value);
        QCOMPARE(checkedCount(picker), 0);
    }

    // A click naming no key of the layout reads as code 0, which no key
    // table holds: the default key, with an empty name.
    void unknownIndexGivesTheDefaultKey()
    {
        VirtualKeyboard picker;
        picker.setSingleKey(true);
        QSignalSpy singles(&picker, qOverload<Key>(&VirtualKeyboard::keyClicked));
        // Index 1 is one of the gaps in the layout, so no button can send it. The slot is called
        // by name instead, and invokeMethod returns false if no slot matches that name and these
        // argument types.
        QVERIFY(QMetaObject::invokeMethod(&picker, "onButtonClicked", Q_ARG(int, 1), Q_ARG(bool, false)));
        QCOMPARE(singles.size(), 1);
        const Key key = singles.at(0).at(0).value<Key>();
        QCOMPARE(key.vkCode, -1);
        QVERIFY(key.name.isEmpty());
    }

    // The combination under way survives mode switches and hiding.
    void modeSwitchKeepsTheCombination()
    {
        VirtualKeyboard picker;
        picker.setSingleKey(false);
        // Ctrl alone emits nothing yet, so the empty result means the combination is still open.
        QCOMPARE(pick(picker, {LCtrl}), QStringList());
        picker.setSingleKey(true);
        picker.hide();
        picker.setSingleKey(false);
        // Ctrl is not clicked again, so the 162 in the result can only come from the click made
        // before the mode switches.
        QCOMPARE(pick(picker, {KeyA}), QStringList{"162,65"});
    }

    void rebuildReplacesEveryButton()
    {
        VirtualKeyboard picker;
        const QList<VirtualButton *> before = picker.buttons();
        // QPointer turns null when its object is destroyed, so the old buttons can be tested
        // without touching freed memory.
        QList<QPointer<VirtualButton>> old;
        for (VirtualButton *b : before)
            old << b;
        picker.initKeys();
        // Objects released with deleteLater() stay alive until this event is delivered, and no
        // event loop runs here to do it, so it is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<VirtualButton> &b : qAsConst(old))
            QVERIFY(b.isNull());
        QCOMPARE(picker.buttons().size(), before.size());
        // Counts the frame's real children as well, which would reveal old buttons still parented
        // there although the picker's list no longer holds them.
        QCOMPARE(part<QFrame>(&picker, "frame")->findChildren<VirtualButton *>().size(), before.size());
        // As the owner does before showing it.
        picker.setSingleKey(false);
        // Shows that the new buttons are connected and follow the mode, not merely present.
        QCOMPARE(pick(picker, {LCtrl, KeyA}), QStringList{"162,65"});
    }

    // The picker with the left Ctrl held: that key framed and lettered in the
    // accent colour, a key not held without it, and every legend whole.
    void screenshot()
    {
        VirtualKeyboard picker;
        picker.setSingleKey(false);
        // Ctrl starts a combination and stays checked, which is the state to be drawn.
        buttonOf(picker, LCtrl)->click();
        picker.show();
        const QImage shot = QuorTest::screenshotImage(&picker, QStringLiteral("virtualkeyboard"));
        const QStringList cut = QuorTest::cutTexts(&picker);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(' ')));
        const QColor accent(255, 90, 50);
        const QImage held = QuorTest::partOf(shot, &picker, buttonOf(picker, LCtrl));
        // The frame alone is more than two widths and two heights of the key.
        QVERIFY(QuorTest::pixelsNear(held, accent, 40) > held.width() + held.height());
        // Two modifiers that are not held and one ordinary key: a single pixel near the accent
        // colour in any of them fails the case.
        for (int other : {LShift, LAlt, KeyA})
            QCOMPARE(QuorTest::pixelsNear(QuorTest::partOf(shot, &picker, buttonOf(picker, other)), accent, 40), 0);
    }

    // ---- hover box

    void hoverBoxScale_data() { QuorTest::addFactorRows(); }

    void hoverBoxScale()
    {
        QFETCH(float, factor);
        scaleFactor = factor;
        KeyButtonPopUp box;
        // A factor other than 1 makes it visible which sizes follow the box's own scale and which
        // follow just the global one.
        box.setScale(1.2f);
        const QString radius = factor == 1.0f ? QStringLiteral("4") : QStringLiteral("6");
        QCOMPARE(part<QWidget>(&box, "layout")->styleSheet(),
                 QStringLiteral("QWidget#layout{background-color:rgba(179,179,179,240);border-radius:%1px;}").arg(radius));
        QCOMPARE(part<QWidget>(&box, "hLayout4")->styleSheet(),
                 QStringLiteral("QWidget#hLayout4{background-color:rgba(15,15,15,180);border-bottom-left-radius:%1px;"
                                "border-bottom-right-radius:%1px;}")
                     .arg(radius));
        // The minimum width uses both factors: 50 * 1.2 = 60 at factor 1 and 50 * 1.5 * 1.2 = 90
        // at 1.5. The heights, fonts and margins checked below ignore the 1.2.
        QCOMPARE(part<QLabel>(&box, "label1")->minimumWidth(), int(50 * factor * 1.2f));
        QCOMPARE(part<QLabel>(&box, "label4")->minimumHeight(), scaled(20));
        const QList<std::pair<const char *, int>> fonts = {{"label1", 10}, {"label2", 11}, {"label3", 13}, {"label4", 11}};
        for (const auto &[name, size] : fonts)
            QCOMPARE(part<QLabel>(&box, name)->font().pixelSize(), scaled(size));
        // A literal that does not depend on scaled(): 13 * 1.5 = 19.5 must become 19, so the size
        // is cut down and not rounded up.
        if (factor == 1.5f)
            QCOMPARE(part<QLabel>(&box, "label3")->font().pixelSize(), 19);
        // hLayout1 to hLayout3 are looked up as layouts, but hLayout4 is a widget, which is why it
        // can have a style sheet and be hidden.
        QCOMPARE(part<QLayout>(&box, "hLayout1")->contentsMargins(), scaledMargins(8, 6, 8, 8));
        QCOMPARE(part<QLayout>(&box, "hLayout2")->contentsMargins(), scaledMargins(8, 0, 8, 6));
        QCOMPARE(part<QLayout>(&box, "hLayout3")->contentsMargins(), scaledMargins(8, 0, 8, 6));
        QCOMPARE(part<QWidget>(&box, "hLayout4")->contentsMargins(), scaledMargins(8, 0, 8, 0));
    }

    void hoverBoxTexts_data()
    {
        QuorTest::addFactorRows();
    }

    // A long text is cut at 160 design pixels; the note strip follows `note`;
    // the box keeps the width its owner gave it.
    void hoverBoxTexts()
    {
        QFETCH(float, factor);
        scaleFactor = factor;
        // The note is expected in English, so the language is loaded before the box is created and
        // given its texts.
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_en.ini"));
        QWidget page;
        auto *box = new KeyButtonPopUp(&page);
        box->setScale(1.0f);
        box->setGeometry(10, 10, scaled(180), scaled(90));
        // isVisible() is true only when every ancestor is shown too, so without this the note
        // strip check would fail.
        page.show();

        const QString longPath = QStringLiteral("/usr/local/share/a/rather/long/path/to/some/program/binary-name");
        box->setInfo(QStringLiteral("A"), QStringLiteral("Launch Program"), longPath, true);
        auto *label3 = part<QLabel>(box, "label3");
        QVERIFY(label3->text().endsWith(QChar(0x2026)));
        // Measured with the label's own font, since the 160 limit applies to the drawn width and
        // not to a number of characters.
        QVERIFY(QFontMetrics(label3->font()).horizontalAdvance(label3->text()) <= scaled(160));
        // With the ellipsis removed, the rest must be the beginning of the path, so the text is
        // cut at its end and not in the middle.
        QVERIFY(longPath.startsWith(label3->text().chopped(1)));
        QCOMPARE(part<QLabel>(box, "label1")->text(), QStringLiteral("A"));
        QCOMPARE(part<QLabel>(box, "label2")->text(), QStringLiteral("Launch Program"));
        QVERIFY(part<QWidget>(box, "hLayout4")->isVisible());
        QCOMPARE(part<QLabel>(box, "label4")->text(), QStringLiteral("This key cannot be remapped"));
        QCOMPARE(box->width(), scaled(180));

        // Reuses the same box, so the short text must replace the cut one and the strip shown
        // before must disappear again.
        box->setInfo(QStringLiteral("Fn+A"), QStringLiteral("Default"), QStringLiteral("NONE"), false);
        QCOMPARE(label3->text(), QStringLiteral("NONE"));
        QVERIFY(!part<QWidget>(box, "hLayout4")->isVisible());
        QCOMPARE(box->width(), scaled(180));
        // Mouse events pass through to whatever lies beneath, so the box does not take the pointer
        // from the widget it covers.
        QVERIFY(box->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included below for its
// Q_OBJECT code to be compiled.
QUOR_TEST_MAIN(TestKeyPicker)
#include "tst_keypicker.moc"
