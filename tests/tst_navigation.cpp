// Page navigation: the page buttons with no, one or several devices, the
// device chooser as devices come and go, the question about unsaved editor
// changes, the tab strip, the macro hand-over and the relays between the pages.

#include "quortest.h"

#include "cataloguetest.h"
#include "homerows.h"
#include "logcapture.h"
#include "mousepagetest.h"
#include "windowparts.h"

#include "widget/devicebutton.h"
#include "widget/popup/devicepopup.h"
#include "widget/item/deviceitem.h"
#include "widget/popup/tipdialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPointer>

namespace {

Device device(const QString &name, int type, const QString &pid, int model = 3)
{
    Device d;
    d.name = name;
    d.title = name.toUpper();
    d.type = type;
    d.pid = pid;
    d.model = model;
    d.opened = true;
    return d;
}

using Form = QuorTest::WindowParts;

const Device kb1 = device("kb1", DeviceType::Keyboard, "0101");
const Device kb2 = device("kb2", DeviceType::Keyboard, "0102");
const Device ms1 = device("ms1", DeviceType::Mouse, "0201");
const Device hs1 = device("hs1", DeviceType::Handset, "0301");

// ms1 on a simulated mouse, on the mouse page of a window whose start-up has
// run through; its canvas point starts away from the origin.
DMManager *simulatedMs1(MainWindow &window, const SimHid::DevicePtr &sim)
{
    QuorTest::finishStartUp(window);
    DMManager *m = QuorTest::showSimulatedMouse(*QuorTest::WindowParts(window).pageMouse, sim, ms1.name, 6);
    if (m)
        m->device.point = QPoint(7, 7);
    return m;
}

// What a relay did on the mouse page: the editor's mode row made current,
// the mouse's canvas point moved, its editor lighting switched on.
QStringList mouseEffects(const PageMouse *page, const DMManager *m)
{
    QStringList seen;
    const int row = page->findChild<QListView *>("listViewN")->currentIndex().row();
    if (row >= 0)
        seen << QStringLiteral("mode row %1").arg(row);
    if (m->device.point != QPoint(7, 7))
        seen << QStringLiteral("point %1 %2").arg(m->device.point.x()).arg(m->device.point.y());
    if (m->device.lumera != 0)
        seen << QStringLiteral("editor lighting");
    return seen;
}

// The devices the chooser offers, in its order, and the tile of one of them.
QStringList offered(const DevicePopUp *chooser)
{
    QStringList names;
    for (const DeviceItem *tile : chooser->findChildren<DeviceItem *>())
        names << tile->device.name;
    return names;
}

DeviceItem *tileOf(const DevicePopUp *chooser, const QString &name)
{
    for (DeviceItem *tile : chooser->findChildren<DeviceItem *>()) {
        if (tile->device.name == name)
            return tile;
    }
    return nullptr;
}

// Answers the editor's question, once it is asked, with the button of this name.
class Answerer : public QObject
{
public:
    Answerer(MainWindow &window, const QString &button)
    {
        QTimer::singleShot(0, this, [this, &window, button] {
            auto *dialog = window.findChild<TipDialog *>();
            if (!dialog)
                return;
            pageInFront = window.findChild<QStackedWidget *>("stackedWidget")->currentWidget()->objectName();
            dialog->findChild<QPushButton *>(button)->click();
        });
    }
    QString pageInFront;
};

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

private:
    QList<Device> &known(MainWindow &window) { return window.deviceList; }

    static bool shown(MainWindow &window)
    {
        // The start-up hands the window's own device list to the pages once; done
        // here, it cannot replace a list a test gives a page while that page
        // waits for a device.
        QuorTest::finishStartUp(window);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    QString pendingTarget(MainWindow &window) { return window.pendingTarget; }

private slots:
    void init()
    {
        QuorTest::freshManagerState();
        QuorTest::resetScaleAndLanguage();
        languageCode = QStringLiteral("en");
    }

    void cleanup() { QuorTest::endManagerTest(); }

    // None: nothing happens; one: its page opens with it; several: the
    // chooser opens below the button and the page only after a choice.
    void keyboardButton_data()
    {
        QTest::addColumn<QList<Device>>("keyboards");
        QTest::newRow("none") << QList<Device>{};
        QTest::newRow("one") << QList<Device>{kb1};
        QTest::newRow("two") << QList<Device>{kb1, kb2};
    }

    void keyboardButton()
    {
        QFETCH(QList<Device>, keyboards);
        MainWindow window;
        QVERIFY(shown(window));
        const Form form(window);
        form.pageKeyboard->setDeviceList(keyboards);

        form.btnKeyboard->click();
        auto *chooser = window.findChild<DevicePopUp *>();
        if (keyboards.isEmpty()) {
            QCOMPARE(form.stackedWidget->currentWidget(), form.pageHome);
            QVERIFY(form.btnHome->isChecked());
            QVERIFY(!form.btnKeyboard->isChecked());
            QVERIFY(!chooser);
            QVERIFY(form.pageKeyboard->currentDevice().isEmpty());
        } else if (keyboards.size() == 1) {
            QCOMPARE(form.stackedWidget->currentWidget(), form.pageKeyboard);
            QVERIFY(form.btnKeyboard->isChecked());
            QVERIFY(!form.btnHome->isChecked());
            QCOMPARE(form.pageKeyboard->currentDevice(), QStringLiteral("kb1"));
            QVERIFY(form.btnTabCustomize->isVisible() && form.btnTabLight->isVisible());
            QVERIFY(form.btnTabCustomize->isChecked());
            QVERIFY(form.btnTabDevice->isHidden());
            QVERIFY(!chooser);
        } else {
            QVERIFY(chooser);
            QVERIFY(chooser->isVisible());
            QCOMPARE(chooser->pos(), form.btnKeyboard->mapToGlobal(QPoint(0, form.btnKeyboard->height())));
            QCOMPARE(form.stackedWidget->currentWidget(), form.pageHome);
            QVERIFY(!form.btnKeyboard->isChecked() && form.btnHome->isChecked());

            const QList<DeviceItem *> tiles = chooser->findChildren<DeviceItem *>();
            QCOMPARE(tiles.size(), 2);
            QTest::mousePress(tiles.at(1), Qt::LeftButton);
            QCOMPARE(form.stackedWidget->currentWidget(), form.pageKeyboard);
            QCOMPARE(form.pageKeyboard->currentDevice(), QStringLiteral("kb2"));
            QVERIFY(form.btnKeyboard->isChecked());
            QuorTest::saveScreenshot(&window, QStringLiteral("mainwindow_keyboard"));
        }
    }

    // An open chooser offers what its page lists: a keyboard that leaves goes,
    // one that comes joins, and with none left it closes. A list of another
    // kind leaves it alone, a tile of a keyboard gone opens nothing, and a
    // second chooser takes the place of the first.
    void chooserFollowsItsPage()
    {
        MainWindow window;
        QVERIFY(shown(window));
        const Form form(window);
        const Device kb3 = device("kb3", DeviceType::Keyboard, "0103");
        const Device ms2 = device("ms2", DeviceType::Mouse, "0202");
        form.pageKeyboard->setDeviceList({kb1, kb2});
        form.btnKeyboard->click();
        QPointer<DevicePopUp> chooser = window.findChild<DevicePopUp *>();
        QVERIFY(chooser && chooser->isVisible());

        form.pageKeyboard->setDeviceList({kb1});
        QCOMPARE(offered(chooser), QStringList({"kb1"}));
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->width(), tileOf(chooser, "kb1")->itemWidth + 4);
        form.pageMouse->setDeviceList({ms1});
        QCOMPARE(offered(chooser), QStringList({"kb1"}));
        form.pageKeyboard->setDeviceList({kb1, kb2, kb3});
        QCOMPARE(offered(chooser), QStringList({"kb1", "kb2", "kb3"}));

        form.pageKeyboard->setDeviceList({kb1, kb2});
        emit chooser->deviceItemClicked(kb3);
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageHome);
        QVERIFY(form.btnHome->isChecked() && !form.btnKeyboard->isChecked());
        QVERIFY(form.pageKeyboard->currentDevice().isEmpty());

        form.pageKeyboard->setDeviceList({});
        QVERIFY(chooser->isHidden());
        QTRY_VERIFY(!chooser);

        form.pageKeyboard->setDeviceList({kb1, kb2});
        form.pageMouse->setDeviceList({ms1, ms2});
        form.btnKeyboard->click();
        chooser = window.findChild<DevicePopUp *>();
        form.btnMouse->click();
        QTRY_VERIFY(!chooser);
        const QList<DevicePopUp *> open = window.findChildren<DevicePopUp *>();
        QCOMPARE(open.size(), 1);
        QCOMPARE(offered(open.first()), QStringList({"ms1", "ms2"}));
        form.pageKeyboard->setDeviceList({kb1});
        QCOMPARE(offered(open.first()), QStringList({"ms1", "ms2"}));
    }

    // The whole window on simulated mice, one on its cable and one behind a
    // dongle: the cable mouse is pulled while the chooser is open, and
    // choosing it all the same (a tile pressed before the chooser followed,
    // or its home row) opens nothing. Plugged back, it is offered and opens.
    void chooserFollowsPluggedMice()
    {
        QVERIFY(QuorTest::installCatalogue());
        const auto removeCatalogue = qScopeGuard([] { QuorTest::removeCatalogue(); });
        const SimHid::DevicePtr m1 = SimHid::mouse(0x0201);
        SimHid::plug(m1);
        SimHid::plug(SimHid::pairedDongle(0x0D01, 0x0210));
        const std::unique_ptr<MainWindow> window = QuorTest::startWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const Form form(*window);
        QTRY_COMPARE(QuorTest::names(form.pageMouse->deviceList()), QStringList({"kestro-m1", "kestro-m10"}));

        form.btnMouse->click();
        QPointer<DevicePopUp> chooser = window->findChild<DevicePopUp *>();
        QVERIFY(chooser && chooser->isVisible());
        QCOMPARE(offered(chooser), QStringList({"kestro-m1", "kestro-m10"}));
        const Device pulled = tileOf(chooser, "kestro-m1")->device;
        const QString before = form.pageMouse->currentDevice();

        SimHid::unplug(m1);
        QuorTest::leave(*window, "0201");
        QCOMPARE(QuorTest::names(form.pageMouse->deviceList()), QStringList({"kestro-m10"}));
        QCOMPARE(offered(chooser), QStringList({"kestro-m10"}));
        QVERIFY(chooser->isVisible());
        emit chooser->deviceItemClicked(pulled);
        emit form.pageHome->itemClicked(pulled.pid);
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageHome);
        QCOMPARE(form.pageMouse->currentDevice(), before);
        QVERIFY(form.btnHome->isChecked() && !form.btnMouse->isChecked());

        SimHid::plug(m1);
        QuorTest::arrive(*window, "0201");
        QTRY_COMPARE(offered(chooser), QStringList({"kestro-m10", "kestro-m1"}));
        QTest::mousePress(tileOf(chooser, "kestro-m1"), Qt::LeftButton);
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageMouse);
        QCOMPARE(form.pageMouse->currentDevice(), QStringLiteral("kestro-m1"));
        QCOMPARE(form.pageMouse->findChild<QLabel *>("labDeviceName")->text(), QStringLiteral("KESTRO M1"));
        QVERIFY(form.btnMouse->isChecked());
        QTRY_VERIFY(!chooser);
    }

    // A page button with unsaved editor changes brings the editor to the
    // front and asks; only a discard goes on where the click was going.
    void unsavedEditorChanges_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("finish");
        QTest::addColumn<QString>("shown");

        QTest::newRow("keyboard, discard") << "btnKeyboard" << "btnNotOk" << "1" << "pageKeyboard";
        QTest::newRow("keyboard, save") << "btnKeyboard" << "btnOk" << "0" << "pageLumera";
        QTest::newRow("keyboard, cancel") << "btnKeyboard" << "btnCancel" << "2" << "pageLumera";
        QTest::newRow("headset, discard") << "btnHandset" << "btnNotOk" << "1" << "pageHandset";
        QTest::newRow("mouse, discard") << "btnMouse" << "btnNotOk" << "1" << "pageMouse";
        QTest::newRow("macro, discard") << "btnMacro" << "btnNotOk" << "1" << "pageMacro";
        QTest::newRow("home, discard") << "btnHome" << "btnNotOk" << "1" << "pageHome";
        QTest::newRow("home, save") << "btnHome" << "btnOk" << "0" << "pageLumera";
    }

    void unsavedEditorChanges()
    {
        QFETCH(QString, target);
        QFETCH(QString, answer);
        QFETCH(QString, finish);
        QFETCH(QString, shown);
        QuorTest::LogCapture log;
        MainWindow window;
        const Form form(window);
        form.pageKeyboard->setDeviceList({kb1});
        form.pageMouse->setDeviceList({ms1});
        form.pageHandset->setDeviceList({hs1});
        form.pageLumera->markEdited();

        Answerer answerer(window, answer);
        QMetaObject::invokeMethod(&window, qPrintable(QStringLiteral("on_%1_clicked").arg(target)));

        QCOMPARE(answerer.pageInFront, QStringLiteral("pageLumera"));
        QCOMPARE(log.count(QStringLiteral("PageLumera finishEdit ") + finish), 1);
        QCOMPARE(form.stackedWidget->currentWidget()->objectName(), shown);
        QCOMPARE(form.pageLumera->isEdited(), finish == "2");
        // The editor's own button never asks.
        form.pageLumera->markEdited();
        form.btnLumera->click();
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageLumera);
        QVERIFY(!window.findChild<TipDialog *>());
        QVERIFY(!pendingTarget(window).isEmpty());
    }

    // A keyboard of model 1 has no lighting: no LIGHTING tab, and its page
    // goes back to CUSTOMIZE. The tab buttons switch the shown page's tab.
    void tabStrip()
    {
        MainWindow window;
        QVERIFY(shown(window));
        const Form form(window);
        form.pageKeyboard->setDeviceList({kb1});
        form.btnKeyboard->click();
        form.btnTabLight->click();
        QCOMPARE(form.pageKeyboard->currentTab(), QStringLiteral("light"));
        QVERIFY(form.btnTabLight->isChecked() && !form.btnTabCustomize->isChecked());
        form.btnHome->click();
        form.btnKeyboard->click();
        QVERIFY(form.btnTabLight->isChecked());

        form.pageKeyboard->setDeviceList({device("unlit", DeviceType::Keyboard, "0110", 1)});
        form.btnKeyboard->click();
        QVERIFY(form.btnTabLight->isHidden());
        QVERIFY(form.btnTabCustomize->isChecked() && !form.btnTabLight->isChecked());
        QCOMPARE(form.pageKeyboard->currentTab(), QStringLiteral("zdy"));

        form.btnTabCustomize->click();   // already there
        QCOMPARE(form.pageKeyboard->currentTab(), QStringLiteral("zdy"));

        form.btnMacro->click();
        QVERIFY(form.btnTabMacro->isVisible() && form.btnTabCustomize->isHidden());
        form.btnLumera->click();
        QVERIFY(form.deviceLayout->isVisible() && form.btnTabMacro->isHidden());
        QVERIFY(form.btnHandset->isHidden());
    }

    // Edited macro numbers reach the keyboard and mouse pages at the next page
    // switch other than to the macro page; a saved macro file makes them send
    // their macros again at the next device page.
    void macroHandOver()
    {
        QFile::remove(dataPath + "/xml/quor_macro.xml");
        MainWindow window;
        const Form form(window);
        const SimHid::DevicePtr sim = SimHid::mouse(0x0261);
        DMManager *mouse = simulatedMs1(window, sim);
        QVERIFY(mouse);
        // A profile of the mouse calls macro 2 only.
        KeyAssignment call;
        call.type = FeatureMacro;
        call.value = QStringLiteral("2");
        DeviceConfig calling;
        calling.index = 9;
        calling.keySet.insert(2, call);
        mouse->device.configs << calling;
        form.pageKeyboard->setDeviceList({kb1});
        QuorTest::LogCapture log;
        form.btnMacro->click();
        auto *add = form.pageMacro->findChild<QPushButton *>("btnMacroAdd");
        add->click();   // macros 1 and 2, each saved
        add->click();
        QCOMPARE(QuorTest::reportsSince(*mouse, sim), QStringList());
        QCOMPARE(log.count(QStringLiteral("checkMacroIsBind true")), 0);
        form.btnLumera->click();
        // The edited numbers reached the manager: the macro it calls went out.
        const QStringList edited = QuorTest::reportsSince(*mouse, sim);
        QCOMPARE(log.count(QStringLiteral("checkMacroIsBind true")), 1);
        QVERIFY(form.pageMacro->takeEditedMacros().isEmpty());

        form.btnHandset->click();   // no headset, yet the macros go out
        const QStringList again = QuorTest::reportsSince(*mouse, sim);
        QCOMPARE(log.count(QStringLiteral("checkMacroIsBind true")), 1);   // sent without asking
        QVERIFY(!form.pageMacro->takeMacrosSaved());
        mouse->updateMacros();
        const QStringList direct = QuorTest::reportsSince(*mouse, sim);
        QVERIFY(!direct.isEmpty());
        QCOMPARE(edited, direct);
        QCOMPARE(again, direct);
    }

    // Each relay reaches exactly the pages it names, and the window's device
    // list follows the editor's and the pages' changes.
    void relays_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QStringList>("keyboard");
        QTest::addColumn<QStringList>("mouse");
        QTest::addColumn<QStringList>("handset");
        QTest::addColumn<QStringList>("lumera");
        QTest::addColumn<QStringList>("macro");

        const QStringList none;
        const QStringList index = {"setLumeraIndex 2"};
        // The mouse column holds what the mouse page shows of the call (see mouseEffects).
        const QStringList modeRow = {"mode row 2"};
        QTest::newRow("keyboard mode") << "pageKeyboard" << "lumeraIndexChanged" << QVariantList{2} << none
                                       << modeRow << index << index << none;
        QTest::newRow("mouse mode") << "pageMouse" << "lumeraIndexChanged" << QVariantList{2} << index << none
                                    << index << index << none;
        QTest::newRow("headset mode") << "pageHandset" << "lumeraIndexChanged" << QVariantList{2} << index
                                      << modeRow << none << index << none;
        QTest::newRow("keyboard macros") << "pageKeyboard" << "macroChanged" << QVariantList{} << none << none
                                         << none << none << QStringList{"refreshMacroList"};
        QTest::newRow("mouse macros") << "pageMouse" << "macroChanged" << QVariantList{} << none << none << none
                                      << none << QStringList{"refreshMacroList"};
        const QStringList point = {"setDevicePoint ms1 30 40"};
        QTest::newRow("canvas position") << "pageLumera" << "devicePoint_changed"
                                         << QVariantList{"ms1", QPoint(30, 40)} << point
                                         << QStringList{"point 30 40"} << point << none << none;
        // The mouse page is told too, but has no mouse of that name: nothing changes.
        const QStringList unknownPoint = {"setDevicePoint gone 1 2"};
        QTest::newRow("canvas position, unknown device")
            << "pageLumera" << "devicePoint_changed" << QVariantList{"gone", QPoint(1, 2)} << unknownPoint
            << none << unknownPoint << none << none;
        // The editor places the switched-in mouse and announces where.
        const QStringList placed = {"setDevicePoint ms1 0 0"};
        QTest::newRow("page switches editor lighting")
            << "pageMouse" << "lumeraPowerChanged" << QVariantList{"ms1", true} << placed
            << QStringList{"point 0 0"} << placed << QStringList{"setDeviceList 3"} << none;
        QTest::newRow("unknown device's editor lighting")
            << "pageHandset" << "lumeraPowerChanged" << QVariantList{"gone", true} << none << none << none
            << QStringList{"setDeviceList 3"} << none;
        QTest::newRow("edit in the editor") << "pageHandset" << "lumeraEdit" << QVariantList{} << none << none
                                            << none << none << none;
        QTest::newRow("keyboard opens the editor") << "pageKeyboard" << "lumeraEdit" << QVariantList{} << none
                                                   << none << none << none << none;
    }

    void relays()
    {
        QFETCH(QString, source);
        QFETCH(QString, signal);
        QFETCH(QVariantList, arguments);
        MainWindow window;
        const Form form(window);
        const SimHid::DevicePtr sim = SimHid::mouse(0x0261);
        DMManager *mouse = simulatedMs1(window, sim);
        QVERIFY(mouse);
        Lumera modes;
        modes.modes = {LumeraMode(), LumeraMode(), LumeraMode()};
        for (int i = 0; i < 3; ++i)
            modes.modes[i].index = i;
        form.pageMouse->setLumera(modes);
        known(window) = {kb1, ms1, hs1};
        QuorTest::LogCapture log;

        QGenericArgument args[2];
        for (int i = 0; i < arguments.size(); ++i)
            args[i] = QGenericArgument(arguments.at(i).typeName(), arguments.at(i).constData());
        QObject *sender = window.findChild<QObject *>(source);
        QVERIFY(QMetaObject::invokeMethod(sender, qPrintable(signal), args[0], args[1]));

        // The keyboard and headset pages pass these on to their managers;
        // that is proven against simulated devices in the pages' own tests.
        QTEST(mouseEffects(form.pageMouse, mouse), "mouse");
        QStringList editorCalls;
        for (const QString &line : log.messages()) {
            if (line.startsWith("PageLumera "))
                editorCalls << line.mid(11);
        }
        QTEST(editorCalls, "lumera");
        // A refreshed macro list is written out at once.
        QTEST(form.pageMacro->takeMacrosSaved() ? QStringList{"refreshMacroList"} : QStringList(), "macro");

        if (signal == "devicePoint_changed")
            QCOMPARE(known(window).at(1).point, arguments.at(0) == "ms1" ? QPoint(30, 40) : QPoint());
        if (signal == "lumeraPowerChanged") {
            QCOMPARE(form.pageLumera->deviceList.size(), 3);
            QCOMPARE(form.pageLumera->deviceList.at(1).lumera, arguments.at(0) == "ms1" ? 1 : 0);
            QCOMPARE(known(window).at(1).lumera, arguments.at(0) == "ms1" ? 1 : 0);
        }
        if (signal == "lumeraEdit")
            QCOMPARE(form.stackedWidget->currentWidget(), form.pageLumera);
    }

    // A page's changed record replaces the window's entry for the same product.
    void deviceChangedReplacesTheEntry()
    {
        MainWindow window;
        known(window) = {kb1, ms1};
        Device changed = ms1;
        changed.name = "renamed";   // the same product by its pid
        changed.index = 4;
        emit Form(window).pageMouse->deviceChanged(changed);
        QCOMPARE(known(window).at(1).name, QStringLiteral("renamed"));
        QCOMPARE(known(window).at(1).index, 4);
        emit Form(window).pageKeyboard->deviceChanged(device("other", DeviceType::Keyboard, "0999"));
        QCOMPARE(known(window).size(), 2);
    }

    // The editor's devices become check buttons in the tab strip; a button
    // tells the device's own page and the editor.
    void editorDeviceButtons()
    {
        MainWindow window;
        const Form form(window);
        const SimHid::DevicePtr sim = SimHid::mouse(0x0261);
        DMManager *mouse = simulatedMs1(window, sim);
        QVERIFY(mouse);
        known(window) = {kb1, ms1, hs1};
        Device wide = ms1;
        wide.model = 6;
        emit form.pageLumera->deviceList_changed({kb1, ms1, hs1});
        emit form.pageLumera->deviceList_changed({kb1, wide});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<DeviceButton *> buttons = form.deviceLayout->findChildren<DeviceButton *>();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(form.deviceLayout->layout()->count(), 2);
        QCOMPARE(buttons.at(0)->size(), QSize(182, 28));
        QCOMPARE(buttons.at(1)->size(), QSize(189, 28));

        QuorTest::LogCapture log;
        buttons.at(1)->findChild<QCheckBox *>()->click();
        // The mouse's manager hands its lighting to the editor, at the origin of its canvas.
        QCOMPARE(mouseEffects(form.pageMouse, mouse), (QStringList{"point 0 0", "editor lighting"}));
        QCOMPARE(log.count("PageLumera setDeviceList 3"), 1);
        QCOMPARE(known(window).at(1).lumera, 1);

        // A device the window does not know: no page is told (the mouse keeps
        // its own lighting), the editor still is.
        mouse->setLumeraPower(false);
        QMetaObject::invokeMethod(&window, "onDeviceButtonClicked", Q_ARG(QString, "gone"), Q_ARG(bool, true));
        QCOMPARE(mouse->device.lumera, 0);
        QCOMPARE(log.count("PageLumera setDeviceList 3"), 2);
    }

    // The badge follows the count; the last keyboard gone sends the window
    // home, a new one while its page is shown becomes the page's current device.
    void deviceCount()
    {
        MainWindow window;
        QVERIFY(shown(window));
        const Form form(window);
        form.pageKeyboard->setDeviceList({kb1});
        form.btnKeyboard->click();
        form.pageKeyboard->setDeviceList({kb2, kb1});
        QCOMPARE(form.btnKeyboard->count(), 2);
        QCOMPARE(form.pageKeyboard->currentDevice(), QStringLiteral("kb2"));
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageKeyboard);

        form.pageKeyboard->setDeviceList({});
        QCOMPARE(form.btnKeyboard->count(), 0);
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageHome);
        QVERIFY(form.btnHome->isChecked());

        form.pageMouse->setDeviceList({ms1});
        form.btnMouse->click();
        form.pageMouse->setDeviceList({});
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageHome);
    }

    // A click on a home-page row opens the device's page; of two devices
    // sharing the pid in one page's list, the first.
    void homeRowOpensTheDevice()
    {
        MainWindow window;
        window.startupTimer->stop();   // its device list would replace the rows below
        QVERIFY(shown(window));
        const Form form(window);
        Device twin = kb2;
        twin.pid = kb1.pid;
        form.pageKeyboard->setDeviceList({kb1, twin});
        form.pageMouse->setDeviceList({ms1});
        form.pageHome->setDeviceList({kb1, ms1});
        QCOMPARE(QuorTest::homeRows(form.pageHome), QStringList({"ms1 on", "kb1 on"}));
        auto *rows = form.pageHome->findChild<QListView *>("listView");
        const auto clickRow = [rows](int row) {
            const QRect cell = rows->visualRect(rows->model()->index(row, 0));
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cell.center());
        };
        clickRow(1);
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageKeyboard);
        QCOMPARE(form.pageKeyboard->currentDevice(), QStringLiteral("kb1"));
        form.btnHome->click();
        clickRow(0);
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageMouse);
        QVERIFY(form.btnMouse->isChecked() && !form.btnKeyboard->isChecked());
        emit form.pageHome->itemClicked("FFFF");
        QCOMPARE(form.stackedWidget->currentWidget(), form.pageMouse);
    }
};

QUOR_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
