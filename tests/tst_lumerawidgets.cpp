// The lighting editor's layer row, quick-selection pop-up and light-mode menu,
// and the light-mode entry of the device pages.

#include "quortest.h"
#include "speedlimit.h"
#include "widgettest.h"

#include "core/languagesettings.h"
#include "core/product.h"
#include "page/lumera/layeritem.h"
#include "page/lumera/lumeramenupopup.h"
#include "page/lumera/quickitem.h"
#include "page/lumera/quickpopup.h"
#include "widget/item/lumeraitem.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>

using QuorTest::part;

namespace {

// menuEntries() repeats its whole check once for each of these codes.
const QStringList Languages = {"en", "zh", "tc", "kr"};

using QuorTest::useLanguage;

// deleteLater() only posts a DeferredDelete event. Sending those events here, for all receivers,
// frees the objects at once, so a test can check straight away whether a widget is gone or still
// there.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The title is the name in capitals, so a label showing the title can be told from one showing the
// name: "dev" must appear as "DEV". The default pid gives a keyboard with boxes 0 to 5 only.
Device device(const QString &name, int type, const QString &pid = QStringLiteral("0140"))
{
    Device d;
    d.name = name;
    d.title = name.toUpper();
    d.type = type;
    d.pid = pid;
    return d;
}

// Asks isHidden() rather than isVisible(), because isVisible() is false for children of a window
// that has not been shown, and most tests here do not show the pop-up.
QList<int> shownBoxes(const QuickItem *item)
{
    QList<int> shown;
    for (int i = 0; i < item->boxes().size(); ++i)
        if (!item->boxes().at(i)->isHidden())
            shown << i;
    return shown;
}

// Hidden boxes are counted too, so a keyboard whose All box was clicked yields ten indexes
// although fewer are on screen.
QList<int> tickedBoxes(const QuickItem *item)
{
    QList<int> ticked;
    for (int i = 0; i < item->boxes().size(); ++i)
        if (item->boxes().at(i)->isChecked())
            ticked << i;
    return ticked;
}

} // namespace

// Qt Test runs the private slots one after another, and a slot named X_data supplies the rows for
// X. Each test builds its own widgets; what could leak from one to the next is global: the scale
// factor, the language and the application style sheet.
class TestLumeraWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and before each data row, so the tests may change scaleFactor and the
    // language without restoring them.
    void init()
    {
        QuorTest::resetScaleAndLanguage();
        useLanguage(QStringLiteral("en"));
    }

    // ---- layer row

    void layerCaption()
    {
        LayerItem row;
        auto *name = part<QLabel>(&row, "labName");
        QVERIFY(name->text().isEmpty());
        LumeraLayer layer;
        layer.index = 3;
        row.setLayer(layer);
        QCOMPARE(name->text(), QStringLiteral("Effect Layer 3"));
        // The row is not given the layer again, so setLanguage() has to rebuild the caption from
        // the index it kept.
        useLanguage(QStringLiteral("zh"));
        row.setLanguage();
        QCOMPARE(name->text(), QStringLiteral("%1 3").arg(languageText("effectLayer")));
        // Without this, a missing Chinese text that fell back to English would pass the comparison
        // above.
        QVERIFY(name->text() != QStringLiteral("Effect Layer 3"));
    }

    // The picture number depends on two states: 1 is on and 2 is off for an unselected row, 3 is
    // on and 4 is off for a selected one. The steps go 2, 1, 3, 4, 2, so a change of either state
    // must refresh the picture.
    void layerPower()
    {
        LayerItem row;
        auto *power = part<QPushButton>(&row, "btnPower");
        LumeraLayer layer;
        layer.index = 2;
        layer.power = false;
        row.setLayer(layer);
        QVERIFY(!power->isChecked());
        QVERIFY(power->styleSheet().contains("layer_power2.png"));

        // Created after setLayer(), so only the click is counted.
        QSignalSpy spy(&row, &LayerItem::powerChanged);
        power->click();
        QVERIFY(power->isChecked());
        QVERIFY(row.power);
        QVERIFY(power->styleSheet().contains("layer_power1.png"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0), QVariantList({2, true}));

        row.setSelected(true);
        QVERIFY(power->styleSheet().contains("layer_power3.png"));
        power->click();
        QVERIFY(power->styleSheet().contains("layer_power4.png"));
        // Finding the second click at position 1 also shows that setSelected(true) sent no
        // powerChanged in between.
        QCOMPARE(spy.at(1), QVariantList({2, false}));
        QCOMPARE(part<QLabel>(&row, "labName")->styleSheet(), QStringLiteral("QLabel{color:rgb(255,90,50);}"));
        QVERIFY(part<QSpinBox>(&row, "spinBox")->styleSheet().contains("def_border2.png"));
        QVERIFY(part<QWidget>(&row, "hLayout")->styleSheet().contains("rgb(26,26,26)"));

        row.setSelected(false);
        QVERIFY(power->styleSheet().contains("layer_power2.png"));
        QVERIFY(part<QSpinBox>(&row, "spinBox")->styleSheet().contains("def_border1.png"));
    }

    void layerOpacity()
    {
        LayerItem row;
        LumeraLayer layer;
        layer.index = 4;
        layer.tran = 70;
        // Connected before setLayer(), unlike in layerPower(), because the report made by
        // setLayer() is itself under test.
        QSignalSpy spy(&row, &LayerItem::tranChanged);
        row.setLayer(layer);
        // setLayer's own change is reported like an edit.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst(), QVariantList({4, 70}));

        auto *spin = part<QSpinBox>(&row, "spinBox");
        spin->selectAll();
        // The keys arrive one at a time, so the value passes through 5 on its way to 50. That is
        // why the last report is checked and not the number of reports.
        QTest::keyClicks(spin, "50");
        QCOMPARE(spy.last(), QVariantList({4, 50}));
        QCOMPARE(row.tran, 50);

        spin->selectAll();
        // After 1 and 15 the final 0 would make 150. The box refuses that key and keeps 15, so no
        // opacity above 100 is reported even for a moment.
        QTest::keyClicks(spin, "150");
        QCOMPARE(spin->value(), 15);
        for (const QVariantList &args : qAsConst(spy))
            QVERIFY(args.at(1).toInt() >= 0 && args.at(1).toInt() <= 100);
    }

    // A layer list as the page shows it, for a person to look at.
    void layerListScreenshot()
    {
        QWidget list;
        auto *box = new QVBoxLayout(&list);
        box->setContentsMargins(0, 0, 0, 0);
        // The rows get opacity 100, 75 and 50. The first is selected and on, the second off, the
        // third on but unselected, so one picture shows three of the four power states.
        for (int i = 0; i < 3; ++i) {
            auto *row = new LayerItem(&list);
            LumeraLayer layer;
            layer.index = i + 1;
            layer.tran = 100 - 25 * i;
            layer.power = i != 1;
            row->setLayer(layer);
            row->setSelected(i == 0);
            row->setFixedSize(200, 35);
            box->addWidget(row);
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(!QuorTest::saveScreenshot(&list, QStringLiteral("layeritems")).isEmpty());
    }

    // ---- quick selection

    void quickBoxes_data()
    {
        // Index 0 is the All box, and 9 is shared by the mouse and the special-layout keyboard.
        // The type decides first and the pid only refines keyboards, which is why a mouse with a
        // keyboard's id still shows the mouse boxes. A headset shows none.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("keyboard") << 1 << "0140" << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("numeric-keypad keyboard") << 1 << Product::NumpadKeyboardPid << QList<int>{0, 1, 2, 3, 4, 5, 6};
        QTest::newRow("special-layout keyboard") << 1 << Product::SpecialLayoutKeyboardPid
                                                 << QList<int>{0, 1, 2, 3, 4, 5, 9};
        QTest::newRow("mouse") << 2 << "0201" << QList<int>{0, 7, 8, 9};
        QTest::newRow("mouse with a keyboard's id") << 2 << Product::NumpadKeyboardPid << QList<int>{0, 7, 8, 9};
        QTest::newRow("headset") << 3 << "0301" << QList<int>{};
    }

    void quickBoxes()
    {
        QFETCH(int, type);
        QFETCH(QString, pid);
        QFETCH(QList<int>, shown);
        QuickItem item;
        // Until a device is set, no box is shown.
        QCOMPARE(shownBoxes(&item), QList<int>{});
        item.setDevice(device("dev", type, pid));
        QCOMPARE(shownBoxes(&item), shown);
        QCOMPARE(part<QLabel>(&item, "labName")->text(), QStringLiteral("DEV"));
        // The text keys count from one and the boxes from zero, so box 3 carries "quick4".
        QCOMPARE(item.boxes().at(3)->text(), languageText("quick4"));
    }

    void quickAlphabets()
    {
        QuickPopUp popup;
        popup.setDeviceList({device("kb", 1)});
        QuickItem *item = popup.items().first();
        QSignalSpy spy(&popup, &QuickPopUp::device_selected);
        // Box 3 stands for boxes 1 and 4 as well and ticks them, yet the click is reported once,
        // with its own index only. A receiver has to know that 3 includes the other two.
        item->boxes().at(3)->click();
        QCOMPARE(tickedBoxes(item), (QList<int>{1, 3, 4}));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0), QVariantList({"kb", 3, true}));

        // Arrows and Functions complete the keyboard: its All box follows.
        item->boxes().at(2)->click();
        item->boxes().at(5)->click();
        QCOMPARE(tickedBoxes(item), (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(spy.last(), QVariantList({"kb", 5, true}));

        // Unticking box 1 also clears All, since the keyboard is no longer complete, but it leaves
        // 3 and 4 ticked. The link from 3 to 1 and 4 does not work backwards.
        item->boxes().at(1)->click();
        QCOMPARE(tickedBoxes(item), (QList<int>{2, 3, 4, 5}));
        QCOMPARE(spy.last(), QVariantList({"kb", 1, false}));
    }

    void quickCompleteness()
    {
        QuickPopUp popup;
        // The special-layout keyboard is used because it shows box 9, so completeness has to
        // depend on a box outside the usual 0 to 5.
        popup.setDeviceList({device("kb", 1, Product::SpecialLayoutKeyboardPid), device("ms", 2)});
        auto *everything = part<QCheckBox>(&popup, "checkBox");
        QuickItem *kb = popup.items().at(0);
        QuickItem *ms = popup.items().at(1);
        QSignalSpy spy(&popup, &QuickPopUp::device_selected);

        // All reports index 0 once and ticks the hidden boxes too.
        kb->boxes().at(0)->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0), QVariantList({"kb", 0, true}));
        QCOMPARE(tickedBoxes(kb).size(), 10);
        QVERIFY(kb->isAllChecked());
        // The keyboard is complete but the mouse is not, and the pop-up's own box needs both.
        QVERIFY(!everything->isChecked());

        // The hidden mouse boxes of a keyboard do not count: Light Edge does here.
        kb->boxes().at(9)->click();
        QVERIFY(!kb->boxes().at(0)->isChecked());
        kb->boxes().at(9)->click();
        QVERIFY(kb->boxes().at(0)->isChecked());

        // Boxes 7 and 8 leave the mouse incomplete; 9 finishes it. That ticks its All box, and
        // then the pop-up's box, as the keyboard is complete again. The last device_selected is
        // still the click on 9: boxes that merely follow are not reported.
        ms->boxes().at(7)->click();
        ms->boxes().at(8)->click();
        QVERIFY(!everything->isChecked());
        ms->boxes().at(9)->click();
        QVERIFY(ms->boxes().at(0)->isChecked());
        QVERIFY(everything->isChecked());
        QCOMPARE(spy.last(), QVariantList({"ms", 9, true}));
    }

    // A headset shows no boxes, so it does not count as complete, not even when setCheckedMap()
    // names all ten of its indexes. With a headset in the list, the pop-up's box is ticked by
    // clicking it, not by completing the devices.
    void quickEverythingWithHeadset()
    {
        QuickPopUp popup;
        popup.setDeviceList({device("kb", 1), device("hs", 3)});
        auto *everything = part<QCheckBox>(&popup, "checkBox");
        popup.items().at(0)->boxes().at(0)->click();
        QVERIFY(popup.items().at(0)->isAllChecked());
        QVERIFY(!everything->isChecked());
        popup.setCheckedMap({{"hs", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}});
        QVERIFY(!everything->isChecked());

        popup.items().at(0)->boxes().at(0)->click();   // untick the keyboard again
        // Both spies start after the keyboard was unticked, so that click does not spoil the zero
        // count below.
        QSignalSpy devices(&popup, &QuickPopUp::device_selected);
        QSignalSpy all(&popup, &QuickPopUp::all_selected);
        everything->click();
        // The pop-up's box sends a single all_selected and no device_selected, although it changes
        // the boxes of each device, the headset's hidden ones included. A receiver must handle
        // both signals.
        QCOMPARE(devices.count(), 0);
        QCOMPARE(all.count(), 1);
        QCOMPARE(all.at(0), QVariantList({true}));
        for (const QuickItem *item : popup.items())
            QCOMPARE(tickedBoxes(item).size(), 10);
        everything->click();
        QCOMPARE(all.at(1), QVariantList({false}));
        for (const QuickItem *item : popup.items())
            QCOMPARE(tickedBoxes(item), QList<int>{});
    }

    void quickCheckedMap()
    {
        QuickPopUp popup;
        popup.setDeviceList({device("kb", 1), device("ms", 2)});
        QSignalSpy devices(&popup, &QuickPopUp::device_selected);
        QSignalSpy all(&popup, &QuickPopUp::all_selected);
        // An unknown device name is skipped. For "kb" only 2 survives from 0, -1, 10 and 2. For
        // "ms" the three mouse boxes are complete, so its All box is derived and ticked.
        popup.setCheckedMap({{"nobody", {1, 2}}, {"kb", {0, -1, 10, 2}}, {"ms", {7, 8, 9}}});
        // Index 0 alone does not make the keyboard complete; outside 0..9 is ignored.
        QCOMPARE(tickedBoxes(popup.items().at(0)), QList<int>{2});
        QCOMPARE(tickedBoxes(popup.items().at(1)), (QList<int>{0, 7, 8, 9}));
        QVERIFY(!part<QCheckBox>(&popup, "checkBox")->isChecked());

        // The map adds ticks and does not replace them: box 2 from the first call joins 1, 3, 4
        // and 5 to complete the keyboard. The mouse is missing from this map and keeps its ticks,
        // so the pop-up's box is ticked too.
        popup.setCheckedMap({{"kb", {1, 3, 4, 5}}});
        QCOMPARE(tickedBoxes(popup.items().at(0)), (QList<int>{0, 1, 2, 3, 4, 5}));
        QVERIFY(part<QCheckBox>(&popup, "checkBox")->isChecked());
        // Ticks set through the map are not sent back as signals, so a page can load its state
        // without hearing an echo.
        QCOMPARE(devices.count(), 0);
        QCOMPARE(all.count(), 0);
    }

    void quickRowsFit_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QStringList>("keyboards");   // product ids
        QTest::addColumn<int>("padding");             // around each box's text: rows too tall to fit
        // The numeric-keypad and special-layout keyboards have the longest columns.
        for (float factor : {1.0f, 1.5f}) {
            const QByteArray f = QByteArray::number(factor);
            QTest::newRow(f + " one keyboard") << factor << QStringList{Product::NumpadKeyboardPid} << 0;
            QTest::newRow(f + " two keyboards")
                << factor << QStringList{Product::NumpadKeyboardPid, Product::SpecialLayoutKeyboardPid} << 0;
            QTest::newRow(f + " three keyboards")
                << factor << QStringList{Product::NumpadKeyboardPid, Product::SpecialLayoutKeyboardPid, "0140"} << 0;
        }
        QTest::newRow("rows that cannot fit") << 1.0f << QStringList{Product::NumpadKeyboardPid} << 6;
    }

    // With the fonts at hand every text row of the pop-up gets the size its
    // text needs, the rows do not overlap and the last one ends inside the
    // pop-up, whose size stays the designed one.
    void quickRowsFit()
    {
        QFETCH(float, factor);
        QFETCH(QStringList, keyboards);
        QFETCH(int, padding);
        // Set before the pop-up is built, so that it is laid out with this factor from the start.
        scaleFactor = factor;
        if (padding)
            qApp->setStyleSheet(QStringLiteral("QCheckBox{padding:%1px 0px;}").arg(padding));
        // QVERIFY and QCOMPARE leave the function on failure. The guard still removes the
        // application-wide padding then, which would otherwise distort the tests that follow. It
        // is declared before the pop-up and so runs after the pop-up is destroyed.
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        QuickPopUp popup;
        QList<Device> list;
        for (const QString &pid : keyboards)
            list << device(QStringLiteral("kb") + pid, 1, pid);
        popup.setDeviceList(list);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        const int columns = keyboards.size();
        // Columns are 106 wide with 18 between them and 18 more at the edges together: 124 for one
        // keyboard, 18 + 212 + 18 = 248 for two, 372 for three, before scaling.
        const QSize designed = scaledSize(18 + 106 * columns + 18 * (columns - 1), 196);
        QCOMPARE(popup.width(), designed.width());
        // Only rows that cannot fit make it taller.
        QCOMPARE(popup.height() > designed.height(), padding > 0);

        // Rows sit inside nested widgets, so the position is mapped to the pop-up before testing
        // that it lies inside. The warning prints the place and the size needed, which the failed
        // check alone would not tell.
        const auto fits = [&](const QWidget *row) {
            const QRect at(row->mapTo(&popup, QPoint(0, 0)), row->size());
            const bool ok = row->height() >= row->sizeHint().height() && row->width() >= row->sizeHint().width()
                && popup.rect().contains(at);
            if (!ok)
                qWarning() << row->objectName() << at << "needs" << row->sizeHint();
            return ok;
        };
        QVERIFY(fits(part<QLabel>(&popup, "labTitle")));
        QVERIFY(fits(part<QCheckBox>(&popup, "checkBox")));
        for (const QuickItem *item : popup.items()) {
            QList<const QWidget *> rows{part<QLabel>(item, "labName")};
            for (const QCheckBox *box : item->boxes())
                if (!box->isHidden())
                    rows << box;
            // The name label plus the visible boxes: 1 + 7 for the numeric-keypad and
            // special-layout keyboards, 1 + 6 for the plain one, which appears only as the last of
            // three.
            QCOMPARE(rows.size(), item == popup.items().last() && columns == 3 ? 7 : 8);
            for (int i = 0; i < rows.size(); ++i) {
                QVERIFY2(fits(rows.at(i)), qPrintable(rows.at(i)->objectName()));
                // QRect::bottom() is the last row of pixels inside the rectangle, so rows that
                // just touch pass: 20 high at the top ends at 19, and the next may start at 20.
                if (i > 0)
                    QVERIFY(rows.at(i - 1)->geometry().bottom() < rows.at(i)->geometry().top());
            }
        }
        // The file name holds only the number of columns, so scaled and padded rows are left out
        // to keep them from overwriting the plain picture.
        if (factor == 1.0f && !padding)
            QuorTest::saveScreenshot(&popup, QStringLiteral("quickpopup_%1").arg(columns));
    }

    void quickSize_data()
    {
        // At most three devices stand side by side, so four need two rows and seven need three.
        // Each further row adds 198 to the height: 196, 394, 592. An empty list has no width but
        // keeps the height of one row.
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("design");
        for (float factor : {1.0f, 1.5f}) {
            const QByteArray f = QByteArray::number(factor);
            QTest::newRow(f + " none") << factor << 0 << QSize(0, 196);
            QTest::newRow(f + " one") << factor << 1 << QSize(124, 196);
            QTest::newRow(f + " two") << factor << 2 << QSize(248, 196);
            QTest::newRow(f + " four") << factor << 4 << QSize(372, 394);
            QTest::newRow(f + " seven") << factor << 7 << QSize(372, 592);
        }
    }

    void quickSize()
    {
        QFETCH(float, factor);
        QFETCH(int, count);
        QFETCH(QSize, design);
        scaleFactor = factor;
        QuickPopUp popup;
        QList<Device> list;
        // The types cycle through 1, 2 and 3, so the size has to follow from the number of devices
        // and not from how many boxes each one shows.
        for (int i = 0; i < count; ++i)
            list << device(QStringLiteral("d%1").arg(i), 1 + i % 3);
        popup.setDeviceList(list);
        QCOMPARE(popup.size(), scaledSize(design.width(), design.height()));
        auto *grid = popup.findChild<QGridLayout *>("itemLayout");
        QCOMPARE(grid->count(), count);
        // The spacing is cut to a whole number: 18 at factor 1 and 27 at 1.5.
        QCOMPARE(grid->spacing(), int(18 * factor));
        // Item 5 with three columns belongs in row 5 / 3 = 1 and column 5 % 3 = 2. The point is
        // written as x, y, so column comes first.
        if (count == 7) {
            int row, column, span1, span2;
            grid->getItemPosition(grid->indexOf(popup.items().at(5)), &row, &column, &span1, &span2);
            QCOMPARE(QPoint(column, row), QPoint(2, 1));
        }
        QVERIFY(popup.windowFlags() & Qt::Popup);
        QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
    }

    void quickShowAndHide()
    {
        QWidget page;
        auto *popup = new QuickPopUp(&page);
        popup->setDeviceList({device("kb", 1), device("ms", 2), device("hs", 3)});
        popup->setCheckedMap({{"kb", {3}}});
        QSignalSpy spy(popup, &QuickPopUp::mShow);
        popup->show();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0), QVariantList({true}));
        QuorTest::saveScreenshot(popup, QStringLiteral("quickpopup"));

        // Both clocks start right before close(), so the limits below measure closing and not the
        // screenshot.
        QuorTest::SpeedClock clock;
        QuorTest::StallClock stalls;
        popup->close();
        // Closing returns at once, well before its 500 ms pause would be
        // over; the page hears of it later. A stop of the whole process
        // (a busy host) is not the popup's time.
        const qint64 wallMs = clock.wallMs();
        const qint64 stoppedMs = stalls.stalledMsNow();
        // The larger of the two waits is subtracted and not their sum, since one stop may show up
        // in both. With 600 ms on the clock, 250 ms waiting and 300 ms stopped, 300 ms count and
        // the check passes.
        QVERIFY2(wallMs - qMax(clock.cpuWaitMs(), stoppedMs) < 400,
                 qPrintable(QStringLiteral("%1, stopped %2 ms").arg(clock.describe()).arg(stoppedMs)));
        QCOMPARE(spy.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, QuorTest::speedLimitMs(2000));
        // The report must not come early either. The bound lies 10 ms under the pause to allow for
        // timer rounding.
        QVERIFY(clock.wallMs() >= 490);
        QCOMPARE(spy.at(1), QVariantList({false}));
        // Closing does not free it: the page does.
        flushDeletes();
        QCOMPARE(page.findChildren<QuickPopUp *>().size(), 1);

        // Released by the page during the pause: nothing more arrives.
        auto *released = new QuickPopUp(&page);
        // The short pause keeps the test quick: the wait of 60 ms below is three times as long, so
        // a report that survived the deletion would have arrived by then.
        released->hideDelayMs = 20;
        QSignalSpy late(released, &QuickPopUp::mShow);
        QSignalSpy gone(released, &QObject::destroyed);
        released->show();
        released->close();
        released->deleteLater();
        flushDeletes();
        QCOMPARE(gone.count(), 1);
        QTest::qWait(60);
        // The one entry is the mShow(true) from show(). The spy may outlive the pop-up, because Qt
        // drops the connection when the sender is destroyed.
        QCOMPARE(late.count(), 1);
    }

    // ---- light-mode menu

    void menuEntries_data()
    {
        // The first column is the label's object name and must match its spelling in the widget.
        // The second serves both as the key of the language text and as the argument of
        // itemClicked.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("type");
        QTest::newRow("create") << "labCreate" << "create";
        QTest::newRow("rename") << "labRaname" << "rename";
        QTest::newRow("import") << "labImport" << "import";
        QTest::newRow("export") << "labExport" << "export";
        QTest::newRow("copy") << "labCopy" << "copy";
        QTest::newRow("delete") << "labDelete" << "delete";
    }

    void menuEntries()
    {
        QFETCH(QString, label);
        QFETCH(QString, type);
        for (const QString &code : Languages) {
            useLanguage(code);
            QWidget page;
            // The menu frees itself after closing, although it has a parent. The QPointer turns
            // null at that moment, where a plain pointer would dangle.
            QPointer<LumeraMenuPopUp> menu = new LumeraMenuPopUp(&page);
            menu->show();
            auto *entry = part<QLabel>(menu.data(), qPrintable(label));
            QCOMPARE(entry->text(), languageText(type));
            QStringList received;
            bool aliveInSlot = false;
            // The slot runs inside the mouse press and records whether the menu still existed and
            // was visible then. This pins the order: itemClicked comes first, hiding and deletion
            // follow, so a receiver may still use the menu.
            connect(menu.data(), &LumeraMenuPopUp::itemClicked, &page, [&](const QString &t) {
                received << t;
                aliveInSlot = !menu.isNull() && menu->isVisible();
            });
            // A press without a release is enough to choose an entry.
            QTest::mousePress(entry, Qt::LeftButton);
            QCOMPARE(received, QStringList{type});
            QVERIFY(aliveInSlot);
            // Right after the press the menu may be deleted already or only hidden, and both are
            // accepted. It must be gone once the pending deletions have run.
            QVERIFY(menu.isNull() || !menu->isVisible());
            flushDeletes();
            QVERIFY(menu.isNull());
        }
    }

    void menuOtherPresses()
    {
        QWidget page;
        QPointer<LumeraMenuPopUp> menu = new LumeraMenuPopUp(&page);
        QCOMPARE(menu->size(), scaledSize(55, 120));
        menu->show();
        QSignalSpy spy(menu.data(), &LumeraMenuPopUp::itemClicked);
        // Only the left button chooses. The others, pressed and released on an entry, must neither
        // report nor close the menu.
        for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            QTest::mousePress(part<QLabel>(menu.data(), "labRaname"), button);
            QTest::mouseRelease(part<QLabel>(menu.data(), "labRaname"), button);
        }
        // Runs any pending deletion first, so a menu that had only scheduled its end would be
        // noticed here.
        flushDeletes();
        QVERIFY(!menu.isNull());
        QVERIFY(menu->isVisible());
        QCOMPARE(spy.count(), 0);
        QuorTest::saveScreenshot(menu.data(), QStringLiteral("lumeramenupopup"));

        // A press outside, as the window system hands it to an open pop-up.
        QTest::mousePress(menu.data(), Qt::LeftButton, {}, QPoint(-20, -20));
        // A press outside closes and frees the menu just as a choice does, but itemClicked stays
        // silent.
        QVERIFY(menu.isNull() || !menu->isVisible());
        flushDeletes();
        QVERIFY(menu.isNull());
        QCOMPARE(spy.count(), 0);
    }

    // ---- light-mode list entry

    void lumeraItemLooks()
    {
        // The list holds plain pointers; the rows belong to the page and are destroyed with it.
        QList<LumeraItem *> rows;
        QWidget page;
        for (int i = 0; i < 3; ++i) {
            rows << new LumeraItem(&page);
            rows.last()->setText(QStringLiteral("Mode %1").arg(i));
        }
        auto *label = part<QLabel>(rows.first(), "label");
        auto *frame = part<QWidget>(rows.first(), "itemLayout");
        QCOMPARE(label->text(), QStringLiteral("Mode 0"));
        // A new row has no style sheet of its own. Once setSelected(false) has been called it
        // carries explicit grey text and no border, as the end of this test checks, so new and
        // deselected are different states.
        QVERIFY(label->styleSheet().isEmpty());
        QVERIFY(frame->styleSheet().isEmpty());
        QCOMPARE(label->font().pixelSize(), 11);

        // Calls setSelected() on each row, false for the others, because a row changes only its
        // own look.
        auto selectOnly = [&](int chosen) {
            for (int i = 0; i < rows.size(); ++i)
                rows[i]->setSelected(i == chosen);
        };
        // Rows with the accent text; -1 marks a row whose text and frame disagree.
        auto selectedRows = [&] {
            QList<int> found;
            for (int i = 0; i < rows.size(); ++i) {
                const bool accent = part<QLabel>(rows[i], "label")->styleSheet() == "QLabel{color:rgb(255,90,50)}";
                const bool framed = part<QWidget>(rows[i], "itemLayout")->styleSheet()
                                    == "QWidget#itemLayout{border-image:url(:/image/feature_bg_r.png);}";
                if (accent != framed)
                    found << -1;
                else if (accent)
                    found << i;
            }
            return found;
        };
        selectOnly(0);
        // Selecting a selected row again must leave it selected and not toggle it.
        rows[0]->setSelected(true);
        QCOMPARE(selectedRows(), QList<int>{0});
        selectOnly(2);
        QCOMPARE(selectedRows(), QList<int>{2});
        QCOMPARE(label->styleSheet(), QStringLiteral("QLabel{color:rgb(204,204,204)}"));
        QCOMPARE(frame->styleSheet(), QStringLiteral("QWidget#itemLayout{border:none;}"));
    }
};

// A Q_OBJECT class defined in a .cpp file needs its .moc included in the same file, after the
// class, because the generated code uses the full definition.
QUOR_TEST_MAIN(TestLumeraWidgets)
#include "tst_lumerawidgets.moc"
