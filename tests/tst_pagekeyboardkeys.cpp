// Key assignment and key capture on the keyboard page, with real managers on
// simulated keyboards: which keys may be remapped, the hover box, Save and
// Cancel per function row, the two layers, captured keys and combinations
// (from the picker and, through the window, from the physical keyboard), the
// capture's life with real focus changes, the program chooser and the
// keyboard-settings label.

#include "quortest.h"
#include "settingstest.h"

#include "cataloguetest.h"
#include "messageanswer.h"
#include "simmanager.h"
#include "simtest.h"
#include "widgettest.h"
#include "windowparts.h"
#include "xmltree.h"

#include "core/global.h"
#include "core/languagesettings.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "manager/devicelayout.h"
#include "manager/dkmanager.h"
#include "page/keyboard/keybuttonpopup.h"
#include "page/keyboard/pagekeyboard.h"
#include "platform/controlpanel.h"
#include "platform/inputhooks.h"
#include "widget/item/featureitem.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"
#include "widget/popup/filedialog.h"
#include "widget/popup/mmessagebox.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/virtualbutton.h"
#include "widget/virtualkeyboard.h"

#include "simhid.h"
#include "simmodels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTimer>
#include <QPointer>

#include <functional>

using namespace SimHid;
using QuorTest::part;

namespace {

// One key of the test layout. The codes are keys of keyTable, and a fnCode of 0 means that the key
// has no function with Fn held, which the hover box shows as NONE.
struct LayoutKey
{
    // Equal to the entry's position in Layout. hoverBox relies on that when it reads Layout[key],
    // so new keys go at the end.
    int index;
    int vkCode;
    int fnCode;
    int editable;   // -1: the layout says nothing
};

// A small layout: ordinary keys, the Fn key, keys whose Fn function is a
// media key, an on-board key or nothing, and the three `editable` marks.
const LayoutKey Layout[] = {
    {0, 65, 66, -1},    // A, Fn: B
    {1, 66, 400, -1},   // B, Fn: Prev Track
    {2, 500, 0, -1},    // Fn
    {3, 67, 501, -1},   // C, Fn: MR
    {4, 68, 0, 0},      // D
    {5, 69, 0, 1},      // E
    {6, 70, 0, 2},      // F
    {7, 162, 0, -1},    // Left Ctrl
};

// Key n starts at x 10 + 42n: the last one, 7, runs from 304 to 344 and down to y 50, inside the
// 400 by 60 picture showKeyboard sets. The editable attribute is left out altogether for -1,
// because a missing mark is a case of its own and differs from 0.
bool writeLayout(const Device &d)
{
    QString children;
    for (const LayoutKey &k : Layout) {
        children += QStringLiteral("<key index='%1' vkCode='%2' fnCode='%3' x='%4' y='10' width='40' height='40'%5/>")
                        .arg(k.index)
                        .arg(k.vkCode)
                        .arg(k.fnCode)
                        .arg(10 + k.index * 42)
                        .arg(k.editable >= 0 ? QStringLiteral(" editable='%1'").arg(k.editable) : QString());
    }
    return QuorTest::writeBase64File(DeviceLayout::filePath(d), QStringLiteral("<layout>%1</layout>").arg(children));
}

// The number, not the position in the list, is what an assignment refers to: "1 9" means the macro
// numbered 9, which stands second in macroList.
Macro macro(int number, const QString &name)
{
    Macro m;
    m.index = number;
    m.name = name;
    return m;
}

// The table's value() gives a default-made Key for a code it doesn't hold, so a wrong code fails
// later as a wrong text and not here.
Key key(int vkCode)
{
    return keyTable.value(vkCode);
}

// The page's parts the tests use.
struct Parts
{
    // Looks the parts up once by object name and keeps plain pointers into the page. They are good
    // only while that page lives, so each test takes its Parts from showKeyboard and does not keep
    // them for another row. The key buttons are left out on purpose; button() finds them anew.
    explicit Parts(PageKeyboard *page)
        : page(page)
        , picture(part<DeviceKeyboard>(page, "device"))
        , list(part<QListView>(page, "listViewZdy"))
        , editKey(part<QLineEdit>(page, "editKey"))
        , save(part<QPushButton>(page, "btnKeySave"))
        , cancel(part<QPushButton>(page, "btnKeyCancel"))
        , layerMain(part<QPushButton>(page, "btnKeyDefault"))
        , layerFn(part<QPushButton>(page, "btnKeyFn"))
        , panel(part<QWidget>(page, "leftLayout1"))
        , picker(page->findChild<VirtualKeyboard *>())
    {
    }

    // Searches the buttons the picture has at the moment of the call, so it stays right after the
    // keyboard has been reloaded. An unknown index is a mistake in the test itself: qFatal ends
    // the program, and the return after it is not reached.
    KeyButton *button(int index) const
    {
        for (KeyButton *b : picture->buttons()) {
            if (b->keyBtn().index == index)
                return b;
        }
        qFatal("no key %d", index);
        return nullptr;
    }

    // A click on the key in the picture, as the user makes it.
    void clickKey(int index) const { button(index)->click(); }

    // Item views take mouse events on their viewport, so the click goes there, to the middle of
    // the row's rectangle. A real click runs the whole path through the view, which setting the
    // current index would skip.
    void clickRow(int row) const
    {
        const QModelIndex index = list->model()->index(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    int currentRow() const { return list->currentIndex().row(); }

    // A row counts as shown when its widget is not hidden and its item still has height. Both are
    // needed: a hidden widget whose item kept its height would leave an empty gap in the list. The
    // cast holds only while the list uses a QStandardItemModel.
    bool rowShown(int row) const
    {
        const QModelIndex index = list->model()->index(row, 0);
        return !list->indexWidget(index)->isHidden()
               && static_cast<QStandardItemModel *>(list->model())->item(row)->sizeHint().height() > 0;
    }

    KeyButtonPopUp *hoverBox() const { return page->findChild<KeyButtonPopUp *>(); }
    QString hoverText(const char *label) const { return part<QLabel>(hoverBox(), label)->text(); }

    // Emits the picture's own signal instead of moving the mouse, so the tests don't depend on
    // where the pointer stands. The page gets the same two things, the button's place and its key.
    void hover(int index) const
    {
        const KeyButton *b = button(index);
        emit picture->itemHoverEnter(b->pos(), b->keyBtn());
    }

    PageKeyboard *page;
    DeviceKeyboard *picture;
    QListView *list;
    QLineEdit *editKey;
    QPushButton *save;
    QPushButton *cancel;
    QPushButton *layerMain;
    QPushButton *layerFn;
    QWidget *panel;
    VirtualKeyboard *picker;
};

// Puts itself in as the control panel when made and takes itself out when destroyed. As a local of
// one test it therefore covers just that test, even when a check returns early.
class FakeControlPanel : public ControlPanel
{
public:
    FakeControlPanel() { ControlPanel::setInstance(this); }
    ~FakeControlPanel() override { ControlPanel::setInstance(nullptr); }
    // The call is counted before the answer, so a refused opening counts as well.
    bool openKeyboardSettings() override
    {
        ++keyboard;
        return installed;
    }
    bool openMouseSettings() override
    {
        ++mouse;
        return installed;
    }
    // False plays a desktop on which no settings program could be started.
    bool installed = true;
    int keyboard = 0;
    int mouse = 0;
};

// The settings file's assignments of the current profile's layer, as
// "keyIndex type value mode repeat key keyCode".
QStringList storedAssignments(const QString &deviceName, const QString &layer = QStringLiteral("keySet"))
{
    // Reads the file and not the manager, so that a test can tell a saved assignment from one that
    // was only changed in memory.
    const XmlTree::Node root = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(deviceName));
    QStringList items;
    // A std::function, since the lambda calls itself to go down the tree and so needs a name it
    // can capture.
    std::function<void(const XmlTree::Node &)> walk = [&](const XmlTree::Node &node) {
        // Leaves out every profile but the one with index 1, together with all that is below it;
        // otherwise the two profiles of the fixture would be mixed in one list.
        if (node.tag == QLatin1String("config") && node.attributes.value("index") != QLatin1String("1"))
            return;
        if (node.tag == layer) {
            for (const XmlTree::Node &item : node.children) {
                const auto &a = item.attributes;
                // For key A switched off the line reads "0 8 0 0 0 A 65": key index 0, type 8,
                // value, mode and repeat 0, then the name and code of the key.
                items << QStringList{a.value("keyIndex"), a.value("type"),   a.value("value"), a.value("mode"),
                                     a.value("repeat"),   a.value("key"), a.value("keyCode")}
                             .join(' ');
            }
            return;
        }
        for (const XmlTree::Node &child : node.children)
            walk(child);
    };
    walk(root);
    return items;
}

// Rows of the function list.
enum : int { RowMacro = 1, RowRemap = 2, RowCombination = 3, RowText = 6, RowLaunch = 7, RowDisableRow = 8, RowFnKey = 10 };

// The picker numbers its keys in its own way: index 64 is A, whose code is 65, and index 111 is
// Space, whose code is 32. Don't mix these with the indexes of the picture.
VirtualButton *pickerButton(const VirtualKeyboard *picker, int index)
{
    for (VirtualButton *b : picker->buttons()) {
        if (b->keyBtn().index == index)
            return b;
    }
    qFatal("no picker key %d", index);
    return nullptr;
}

// The text a stored combination should show when it is loaded: modifiers by their value, other
// keys by their name, joined with " + ". "162,65" gives "Ctrl + A", "160,32" gives "Shift +
// Spacebar".
QString combinationTextOf(const QString &codes)
{
    QStringList parts;
    for (const QString &c : codes.split(',')) {
        const Key k = keyTable.value(c.toInt());
        parts << (VirtualKeyboard::isModifier(k.vkCode) ? k.value : k.name);
    }
    return parts.join(QStringLiteral(" + "));
}

} // namespace

class TestPageKeyboardKeys : public QObject
{
    Q_OBJECT

    QObject busOwner;
    // Declared before the page, so that the page and its manager are also destroyed first if it
    // comes to the destructor.
    DevicePtr sim;
    std::unique_ptr<PageKeyboard> page;

    // A keyboard of that model with the small layout shown on a page on the
    // customize tab; `hasFn` replaces what the catalogue would say.
    // The rows of one table share the page of their first row: building a
    // page with its manager is what takes the time. A shared page comes back
    // with no assignments, the main layer, no key chosen, the customize tab.
    QString pageFunction;

    // Gives a page in a known state, either the one of the row before or a new one. Tests may
    // change assignments, layer and chosen key freely, as these are put back here; a test that
    // changes the scale or empties the device list asks for a fresh page instead.
    Parts showKeyboard(int model = 3, bool hasFn = true, bool fresh = false)
    {
        // The page is shared only inside one test function and for one model. hasFn is no reason
        // for a new page, since it can be changed on the manager's device below.
        if (!fresh && page && pageFunction == QLatin1String(QTest::currentTestFunction()) && manager()->device.model == model) {
            DKManager *m = manager();
            // Clears both layers of all profiles, because an earlier row may have left entries in
            // any of them.
            for (DeviceConfig &c : m->device.configs) {
                c.keySet.clear();
                c.fnSet.clear();
            }
            m->device.hasFn = hasFn;
            const Parts p(page.get());
            p.layerMain->setChecked(true);
            p.picture->uncheckAll();
            p.panel->hide();
            // Comes after the clearing and the change of hasFn: choosing the device again is what
            // makes the page show them.
            page->setCurrentDevice(m->device.name);
            page->setCurrentTab(QStringLiteral("zdy"));
            return p;
        }
        // The old page has to be gone before the manager state is reset under it.
        tearDownPage();
        QuorTest::freshManagerState();
        pageFunction = QLatin1String(QTest::currentTestFunction());
        sim = keyboard(0x0140);
        Device d = QuorTest::pluggedDevice(sim, DeviceType::Keyboard, model);
        d.title = d.pid;
        // Large enough for the layout written below, whose last key ends at 344 and whose keys end
        // at y 50.
        d.width = 400;
        d.height = 60;
        d.hasFn = hasFn;
        // QVERIFY returns without a value and so can't be used in a function that returns Parts;
        // without the fixture no later check would mean anything. The files are written before the
        // page reads them.
        if (!writeLayout(d) || !SettingsTest::writeTwoProfiles(d))
            qFatal("fixture not written");
        QList<Device> devices{d};
        page = std::make_unique<PageKeyboard>();
        // The design size of the page, at which pageZoom() is 1 for a scale factor of 1.
        page->resize(1280, 564);
        page->show();
        // Focus events reach the widgets of the active window only, and the capture of keys
        // depends on them.
        QApplication::setActiveWindow(page.get());
        page->setDeviceList(devices);
        page->setCurrentDevice(d.name);
        page->setCurrentTab(QStringLiteral("zdy"));
        return Parts(page.get());
    }

    // May be called at any time and more than once: without a page it does nothing, so
    // endManagerTest runs once for each page built.
    void tearDownPage()
    {
        if (!page)
            return;
        // Set while the managers can still be reached; after the reset the page no longer gives
        // them out.
        for (DKManager *m : page->managers())
            m->releaseDrainMs = 0;
        // The page goes before the simulated keyboard, because its manager still holds the device
        // while it is being shut down.
        page.reset();
        sim.reset();
        pageFunction.clear();
        QuorTest::endManagerTest();
    }

    // The fixture has a single keyboard, so the first manager is the one. Not to be called once
    // the page has been given an empty list: first() needs an element.
    DKManager *manager() const { return page->managers().first(); }

    QWidget *window() const { return page.get(); }

    // The picture's zoom for the page's size.
    float pageZoom() const
    {
        // The smaller of the two ratios, so that the picture fits both ways. With a factor of 1.5
        // a page of 1920 by 846 has zoom 1 again, since both sides are divided by the scaled
        // design size.
        return qMin(page->width() / (1280 * scaleFactor), page->height() / (564 * scaleFactor));
    }

    // The raw bytes, so that a comparison before and after notices any change in the file, not
    // just one in the assignments. A file that can't be opened gives an empty array.
    QByteArray settingsBytes() const
    {
        QFile file(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(manager()->device.name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The option widgets shown, with what they hold: "editKey:<text>[:disabled]",
    // "cBoxMacro:<row>", the checked radio of a shown group, "editCount:<n>",
    // "textEdit:<text>", "btnTool", "cBoxConfig:<row>".
    QString shownOptions() const
    {
        // The order of the words is the order of the checks here, not that of the widgets on the
        // page, so the expected strings have to follow it. isHidden asks each widget for its own
        // state, whatever its parents do.
        QStringList shown;
        auto *edit = part<QLineEdit>(page.get(), "editKey");
        if (!edit->isHidden())
            shown << QStringLiteral("editKey:") + edit->text() + (edit->isEnabled() ? QString() : QStringLiteral(":disabled"));
        if (!part<QWidget>(page.get(), "btnTool")->isHidden())
            shown << QStringLiteral("btnTool");
        if (!part<QWidget>(page.get(), "cBoxMacro")->isHidden())
            shown << QStringLiteral("cBoxMacro:%1").arg(part<QComboBox>(page.get(), "cBoxMacro")->currentIndex());
        // Each container with the start of the names of its radio buttons. The numbers in the
        // names count from 1 while the stored values count from 0: media 6 shows as radioMedia7.
        const QList<std::pair<const char *, QString>> groups = {
            {"itemRadioLayout1", "radioMacro"}, {"itemRadioLayout2", "radioMedia"}, {"itemRadioLayout3", "radioMouse"}};
        for (const auto &[container, stem] : groups) {
            if (part<QWidget>(page.get(), container)->isHidden())
                continue;
            for (QRadioButton *r : part<QWidget>(page.get(), container)->findChildren<QRadioButton *>()) {
                if (r->isChecked() && r->objectName().startsWith(stem))
                    shown << r->objectName();
            }
            // The repeat count belongs to macros, so it is reported together with that group and
            // not with the media or mouse group.
            if (stem == QLatin1String("radioMacro"))
                shown << QStringLiteral("editCount:") + part<QLineEdit>(page.get(), "editCount")->text();
        }
        if (!part<QWidget>(page.get(), "textEdit")->isHidden())
            shown << QStringLiteral("textEdit:") + part<QTextEdit>(page.get(), "textEdit")->toPlainText();
        if (!part<QWidget>(page.get(), "cBoxConfig")->isHidden())
            shown << QStringLiteral("cBoxConfig:%1").arg(part<QComboBox>(page.get(), "cBoxConfig")->currentIndex());
        return shown.join(' ');
    }

private slots:
    // Runs once for all tests. The English language file fixes the texts the hover box tests
    // compare, and the static reader timeout applies to each manager built later.
    void initTestCase()
    {
        QuorBroadcast::create(&busOwner);
        KeyDeviceManager::readerTimeoutMs = 50;
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_en.ini"));
        // Lets a Device travel through queued signals and be recorded by QSignalSpy.
        qRegisterMetaType<Device>();
    }

    void init()
    {
        // hoverBoxPlace changes the factor, which is global, so it is put back before every row.
        scaleFactor = 1.0f;
        // Also restored for every row, as saveRefusals empties the list. Burst stands in row 0 and
        // Combo in row 1, which is why macro 9 appears as "cBoxMacro:1".
        macroList = {macro(5, QStringLiteral("Burst")), macro(9, QStringLiteral("Combo"))};
    }

    void cleanup()
    {
        // programChooser installs a lambda that refers to its local variables; those are gone by
        // now, so it must not be called any more.
        FileDialog::answer = nullptr;
        // A failed row leaves its page to no other.
        if (QTest::currentTestFailed())
            tearDownPage();
    }

    // The last page used is still standing for a row that won't come, so it is taken down here.
    void cleanupTestCase() { tearDownPage(); }

    // ---- which keys may be remapped

    void remappable_data()
    {
        // The first three columns set the scene, the last two say what must follow: whether a
        // click opens the panel for the key, and whether the function list offers Fn Key.
        QTest::addColumn<bool>("hasFn");
        QTest::addColumn<bool>("fnLayer");
        QTest::addColumn<bool>("aIsFnKey");   // A's main-layer function is Fn Key
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("remappable");
        QTest::addColumn<bool>("fnRowShown");

        // Without an Fn layer the Fn Key row is hidden for every key, and the Fn key itself can't
        // be remapped in any of the rows.
        QTest::newRow("no Fn layer: A") << false << false << false << 0 << true << false;
        QTest::newRow("no Fn layer: the Fn key") << false << false << false << 2 << false << false;
        QTest::newRow("no Fn layer: C, whose Fn function is MR") << false << false << false << 3 << true << false;
        QTest::newRow("main layer: A") << true << false << false << 0 << true << true;
        QTest::newRow("main layer: the Fn key") << true << false << false << 2 << false << true;
        QTest::newRow("main layer: C") << true << false << false << 3 << true << true;
        QTest::newRow("main layer: A as Fn Key") << true << false << true << 0 << true << true;
        QTest::newRow("Fn layer: A") << true << true << false << 0 << true << false;
        QTest::newRow("Fn layer: the Fn key") << true << true << false << 2 << false << false;
        // The same key C is free in the main layer. Its Fn function with code 501 blocks it in the
        // Fn layer only, whereas the media key of B, code 400, blocks nothing.
        QTest::newRow("Fn layer: C, Fn code 501") << true << true << false << 3 << false << false;
        // With Fn Key as its main function A is the key held to reach the Fn layer, so it can't
        // have a function there; in the main layer it can still be changed back.
        QTest::newRow("Fn layer: A as Fn Key") << true << true << true << 0 << false << false;
        QTest::newRow("Fn layer: B, a media key") << true << true << false << 1 << true << false;
    }

    void remappable()
    {
        QFETCH(bool, hasFn);
        QFETCH(bool, fnLayer);
        QFETCH(bool, aIsFnKey);
        QFETCH(int, key);
        QFETCH(bool, remappable);
        const Parts p = showKeyboard(3, hasFn);
        if (aIsFnKey) {
            // Put straight into the current profile, before the layer is switched, so the switch
            // and the clicks already find it.
            KeyAssignment fn;
            fn.keyIndex = 0;
            fn.type = FeatureFn;
            fn.value = QStringLiteral("500");
            manager()->currentConfig.keySet.insert(0, fn);
        }
        if (fnLayer)
            p.layerFn->click();

        p.clickKey(4);   // D, always remappable: the panel opens
        QVERIFY(p.panel->isVisible());
        // The panel is open from the click on D, so a panel that is closed now was closed by this
        // refused click. Without the first click it would merely have stayed shut.
        p.clickKey(key);
        QCOMPARE(p.panel->isVisible(), remappable);
        QCOMPARE(p.button(key)->isChecked(), remappable);
        if (remappable)
            QCOMPARE(manager()->selectedKey.index, key);
        QVERIFY(part<QWidget>(page.get(), "leftLayout2")->isHidden());
        QVERIFY(part<QWidget>(page.get(), "leftLayout3")->isHidden());
        QTEST(p.rowShown(RowFnKey), "fnRowShown");
        // The row before Fn Key stays shown in all cases, which proves that hiding the one row
        // doesn't take its neighbour along.
        QCOMPARE(p.rowShown(RowFnKey - 1), true);
    }

    // ---- the hover box

    void hoverBox_data()
    {
        QTest::addColumn<bool>("hasFn");
        QTest::addColumn<bool>("fnLayer");
        QTest::addColumn<QString>("mainSet");   // "type value" of key A's main assignment
        QTest::addColumn<QString>("fnSet");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("note");

        QTest::newRow("main, nothing assigned") << true << false << "" << "" << 0 << "A" << "Default" << "A" << false;
        // An assigned media function shows as "PREV TRACK", while the same function as a key's
        // default shows as "Prev Track" further down: the two texts come from different places.
        QTest::newRow("main, media 2") << true << false << "4 2" << "" << 0 << "A" << "Multimedia" << "PREV TRACK" << false;
        QTest::newRow("main, mouse 3") << true << false << "5 3" << "" << 0 << "A" << "Mouse Function" << "SCROLL UP" << false;
        QTest::newRow("main, Ctrl + A") << true << false << "3 162,65" << "" << 0 << "A" << "Key Combination" << "Ctrl + A" << false;
        QTest::newRow("main, macro 9") << true << false << "1 9" << "" << 0 << "A" << "Macro" << "Combo" << false;
        // No macro has number 7, so the title still says Macro but the text falls back to the
        // key's own name.
        QTest::newRow("main, unknown macro") << true << false << "1 7" << "" << 0 << "A" << "Macro" << "A" << false;
        QTest::newRow("main, profile 2") << true << false << "9 2" << "" << 0 << "A" << "Switching Profile" << "P2" << false;
        QTest::newRow("main, disabled") << true << false << "8 0" << "" << 0 << "A" << "Disable" << "Disable" << false;
        QTest::newRow("main, Fn Key") << true << false << "10 500" << "" << 0 << "A" << "Fn Key" << "Fn" << false;
        // The default in the Fn layer comes from the layout's fnCode: A has 66, which is B. Left
        // Ctrl has 0 and shows NONE.
        QTest::newRow("Fn, nothing: Fn default") << true << true << "" << "" << 0 << "Fn+A" << "Default" << "B" << false;
        QTest::newRow("Fn, media default") << true << true << "" << "" << 1 << "Fn+B" << "Default" << "Prev Track" << false;
        QTest::newRow("Fn, no Fn function") << true << true << "" << "" << 7 << "Fn+Left Ctrl" << "Default" << "NONE" << false;
        // A's main function Fn Key wins over its entry in the Fn layer. In the next row the main
        // entry is an ordinary remap to 68, and the Fn layer's own 67, C, is shown.
        QTest::newRow("Fn, A is Fn Key") << true << true << "10 500" << "2 67" << 0 << "Fn+A" << "Fn Key" << "Fn" << false;
        QTest::newRow("Fn, remapped to C") << true << true << "2 68" << "2 67" << 0 << "Fn+A" << "Remap Key" << "C" << false;
        // Without an Fn layer the entry in fnSet is ignored, even though it is there.
        QTest::newRow("no Fn layer, remapped") << false << false << "2 67" << "6 ignored" << 0 << "A" << "Remap Key" << "C" << false;
        QTest::newRow("the Fn key") << true << false << "" << "" << 2 << "Fn" << "Default" << "Fn" << false;
        // The six rows from here give the rule for the note: mark 0 shows it in both layers, mark
        // 1 in the main layer, mark 2 in the Fn layer.
        QTest::newRow("editable 0, main") << true << false << "" << "" << 4 << "D" << "Default" << "D" << true;
        QTest::newRow("editable 0, Fn") << true << true << "" << "" << 4 << "Fn+D" << "Default" << "NONE" << true;
        QTest::newRow("editable 1, main") << true << false << "" << "" << 5 << "E" << "Default" << "E" << true;
        QTest::newRow("editable 1, Fn") << true << true << "" << "" << 5 << "Fn+E" << "Default" << "NONE" << false;
        QTest::newRow("editable 2, main") << true << false << "" << "" << 6 << "F" << "Default" << "F" << false;
        QTest::newRow("editable 2, Fn") << true << true << "" << "" << 6 << "Fn+F" << "Default" << "NONE" << true;
    }

    void hoverBox()
    {
        QFETCH(bool, hasFn);
        QFETCH(bool, fnLayer);
        QFETCH(QString, mainSet);
        QFETCH(QString, fnSet);
        QFETCH(int, key);
        const Parts p = showKeyboard(3, hasFn);
        // Takes the first word as the type and all the rest as the value, so a value may contain
        // spaces. It writes to key 0 even when the row hovers over another key.
        auto assign = [](QMap<int, KeyAssignment> &set, const QString &entry) {
            if (entry.isEmpty())
                return;
            KeyAssignment a;
            a.keyIndex = 0;
            a.type = entry.section(' ', 0, 0).toInt();
            a.value = entry.section(' ', 1);
            set.insert(0, a);
        };
        assign(manager()->currentConfig.keySet, mainSet);
        assign(manager()->currentConfig.fnSet, fnSet);
        if (fnLayer)
            p.layerFn->click();

        p.hover(key);
        KeyButtonPopUp *box = p.hoverBox();
        QVERIFY(box->isVisible());
        QTEST(p.hoverText("label1"), "name");
        QTEST(p.hoverText("label2"), "title");
        QTEST(p.hoverText("label3"), "text");
        QTEST(!part<QWidget>(box, "hLayout4")->isHidden(), "note");
        const int editable = Layout[key].editable;
        // The box is higher when the layout marks the key at all, not when the note is shown: E
        // with mark 1 has no note in the Fn layer but still gets 90. The scale factor is 1 here,
        // so just the page's zoom enters the width.
        QCOMPARE(box->size(), QSize(int(180 * pageZoom()), editable >= 0 ? 90 : 81));

        emit p.picture->itemHoverLeave();
        QVERIFY(box->isHidden());
    }

    // Placed over the key, its bottom 3 design pixels above the key's top;
    // nothing on the lighting tab or for a key without code.
    void hoverBoxPlace_data() { QuorTest::addFactorRows(); }

    void hoverBoxPlace()
    {
        QFETCH(float, factor);
        // Set before the page is built, as the parts are scaled while it is made. That is also why
        // a fresh page is asked for: a shared one would still have the sizes of another factor.
        scaleFactor = factor;
        const Parts p = showKeyboard(3, true, true);
        page->resize(int(1280 * factor), int(564 * factor));
        // The layouts take the new size when their events are handled; the places read below would
        // be the old ones otherwise.
        QCoreApplication::processEvents();
        p.clickKey(0);   // the panel opens left of the picture
        // Long enough that it can't fit in the box, so that the shortening with an ellipsis is put
        // to the test.
        const QString longPath = QStringLiteral("/opt/some/rather/long/folder/of/programs/launcher-binary.AppImage");
        KeyAssignment launch;
        launch.keyIndex = 1;
        launch.type = FeatureLaunch;
        launch.value = longPath;
        manager()->currentConfig.keySet.insert(1, launch);
        p.hover(1);

        KeyButtonPopUp *box = p.hoverBox();
        const KeyButton *b = p.button(1);
        // Turned into the page's coordinates, which are the ones the box's own place is compared
        // in.
        const QPoint keyTop = b->mapTo(page.get(), QPoint(0, 0));
        // The width is cut to a whole number twice, first after the zoom and then after the
        // factor, and the expected size has to do the same. With zoom 1 and factor 1.5 it is 270
        // by 121, since 121.5 is cut off.
        QCOMPARE(box->size(), QSize(int(int(180 * pageZoom()) * factor), int(81 * factor)));
        // One pixel of tolerance, because halving odd widths as integers loses up to half a pixel
        // on each side.
        QVERIFY(qAbs(box->x() + box->width() / 2 - (keyTop.x() + b->width() / 2)) <= 1);
        QVERIFY(qAbs(box->y() + box->height() + int(3 * factor) - keyTop.y()) <= 1);
        const QLabel *text = part<QLabel>(box, "label3");
        QVERIFY(text->text().endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(text->font()).horizontalAdvance(text->text()) <= int(160 * factor));
        QCOMPARE(text->font().pixelSize(), int(13 * factor));
        // Knows two cases, factor 1 and one at which 4 pixels become 6, such as 1.5. A further
        // factor would need its own radius here.
        const QString radius = factor == 1.0f ? QStringLiteral("4") : QStringLiteral("6");
        QVERIFY(part<QWidget>(box, "layout")->styleSheet().contains(QStringLiteral("border-radius:%1px").arg(radius)));
        QVERIFY(QFileInfo::exists(QuorTest::saveScreenshot(page.get(), QStringLiteral("keypanel-%1").arg(factor))));
        emit p.picture->itemHoverLeave();

        page->setCurrentTab(QStringLiteral("light"));
        // The box was closed by the leave signal before, so it has to stay closed now: on the
        // lighting tab hovering opens nothing.
        p.hover(0);
        QVERIFY(box->isHidden());
    }

    // ---- the panel

    // A chosen key shows its stored function in its row; the buttons wait
    // for a change.
    void panelShowsTheStoredFunction_data()
    {
        QTest::addColumn<QString>("stored");   // "type value mode repeat"
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");

        QTest::newRow("nothing") << "" << 0 << "editKey:A:disabled";
        QTest::newRow("default entry") << "0 0 0 0" << 0 << "editKey:A:disabled";
        // The radio buttons count from 1, so mode 1 is radioMacro2; the repeat of 2 goes into the
        // count field. Macro 9 is the second in the list, row 1.
        QTest::newRow("macro 9, twice") << "1 9 1 2" << 1 << "cBoxMacro:1 radioMacro2 editCount:2";
        QTest::newRow("remap") << "2 67 0 0" << 2 << "editKey:C";
        QTest::newRow("combination") << "3 162,160,65 0 0" << 3 << "editKey:Ctrl + Shift + A";
        QTest::newRow("media 6") << "4 6 0 0" << 4 << "radioMedia7";
        QTest::newRow("mouse 4") << "5 4 0 0" << 5 << "radioMouse5";
        QTest::newRow("text") << "6 gg 0 0" << 6 << "textEdit:gg";
        QTest::newRow("program") << "7 /usr/bin/true 0 0" << 7 << "editKey:/usr/bin/true btnTool";
        QTest::newRow("disabled") << "8 0 0 0" << 8 << "";
        // Profiles count from 1 and the rows of the box from 0, so profile 2 is row 1.
        QTest::newRow("profile 2") << "9 2 0 0" << 9 << "cBoxConfig:1";
        QTest::newRow("Fn key") << "10 500 0 0" << 10 << "";
    }

    void panelShowsTheStoredFunction()
    {
        QFETCH(QString, stored);
        const Parts p = showKeyboard();
        // An empty text would split into a single empty field and the reads below would go past
        // its end. The entries are split at spaces, so the values in this table must not contain
        // any.
        if (!stored.isEmpty()) {
            const QStringList f = stored.split(' ');
            KeyAssignment a;
            a.keyIndex = 0;
            a.type = f.at(0).toInt();
            a.value = f.at(1);
            a.mode = f.at(2).toInt();
            a.repeat = f.at(3).toInt();
            manager()->currentConfig.keySet.insert(0, a);
        }
        p.clickKey(0);
        QTEST(p.currentRow(), "row");
        QTEST(shownOptions(), "shown");
        // Loading the stored function fills the same widgets the user edits. This must not count
        // as a change, or every click on a key would offer a Save.
        QVERIFY(!p.save->isEnabled() && !p.cancel->isEnabled());
    }

    // Default then Save removes the key's entry from the layer shown; the key
    // shows its default function again, and the marks follow.
    void defaultRemovesTheAssignment()
    {
        const Parts p = showKeyboard();
        p.clickKey(0);
        // First gives the key a real entry, saved by way of the panel; only then can the test show
        // that Default takes it away again.
        p.clickRow(RowDisableRow);
        p.save->click();
        QCOMPARE(manager()->currentConfig.keySet.keys(), QList<int>{0});
        p.clickRow(0);
        QCOMPARE(p.editKey->text(), QStringLiteral("A"));
        QVERIFY(!p.editKey->isEnabled());
        p.save->click();
        QVERIFY(manager()->currentConfig.keySet.isEmpty());
        // Gone from memory and from the file: Default is stored as a missing entry, not as an
        // entry of type 0.
        QVERIFY(storedAssignments(manager()->device.name).isEmpty());
        QCOMPARE(shownOptions(), QStringLiteral("editKey:A:disabled"));
    }

    // The layer buttons reload the checked key's function of the other layer.
    void layersSwapTheKeysFunction()
    {
        const Parts p = showKeyboard();
        KeyAssignment remap;
        remap.keyIndex = 0;
        remap.type = FeatureRemap;
        remap.value = QStringLiteral("67");
        // Only the Fn layer gets an entry, so each switch of layer must change what the panel
        // shows.
        manager()->currentConfig.fnSet.insert(0, remap);
        p.clickKey(0);
        QCOMPARE(shownOptions(), QStringLiteral("editKey:A:disabled"));
        // No second click on the key is needed; the layer button itself reloads the key that is
        // checked.
        p.layerFn->click();
        QCOMPARE(shownOptions(), QStringLiteral("editKey:C"));
        QCOMPARE(p.currentRow(), int(RowRemap));
        QVERIFY(!p.rowShown(RowFnKey));
        p.layerMain->click();
        QCOMPARE(shownOptions(), QStringLiteral("editKey:A:disabled"));
        QVERIFY(p.rowShown(RowFnKey));

        // Saved in the Fn layer, the assignment lands in fnSet.
        p.layerFn->click();
        p.clickRow(RowDisableRow);
        p.save->click();
        QCOMPARE(manager()->currentConfig.fnSet.value(0).type, int(FeatureDisable));
        QVERIFY(manager()->currentConfig.keySet.isEmpty());
        // The entry names the key by its main function, A and 65, although the layer is the Fn
        // layer, where A would type B.
        QCOMPARE(storedAssignments(manager()->device.name, QStringLiteral("fnSet")),
                 QStringList{"0 8 0 0 0 A 65"});
    }

    // Cancel brings the stored function back and ends the edit.
    void cancelReloads()
    {
        const Parts p = showKeyboard();
        // Spies from before the key is chosen, so the single signal expected below also says that
        // choosing the key, choosing the row and typing end no edit.
        QSignalSpy stops(page.get(), &PageKeyboard::recordStop);
        p.clickKey(0);
        p.clickRow(RowText);
        part<QTextEdit>(page.get(), "textEdit")->setPlainText(QStringLiteral("typed"));
        // Makes sure there was an edit to throw away; without it the check after Cancel would hold
        // even if Cancel did nothing.
        QVERIFY(p.save->isEnabled());
        p.cancel->click();
        QCOMPARE(shownOptions(), QStringLiteral("editKey:A:disabled"));
        QVERIFY(!p.save->isEnabled() && !p.cancel->isEnabled());
        QCOMPARE(stops.size(), 1);
        QVERIFY(manager()->currentConfig.keySet.isEmpty());
    }

    // Every option the user changes makes the edit savable.
    void optionChangesMakeSavable()
    {
        const Parts p = showKeyboard();
        p.clickKey(0);
        QWidget *pg = page.get();
        // One action per kind of option. editingFinished and activated are emitted directly,
        // because setting a text or an index from code doesn't send them. The page reacts although
        // most of these widgets belong to rows that aren't chosen.
        const std::function<void()> changes[] = {
            [pg] { part<QRadioButton>(pg, "radioMacro2")->click(); },
            [pg] { part<QRadioButton>(pg, "radioMedia3")->click(); },
            [pg] { part<QRadioButton>(pg, "radioMouse5")->click(); },
            [pg] { emit part<QLineEdit>(pg, "editCount")->editingFinished(); },
            [pg] { part<QTextEdit>(pg, "textEdit")->setPlainText(QStringLiteral("gg")); },
            [pg] { emit part<QComboBox>(pg, "cBoxMacro")->activated(0); },
            [pg] { emit part<QComboBox>(pg, "cBoxConfig")->activated(0); },
        };
        for (const auto &change : changes) {
            // Both buttons are turned off before each change, so that every change has to turn
            // them on by itself.
            p.save->setEnabled(false);
            p.cancel->setEnabled(false);
            change();
            QVERIFY(p.save->isEnabled() && p.cancel->isEnabled());
        }
    }

    // Save stores nothing for an empty text or program, a remap or a
    // combination with nothing captured, or a macro or profile row that is no
    // valid index.
    void saveRefusals_data()
    {
        QTest::addColumn<int>("row");
        // Two kinds of refusal: with an empty field the edit stays open so that the user can go
        // on, while a missing macro or profile ends it. Neither stores anything.
        QTest::addColumn<bool>("endsEdit");   // the buttons go off and recordStop is emitted
        QTest::newRow("empty text") << int(RowText) << false;
        QTest::newRow("empty program") << int(RowLaunch) << false;
        QTest::newRow("remap, nothing captured") << int(RowRemap) << false;
        QTest::newRow("combination, nothing captured") << int(RowCombination) << false;
        QTest::newRow("no macro") << int(RowMacro) << true;
        QTest::newRow("no profile") << 9 << true;
    }

    void saveRefusals()
    {
        QFETCH(int, row);
        QFETCH(bool, endsEdit);
        // Emptied before the page is shown, so the macro box has nothing to choose and its row is
        // no valid index.
        macroList.clear();
        const Parts p = showKeyboard();
        p.clickKey(0);
        p.clickRow(row);
        if (row == 9)
            part<QComboBox>(page.get(), "cBoxConfig")->setCurrentIndex(-1);
        // Made after the row was chosen, so it counts what Save itself causes.
        QSignalSpy stops(page.get(), &PageKeyboard::recordStop);
        const QByteArray before = settingsBytes();
        p.save->click();
        QVERIFY(manager()->currentConfig.keySet.isEmpty());
        QCOMPARE(settingsBytes(), before);
        QCOMPARE(p.save->isEnabled(), !endsEdit);
        QCOMPARE(stops.isEmpty(), !endsEdit);
    }

    // ---- captured keys

    // Picker combinations show legends; physical ones names for ordinary
    // keys; a single captured key shows its name. Save stores the codes.
    void combinations_data()
    {
        QTest::addColumn<QString>("source");   // "picker" indexes, or "keys" codes for addComKey
        QTest::addColumn<QList<int>>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");

        QTest::newRow("keys: Ctrl, A") << "keys" << QList<int>{162, 65} << "Ctrl + A" << "162,65";
        // The repeated Ctrl is dropped, as a held key that repeats would send it again and again.
        QTest::newRow("keys: Ctrl, Ctrl again, A") << "keys" << QList<int>{162, 162, 65} << "Ctrl + A" << "162,65";
        QTest::newRow("keys: Ctrl, Shift, A") << "keys" << QList<int>{162, 160, 65} << "Ctrl + Shift + A"
                                              << "162,160,65";
        // An ordinary key closes the combination: B after A is ignored and "162,65" stays.
        QTest::newRow("keys: Ctrl, A, B") << "keys" << QList<int>{162, 65, 66} << "Ctrl + A" << "162,65";
        // Three keys are the most; A comes fourth and is left out, even though no ordinary key has
        // been taken yet.
        QTest::newRow("keys: a fourth never") << "keys" << QList<int>{162, 160, 164, 65} << "Ctrl + Shift + Alt"
                                              << "162,160,164";
        QTest::newRow("keys: Shift alone") << "keys" << QList<int>{160} << "Shift" << "160";
        QTest::newRow("keys: Shift, Space") << "keys" << QList<int>{160, 32} << "Shift + Spacebar" << "160,32";
        QTest::newRow("picker: Ctrl, A") << "picker" << QList<int>{105, 64} << "Ctrl + A" << "162,65";
        // The same two keys as in the Shift and Space row above, but the picker shows its legend
        // "Space" where the physical key shows its name "Spacebar". The codes saved are equal.
        QTest::newRow("picker: Shift, Space") << "picker" << QList<int>{84, 111} << "Shift + Space" << "160,32";
        QTest::newRow("picker: Ctrl, Shift, Alt") << "picker" << QList<int>{105, 84, 107} << "Ctrl + Shift + Alt"
                                                  << "162,160,164";
    }

    void combinations()
    {
        QFETCH(QString, source);
        QFETCH(QList<int>, input);
        const Parts p = showKeyboard();
        p.clickKey(0);
        p.clickRow(RowCombination);
        // Into the key field: the capture starts with no keys.
        page->setFocus();
        // The focus is moved to the page first, because a field that already has it gets no new
        // focus event, and that event is what begins the capture.
        p.editKey->setFocus();
        QVERIFY(p.editKey->text().isEmpty());
        if (source == QLatin1String("keys")) {
            for (int code : input)
                page->addComKey(key(code));
        } else {
            // In this mode the picker collects its clicks into one combination instead of letting
            // each replace the one before.
            p.picker->setSingleKey(false);
            for (int index : input)
                pickerButton(p.picker, index)->click();
        }
        QTEST(p.editKey->text(), "shown");
        QVERIFY(p.save->isEnabled());
        p.save->click();
        QFETCH(QString, saved);
        QCOMPARE(manager()->currentConfig.keySet.value(0).value, saved);
        QCOMPARE(manager()->currentConfig.keySet.value(0).type, int(FeatureCombination));
        // Chosen again, the key shows the stored combination's text.
        p.clickKey(1);
        // Going to another key and back makes the page build the text from the stored codes. A
        // picker's "Shift + Space" therefore comes back as "Shift + Spacebar".
        p.clickKey(0);
        QCOMPARE(p.editKey->text(), combinationTextOf(saved));
    }

    // A single key: the name shows; a picker pick in single-key mode gives
    // the default table's entry.
    void singleKeys()
    {
        const Parts p = showKeyboard();
        p.clickKey(0);
        p.clickRow(RowRemap);
        // Called directly, as the picker would do it. A single key shows its full name, "Left
        // Shift", where a combination shows "Shift".
        page->onVirtualKeyboardClicked(key(160));
        QCOMPARE(p.editKey->text(), QStringLiteral("Left Shift"));
        p.picker->setSingleKey(true);
        // The button's legend is "Space", but the field shows "Spacebar" and 32 is saved, so the
        // entry comes from the key table and not from the button.
        pickerButton(p.picker, 111)->click();   // Space
        QCOMPARE(p.editKey->text(), QStringLiteral("Spacebar"));
        p.save->click();
        QCOMPARE(manager()->currentConfig.keySet.value(0).value, QStringLiteral("32"));

        // Another key starts with nothing captured: its Save stores nothing
        // until a key is caught for it.
        p.clickKey(1);
        p.clickRow(RowRemap);
        QVERIFY(p.editKey->text().isEmpty());
        p.save->click();
        QVERIFY(!manager()->currentConfig.keySet.contains(1));
        // The refused Save left the edit open, so a key can be caught and saved without choosing
        // the row again.
        page->onVirtualKeyboardClicked(key(160));
        p.save->click();
        QCOMPARE(manager()->currentConfig.keySet.value(1).value, QStringLiteral("160"));
        QCOMPARE(manager()->currentConfig.keySet.value(0).value, QStringLiteral("32"));

        // So does a combination caught for one key and not saved.
        p.clickKey(2);
        p.clickRow(RowCombination);
        page->addComKey(key(162));
        page->addComKey(key(65));
        p.clickKey(3);
        p.clickRow(RowCombination);
        // Ctrl and A were caught before key 3 was chosen; if they were carried over, this Save
        // would give them to the wrong key.
        p.save->click();
        QVERIFY(!manager()->currentConfig.keySet.contains(3));
    }

    // A stored combination chosen again keeps all its keys.
    void storedCombinationReloads()
    {
        const Parts p = showKeyboard();
        // The key field gets real focus changes only in an active window, and these must not drop
        // the loaded keys.
        window()->activateWindow();
        KeyAssignment combo;
        combo.keyIndex = 0;
        combo.type = FeatureCombination;
        combo.value = QStringLiteral("162,65");
        manager()->currentConfig.keySet.insert(0, combo);
        p.clickKey(0);
        p.clickRow(RowCombination);
        QCOMPARE(p.editKey->text(), QStringLiteral("Ctrl + A"));
        // Nothing is caught between loading and saving, so the value written must be the loaded
        // one in full, not just its last key.
        p.save->click();
        QCOMPARE(manager()->currentConfig.keySet.value(0).value, QStringLiteral("162,65"));
    }

    // The hover pictures of the page's small buttons, and the on-board
    // button's tool tip beside the profile column.
    void hoverPictures_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("left");
        QTest::newRow("gradient edit") << "btnRibEdit" << ":/image/icon_ribEdit2.png" << ":/image/icon_ribEdit1.png";
        QTest::newRow("program chooser") << "btnTool" << ":/image/def_more2.png" << ":/image/def_more1.png";
        QTest::newRow("profile menu") << "btnConfigEdit" << ":/image/def_more2.png" << ":/image/def_more1.png";
        QTest::newRow("on-board, slot 2 holds the profile") << "btnOnboard" << ":/image/icon_onboard2.png"
                                                            << ":/image/icon_onboard_in2.png";
    }

    void hoverPictures()
    {
        QFETCH(QString, button);
        QFETCH(QString, entered);
        QFETCH(QString, left);
        showKeyboard();
        // Set after the page is shown and directly on the manager's device: slot 2 now holds the
        // current profile. The button must pick this up when the pointer leaves it and show the
        // picture for slot 2.
        manager()->device.mr2 = manager()->currentConfig.index;
        auto *b = page->findChild<QPushButton *>(button);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(b, &enter);
        // The property names the picture in use, which is simpler to compare than pixels. The next
        // line makes sure that this picture can be loaded.
        QCOMPARE(b->property("iconPath").toString(), entered);
        QVERIFY(!QIcon(entered).pixmap(16).isNull());
        auto *tip = page->findChild<ToolTipInfoPopUp *>();
        // The tool tip belongs to the on-board button; the other three buttons change their
        // picture and nothing else.
        QCOMPARE(tip->isVisible(), button == QLatin1String("btnOnboard"));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(b, &leave);
        QCOMPARE(b->property("iconPath").toString(), left);
        QVERIFY(tip->isHidden());
    }

    // The tip stands right of the profile column, its bottom level with the
    // column's, whichever side panels are open.
    void toolTipPlace()
    {
        const Parts p = showKeyboard();
        auto *column = part<QWidget>(page.get(), "rtBoxLayout");
        auto *anchor = part<QPushButton>(page.get(), "btnOnboard");
        auto *tip = page->findChild<ToolTipInfoPopUp *>();
        // Worked out anew at each call, since the column moves when the side panel opens. The
        // place is one pixel right of the column, in global coordinates because the tip is a
        // window of its own.
        const auto expected = [&] {
            return column->mapToGlobal(QPoint(column->width() + 1, column->height() - anchor->height()));
        };
        page->showToolTip(anchor, QStringLiteral("T"), QStringLiteral("text"));
        QCOMPARE(tip->pos(), expected());
        p.clickKey(0);
        QVERIFY(p.panel->isVisible());
        // Opening the panel moves the column only when the layout events are handled; before that
        // both places would still be the old ones.
        QCoreApplication::processEvents();
        page->showToolTip(anchor, QStringLiteral("T"), QStringLiteral("text"));
        QCOMPARE(tip->pos(), expected());
        QVERIFY(tip->isVisible());
    }

    // A keyboard's manager that the page lets go while the manager waits for
    // its keyboard stays until the wait is over: its caller still runs on it.
    void managerReleasedDuringItsWait()
    {
        // A fresh page, because this test leaves it without a keyboard, which no other row could
        // use.
        showKeyboard(3, true, true);
        QPointer<DKManager> m = manager();
        // Fires after 5 ms, inside the 50 ms wait started on the next line: the wait keeps
        // handling events, so the page can drop the manager whose function is still running.
        QTimer::singleShot(5, page.get(), [this] { page->setDeviceList(QList<Device>{}); });
        m->waitMs(50);
        // Still alive right after its own wait, although the page has already forgotten it.
        // Destroyed earlier, waitMs would have returned into a dead object.
        QVERIFY(m);
        QVERIFY(page->managers().isEmpty());
        QVERIFY(page->currentDevice().isEmpty());
        // Handles the deletions that were put off. After that the manager has to be gone, so the
        // delay leaves nothing behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m);
    }

    // ---- the program chooser and the keyboard-settings label

    void programChooser()
    {
        const Parts p = showKeyboard();
        // Starts as a text no dialog would be given, so that an empty filter afterwards proves the
        // chooser was called with one.
        QString filter = QStringLiteral("unset");
        QString answer = QStringLiteral("/usr/games/fortune");
        // Answers in place of a real dialog. The variables are taken by reference, so changing the
        // answer later changes the next reply; any kind of dialog but Open gets an empty path.
        FileDialog::answer = [&](FileDialog::Kind kind, const QString &, const QString &f) {
            filter = f;
            return kind == FileDialog::Open ? answer : QString();
        };
        p.clickKey(0);
        p.clickRow(RowLaunch);
        // Choosing the row may have touched the button, so it is turned off to show that the
        // chosen program turns it on.
        p.save->setEnabled(false);
        part<QPushButton>(page.get(), "btnTool")->click();
        QVERIFY(filter.isEmpty());
        QCOMPARE(p.editKey->text(), answer);
        QVERIFY(p.save->isEnabled());
        p.save->click();
        QCOMPARE(storedAssignments(manager()->device.name), QStringList{"0 7 /usr/games/fortune 0 0 A 65"});

        // An empty answer stands for a dialog closed without a choice: the field ends up empty and
        // doesn't keep the earlier path.
        answer.clear();
        p.clickRow(RowLaunch);
        part<QPushButton>(page.get(), "btnTool")->click();
        QVERIFY(p.editKey->text().isEmpty());
    }

    void keyboardSettingsLabel()
    {
        FakeControlPanel panel;
        showKeyboard();
        auto *label = part<QLabel>(page.get(), "labWinBtn");
        // The right button must do nothing; the left one opens the keyboard's settings and leaves
        // the count for the mouse at 0.
        QTest::mouseClick(label, Qt::RightButton);
        QCOMPARE(panel.keyboard, 0);
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(panel.keyboard, 1);
        QCOMPARE(panel.mouse, 0);

        // No settings program on this desktop: the user is told.
        QuorTest::useLanguage(QStringLiteral("en"));
        // Restores the language even when one of the checks below returns early, so that later
        // tests aren't affected.
        const auto noLanguage = qScopeGuard([] { QuorTest::resetScaleAndLanguage(); });
        // Answers message boxes with OK and records their texts, since an open box would otherwise
        // hold up the test.
        QuorTest::MessageAnswerer answerer(MMessageBox::OkResult);
        // Gives a warning time to appear. The click above succeeded, so none may have been seen by
        // now.
        QTest::qWait(20);
        QVERIFY(answerer.seen.isEmpty());
        panel.installed = false;
        QTest::mouseClick(label, Qt::LeftButton);
        // Tried again until it holds, because the box is answered through the event loop and its
        // text may arrive a little later.
        QTRY_COMPARE(answerer.seen,
                     QStringList{"Warning: No keyboard settings program of the desktop is installed."});
    }
};

// As the test class is defined in this source file, its moc output is included right after it.
QUOR_TEST_MAIN(TestPageKeyboardKeys)
#include "tst_pagekeyboardkeys.moc"
