// The mouse page's profile controls on a simulated mouse: the profile menu's
// six choices, the inline rename with its focus rule, the on-board slots'
// icon, and where the pop-ups open.

#include "quortest.h"

#include "messageanswer.h"
#include "mousepagetest.h"
#include "simmanager.h"
#include "widgettest.h"
#include "xmltree.h"

#include "widget/dpi/dpiitem.h"
#include "widget/mslider.h"
#include "widget/picture/devicemouse.h"
#include "widget/picture/keybutton.h"
#include "widget/popup/configmenupopup.h"
#include "widget/popup/filedialog.h"
#include "widget/popup/mmessagebox.h"
#include "widget/popup/onboardpopup.h"
#include "widget/popup/tooltipinfopopup.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using namespace SimHid;
using QuorTest::part;

namespace {

// What nearly every test here starts from: a plugged simulated mouse, a page showing it, and the
// manager behind that page. Tests act on the page and then look at three places: the widgets, the
// manager's device and currentConfig, and the reports or the file that came out.
struct Shown
{
    // The order of the members matters. The mouse is plugged before the page is built, and on
    // destruction the page goes first, while the mouse is still there.
    DevicePtr sim = QuorTest::plugMouse(0x0261);
    std::unique_ptr<PageMouse> page = std::make_unique<PageMouse>();
    // Borrowed from the page through current() and not deleted here; it is of use only while the
    // page lives.
    DMManager *m = nullptr;

    // The mouse with profiles numbered `numbers` (none: the page makes the first).
    explicit Shown(const QList<int> &numbers = {})
    {
        page->setDeviceList(QList<Device>{QuorTest::mouseRecord(QuorTest::MouseM6)});
        page->setCurrentDevice(QuorTest::MouseM6);
        m = page->current();
        // Profiles are built in the order given and named after their numbers: {1, 5, 3} gives P1,
        // P5, P3 at box positions 0, 1, 2, with the first one selected. Position and number can
        // thus differ, which several tests rely on.
        if (!numbers.isEmpty()) {
            QList<DeviceConfig> configs;
            for (int n : numbers) {
                DeviceConfig c = m->newProfile(n, {});
                c.name = QStringLiteral("P%1").arg(n);
                configs << c;
            }
            m->device.configs = configs;
            m->device.index = numbers.first();
            // The profiles were written straight into the device, behind the page's back;
            // selecting the mouse again makes the page load them.
            page->setCurrentDevice(QuorTest::MouseM6);
        }
        // Lets the start-up traffic finish and then drops it, so that sent() returns only what the
        // test itself caused.
        QuorTest::settledReports(*m, sim);
        clearTranscript();
    }

    // Empties the transcript as it reads, so a second call gives only newer reports. Keep the
    // returned list if it has to be checked more than once.
    QStringList sent()
    {
        const QStringList list = QuorTest::settledReports(*m, sim);
        clearTranscript();
        return list;
    }

    QComboBox *box() const { return part<QComboBox>(page.get(), "configBox"); }
    QStringList boxTexts(const char *name = "configBox") const
    {
        QStringList out;
        // The name can also be cBoxConfig, the second box that lists the profiles.
        QComboBox *b = part<QComboBox>(page.get(), name);
        for (int i = 0; i < b->count(); ++i)
            out << b->itemText(i);
        return out;
    }

    // Opens the profile menu and makes a choice in it.
    void choose(const QString &type)
    {
        // The menu is opened by a real click, but the choice is made by emitting its signal, so no
        // menu entry has to be located on screen.
        QTest::mouseClick(part<QPushButton>(page.get(), "btnConfigEdit"), Qt::LeftButton);
        ConfigMenuPopUp *menu = page->findChild<ConfigMenuPopUp *>();
        QVERIFY(menu);
        emit menu->itemClicked(type);
        // Deleted at once, so that the next choose() cannot find this menu in place of the new
        // one.
        delete menu;
    }

    // Read from disk on each call, so it shows what has been saved and not what the manager holds
    // in memory.
    XmlTree::Node file() const
    {
        return XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(m->device.name));
    }
    QStringList savedNames() const
    {
        QStringList out;
        // Each child of the root is one profile, in the order of the file.
        for (const XmlTree::Node &c : file().children)
            out << c.attributes.value("name");
        return out;
    }
};

// QIcon has no equality operator, so icons are compared by their pixels. Both sides must be drawn
// at the same size for that.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(26, 12).toImage();
}

// Keyboard focus is given only inside the active window, so tests about focus call this first. A
// failing QVERIFY leaves this helper alone; the test goes on, already marked as failed.
void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

// Each test makes its own page, so what can leak from one to the next is global: the
// FileDialog::answer hook, the scale, the language and the manager state. init() and cleanup() run
// around every test and every data row to reset these.
class TestMouseProfiles : public QObject
{
    Q_OBJECT

private slots:
    void init() { QuorTest::freshMousePageState(); }
    void cleanup()
    {
        // The hooks set by the tests capture local variables by reference. These are gone when the
        // test returns, so the hook must not outlive it.
        FileDialog::answer = nullptr;
        QuorTest::resetScaleAndLanguage();
        QuorTest::endManagerTest();
    }

    void create()
    {
        Shown s;
        // Attached after the page has loaded its mouse, so the single signal expected below comes
        // from the new profile.
        QSignalSpy power(s.page.get(), &PageMouse::lumeraPowerChanged);
        s.choose("create");
        QCOMPARE(s.boxTexts(), (QStringList{"PROFILE1", "PROFILE2"}));
        QCOMPARE(s.box()->currentIndex(), 1);
        QCOMPARE(s.m->currentConfig.index, 2);
        QCOMPARE(s.savedNames(), (QStringList{"PROFILE1", "PROFILE2"}));
        QCOMPARE(power.count(), 1);
        QCOMPARE(power.first(), (QVariantList{QuorTest::MouseM6, false}));
    }

    // Delete takes the profile at the box's position, whatever its number.
    void deleteSelectedPosition()
    {
        // Position 1 holds number 5. Deleting by position removes P5, while mistaking the position
        // for a number would remove P1.
        Shown s({1, 5, 3});
        s.box()->setCurrentIndex(1);
        s.choose("delete");
        QCOMPARE(s.boxTexts(), (QStringList{"P1", "P3"}));
        QCOMPARE(s.savedNames(), (QStringList{"P1", "P3"}));
    }

    void renameConfirmed()
    {
        Shown s({1, 2});
        activate(s.page.get());
        s.choose("rename");
        QWidget *row = part<QWidget>(s.page.get(), "rtEditLayout");
        QLineEdit *edit = part<QLineEdit>(s.page.get(), "lineEdit");
        QVERIFY(row->isVisible());
        QVERIFY(s.box()->isHidden());
        QCOMPARE(edit->text(), QStringLiteral("P1"));
        // The focus may arrive only after queued events, so the check is repeated for a while and
        // not made once.
        QTRY_VERIFY(edit->hasFocus());
        edit->setText(QStringLiteral("Aim"));
        // The pointer on OK keeps the rename when the field loses the focus.
        QPushButton *ok = part<QPushButton>(s.page.get(), "btnEditOk");
        // The Enter event is sent by hand and comes before the loss of focus, the order a real
        // click on OK produces. Without it the field would take the focus loss as a cancel, as
        // renameCancelledByFocusLoss() shows.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(ok, &enter);
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &out);
        // The typed name has to survive up to the click, so the row must still be open here.
        QVERIFY(row->isVisible());
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!row->isVisible());
        QVERIFY(s.box()->isVisible());
        QCOMPARE(s.boxTexts(), (QStringList{"Aim", "P2"}));
        // The same profiles are listed in two boxes; a rename has to reach both, and the file as
        // well.
        QCOMPARE(s.boxTexts("cBoxConfig"), (QStringList{"Aim", "P2"}));
        QCOMPARE(s.savedNames(), (QStringList{"Aim", "P2"}));
    }

    void renameCancelledByFocusLoss()
    {
        Shown s({1, 2});
        activate(s.page.get());
        s.choose("rename");
        QLineEdit *edit = part<QLineEdit>(s.page.get(), "lineEdit");
        QTRY_VERIFY(edit->hasFocus());
        edit->setText(QStringLiteral("Lost"));
        // The focus moves to another field and OK never gets an Enter event, so the rename is
        // dropped.
        part<QWidget>(s.page.get(), "editCount")->setFocus(Qt::MouseFocusReason);
        QVERIFY(part<QWidget>(s.page.get(), "rtEditLayout")->isHidden());
        QVERIFY(!s.box()->isHidden());
        QCOMPARE(s.boxTexts(), (QStringList{"P1", "P2"}));
        // Checks the manager too: a name that had been stored but not yet shown would slip past
        // the box.
        QCOMPARE(s.m->currentConfig.name, QStringLiteral("P1"));
    }

    // An empty name renames nothing; a device number no profile has selects the first.
    void renameEdgeCases()
    {
        Shown s({4, 2});
        s.choose("rename");
        part<QLineEdit>(s.page.get(), "lineEdit")->setText(QString());
        QTest::mouseClick(part<QPushButton>(s.page.get(), "btnEditOk"), Qt::LeftButton);
        QCOMPARE(s.boxTexts(), (QStringList{"P4", "P2"}));
        // The page was never shown in this test, so isVisible() would be false in any case. Only
        // isHidden() tells whether the row itself was closed.
        QVERIFY(part<QWidget>(s.page.get(), "rtEditLayout")->isHidden());

        s.box()->setCurrentIndex(1);
        // The profiles here are numbered 4 and 2, so 9 matches neither. The box stands at position
        // 1 before the rename, which makes the final 0 a real change and not the starting value.
        s.m->device.index = 9;
        s.choose("rename");
        part<QLineEdit>(s.page.get(), "lineEdit")->setText(QStringLiteral("New"));
        QTest::mouseClick(part<QPushButton>(s.page.get(), "btnEditOk"), Qt::LeftButton);
        QCOMPARE(s.box()->currentIndex(), 0);
    }

    void importProfile()
    {
        Shown s;
        QString asked;
        // The hook takes the place of the real file dialog. An empty path stands for a cancelled
        // dialog, and the recorded string shows that it was asked as kind 0, to open, with the
        // *.tp filter.
        FileDialog::answer = [&](FileDialog::Kind kind, const QString &caption, const QString &filter) {
            asked = QStringLiteral("%1 %2 %3").arg(kind).arg(caption, filter);
            return QString();
        };
        s.choose("import");
        QCOMPARE(asked, QStringLiteral("0 Open File *.tp"));
        QCOMPARE(s.boxTexts(), QStringList{"PROFILE1"});

        FileDialog::answer = [](FileDialog::Kind, const QString &, const QString &) {
            return QuorTest::MouseFixtures + QStringLiteral("/shared_profile.tp");
        };
        // Created after the cancelled attempt, so only the import that goes through is counted.
        QSignalSpy power(s.page.get(), &PageMouse::lumeraPowerChanged);
        s.choose("import");
        QCOMPARE(s.boxTexts().size(), 2);
        QCOMPARE(s.box()->currentIndex(), 1);
        QCOMPARE(power.count(), 1);
        // The imported levels are on show.
        DpiItem *third = part<DpiItem>(s.page.get(), "btnDpi3");
        QCOMPARE(third->dpiLevel().dpiY, 1900);
        QVERIFY(third->isCurrent());
        QCOMPARE(part<MSlider>(s.page.get(), "sliderCorrection")->value(), 2);
    }

    void exportProfile()
    {
        Shown s;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.tp"));
        QString asked;
        FileDialog::answer = [&](FileDialog::Kind kind, const QString &caption, const QString &filter) {
            asked = QStringLiteral("%1 %2 %3").arg(kind).arg(caption, filter);
            return QString();
        };
        s.choose("export");
        // Saving is asked as kind 1, where import asks as kind 0. The cancelled dialog must leave
        // no file.
        QCOMPARE(asked, QStringLiteral("1 Save File *.tp"));
        QVERIFY(!QFile::exists(path));

        // Changed in memory only, with no saveConfig(). Finding 2100 in the exported file shows
        // that the export writes the live profile and not the last saved one.
        s.m->currentConfig.dpiLevels[2].dpiX = 2100;
        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) { return path; };
        s.choose("export");
        const XmlTree::Node root = XmlTree::fromFile(path);
        QCOMPARE(root.tag, QStringLiteral("Parameters"));
        QCOMPARE(root.children.first().tag, QStringLiteral("config"));
        // Set when level 2 with the new value turns up in a dpi section; other sections are
        // skipped, as they may have children with an index of their own.
        bool sawLevel = false;
        for (const XmlTree::Node &section : root.children.first().children) {
            if (section.tag != QLatin1String("dpi"))
                continue;
            for (const XmlTree::Node &l : section.children)
                sawLevel = sawLevel || (l.attributes.value("index") == QLatin1String("2")
                                        && l.attributes.value("dpiX") == QLatin1String("2100"));
        }
        QVERIFY(sawLevel);
    }

    // A file with no profile in it, and a delete of the only profile, change
    // nothing and are told; so is an export that could not be written.
    void refusedChoicesAreTold()
    {
        QuorTest::useLanguage(QStringLiteral("en"));
        Shown s;
        QTemporaryDir dir;
        const QString damaged = dir.filePath(QStringLiteral("damaged.tp"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The XML stops inside the config start tag, so the file exists and opens but has no
        // complete profile.
        file.write("<Parameters alias='quor'><config");
        file.close();
        QString path = damaged;
        // path is captured by reference, so giving it a new value further down changes what the
        // next dialog returns without setting a new hook.
        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) { return path; };
        // Must exist before the first refused choice: it answers each message box with OK and
        // keeps the texts in seen.
        QuorTest::MessageAnswerer answerer(MMessageBox::OkResult);
        s.choose("import");
        QTRY_COMPARE(answerer.seen, QStringList{"Warning: This file holds no profile that can be imported."});
        s.choose("delete");
        QTRY_COMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen.last(), QStringLiteral("Warning: The only profile cannot be deleted."));
        QCOMPARE(s.boxTexts(), QStringList{"PROFILE1"});
        QCOMPARE(s.savedNames(), QStringList{"PROFILE1"});
        // Neither refusal may send anything to the mouse, not even the unchanged profile.
        QVERIFY(s.sent().isEmpty());

        // The name already ends in .tp, so no extension is added and the export meets the folder
        // itself.
        path = dir.filePath(QStringLiteral("taken.tp"));
        QVERIFY(QDir().mkpath(path));   // a folder where the file should go
        s.choose("export");
        QTRY_COMPARE(answerer.seen.size(), 3);
        QCOMPARE(answerer.seen.last(), QStringLiteral("Warning: Write fail!"));
    }

    // A name typed without an extension is written with the filter's, so the
    // import chooser lists it; one with an extension stays as typed.
    void exportAddsTheExtension()
    {
        Shown s({1, 2});
        QTemporaryDir dir;
        // Without an extension: "mine" has to become mine.tp. The later "mine.xml" has one and
        // must be written under just that name.
        QString path = dir.filePath(QStringLiteral("mine"));
        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) { return path; };
        s.choose("export");
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("mine.tp"))));
        path = dir.filePath(QStringLiteral("mine.xml"));
        s.choose("export");
        QTRY_VERIFY(QFile::exists(path));
        // The pattern is the one the import dialog filters by, so this lists what the chooser
        // would offer: the first export but not the .xml one.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.tp")}), QStringList{"mine.tp"});
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("mine"))));

        path = dir.filePath(QStringLiteral("mine.tp"));
        s.choose("import");
        // The profile read back gets a fresh name, PROFILE3, and not the P1 or P2 it was exported
        // from.
        QTRY_COMPARE(s.boxTexts(), (QStringList{"P1", "P2", "PROFILE3"}));
    }

    // Reset shows the default levels and they reach the mouse and the file.
    void reset()
    {
        Shown s;
        // Level, chosen level and report rate are all moved off their defaults, saved and shown,
        // so that each check after the reset sees a real change.
        s.m->currentConfig.dpiLevels[0].dpiX = 1200;
        s.m->currentConfig.dpiLevels[0].dpiY = 1200;
        s.m->currentConfig.dpiIndex = 3;
        s.m->currentConfig.reportRate = 2;
        s.m->saveConfig();
        s.page->refreshConfig();
        // Proves that the changed value was on show; otherwise the 800 after the reset could
        // simply never have left.
        QCOMPARE(part<DpiItem>(s.page.get(), "btnDpi1")->dpiLevel().dpiX, 1200);
        // Drops the reports caused by saving, so that only those of the reset remain to be read.
        clearTranscript();

        s.choose("reset");
        QCOMPARE(part<DpiItem>(s.page.get(), "btnDpi1")->dpiLevel().dpiX, 800);
        QVERIFY(part<DpiItem>(s.page.get(), "btnDpi2")->isCurrent());
        QCOMPARE(part<MSlider>(s.page.get(), "sliderReportRate")->value(), 0);
        // Stored in a variable because sent() clears the transcript and the list is checked three
        // times.
        const QStringList sent = s.sent();
        QVERIFY(!sent.isEmpty());
        // This must be the very last report, so anything sent after it fails the test; the report
        // checked next may stand anywhere in the list.
        QCOMPARE(sent.last(), QStringLiteral("O 00 03 0E 00 00 00 00 07 07 FF 00 00 01 00 00 0E 0E 00 FF 00 02 00 00 1D 1D "
                                             "00 00 FF 03 00 00 3B 3B FF FF 00 04 00 00 59 59 00 FF FF 05 00 00 03 03 FF 00 FF"));
        QVERIFY(sent.contains(QStringLiteral("O 00 03 0E 01 01")));
        const XmlTree::Node profile = s.file().children.first();
        for (const XmlTree::Node &section : profile.children) {
            if (section.tag == QLatin1String("dpi"))
                QCOMPARE(section.children.first().attributes.value("dpiX"), QStringLiteral("800"));
        }
    }

    // No mouse is set, so the page has no manager. The menu still opens, and every choice in it,
    // the on-board button and the slot handler have to return without one. Apart from the rename
    // row, which must stay closed, the test asks for nothing more.
    void withoutMouse()
    {
        PageMouse page;
        QTest::mouseClick(part<QPushButton>(&page, "btnConfigEdit"), Qt::LeftButton);
        ConfigMenuPopUp *menu = page.findChild<ConfigMenuPopUp *>();
        QVERIFY(menu);
        for (const char *type : {"create", "rename", "delete", "import", "export", "reset"})
            emit menu->itemClicked(QString::fromLatin1(type));
        QVERIFY(part<QWidget>(&page, "rtEditLayout")->isHidden());
        QTest::mouseClick(part<QPushButton>(&page, "btnOnboard"), Qt::LeftButton);
        // Calls the slot by name through the meta-object, so it works whatever the slot's access
        // is.
        QMetaObject::invokeMethod(&page, "onMrIndexChanged", Q_ARG(int, 1), Q_ARG(int, 1));
    }

    // ------------------------------------------------------------ on-board memory

    void onboardIcon_data()
    {
        // mr is the slot that changes and index the profile number put in it, 0 for none. The icon
        // names the lowest slot that holds the current profile, or is "1" if none does. In the
        // last row slot 3 holds profile 1 and slot 4 receives it too, so "_in3" stays. In the
        // third row slot 2 takes profile 1 while the current one is 3, so the icon still names
        // slot 3.
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("held");     // slots 1 to 4 before
        QTest::addColumn<int>("mr");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("icon");
        QTest::newRow("current profile into slot 2") << 2 << QList<int>{0, 0, 0, 0} << 2 << 2 << "_in2";
        QTest::newRow("slot 2 emptied") << 2 << QList<int>{0, 2, 0, 0} << 2 << 0 << "1";
        QTest::newRow("other slot, icon follows the rule") << 3 << QList<int>{0, 0, 3, 0} << 2 << 1 << "_in3";
        QTest::newRow("slot 3 takes another profile") << 3 << QList<int>{0, 0, 3, 0} << 3 << 1 << "1";
        QTest::newRow("lowest slot wins") << 2 << QList<int>{0, 0, 2, 0} << 1 << 2 << "_in1";
        QTest::newRow("slot 4 of 3 and 4") << 1 << QList<int>{0, 0, 1, 0} << 4 << 1 << "_in3";
    }
    void onboardIcon()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, held);
        QFETCH(int, mr);
        QFETCH(int, index);
        QFETCH(QString, icon);
        Shown s({1, 2, 3});
        // With profiles 1, 2 and 3 the position is the number less one. setCurrentIndex() does not
        // emit activated(), so the handler is called by name afterwards, as a user's choice would
        // do.
        s.box()->setCurrentIndex(current - 1);
        QMetaObject::invokeMethod(s.page.get(), "on_configBox_activated", Q_ARG(int, current - 1));
        QCOMPARE(s.m->currentConfig.index, current);
        // Filled in after the profile was chosen, directly in the device, so the icon is not
        // refreshed until onMrIndexChanged() runs.
        s.m->device.mr1 = held.at(0);
        s.m->device.mr2 = held.at(1);
        s.m->device.mr3 = held.at(2);
        s.m->device.mr4 = held.at(3);
        // Here the result is checked: invokeMethod() returns false if the slot has been renamed or
        // its arguments have changed.
        QVERIFY(QMetaObject::invokeMethod(s.page.get(), "onMrIndexChanged", Q_ARG(int, mr), Q_ARG(int, index)));
        // Lets a slot number pick its field: slot 2 is nowHeld[1], which points at mr2.
        const int *nowHeld[] = {&s.m->device.mr1, &s.m->device.mr2, &s.m->device.mr3, &s.m->device.mr4};
        QCOMPARE(*nowHeld[mr - 1], index);
        QPushButton *button = part<QPushButton>(s.page.get(), "btnOnboard");
        QCOMPARE(iconImage(button->icon()), iconImage(QIcon(QStringLiteral(":/image/icon_onboard%1.png").arg(icon))));
    }

    // The on-board pop-up opens under the menu button with the mouse's slots;
    // a slot it changes reaches the manager and the icon.
    void onboardPopUp()
    {
        Shown s({1, 2});
        s.page->show();
        QTest::mouseClick(part<QPushButton>(s.page.get(), "btnOnboard"), Qt::LeftButton);
        OnboardPopUp *popUp = s.page->findChild<OnboardPopUp *>();
        QVERIFY(popUp);
        QPushButton *more = part<QPushButton>(s.page.get(), "btnConfigEdit");
        // The button's position is relative to its row, so the row's own position is added before
        // mapping to the screen. The pop-up's top then lies 2 pixels below the button.
        QPoint expected = s.page->mapToGlobal(part<QWidget>(s.page.get(), "rtBoxLayout")->pos() + more->pos());
        expected.ry() += more->height() + 2;
        QCOMPARE(popUp->pos(), expected);
        emit popUp->mrIndexChanged(1, 1);
        // Tried repeatedly, since the change may reach the device only after queued events.
        QTRY_COMPARE(s.m->device.mr1, 1);
        QCOMPARE(iconImage(part<QPushButton>(s.page.get(), "btnOnboard")->icon()),
                 iconImage(QIcon(QStringLiteral(":/image/icon_onboard_in1.png"))));
        delete popUp;
    }

    // Hovering swaps the icons.
    void hover()
    {
        Shown s;
        s.page->show();
        QPushButton *more = part<QPushButton>(s.page.get(), "btnConfigEdit");
        QPushButton *onboard = part<QPushButton>(s.page.get(), "btnOnboard");
        // The tip is already a child of the page before any hovering; it is shown and hidden and
        // not made each time.
        ToolTipInfoPopUp *tip = s.page->findChild<ToolTipInfoPopUp *>();
        QVERIFY(tip);
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        // Enter and Leave are sent straight to the button, so the result does not depend on where
        // the real pointer is.
        QApplication::sendEvent(more, &enter);
        QCOMPARE(iconImage(more->icon()), iconImage(QIcon(":/image/def_more2.png")));
        QApplication::sendEvent(more, &leave);
        QCOMPARE(iconImage(more->icon()), iconImage(QIcon(":/image/def_more1.png")));

        QApplication::sendEvent(onboard, &enter);
        QCOMPARE(iconImage(onboard->icon()), iconImage(QIcon(":/image/icon_onboard2.png")));
        // Leaving puts the tip away and the icon follows every slot.
        tip->show();
        // The only profile has number 1, so slot 2 now holds the current one. Nothing announces
        // the change; the Leave event alone makes the page work out the icon again, here and once
        // more after the slot is emptied.
        s.m->device.mr2 = 1;
        QApplication::sendEvent(onboard, &leave);
        QVERIFY(!tip->isVisible());
        QCOMPARE(iconImage(onboard->icon()), iconImage(QIcon(":/image/icon_onboard_in2.png")));
        s.m->device.mr2 = 0;
        QApplication::sendEvent(onboard, &leave);
        QCOMPARE(iconImage(onboard->icon()), iconImage(QIcon(":/image/icon_onboard1.png")));
    }

    void popUpPlace_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("lumera");
        // How far the menu moves right compared with the CUSTOMIZE tab, in pixels, as this test
        // runs at scale 1.
        QTest::addColumn<int>("shift");
        QTest::newRow("customize") << "zdy" << 0 << 0;
        QTest::newRow("lighting effects") << "light" << 0 << 360;
        QTest::newRow("lighting editor modes") << "light" << 1 << 180;
    }
    void popUpPlace()
    {
        QFETCH(QString, tab);
        QFETCH(int, lumera);
        QFETCH(int, shift);
        Shown s;
        // Set before the mouse is selected again, so that the page picks it up on loading and
        // shows the matching lighting column.
        s.m->device.lumera = lumera;
        s.page->setCurrentDevice(QuorTest::MouseM6);
        s.page->setCurrentTab(tab);
        s.page->show();
        QPushButton *more = part<QPushButton>(s.page.get(), "btnConfigEdit");
        QWidget *boxRow = part<QWidget>(s.page.get(), "rtBoxLayout");
        QPoint expected = s.page->mapToGlobal(boxRow->pos() + more->pos() + QPoint(shift, 0));
        expected.ry() += more->height() + 2;
        QTest::mouseClick(more, Qt::LeftButton);
        ConfigMenuPopUp *menu = s.page->findChild<ConfigMenuPopUp *>();
        QVERIFY(menu);
        QCOMPARE(menu->pos(), expected);
        delete menu;
    }

    void onboardTipPlace_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("chosen");   // a button chosen: the key panel is open
        QTest::addColumn<int>("lumera");
        // 360 and 180 are the widths tst_mousepagelayout.cpp expects of leftLayout1 and
        // leftLayout3. They are multiplied by the scale in the test: 360 at 1.5 moves the tip by
        // 540 pixels, 180 at 1.25 by 225.
        QTest::addColumn<int>("shift");     // design pixels
        QTest::newRow("customize, nothing chosen") << 1.0f << "zdy" << false << 0 << 0;
        QTest::newRow("customize, key panel") << 1.0f << "zdy" << true << 0 << 360;
        QTest::newRow("customize, key panel, 1.5") << 1.5f << "zdy" << true << 0 << 360;
        QTest::newRow("lighting effects, 1.5") << 1.5f << "light" << false << 0 << 360;
        QTest::newRow("lighting editor modes, 1.5") << 1.5f << "light" << false << 1 << 180;
        QTest::newRow("lighting editor modes, 1.25") << 1.25f << "light" << false << 1 << 180;
    }

    // The on-board tip opens right of the profile row, its top level with the
    // on-board button's, past the left column the page shows.
    void onboardTipPlace()
    {
        QFETCH(float, scale);
        QFETCH(QString, tab);
        QFETCH(bool, chosen);
        QFETCH(int, lumera);
        QFETCH(int, shift);
        // Set before Shown builds the page, so that the page is laid out at this scale from the
        // start.
        scaleFactor = scale;
        QuorTest::writeMouseButtons();
        Shown s;
        s.m->device.lumera = lumera;
        s.page->setCurrentDevice(QuorTest::MouseM6);
        s.page->setCurrentTab(tab);
        s.page->show();
        // Clicking a button of the picture opens the key panel, which is what moves the tip on the
        // CUSTOMIZE tab. The page must be visible by then for the next check to hold.
        if (chosen)
            s.page->findChild<DeviceMouse *>(QStringLiteral("device"))->buttonList().at(1)->click();
        QCOMPARE(part<QWidget>(s.page.get(), "leftLayout1")->isVisible(), chosen);
        QPushButton *onboard = part<QPushButton>(s.page.get(), "btnOnboard");
        QWidget *boxRow = part<QWidget>(s.page.get(), "rtBoxLayout");
        const QPoint left = s.page->mapToGlobal(QPoint(int(boxRow->x() + shift * scale), boxRow->y()));
        // One design pixel is left between the row and the tip, and the sum is cut to a whole
        // number: a row ending at 1000 gives 1001.5 at scale 1.5, so the tip starts at 1001.
        // Vertically, the button's height is taken off the row's bottom edge.
        const QPoint expected(int(float(left.x() + boxRow->width()) + scale),
                              left.y() + boxRow->height() - onboard->height());

        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(onboard, &enter);
        ToolTipInfoPopUp *tip = s.page->findChild<ToolTipInfoPopUp *>();
        // Tests the pointer first, so a missing tip ends the test here and is not used below.
        QVERIFY(tip && tip->isVisible());
        QCOMPARE(tip->pos(), expected);
        const QList<QLabel *> texts = tip->findChildren<QLabel *>();
        QVERIFY(std::any_of(texts.cbegin(), texts.cend(), [](QLabel *l) {
            return l->text() == languageText(QStringLiteral("onboard"));
        }));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(onboard, &leave);
        QVERIFY(!tip->isVisible());
    }
};

QUOR_TEST_MAIN(TestMouseProfiles)
#include "tst_mouseprofiles.moc"
