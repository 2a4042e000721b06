// The on-board memory pop-up: one slot row or four by the device, each row's
// drop-down preset from the device's slot assignments, choices reported only
// when the user made them, sizes following the UI scale, freed on close.

#include "quortest.h"
#include "widgettest.h"

#include "core/product.h"
#include "widget/popup/onboarditem.h"
#include "widget/popup/onboardpopup.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>

using QuorTest::part;
using QuorTest::useLanguageFixture;

namespace {

// Drives a real OnboardPopUp with made-up devices and looks into its form by object name. The
// device's type, model and product id decide how many slot rows appear, and its mr numbers and
// profile list decide what each row's drop-down offers and selects. A choice travels back as
// mrIndexChanged with the slot and the profile number, and for that the drop-down needs the
// keyboard focus. The scale factor and the language are global, so init() and cleanup() set them
// up and put them back around each test.
DeviceConfig profile(int number, const QString &name)
{
    DeviceConfig c;
    c.index = number;
    c.name = name;
    return c;
}

// With the default numbers a profile's number differs from its place in the list: profile 7 is
// second and profile 3 is third. A mix-up of number and index therefore shows. The mr fields stay
// as the Device constructor leaves them.
Device device(const QString &pid, int type, int model, const QList<int> &numbers = {1, 7, 3})
{
    Device d;
    d.name = QStringLiteral("dev-") + pid;
    d.pid = pid;
    d.type = type;
    d.model = model;
    for (int n : numbers)
        d.configs << profile(n, QStringLiteral("P%1").arg(n));
    return d;
}

QStringList entries(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// The temporary byte array behind constData() lives until the end of the whole expression, so the
// name stays valid during the lookup.
OnboardItem *row(const OnboardPopUp &popup, int slot)
{
    return part<OnboardItem>(&popup, QStringLiteral("widget%1").arg(slot).toLatin1().constData());
}

// The rows share the object names of their children, so the search has to start at the row and not
// at the pop-up.
QComboBox *combo(const OnboardPopUp &popup, int slot)
{
    return part<QComboBox>(row(popup, slot), "comboBox");
}

// Shows the pop-up and gives the row's drop-down the keyboard focus, as a
// click on it would.
void focusCombo(OnboardPopUp &popup, int slot)
{
    popup.show();
    QApplication::setActiveWindow(&popup);
    // Focus is granted in an active window only, so the wait has to come before setFocus(). A
    // failed QVERIFY here leaves this helper but not its caller; the test carries on with the
    // failure recorded.
    QVERIFY(QTest::qWaitForWindowActive(&popup));
    combo(popup, slot)->setFocus(Qt::MouseFocusReason);
    QVERIFY(combo(popup, slot)->hasFocus());
}

} // namespace

class TestOnboardPopUp : public QObject
{
    Q_OBJECT

private slots:
    void init() { useLanguageFixture(QStringLiteral("widgets_en.ini")); }

    void cleanup()
    {
        QuorTest::resetScaleAndLanguage();
        // Deferred deletions need an event loop or this explicit call. Without it, objects closed
        // in one test could live on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void slotRows_data()
    {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("titles");
        // This product id gets four rows although its model is 3; the third line, with the same
        // model and another id, gets one. Model 10 gets four rows without the special id.
        QTest::newRow("four-slot keyboard of model 3") << Product::pidFourSlotKeyboard << 1 << 3
                                                       << QStringList{"MR1", "MR2", "MR3", "MR4"};
        QTest::newRow("model 10, other product") << "0777" << 1 << 10 << QStringList{"MR1", "MR2", "MR3", "MR4"};
        QTest::newRow("keyboard of model 3") << "0140" << 1 << 3 << QStringList{"MR"};
        QTest::newRow("mouse") << "0201" << 2 << 1 << QStringList{"MR"};
    }

    void slotRows()
    {
        QFETCH(QString, pid);
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(QStringList, titles);
        OnboardPopUp popup;
        popup.setDevice(device(pid, type, model));
        popup.show();
        QCoreApplication::processEvents();
        QStringList shown;
        // isVisible() is true only when the parents are shown as well, so the pop-up has to be on
        // screen before the rows are counted.
        for (int slot = 1; slot <= 4; ++slot) {
            if (row(popup, slot)->isVisible())
                shown << part<QLabel>(row(popup, slot), "labTitle2")->text();
        }
        QCOMPARE(shown, titles);
        // A hidden slot takes its separator with it.
        for (int slot = 2; slot <= 4; ++slot) {
            const QString line = QStringLiteral("line%1").arg(slot);
            QCOMPARE(part<QLabel>(&popup, line.toLatin1().constData())->isVisible(), titles.size() == 4);
        }
        // One row is 38 high and fills the window alone. Four rows take 152, and the remaining 30
        // go to the three separators and the space around them.
        QCOMPARE(popup.height(), titles.size() == 4 ? 182 : 38);
    }

    // The row's marker takes the slot's colour; a one-slot device turns the
    // first row into "MR" and the rows keep the look of the form.
    void slotLooks()
    {
        OnboardPopUp popup;
        // Before a device is set the pop-up shows the four rows of the form, and the first is
        // titled MR1.
        QCOMPARE(part<QLabel>(row(popup, 1), "labTitle2")->text(), QStringLiteral("MR1"));
        popup.setDevice(device(QStringLiteral("0777"), 1, 10));
        const QStringList colours{"255,0,0", "255,0,255", "0,255,0", "0,255,255"};
        for (int slot = 1; slot <= 4; ++slot) {
            QCOMPARE(part<QLabel>(row(popup, slot), "labColor")->styleSheet(),
                     QStringLiteral("QLabel{background-color:rgb(%1);border-radius:2px}").arg(colours[slot - 1]));
            QCOMPARE(part<QLabel>(row(popup, slot), "labTitle1")->text(), QStringLiteral("ON-BOARD MEMORY"));
        }
        // The same pop-up goes from four slots to one, so the title must be changed on a row that
        // already exists, while its colour stays that of slot 1.
        popup.setDevice(device(QStringLiteral("0201"), 2, 1));
        QCOMPARE(part<QLabel>(row(popup, 1), "labTitle2")->text(), QStringLiteral("MR"));
        QVERIFY(part<QLabel>(row(popup, 1), "labColor")->styleSheet().contains("rgb(255,0,0)"));
        QVERIFY(popup.windowFlags() & Qt::Popup);
        QVERIFY(popup.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
    }

    void scaledSizes_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QSize>("four");
        QTest::addColumn<QSize>("one");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<QString>("radius");
        QTest::newRow("1.0") << 1.0f << QSize(110, 182) << QSize(110, 38) << 38 << "2";
        // Sizes are cut down to whole pixels: 110 * 1.25 = 137.5 becomes 137 and 38 * 1.25 = 47.5
        // becomes 47. The radius goes into a style sheet as text and keeps its fraction, 2.5.
        QTest::newRow("1.25") << 1.25f << QSize(137, 227) << QSize(137, 47) << 47 << "2.5";
        QTest::newRow("1.5") << 1.5f << QSize(165, 273) << QSize(165, 57) << 57 << "3";
    }

    void scaledSizes()
    {
        QFETCH(float, factor);
        QFETCH(QSize, four);
        QFETCH(QSize, one);
        QFETCH(int, rowHeight);
        QFETCH(QString, radius);
        // Set before the pop-up is built, because the sizes are already compared right after
        // construction. cleanup() resets it.
        scaleFactor = factor;
        OnboardPopUp popup;
        QCOMPARE(popup.size(), four);
        // From four rows to one and back: the window follows both ways.
        popup.setDevice(device(QStringLiteral("0201"), 2, 1));
        QCOMPARE(popup.size(), one);
        popup.show();
        QCoreApplication::processEvents();
        // Showing runs the layout, which could still resize the window, so the size is compared a
        // second time.
        QCOMPARE(popup.size(), one);
        popup.setDevice(device(QStringLiteral("0777"), 1, 10));
        QCoreApplication::processEvents();
        QCOMPARE(popup.size(), four);

        OnboardItem *item = row(popup, 3);
        QCOMPARE(item->height(), rowHeight);
        QCOMPARE(part<QLabel>(item, "labColor")->size(), scaledSize(11, 11));
        QVERIFY(part<QLabel>(item, "labColor")->styleSheet().endsWith(QStringLiteral("border-radius:%1px}").arg(radius)));
        for (const char *name : {"labTitle1", "labTitle2"})
            QCOMPARE(part<QLabel>(item, name)->height(), scaled(17));
        QCOMPARE(part<QLabel>(item, "labTitle2")->font().pixelSize(), scaled(11));
        // The title keeps its words in the pop-up's fixed width: at most the
        // design size, smaller where the text needs it, never cut.
        auto *title = part<QLabel>(item, "labTitle1");
        QVERIFY(title->font().pixelSize() <= scaled(11));
        QVERIFY(QFontMetrics(title->font()).horizontalAdvance(title->text()) <= title->width());
        auto *box = part<QComboBox>(item, "comboBox");
        QCOMPARE(box->height(), scaled(17));
        QCOMPARE(box->font().pixelSize(), scaled(11));
        QCOMPARE(box->view()->font().pixelSize(), scaled(11));
        QVERIFY(box->styleSheet().contains(QStringLiteral("border-radius:%1px").arg(radius)));
        QVERIFY(box->view()->styleSheet().contains(QStringLiteral("padding-left:%1px").arg(radius)));
        // The margins sit on the layout nested inside the row's outer layout, hence the two steps
        // down.
        QCOMPARE(item->layout()->itemAt(0)->layout()->contentsMargins(), scaledMargins(6, 1, 6, 1));
        auto *line = part<QLabel>(&popup, "line4");
        QCOMPARE(line->size(), scaledSize(90, 4));
        QCOMPARE(line->styleSheet(),
                 QStringLiteral("QLabel{background-color:rgb(26,26,26);border-radius:%1px;}").arg(radius));
        if (factor == 1.0f)
            QuorTest::saveScreenshot(&popup, QStringLiteral("onboardpopup"));
    }

    void presets_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("mr");
        QTest::addColumn<int>("selected");
        QTest::newRow("held profile") << QList<int>{1, 7, 3} << 7 << 2;
        // Entry 0 is NONE, so a profile at list position n is entry n + 1. Number 5 stands at
        // positions 0 and 2, and the later one wins: entry 3.
        QTest::newRow("two of one number: the last") << QList<int>{5, 2, 5} << 5 << 3;
        // Number 4 matches no profile and falls back to NONE, the same as 0 for an empty slot.
        QTest::newRow("number no longer there") << QList<int>{1, 7, 3} << 4 << 0;
        QTest::newRow("none held") << QList<int>{1, 7, 3} << 0 << 0;
        QTest::newRow("no profiles") << QList<int>{} << 1 << 0;
    }

    void presets()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, mr);
        QFETCH(int, selected);
        Device d = device(QStringLiteral("0777"), 1, 10, numbers);
        d.mr3 = mr;
        OnboardPopUp popup;
        popup.setDevice(d);
        QStringList expected{QStringLiteral("NONE")};
        for (int n : numbers)
            expected << QStringLiteral("P%1").arg(n);
        QCOMPARE(entries(combo(popup, 3)), expected);
        QCOMPARE(combo(popup, 3)->currentIndex(), selected);
        QCOMPARE(row(popup, 3)->slotProfiles.size(), numbers.size());
        // The other slots hold nothing.
        QCOMPARE(combo(popup, 1)->currentIndex(), 0);
    }

    void choices()
    {
        OnboardPopUp popup;
        Device d = device(QStringLiteral("0777"), 1, 10, {1, 7, 3});
        d.mr1 = 1;
        d.mr3 = 3;
        popup.setDevice(d);
        QSignalSpy spy(&popup, &OnboardPopUp::mrIndexChanged);

        // A change that the user did not make in the focused drop-down is not a choice.
        QTest::keyClick(combo(popup, 1), Qt::Key_Down);
        QCOMPARE(combo(popup, 1)->currentIndex(), 2);
        QCOMPARE(spy.count(), 0);

        focusCombo(popup, 1);
        // Setting the index from code reports nothing even with the focus. The count of 1 after
        // the key press proves that only the key was reported, moving entry 1 to entry 2, which is
        // profile 7.
        combo(popup, 1)->setCurrentIndex(1);
        QTest::keyClick(combo(popup, 1), Qt::Key_Down);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst(), (QList<QVariant>{1, 7}));

        focusCombo(popup, 3);
        // Home goes to NONE, and that is reported as profile number 0. takeFirst() empties the
        // spy, so the next count starts from zero.
        QTest::keyClick(combo(popup, 3), Qt::Key_Home);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst(), (QList<QVariant>{3, 0}));

        // An entry beyond the stored profiles reports nothing.
        combo(popup, 3)->addItem(QStringLiteral("stray"));
        emit combo(popup, 3)->activated(4);
        QCOMPARE(spy.count(), 0);
    }

    // However it closes, the pop-up frees itself.
    void freedOnClose()
    {
        QWidget page;
        // The pop-up deletes itself, so it must come from new; the other tests keep theirs on the
        // stack and do not close them.
        QPointer<OnboardPopUp> popup = new OnboardPopUp(&page);
        popup->setDevice(device(QStringLiteral("0201"), 2, 1));
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QTest::keyClick(popup, Qt::Key_Escape);
        // The deletion is only posted at this point, so the object can still be asked. The next
        // line carries it out, and the QPointer then turns null.
        QVERIFY(!popup->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(popup.isNull());
        QVERIFY(page.findChildren<QWidget *>().isEmpty());
    }
};

QUOR_TEST_MAIN(TestOnboardPopUp)
#include "tst_onboardpopup.moc"
