// The keyboard page's profile bar in the running window with simulated
// keyboards: the profile menu's actions read back from the settings file, the
// rename row, the on-board slots, the Win-lock boxes, the battery indicator
// and profile switches made on the keyboard itself.

#include "quortest.h"

#include "cataloguetest.h"
#include "recorddump.h"
#include "settingstest.h"
#include "simmanager.h"
#include "simtest.h"
#include "widgettest.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/handlemap.h"
#include "core/product.h"
#include "core/settingsxml.h"
#include "manager/dkmanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "widget/battery.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"
#include "widget/popup/configmenupopup.h"
#include "widget/popup/filedialog.h"
#include "widget/popup/onboardpopup.h"
#include "widget/popup/tooltipinfopopup.h"
#include "window/mainwindow.h"

#include "simhid.h"
#include "simmodels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

using namespace SimHid;
using QuorTest::part;

namespace {

// These names must match the `name` attributes that writeKeyboardCatalogue() writes. They also
// name the settings records, so one constant serves the catalogue, the profile file and the choice
// in the window.
const QString Q140 = QStringLiteral("kestro-q140");
const QString Q150 = QStringLiteral("kestro-q150");
const QString K10 = QStringLiteral("kestro-k10");

// Profiles "PROFILE<n>" with the given numbers in the keyboard's settings
// file; `macroKeys` call macro 4 in the first profile.
bool writeProfiles(const QString &name, const QList<int> &numbers, int current, int lumera = 0,
                   const QList<int> &features = {0, 0, 0, 1}, const QList<int> &macroKeys = {})
{
    Device d;
    d.name = name;
    d.index = current;
    d.lumera = lumera;
    // A profile's number is separate from its place in the list: {1, 2, 4} puts number 4 at
    // position 2. `current` is a number too, not a position.
    for (int n : numbers) {
        DeviceConfig c;
        c.index = n;
        c.name = QStringLiteral("PROFILE%1").arg(n);
        // value() gives 0 for an index the list lacks, so a shorter `features` list leaves the
        // remaining boxes off instead of failing.
        c.feature1 = features.value(0);
        c.feature2 = features.value(1);
        c.feature3 = features.value(2);
        c.feature4 = features.value(3);
        d.configs.append(c);
    }
    // The assignments go into configs[0], so `numbers` must hold at least one entry whenever
    // `macroKeys` is not empty. The value "4" is the index that ownMacro() carries.
    for (int key : macroKeys) {
        KeyAssignment a = SettingsTest::assignment(keyTable.value(65), key, FeatureMacro, QStringLiteral("4"));
        d.configs[0].keySet.insert(key, a);
    }
    return SettingsXml::writeDeviceProfile(d, dataPath + QStringLiteral("/xml"));
}

// The device's record as its settings file holds it.
Device saved(const QString &name)
{
    // The record is read afresh from disk on each call, with nothing but the name filled in
    // beforehand. Checks on it therefore show what an action really stored, not what the page or
    // manager holds in memory.
    Device d;
    d.name = name;
    SettingsXml::readDeviceProfile(d, dataPath + QStringLiteral("/xml"));
    return d;
}

// The numbers come in the order of the file, unsorted, so a comparison also checks where a new
// profile was put.
QList<int> numbers(const Device &d)
{
    QList<int> list;
    for (const DeviceConfig &c : d.configs)
        list << c.index;
    return list;
}

QStringList entries(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Key i sits at x = 10 + 40 * i and is 30 wide, which leaves a gap of 10 between neighbours: key 0
// is at 10, key 3 at 130. The indexes run from 0 to keys - 1, so a test that assigns key 12 needs
// a layout of at least 13 keys.
bool writeLayout(const QString &baseName, int keys)
{
    QString children;
    for (int i = 0; i < keys; ++i)
        children += QStringLiteral("<key index='%1' x='%2' y='10' width='30' height='30'/>").arg(i).arg(10 + 40 * i);
    return QuorTest::writeBase64File(QStringLiteral("%1/bin/tml/%2.tml").arg(dataPath, baseName),
                                     QStringLiteral("<layout>%1</layout>").arg(children));
}

// The catalogue's keyboards and one without the Win-lock panel.
bool writeKeyboardCatalogue()
{
    QString rows;
    const struct
    {
        const char *name, *pid;
        int model;
        const char *bt;
    } keyboards[] = {{"kestro-q140", "0140", 1, "no"},
                     {"kestro-q150", "0150", 1, "yes"},
                     {"kestro-k10", "0110", 10, "no"},
                     {"kestro-nl", "01B0", 1, "no"}};
    // Each arg() call fills the lowest placeholders still open, so the order of the chain matters:
    // name and title take %1 and %2, the model %3, the product id and Bluetooth flag %4 and %5.
    for (const auto &k : keyboards)
        rows += QStringLiteral("<device name='%1' title='%2' type='1' model='%3' vid='3A7E' pid='%4' width='1000' "
                               "height='400' driver='' oldname='' hasFn='yes' hasBT='%5'/>")
                    .arg(QLatin1String(k.name), QString::fromLatin1(k.name).toUpper())
                    .arg(k.model)
                    .arg(QLatin1String(k.pid), QLatin1String(k.bt));
    return QuorTest::writeBase64File(Catalogue::folder() + QStringLiteral("/keyboard.tml"),
                                     QStringLiteral("<list>%1</list>").arg(rows));
}

// A QIcon does not tell which file it came from, so both icons are rendered at the same size and
// compared pixel by pixel.
bool showsIcon(const QPushButton *button, const QString &resource)
{
    const QSize size(52, 24);
    return button->icon().pixmap(size).toImage() == QIcon(resource).pixmap(size).toImage();
}

// The reports a device received that start with these bytes.
QStringList reportsStartingWith(const DevicePtr &device, const QString &head)
{
    // Matches keep the order in which they are listed for the device, and repeats stay in, so
    // callers can check the number of reports as well as their content.
    QStringList found;
    for (const QString &r : QuorTest::describedReports(device)) {
        if (r.startsWith(head))
            found << r;
    }
    return found;
}

// The macro the written profiles call.
Macro ownMacro()
{
    // Index 4 has to agree with the value writeProfiles() gives its macro keys; otherwise the
    // written profiles would call a macro that is not in the list.
    Macro m;
    m.index = 4;
    m.name = QStringLiteral("Mine");
    return m;
}

} // namespace

// Each test writes its settings files first, plugs the simulated keyboards, calls open() and then
// works the page's real widgets. Results are read from the settings file, the widgets and the
// reports the simulated device recorded. The helpers go through `page`, so they need open() to
// have run; init() and cleanup() keep one test or data row from leaking into the next.
class TestKeyboardProfiles : public QuorTest::SimWindowTest
{
    Q_OBJECT

    PageKeyboard *page = nullptr;

    // The window on the plugged keyboards, shown and active, with the
    // keyboard page open on `name` as the window's device chooser opens it.
    PageKeyboard *open(const QString &name)
    {
        // The window has to be active, not just visible, because the rename tests depend on
        // keyboard focus and on losing it.
        MainWindow &w = start();
        w.show();
        QApplication::setActiveWindow(&w);
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("window not active");
        page = part<PageKeyboard>(&w, "pageKeyboard");
        // A keyboard the window does not know gives a null pointer here. The page is then not
        // switched, and the check below reports it.
        if (const Device *device = QuorTest::known(w, name))
            QMetaObject::invokeMethod(&w, "onDevicePopUpItemClicked", Q_ARG(Device, *device));
        // This warns without ending the test; the checks that follow in the test itself then fail
        // on the wrong page.
        if (!page->isVisible() || !manager() || manager()->device.name != name)
            qWarning("keyboard page not open on %s", qPrintable(name));
        return page;
    }

    // Needs `page` to be set, and may return null when no keyboard is current, which is why open()
    // and settle() test the result.
    DKManager *manager() const { return page->current(); }

    // Waits until the acknowledged writes that one change starts have run
    // their course: no on-board write is under way, the worker has sent all
    // it was given, and the device has received nothing new for a while.
    void settle(const DevicePtr &sim)
    {
        // The manager is looked up again on each call, since the current one can change while
        // events run. Without a page or manager nothing counts as busy.
        const auto busy = [this] {
            DKManager *m = page ? manager() : nullptr;
            return m && (QuorTest::onboardWriteBusy(*m) || (m->currentWorker() && !m->currentWorker()->pendingReports().isEmpty()));
        };
        // No transcript has a size of -1, so at least one wait takes place even if the device
        // looks idle at first. The loop then ends once nothing is busy and a whole 120 ms round
        // brought no new report. The limit of 250 rounds comes to about 30 seconds.
        int last = -1;
        for (int round = 0; round < 250 && (busy() || sim->transcript().size() != last); ++round) {
            last = sim->transcript().size();
            QTest::qWait(120);
        }
        // A failed QVERIFY in a helper returns from the helper alone: the test is marked as
        // failed, but its function carries on after the call.
        QVERIFY(!busy());
    }

    template <class T>
    T *widget(const char *name) const
    {
        return part<T>(page, name);
    }

    // Opens the profile menu and presses one of its entries; the action runs
    // on the next turn of the event loop.
    void choose(const char *entry)
    {
        // A menu closed earlier may still await deletion, and findChild() below could return it in
        // place of the new one. Flushing deferred deletions first rules that out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(widget<QPushButton>("btnConfigEdit"), Qt::LeftButton);
        auto *menu = page->findChild<ConfigMenuPopUp *>();
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        // The pop-up window's activation arrives before the user can press.
        QCoreApplication::processEvents();
        // A press is enough to trigger the entry. The event loop turn after it runs the action,
        // including any FileDialog::answer callback, so the results are there when choose()
        // returns. The closed menu is deleted last.
        QTest::mousePress(part<QLabel>(menu, entry), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The manager's status poll, until the keyboard's battery report came back.
    void poll(DKManager *m, QSignalSpy &reports)
    {
        // The timer slot is called directly instead of waiting for the timer. At most 50 tries of
        // 100 ms make a limit of about 5 seconds. A spy that already holds a signal skips the
        // loop, so it must be cleared before polling for a second report.
        for (int i = 0; i < 50 && reports.isEmpty(); ++i) {
            QMetaObject::invokeMethod(m, "onTimerOut");
            reports.wait(100);
        }
        QVERIFY(!reports.isEmpty());
    }

    // Two pixels under the profile menu's button, on the screen.
    QPoint underMenuButton() const
    {
        const QPushButton *button = widget<QPushButton>("btnConfigEdit");
        return button->mapToGlobal(QPoint(0, button->height() + 2));
    }

    // The event is sent straight to the widget and the real cursor stays where it is. The page's
    // state then stays "over" until a call with false, even across several clicks.
    void pointerOver(QWidget *w, bool over)
    {
        QEvent event(over ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(w, &event);
    }

private slots:
    // Runs before each test function and each data row. The keyboard list is written after the
    // catalogue is installed, so that the installation cannot replace it. Settings, exports and
    // the global macro list are emptied because they outlive a single test.
    void init()
    {
        SimHid::reset();
        handleMap.clear();
        QVERIFY(QuorTest::installCatalogue());
        QVERIFY(writeKeyboardCatalogue());
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
        QDir(dataPath + QStringLiteral("/exports")).removeRecursively();
        macroList.clear();
        FileDialog::answer = nullptr;
    }

    void cleanup()
    {
        // The answer callbacks capture local variables of the test by reference, and those are
        // gone by now, so the callback must not stay installed.
        FileDialog::answer = nullptr;
        // The page goes with the window, so the pointer is dropped before the window is destroyed.
        // The short wait and the flush of deferred deletions let remaining objects finish before
        // the handles are checked.
        page = nullptr;
        window.reset();
        SimHid::reset();
        QTest::qWait(30);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
    }

    // ------------------------------------------------------------ menu actions

    void createTakesTheLowestFreeNumber()
    {
        // Numbers 1, 2 and 4 leave 3 as the lowest free one. The record starts with `lumera` at 1,
        // so that the change to 0 is visible in the file, in the signal and in the window's own
        // record.
        QVERIFY(writeProfiles(Q140, {1, 2, 4}, 2, 1));
        plug(keyboard(0x0140));
        open(Q140);
        // The spy is created after open(), so signals sent while the page loads are not counted.
        QSignalSpy lumera(page, &PageKeyboard::lumeraPowerChanged);
        choose("labCreate");

        const Device file = saved(Q140);
        QCOMPARE(numbers(file), (QList<int>{1, 2, 4, 3}));
        QCOMPARE(file.index, 3);
        QCOMPARE(file.configs.last().name, QStringLiteral("PROFILE3"));
        QCOMPARE(file.lumera, 0);
        QCOMPARE(entries(widget<QComboBox>("configBox")),
                 (QStringList{"PROFILE1", "PROFILE2", "PROFILE4", "PROFILE3"}));
        // This is a position: the new profile is appended, so it stands fourth although its number
        // lies between 2 and 4.
        QCOMPARE(widget<QComboBox>("configBox")->currentIndex(), 3);
        QCOMPARE(entries(widget<QComboBox>("cBoxConfig")), entries(widget<QComboBox>("configBox")));
        QCOMPARE(lumera.count(), 1);
        QCOMPARE(lumera.first(), (QList<QVariant>{Q140, false}));
        QCOMPARE(QuorTest::known(*window, Q140)->lumera, 0);
    }

    // Goes through the four ways out of the rename row in one window: OK with a text, OK without
    // one, loss of focus, and the cancel button. The steps build on each other, as the name "Work"
    // from the first has to survive the other three.
    void renameRow()
    {
        QVERIFY(writeProfiles(Q140, {1, 2}, 2));
        plug(keyboard(0x0140));
        open(Q140);
        auto *edit = widget<QLineEdit>("lineEdit");
        auto *ok = widget<QPushButton>("btnEditOk");
        auto *row = widget<QWidget>("rtEditLayout");
        auto *box = widget<QComboBox>("configBox");

        // OK with a name: stored, and both profile lists show it.
        choose("labRename");
        QVERIFY(row->isVisible());
        QVERIFY(box->isHidden());
        QCOMPARE(edit->text(), QStringLiteral("PROFILE2"));
        QVERIFY(edit->hasFocus());
        edit->setText(QStringLiteral("Work"));
        // Pressing OK can take the focus from the text field before the click is complete, and
        // losing the focus otherwise cancels. The pointer resting on the button is what tells the
        // two apart, so the enter event has to come before the click.
        pointerOver(ok, true);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(row->isHidden());
        QVERIFY(box->isVisible());
        QCOMPARE(saved(Q140).configs.at(1).name, QStringLiteral("Work"));
        QCOMPARE(entries(box), (QStringList{"PROFILE1", "Work"}));
        QCOMPARE(entries(widget<QComboBox>("cBoxConfig")), entries(box));
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(manager()->currentConfig.name, QStringLiteral("Work"));

        // OK with an empty text keeps the name and closes the row.
        choose("labRename");
        edit->clear();
        // The pointer still counts as over OK from the step before, so no new enter event is
        // needed.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(row->isHidden());
        QCOMPARE(saved(Q140).configs.at(1).name, QStringLiteral("Work"));

        // Leaving the field any other way cancels.
        pointerOver(ok, false);
        // With the pointer off OK, moving the focus to another widget is enough to end the edit,
        // and the typed text is dropped.
        choose("labRename");
        edit->setText(QStringLiteral("Lost"));
        widget<QPushButton>("btnConfigEdit")->setFocus();
        QVERIFY(row->isHidden());
        QVERIFY(box->isVisible());
        QCOMPARE(saved(Q140).configs.at(1).name, QStringLiteral("Work"));

        // The cancel button too.
        choose("labRename");
        pointerOver(widget<QPushButton>("btnEditCancel"), true);
        QTest::mouseClick(widget<QPushButton>("btnEditCancel"), Qt::LeftButton);
        QVERIFY(row->isHidden());
        QCOMPARE(box->currentText(), QStringLiteral("Work"));
    }

    // `position` is the place in the box, while `before` and `after` hold profile numbers.
    // `released` tells whether `lumera` drops to 0 and the signal is sent. The last row deletes
    // the sole profile: a profile number 5 remains and `lumera` keeps its 1.
    void deleteByPosition_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("lumera");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("released");
        QTest::newRow("last of three") << QList<int>{1, 2, 3} << 0 << 2 << QList<int>{1, 2} << true;
        QTest::newRow("first of two, held by the editor") << QList<int>{1, 2} << 1 << 0 << QList<int>{2} << true;
        QTest::newRow("the only one, held by the editor") << QList<int>{5} << 1 << 0 << QList<int>{5} << false;
    }

    void deleteByPosition()
    {
        QFETCH(QList<int>, before);
        QFETCH(int, lumera);
        QFETCH(int, position);
        QFETCH(QList<int>, after);
        QFETCH(bool, released);
        QVERIFY(writeProfiles(Q140, before, before.first(), lumera));
        plug(keyboard(0x0140));
        open(Q140);
        // The profile chosen in the box is the one deleted.
        emit widget<QComboBox>("configBox")->activated(position);
        QCOMPARE(widget<QComboBox>("configBox")->currentIndex(), position);
        QSignalSpy spy(page, &PageKeyboard::lumeraPowerChanged);
        choose("labDelete");

        const Device file = saved(Q140);
        QCOMPARE(numbers(file), after);
        // The first profile is current afterwards, whichever went.
        QCOMPARE(file.index, after.first());
        QCOMPARE(widget<QComboBox>("configBox")->currentIndex(), 0);
        QCOMPARE(entries(widget<QComboBox>("configBox")).size(), after.size());
        // The signal follows a real deletion, not the earlier value: in the first row `lumera` is
        // 0 from the start and one signal is still expected.
        QCOMPARE(file.lumera, released ? 0 : lumera);
        QCOMPARE(spy.count(), released ? 1 : 0);
    }

    // Starts with one profile and one macro and imports a file that brings two macros, so the list
    // must grow to three. The existing macro stays at position 0, and the imported ones follow at
    // 1 and 2.
    void importProfileWithMacros()
    {
        QVERIFY(writeProfiles(Q140, {1}, 1, 1));
        plug(keyboard(0x0140));
        open(Q140);
        macroList = {ownMacro()};
        QStringList asked;
        FileDialog::answer = [&](FileDialog::Kind kind, const QString &caption, const QString &filter) {
            // The kind is written as its number, 0 for opening and 1 for saving, so one string
            // checks the kind, caption and filter together.
            asked << QStringLiteral("%1 %2 %3").arg(kind).arg(caption, filter);
            return QuorTest::fixture(QStringLiteral("profiles/two_macros.tp"));
        };
        QSignalSpy macros(page, &PageKeyboard::macroChanged);
        QSignalSpy lumera(page, &PageKeyboard::lumeraPowerChanged);
        choose("labImport");

        QCOMPARE(asked, QStringList{"0 Open File *.tp"});
        const Device file = saved(Q140);
        QCOMPARE(numbers(file), (QList<int>{1, 2}));
        QCOMPARE(file.index, 2);
        const DeviceConfig imported = file.configs.at(1);
        QCOMPARE(imported.name, QStringLiteral("PROFILE2"));
        QCOMPARE(imported.feature1, 1);
        QCOMPARE(imported.feature3, 1);
        // Its macros joined under new numbers, and its keys call them.
        QCOMPARE(macroList.size(), 3);
        QCOMPARE(macroList.at(1).events.size(), 4);
        // Keys 10 and 11 must carry the numbers their macros received on import. Had they kept the
        // numbers from the file, they could call a macro that was already in the list.
        QCOMPARE(imported.keySet.value(10).value, QString::number(macroList.at(1).index));
        QCOMPARE(imported.keySet.value(11).value, QString::number(macroList.at(2).index));
        QVERIFY(macros.count() >= 1);
        QCOMPARE(lumera.count(), 1);
        QCOMPARE(widget<QComboBox>("configBox")->currentText(), QStringLiteral("PROFILE2"));
    }

    void importThatAddsNothing_data()
    {
        QTest::addColumn<QString>("answer");
        // An empty answer stands for a cancelled chooser. Any other text is a mere marker, for
        // which the test returns the path of the broken file it writes.
        QTest::newRow("cancelled") << QString();
        QTest::newRow("not a profile") << QStringLiteral("broken");
    }

    void importThatAddsNothing()
    {
        QFETCH(QString, answer);
        const QString broken = dataPath + QStringLiteral("/exports/broken.tp");
        // The outer element is never closed, so the file is not well-formed XML.
        QVERIFY(SettingsTest::writeFile(broken, "<Parameters><nothing/>"));
        QVERIFY(writeProfiles(Q140, {1, 2}, 1, 1));
        plug(keyboard(0x0140));
        open(Q140);
        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) {
            return answer.isEmpty() ? QString() : broken;
        };
        QSignalSpy lumera(page, &PageKeyboard::lumeraPowerChanged);
        choose("labImport");
        const Device file = saved(Q140);
        QCOMPARE(numbers(file), (QList<int>{1, 2}));
        // The editor still holds the keyboard: the window is not told otherwise.
        QCOMPARE(file.lumera, 1);
        QCOMPARE(lumera.count(), 0);
    }

    // Another keyboard shown while the file chooser was open: the file goes
    // into neither, and nothing is exported from the one no longer shown.
    void fileChoiceAfterAnotherKeyboardIsShown()
    {
        // The callback switches keyboards before it returns a path, which is the same as the user
        // changing keyboards while the chooser is open. The export starts on Q140 and ends on
        // Q150; the import goes the other way, so both directions are covered.
        QVERIFY(writeProfiles(Q140, {1}, 1));
        QVERIFY(writeProfiles(Q150, {1}, 1));
        plug(keyboard(0x0140));
        plug(keyboard(0x0150));
        open(Q140);
        const QString path = dataPath + QStringLiteral("/exports/other.tp");
        // The folder exists beforehand, so a missing file shows that nothing was exported and not
        // that the path could not be written.
        QDir().mkpath(dataPath + QStringLiteral("/exports"));
        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) {
            page->setCurrentDevice(Q150);
            return path;
        };
        choose("labExport");
        QVERIFY(!QFile::exists(path));
        QCOMPARE(page->currentDevice(), Q150);

        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) {
            page->setCurrentDevice(Q140);
            return QuorTest::fixture(QStringLiteral("profiles/two_macros.tp"));
        };
        choose("labImport");
        QCOMPARE(numbers(saved(Q140)), QList<int>{1});
        QCOMPARE(numbers(saved(Q150)), QList<int>{1});
    }

    void exportThenImportGivesTheSameProfile()
    {
        QVERIFY(writeProfiles(Q140, {1}, 1, 0, {1, 0, 1, 0}, {10, 12}));
        plug(keyboard(0x0140));
        open(Q140);
        macroList = {ownMacro()};
        const QString path = dataPath + QStringLiteral("/exports/round.tp");
        QDir().mkpath(dataPath + QStringLiteral("/exports"));
        QStringList asked;
        QString answer;
        // `answer` is captured by reference: it is empty for the first export, which counts as
        // cancelled, and the later assignment changes what the same callback returns.
        FileDialog::answer = [&](FileDialog::Kind kind, const QString &caption, const QString &filter) {
            asked << QStringLiteral("%1 %2 %3").arg(kind).arg(caption, filter);
            return answer;
        };
        // A cancelled save writes nothing.
        choose("labExport");
        QCOMPARE(QDir(dataPath + QStringLiteral("/exports")).entryList(QDir::Files), QStringList());
        answer = path;
        asked.clear();
        choose("labExport");
        QCOMPARE(asked, QStringList{"1 Save File *.tp"});
        QVERIFY(QFile::exists(path));
        choose("labImport");

        const Device file = saved(Q140);
        QCOMPARE(numbers(file), (QList<int>{1, 2}));
        DeviceConfig back = file.configs.at(1);
        DeviceConfig original = file.configs.at(0);
        QCOMPARE(back.name, QStringLiteral("PROFILE2"));
        // Number and name have to differ between the two profiles, 2 and "PROFILE2" against 1 and
        // "PROFILE1", so they are levelled before the whole records are compared.
        back.index = original.index;
        back.name = original.name;
        // The macro came back as a new one; the calls point at it.
        QCOMPARE(macroList.size(), 2);
        // The loop changes the local copy by reference. Each call is first checked against the new
        // macro's number and then set back to "4", which leaves the dumps equal if nothing else
        // was altered.
        for (KeyAssignment &a : back.keySet) {
            QCOMPARE(a.value, QString::number(macroList.at(1).index));
            a.value = QStringLiteral("4");
        }
        QCOMPARE(RecordDump::config(back), RecordDump::config(original));
    }

    void resetClearsKeysAndWinLock()
    {
        // Keys 10 and 12 need buttons in the picture, and 14 keys give the indexes 0 to 13.
        QVERIFY(writeLayout(QStringLiteral("kestro_k10"), 14));
        QVERIFY(writeProfiles(K10, {1}, 1, 0, {1, 1, 1, 0}, {10, 12}));
        const DevicePtr sim = onboardDevice(false, 0x0110);
        plug(sim);
        open(K10);
        // The writes that follow plugging in must be over before the transcript is cleared, or
        // their Win-lock reports would be taken for those of the reset.
        settle(sim);
        auto *picture = widget<DeviceKeyboard>("device");
        auto editedKeys = [&] {
            QList<int> keys;
            for (KeyButton *b : picture->buttons()) {
                // A key counts as edited when its label is shown. isVisibleTo() asks about the
                // label relative to its button, so the answer does not depend on whether the
                // picture itself is on screen.
                if (part<QLabel>(b, "label")->isVisibleTo(b))
                    keys << b->keyBtn().index;
            }
            return keys;
        };
        QCOMPARE(editedKeys(), (QList<int>{10, 12}));
        QVERIFY(widget<QCheckBox>("wlCheckBox1")->isChecked());
        SimHid::clearTranscript();

        choose("labReset");
        const Device file = saved(K10);
        QVERIFY(file.configs.first().keySet.isEmpty());
        // Reset leaves the fourth box ticked and the other three clear, the same state that
        // writeProfiles() uses by default.
        QCOMPARE((QList<int>{file.configs.first().feature1, file.configs.first().feature2,
                             file.configs.first().feature3, file.configs.first().feature4}),
                 (QList<int>{0, 0, 0, 1}));
        for (int box = 1; box <= 4; ++box)
            QCOMPARE(widget<QCheckBox>(QStringLiteral("wlCheckBox%1").arg(box).toLatin1().constData())->isChecked(),
                     box == 4);
        QVERIFY(editedKeys().isEmpty());
        settle(sim);
        const QStringList winLock = reportsStartingWith(sim, "O 00 03 06");
        QVERIFY(!winLock.isEmpty());
        // Equal sizes mean that each Win-lock report found carries 08, the value for the fourth
        // box alone: box n is worth 2 to the power n - 1.
        QCOMPARE(winLock.filter("O 00 03 06 08").size(), winLock.size());
    }

    // The menu opens at the same place on both tabs and offers "labCreate" on both, but "labReset"
    // on the "zdy" tab alone.
    void menuOfEachTab()
    {
        QVERIFY(writeProfiles(K10, {1}, 1));
        plug(onboardDevice(false, 0x0110));
        open(K10);
        for (const QString &tab : {QStringLiteral("light"), QStringLiteral("zdy")}) {
            page->setCurrentTab(tab);
            QTest::mouseClick(widget<QPushButton>("btnConfigEdit"), Qt::LeftButton);
            auto *menu = page->findChild<ConfigMenuPopUp *>();
            QVERIFY(menu);
            QCOMPARE(menu->pos(), underMenuButton());
            QCOMPARE(part<QLabel>(menu, "labReset")->isVisible(), tab == QLatin1String("zdy"));
            QCOMPARE(part<QLabel>(menu, "labCreate")->isVisible(), true);
            menu->close();
            // The closed menu is deleted here, so that the next round's findChild() cannot return
            // it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!page->findChild<ConfigMenuPopUp *>());
        }
    }

    // ------------------------------------------------------------ on-board slots

    void onboardPopUpRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("rows");
        QTest::newRow("four slots") << K10 << 0x0110 << 4;
        QTest::newRow("one slot") << Q140 << 0x0140 << 1;
    }

    void onboardPopUpRows()
    {
        QFETCH(QString, name);
        QFETCH(int, pid);
        QFETCH(int, rows);
        QVERIFY(writeProfiles(name, {1, 2}, 1));
        plug(onboardDevice(false, pid));
        open(name);
        QTest::mouseClick(widget<QPushButton>("btnOnboard"), Qt::LeftButton);
        // The QPointer turns null when the pop-up is destroyed, which lets the end of the test
        // check that closing it also deletes it.
        QPointer<OnboardPopUp> popup = page->findChild<OnboardPopUp *>();
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        // Where the profile menu opens.
        QCOMPARE(popup->pos(), underMenuButton());
        int shown = 0;
        // The four row widgets exist for either keyboard, so a row that does not apply is hidden,
        // not absent. The sum counts the visible ones.
        for (int slot = 1; slot <= 4; ++slot)
            shown += popup->findChild<QWidget *>(QStringLiteral("widget%1").arg(slot))->isVisible() ? 1 : 0;
        QCOMPARE(shown, rows);
        QCOMPARE(entries(popup->findChild<QComboBox *>()),
                 (QStringList{languageText(QStringLiteral("nothing")), "PROFILE1", "PROFILE2"}));
        popup->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(popup.isNull());
    }

    void slotChoiceReachesTheKeyboard()
    {
        QVERIFY(writeLayout(QStringLiteral("kestro_k10"), 4));
        QVERIFY(writeProfiles(K10, {1, 2}, 1));
        // writeProfiles() has no argument for slots, so the record is read back, given a profile
        // number for slot 1 and stored again before the window reads it.
        Device withSlot = saved(K10);
        withSlot.mr1 = 1;
        QVERIFY(SettingsXml::writeDeviceProfile(withSlot, dataPath + QStringLiteral("/xml")));
        const DevicePtr sim = onboardDevice(false, 0x0110);
        plug(sim);
        open(K10);
        settle(sim);
        auto *button = widget<QPushButton>("btnOnboard");
        QVERIFY(showsIcon(button, ":/image/icon_onboard_in1.png"));
        SimHid::clearTranscript();

        QTest::mouseClick(button, Qt::LeftButton);
        OnboardPopUp *popup = page->findChild<OnboardPopUp *>();
        QVERIFY(popup);
        // The key presses below need the pop-up active and the box focused, as they are for a
        // user.
        QApplication::setActiveWindow(popup);
        QVERIFY(QTest::qWaitForWindowActive(popup));
        auto *slot2 = part<QComboBox>(part<QWidget>(popup, "widget2"), "comboBox");
        slot2->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(slot2, Qt::Key_Down);   // "NONE" to PROFILE1
        QCoreApplication::processEvents();
        // The slot stores the profile's number, and 0 stands for an empty slot. Profile 1 is now
        // in slots 1 and 2, and the icon shows slot 2 because that was the one changed.
        QCOMPARE(saved(K10).mr2, 1);
        QVERIFY(showsIcon(button, ":/image/icon_onboard_in2.png"));
        // The acknowledged write of slot 2: its start, then the 21 pages of its image.
        settle(sim);
        const QStringList written = QuorTest::withoutPolls(QuorTest::describedReports(sim));
        QCOMPARE(written.value(0), QStringLiteral("O 00 03 05 80 04 FF"));
        // One byte of the pattern is left open, since it may vary between the pages; the 02 after
        // it ties each page to slot 2.
        QCOMPARE(written.filter(QRegularExpression("^O 00 03 05 81 14 [0-9A-F]{2} 02")).size(), 21);

        // "Nothing" empties the slot on the keyboard; the icon follows the slot changed.
        SimHid::clearTranscript();
        // Home jumps to the first entry of the box, which is the "nothing" entry.
        QTest::keyClick(slot2, Qt::Key_Home);
        QCoreApplication::processEvents();
        QCOMPARE(saved(K10).mr2, 0);
        QVERIFY(showsIcon(button, ":/image/icon_onboard1.png"));
        settle(sim);
        // The whole list is compared, so emptying the slot must take this single report and send
        // no page of an image.
        QCOMPARE(QuorTest::withoutPolls(QuorTest::describedReports(sim)), QStringList{"O 00 03 05 86 02"});

        // A reload shows the lowest slot holding the profile.
        popup->close();
        // Choosing the same keyboard again reloads it. Slot 1 was not touched and still holds
        // profile 1, so the icon goes back to slot 1.
        page->setCurrentDevice(K10);
        QVERIFY(showsIcon(button, ":/image/icon_onboard_in1.png"));
    }

    // The pointer over the on-board button: its hover icon and tool tip, none
    // while a name is edited; leaving it shows the lowest slot holding the profile.
    void onboardButtonHover()
    {
        QVERIFY(writeProfiles(Q140, {1, 2}, 2));
        Device withSlot = saved(Q140);
        // Profile 2 is the current one and now lies in slot 1, which decides the icon expected
        // once the pointer leaves.
        withSlot.mr1 = 2;
        QVERIFY(SettingsXml::writeDeviceProfile(withSlot, dataPath + QStringLiteral("/xml")));
        plug(keyboard(0x0140));
        open(Q140);
        auto *button = widget<QPushButton>("btnOnboard");
        auto *tip = page->findChild<ToolTipInfoPopUp *>();
        QVERIFY(tip);

        pointerOver(button, true);
        QVERIFY(showsIcon(button, ":/image/icon_onboard2.png"));
        QVERIFY(tip->isVisible());
        // Beside the profile column, its foot level with the button's.
        const QWidget *column = widget<QWidget>("rtBoxLayout");
        // The corner lies one pixel right of the column. For a column 200 wide and 60 high and a
        // button 24 high it would be (201, 36) within the column.
        const QPoint corner = column->mapToGlobal(QPoint(column->width() + 1, column->height() - button->height()));
        QCOMPARE(tip->pos(), corner);
        QCOMPARE(part<QLabel>(tip, "label1")->text(), languageText(QStringLiteral("onboard")));
        QCOMPARE(part<QLabel>(tip, "label2")->text(), languageText(QStringLiteral("onboardTip")));
        pointerOver(button, false);
        QVERIFY(tip->isHidden());
        QVERIFY(showsIcon(button, ":/image/icon_onboard_in1.png"));

        choose("labRename");
        // During a rename the hover icon still appears; the tool tip alone is held back.
        pointerOver(button, true);
        QVERIFY(tip->isHidden());
        QVERIFY(showsIcon(button, ":/image/icon_onboard2.png"));
    }

    // ------------------------------------------------------------ Win-lock

    void winLockBoxes()
    {
        QVERIFY(writeProfiles(K10, {1}, 1));
        const DevicePtr sim = onboardDevice(false, 0x0110);
        plug(sim);
        open(K10);
        settle(sim);
        // Each value is the sum of the ticked boxes, worth 1, 2, 4 and 8. The fourth box starts
        // ticked, so the clicks give 1 + 8 = 09, then 0B, then 0F, and the click on box 4 clears
        // it and leaves 07.
        const QStringList bits{"09", "0B", "0F", "07"};
        for (int box = 1; box <= 4; ++box) {
            SimHid::clearTranscript();
            auto *check = widget<QCheckBox>(QStringLiteral("wlCheckBox%1").arg(box).toLatin1().constData());
            QTest::mouseClick(check, Qt::LeftButton);
            const DeviceConfig c = saved(K10).configs.first();
            // The clicks add up over the rounds: box 2 is still on in round 3, for example. Box 4
            // goes from on to off in the last round.
            QCOMPARE((QList<int>{c.feature1, c.feature2, c.feature3, c.feature4}),
                     (QList<int>{1, box >= 2 ? 1 : 0, box >= 3 ? 1 : 0, box >= 4 ? 0 : 1}));
            // The report may go out after the click returns, so the comparison is retried.
            // Clearing the transcript in each round makes it an exact match with one report.
            QTRY_COMPARE(reportsStartingWith(sim, "O 00 03 06"), QStringList{"O 00 03 06 " + bits[box - 1]});
        }
    }

    // The two keyboards have the same model number and flags in the catalogue and differ in name,
    // title and product id, so the panel cannot depend on the model alone.
    void winLockPanelByProduct()
    {
        plug(keyboard(0x0140));
        plug(keyboard(0x01B0));
        open(Q140);
        page->setCurrentTab(QStringLiteral("zdy"));
        QVERIFY(widget<QWidget>("rbLayout1")->isVisible());
        page->setCurrentDevice(QStringLiteral("kestro-nl"));
        page->setCurrentTab(QStringLiteral("zdy"));
        QVERIFY(widget<QWidget>("rbLayout1")->isHidden());
    }

    // ------------------------------------------------------------ battery

    void battery_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("shown");
        QTest::newRow("level") << Q150 << 0x0150 << 80 << 1 << true;
        // A level of 0 keeps the indicator hidden even though a report arrives. The row below does
        // the same with a good level on a keyboard without Bluetooth.
        QTest::newRow("state 1, level 0") << Q150 << 0x0150 << 0 << 1 << false;
        QTest::newRow("no Bluetooth") << Q140 << 0x0140 << 80 << 1 << false;
    }

    void battery()
    {
        QFETCH(QString, name);
        QFETCH(int, pid);
        QFETCH(int, level);
        QFETCH(int, state);
        QFETCH(bool, shown);
        const DevicePtr sim = keyboard(quint16(pid));
        plug(sim);
        open(name);
        auto *indicator = widget<Battery>("battery");
        QVERIFY(indicator->isHidden());
        // The status is placed in the simulated keyboard before the poll, so the value travels the
        // full way: request, report, manager signal, indicator.
        ProductStatus status;
        status.pid = pid;
        status.battery = level;
        status.charge = state;
        sim->modelAs<ProductModel>().status.set(status);
        QSignalSpy reports(manager(), &DKManager::batteryState);
        poll(manager(), reports);
        QCOMPARE(indicator->isVisible(), shown);
        if (shown && state == 1)
            QCOMPARE(part<QLabel>(indicator, "labState")->text(), QStringLiteral("%1%").arg(level));
    }

    // A report while another keyboard is shown is lost.
    void batteryOfAnotherKeyboard()
    {
        // A keyboard polls its status once its profile went out.
        QVERIFY(writeProfiles(Q150, {1}, 1));
        const DevicePtr q150 = keyboard(0x0150);
        plug(keyboard(0x0140));
        plug(q150);
        open(Q140);
        DKManager *other = nullptr;
        // The order of the managers is not relied on, so the one for Q150 is found by its device
        // name.
        for (DKManager *m : page->managers()) {
            if (m->device.name == Q150)
                other = m;
        }
        QVERIFY(other);
        ProductStatus status;
        status.pid = 0x0150;
        status.battery = 70;
        status.charge = 1;
        q150->modelAs<ProductModel>().status.set(status);
        QSignalSpy reports(other, &DKManager::batteryState);
        // The report arrives while Q140 is shown. The indicator is still hidden after the switch
        // to Q150, which shows that the page does not keep the level for later.
        poll(other, reports);
        page->setCurrentDevice(Q150);
        QVERIFY(widget<Battery>("battery")->isHidden());
        // Without this the spy would still hold the first signal and poll() would return without
        // asking again.
        reports.clear();
        poll(other, reports);
        QVERIFY(widget<Battery>("battery")->isVisible());
    }

    // ------------------------------------------------------------ switches on the keyboard

    void switchMadeOnTheKeyboard()
    {
        QVERIFY(writeProfiles(Q140, {1, 2, 3}, 1));
        plug(keyboard(0x0140));
        plug(keyboard(0x0150));
        open(Q140);
        auto *box = widget<QComboBox>("configBox");
        DKManager *current = manager();
        // With two keyboards plugged there are two managers, and this takes whichever is not
        // current.
        DKManager *other = page->managers().value(current == page->managers().first() ? 1 : 0);

        // Beyond the list: nothing at all, not even a reload.
        current->device.configs[0].name = QStringLiteral("Renamed");
        // The signal carries a position counted from 0. Three profiles give 0 to 2, so 3 is the
        // first value beyond the list.
        emit current->configSwitched(3);
        QCOMPARE(box->itemText(0), QStringLiteral("PROFILE1"));
        // Another keyboard's switch leaves this one alone.
        emit other->configSwitched(2);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->itemText(0), QStringLiteral("PROFILE1"));

        // Visible: reloaded and the entry selected.
        emit current->configSwitched(2);
        QCOMPARE(box->itemText(0), QStringLiteral("Renamed"));
        QCOMPARE(box->currentIndex(), 2);

        // Hidden: reloaded only.
        window->hide();
        current->device.configs[0].name = QStringLiteral("Again");
        // The new name shows that the list was reloaded. The box stands at 0, neither at the 1
        // just sent nor at the 2 from before, so the reported position was not selected.
        emit current->configSwitched(1);
        QCOMPARE(box->itemText(0), QStringLiteral("Again"));
        QCOMPARE(box->currentIndex(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
QUOR_TEST_MAIN(TestKeyboardProfiles)
#include "tst_keyboardprofiles.moc"
