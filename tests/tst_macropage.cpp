// The macro editor page: the macro file after list and event edits, the
// press/release pairs, recording, import and export, uploads, and the looks
// of its rows and menu.

#include "quortest.h"

#include "messageanswer.h"
#include "widgettest.h"
#include "xmltree.h"

#include "core/settingsxml.h"
#include "page/macro/macroitem.h"
#include "page/macro/macropopup.h"
#include "page/macro/pagemacro.h"
#include "page/macro/recorditem.h"
#include "widget/popup/filedialog.h"
#include "widget/popup/mmessagebox.h"
#include "widget/popup/tooltippopup.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>

using QuorTest::part;

namespace {

// Events in a short notation, one token each: name, "+" press or "-" release,
// tag ("A+0", "A-0"); "L+3" and "R-3" are recorded mouse buttons. An
// optional "@delay" follows ("A+5@250").
QList<MacroEvent> events(const QString &notation)
{
    // In "A+5@250" the sign is at 1 and the @ at 3, giving name "A", a press, tag 5 and delay 250.
    // A token without a sign is not allowed, because token.at(sign) would then index -1. An empty
    // notation yields an empty list.
    QList<MacroEvent> list;
    for (const QString &token : notation.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int sign = token.indexOf(QRegularExpression(QStringLiteral("[+-]")));
        const int at = token.indexOf(QLatin1Char('@'));
        MacroEvent e;
        e.name = token.left(sign);
        e.state = token.at(sign) == QLatin1Char('+') ? QStringLiteral("down") : QStringLiteral("up");
        // With no delay the length is -1, which makes mid() take the rest of the token. Otherwise
        // at - sign - 1 stops just before the @.
        e.tag = token.mid(sign + 1, at < 0 ? -1 : at - sign - 1).toInt();
        e.delay = at < 0 ? 0 : token.mid(at + 1).toInt();
        // Decided on the short name, before it is replaced by "Left" or "Right" below. A key
        // called L or R therefore cannot be written in this notation.
        const bool mouse = e.name == QLatin1String("L") || e.name == QLatin1String("R");
        e.type = mouse ? QStringLiteral("mouse") : QStringLiteral("key");
        if (mouse)
            e.name = e.name == QLatin1String("L") ? QStringLiteral("Left") : QStringLiteral("Right");
        // By now the name is the long one, hence the test for "Left". A token such as "+1" has no
        // name and gets key code -1, which is what a newly inserted event carries.
        e.keyCode = mouse ? (e.name == QLatin1String("Left") ? 232 : 233) : (e.name.isEmpty() ? -1 : e.name.at(0).unicode());
        list.append(e);
    }
    return list;
}

// The reverse of events(), so expected results can be written as strings. A state other than
// "down" prints as a release. Key codes are not shown, so tests that care about them compare them
// separately. With delays on, a delay of 0 is printed too, as in "B+1@0".
QString describe(const QList<MacroEvent> &list, bool delays = false)
{
    QStringList tokens;
    for (const MacroEvent &e : list) {
        QString name = e.name;
        if (e.type == QLatin1String("mouse"))
            name = name.left(1);
        QString token = name + (e.state == QLatin1String("down") ? "+" : "-") + QString::number(e.tag);
        if (delays)
            token += QStringLiteral("@%1").arg(e.delay);
        tokens << token;
    }
    return tokens.join(QLatin1Char(' '));
}

// Leaving out the notation gives a macro without events.
Macro makeMacro(int number, const QString &name, const QString &notation = QString())
{
    Macro m;
    m.index = number;
    m.name = name;
    m.events = events(notation);
    return m;
}

QString macroFile()
{
    return dataPath + QStringLiteral("/xml/quor_macro.xml");
}

// A failing QVERIFY in here returns from this helper only; the calling test carries on with the
// failure already recorded.
void writeFile(const QList<Macro> &macros)
{
    QDir().mkpath(dataPath + QStringLiteral("/xml"));
    QVERIFY(SettingsXml::writeMacros(macros, macroFile()));
}

Key key(const QString &name, int vk)
{
    Key k;
    k.name = name;
    k.vkCode = vk;
    return k;
}

} // namespace

class TestMacroPage : public QObject
{
    Q_OBJECT

    int uploads = 0;
    // The paths passed to the upload hook, in order. init() clears them together with the count.
    QStringList uploaded;

    // A page over `macros`, its uploads counted instead of sent.
    std::unique_ptr<PageMacro> page(const QList<Macro> &macros)
    {
        // The file has to exist before the page is built, because the constructor loads it.
        writeFile(macros);
        auto p = std::make_unique<PageMacro>();
        // The hook writes into this test object, which outlives the page. It is set after
        // construction, so it sees uploads from the tests' own steps.
        p->upload = [this](const QString &path) {
            ++uploads;
            uploaded << path;
        };
        return p;
    }

    // Calls the click slot directly with a fresh index, so the page needs neither to be shown nor
    // to have its rows laid out.
    static void clickEvent(PageMacro &p, int row)
    {
        p.on_listView2_clicked(p.eventModel->index(row, 0));
    }
    static void clickMacro(PageMacro &p, int row)
    {
        p.on_listView1_clicked(p.macroModel->index(row, 0));
    }
    // Looks the row widget up anew on each call. Models and their rows are replaced when the list
    // is rebuilt, so a pointer kept by a test could be stale.
    static RecordItem *eventRow(PageMacro &p, int row)
    {
        return qobject_cast<RecordItem *>(part<QListView>(&p, "listView2")->indexWidget(p.eventModel->index(row, 0)));
    }
    static MacroItem *macroRow(PageMacro &p, int row)
    {
        return qobject_cast<MacroItem *>(part<QListView>(&p, "listView1")->indexWidget(p.macroModel->index(row, 0)));
    }
    // Row j of the event list shows event j of the current macro.
    static void checkEventRows(PageMacro &p)
    {
        // Compares the tag as well as the row number, so a row still showing the event that stood
        // there before a move is noticed.
        QCOMPARE(p.eventModel->rowCount(), p.macro().events.size());
        for (int i = 0; i < p.eventModel->rowCount(); ++i) {
            RecordItem *row = eventRow(p, i);
            QVERIFY(row);
            QCOMPARE(row->row, i);
            QCOMPARE(row->event.tag, p.macro().events.at(i).tag);
        }
    }

private slots:
    // These are globals or statics that outlast a page, so what one test sets would leak into the
    // next one.
    void init()
    {
        QuorTest::resetScaleAndLanguage();
        isLogin = false;
        uploads = 0;
        uploaded.clear();
        // Tests install lambdas that capture their locals by reference; one left in place would
        // refer to variables that no longer exist.
        FileDialog::answer = nullptr;
        QFile::remove(macroFile());
    }

    // Add, copy, rename, delete, insert, move and a delay edit, each written
    // to the macro file in its layout at once.
    void listEditsReachTheFile()
    {
        // The numbers 1, 2 and 4 leave a gap at 3. List positions and macro numbers differ from
        // here on: currentMacro is a position, while takeEditedMacros() returns numbers.
        auto p = page({makeMacro(1, "One", "A+0 A-0"), makeMacro(2, "Two"), makeMacro(4, "Four")});
        QCOMPARE(p->currentMacro, 0);

        p->on_btnMacroAdd_clicked();   // the smallest free number: 3
        QCOMPARE(macroList.last().index, 3);
        QCOMPARE(macroList.last().name, QStringLiteral("Macro3"));
        QCOMPARE(p->currentMacro, 3);
        QCOMPARE(p->eventModel->rowCount(), 0);

        // With 3 now taken, the copy gets 5, the next free number, and lands at position 4.
        p->onListView1ItemEdit(0, "copy");   // every event and tag kept, a new number and name
        QCOMPARE(macroList.last().index, 5);
        QCOMPARE(macroList.last().name, QStringLiteral("Macro5"));
        QCOMPARE(describe(macroList.last().events), QStringLiteral("A+0 A-0"));
        QCOMPARE(p->currentMacro, 4);

        // Taking the list also empties it. This discards the numbers noted for the add and the
        // copy, so the rename can be checked alone.
        p->takeEditedMacros();
        p->onListView1ItemRename(1, "Renamed");   // saved, not edited: the name never reaches a device
        QVERIFY(p->takeEditedMacros().isEmpty());
        QVERIFY(p->takeMacrosSaved());

        p->onListView1ItemEdit(1, "delete");   // the second: the first becomes selected
        QCOMPARE(p->currentMacro, 0);
        // The number is reported although the macro is no longer in the list, which a position
        // could not do.
        QCOMPARE(p->takeEditedMacros(), QList<int>{2});   // the deleted macro's number
        // The rows below the deleted one must move up in their own index too, since a row sends
        // that index with its signals and would otherwise act on its neighbour.
        for (int i = 0; i < macroList.size(); ++i)
            QCOMPARE(macroRow(*p, i)->index, i);

        clickMacro(*p, 3);   // Macro5: A+0 A-0
        clickEvent(*p, 0);
        // The new events have no key yet: empty name, key code -1, and tag 1, which the A pair
        // does not use.
        p->on_btnInset_clicked();   // a pair after the press, its press selected
        QCOMPARE(describe(p->macro().events), QStringLiteral("A+0 +1 -1 A-0"));
        QCOMPARE(p->currentEvent, 1);
        // Selects the new pair's release and swaps it with A's release, giving A+0 +1 A-0 -1 with
        // the selection following to position 3.
        clickEvent(*p, 2);
        p->on_btnDown_clicked();
        QCOMPARE(p->currentEvent, 3);
        part<QLineEdit>(p.get(), "editDelay2")->setText("250");
        // setText() does not emit editingFinished, so the slot is called by hand. The delay goes
        // to the selected event only, not to its press.
        p->on_editDelay2_editingFinished();
        checkEventRows(*p);

        // Macros are written in list order, 1, 4, 3, 5, not sorted by number. The renamed macro
        // was number 2 and has been deleted, so its new name does not appear.
        const XmlTree::Node expected = XmlTree::fromString(QStringLiteral(
            "<Parameters>"
            "<macro index='1' name='One'>"
            "<item delay='0' type='key' name='A' keyCode='65' state='down' tag='0'/>"
            "<item delay='0' type='key' name='A' keyCode='65' state='up' tag='0'/></macro>"
            "<macro index='4' name='Four'/>"
            "<macro index='3' name='Macro3'/>"
            "<macro index='5' name='Macro5'>"
            "<item delay='0' type='key' name='A' keyCode='65' state='down' tag='0'/>"
            "<item delay='0' type='key' name='' keyCode='-1' state='down' tag='1'/>"
            "<item delay='0' type='key' name='A' keyCode='65' state='up' tag='0'/>"
            "<item delay='250' type='key' name='' keyCode='-1' state='up' tag='1'/></macro>"
            "</Parameters>"));
        QUOR_COMPARE_XML(XmlTree::fromFile(macroFile()), expected);
        // The insert, the move and the delay edit all changed macro 5, yet its number is listed
        // once.
        QCOMPARE(p->takeEditedMacros(), QList<int>{5});
    }

    // Deleting the first macro leaves none selected: its events leave the
    // screen and the event buttons do nothing until a macro is clicked.
    void deletingTheFirstMacroSelectsNone()
    {
        auto p = page({makeMacro(1, "One", "A+0 A-0"), makeMacro(2, "Two", "B+0 B-0")});
        clickEvent(*p, 0);
        // Deleting position 1 in the test above selected position 0; here no macro stands before
        // the deleted one, so the selection becomes -1.
        p->onListView1ItemEdit(0, "delete");
        QCOMPARE(p->currentMacro, -1);
        QCOMPARE(p->eventModel->rowCount(), 0);
        QVERIFY(part<QWidget>(p.get(), "rightLayoutView")->isHidden());
        QCOMPARE(p->takeEditedMacros(), QList<int>{1});

        // With currentMacro at -1 these slots must return before using it as an index. The
        // remaining macro has moved to position 0 and must come through with its events intact.
        p->on_btnInset_clicked();
        p->on_btnClear_clicked();
        p->on_btnRecord_clicked();
        QVERIFY(!p->recording);
        QCOMPARE(describe(macroList.at(0).events), QStringLiteral("B+0 B-0"));
        QVERIFY(p->takeEditedMacros().isEmpty());

        // The screen recovers with a click, which brings back the selection and both event rows.
        clickMacro(*p, 0);
        QCOMPARE(p->currentMacro, 0);
        QCOMPARE(p->eventModel->rowCount(), 2);
    }

    // The buttons on the selected event keep each press ahead of its release
    // and act on both partners.
    void pairs_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("selectedAfter");   // -1: none, and the panel hidden

        // A swap would put the release ahead of its press, so the list and the selection stay as
        // they are. The next row is the same limit seen from the release.
        QTest::newRow("Down on a press before its release") << "A+0 A-0" << 0 << "down" << "A+0 A-0" << 0;
        QTest::newRow("Up on a release after its press") << "A+0 A-0" << 1 << "up" << "A+0 A-0" << 1;
        // The release may move away from its press: it changes places with B's press, and the
        // selection moves with it from 1 to 2.
        QTest::newRow("Down on a release") << "A+0 A-0 B+1 B-1" << 1 << "down" << "A+0 B+1 A-0 B-1" << 2;
        QTest::newRow("Down on the last event") << "A+0 A-0" << 1 << "down" << "A+0 A-0" << 1;
        // The press moves one step, past B's press, because its own release is still further down.
        QTest::newRow("Down on a press, room below") << "A+0 B+1 B-1 A-0" << 0 << "down" << "B+1 A+0 B-1 A-0"
                                                     << 1;
        QTest::newRow("Up on a press") << "B+1 A+0 A-0 B-1" << 1 << "up" << "A+0 B+1 A-0 B-1" << 0;
        // A press without a release does not move up, whereas the unpaired release two rows below
        // does.
        QTest::newRow("Up on an unpaired press") << "B+1 A+0" << 1 << "up" << "B+1 A+0" << 1;
        QTest::newRow("Up on a release, room above") << "A+0 B+1 A-0 B-1" << 2 << "up" << "A+0 A-0 B+1 B-1" << 1;
        QTest::newRow("Up on an unpaired release") << "B+1 A-5" << 1 << "up" << "A-5 B+1" << 0;
        // The press at 2 and its release at 5 both go. The event just before the deleted press, at
        // 1, is selected.
        QTest::newRow("Delete a press, release below") << "A+0 B+1 C+2 A-0 B-1 C-2" << 2 << "delete"
                                                        << "A+0 B+1 A-0 B-1" << 1;
        // Nothing stands before the deleted press. Four events remain and the selection lands on
        // position 2, C's press.
        QTest::newRow("Delete the first press, three remain") << "A+0 B+1 B-1 A-0 C+2 C-2" << 0 << "delete"
                                                               << "B+1 B-1 C+2 C-2" << 2;
        // The pair around B's press goes, and the one event left is not selected, so the panel is
        // hidden.
        QTest::newRow("Delete the first press, one remains") << "A+0 B+1 A-0" << 0 << "delete" << "B+1" << -1;
        // Deleting B's release at 3 removes its press at 1 as well. What is left is the A pair,
        // with the event before the removed press selected.
        QTest::newRow("Delete a release") << "A+0 B+1 A-0 B-1" << 3 << "delete" << "A+0 A-0" << 0;
        QTest::newRow("Delete the only pair") << "A+0 A-0" << 1 << "delete" << "" << -1;
        // Tag 7 has no second event, so one event is removed and the B pair stays complete.
        QTest::newRow("Delete an unpaired first event") << "A+7 B+1 B-1" << 0 << "delete" << "B+1 B-1" << -1;
        // The new pair goes in as a block at 3 and 4 with the unused tag 2, splitting the distance
        // between B's press and release without touching either.
        QTest::newRow("Insert after the third") << "A+0 B+1 A-0 B-1" << 2 << "insert" << "A+0 B+1 A-0 +2 -2 B-1"
                                                << 3;
        // Without a selection the pair is added at the end.
        QTest::newRow("Insert with none selected") << "A+0 A-0" << -1 << "insert" << "A+0 A-0 +1 -1" << 2;
    }

    void pairs()
    {
        QFETCH(QString, before);
        QFETCH(int, selected);
        QFETCH(QString, button);
        auto p = page({makeMacro(1, "One", before)});
        // A page just loaded has no event selected, so skipping the click is how a row asks for
        // the -1 case.
        if (selected >= 0)
            clickEvent(*p, selected);
        if (button == "down")
            p->on_btnDown_clicked();
        else if (button == "up")
            p->on_btnUp_clicked();
        else if (button == "delete")
            p->on_btnDelete_clicked();
        else
            p->on_btnInset_clicked();

        // QTEST compares with the column of that name in the current data row.
        QTEST(describe(macroList.at(0).events), "after");
        QTEST(p->currentEvent, "selectedAfter");
        // The edit panel must be visible exactly when an event is selected, whichever button was
        // pressed.
        QCOMPARE(part<QWidget>(p.get(), "rightLayoutView")->isHidden(), p->currentEvent < 0);
        checkEventRows(*p);
        // Reads the file back after the single click, so a change that reached the list but not
        // the disk fails here.
        QCOMPARE(describe(SettingsXml::readMacroFile(macroFile()).at(0).events), describe(macroList.at(0).events));
    }

    // A pair is inserted while the macro holds at most 61 events.
    void insertLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("countAfter");
        QTest::newRow("61") << 61 << 63;
        QTest::newRow("62") << 62 << 62;
    }

    void insertLimit()
    {
        QFETCH(int, count);
        Macro big = makeMacro(1, "Big");
        // Even steps add presses and odd steps releases, two to a tag. With 61 events the last one
        // is a press with tag 30 and no release.
        for (int i = 0; i < count; ++i)
            big.events += events(QStringLiteral("A%1%2").arg(i % 2 ? "-" : "+").arg(i / 2));
        auto p = page({big});
        p->on_btnInset_clicked();
        // The cast matches the int type of the column, because QTEST reads the column as the type
        // of the value it is given.
        QTEST(int(macroList.at(0).events.size()), "countAfter");
    }

    // A captured key and a chosen button reach the event and its partner;
    // delay, state and tag stay.
    void keyAndButtonEditsReachBothPartners()
    {
        // The A pair has different delays, 10 and 30, so an edit that copied the whole event to
        // its partner would show. The release is selected, which makes the press the partner.
        auto p = page({makeMacro(1, "One", "A+0@10 B+1 A-0@30 B-1")});
        clickEvent(*p, 2);
        QSignalSpy starts(p.get(), &PageMacro::recordStart);
        QSignalSpy stops(p.get(), &PageMacro::recordStop);
        // Focus changes need a window that is really shown, so this test exposes the page instead
        // of calling slots alone.
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.get()));
        part<QLineEdit>(p.get(), "editKey")->setFocus();
        // Entering the key field asks for keys under the name "editMacro"; the record button uses
        // "macro".
        QCOMPARE(starts.value(0).value(0).toString(), QStringLiteral("editMacro"));
        part<QLineEdit>(p.get(), "editKey")->clearFocus();   // left without a key: nothing changes
        QCOMPARE(stops.size(), 1);
        QCOMPARE(describe(macroList.at(0).events, true), QStringLiteral("A+0@10 B+1@0 A-0@30 B-1@0"));

        // The captured key waits in pendingKey and is shown in the field. It reaches the events
        // when editing finishes.
        p->setEditKey(key("Q", 81));
        QCOMPARE(part<QLineEdit>(p.get(), "editKey")->text(), QStringLiteral("Q"));
        p->on_editKey_editingFinished();
        // Refers to the live list, so the checks further down see each later edit without fetching
        // the events again.
        const auto &ev = macroList.at(0).events;
        QCOMPARE(describe(ev, true), QStringLiteral("Q+0@10 B+1@0 Q-0@30 B-1@0"));
        QCOMPARE(ev.at(0).keyCode, 81);
        QCOMPARE(ev.at(2).keyCode, 81);
        // A key left pending would be applied again the next time the field loses focus.
        QVERIFY(p->pendingKey.name.isEmpty());
        // The partner's row on screen has to be refreshed too, not just the selected one.
        QCOMPARE(part<QLabel>(eventRow(*p, 0), "labKey")->text(), QStringLiteral("Q"));

        // Uses click(), as a user would. The editor's code for the right button is 241, while
        // events() gives 233 to a recorded one.
        part<QRadioButton>(p.get(), "radioMouseRight")->click();
        QCOMPARE(ev.at(0).type, QStringLiteral("mouse"));
        QCOMPARE(ev.at(0).name, QStringLiteral("Right"));
        QCOMPARE(ev.at(0).keyCode, 241);
        QCOMPARE(ev.at(2).keyCode, 241);
        // B's press lies between the two partners and must keep its key.
        QCOMPARE(ev.at(1).type, QStringLiteral("key"));

        // 60001 is one past the longest delay that is accepted. The emptied field that follows
        // must not be read as 0 either, so the delay stays at 30.
        part<QLineEdit>(p.get(), "editDelay2")->setText("60001");   // out of range: never applied
        p->on_editDelay2_editingFinished();
        part<QLineEdit>(p.get(), "editDelay2")->clear();
        p->on_editDelay2_editingFinished();
        QCOMPARE(ev.at(2).delay, 30);
        QCOMPARE(p->takeEditedMacros(), QList<int>{1});
    }

    // A recorded mouse event checks the mouse kind and leaves the button radios.
    void recordedMouseEventLeavesTheButtons()
    {
        auto p = page({makeMacro(1, "One", "L+0 L-0")});
        // Checks a button the event does not have, so that any change made by selecting the event
        // would be visible.
        part<QRadioButton>(p.get(), "radioMouseMiddle")->setChecked(true);
        clickEvent(*p, 0);
        QVERIFY(part<QRadioButton>(p.get(), "radioMouse")->isChecked());
        QVERIFY(part<QRadioButton>(p.get(), "radioMouseMiddle")->isChecked());
        QVERIFY(part<QLineEdit>(p.get(), "editKey")->isHidden());
    }

    // Events arrive as the window passes them: each call, then the timer's
    // restart. Tags interleave, the first delay is 0, a long pause is capped.
    void recordingScript()
    {
        // Uploads happen while logged in, and the count of uploads below shows how often the
        // recording was saved.
        isLogin = true;
        // The macro already uses tag 4, so the recorded pairs have to start at 5.
        auto p = page({makeMacro(1, "One", "X+4 X-4")});
        qint64 now = 5000;
        // The page reads its time from this variable, which makes the delays exact and the test
        // independent of real time.
        p->clockMs = [&now] { return now; };
        QSignalSpy starts(p.get(), &PageMacro::recordStart);
        QSignalSpy stops(p.get(), &PageMacro::recordStop);
        p->on_btnRecord_clicked();
        QCOMPARE(starts.value(0).value(0).toString(), QStringLiteral("macro"));
        // Inserting is switched off during a recording and comes back when it stops.
        QVERIFY(!part<QPushButton>(p.get(), "btnInset")->isEnabled());

        // Follows the order the page depends on: the event measures the time since the last
        // restart, then the timer is restarted for the next one.
        const auto keyAt = [&](qint64 t, const char *name, const char *state) {
            now = t;
            p->recordKeyEvent("key", key(name, name[0]), state);
            p->restartEventTimer();
        };
        const auto buttonAt = [&](qint64 t, const char *state) {
            now = t;
            p->recordMouseEvent("mouse", "Left", 232, state);
            p->restartEventTimer();
        };
        // This comes 4000 ms after the recording began, but the first event gets delay 0. B's
        // press follows at 250.
        keyAt(9000, "A", "down");
        keyAt(9250, "B", "down");
        keyAt(9300, "A", "up");
        buttonAt(9400, "down");
        buttonAt(9450, "up");
        // 90000 ms after the last event, which is stored as 60000.
        keyAt(99450, "B", "up");
        // While the pointer is on the record button a mouse event is dropped; otherwise the click
        // that stops the recording would end up in the macro.
        p->recordHovered = true;   // the click on the record button itself
        buttonAt(99500, "down");
        QCOMPARE(uploads, 0);   // nothing saved while recording

        p->on_btnRecord_clicked();
        // A and B overlap, so their tags interleave: A's release returns to 5 after B has taken 6.
        // The mouse click gets 7 before B's release closes 6.
        QCOMPARE(describe(macroList.at(0).events, true),
                 QStringLiteral("X+4@0 X-4@0 A+5@0 B+6@250 A-5@50 L+7@100 L-7@50 B-6@60000"));
        QCOMPARE(stops.size(), 1);
        // One save for the whole recording, made when it stopped.
        QCOMPARE(uploads, 1);
        QCOMPARE(p->takeEditedMacros(), QList<int>{1});
        QVERIFY(part<QPushButton>(p.get(), "btnInset")->isEnabled());
        checkEventRows(*p);
        QCOMPARE(describe(SettingsXml::readMacroFile(macroFile()).at(0).events, true),
                 describe(macroList.at(0).events, true));
    }

    void delayModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("recorded");
        // The field holds 100 but this mode ignores it.
        QTest::newRow("no delay") << "radioDelay2" << "100" << "A+0@0 A-0@0";
        // The fixed delay applies to the first event as well, where a measured recording would
        // store 0.
        QTest::newRow("fixed 50") << "radioDelay3" << "50" << "A+0@50 A-0@50";
        QTest::newRow("fixed, empty") << "radioDelay3" << "" << "A+0@0 A-0@0";
    }

    void delayModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, fixed);
        auto p = page({makeMacro(1, "One")});
        qint64 now = 0;
        p->clockMs = [&now] { return now; };
        // The radio is clicked rather than set, so handlers for a click run as they would for a
        // user.
        p->findChild<QRadioButton *>(mode)->click();
        part<QLineEdit>(p.get(), "editDelay1")->setText(fixed);
        p->on_btnRecord_clicked();
        for (const char *state : {"down", "up"}) {
            // The 700 ms between events appear in none of the expected results, which shows that
            // the measured time is not used in these modes.
            now += 700;
            p->recordKeyEvent("key", key("A", 65), state);
            p->restartEventTimer();
        }
        // Read while the recording is still running: events enter the list as they arrive, and
        // saving waits for the end.
        QTEST(describe(macroList.at(0).events, true), "recorded");
    }

    // A press is kept only with room left for the releases of every key
    // still held; a release without a recorded press pairs with nothing.
    void recordingLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("added");
        // The 60 events use tags 0 to 29, so A gets 30 and brings the total to 62. B's press and
        // release then find no room.
        QTest::newRow("60 events: two more") << 60 << "A+ A- B+ B-" << "A+30 A-30";
        // A's press makes 60. B's press would make 61 with two releases still owed, 63 in total,
        // so it is refused. A's release makes 61, C's press is refused for the same reason, and
        // C's release is kept as unpaired with tag 31. That fills 62, and B's release is dropped.
        QTest::newRow("59 events, two held") << 59 << "A+ B+ A- C+ C- B-" << "A+30 A-30 C-31";
        // Here both presses fit: 60 events plus two owed releases make 62, and each release finds
        // its press.
        QTest::newRow("58 events, two held") << 58 << "A+ B+ A- B-" << "A+29 B+30 A-29 B-30";
        // Z's release has no press and uses up tag 1, so A's pair starts at 2.
        QTest::newRow("a stray release") << 2 << "Z- A+ A-" << "Z-1 A+2 A-2";
    }

    void recordingLimit()
    {
        QFETCH(int, count);
        QFETCH(QString, script);
        Macro m = makeMacro(1, "One");
        // Fills the macro with a key the scripts do not use, so the existing events cannot pair
        // with recorded ones.
        for (int i = 0; i < count; ++i)
            m.events += events(QStringLiteral("X%1%2").arg(i % 2 ? "-" : "+").arg(i / 2));
        auto p = page({m});
        p->on_btnRecord_clicked();
        for (const QString &step : script.split(' ')) {
            const QString name = step.left(1);
            p->recordKeyEvent("key", key(name, name.at(0).unicode()), step.endsWith('+') ? "down" : "up");
            p->restartEventTimer();
        }
        // Skips the prepared events and compares what the script added.
        QTEST(describe(macroList.at(0).events.mid(count)), "added");
        QVERIFY(macroList.at(0).events.size() <= MaxMacroEvents);
    }

    // Hiding the page ends a recording as a second click does; a new
    // recording forgets presses held before it.
    void hidingEndsTheRecording()
    {
        auto p = page({makeMacro(1, "One")});
        QSignalSpy stops(p.get(), &PageMacro::recordStop);
        // The page must really be on screen, or hide() would have nothing to hide and no recording
        // to end.
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.get()));
        p->on_btnRecord_clicked();
        p->recordKeyEvent("key", key("A", 65), "down");
        // Clears the saved flag, so that finding it set below proves that hiding the page saved
        // the recording.
        p->takeMacrosSaved();
        p->hide();
        QVERIFY(!p->recording);
        QCOMPARE(stops.size(), 1);
        QVERIFY(p->takeMacrosSaved());
        p->recordKeyEvent("key", key("A", 65), "up");   // arrives late: dropped
        p->on_btnRecord_clicked();
        p->recordKeyEvent("key", key("A", 65), "up");
        // The release gets tag 1. Tag 0 would mean that the press from the first recording was
        // still remembered.
        QCOMPARE(describe(macroList.at(0).events), QStringLiteral("A+0 A-1"));
    }

    // Loading reads attributes as numbers with 0 for a missing one, keeps the
    // file's order, selects the first macro, and forgets what was selected.
    void loadAndReload()
    {
        // Written by hand, because the page's own writer would put out the attributes this test
        // wants absent.
        QDir().mkpath(dataPath + "/xml");
        QFile f(macroFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<Parameters><macro index='5' name='Five'><item type='key' name='A' state='down'/></macro>"
                "<macro index='1' name='One'/><macro name='Nameless'/></Parameters>");
        // Closing flushes the text to disk before the page is built and reads it.
        f.close();
        PageMacro p;
        QCOMPARE(macroList.size(), 3);
        // The order is 5, 1, 0, as in the file. The macro without an index stays in the list with
        // number 0.
        QCOMPARE(macroList.at(0).index, 5);
        QCOMPARE(macroList.at(2).index, 0);
        const MacroEvent e = macroList.at(0).events.value(0);
        QCOMPARE(e.tag, 0);
        QCOMPARE(e.keyCode, 0);
        QCOMPARE(e.delay, 0);
        QCOMPARE(p.currentMacro, 0);
        // Loading must not count as saving.
        QVERIFY(!p.takeMacrosSaved());

        // Moves the selection away from the first macro, so that finding it at 0 after the reload
        // means it was reset.
        clickMacro(p, 1);
        writeFile({makeMacro(1, "One", "B+0 B-0"), makeMacro(2, "Two")});
        p.reloadMacros();
        QCOMPARE(p.currentMacro, 0);
        // The event list must be rebuilt from the new file: the macro now at position 0 has B's
        // two events.
        QCOMPARE(p.eventModel->rowCount(), 2);
        QCOMPARE(part<QLabel>(eventRow(p, 0), "labKey")->text(), QStringLiteral("B"));
    }

    // Import gives the macro the next free number and name; export adds the
    // filter's extension to a name typed without one.
    void importAndExport()
    {
        QTemporaryDir dir;
        const QString exported = dir.filePath("jump");
        QVERIFY(SettingsXml::exportMacros(makeMacro(9, "Jump", "A+3 A-3"), exported));
        // The writer uses the path exactly as given. Adding an extension is the work of the file
        // dialog.
        QVERIFY(!QFile::exists(exported + ".tm"));

        auto p = page({makeMacro(1, "One", "C+0 C-0"), makeMacro(2, "Two")});
        QStringList asked;
        QString answer;
        // Answers in place of a real chooser and notes whether it was asked to open or save, and
        // with which filter. The answer variable is captured by reference, so each step below can
        // change it.
        FileDialog::answer = [&](FileDialog::Kind kind, const QString &, const QString &filter) {
            asked << QStringLiteral("%1 %2").arg(kind == FileDialog::Open ? "open" : "save", filter);
            return answer;
        };
        // The answer is still a null string here, which is how a cancelled chooser looks to the
        // page.
        p->on_btnMacroImport_clicked();   // cancelled
        answer = dir.filePath("nothing.tm");
        p->on_btnMacroImport_clicked();   // no macro in it
        QCOMPARE(macroList.size(), 2);
        QVERIFY(p->takeEditedMacros().isEmpty());

        answer = exported;
        p->on_btnMacroImport_clicked();
        QCOMPARE(macroList.size(), 3);
        // The file says number 9 and name "Jump"; both are replaced, while the events keep tag 3
        // as stored.
        QCOMPARE(macroList.at(2).index, 3);
        QCOMPARE(macroList.at(2).name, QStringLiteral("Macro3"));
        QCOMPARE(describe(macroList.at(2).events), QStringLiteral("A+3 A-3"));
        QCOMPARE(p->currentMacro, 2);
        QCOMPARE(p->takeEditedMacros(), QList<int>{3});
        QCOMPARE(SettingsXml::readMacroFile(macroFile()).size(), 3);

        // The name is typed without an extension, so the file must appear as mine.tm and not as
        // mine.
        answer = dir.filePath("mine");
        p->onListView1ItemEdit(0, "export");
        QVERIFY(!QFile::exists(dir.filePath("mine")));
        const Macro back = SettingsXml::readMacros(dir.filePath("mine.tm"));
        QCOMPARE(describe(back.events), QStringLiteral("C+0 C-0"));
        // Three imports, including the cancelled one, and one export have asked for a file.
        QCOMPARE(asked, (QStringList{"open *.tm", "open *.tm", "open *.tm", "save *.tm"}));

        // The list emptied while the chooser is open: the macro chosen goes out.
        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) {
            macroList.clear();
            return dir.filePath("last.tm");
        };
        // Position 1 no longer exists when the chooser returns, so the page must have copied the
        // macro before opening it.
        p->onListView1ItemEdit(1, "export");
        QCOMPARE(SettingsXml::readMacros(dir.filePath("last.tm")).name, QStringLiteral("Two"));
    }

    // The extension of a save chooser's filter goes on a file name that has none.
    void saveNameGetsTheFilterExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "/home/u/jump" << "*.tm" << "/home/u/jump.tm";
        QTest::newRow("its own") << "/home/u/jump.tm" << "*.tm" << "/home/u/jump.tm";
        // A name that already has some extension is left alone, even when it differs from the
        // filter's.
        QTest::newRow("another") << "/home/u/jump.xml" << "*.tp" << "/home/u/jump.xml";
        // The dot in the folder's name is not an extension, so one is still added to the file.
        QTest::newRow("dotted folder") << "/home/u.v/set" << "*.tlp" << "/home/u.v/set.tlp";
        QTest::newRow("no single extension") << "/home/u/jump" << "" << "/home/u/jump";
        // With two patterns there is no single extension to choose, and the name stays as typed.
        QTest::newRow("several") << "/home/u/jump" << "*.tm *.tp" << "/home/u/jump";
    }

    void saveNameGetsTheFilterExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QTEST(FileDialog::withFilterExtension(typed, filter), "written");
        // The same rule is checked once on the function itself and once through the save chooser
        // that applies it.
        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) { return typed; };
        QTEST(FileDialog::saveFileName(nullptr, QString(), QString(), filter), "written");
        // A cancelled chooser must stay empty. Adding the extension to it would turn the cancel
        // into a file called ".tm".
        FileDialog::answer = [](FileDialog::Kind, const QString &, const QString &) { return QString(); };
        QVERIFY(FileDialog::saveFileName(nullptr, QString(), QString(), filter).isEmpty());
    }

    // A written file is uploaded only while a user is logged in; a file that
    // could not be written is neither marked saved nor uploaded, and the user
    // is told.
    void savingAndUploads()
    {
        auto p = page({makeMacro(1, "One")});
        p->on_btnMacroAdd_clicked();
        QVERIFY(p->takeMacrosSaved());
        // The file was saved, but init() left isLogin false, so nothing was sent.
        QCOMPARE(uploads, 0);

        isLogin = true;
        p->on_btnMacroAdd_clicked();
        QCOMPARE(uploaded, QStringList{macroFile()});

        QTemporaryDir dir;
        // Makes the save fail on the real file system, since a folder cannot be replaced by
        // opening it as a file.
        QVERIFY(QDir().mkpath(dir.filePath("quor_macro.xml")));   // a folder where the file should go
        p->macroFolder = dir.path();
        // Clears the flag set by the second add, so the check below concerns the failed save
        // alone.
        p->takeMacrosSaved();
        // Answers the message box with Ok and records that it appeared.
        QuorTest::MessageAnswerer answerer(MMessageBox::OkResult);
        p->on_btnMacroAdd_clicked();
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(!p->takeMacrosSaved());
        QCOMPARE(uploads, 1);

        // Exports onto the same folder. The name already ends in .xml, so it is used unchanged and
        // this write fails too, with a second message.
        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) {
            return dir.filePath("quor_macro.xml");
        };
        p->onListView1ItemEdit(0, "export");
        QCOMPARE(answerer.seen.size(), 2);
    }

    // Replaced models go, and their rows with them.
    void replacedModelsAreFreed()
    {
        auto p = page({makeMacro(1, "One", "A+0 A-0"), makeMacro(2, "Two", "B+0 B-0 C+1 C-1")});
        // A QPointer turns null when its object is deleted, so it can be tested safely afterwards.
        QPointer<QStandardItemModel> old = p->eventModel;
        QPointer<RecordItem> oldRow = eventRow(*p, 0);
        clickMacro(*p, 1);
        // Objects released with deleteLater() go when this event is delivered. The test never
        // returns to the event loop in between, so it delivers the event itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        QVERIFY(oldRow.isNull());
        // Exactly the four rows of the second macro remain; more would mean that rows of the first
        // were left behind.
        QCOMPARE(p->findChildren<RecordItem *>().size(), 4);
        p->refreshMacroList();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(p->findChildren<MacroItem *>().size(), 2);
    }

    // Parity, partner and current looks of the event rows.
    void eventRowLooks()
    {
        const QString even = "QWidget#itemLayout{background-color:rgb(26,26,26);border:2px solid rgb(26,26,26);"
                             "border-radius:5px;padding:2px 5px;}";
        const QString odd = "QWidget#itemLayout{background:transparent;}";
        const QString lit = "QWidget#itemLayout{background-color:rgb(77,77,77);border:2px solid rgb(77,77,77);"
                            "border-radius:5px;padding:2px 5px;}";
        // Five events, with A's press and release at 0 and 2 and B's unpaired press between them.
        auto p = page({makeMacro(1, "One", "A+0@1500 B+1 A-0 L+2 L-2")});
        QCOMPARE(part<QWidget>(eventRow(*p, 0), "itemLayout")->styleSheet(), even);
        QCOMPARE(part<QWidget>(eventRow(*p, 1), "itemLayout")->styleSheet(), odd);
        QCOMPARE(part<QWidget>(eventRow(*p, 2), "itemLayout")->styleSheet(), even);
        QCOMPARE(part<QLabel>(eventRow(*p, 0), "labDelay")->text(), QStringLiteral("1500 ms"));
        QCOMPARE(part<QLabel>(eventRow(*p, 1), "labDelay")->text(), QStringLiteral("0 ms"));

        // Selects A's release. Both partners get the lit background, but the accent colour and the
        // second icon go to the selected one alone.
        clickEvent(*p, 2);
        RecordItem *current = eventRow(*p, 2);
        RecordItem *partner = eventRow(*p, 0);
        QCOMPARE(part<QWidget>(current, "itemLayout")->styleSheet(), lit);
        QCOMPARE(part<QLabel>(current, "labKey")->styleSheet(), QStringLiteral("QLabel{color:rgb(255,90,50);}"));
        QVERIFY(QuorTest::showsPicture(part<QLabel>(current, "labIconState"), ":/image/icon_key_up2.png"));
        QCOMPARE(part<QWidget>(partner, "itemLayout")->styleSheet(), lit);
        QCOMPARE(part<QLabel>(partner, "labKey")->styleSheet(), QStringLiteral("QLabel{color:rgb(204,204,204);}"));
        QVERIFY(QuorTest::showsPicture(part<QLabel>(partner, "labIconState"), ":/image/icon_key_down1.png"));
        // B stands between the partners and must keep its plain look.
        QCOMPARE(part<QWidget>(eventRow(*p, 1), "itemLayout")->styleSheet(), odd);

        QuorTest::useLanguageFixture("macro_en.ini");
        QVERIFY(QuorTest::showsPicture(part<QLabel>(eventRow(*p, 3), "labIconType"), ":/image/icon_mouse_event1.png"));
        // Names of mouse buttons follow the language, while the name of a key stays as recorded.
        p->setLanguage();
        QCOMPARE(part<QLabel>(eventRow(*p, 3), "labKey")->text(), QStringLiteral("Left Click"));
        QCOMPARE(part<QLabel>(eventRow(*p, 0), "labKey")->text(), QStringLiteral("A"));

        RecordItem fresh(nullptr);   // an event of neither kind leaves the form's look
        // The underscore keeps this event apart from the style string odd above.
        MacroEvent odd_;
        odd_.type = "other";
        fresh.setEvent(0, odd_);
        QCOMPARE(part<QLabel>(&fresh, "labKey")->text(), QStringLiteral("A"));
        MacroEvent mouse = events("L+0").at(0);
        // A state that is neither "down" nor "up" leaves the form's press icon in place at first.
        // Setting the second flag of setSelected() then takes that icon away.
        mouse.state = "held";
        fresh.setEvent(1, mouse);
        QVERIFY(QuorTest::showsPicture(part<QLabel>(&fresh, "labIconState"), ":/image/icon_key_down1.png"));
        fresh.setSelected(false, true);
        QVERIFY(!QuorTest::showsPicture(part<QLabel>(&fresh, "labIconState"), ":/image/icon_key_down1.png"));
        // With the second flag false the background is plain again, and row 1 is an odd row, so it
        // is transparent.
        fresh.setSelected(true, false);
        QCOMPARE(part<QWidget>(&fresh, "itemLayout")->styleSheet(), odd);
    }

    // The rename editor and the row's menu.
    void macroRowRenameAndMenu()
    {
        MacroItem row;
        row.setMacro(2, makeMacro(7, "Old"));
        QSignalSpy selected(&row, &MacroItem::itemSelected);
        QSignalSpy edits(&row, &MacroItem::itemEdit);
        QSignalSpy renames(&row, &MacroItem::itemRename);
        row.setSelected(true);
        // A repeated call with the same value signals again, so listeners must accept duplicates.
        row.setSelected(true);
        QCOMPARE(selected.size(), 2);

        auto *edit = part<QLineEdit>(&row, "lineEdit");
        auto *label = part<QLabel>(&row, "label");
        QCOMPARE(label->textFormat(), Qt::PlainText);   // a name from a file is never markup
        // Calls the slot that receives the menu's choice by name, so no menu has to be opened.
        const auto open = [&] { QMetaObject::invokeMethod(&row, "onMacroPopUpItemClicked", Q_ARG(QString, "rename")); };
        open();
        // The row itself is not shown, so isVisible() would be false in any case. isVisibleTo()
        // tells whether the editor would show along with its row.
        QVERIFY(edit->isVisibleTo(&row) && label->isHidden());
        // Choosing rename is also passed on as an edit, with the row's index of 2.
        QCOMPARE(edits.value(0), (QVariantList{2, "rename"}));
        edit->setText("");
        part<QPushButton>(&row, "btnOk")->click();   // empty: nothing renamed
        QVERIFY(renames.isEmpty());
        QCOMPARE(label->text(), QStringLiteral("Old"));
        QVERIFY(edit->isHidden());

        open();
        edit->setText("  ");
        part<QPushButton>(&row, "btnOk")->click();   // spaces are a name as typed
        // This is the first rename signal, as the empty name before it sent none. The name is not
        // trimmed.
        QCOMPARE(renames.value(0), (QVariantList{2, "  "}));

        open();
        edit->setText("Typed");
        part<QPushButton>(&row, "btnCancel")->click();
        // Cancelling sends nothing, so the count is still the one from the name made of spaces.
        QCOMPARE(renames.size(), 1);
        open();
        QCOMPARE(edit->text(), QStringLiteral("Typed"));   // not reset to the label's text

        QMetaObject::invokeMethod(&row, "onMacroPopUpItemClicked", Q_ARG(QString, "copy"));
        QCOMPARE(edits.last(), (QVariantList{2, "copy"}));

        MacroPopUp menu(nullptr);
        QSignalSpy clicked(&menu, &MacroPopUp::itemClicked);
        menu.show();
        // A click with the right button chooses nothing.
        QTest::mouseClick(part<QLabel>(&menu, "labExport"), Qt::RightButton);
        QVERIFY(clicked.isEmpty());
        // A press alone, without a release, makes the choice and closes the menu.
        QTest::mousePress(part<QLabel>(&menu, "labDelete"), Qt::LeftButton);
        QCOMPARE(clicked.value(0).value(0).toString(), QStringLiteral("delete"));
        QVERIFY(!menu.isVisible());
    }

    // Hovered buttons show their tip and second icon; the record button shows
    // no tip and keeps the recording icon while recording. Macro rows follow
    // the list's width only when it changes.
    void hoverAndRowWidth()
    {
        auto p = page({makeMacro(1, "One"), makeMacro(2, "Two")});
        // Fixes the page's size, so that the resize at the end can change the height alone.
        p->resize(823, 441);
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.get()));
        auto *tip = p->toolTip;
        auto *add = part<QPushButton>(p.get(), "btnMacroAdd");
        auto *record = part<QPushButton>(p.get(), "btnRecord");
        // QIcon has no comparison of its own, so both icons are drawn at 17 by 17 and their pixels
        // compared.
        const auto iconIs = [](QPushButton *b, const QString &resource) {
            return b->icon().pixmap(17, 17).toImage() == QIcon(resource).pixmap(17, 17).toImage();
        };
        // Sent by hand, which keeps the test independent of where the real pointer is.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QCoreApplication::sendEvent(add, &enter);
        QVERIFY(tip->isVisible());
        QVERIFY(iconIs(add, ":/image/icon_add2.png"));
        QCoreApplication::sendEvent(add, &leave);
        QVERIFY(!tip->isVisible());
        QVERIFY(iconIs(add, ":/image/icon_add1.png"));

        QCoreApplication::sendEvent(record, &enter);
        QVERIFY(!tip->isVisible());
        // This is the flag that keeps a click on the record button out of the recording.
        QVERIFY(p->recordHovered);
        QVERIFY(iconIs(record, ":/image/macro_record2.png"));
        p->on_btnRecord_clicked();
        // Leaving the button during a recording must show the recording icon, not return to the
        // idle one.
        QCoreApplication::sendEvent(record, &leave);
        QVERIFY(!p->recordHovered);
        QVERIFY(iconIs(record, ":/image/macro_record3.png"));

        // A click on a row's name reaches the list below it.
        QTest::mouseClick(part<QLabel>(macroRow(*p, 1), "label"), Qt::LeftButton);
        QCOMPARE(p->currentMacro, 1);

        const int width = part<QListView>(p.get(), "listView1")->width();
        QCOMPARE(macroRow(*p, 1)->width(), width);
        // A width the page would not choose itself. If the row is still 10 wide after the resize,
        // the page did not lay the rows out again.
        macroRow(*p, 1)->resize(10, 10);
        p->resize(823, 460);   // taller, the list's width unchanged
        // Gives resize and layout events time to arrive, so that a late change of width would be
        // caught.
        QTest::qWait(50);
        QCOMPARE(macroRow(*p, 1)->width(), 10);
    }

    // Spot checks at a scale factor of 1.5.
    void scaledLooks()
    {
        // Set before the page is built, and put back by init() before the next test.
        scaleFactor = 1.5f;
        auto p = page({makeMacro(1, "One")});
        // Choosing the fixed delay gives its label the accent colour. setScale() then writes the
        // styles anew and must not lose it.
        part<QRadioButton>(p.get(), "radioDelay3")->click();
        p->setScale();
        QCOMPARE(part<QLabel>(p.get(), "labTitle1")->font().pixelSize(), 19);
        QCOMPARE(part<QPushButton>(p.get(), "btnInset")->font().pixelSize(), 12);
        QCOMPARE(part<QRadioButton>(p.get(), "radioKey")->font().pixelSize(), 16);
        QCOMPARE(part<QLineEdit>(p.get(), "editDelay1")->font().pixelSize(), 13);
        QCOMPARE(part<QListView>(p.get(), "listView1")->height(), 214);
        QCOMPARE(part<QPushButton>(p.get(), "btnRecord")->size(), QSize(360, 60));
        QVERIFY(part<QPushButton>(p.get(), "btnInset")->styleSheet().contains("border-radius:3px;"));
        const QString scroll = part<QListView>(p.get(), "listView2")->verticalScrollBar()->styleSheet();
        // Style sheets keep fractions such as 10.5px and 4.5px, while the font sizes above are
        // whole pixels.
        QVERIFY(scroll.contains("width:9px") && scroll.contains("padding-top:10.5px")
                && scroll.contains("border-radius:4.5px"));
        QVERIFY(part<QLabel>(p.get(), "labDelay1")->styleSheet().contains("255,90,50"));   // the fixed delay's accent stays

        // The row and the menu are built while the factor is 1.5, and must take it on without a
        // call to setScale().
        MacroItem row;
        QVERIFY(part<QPushButton>(&row, "btnOk")->styleSheet().contains("border-left:1.5px;"));
        MacroPopUp menu(nullptr);
        QVERIFY(part<QLabel>(&menu, "labRename")->styleSheet().contains("padding-left:6px;"));

        QuorTest::useLanguageFixture("macro_en.ini");
        // The language is applied during a recording, so the button has to show the text for
        // stopping. Its leading spaces are part of the text.
        p->on_btnRecord_clicked();
        p->setLanguage();
        QCOMPARE(part<QPushButton>(p.get(), "btnRecord")->text(), QStringLiteral("    STOP"));
    }
};

QUOR_TEST_MAIN(TestMacroPage)
#include "tst_macropage.moc"
