// The window's small dialogs, the page buttons' count badge, the page
// stack's picture strips and its held polish, and form pictures decoded at polish.

#include "quortest.h"

#include "widget/popup/loadingdialog.h"

#include <QTimer>
#include "widget/popup/mmessagebox.h"
#include "widget/mstackedwidget.h"
#include "widget/pictureonpolish.h"
#include "widget/tabbutton.h"
#include "widget/widgetstyle.h"
#include "widget/popup/tipdialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Answers the next modal dialog by clicking `button`, or with Escape when
// `button` is empty, and returns what exec() gave.
int answer(QDialog &dialog, const QString &button)
{
    // exec() blocks in its own event loop, so the click is queued before it starts and runs as
    // soon as that loop turns. With the dialog as context object, the call is dropped if the
    // dialog is destroyed first. The button name is copied into the lambda, while the dialog is
    // held by reference and must outlive exec().
    QTimer::singleShot(0, &dialog, [&dialog, button] {
        if (button.isEmpty())
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.findChild<QPushButton *>(button)->click();
    });
    return dialog.exec();
}

// A label without a pixmap gives a null image, which the polish tests use to tell that no picture
// has been set yet. Comparing two images compares their pixels, not where they came from.
QImage shownImage(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).toImage();
}

// A stack of a plain page and a page whose sizes come from its style sheet:
// a radio button (with a font of its own, as the pages give them) with a
// large indicator, and a button with a large minimum.
struct StyledStack
{
    StyledStack()
    {
        // The first page added becomes the current one, so the styled page at index 1 starts
        // hidden.
        stack.addWidget(new QLabel(QStringLiteral("home")));
        // The 900 pixel minimum is the marker the tests look for: a stack whose minimum width is
        // below 900 has not taken this style sheet into account, and one at 900 or more has.
        styled->setStyleSheet(QStringLiteral("QRadioButton{padding:12px;}"
                                             "QRadioButton::indicator{width:30px;height:30px;}"
                                             "QPushButton{min-width:900px;min-height:500px;}"));
        radio->setFont(WidgetStyle::uiFont(11));
        auto *layout = new QVBoxLayout(styled);
        layout->addWidget(radio);
        layout->addWidget(button);
        stack.addWidget(styled);
        stack.resize(1000, 700);
    }

    MStackedWidget stack;
    // The order of these members matters. They are initialised from top to bottom, and the radio
    // button and the push button both take this page as their parent, so it has to exist before
    // them.
    QWidget *styled = new QWidget;
    QRadioButton *radio = new QRadioButton(QStringLiteral("Record Delay"), styled);
    QPushButton *button = new QPushButton(styled);
};

// Notes whether the watched page's radio button was polished when the page
// was shown.
struct ShowWatch : QObject
{
    // A filter sees the event before the watched page handles it, so the flag is read at the
    // moment the show event is delivered.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first show counts. A later one would find the button polished in any case and
        // would overwrite the answer that matters.
        if (event->type() == QEvent::Show && !seen) {
            seen = true;
            // The result of findChild is used unchecked, so a watched page must contain a
            // QRadioButton.
            polishedAtShow = static_cast<QWidget *>(watched)->findChild<QRadioButton *>()->testAttribute(
                Qt::WA_WState_Polished);
        }
        // Returning false lets the event go on to the page. Returning true would swallow it and
        // change the behaviour under test.
        return false;
    }
    bool seen = false;
    bool polishedAtShow = false;
};

} // namespace

// Qt Test runs each private slot as a test, and one with a _data twin once for each row of its
// table. The scale and the language are globals that the widgets share, so a test sets what it
// needs before it builds or calls them.
class TestShellWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so a test that changes the scale or the language
    // need not put it back, even when a failed check makes it return early.
    void init()
    {
        scaleFactor = 1.0f;
        languageCode = QStringLiteral("en");
    }

    void messageBoxResults_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "btnOk" << 65537;
        // An empty name makes answer() press Escape, which QDialog turns into reject() and so into
        // the result 0.
        QTest::newRow("escape") << "" << 0;
    }

    void messageBoxResults()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        MMessageBox box;
        box.setText(QStringLiteral("Warning"), QStringLiteral("The latest version"));
        QCOMPARE(box.findChild<QLabel *>("labTitle")->text(), QStringLiteral("Warning"));
        QCOMPARE(box.findChild<QLabel *>("labTip")->text(), QStringLiteral("The latest version"));
        // The dialog has closed by the time the next check runs. That is no problem, because
        // isHidden() tells whether the button itself was hidden, not whether its window is on
        // screen.
        QCOMPARE(answer(box, button), result);
        // OK is the only answer the box offers.
        QVERIFY(box.findChild<QPushButton *>("btnCancel")->isHidden());
    }

    void tipDialogResults_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("save") << "btnOk" << 65537;
        QTest::newRow("discard") << "btnNotOk" << 65538;
        QTest::newRow("cancel") << "btnCancel" << 65539;
        QTest::newRow("escape") << "" << 0;
    }

    void tipDialogResults()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        TipDialog dialog;
        // All three buttons are turned on, so that each row clicks one the dialog really offers.
        dialog.setButtonsVisible(true, true, true);
        QCOMPARE(answer(dialog, button), result);
    }

    void tipDialogHidesButtons()
    {
        TipDialog dialog;
        // The middle argument decides btnNotOk. The dialog is never shown here, so the checks use
        // isHidden(); isVisible() would be false for all three buttons.
        dialog.setButtonsVisible(true, false, true);
        QVERIFY(!dialog.findChild<QPushButton *>("btnOk")->isHidden());
        QVERIFY(dialog.findChild<QPushButton *>("btnNotOk")->isHidden());
        QVERIFY(!dialog.findChild<QPushButton *>("btnCancel")->isHidden());
    }

    void messagePanelFollowsTheScale_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QSize>("button");
        QTest::addColumn<int>("titleHeight");
        QTest::addColumn<QString>("border");
        QTest::addColumn<int>("titleFont");
        QTest::addColumn<int>("tipFont");
        QTest::newRow("1.0") << 1.0f << QSize(576, 272) << QSize(70, 20) << 28 << "1.5" << 13 << 11;
        // This row pins down the rounding, since whole multiples cannot: 70 * 1.25 = 87.5 gives 87
        // and 11 * 1.25 = 13.75 gives 13, so pixel sizes are cut, not rounded. The border keeps
        // its fraction, 1.5 * 1.25 = 1.875.
        QTest::newRow("1.25") << 1.25f << QSize(720, 340) << QSize(87, 25) << 35 << "1.875" << 16 << 13;
        QTest::newRow("2.0") << 2.0f << QSize(1152, 544) << QSize(140, 40) << 56 << "3" << 26 << 22;
    }

    void messagePanelFollowsTheScale()
    {
        QFETCH(float, scale);
        QFETCH(QSize, panel);
        QFETCH(QSize, button);
        QFETCH(int, titleHeight);
        QFETCH(QString, border);
        QFETCH(int, titleFont);
        QFETCH(int, tipFont);
        // Set before the dialogs are built, because the checks read their sizes straight after
        // construction, without showing them.
        scaleFactor = scale;
        MMessageBox box;
        TipDialog tip;
        // Both dialogs use the same object names, so one loop checks them. The casts give the list
        // a single element type, without which it would not compile.
        for (QDialog *dialog : {static_cast<QDialog *>(&box), static_cast<QDialog *>(&tip)}) {
            QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
            QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
            QCOMPARE(dialog->findChild<QWidget *>("layout")->minimumSize(), panel);
            QCOMPARE(dialog->findChild<QWidget *>("layout")->maximumSize(), panel);
            auto *title = dialog->findChild<QLabel *>("labTitle");
            QCOMPARE(title->minimumHeight(), titleHeight);
            QCOMPARE(title->maximumHeight(), titleHeight);
            QCOMPARE(title->font().pixelSize(), titleFont);
            QCOMPARE(dialog->findChild<QLabel *>("labTip")->font().pixelSize(), tipFont);
            QVERIFY(!dialog->findChild<QLabel *>("labTip")->wordWrap());
            // Cut like the other sizes: at 1.25 the spacing is 6 * 1.25 = 7.5, so 7.
            QCOMPARE(dialog->findChild<QBoxLayout *>("btnLayout")->spacing(), int(6 * scale));
            const auto buttons = dialog->findChildren<QPushButton *>();
            // Without this, a dialog whose buttons were not found would pass the loop below
            // unchecked. Hidden buttons are found too, so the message box's btnCancel is counted
            // and measured.
            QVERIFY(buttons.size() >= 2);
            for (const QPushButton *b : buttons) {
                QCOMPARE(b->minimumSize(), button);
                QCOMPARE(b->maximumSize(), button);
                QCOMPARE(b->font().pixelSize(), tipFont);
                // Only the start of the style sheet is compared, up to the border width, so
                // colours and other rules may change without touching this test.
                QVERIFY2(b->styleSheet().startsWith(QStringLiteral("QPushButton{border:%1px solid").arg(border)),
                         qPrintable(b->styleSheet()));
            }
        }
    }

    void loadingDialogFollowsTheScale_data()
    {
        QTest::addColumn<float>("scale");
        QTest::newRow("1.0") << 1.0f;
        QTest::newRow("2.0") << 2.0f;
    }

    void loadingDialogFollowsTheScale()
    {
        QFETCH(float, scale);
        scaleFactor = scale;
        LoadingDialog dialog;
        const auto size = [&](const char *name) { return dialog.findChild<QWidget *>(name)->maximumSize(); };
        // QSize times a factor rounds to the nearest pixel, where the int() casts cut. At the
        // scales 1.0 and 2.0 the products are whole, so the difference does not show; a row such
        // as 1.25 could make it show.
        QCOMPARE(size("layout"), QSize(120, 130) * scale);
        QCOMPARE(size("labLogo1"), QSize(69, 69) * scale);
        QCOMPARE(size("labLogo2"), QSize(90, 10) * scale);
        for (const char *dot : {"label1", "label2", "label3"})
            QCOMPARE(size(dot), QSize(8, 8) * scale);
        QCOMPARE(dialog.findChild<QBoxLayout *>("hLayout3")->spacing(), int(10 * scale));
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    }

    // The lit dot steps left to right and back to the first, one per tick;
    // the first tick lights the dot the form already lit. The form's pictures
    // come with the polish, as the dialog comes on screen.
    void loadingDotsCycle()
    {
        LoadingDialog dialog;
        // The dialog is never shown here, so the polish is asked for by hand, and the ticks
        // further down are too.
        dialog.ensurePolished();
        const QImage lit = QPixmap(QStringLiteral(":/image/loading_image2.png")).toImage();
        const QImage unlit = QPixmap(QStringLiteral(":/image/loading_image1.png")).toImage();
        // A missing resource loads as a null image. Were both missing, they would be equal and the
        // comparisons below would mean nothing.
        QVERIFY(!lit.isNull() && !unlit.isNull());
        const QLabel *dots[] = {dialog.findChild<QLabel *>("label1"), dialog.findChild<QLabel *>("label2"),
                                dialog.findChild<QLabel *>("label3")};
        // Gives the index of the one lit dot, -1 when none is lit, 9 when more than one is, and -2
        // when a dot shows neither picture. With dots 0 and 2 lit, found goes from 0 to 9, which
        // matches no expected index.
        auto litDot = [&] {
            int found = -1;
            for (int i = 0; i < 3; ++i) {
                const QImage shown = shownImage(dots[i]);
                if (shown == lit)
                    found = found < 0 ? i : 9;
                else if (shown != unlit)
                    return -2;
            }
            return found;
        };
        QCOMPARE(litDot(), 0);
        for (int expected : {0, 1, 2, 0, 1}) {
            // Called by name, so the slot need not be public, and directly, since the dialog lives
            // in this thread: the pictures have changed when the call returns. If the name did not
            // match, the dot would stay at 0 and the second step, which expects 1, would fail.
            QMetaObject::invokeMethod(&dialog, "onTimerOut");
            QCOMPARE(litDot(), expected);
        }
    }

    // The dots move only while the overlay is up; hidden, it wakes nobody.
    void loadingDotsTickOnlyWhileShown()
    {
        QWidget owner;
        owner.show();
        LoadingDialog dialog(&owner);
        // Hiding first gives a known starting state, whatever the constructor left with an owner
        // already on screen.
        dialog.hide();
        const QList<QTimer *> timers = dialog.findChildren<QTimer *>();
        // Exactly one timer is required, so that the one taken below is surely the one that moves
        // the dots.
        QCOMPARE(timers.size(), 1);
        QTimer *timer = timers.first();
        QVERIFY(!timer->isActive());
        // Unlike exec(), show() returns at once. No events are processed before the next check, so
        // the timer has to start within the call itself.
        dialog.show();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 300);
        dialog.hide();
        QVERIFY(!timer->isActive());
    }

    void tabButtonBadge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << 0 << false;
        // A single item shows no badge; it appears from two on.
        QTest::newRow("one") << 1 << false;
        QTest::newRow("two") << 2 << true;
        QTest::newRow("twelve") << 12 << true;
    }

    void tabButtonBadge()
    {
        QFETCH(int, count);
        QFETCH(bool, shown);
        TabButton button;
        auto *badge = button.findChild<QLabel *>("labCount");
        QVERIFY(badge->isHidden());
        // The badge starts hidden, so the rows with 0 and 1 would pass even if setCount() never
        // hid it. Going through 5 first makes them a real change from a larger count.
        button.setCount(5);
        button.setCount(count);
        QCOMPARE(button.count(), count);
        // The text follows the count even while the badge is hidden, so it reads 0 or 1 there.
        QCOMPARE(badge->text(), QString::number(count));
        QCOMPARE(!badge->isHidden(), shown);
        QCOMPARE(badge->maximumSize(), QSize(12, 12));
    }

    void tabButtonStyle()
    {
        scaleFactor = 1.5f;
        TabButton button;
        auto *text = button.findChild<QLabel *>("labText");
        auto *badge = button.findChild<QLabel *>("labCount");
        // The badge's 12 pixels at scale 1.0 become 12 * 1.5 = 18.
        QCOMPARE(badge->maximumSize(), QSize(18, 18));
        QCOMPARE(badge->font().pixelSize(), 16);

        button.setText(QStringLiteral("KEYBOARD"));
        QCOMPARE(text->text(), QStringLiteral("KEYBOARD"));
        // The words belong to labText. The base class's own text has to stay empty, or QPushButton
        // could draw them a second time; the qualified call reads that text and no other.
        QVERIFY(button.QPushButton::text().isEmpty());

        QFont font(QStringLiteral("Microsoft YaHei UI"));
        font.setPixelSize(19);
        // The font reaches only the words, so the badge keeps its 16 pixels, while the colour
        // reaches both: it is the text colour of the words and the background of the badge.
        button.setTextStyle(font, QColor(255, 90, 50));
        QCOMPARE(text->font().pixelSize(), 19);
        QCOMPARE(text->styleSheet(), QStringLiteral("QLabel{color:rgb(255,90,50);}"));
        QCOMPARE(badge->styleSheet(),
                 QStringLiteral("QLabel{background-color:rgb(255,90,50);color:rgb(0,0,0);border-radius:4px;}"));
        QCOMPARE(badge->font().pixelSize(), 16);
    }

    void tabButtonLetterSpacing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qreal>("spacing");
        QTest::newRow("Simplified Chinese") << "zh" << qreal(1);
        QTest::newRow("English") << "en" << qreal(-1);
        // For this language the call changes nothing, so the 3 set beforehand remains.
        QTest::newRow("Korean keeps the earlier spacing") << "kr" << qreal(3);
    }

    void tabButtonLetterSpacing()
    {
        QFETCH(QString, language);
        QFETCH(qreal, spacing);
        TabButton button;
        auto *text = button.findChild<QLabel *>("labText");
        QFont font = text->font();
        // The starting value 3 differs from both 1 and -1, so a spacing left alone can be told
        // from one that was set.
        font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
        text->setFont(font);
        // Changed after the button was built, so setLetterSpacing() has to look at the language
        // when it is called. The -1 passed in is used as it is for English, while Chinese gets 1
        // in its place.
        languageCode = language;
        button.setLetterSpacing(-1);
        QCOMPARE(text->font().letterSpacing(), spacing);
    }

    void stackStrips()
    {
        scaleFactor = 1.5f;
        MStackedWidget stack;
        QWidget *pages[] = {new QWidget, new QWidget};
        for (QWidget *page : pages)
            stack.addWidget(page);
        stack.resize(800, 600);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QCOMPARE(stack.topLabel->geometry(), QRect(0, 0, 800, 58));
        // The strip's top is 600 - 58 - 1 = 541, so it covers rows 541 to 598 of the stack.
        QCOMPARE(stack.bottomLabel->geometry(), QRect(0, 541, 800, 58));

        // Later in the list of children means drawn above.
        auto above = [&](QObject *strip) {
            const QObjectList children = stack.children();
            return children.indexOf(strip) > children.indexOf(pages[0])
                   && children.indexOf(strip) > children.indexOf(pages[1]);
        };
        // The strips lie above the pages on page 0 and below them on page 1. Going 1, 0, 1 checks
        // the change in both directions, and that going back to page 1 lowers them again.
        stack.setCurrentIndex(1);
        QVERIFY(!above(stack.topLabel) && !above(stack.bottomLabel));
        stack.setCurrentIndex(0);
        QVERIFY(above(stack.topLabel) && above(stack.bottomLabel));
        stack.setCurrentIndex(1);
        QVERIFY(!above(stack.topLabel) && !above(stack.bottomLabel));
    }

    // A held page is not polished while the stack is shown and counts for
    // nothing in its size; it is polished before it first comes on screen
    // and laid out as a page that was never held, sizes asked for while it
    // was held included.
    void heldPageIsPolishedBeforeItShows()
    {
        StyledStack reference;
        reference.stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reference.stack));
        // This stack never holds anything; its sizes and geometry are what the held one must
        // match. The events are processed so that posted layout requests are done before anything
        // is compared.
        reference.stack.setCurrentIndex(1);
        QCoreApplication::processEvents();

        StyledStack held;
        ShowWatch watch;
        held.styled->installEventFilter(&watch);
        // The order counts: the hold starts before the stack is shown, since showing is what would
        // polish the pages, and the first page is released so that it comes up polished. Ending
        // the hold afterwards does not release the styled page, as the checks below show.
        held.stack.holdPolish();
        held.stack.releasePolish(held.stack.widget(0));
        held.stack.show();
        held.stack.endHold();
        QVERIFY(QTest::qWaitForWindowExposed(&held.stack));
        QVERIFY(held.stack.holdsPolish(held.styled));
        QVERIFY(!held.radio->testAttribute(Qt::WA_WState_Polished));
        QVERIFY(held.stack.minimumSizeHint().width() < 900);
        QVERIFY(reference.stack.minimumSizeHint().width() >= 900);
        // What a page does while hidden: a new text and its size asked for.
        held.radio->setText(QStringLiteral("Record Delay"));
        // This size is worked out without the style sheet, and QRadioButton keeps the hint it has
        // computed. If it outlived the polish, the radio button's geometry would differ from the
        // reference below.
        held.radio->sizeHint();

        held.stack.setCurrentIndex(1);
        QVERIFY(watch.seen);
        QVERIFY(watch.polishedAtShow);
        QVERIFY(!held.stack.holdsPolish(held.styled));
        QCoreApplication::processEvents();
        QCOMPARE(held.stack.minimumSizeHint(), reference.stack.minimumSizeHint());
        QCOMPARE(held.radio->geometry(), reference.radio->geometry());
        QCOMPARE(held.button->geometry(), reference.button->geometry());
    }

    // Every page that asks for polish while the stack holds it is held until
    // released or first made current, which is announced; a page released is
    // not held again, and once the hold ends new widgets are polished at once.
    void holdLastsUntilThePageShows()
    {
        StyledStack held;
        auto *other = new QLabel(QStringLiteral("other"));
        held.stack.addWidget(other);
        QList<QWidget *> showing;
        // Records every announcement in order, so both a missing and a repeated one show up in the
        // comparisons.
        connect(&held.stack, &MStackedWidget::pageShowing, [&showing](QWidget *page) { showing << page; });
        held.stack.holdPolish();
        held.stack.releasePolish(held.stack.widget(0));
        held.stack.show();
        QVERIFY(showing.isEmpty());   // the first page was current from the start
        QVERIFY(held.stack.holdsPolish(held.styled));
        QVERIFY(held.stack.holdsPolish(other));

        // Releasing polishes the page at once, though it is still hidden. The child added next is
        // polished on request while the hold is still on, because its page is no longer held.
        held.stack.releasePolish(other);
        QVERIFY(!held.stack.holdsPolish(other));
        QVERIFY(other->testAttribute(Qt::WA_WState_Polished));
        auto *late = new QLabel(other);
        late->ensurePolished();
        QVERIFY(late->testAttribute(Qt::WA_WState_Polished));

        held.stack.endHold();
        // A new child of a page that is still held: with the hold ended it is polished on request,
        // while the page itself goes on waiting for its first show.
        auto *afterwards = new QRadioButton(held.styled);
        afterwards->ensurePolished();
        QVERIFY(afterwards->testAttribute(Qt::WA_WState_Polished));
        QVERIFY(held.stack.holdsPolish(held.styled));
        held.stack.setCurrentWidget(held.styled);
        QCOMPARE(showing, QList<QWidget *>{held.styled});
        QVERIFY(held.radio->testAttribute(Qt::WA_WState_Polished));
        held.stack.setCurrentWidget(other);
        held.stack.setCurrentWidget(held.styled);
        // The page released by hand is still announced the first time it becomes current, and
        // coming back to the styled page adds nothing. The extra parentheses keep the comma in the
        // braces from splitting the macro's arguments.
        QCOMPARE(showing, (QList<QWidget *>{held.styled, other}));
    }
    // A form's picture named for the polish is there before the label's first
    // layout or paint, also on a page whose polish the stack held until it
    // first showed; a picture the code set before then is kept, and a label
    // polished already gets its picture at once.
    void formPictureComesWithThePolish()
    {
        const QString path = QStringLiteral(":/image/loading_image2.png");
        const QImage picture = QPixmap(path).toImage();
        const QImage other = QPixmap(QStringLiteral(":/image/loading_image1.png")).toImage();
        QVERIFY(!picture.isNull() && !other.isNull());

        StyledStack held;
        auto *onPage = new QLabel(held.styled);
        auto *setByCode = new QLabel(held.styled);
        for (QLabel *label : {onPage, setByCode})
            label->setProperty("pixmapOnPolish", path);
        QWidget polished;
        auto *late = new QLabel(&polished);
        // ensurePolished() goes down to the children, so this label is already polished when its
        // property is set, and no later polish will bring the picture. Only the watch() call can.
        polished.ensurePolished();
        late->setProperty("pixmapOnPolish", path);

        PictureOnPolish::watch(held.styled);
        PictureOnPolish::watch(&polished);
        QCOMPARE(shownImage(late), picture);
        held.stack.holdPolish();
        held.stack.releasePolish(held.stack.widget(0));
        held.stack.show();
        held.stack.endHold();
        QVERIFY(QTest::qWaitForWindowExposed(&held.stack));
        QVERIFY(shownImage(onPage).isNull());
        // A different picture from the one named in the property, so that one kept can be told
        // from one overwritten at the polish.
        setByCode->setPixmap(QPixmap::fromImage(other));

        held.stack.setCurrentWidget(held.styled);
        QCOMPARE(shownImage(onPage), picture);
        QCOMPARE(shownImage(setByCode), other);

        // A button's icon likewise.
        QWidget form;
        auto *button = new QPushButton(&form);
        button->setProperty("iconOnPolish", path);
        PictureOnPolish::watch(&form);
        QVERIFY(button->icon().isNull());
        form.ensurePolished();
        // The icon is asked for at the picture's own size, so that no scaling changes the pixels
        // compared.
        QCOMPARE(button->icon().pixmap(picture.size()).toImage(), picture);
    }
};

// The include after this line brings in moc's output, which is needed here because the Q_OBJECT
// class is declared in this source file and not in a header.
QUOR_TEST_MAIN(TestShellWidgets)
#include "tst_shellwidgets.moc"
