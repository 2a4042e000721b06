// Key assignment through the whole window on a simulated keyboard: every
// function row saved reaches the settings file and the keyboard, keys and
// combinations captured from the physical keyboard arrive through the
// window's routing, and a capture starts and ends with real focus changes.

#include "quortest.h"

#include "cataloguetest.h"
#include "simmanager.h"
#include "simtest.h"
#include "windowparts.h"
#include "xmltree.h"

#include "core/global.h"
#include "core/settingsxml.h"
#include "manager/devicelayout.h"
#include "manager/dkmanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"
#include "widget/popup/filedialog.h"
#include "widget/virtualbutton.h"
#include "widget/virtualkeyboard.h"

#include "simhid.h"
#include "simmodels.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextEdit>

using namespace SimHid;
using QuorTest::part;

namespace {

const QString KeyboardName = QStringLiteral("kestro-q140");

enum : int { RowMacro = 1, RowRemap = 2, RowCombination = 3, RowText = 6, RowLaunch = 7 };

// Keys 0 to 3: A, B, C and Left Ctrl.
bool writeLayout()
{
    Device d;
    d.name = KeyboardName;
    QString children;
    const int codes[] = {65, 66, 67, 162};
    for (int i = 0; i < 4; ++i)
        children += QStringLiteral("<key index='%1' vkCode='%2' fnCode='0' x='%3' y='10' width='40' height='40'/>")
                        .arg(i)
                        .arg(codes[i])
                        .arg(10 + i * 42);
    return QuorTest::writeBase64File(DeviceLayout::filePath(d), QStringLiteral("<layout>%1</layout>").arg(children));
}

// Profiles numbered 1 and 4, the first current.
bool writeProfiles()
{
    Device d;
    d.name = KeyboardName;
    d.index = 1;
    for (int n : {1, 4}) {
        DeviceConfig c;
        c.index = n;
        c.name = QStringLiteral("P%1").arg(n);
        d.configs.append(c);
    }
    return SettingsXml::writeDeviceProfile(d, dataPath + QStringLiteral("/xml"));
}

int vkOf(const QString &name)
{
    for (auto it = keyTable.cbegin(); it != keyTable.cend(); ++it) {
        if (it.value().name == name)
            return it.key();
    }
    qFatal("no key %s", qPrintable(name));
    return 0;
}

// "+A" presses and "-A" releases a key by its table name, as a hook reports it.
void feed(InputHooks *hooks, const QStringList &events)
{
    for (const QString &event : events) {
        const bool down = event.startsWith(QLatin1Char('+'));
        hooks->keyboardHook(down ? HookMessage::KeyDown : HookMessage::KeyUp, vkOf(event.mid(1)));
    }
}

// The current profile's main-layer assignments in the settings file, as
// "keyIndex type value mode repeat key keyCode".
QStringList stored()
{
    const XmlTree::Node root = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_%1.xml").arg(KeyboardName));
    for (const XmlTree::Node &config : root.children) {
        if (config.tag != QLatin1String("config") || config.attributes.value("index") != QLatin1String("1"))
            continue;
        for (const XmlTree::Node &set : config.children) {
            if (set.tag != QLatin1String("keySet"))
                continue;
            QStringList items;
            for (const XmlTree::Node &item : set.children) {
                const auto &a = item.attributes;
                items << QStringList{a.value("keyIndex"), a.value("type"), a.value("value"), a.value("mode"),
                                     a.value("repeat"),   a.value("key"),  a.value("keyCode")}
                             .join(' ');
            }
            return items;
        }
    }
    return {};
}

Macro macro(int number, const QString &name)
{
    Macro m;
    m.index = number;
    m.name = name;
    return m;
}

} // namespace

class TestKeyCapture : public QuorTest::SimWindowTest
{
    Q_OBJECT

    DevicePtr sim;
    PageKeyboard *page = nullptr;
    std::unique_ptr<QuorTest::WindowParts> parts;

    template<class T>
    T *form(const char *name) const
    {
        return part<T>(page, name);
    }

    DKManager *manager() const { return page->managers().first(); }

    void clickKey(int index) const
    {
        for (KeyButton *b : form<DeviceKeyboard>("device")->buttons()) {
            if (b->keyBtn().index == index) {
                b->click();
                return;
            }
        }
        qFatal("no key %d", index);
    }

    void clickRow(int row) const
    {
        auto *list = form<QListView>("listViewZdy");
        const QModelIndex index = list->model()->index(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    QLineEdit *editKey() const { return form<QLineEdit>("editKey"); }
    VirtualKeyboard *picker() const { return page->findChild<VirtualKeyboard *>(); }

    // A click into the key field, as the user gives it the focus.
    void clickIntoKeyField() const
    {
        QTest::mouseClick(editKey(), Qt::LeftButton, {}, QPoint(4, 4));
        QCoreApplication::processEvents();
    }

    // The key-table reports of the main layer reached the keyboard.
    void keyTablesSent(const QString &firstReport = QString()) const
    {
        const QStringList sent = QuorTest::settledReports(*manager(), sim);
        const QStringList first = sent.filter(QStringLiteral("F 02 01 00 "));
        QVERIFY2(!first.isEmpty(), qPrintable(sent.join('\n')));
        // The main table's last report: zeros, then the trailer.
        QVERIFY(!sent.filter(QRegularExpression(QStringLiteral("^F 02 01 08( |$)"))).isEmpty());
        if (!firstReport.isEmpty())
            QVERIFY2(first.last().startsWith(firstReport), qPrintable(first.last()));
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Device>();
    }

    void init()
    {
        QuorTest::freshManagerState();
        QVERIFY(QuorTest::installCatalogue());
        // The window reads the macros from their file.
        QVERIFY(SettingsXml::writeMacros({macro(5, QStringLiteral("Burst")), macro(9, QStringLiteral("Combo"))},
                                         dataPath + QStringLiteral("/xml/quor_macro.xml")));
        QVERIFY(writeLayout());
        QVERIFY(writeProfiles());
        recordMode.clear();
        sim = keyboard(0x0140);
        plug(sim);
        MainWindow &w = start();
        parts = std::make_unique<QuorTest::WindowParts>(w);
        page = parts->pageKeyboard;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        parts->btnKeyboard->click();
        QCOMPARE(parts->stackedWidget->currentWidget(), page);
        QCOMPARE(page->currentDevice(), KeyboardName);
        QuorTest::settledReports(*manager(), sim);
        clearTranscript();
    }

    void cleanup()
    {
        FileDialog::answer = nullptr;
        if (page) {
            for (DKManager *m : page->managers())
                m->releaseDrainMs = 0;
        }
        parts.reset();
        page = nullptr;
        window.reset();
        sim.reset();
        QuorTest::endManagerTest();
    }

    // Each row saved gives its assignment of key A in the settings file, and
    // the key tables go to the keyboard.
    void everyRowSaved()
    {
        struct Case
        {
            const char *name;
            int row;
            std::function<void()> fill;
            QString stored;
        };
        FileDialog::answer = [](FileDialog::Kind, const QString &, const QString &) {
            return QStringLiteral("/usr/bin/env");
        };
        const QList<Case> cases = {
            {"macro, multiple times", RowMacro,
             [this] {
                 form<QComboBox>("cBoxMacro")->setCurrentIndex(1);
                 form<QRadioButton>("radioMacro2")->click();
                 form<QLineEdit>("editCount")->setText(QStringLiteral("3"));
             },
             "0 1 9 1 3 A 65"},
            {"macro, multiple times, no count", RowMacro,
             [this] {
                 form<QRadioButton>("radioMacro2")->click();
                 form<QLineEdit>("editCount")->clear();
             },
             "0 1 9 1 0 A 65"},
            {"macro, while held: no repeat", RowMacro,
             [this] {
                 form<QRadioButton>("radioMacro4")->click();
                 form<QLineEdit>("editCount")->setText(QStringLiteral("7"));
             },
             "0 1 9 3 0 A 65"},
            {"remap, captured", RowRemap,
             [this] {
                 clickIntoKeyField();
                 feed(parts->hooks, {"+C", "-C"});
             },
             "0 2 67 0 0 A 65"},
            {"combination, captured", RowCombination,
             [this] {
                 clickIntoKeyField();
                 feed(parts->hooks, {"+Left Ctrl", "+Left Shift", "+B", "-B", "-Left Shift", "-Left Ctrl"});
             },
             "0 3 162,160,66 0 0 A 65"},
            {"media", 4, [this] { form<QRadioButton>("radioMedia3")->click(); }, "0 4 2 0 0 A 65"},
            {"mouse", 5, [this] { form<QRadioButton>("radioMouse5")->click(); }, "0 5 4 0 0 A 65"},
            {"text", RowText, [this] { form<QTextEdit>("textEdit")->setPlainText(QStringLiteral("hi, there")); },
             "0 6 hi, there 0 0 A 65"},
            {"program", RowLaunch, [this] { form<QPushButton>("btnTool")->click(); }, "0 7 /usr/bin/env 0 0 A 65"},
            {"disable", 8, [] {}, "0 8 0 0 0 A 65"},
            {"profile", 9, [this] { form<QComboBox>("cBoxConfig")->setCurrentIndex(1); }, "0 9 4 0 0 A 65"},
            {"Fn key", 10, [] {}, "0 10 500 0 0 A 65"},
        };
        clickKey(0);
        for (const Case &c : cases) {
            clearTranscript();
            clickRow(c.row);
            c.fill();
            form<QPushButton>("btnKeySave")->click();
            QVERIFY2(stored() == QStringList{c.stored}, qPrintable(QStringLiteral("%1: %2").arg(c.name, stored().join('|'))));
            // Remapped to C, key A's entry of the table carries C's usage.
            keyTablesSent(c.row == RowRemap ? QStringLiteral("F 02 01 00 00 00 06") : QString());
            QVERIFY2(recordMode.isEmpty(), c.name);
        }
    }

    // Physical combinations arrive through the window's routing; the edit
    // shows modifiers by legend and other keys by name. Each starts with a
    // click into the key field, which empties the combination.
    void physicalCombinations()
    {
        struct Case
        {
            const char *name;
            QStringList events;
            QString shown;
            QString saved;
        };
        const QList<Case> cases = {
            {"Left Ctrl, A", {"+Left Ctrl", "+A", "-A", "-Left Ctrl"}, "Ctrl + A", "162,65"},
            {"Left Ctrl, Left Shift, A", {"+Left Ctrl", "+Left Shift", "+A", "-A", "-Left Shift", "-Left Ctrl"},
             "Ctrl + Shift + A", "162,160,65"},
            {"Left Ctrl, A, B", {"+Left Ctrl", "+A", "+B", "-B", "-A", "-Left Ctrl"}, "Ctrl + A", "162,65"},
            {"a held key repeats", {"+Left Ctrl", "+Left Ctrl", "+Left Ctrl", "+A", "-A", "-Left Ctrl"}, "Ctrl + A",
             "162,65"},
            {"a key pressed again", {"+Left Ctrl", "+A", "-A", "+A", "-A", "-Left Ctrl"}, "Ctrl + A", "162,65"},
            {"a key alone is no combination", {"+A", "-A", "+Left Alt", "+Tab", "-Tab", "-Left Alt"}, "Alt + Tab",
             "164,9"},
        };
        clickKey(1);
        for (const Case &c : cases) {
            clickRow(RowCombination);
            page->setFocus();
            clickIntoKeyField();
            QCOMPARE(recordMode, QStringLiteral("comKey"));
            feed(parts->hooks, c.events);
            QVERIFY2(editKey()->text() == c.shown, qPrintable(QStringLiteral("%1: %2").arg(c.name, editKey()->text())));
            form<QPushButton>("btnKeySave")->click();
            QVERIFY2(manager()->currentConfig.keySet.value(1).value == c.saved, c.name);
            QVERIFY(recordMode.isEmpty());
        }
    }

    // A single physical key shows its name; a one-key combination its legend.
    void physicalSingleKey()
    {
        clickKey(1);
        clickRow(RowRemap);
        clickIntoKeyField();
        QCOMPARE(recordMode, QStringLiteral("key"));
        feed(parts->hooks, {"+Left Shift", "-Left Shift"});
        QCOMPARE(editKey()->text(), QStringLiteral("Left Shift"));
        form<QPushButton>("btnKeyCancel")->click();

        clickRow(RowCombination);
        clickIntoKeyField();
        feed(parts->hooks, {"+Left Shift"});
        QCOMPARE(editKey()->text(), QStringLiteral("Shift"));
    }

    // The capture's life: focus into the field on rows 2 and 3 starts it,
    // focus moving to the picker or back keeps it, Save, Cancel and leaving
    // the field end it.
    void captureLifecycle()
    {
        clickKey(0);
        clickRow(0);
        clickIntoKeyField();   // disabled on the Default row
        QVERIFY(recordMode.isEmpty());
        QVERIFY(picker()->isHidden());
        clickRow(RowText);
        QVERIFY(picker()->isHidden());

        clickRow(RowRemap);
        clickIntoKeyField();
        QCOMPARE(recordMode, QStringLiteral("key"));
        QVERIFY(picker()->isVisible());
        QVERIFY(picker()->isSingleKey());
        // Into the picker and back: the capture goes on.
        QTest::mouseClick(picker(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(recordMode, QStringLiteral("key"));
        QVERIFY(editKey()->hasFocus());
        QVERIFY(picker()->isVisible());
        for (VirtualButton *b : picker()->buttons()) {
            if (b->keyBtn().vkCode == 66)
                QTest::mouseClick(b, Qt::LeftButton);
        }
        QCOMPARE(editKey()->text(), QStringLiteral("B"));
        QCOMPARE(recordMode, QStringLiteral("key"));
        form<QPushButton>("btnKeySave")->click();
        QVERIFY(recordMode.isEmpty());
        QVERIFY(picker()->isHidden());
        QCOMPARE(manager()->currentConfig.keySet.value(0).value, QStringLiteral("66"));

        // Row 3: focus in empties the combination, refocusing keeps it.
        clickRow(RowCombination);
        page->setFocus();
        clickIntoKeyField();
        QCOMPARE(recordMode, QStringLiteral("comKey"));
        QVERIFY(!picker()->isSingleKey());
        feed(parts->hooks, {"+Left Ctrl", "+A"});
        QCOMPARE(editKey()->text(), QStringLiteral("Ctrl + A"));
        QTest::mouseClick(picker(), Qt::LeftButton, {}, QPoint(3, 3));
        clickIntoKeyField();
        feed(parts->hooks, {"+Left Shift"});
        QCOMPARE(editKey()->text(), QStringLiteral("Ctrl + A"));   // a modifier is no third key after A
        form<QPushButton>("btnKeyCancel")->click();
        QVERIFY(recordMode.isEmpty());
        QVERIFY(picker()->isHidden());

        // Leaving the field for anything else ends the capture. (Cancel
        // showed the key's stored remap again.)
        QCOMPARE(form<QListView>("listViewZdy")->currentIndex().row(), int(RowRemap));
        clickRow(RowCombination);
        page->setFocus();
        clickIntoKeyField();
        QCOMPARE(recordMode, QStringLiteral("comKey"));
        page->setFocus();
        QVERIFY(recordMode.isEmpty());
        QVERIFY(picker()->isHidden());
        const QString before = editKey()->text();
        feed(parts->hooks, {"+Left Ctrl", "+B"});
        QCOMPARE(editKey()->text(), before);
    }
};

QUOR_TEST_MAIN(TestKeyCapture)
#include "tst_keycapture.moc"
