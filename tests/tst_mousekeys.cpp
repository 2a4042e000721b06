// Button assignment on the mouse page with simulated mice: every feature row
// saved as the exact assignment in the settings file, the texts beside the
// picture, the Fn layer, key and combination capture with its signals, and
// the hover looks of the key panel's buttons.

#include "quortest.h"

#include "messageanswer.h"
#include "mousepagetest.h"
#include "simmanager.h"
#include "windowparts.h"
#include "simtest.h"
#include "widgettest.h"
#include "xmltree.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/hidlink.h"
#include "core/languagesettings.h"
#include "manager/dmmanager.h"
#include "page/mouse/pagemouse.h"
#include "platform/controlpanel.h"
#include "widget/item/featureitem.h"
#include "widget/picture/devicemouse.h"
#include "widget/picture/keybutton.h"
#include "widget/popup/filedialog.h"
#include "widget/popup/mmessagebox.h"
#include "widget/virtualkeyboard.h"

#include "simhid.h"
#include "simmodels.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTextEdit>

#include <functional>

using namespace SimHid;

namespace {

const QString Fixtures = QStringLiteral(QUOR_TEST_FIXTURES "/mousepage");
const QString M6 = QStringLiteral("kestro-m6");     // no Fn layer
const QString M10 = QStringLiteral("kestro-m10");   // with an Fn layer

// The number stored in an assignment. It differs on purpose from the macro's position in the list,
// which is 1.
const int MacroNumber = 7;

// Looks the record up by name in the fixture catalogue and opens it. For an unknown name the loop
// leaves a default Device, so the name has to be one of the two constants above.
Device mouseRecord(const QString &name)
{
    Device d;
    for (const Device &c : Catalogue::readDevices(Fixtures + QStringLiteral("/mouse.tml"))) {
        if (c.name == name)
            d = c;
    }
    HidLink::openDevice(d);
    // Set by hand, so the page receives a record that already counts as open.
    d.opened = true;
    return d;
}

// Four buttons 1 to 4 with their own functions (left, right and scroll click, back),
// in place of the mice's layout files.
void writeLayout(const QString &file, const QString &lightModel)
{
    QuorTest::writeMouseButtons(file, 4, lightModel);
}

Key tableKey(int vkCode)
{
    // value() returns a default Key for a code that is not in the table and does not add an entry,
    // so looking up a wrong code leaves the table unchanged.
    return keyTable.value(vkCode);
}

// One mouse shown on a page, on the CUSTOMIZE tab, with its first profile sent.
struct Shown
{
    // Declared before the page, so that it is destroyed after it and the page's managers do not
    // outlive the last reference held here.
    DevicePtr sim;
    PageMouse page;
    DMManager *manager = nullptr;

    explicit Shown(const QString &name)
        : sim(mouse(name == M6 ? 0x0261 : 0x0210))
    {
        // The mouse has to be plugged in before mouseRecord() opens it on the next line.
        plug(sim);
        page.setDeviceList(QList<Device>{mouseRecord(name)});
        // There is one mouse in the list, so the first manager belongs to it. The pointer is
        // borrowed from the page.
        manager = page.managers().first();
        page.setCurrentDevice(name);
    }

    // Finds a part of the page by its object name and type. A wrong name ends the whole program
    // with a message, so callers use the result without a null check.
    template <typename T>
    T *w(const char *name)
    {
        T *widget = page.findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }

    // Searches by the button's own index and not by its place in the list. qFatal() does not
    // return, which is why nothing follows the loop.
    KeyButton *button(int index)
    {
        for (KeyButton *b : w<DeviceMouse>("device")->buttonList()) {
            if (b->keyBtn().index == index)
                return b;
        }
        qFatal("no button %d", index);
    }

    // A real click, so it toggles: choosing the button that is already chosen unchecks it and
    // closes the panel.
    void choose(int index) { button(index)->click(); }

    // Emits the list's signal instead of clicking at a position, so the row need not be laid out
    // or scrolled into view. The row number is also the type stored in the assignment; row 0 is
    // the default function.
    void chooseRow(int row)
    {
        auto *list = w<QListView>("listViewZdy");
        emit list->clicked(list->model()->index(row, 0));
    }

    FeatureItem *rowItem(int row)
    {
        auto *list = w<QListView>("listViewZdy");
        // Gives null when the row has no widget of this type.
        return qobject_cast<FeatureItem *>(list->indexWidget(list->model()->index(row, 0)));
    }

    bool fnRowListed()
    {
        auto *model = qobject_cast<QStandardItemModel *>(w<QListView>("listViewZdy")->model());
        // Both parts count: the row's widget must be shown and its model item must have a height.
        // With only one of them checked, an empty gap or a squeezed row would pass as correct.
        return !rowItem(10)->isHidden() && model->item(10)->sizeHint().height() > 0;
    }

    // click() does nothing on a disabled button, so a save takes effect only when the page has
    // enabled it.
    void save() { w<QPushButton>("btnKeySave")->click(); }

    // The settings file's entry of a button in "keySet" or "fnSet"; empty tag when there is none.
    XmlTree::Node stored(const QString &set, int keyIndex)
    {
        // Read from disk at each call, so a test sees what has been written by then.
        const XmlTree::Node root = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(manager->device.name));
        for (const XmlTree::Node &config : root.children) {
            // Other profiles in the file may hold an entry for the same button, so they are
            // skipped.
            if (config.attributes.value("index").toInt() != manager->currentConfig.index)
                continue;
            for (const XmlTree::Node &section : config.children) {
                if (section.tag != set)
                    continue;
                for (const XmlTree::Node &item : section.children) {
                    if (item.attributes.value("keyIndex").toInt() == keyIndex)
                        return item;
                }
            }
        }
        return {};
    }

    QString label(int index) { return button(index)->text(); }

    // The text beside the picture is shortened to the button's width. Computing the same cut with
    // the button's own font keeps the comparison independent of the fonts installed.
    QString elided(int index, const QString &text)
    {
        KeyButton *b = button(index);
        return QFontMetrics(b->font()).elidedText(text, Qt::ElideRight, b->width());
    }
};

// Builds the complete element expected in the settings file. The key and keyCode attributes
// describe the mouse button itself, while value, type, mode and repeat describe what was assigned
// to it.
XmlTree::Node assignmentNode(const Key &key, int keyIndex, int type, const QString &value, int mode, int repeat)
{
    XmlTree::Node n;
    n.tag = QStringLiteral("item");
    n.attributes = {{"key", key.value},
                    {"keyCode", QString::number(key.vkCode)},
                    {"value", value},
                    {"keyIndex", QString::number(keyIndex)},
                    {"type", QString::number(type)},
                    {"mode", QString::number(mode)},
                    {"repeat", QString::number(repeat)}};
    return n;
}

// Takes the place of the desktop's settings programs for as long as it exists and counts the
// calls. The destructor puts the instance back to null, so no pointer to a destroyed object
// remains.
class FakeControlPanel : public ControlPanel
{
public:
    FakeControlPanel() { ControlPanel::setInstance(this); }
    ~FakeControlPanel() override { ControlPanel::setInstance(nullptr); }
    bool openKeyboardSettings() override
    {
        // The call is counted even when it then reports failure.
        ++keyboard;
        return installed;
    }
    bool openMouseSettings() override
    {
        ++mouse;
        return installed;
    }
    // Set to false to act as a desktop without a settings program; both methods then return false.
    bool installed = true;

    int keyboard = 0;
    int mouse = 0;
};

} // namespace

// Most tests follow one path: choose a button, choose a row, change its options and save, then
// compare the file, the profile and the text beside the picture.
class TestMouseKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set once for the whole class, because many of the expected texts are the English ones.
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_en.ini"));
    }

    void init()
    {
        QuorTest::freshManagerState();
        const QString tml = dataPath + QStringLiteral("/bin/tml/");
        // Layout files left from an earlier test are removed first. It does no harm when the
        // directory does not exist, and mkpath() then creates it again.
        QDir(tml).removeRecursively();
        QDir().mkpath(tml);
        writeLayout(QStringLiteral("kestro_m6.tml"), QString());
        writeLayout(QStringLiteral("kestro_m10.tml"),
                    QStringLiteral("<lightModel><list1 model=\"0,1\"/><list2 model=\"0\"/><list3 model=\"0\"/></lightModel>"));
        Macro macro;
        macro.index = MacroNumber;
        macro.name = QStringLiteral("Burst");
        // The macro with index 3 stands at position 0 and the one with index 7 at position 1, so
        // storing a position instead of an index would show.
        macroList = {Macro{3, QStringLiteral("Other"), {}}, macro};
        FileDialog::answer = nullptr;
    }

    void cleanup()
    {
        // The answer is static and outlives the test that set it, so it is dropped here even when
        // that test stopped early.
        FileDialog::answer = nullptr;
        QuorTest::endManagerTest();
    }

    // Each row saved for the right button gives the exact stored assignment
    // and its text beside the picture; rows with nothing to store keep the
    // file and, where the user can still complete them, keep Save enabled.
    void saveRow_data()
    {
        QTest::addColumn<QString>("mouse");
        QTest::addColumn<int>("row");
        // The first word selects the controls to use, the rest are their values. A leading "fn "
        // switches to the Fn layer before the button is chosen.
        QTest::addColumn<QString>("setup");        // what the user does before Save
        QTest::addColumn<QString>("value");        // empty: nothing stored
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("saveEnabled");      // after Save

        // A count of 5 is typed in but 0 is expected: the count is stored only in mode 1.
        QTest::newRow("macro once") << M6 << 1 << "macro 1 mode 0 count 5" << "7" << 0 << 0 << "Burst" << false;
        QTest::newRow("macro multiple") << M6 << 1 << "macro 1 mode 1 count 12" << "7" << 1 << 12 << "Burst" << false;
        // The dash leaves the count field empty, which is stored as 0.
        QTest::newRow("macro multiple, no count") << M6 << 1 << "macro 1 mode 1 count -" << "7" << 1 << 0 << "Burst"
                                                  << false;
        // Position 0 in the box is the macro with index 3. That it runs in mode 3 is a coincidence
        // of the row.
        QTest::newRow("macro while held") << M6 << 1 << "macro 0 mode 3 count 9" << "3" << 3 << 0 << "Other" << false;
        // With no macro to pick there is nothing the user could complete, so Save ends up disabled
        // although nothing was stored. Compare the remap row without a captured key, where it
        // stays enabled.
        QTest::newRow("macro, none exist") << M6 << 1 << "nomacros" << "" << 0 << 0 << "" << false;
        QTest::newRow("remap") << M6 << 2 << "key 65" << "65" << 0 << 0 << "A" << false;
        QTest::newRow("remap, nothing captured") << M6 << 2 << "" << "" << 0 << 0 << "" << true;
        QTest::newRow("combination") << M6 << 3 << "com 162 160 65" << "162,160,65" << 0 << 0 << "Ctrl+Shift+A"
                                     << false;
        QTest::newRow("combination, nothing captured") << M6 << 3 << "" << "" << 0 << 0 << "" << true;
        // Radio buttons count from 1 and stored values from 0, so the fourth one stores 3.
        QTest::newRow("multimedia") << M6 << 4 << "radio radioMedia4" << "3" << 0 << 0 << "Next Track" << false;
        QTest::newRow("right click") << M6 << 5 << "radio radioMouse2" << "1" << 0 << 0 << "Right Click" << false;
        QTest::newRow("scroll click") << M6 << 5 << "radio radioMouse3" << "2" << 0 << 0 << "Scroll Click" << false;
        // The comma and the space have to survive, even though the comma separates the keys of a
        // combination in other rows.
        QTest::newRow("text") << M6 << 6 << "text hello, world" << "hello, world" << 0 << 0 << "hello, world" << false;
        QTest::newRow("text, empty") << M6 << 6 << "" << "" << 0 << 0 << "" << true;
        QTest::newRow("program") << M6 << 7 << "program /opt/tools/run me" << "/opt/tools/run me" << 0 << 0
                                 << "/opt/tools/run me" << false;
        QTest::newRow("program, none") << M6 << 7 << "" << "" << 0 << 0 << "" << true;
        QTest::newRow("disable") << M6 << 8 << "" << "0" << 0 << 0 << "Disable" << false;
        // Position 1 in the box is the second profile. What is stored is its index, and profiles
        // count from 1, so the value is 2.
        QTest::newRow("profile") << M6 << 9 << "profile 1" << "2" << 0 << 0 << "Work" << false;
        QTest::newRow("profile, empty box") << M6 << 9 << "noprofiles" << "" << 0 << 0 << "" << false;
        QTest::newRow("fn key") << M10 << 10 << "" << "500" << 0 << 0 << "Fn" << false;
        QTest::newRow("fn layer, remap") << M10 << 2 << "fn key 66" << "66" << 0 << 0 << "B" << false;
    }

    // Plays the setup text of the row on the page, saves, and compares the stored element, the
    // short text and the picture's label.
    void saveRow()
    {
        QFETCH(QString, mouse);
        QFETCH(int, row);
        QFETCH(QString, setup);
        QFETCH(QString, value);
        QFETCH(int, mode);
        QFETCH(int, repeat);
        QFETCH(QString, label);
        QFETCH(bool, saveEnabled);

        // The macros have to be gone before the page is built, so that it finds none to offer.
        if (setup == QLatin1String("nomacros"))
            macroList.clear();
        Shown s(mouse);
        if (setup.startsWith(QLatin1String("profile"))) {
            s.manager->createConfig({});
            s.manager->device.configs.last().name = QStringLiteral("Work");
            // The profile was renamed directly in the device's list, so the mouse is selected
            // again to make the page take up the new profile and its name.
            s.page.setCurrentDevice(mouse);
        }
        const bool fn = setup.startsWith(QLatin1String("fn "));
        if (fn) {
            s.w<QPushButton>("btnKeyFn")->click();
            setup = setup.mid(3);
        }
        const int index = 2;
        s.choose(index);
        QVERIFY(s.w<QWidget>("leftLayout1")->isVisibleTo(&s.page));
        // Choosing a button alone is no change. Save becomes available only with the choice of a
        // row below.
        QVERIFY(!s.w<QPushButton>("btnKeySave")->isEnabled());
        s.chooseRow(row);
        QVERIFY(s.w<QPushButton>("btnKeySave")->isEnabled());

        // Splitting an empty setup still gives a list with one empty word, so first() is valid and
        // none of the branches applies.
        const QStringList words = setup.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("macro")) {
            s.w<QComboBox>("cBoxMacro")->setCurrentIndex(words.at(1).toInt());
            // Modes count from 0 and the radio buttons from 1, so mode 3 is radioMacro4.
            s.w<QRadioButton>(qPrintable(QStringLiteral("radioMacro%1").arg(words.at(3).toInt() + 1)))->click();
            s.w<QLineEdit>("editCount")->setText(words.at(5) == QLatin1String("-") ? QString() : words.at(5));
        } else if (words.first() == QLatin1String("key")) {
            s.page.onVirtualKeyboardClicked(tableKey(words.at(1).toInt()));
        } else if (words.first() == QLatin1String("com")) {
            for (int i = 1; i < words.size(); ++i)
                s.page.addComKey(tableKey(words.at(i).toInt()));
        } else if (words.first() == QLatin1String("radio")) {
            s.w<QRadioButton>(qPrintable(words.at(1)))->click();
        } else if (words.first() == QLatin1String("text")) {
            // Taken from the setup itself and not from the words, so that spaces in the text are
            // kept; 5 is the length of "text " with its space.
            s.w<QTextEdit>("textEdit")->setPlainText(setup.mid(5));
        } else if (words.first() == QLatin1String("program")) {
            const QString path = setup.mid(8);
            // The path is returned only when the chooser is opened without a filter. With a filter
            // the answer would be empty and the comparison after the click would fail.
            FileDialog::answer = [path](FileDialog::Kind, const QString &, const QString &filter) {
                return filter.isEmpty() ? path : QString();   // every file offered
            };
            s.w<QPushButton>("btnTool")->click();
            QCOMPARE(s.w<QLineEdit>("editKey")->text(), path);
        } else if (words.first() == QLatin1String("profile")) {
            s.w<QComboBox>("cBoxConfig")->setCurrentIndex(words.at(1).toInt());
        } else if (words.first() == QLatin1String("noprofiles")) {
            s.w<QComboBox>("cBoxConfig")->clear();
        }
        s.save();

        const QString set = fn ? QStringLiteral("fnSet") : QStringLiteral("keySet");
        const XmlTree::Node item = s.stored(set, index);
        // An empty value marks a row that must store nothing, neither in the file nor in the
        // profile.
        if (value.isEmpty()) {
            QCOMPARE(item.tag, QString());
            QVERIFY(s.manager->currentConfig.keySet.isEmpty());
        } else {
            const Key buttonKey = tableKey(s.button(index)->keyBtn().vkCode);
            QUOR_COMPARE_XML(item, assignmentNode(buttonKey, index, row, value, mode, repeat));
            QCOMPARE(s.page.featureText(row, value), label);
            // featureText() gives the full text, while the label may be cut to the button's width.
            QCOMPARE(s.label(index), s.elided(index, label));
        }
        QCOMPARE(s.w<QPushButton>("btnKeySave")->isEnabled(), saveEnabled);
    }

    // Every option the user changes makes the edit savable, the mouse's
    // eleven functions included.
    void optionChangesMakeSavable()
    {
        Shown s(M6);
        s.choose(2);
        // Signals such as editingFinished and activated come from the user's own action and not
        // from setting a value in code, so they are emitted here.
        const std::function<void()> changes[] = {
            [&s] { s.w<QRadioButton>("radioMacro4")->click(); },
            [&s] { s.w<QRadioButton>("radioMedia7")->click(); },
            [&s] { s.w<QRadioButton>("radioMouse11")->click(); },
            [&s] { emit s.w<QLineEdit>("editCount")->editingFinished(); },
            [&s] { s.w<QTextEdit>("textEdit")->setPlainText(QStringLiteral("gg")); },
            [&s] { emit s.w<QComboBox>("cBoxMacro")->activated(0); },
            [&s] { emit s.w<QComboBox>("cBoxConfig")->activated(0); },
        };
        auto *save = s.w<QPushButton>("btnKeySave");
        auto *cancel = s.w<QPushButton>("btnKeyCancel");
        for (const auto &change : changes) {
            // Both buttons are switched off before every change, so each control has to enable
            // them by itself and cannot profit from the one before it.
            save->setEnabled(false);
            cancel->setEnabled(false);
            change();
            QVERIFY(save->isEnabled() && cancel->isEnabled());
        }
    }

    // A stored assignment comes back into the panel when its button is chosen
    // again; the default row removes it.
    void storedShownAgainAndReset()
    {
        Shown s(M6);
        s.choose(2);
        s.chooseRow(5);
        s.w<QRadioButton>("radioMouse2")->click();
        s.save();
        s.choose(3);
        // Button 3 has no stored mouse function, so the choice left from button 2 must be gone and
        // the first option checked again.
        QVERIFY(s.w<QRadioButton>("radioMouse1")->isChecked());
        s.choose(2);
        QVERIFY(s.w<QRadioButton>("radioMouse2")->isChecked());
        QVERIFY(s.w<QWidget>("itemRadioLayout3")->isVisibleTo(&s.page));
        QCOMPARE(s.w<QLabel>("labGnTitle")->text(), QStringLiteral("Mouse Function"));

        // Row 0 is the button's own function. Saving it takes the entry out of the file and the
        // profile instead of storing a type 0.
        s.chooseRow(0);
        QVERIFY(!s.w<QLineEdit>("editKey")->isEnabled());
        s.save();
        QCOMPARE(s.stored(QStringLiteral("keySet"), 2).tag, QString());
        QVERIFY(s.manager->currentConfig.keySet.isEmpty());

        // Unchecking the button closes the panel.
        s.choose(2);
        // Button 2 was still chosen after the save, so the click before this line unchecked it.
        QVERIFY(!s.w<QWidget>("leftLayout1")->isVisibleTo(&s.page));
    }

    // A key captured for one button is not saved for the next one chosen.
    void captureClearedByChoice()
    {
        Shown s(M6);
        s.choose(2);
        s.chooseRow(2);
        s.page.onVirtualKeyboardClicked(tableKey(65));
        s.choose(3);
        s.chooseRow(2);
        QCOMPARE(s.w<QLineEdit>("editKey")->text(), QString());
        // Nothing has been captured for button 3, so this save stores nothing and leaves Save
        // enabled for the user to go on.
        s.save();
        QVERIFY(s.manager->currentConfig.keySet.isEmpty());
        QVERIFY(s.w<QPushButton>("btnKeySave")->isEnabled());
    }

    // The short texts of every type, values outside the lists included.
    void featureText()
    {
        struct Case
        {
            int type;
            const char *value;
            const char *text;
        };
        // Numbers just past the end of each list have to give an empty text. The "x" matters
        // because a plain toInt() turns it into 0, which would pass as the first mouse function.
        const Case cases[] = {
            {0, "", ""},
            {1, "7", "Burst"},
            {1, "99", ""},             // macro gone
            {2, "162", "Left Ctrl"},
            {2, "9999", ""},           // no such key
            {3, "162,65", "Ctrl+A"},
            {4, "6", "Mute"},
            {4, "7", ""},
            {4, "-1", ""},
            {5, "10", "Sniper Key"},
            {5, "11", ""},
            {5, "x", ""},
            {6, "abc", "abc"},
            {7, "/bin/x", "/bin/x"},
            {8, "0", "Disable"},
            {9, "1", "PROFILE1"},
            {9, "5", ""},              // profile gone
            {10, "500", "Fn"},
            {11, "1", ""},             // no such type
        };
        // A page without a mouse has to give an empty text for every case, even for those such as
        // type 6 where the value itself is the text.
        PageMouse none;
        Shown s(M6);
        for (const Case &c : cases) {
            const QString what = QStringLiteral("type %1 value %2").arg(c.type).arg(QLatin1String(c.value));
            QVERIFY2(none.featureText(c.type, QLatin1String(c.value)).isEmpty(), qPrintable(what));
            QVERIFY2(s.page.featureText(c.type, QLatin1String(c.value)) == QLatin1String(c.text), qPrintable(what));
        }
    }

    // The Fn-key row: never without an Fn layer; on an Fn mouse only for the
    // main layer, checked at every button choice. The Fn layer shows "NONE"
    // for a button without an Fn assignment.
    void fnRowAndLayers()
    {
        {
            // The extra braces end this page and unplug its reference before the second mouse is
            // set up.
            Shown s(M6);
            s.choose(2);
            QVERIFY(!s.fnRowListed());
            QVERIFY(!s.w<QWidget>("rtbLayout")->isVisibleTo(&s.page));
        }
        Shown s(M10);
        QVERIFY(s.w<QWidget>("rtbLayout")->isVisibleTo(&s.page));
        s.choose(2);
        QVERIFY(s.fnRowListed());
        s.w<QPushButton>("btnKeyFn")->click();
        // An Fn key makes no sense inside the Fn layer, so the row goes away as soon as that layer
        // is shown.
        QVERIFY(!s.fnRowListed());
        QCOMPARE(s.w<QLineEdit>("editKey")->text(), QStringLiteral("NONE"));
        QVERIFY(!s.w<QLineEdit>("editKey")->isEnabled());
        s.chooseRow(0);
        QCOMPARE(s.w<QLineEdit>("editKey")->text(), QStringLiteral("NONE"));

        // A save on the Fn layer lands in fnSet and its label in the Fn texts.
        s.chooseRow(8);
        s.save();
        QCOMPARE(s.stored(QStringLiteral("fnSet"), 2).attributes.value("value"), QStringLiteral("0"));
        // The assignment was made on the Fn layer, so the main layer's entry for the same button
        // must not appear.
        QCOMPARE(s.stored(QStringLiteral("keySet"), 2).tag, QString());
        QCOMPARE(s.label(2), s.elided(2, QStringLiteral("Disable")));

        s.w<QPushButton>("btnKeyDefault")->click();
        QVERIFY(s.fnRowListed());
        // The field shows the function's name from the feature texts, while the picture shows the
        // capitals of the button's own label. The two differ on purpose.
        QCOMPARE(s.w<QLineEdit>("editKey")->text(), QStringLiteral("Right Click"));
        QCOMPARE(s.label(2), s.elided(2, QStringLiteral("RIGHT CLICK")));
    }

    // Combinations through addComKey: field text, stored value and label.
    void combinations_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("ctrl shift a") << QList<int>{162, 160, 65} << "Ctrl + Shift + A" << "162,160,65"
                                      << "Ctrl+Shift+A";
        // An ordinary key completes the combination, so 66 after 65 is dropped.
        QTest::newRow("third after a key") << QList<int>{162, 65, 66} << "Ctrl + A" << "162,65" << "Ctrl+A";
        // A key that is already in the combination is not added a second time.
        QTest::newRow("ctrl twice") << QList<int>{162, 162, 65} << "Ctrl + A" << "162,65" << "Ctrl+A";
        // Three keys are the limit: with three modifiers held, the 65 no longer fits.
        QTest::newRow("fourth key") << QList<int>{162, 160, 164, 65} << "Ctrl + Shift + Alt" << "162,160,164"
                                    << "Ctrl+Shift+Alt";
        // A modifier on its own is a valid combination.
        QTest::newRow("one key") << QList<int>{162} << "Ctrl" << "162" << "Ctrl";
    }

    void combinations()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, label);
        Shown s(M6);
        s.choose(3);
        s.chooseRow(3);
        for (int code : keys)
            s.page.addComKey(tableKey(code));
        QCOMPARE(s.w<QLineEdit>("editKey")->text(), field);
        s.save();
        // The same keys have three forms: codes joined with commas in the file, names with spaced
        // plus signs in the field, and names without spaces beside the picture.
        QCOMPARE(s.stored(QStringLiteral("keySet"), 3).attributes.value("value"), value);
        QCOMPARE(s.page.featureText(3, value), label);
        QCOMPARE(s.label(3), s.elided(3, label));

        // Shown again, the combination reads with spaces.
        s.choose(2);
        s.choose(3);
        QCOMPARE(s.w<QLineEdit>("editKey")->text(), field);
    }

    // A single key through the remap path shows its name; it arrives through
    // a slot, as on the keyboard page.
    void remapShowsName()
    {
        Shown s(M6);
        s.choose(2);
        s.chooseRow(2);
        s.page.onVirtualKeyboardClicked(tableKey(162));
        // A remapped key shows its full name with the side, where a combination shows only "Ctrl"
        // for the same code 162.
        QCOMPARE(s.w<QLineEdit>("editKey")->text(), QStringLiteral("Left Ctrl"));
        // Calling by name works only if the method is known to the meta-object system with a Key
        // argument. invokeMethod() returns false otherwise.
        QVERIFY(QMetaObject::invokeMethod(&s.page, "onVirtualKeyboardClicked", Q_ARG(Key, tableKey(65))));
        QCOMPARE(s.w<QLineEdit>("editKey")->text(), tableKey(65).name);
        // Without this the comparison above would also pass if both texts were empty.
        QVERIFY(!tableKey(65).name.isEmpty());
    }

    // The capture's signals: the key field focused on rows 2 and 3 starts it
    // once, captured keys keep it, leaving the field, Save and Cancel end it.
    void captureSignals()
    {
        Shown s(M6);
        s.page.show();
        // Focus events are delivered only in an active window, so nothing may be focused before
        // this has succeeded.
        QVERIFY(QTest::qWaitForWindowActive(&s.page));
        QSignalSpy starts(&s.page, &PageMouse::recordStart);
        QSignalSpy stops(&s.page, &PageMouse::recordStop);
        auto *edit = s.w<QLineEdit>("editKey");
        // Owned by the page as its child, so it is deleted together with it.
        auto *count = new QLineEdit(&s.page);   // somewhere else to put the focus
        count->show();

        s.choose(2);
        s.chooseRow(3);
        edit->setFocus(Qt::MouseFocusReason);
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.at(0).at(0).toString(), QStringLiteral("mouseComKey"));
        s.page.addComKey(tableKey(162));
        s.page.addComKey(tableKey(65));
        QCOMPARE(starts.size(), 1);
        QCOMPARE(stops.size(), 0);
        QCOMPARE(edit->text(), QStringLiteral("Ctrl + A"));

        // Leaving the field ends the capture; coming back starts a fresh one.
        count->setFocus(Qt::MouseFocusReason);
        // The first stop comes from losing the focus. The next focus is a new start, counted as
        // the second.
        QCOMPARE(stops.size(), 1);
        edit->setFocus(Qt::MouseFocusReason);
        QCOMPARE(starts.size(), 2);
        s.page.addComKey(tableKey(160));
        // Only "Shift" is left: a fresh capture begins empty and does not add to the earlier Ctrl
        // + A.
        QCOMPARE(edit->text(), QStringLiteral("Shift"));

        s.save();
        QCOMPARE(stops.size(), 2);
        QCOMPARE(s.stored(QStringLiteral("keySet"), 2).attributes.value("value"), QStringLiteral("160"));

        // Remap: a captured key keeps the capture; Cancel ends it and shows the stored value.
        s.chooseRow(2);
        // The focus has to leave first, because setting it on a field that already has it causes
        // no event and so no new start.
        count->setFocus(Qt::MouseFocusReason);
        // Kept as a base, so the checks below do not depend on how often the capture was stopped
        // up to here.
        const int stopsBefore = stops.size();
        edit->setFocus(Qt::MouseFocusReason);
        QCOMPARE(starts.size(), 3);
        QCOMPARE(starts.at(2).at(0).toString(), QStringLiteral("mouseKey"));
        s.page.onVirtualKeyboardClicked(tableKey(65));
        QCOMPARE(starts.size(), 3);
        QCOMPARE(stops.size(), stopsBefore);
        s.w<QPushButton>("btnKeyCancel")->click();
        QVERIFY(stops.size() > stopsBefore);
        // The stored value is still the combination saved earlier with key 160. Cancel brings it
        // back although the remap row was chosen and key 65 captured.
        QCOMPARE(edit->text(), QStringLiteral("Shift"));
        QVERIFY(!s.w<QPushButton>("btnKeySave")->isEnabled());

        // Other rows start nothing.
        s.chooseRow(7);
        count->setFocus(Qt::MouseFocusReason);
        edit->setFocus(Qt::MouseFocusReason);
        QCOMPARE(starts.size(), 3);
    }

    // The window routes keys pressed in mode "mouseComKey" to the page's combination.
    void windowRoutesCombination()
    {
        MainWindow window;
        const QuorTest::WindowParts pages(window);
        // Sent in the page's name, so the window enters the recording mode without any focus being
        // moved.
        emit pages.pageMouse->recordStart(QStringLiteral("mouseComKey"));
        // The keys go in through the hook, as if typed. The 66 comes after an ordinary key and is
        // dropped, which shows that they pass through the page's own combination rules.
        for (int code : {162, 65, 66})
            pages.hooks->keyboardHook(HookMessage::KeyDown, code);
        QCOMPARE(pages.pageMouse->findChild<QLineEdit *>("editKey")->text(), QStringLiteral("Ctrl + A"));
        emit pages.pageMouse->recordStop();
        // The mode is global, so it has to be empty again or later keys would still be treated as
        // captured.
        QVERIFY(recordMode.isEmpty());
    }

    // The on-screen picker: a left press on the key field of rows 2 and 3
    // opens it in the row's mode; its keys fill the field, and moving the
    // focus onto it keeps the capture.
    void keyPicker()
    {
        Shown s(M6);
        s.page.show();
        QVERIFY(QTest::qWaitForWindowActive(&s.page));
        // Found by its type and not by name; it is a child of the page and starts out hidden.
        auto *picker = s.page.findChild<VirtualKeyboard *>();
        QVERIFY(picker && picker->isHidden());
        auto *edit = s.w<QLineEdit>("editKey");
        QSignalSpy starts(&s.page, &PageMouse::recordStart);
        QSignalSpy stops(&s.page, &PageMouse::recordStop);

        s.choose(2);
        s.chooseRow(3);
        QTest::mousePress(edit, Qt::LeftButton);
        QVERIFY(picker->isVisible());
        QVERIFY(!picker->isSingleKey());
        // The press focuses the field and opens the picker, and this may count as one start only.
        QCOMPARE(starts.size(), 1);
        // Only the key codes are filled in, so the names in the field have to be looked up from
        // them.
        VirKeyBtn ctrl;
        ctrl.vkCode = 162;
        VirKeyBtn a;
        a.vkCode = 65;
        emit picker->keyClicked(QList<VirKeyBtn>{ctrl, a});
        QCOMPARE(edit->text(), QStringLiteral("Ctrl + A"));
        // The field has to keep the focus, since losing it would end the capture while the user is
        // still picking keys.
        picker->setFocus(Qt::MouseFocusReason);
        QVERIFY(edit->hasFocus());
        QCOMPARE(stops.size(), 0);
        QCOMPARE(starts.size(), 1);
        s.save();
        QCOMPARE(s.stored(QStringLiteral("keySet"), 2).attributes.value("value"), QStringLiteral("162,65"));
        // Saving closes the picker, and so does Cancel further down.
        QVERIFY(picker->isHidden());

        s.chooseRow(2);
        QTest::mousePress(edit, Qt::LeftButton);
        QVERIFY(picker->isVisible());
        QVERIFY(picker->isSingleKey());
        // In single-key mode the signal carries one Key instead of a list, and the field shows the
        // name as remapping does.
        emit picker->keyClicked(tableKey(162));
        QCOMPARE(edit->text(), QStringLiteral("Left Ctrl"));
        s.w<QPushButton>("btnKeyCancel")->click();
        QVERIFY(picker->isHidden());

        // Other rows and other buttons open nothing.
        QTest::mousePress(edit, Qt::RightButton);
        QVERIFY(picker->isHidden());
        s.chooseRow(7);
        QTest::mousePress(edit, Qt::LeftButton);
        QVERIFY(picker->isHidden());
    }

    // The link opens the desktop's mouse settings on a left press only.
    void settingsLink()
    {
        // Created before the page, so it is still the installed instance whenever the page uses
        // it.
        FakeControlPanel panel;
        PageMouse page;
        auto *link = page.findChild<QLabel *>("labWinBtn");
        QTest::mousePress(link, Qt::RightButton);
        QCOMPARE(panel.mouse, 0);
        QTest::mousePress(link, Qt::LeftButton);
        QCOMPARE(panel.mouse, 1);
        QCOMPARE(panel.keyboard, 0);

        // No settings program on this desktop: the user is told.
        QuorTest::useLanguage(QStringLiteral("en"));
        // Runs when the test is left in any way, also by a failed comparison. Tests that compare
        // translated texts should stand before this one; those after it compare none.
        const auto noLanguage = qScopeGuard([] { QuorTest::resetScaleAndLanguage(); });
        QuorTest::MessageAnswerer answerer(MMessageBox::OkResult);
        // A message box caused by the successful call above would have time to appear here, and
        // the check below would then see it.
        QTest::qWait(20);
        QVERIFY(answerer.seen.isEmpty());
        panel.installed = false;
        QTest::mousePress(link, Qt::LeftButton);
        // Waits for the warning, which is answered and recorded by the answerer while the event
        // loop runs.
        QTRY_COMPARE(answerer.seen, QStringList{"Warning: No mouse settings program of the desktop is installed."});
    }

    // Hover looks of the panel's own buttons.
    void hoverIcons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("left");
        QTest::newRow("tool") << "btnTool" << ":/image/def_more2.png" << ":/image/def_more1.png";
        QTest::newRow("gradient edit") << "btnRibEdit" << ":/image/icon_ribEdit2.png" << ":/image/icon_ribEdit1.png";
    }

    void hoverIcons()
    {
        QFETCH(QString, button);
        QFETCH(QString, entered);
        QFETCH(QString, left);
        PageMouse page;
        auto *b = page.findChild<QPushButton *>(button);
        // The events are sent to the button directly, so the test needs neither a shown page nor a
        // moved pointer.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(b, &enter);
        // Compares the path kept as a property, because two icons cannot be compared by their
        // contents so simply.
        QCOMPARE(b->property("iconPath").toString(), entered);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(b, &leave);
        QCOMPARE(b->property("iconPath").toString(), left);
    }

    // A cancelled program chooser empties the path.
    void programCancelled()
    {
        Shown s(M6);
        s.choose(2);
        s.chooseRow(7);
        s.w<QLineEdit>("editKey")->setText(QStringLiteral("/old"));
        // The chooser reports a cancel as an empty path. The old path is put in first, so that an
        // untouched field would fail the test.
        FileDialog::answer = [](FileDialog::Kind, const QString &, const QString &) { return QString(); };
        s.w<QPushButton>("btnTool")->click();
        QCOMPARE(s.w<QLineEdit>("editKey")->text(), QString());
    }
};

// As the class with Q_OBJECT stands in this source file, the moc output has to be included after
// it.
QUOR_TEST_MAIN(TestMouseKeys)
#include "tst_mousekeys.moc"
