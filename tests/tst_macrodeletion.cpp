// Deleting a macro through the whole window with a simulated keyboard and
// mouse: a macro that keys or buttons call (either layer, any profile, also
// of a keyboard not connected, an edition keyboard's file included) goes only
// after the user agreed, the question naming keys and buttons as the pages
// do, and those keys and buttons are back to their own function in the
// settings files and on the devices, the on-board copy of another profile
// too; the next new macro, which takes the freed number, is bound to nothing.
// A macro no key calls goes without a question.

#include "quortest.h"

#include "cataloguetest.h"
#include "messageanswer.h"
#include "simlayouts.h"
#include "speedlimit.h"
#include "simmanager.h"
#include "simtest.h"
#include "widgettest.h"
#include "windowparts.h"
#include "xmltree.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/settingsxml.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "manager/keytables.h"
#include "manager/onboardimage.h"
#include "page/keyboard/pagekeyboard.h"
#include "page/macro/macroitem.h"
#include "page/macro/macropopup.h"
#include "page/mouse/pagemouse.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/devicemouse.h"
#include "widget/picture/keybutton.h"
#include "widget/popup/mmessagebox.h"

#include "simhid.h"
#include "simmodels.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>

using namespace SimHid;
using QuorTest::part;

namespace {

const QString Q140 = QStringLiteral("kestro-q140");
const QString Q150 = QStringLiteral("kestro-q150");
const QString Q140Halvet = QStringLiteral("kestro-q140-halvet");
const QString Q150Halvet = QStringLiteral("kestro-q150-halvet");
const QString M6 = QStringLiteral("kestro-m6");
const QString M10 = QStringLiteral("kestro-m10");
enum : int { VkA = 65, VkF1 = 112, VkF2 = 113, VkF3 = 114, VkMouseBtn4 = 235, VkMouseBtn5 = 236, RowMacro = 1 };
constexpr int RowDisable = 8;

QString settingsPath(const QString &name)
{
    return dataPath + QStringLiteral("/xml/quor_%1.xml").arg(name);
}

Device catalogueRecord(QString name)
{
    // An edition keyboard has its model's keys.
    name.remove(QStringLiteral("-halvet"));
    for (const QString &file : {QStringLiteral("keyboard.tml"), QStringLiteral("mouse.tml")}) {
        for (const Device &d : Catalogue::readDevices(QStringLiteral(QUOR_TEST_FIXTURES "/catalogue/") + file)) {
            if (d.name == name)
                return d;
        }
    }
    qFatal("no catalogue record %s", qPrintable(name));
    return {};
}

// The layout index of the key with that code on the device's made-up layout.
int keyIndex(const QString &device, int vkCode)
{
    for (const KeyBtn &k : QuorTest::simLayoutKeys(catalogueRecord(device))) {
        if (k.vkCode == vkCode && k.tag == QLatin1String("key"))
            return k.index;
    }
    qFatal("no key %d on %s", vkCode, qPrintable(device));
    return -1;
}

KeyAssignment macroKey(const QString &device, int vkCode, int number)
{
    KeyAssignment a;
    a.key = keyTable.value(vkCode);
    a.keyIndex = keyIndex(device, vkCode);
    a.type = FeatureMacro;
    a.value = QString::number(number);
    a.mode = 0;
    a.repeat = 0;
    return a;
}

// Settings saved earlier: profiles named as given, the first current, with
// these assignments ("main" or "fn" layer, profile position), and MR1 to MR4
// holding the profiles of those numbers in `held`.
struct Saved
{
    int profile;
    bool fn;
    KeyAssignment assignment;
};

bool writeProfiles(const QString &name, const QStringList &profiles, const QList<Saved> &saved,
                   const QList<int> &held = {})
{
    Device d;
    d.name = name;
    d.index = 1;
    int *mr[4] = {&d.mr1, &d.mr2, &d.mr3, &d.mr4};
    for (int n = 0; n < 4 && n < held.size(); ++n)
        *mr[n] = held.at(n);
    for (int i = 0; i < profiles.size(); ++i) {
        DeviceConfig c;
        c.index = i + 1;
        c.name = profiles.at(i);
        d.configs.append(c);
    }
    for (const Saved &s : saved)
        (s.fn ? d.configs[s.profile].fnSet : d.configs[s.profile].keySet).insert(s.assignment.keyIndex, s.assignment);
    return SettingsXml::writeDeviceProfile(d, dataPath + QStringLiteral("/xml"));
}

// The macro assignments of a settings file as read back, "profile layer key value".
QStringList macroKeysInFile(const QString &name)
{
    QStringList found;
    const XmlTree::Node root = XmlTree::fromFile(settingsPath(name));
    for (const XmlTree::Node &config : root.children) {
        for (const XmlTree::Node &set : config.children) {
            if (set.tag != QLatin1String("keySet") && set.tag != QLatin1String("fnSet"))
                continue;
            for (const XmlTree::Node &item : set.children) {
                if (item.attributes.value("type") == QLatin1String("1"))
                    found << QStringList{config.attributes.value("name"), set.tag, item.attributes.value("key"),
                                         item.attributes.value("value")}
                                 .join(' ');
            }
        }
    }
    return found;
}

// The lines of the question that name a device, profile and keys.
QStringList usesIn(const QStringList &seen)
{
    return seen.isEmpty() ? QStringList() : seen.first().split('\n').filter(QRegularExpression(QStringLiteral(" / ")));
}

// On-board writes in order: profile number (0: the working profile as it is
// at the end) and slot (1 to 4).
using Written = QList<QPair<int, int>>;

// The consumer usages of the layout's media keys, as the managers hold them.
const int MediaUsages[7] = {205, 183, 182, 181, 233, 234, 226};

// A report of the on-board write as the device receives it: 00 03 05, the
// head, the payload from byte 9.
QString writeReport(QByteArray head, const QByteArray &payload = {})
{
    head = QByteArray::fromHex("000305") + head;
    head.append(QByteArray(9 - head.size(), '\0'));
    head += payload;
    head.append(QByteArray(ReportBytes - head.size(), '\0'));
    return QuorTest::describeReport(Kind::Output, head);
}

// The on-board write of a keyboard with one on-board profile, as the device
// receives it, of a profile without assignments and without macros.
QStringList onboardWriteOfEmptyProfile(const DKManager &m, int profile)
{
    DeviceConfig config;
    config.index = profile;
    QByteArray main;
    QByteArray fn;
    OnboardImage::keyboardTables(m.device.keys, m.layoutKeyTable, config, MediaUsages, main, fn);
    QStringList reports{writeReport(QByteArray::fromHex("8004FF"))};
    for (const QByteArray &table : {main, fn}) {
        for (int n = 0; n < 16; ++n)
            reports << writeReport(QByteArray::fromHex("810F") + char(n), OnboardImage::page(table, n, 32));
    }
    reports << writeReport(QByteArray::fromHex("82"));
    return reports;
}

// The on-board write of one slot of the model-6 mouse, as the device receives
// it: the data image of `profile`, then, for MR1, the report that no macro
// follows.
QStringList onboardWriteOfMouseSlot(const DMManager &m, const DeviceConfig &profile, bool mr1)
{
    const QByteArray image = OnboardImage::mouseDataImage(KeyTables::reportButtonTemplate(), profile, keyTable,
                                                          MediaUsages, m.device.hasFn, false);
    const int pages = m.device.hasFn ? 6 : 4;
    QStringList reports{writeReport(QByteArray::fromHex("8004FF01"))};
    for (int n = 0; n < pages; ++n)
        reports << writeReport(QByteArray::fromHex("81") + char(pages - 1) + char(n), OnboardImage::page(image, n, 32));
    if (mr1)
        reports << writeReport(QByteArray::fromHex("82"));
    return reports;
}

// The reports about keys and on-board memory: key tables and the on-board
// write (the mouse page's refresh also sends the lighting it shows).
QStringList keysAndMemory(const QStringList &reports)
{
    return reports.filter(QRegularExpression(QStringLiteral("^(F 02 01|O 00 03 05) ")));
}

QStringList onboardWrites(const QStringList &reports)
{
    return reports.filter(QRegularExpression(QStringLiteral("^O 00 03 05 ")));
}

// The last complete set of key-table reports in a device's reports.
QStringList lastKeyTables(const QStringList &reports, int count)
{
    const QStringList tables = reports.filter(QRegularExpression(QStringLiteral("^F 02 01 ")));
    return tables.mid(qMax(0, tables.size() - count));
}

} // namespace

Q_DECLARE_METATYPE(Saved)

class TestMacroDeletion : public QuorTest::SimWindowTest
{
    Q_OBJECT

    DevicePtr kbSim;
    DevicePtr msSim;
    std::unique_ptr<QuorTest::WindowParts> parts;
    // The key tables each device got for a profile without assignments.
    QStringList kbDefaults;
    QStringList msDefaults;

    // A keyboard with Fn layer gets 18 table reports, the model-6 mouse 3.
    static constexpr int KbTables = 18;
    static constexpr int MsTables = 3;

    DKManager *kb() const { return parts->pageKeyboard->managers().value(0); }
    DMManager *ms() const { return parts->pageMouse->managers().value(0); }

    // A keyboard (by default a Q140 of no edition) and the M6 mouse.
    void launch(DevicePtr keyboardSim = {}, DevicePtr mouseSim = {})
    {
        kbSim = keyboardSim ? keyboardSim : keyboard(0x0140);
        msSim = mouseSim ? mouseSim : mouse(0x0261);
        plug(kbSim);
        plug(msSim);
        MainWindow &w = start();
        parts = std::make_unique<QuorTest::WindowParts>(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(kb() && ms());
        // Each device gets its profile when first shown.
        parts->btnKeyboard->click();
        parts->btnMouse->click();
        kbDefaults = lastKeyTables(QuorTest::settledReports(*kb(), kbSim), KbTables);
        msDefaults = lastKeyTables(QuorTest::settledReports(*ms(), msSim), MsTables);
        QCOMPARE(kbDefaults.size(), KbTables);
        QCOMPARE(msDefaults.size(), MsTables);
        clearTranscript();
    }

    // Whatever the devices were sent so far has arrived, and is forgotten.
    void settle()
    {
        QuorTest::settledReports(*kb(), kbSim);
        QuorTest::settledReports(*ms(), msSim);
        clearTranscript();
    }

    void addMacro()
    {
        parts->btnMacro->click();
        part<QPushButton>(parts->pageMacro, "btnMacroAdd")->click();
    }

    // The macro's row menu, Delete, as the user picks it.
    void deleteMacroRow(int row)
    {
        parts->btnMacro->click();
        auto *list = part<QListView>(parts->pageMacro, "listView1");
        auto *item = qobject_cast<MacroItem *>(list->indexWidget(list->model()->index(row, 0)));
        QVERIFY(item);
        part<QPushButton>(item, "btnEdit")->click();
        auto *menu = item->findChild<MacroPopUp *>();
        QVERIFY(menu);
        QTest::mousePress(part<QLabel>(menu, "labDelete"), Qt::LeftButton);
    }

    // The macro at `position` of the combo box, played once, on the key or button.
    template<class Page>
    void bindOnPage(Page *page, KeyButton *button, int position)
    {
        button->click();
        auto *rows = part<QListView>(page, "listViewZdy");
        emit rows->clicked(rows->model()->index(RowMacro, 0));
        part<QComboBox>(page, "cBoxMacro")->setCurrentIndex(position);
        part<QRadioButton>(page, "radioMacro1")->click();
        part<QPushButton>(page, "btnKeySave")->click();
    }

    KeyButton *keyboardKey(int vkCode) const
    {
        for (KeyButton *b : part<DeviceKeyboard>(parts->pageKeyboard, "device")->buttons()) {
            if (b->keyBtn().vkCode == vkCode)
                return b;
        }
        qFatal("no key %d", vkCode);
        return nullptr;
    }

    KeyButton *mouseButton(int vkCode) const
    {
        for (KeyButton *b : part<DeviceMouse>(parts->pageMouse, "device")->buttonList()) {
            if (b->keyBtn().vkCode == vkCode)
                return b;
        }
        qFatal("no button %d", vkCode);
        return nullptr;
    }

    // On the keyboard F1 (main layer) and Fn+F2, on the mouse Mouse Btn4: the
    // macro at `position` of the pages' macro lists.
    void bindThroughPages(int position)
    {
        parts->btnKeyboard->click();
        bindOnPage(parts->pageKeyboard, keyboardKey(VkF1), position);
        part<QPushButton>(parts->pageKeyboard, "btnKeyFn")->click();
        bindOnPage(parts->pageKeyboard, keyboardKey(VkF2), position);
        part<QPushButton>(parts->pageKeyboard, "btnKeyDefault")->click();
        parts->btnMouse->click();
        bindOnPage(parts->pageMouse, mouseButton(VkMouseBtn4), position);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Device>();
        const SettingsXml tables;   // the key tables, for the settings written before a window
    }

    void init()
    {
        QuorTest::freshManagerState();
        QVERIFY(QuorTest::installCatalogue());
        QVERIFY(QuorTest::installSimLayouts());
        QVERIFY(SettingsXml::writeMacros({}, dataPath + QStringLiteral("/xml/quor_macro.xml")));
    }

    void cleanup()
    {
        if (languageCode != QLatin1String("en"))
            QuorTest::useLanguage(QStringLiteral("en"));
        if (parts) {
            for (DKManager *m : parts->pageKeyboard->managers())
                m->releaseDrainMs = 0;
            for (DMManager *m : parts->pageMouse->managers())
                m->releaseDrainMs = 0;
        }
        parts.reset();
        window.reset();
        kbSim.reset();
        msSim.reset();
        QuorTest::endManagerTest();
    }

    void usedMacroGoesWithItsBindings_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << int(MMessageBox::OkResult);
        QTest::newRow("CANCEL") << int(MMessageBox::CancelResult);
    }

    // Macro 1 bound on F1 and Fn+F2 of the keyboard's current profile, Fn+F3
    // of its other profile, the mouse's Mouse Btn4, and key A of a keyboard
    // not connected (whose F2 calls macro 2 and keeps it).
    void usedMacroGoesWithItsBindings()
    {
        QFETCH(int, answer);
        QVERIFY(writeProfiles(Q140, {"P1", "P2"}, {{1, true, macroKey(Q140, VkF3, 1)}}));
        QVERIFY(writeProfiles(Q150, {"Home"}, {{0, false, macroKey(Q150, VkA, 1)}, {0, false, macroKey(Q150, VkF2, 2)}}));
        launch();
        addMacro();
        QCOMPARE(macroList.size(), 1);
        QCOMPARE(macroList.first().index, 1);
        bindThroughPages(0);
        const QStringList bound = {"P1 keySet F1 1", "P1 fnSet F2 1", "P2 fnSet F3 1"};
        QCOMPARE(macroKeysInFile(Q140), bound);
        QCOMPARE(macroKeysInFile(M6), QStringList{"PROFILE1 keySet Mouse Btn4 1"});
        // The macro entries reached both devices.
        QVERIFY(lastKeyTables(QuorTest::settledReports(*kb(), kbSim), KbTables) != kbDefaults);
        QVERIFY(lastKeyTables(QuorTest::settledReports(*ms(), msSim), MsTables) != msDefaults);
        settle();

        QuorTest::MessageAnswerer answerer(answer);
        deleteMacroRow(0);
        QCOMPARE(answerer.seen,
                 QStringList{"Warning: Macro1 is assigned to these keys and buttons:\n"
                             "KESTRO Q140 / P1: F1, Fn+F2\n"
                             "KESTRO Q140 / P2: Fn+F3\n"
                             "KESTRO M6 / PROFILE1: BACKWARD\n"
                             "KESTRO Q150 / Home: A\n"
                             "Delete it and give them back their default function?"});

        if (answer == MMessageBox::CancelResult) {
            QCOMPARE(macroList.size(), 1);
            QCOMPARE(macroKeysInFile(Q140), bound);
            QCOMPARE(macroKeysInFile(M6), QStringList{"PROFILE1 keySet Mouse Btn4 1"});
            QCOMPARE(macroKeysInFile(Q150), (QStringList{"Home keySet F2 2", "Home keySet A 1"}));
            QVERIFY(QuorTest::settledReports(*kb(), kbSim).filter("F 02 01 ").isEmpty());
            QVERIFY(QuorTest::settledReports(*ms(), msSim).filter("F 02 01 ").isEmpty());
            return;
        }

        QVERIFY(macroList.isEmpty());
        QCOMPARE(macroKeysInFile(Q140), QStringList());
        QCOMPARE(macroKeysInFile(M6), QStringList());
        QCOMPARE(macroKeysInFile(Q150), QStringList{"Home keySet F2 2"});
        // Both devices got the tables of keys with their own functions.
        QCOMPARE(lastKeyTables(QuorTest::settledReports(*kb(), kbSim), KbTables), kbDefaults);
        QCOMPARE(lastKeyTables(QuorTest::settledReports(*ms(), msSim), MsTables), msDefaults);
        settle();

        // The next macro takes number 1 again, and nothing calls it: going
        // back to the devices sends no macro to either.
        addMacro();
        QCOMPARE(macroList.first().index, 1);
        parts->btnKeyboard->click();
        parts->btnMouse->click();
        for (const Device &d : {kb()->device, ms()->device}) {
            for (const DeviceConfig &c : d.configs) {
                for (const KeyAssignment &a : c.keySet.values() + c.fnSet.values())
                    QVERIFY2(a.type != FeatureMacro, qPrintable(d.name));
            }
        }
        QCOMPARE(macroKeysInFile(Q140), QStringList());
        QCOMPARE(macroKeysInFile(M6), QStringList());
        QCOMPARE(QuorTest::settledReports(*kb(), kbSim).filter("F 02 03 "), QStringList());
        QCOMPARE(QuorTest::settledReports(*ms(), msSim).filter("F 02 03 "), QStringList());
        // The keyboard page shows F1 without an assignment.
        QVERIFY(!kb()->currentConfig.keySet.contains(keyIndex(Q140, VkF1)));
    }

    // A macro that no key calls goes at once; the one that keys call stays
    // bound.
    void unusedMacroGoesWithoutQuestion()
    {
        launch();
        addMacro();
        addMacro();
        bindThroughPages(1);   // Macro2
        settle();

        QuorTest::MessageAnswerer answerer(MMessageBox::OkResult);
        deleteMacroRow(0);
        QCoreApplication::processEvents();
        QCOMPARE(answerer.seen, QStringList());
        QCOMPARE(macroList.size(), 1);
        QCOMPARE(macroList.first().name, QStringLiteral("Macro2"));
        QCOMPARE(macroKeysInFile(Q140), (QStringList{"PROFILE1 keySet F1 2", "PROFILE1 fnSet F2 2"}));
        QCOMPARE(macroKeysInFile(M6), QStringList{"PROFILE1 keySet Mouse Btn4 2"});
        QVERIFY(QuorTest::settledReports(*kb(), kbSim).filter("F 02 01 ").isEmpty());
    }
    void editionFilesAreFreed_data()
    {
        QTest::addColumn<int>("edition2");
        QTest::addColumn<QStringList>("uses");
        // The plain Q140 connected: both edition files are read from disk.
        QTest::newRow("edition keyboards away")
            << 0 << QStringList{"KESTRO Q140 Halvet / Home: F1", "KESTRO Q150 Halvet / Home: A"};
        // The Q140 Halvet connected: its own file through its manager, the
        // plain Q140's from disk.
        QTest::newRow("edition keyboard connected")
            << 3 << QStringList{"KESTRO Q140 Halvet / Mine: F2", "KESTRO Q140 / Home: F1", "KESTRO Q150 Halvet / Home: A"};
    }

    // Every settings file a keyboard of the catalogue may read, the edition
    // keyboards' own files and their models' alike, whichever is connected.
    void editionFilesAreFreed()
    {
        QFETCH(int, edition2);
        QFETCH(QStringList, uses);
        const QString plainOrEdition = edition2 ? Q140 : Q140Halvet;
        QVERIFY(writeProfiles(plainOrEdition, {"Home"}, {{0, false, macroKey(Q140, VkF1, 1)}}));
        QVERIFY(writeProfiles(Q150Halvet, {"Home"}, {{0, false, macroKey(Q150, VkA, 1)}, {0, false, macroKey(Q150, VkF2, 2)}}));
        if (edition2)
            QVERIFY(writeProfiles(Q140Halvet, {"Mine"}, {{0, false, macroKey(Q140, VkF2, 1)}}));
        ProductInfo info;
        info.edition2 = edition2;
        launch(keyboard(0x0140, info));
        QCOMPARE(kb()->device.name, edition2 ? Q140Halvet : Q140);
        addMacro();
        addMacro();
        QCOMPARE(macroList.size(), 2);

        QuorTest::MessageAnswerer answerer(MMessageBox::OkResult);
        deleteMacroRow(0);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(usesIn(answerer.seen), uses);
        QCOMPARE(macroList.size(), 1);
        QCOMPARE(macroKeysInFile(plainOrEdition), QStringList());
        QCOMPARE(macroKeysInFile(Q150Halvet), QStringList{"Home keySet F2 2"});
        QCOMPARE(macroKeysInFile(Q140Halvet), QStringList());
        // Nothing else became a settings file.
        QVERIFY(!QFile::exists(settingsPath(Q150)));
        QVERIFY(!QFile::exists(settingsPath(QStringLiteral("q140"))));

        // The next macro takes number 1 again, and nothing calls it.
        addMacro();
        QCOMPARE(macroList.last().index, 1);
        for (const DeviceConfig &c : kb()->device.configs) {
            for (const KeyAssignment &a : c.keySet.values() + c.fnSet.values())
                QVERIFY(!MacroBindings::calls(a, 1));
        }
        QuorTest::MessageAnswerer none(MMessageBox::CancelResult);
        deleteMacroRow(1);
        QCOMPARE(none.seen, QStringList());
        QCOMPARE(macroList.size(), 1);
    }

    void buttonsAreNamedAsOnTheMousePage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("uses");
        QTest::newRow("English") << "en"
                                 << QStringList{"KESTRO M6 / PROFILE1: FORWARD, BACKWARD",
                                                "KESTRO M10 / PROFILE1: Fn+BACKWARD"};
        QTest::newRow("Korean") << "kr"
                                << QStringList{QStringLiteral("KESTRO M6 / PROFILE1: 앞으로, 뒤로"),
                                               QStringLiteral("KESTRO M10 / PROFILE1: Fn+뒤로")};
    }

    // The connected M6's buttons through its manager, the M10's from its
    // file: by the texts of the mouse page's labels, in the current language.
    void buttonsAreNamedAsOnTheMousePage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, uses);
        QVERIFY(writeProfiles(M6, {"PROFILE1"},
                              {{0, false, macroKey(M6, VkMouseBtn4, 1)}, {0, false, macroKey(M6, VkMouseBtn5, 1)}}));
        QVERIFY(writeProfiles(M10, {"PROFILE1"}, {{0, true, macroKey(M10, VkMouseBtn4, 1)}}));
        launch();
        addMacro();
        QuorTest::useLanguage(language);

        QuorTest::MessageAnswerer answerer(MMessageBox::CancelResult);
        deleteMacroRow(0);
        QCOMPARE(usesIn(answerer.seen), uses);
        QCOMPARE(macroList.size(), 1);
    }

    void onboardCopyOfAnotherProfileIsWrittenAgain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<Saved>>("saved");
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<QStringList>("uses");
        QTest::addColumn<bool>("thenSave");
        QTest::addColumn<Written>("written");

        KeyAssignment typesB = macroKey(Q140, VkA, 0);
        typesB.type = FeatureRemap;
        typesB.value = QStringLiteral("66");
        // The keyboard with one on-board profile: MR1.
        QTest::newRow("keyboard") << Q140 << QList<Saved>{{0, false, typesB}, {1, false, macroKey(Q140, VkF3, 1)}}
                                  << QList<int>{2} << QStringList{"KESTRO Q140 / P2: F3"} << false
                                  << Written{{2, 1}};

        // The mouse that chooses its slots by command, P2 in MR1 and MR3, P3
        // in MR2: each slot in turn (two writes wait behind the running one),
        // MR1's followed by the macros.
        KeyAssignment backTypesB = macroKey(M6, VkMouseBtn4, 0);
        backTypesB.type = FeatureRemap;
        backTypesB.value = QStringLiteral("66");
        const QList<Saved> mouseSaved = {{0, false, backTypesB},
                                         {1, false, macroKey(M6, VkMouseBtn4, 1)},
                                         {2, false, backTypesB},
                                         {2, false, macroKey(M6, VkMouseBtn5, 1)}};
        const QStringList mouseUses = {"KESTRO M6 / P2: BACKWARD", "KESTRO M6 / P3: FORWARD"};
        QTest::newRow("model-6 mouse") << M6 << mouseSaved << QList<int>{2, 3, 2} << mouseUses << false
                                       << Written{{2, 1}, {2, 3}, {3, 2}};
        // A button of P1 saved while the first slot is written: its key
        // tables go at once, its copy in MR1 after the slots waiting already.
        QTest::newRow("model-6 mouse, a button saved right after")
            << M6 << mouseSaved << QList<int>{2, 3, 2} << mouseUses << true
            << Written{{2, 1}, {2, 3}, {3, 2}, {0, 1}};
    }

    // A device holds on board profiles other than the working one P1 (its
    // button or key A typing B): those that called the macro are written
    // again where they are held, as an assignment on them would write them,
    // now without the macro, also when a button is saved meanwhile; the
    // working profile did not change and nothing else is sent.
    void onboardCopyOfAnotherProfileIsWrittenAgain()
    {
        QFETCH(QString, name);
        QFETCH(QList<Saved>, saved);
        QFETCH(QList<int>, held);
        QFETCH(QStringList, uses);
        QFETCH(bool, thenSave);
        QFETCH(Written, written);
        const bool isMouse = name == M6;
        QVERIFY(writeProfiles(name, {"P1", "P2", "P3"}, saved, held));
        if (isMouse)
            launch({}, onboardDevice(true, 0x0261));
        else
            launch(onboardDevice(false, 0x0140));
        KeyDeviceManager *m = isMouse ? static_cast<KeyDeviceManager *>(ms()) : kb();
        const DevicePtr sim = isMouse ? msSim : kbSim;
        QCOMPARE(m->device.mr1, held.first());
        QCOMPARE(m->currentConfig.index, 1);
        addMacro();
        // The write of its first showing, if any, is over.
        QTRY_VERIFY_WITH_TIMEOUT(!QuorTest::onboardWriteBusy(*m), QuorTest::speedLimitMs(10000));
        settle();

        QuorTest::MessageAnswerer answerer(MMessageBox::OkResult);
        deleteMacroRow(0);
        QCOMPARE(usesIn(answerer.seen), uses);
        QCOMPARE(macroKeysInFile(name), QStringList());
        if (thenSave) {
            QVERIFY(QuorTest::onboardWriteBusy(*m));
            parts->btnMouse->click();
            mouseButton(VkMouseBtn5)->click();
            auto *rows = part<QListView>(parts->pageMouse, "listViewZdy");
            emit rows->clicked(rows->model()->index(RowDisable, 0));
            part<QPushButton>(parts->pageMouse, "btnKeySave")->click();
            QCOMPARE(m->currentConfig.keySet.value(keyIndex(M6, VkMouseBtn5)).type, int(FeatureDisable));
        }

        QStringList expected;
        for (const auto &[profile, slot] : written) {
            if (!isMouse) {
                expected += onboardWriteOfEmptyProfile(*kb(), profile);
                continue;
            }
            // The profile as saved, less the macro's button.
            DeviceConfig config = profile == 0 ? m->currentConfig : m->device.configs.at(profile - 1);
            if (profile != 0) {
                config.keySet.clear();
                for (const Saved &s : saved) {
                    if (s.profile == profile - 1 && s.assignment.type != FeatureMacro)
                        config.keySet.insert(s.assignment.keyIndex, s.assignment);
                }
            }
            expected += onboardWriteOfMouseSlot(*ms(), config, slot == 1);
        }
        // A write that never comes shows in the comparison.
        (void)QTest::qWaitFor([&] { return onboardWrites(QuorTest::describedReports(sim)).size() >= expected.size(); },
                              int(QuorTest::speedLimitMs(10000)));
        const QStringList reports = QuorTest::settledReports(*m, sim);
        QCOMPARE(onboardWrites(reports), expected);
        // P1 changed only by the button saved: key tables went for that alone.
        QCOMPARE(keysAndMemory(reports).size() - expected.size(), thenSave ? int(MsTables) : 0);
    }
};

QUOR_TEST_MAIN(TestMacroDeletion)
#include "tst_macrodeletion.moc"
