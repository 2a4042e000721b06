// The managers' profiles: the settings file read through each kind's manager,
// the profile operations with the file they leave behind, the order in which
// each kind and model sends a profile, the upload of a saved file and what a
// failed save does.

#include "quortest.h"

#include "fakewebservice.h"
#include "uploadrelay.h"
#include "logcapture.h"
#include "recorddump.h"
#include "settingstest.h"
#include "xmltree.h"

#include "core/global.h"
#include "core/settingsxml.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

namespace {

QString xmlFolder()
{
    return dataPath + QStringLiteral("/xml");
}

// The same name scheme the managers use, so the tests can plant a file before a load and inspect
// it after a save.
QString settingsFile(const QString &name)
{
    return xmlFolder() + QStringLiteral("/quor_%1.xml").arg(name);
}

// Every sender and on-board hook a profile operation calls is noted here, with
// the number of the profile it was given, instead of reaching a device.
template <typename Base>
class Recorder : public Base
{
public:
    // One list in call order for sends, waits and saves together, so a test can check for instance
    // whether a profile was saved before or after it was sent.
    QStringList steps;
    using Base::makeCurrent;

    Recorder()
    {
        // soundLinkage is a signal, not a virtual method, so it has to be recorded through a
        // connection.
        QObject::connect(this, &DeviceManager::soundLinkage, [this] { steps << "soundLinkage"; });
    }

    // The real save still runs after being noted: the settings file is written and deviceChanged
    // goes out, which the file checks depend on.
    void saveConfig() override
    {
        steps << "save";
        Base::saveConfig();
    }
    // Notes the pause without making it, so the tests stay fast while its length and place in the
    // order are still checked.
    void waitMs(int ms) override { steps << QStringLiteral("wait %1").arg(ms); }
    void sendLight(DeviceConfig c) override { note("sendLight", c); }
    // This hook gets no profile as an argument, so the number noted is that of currentConfig. It
    // therefore also shows whether the current profile was switched before the call.
    void applyLighting() override { steps << QStringLiteral("applyLighting %1").arg(this->currentConfig.index); }

protected:
    void note(const char *step, const DeviceConfig &c) { steps << QStringLiteral("%1 %2").arg(step).arg(c.index); }
};

// Adds the senders that keyboards and mice share. Inherited names need this-> here because the
// base class depends on the template parameter; without it the compiler would not look them up
// there.
template <typename Base>
class KeyRecorder : public Recorder<Base>
{
public:
    void sendKeyTables(DeviceConfig c) override { this->note("sendKeyTables", c); }
    void sendMacros() override { this->steps << "sendMacros"; }
    void writeAllSlots() override { this->steps << "writeAllSlots"; }
    void writeCurrentSlot(int number) override { this->steps << QStringLiteral("writeCurrentSlot %1").arg(number); }
    void sendLight2(DeviceConfig c) override { this->note("sendLight2", c); }
    void sendLight3(DeviceConfig c) override { this->note("sendLight3", c); }
};

// Replaces the keyboard's own hooks. refreshData stands in for the whole refresh, so a test sees
// that it was asked for and for which profile, not the sends it would make.
class Keyboard : public KeyRecorder<DKManager>
{
public:
    void sendWinLock(DeviceConfig c) override { note("sendWinLock", c); }
    void enterLumeraMode() override { steps << "enterLumeraMode"; }
    void leaveLumeraMode() override { steps << "leaveLumeraMode"; }

private:
    void refreshData() override { steps << QStringLiteral("refreshData %1").arg(currentConfig.index); }
};

// Replaces the mouse's own senders and makes two of its protected flags accessible, which the
// tests set or check around applyAll().
class Mouse : public KeyRecorder<DMManager>
{
public:
    using DMManager::firstInitPending;
    using DMManager::initialWritePending;

    void selectSlot(DeviceConfig c) override { note("selectSlot", c); }
    void sendReportRate(DeviceConfig c) override { note("sendReportRate", c); }
    void sendCorrection(DeviceConfig c) override { note("sendCorrection", c); }
    void sendDpiLevels(DeviceConfig c) override { note("sendDpiLevels", c); }
    void sendDpiIndex(DeviceConfig c) override { note("sendDpiIndex", c); }
    void sendLinkage(DeviceConfig c) override { note("sendLinkage", c); }
    void enterAdvancedMode() override { steps << "enterAdvancedMode"; }
    void leaveAdvancedMode() override { steps << "leaveAdvancedMode"; }
    void startOnboardWrite(int slot) override { steps << QStringLiteral("startOnboardWrite %1").arg(slot); }
};

// Needs no key senders. Audio settings are sent without an argument, so the current profile's
// number is noted.
class Headset : public Recorder<DHManager>
{
public:
    void sendAudioSettings() override { steps << QStringLiteral("sendAudioSettings %1").arg(currentConfig.index); }
};

DeviceConfig profile(int number)
{
    DeviceConfig c;
    c.index = number;
    c.name = QStringLiteral("PROFILE%1").arg(number);
    return c;
}

// A manager of that kind and model holding profiles numbered `numbers`, the
// first of them current.
std::unique_ptr<DeviceManager> manager(int kind, int model, const QList<int> &numbers = {1, 2})
{
    // The switch picks the recording subclass; a kind that is neither keyboard nor mouse gets the
    // headset.
    std::unique_ptr<DeviceManager> m;
    switch (kind) {
    case DeviceType::Keyboard: m = std::make_unique<Keyboard>(); break;
    case DeviceType::Mouse: m = std::make_unique<Mouse>(); break;
    default: m = std::make_unique<Headset>(); break;
    }
    // Kind and model go into the name, and the name into the settings file and the upload address:
    // a mouse of model 6 is kestro-2-6.
    m->device.name = QStringLiteral("kestro-%1-%2").arg(kind).arg(model);
    m->device.type = kind;
    m->device.model = model;
    // Half of 21 and half of 7, rounded down, give the centre 10,3 that the created and loaded
    // profiles are checked for.
    m->device.width = 21;
    m->device.height = 7;
    for (int n : numbers)
        m->device.configs.append(profile(n));
    // currentConfig is a copy of the list entry, not a reference. A test that changes the list
    // afterwards must assign it again, and changes to currentConfig reach the list and the file
    // through a save. With no numbers there is no current profile.
    if (!numbers.isEmpty()) {
        m->device.index = numbers.first();
        m->currentConfig = m->device.configs.first();
    }
    return m;
}

// The step list sits in unrelated template instances, so the concrete type has to be found at run
// time. The last cast is to a reference and would throw for a manager not made by manager().
QStringList &steps(DeviceManager &m)
{
    if (auto *k = dynamic_cast<Keyboard *>(&m))
        return k->steps;
    if (auto *mo = dynamic_cast<Mouse *>(&m))
        return mo->steps;
    return dynamic_cast<Headset &>(m).steps;
}

// The element of the settings file's profile numbered `number`; empty when none.
XmlTree::Node savedProfile(const XmlTree::Node &root, int number)
{
    for (const XmlTree::Node &c : root.children) {
        if (c.attributes.value(QStringLiteral("index")) == QString::number(number))
            return c;
    }
    return {};
}

// Returns the first child with that tag, or an empty node. Attributes of an empty node read as
// empty strings and its child count is 0, so a missing section fails a comparison instead of
// crashing.
XmlTree::Node child(const XmlTree::Node &node, const QString &tag)
{
    for (const XmlTree::Node &c : node.children) {
        if (c.tag == tag)
            return c;
    }
    return {};
}

QString attr(const XmlTree::Node &node, const char *name)
{
    return node.attributes.value(QString::fromLatin1(name));
}

// Gives entries such as "3:PROFILE3" in file order, so one comparison covers numbers, names and
// sequence.
QStringList profileNames(const XmlTree::Node &root)
{
    QStringList names;
    for (const XmlTree::Node &c : root.children)
        names << attr(c, "index") + QLatin1Char(':') + attr(c, "name");
    return names;
}

// One event is enough to recognise a macro here; its key code follows the number, so macro 1 gets
// 65.
Macro macro(int number)
{
    Macro m;
    m.index = number;
    m.name = QStringLiteral("M%1").arg(number);
    MacroEvent down;
    down.type = QStringLiteral("key");
    down.keyCode = 64 + number;
    down.state = QStringLiteral("down");
    m.events = {down};
    return m;
}

KeyAssignment macroCall(int keyIndex, int number)
{
    return SettingsTest::assignment(keyTable.value(65), keyIndex, FeatureMacro, QString::number(number));
}

} // namespace

class TestProfileOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Only the constructor's effect is wanted; the object itself is dropped at once.
        SettingsXml xml;
        Q_UNUSED(xml)
        qRegisterMetaType<Device>();
        // The network manager is global and may exist already. If it is made here, the test object
        // owns it.
        if (!networkManager)
            networkManager = new QNetworkAccessManager(this);
    }

    // Runs before each test function and each data row.
    void init()
    {
        QDir(xmlFolder()).removeRecursively();
        macroList.clear();
        isLogin = false;
        // This flag is static, so a failure reported in one test would otherwise silence the
        // signal in the next.
        DeviceManager::saveFailureSignalled = false;
        // The hook decides whether a settings file may be committed; a leftover one would make
        // later saves fail.
        SettingsXml::beforeCommit = nullptr;
    }

    // Qt Test runs this after a failed test too, so an early return cannot leave the login state,
    // the commit hook or the service root of an upload test in place for the next one.
    void cleanup()
    {
        isLogin = false;
        SettingsXml::beforeCommit = nullptr;
        QVERIFY(QuorTest::setSetting(dataPath + QStringLiteral("/data/config.ini"), QStringLiteral("/service/root"),
                                     QVariant()));
    }

    // ------------------------------------------------------------ reading

    void readThroughEachManager_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("xml");        // null: no file under the current name
        QTest::addColumn<QString>("formerXml");  // null: no file under the former name
        QTest::addColumn<QString>("field");      // a line of RecordDump::device
        QTest::addColumn<QString>("expected");
        const int kb = DeviceType::Keyboard;
        const int ms = DeviceType::Mouse;
        const int hs = DeviceType::Handset;
        // A null string, not just an empty one: the test writes no file for it.
        const QString none;
        const QString former = QStringLiteral("<P index='7'><config index='7' name='old'/></P>");

        for (int kind : {kb, ms, hs}) {
            const QByteArray k = kind == kb ? "keyboard" : kind == ms ? "mouse" : "headset";
            // Prefixes the row name with the kind, so the same set of rows can be added for all
            // three kinds under different names.
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow((k + ": " + name).constData()); };
            // The device enters the load holding one profile. Without any file, that stale profile
            // has to go instead of staying in the list.
            row("no file: no profiles") << kind << none << none << "configs.size" << "0";
            row("no file: root values 0") << kind << none << none << "mr" << "0 0 0 0";
            row("former name read") << kind << none << former << "configs[0].name" << "old";
            row("former name's index") << kind << none << former << "index" << "7";
            // A current file that exists but cannot be parsed ends the search. The profile from
            // the former name must not appear in its place.
            row("malformed: former name not tried") << kind << "<P><config>" << former << "configs.size" << "0";
            // The index 3 was readable before the document broke off, yet nothing from a malformed
            // file is taken over.
            row("malformed: index 0") << kind << "<P index='3'><config>" << former << "index" << "0";
            // A point needs at least two parts. With one, both coordinates are 0; further parts
            // are ignored, and a part that is no number counts as 0 on its own, so "a,40" gives
            // 0,40.
            row("point of one part") << kind << "<P point='120'/>" << none << "point" << "0,0";
            row("point of three parts") << kind << "<P point='120,40,7'/>" << none << "point" << "120,40";
            row("point with a bad part") << kind << "<P point='a,40'/>" << none << "point" << "0,40";
            row("centre from the layout") << kind << "<P><config><light/></config></P>" << none << "configs[0].light.center" << "10,3";
            // A section that is present reads its missing numbers as 0, while an absent section
            // leaves the record's defaults. So the same field is 0 in this row and 1 in the next.
            row("present light: width 0") << kind << "<P><config><light/></config></P>" << none << "configs[0].light.width" << "0";
            row("absent light: width 1") << kind << "<P><config/></P>" << none << "configs[0].light.width" << "1";
            row("absent light: power 1") << kind << "<P><config/></P>" << none << "configs[0].light.power" << "1";
            // An empty colour falls back to the default, but a non-empty one is kept as written,
            // even "abc", which is no full colour.
            row("empty rgb") << kind << "<P><config><light rgb=''/></config></P>" << none << "configs[0].light.rgb" << "FF0000";
            row("empty rgbhx") << kind << "<P><config><light rgbhx=''/></config></P>" << none << "configs[0].light.rgbhx" << "FF00000000FF";
            row("odd rgb kept") << kind << "<P><config><light rgb='abc'/></config></P>" << none << "configs[0].light.rgb" << "abc";
            // The main zone keeps -2 as it is; the rows for zones 2 and 3 below expect 0 for a
            // negative value.
            row("negative direction kept in main zone")
                << kind << "<P><config><light direction='-2'/></config></P>" << none << "configs[0].light.direction" << "-2";
            // Sorting by point must be stable: stops 2 and 4 both lie at 0.5 and stay in that
            // order, giving 3, 2, 4, 1. Importing an exported profile, in contrast, leaves the
            // stops in file order.
            row("stops sorted, equal ones in file order")
                << kind << "<P><config><light><ribItem rgb='000001' point='0.8'/><ribItem rgb='000002' point='0.5'/>"
                           "<ribItem rgb='000003' point='0.2'/><ribItem rgb='000004' point='0.5'/></light></config></P>"
                << none << "configs[0].light.ribbon" << "#ff000003@0.2 #ff000002@0.5 #ff000004@0.5 #ff000001@0.8";
            row("options") << kind << "<P><config><function feature4='0' reportRate='3'/></config></P>" << none
                           << "configs[0].function" << "0 0 0 0 3 0";
        }

        // What the keyboard and mouse read and the headset does not, and the reverse.
        const QString sections = QStringLiteral(
            "<P><config><light2 mode='5' direction='-2'/><light3 direction='-1'/><dpi index='2'><item dpiX='800'/></dpi>"
            "<keySet><item keyIndex='5' keyCode='65' type='2'/><item keyIndex='5' keyCode='66' type='3'/></keySet>"
            "<macro><item keyIndex='6' keyCode='999'/></macro><dps dpsPower='1' highPitch='3'/></config></P>");
        for (int kind : {kb, ms}) {
            const QByteArray k = kind == kb ? "keyboard" : "mouse";
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow((k + ": " + name).constData()); };
            row("zone 2 read") << kind << sections << none << "configs[0].light2.mode" << "5";
            row("negative direction of zone 2 is 0") << kind << sections << none << "configs[0].light2.direction" << "0";
            row("negative direction of zone 3 is 0") << kind << sections << none << "configs[0].light3.direction" << "0";
            row("dpi read") << kind << sections << none << "configs[0].dpiLevels.size" << "1";
            // Key index 5 occurs twice. Assignments are stored by key index, so the second item,
            // code 66 and type 3, replaces the first.
            row("same key index: later wins")
                << kind << sections << none << "configs[0].keySet[5]" << "key(B|66|48|05|B) keyIndex=5 type=3 value= mode=0 repeat=0";
            // Code 999 has no entry in the key table. The assignment is kept all the same, with an
            // empty key whose numbers are -1.
            row("macro section joins keySet, unknown code") << kind << sections << none
                << "configs[0].keySet[6]" << "key(|-1|-1||) keyIndex=6 type=0 value= mode=0 repeat=0";
            // The section exists in the file, but its values do not arrive: the record's defaults
            // remain, with 6 for the two pitches at the end.
            row("audio not read") << kind << sections << none << "configs[0].dps" << "0 0 0 0 0 0 0 6 6";
        }
        QTest::newRow("headset: zone 2 not read") << hs << sections << none << "configs[0].light2.mode" << "0";
        QTest::newRow("headset: dpi not read") << hs << sections << none << "configs[0].dpiLevels.size" << "0";
        QTest::newRow("headset: keys not read") << hs << sections << none << "configs[0].keySet.size" << "0";
        // Here the section is read: power 1 and high pitch 3 come from the file, and the low
        // pitch, which it lacks, becomes 0 instead of the default 6.
        QTest::newRow("headset: audio read") << hs << sections << none << "configs[0].dps" << "1 0 0 0 0 0 0 3 0";
    }

    void readThroughEachManager()
    {
        QFETCH(int, kind);
        QFETCH(QString, xml);
        QFETCH(QString, formerXml);
        QFETCH(QString, field);
        QFETCH(QString, expected);

        // The manager only supplies the kind's reading rules; the device to be filled is a
        // separate record passed to it.
        const auto m = manager(kind, 3, {});
        Device d;
        d.name = QStringLiteral("kestro-new");
        d.oldname = QStringLiteral("kestro-old");
        d.type = kind;
        d.width = 21;
        d.height = 7;
        // Values no row expects back: index 9, four 5s and a profile 4. If the load failed to
        // overwrite one of them, it would show up as a wrong result.
        d.index = 9;
        d.mr1 = d.mr2 = d.mr3 = d.mr4 = 5;
        d.configs = {profile(4)};
        // The test is for null, not for empty, to match the meaning of the columns.
        if (!xml.isNull())
            QVERIFY(SettingsTest::writeFile(settingsFile(d.name), xml.toUtf8()));
        if (!formerXml.isNull())
            QVERIFY(SettingsTest::writeFile(settingsFile(d.oldname), formerXml.toUtf8()));
        m->loadDeviceProfile(d);

        // The equals sign ends the name, so a field is not mistaken for a longer one with the same
        // beginning.
        const QString prefix = field + QLatin1Char('=');
        QStringList lines = RecordDump::device(d);
        // Joined by hand so that one expected string covers colours, points and order. Formatting
        // with the default six digits prints the float 0.8 as 0.8, without its rounding tail.
        if (field == QLatin1String("configs[0].light.ribbon")) {
            // The stops as one line, in order.
            QStringList stops;
            for (const RibbonItem &item : d.configs.value(0).light.ribbon)
                stops << QStringLiteral("%1@%2").arg(item.color.name(QColor::HexArgb)).arg(double(item.point));
            lines << prefix + stops.join(QLatin1Char(' '));
        }
        // Searching for the line and reporting the whole dump when it is missing separates a
        // mistyped field name from a wrong value.
        const auto it = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(prefix); });
        QVERIFY2(it != lines.cend(), qPrintable(QStringLiteral("no field %1 in\n%2").arg(field, lines.join('\n'))));
        QCOMPARE(it->mid(prefix.size()), expected);
    }

    void defaultDpiLevelsPerModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QList<int>>("dpi");
        // Model 6 differs in the fourth and fifth level, 6000 and 9000 instead of 4500 and 6000. A
        // model without a table of its own gets the same levels as model 10.
        QTest::newRow("model 6") << 6 << QList<int>{800, 1500, 3000, 6000, 9000, 400};
        QTest::newRow("model 10") << 10 << QList<int>{800, 1500, 3000, 4500, 6000, 400};
        QTest::newRow("unknown model") << -1 << QList<int>{800, 1500, 3000, 4500, 6000, 400};
    }

    void defaultDpiLevelsPerModel()
    {
        QFETCH(int, model);
        QFETCH(QList<int>, dpi);
        DMManager m;
        m.device.model = model;
        // Starts with one bogus level, so the test also shows that the list is replaced and not
        // appended to.
        QList<DpiLevel> levels{{9, 1, 1, 1, 1, QStringLiteral("000000")}};
        m.defaultDpiLevels(levels);
        QStringList got;
        QStringList want;
        const char *colours[] = {"FF0000", "00FF00", "0000FF", "FFFF00", "00FFFF", "FF00FF"};
        for (int i = 0; i < levels.size(); ++i)
            got << QStringLiteral("%1 %2 %3x%4 %5 %6").arg(levels[i].index).arg(levels[i].state).arg(levels[i].dpiX)
                       .arg(levels[i].dpiY).arg(levels[i].isXY).arg(levels[i].rgb);
        // %2 occurs twice and one arg() call fills both, because the levels use the same value on
        // either axis. The second level of model 6 becomes "1 0 1500x1500 0 00FF00".
        for (int i = 0; i < dpi.size(); ++i)
            want << QStringLiteral("%1 0 %2x%2 0 %3").arg(i).arg(dpi[i]).arg(QString::fromLatin1(colours[i]));
        QCOMPARE(got, want);
    }

    // ------------------------------------------------------------ operations and their files

    void createNumbersAndBuildsTheNewProfile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("light");   // type and rgb of the main zone
        QTest::addColumn<QString>("dpi");     // dpi index and number of levels
        QTest::newRow("keyboard") << int(DeviceType::Keyboard) << 3 << "0 FF0000" << "0 0";
        // Two keyboard models start differently: model 2 has type 1, and model 5 has white instead
        // of red.
        QTest::newRow("keyboard model 2") << int(DeviceType::Keyboard) << 2 << "1 FF0000" << "0 0";
        QTest::newRow("keyboard model 5") << int(DeviceType::Keyboard) << 5 << "0 FFFFFF" << "0 0";
        // Only the mouse starts with DPI levels, six of them with index 1; on the other kinds the
        // list is empty.
        QTest::newRow("mouse") << int(DeviceType::Mouse) << 6 << "0 FF0000" << "1 6";
        QTest::newRow("headset") << int(DeviceType::Handset) << 11 << "0 FF0000" << "0 0";
    }

    void createNumbersAndBuildsTheNewProfile()
    {
        QFETCH(int, kind);
        QFETCH(int, model);
        QFETCH(QString, light);
        QFETCH(QString, dpi);
        // Profiles 1, 2 and 4 leave a gap, so the new one gets number 3. It is still appended at
        // the end, which is why the file order is 1, 2, 4, 3.
        const auto m = manager(kind, model, {1, 2, 4});
        m->device.lumera = 1;
        QSignalSpy changed(m.get(), &DeviceManager::deviceChanged);
        // The gradient passed in becomes the stops of the main zone, and the file writes their
        // colours in lower case, unlike the zone's own rgb.
        const QList<RibbonItem> gradient{{QColor(0, 0, 255), 0.0f}, {QColor(255, 0, 0), 1.0f}};
        m->createConfig(gradient);

        QCOMPARE(changed.count(), 1);
        QCOMPARE(m->currentConfig.index, 3);
        const XmlTree::Node root = XmlTree::fromFile(settingsFile(m->device.name));
        QCOMPARE(profileNames(root), (QStringList{"1:PROFILE1", "2:PROFILE2", "4:PROFILE4", "3:PROFILE3"}));
        QCOMPARE(attr(root, "index"), QStringLiteral("3"));
        QCOMPARE(attr(root, "lumera"), QStringLiteral("0"));
        const XmlTree::Node created = savedProfile(root, 3);
        const XmlTree::Node zone = child(created, "light");
        QCOMPARE(attr(zone, "type") + QLatin1Char(' ') + attr(zone, "rgb"), light);
        QCOMPARE(attr(zone, "centerPoint"), QStringLiteral("10,3"));
        QCOMPARE(attr(zone, "power"), QStringLiteral("1"));
        QCOMPARE(zone.children.size(), 2);
        QCOMPARE(attr(zone.children.at(0), "rgb"), QStringLiteral("0000ff"));
        const XmlTree::Node levels = child(created, "dpi");
        QCOMPARE(attr(levels, "index") + QLatin1Char(' ') + QString::number(levels.children.size()), dpi);
        // The options of a fresh profile: feature4 on and report rate 2, for all kinds and models
        // listed.
        QCOMPARE(attr(child(created, "function"), "feature4"), QStringLiteral("1"));
        QCOMPARE(attr(child(created, "function"), "reportRate"), QStringLiteral("2"));
    }

    void deleteKeepsTheLastProfile()
    {
        const auto m = manager(DeviceType::Keyboard, 3, {5});
        QSignalSpy changed(m.get(), &DeviceManager::deviceChanged);
        // With a single profile the call has no effect: no save, no signal, no send.
        m->deleteConfig(0);
        // Keyboards send through a deferred refresh, so the event loop has to turn once before the
        // absence of steps means anything.
        QTest::qWait(1);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(settingsFile(m->device.name)));
        QCOMPARE(m->device.configs.size(), 1);
        QVERIFY(steps(*m).isEmpty());
    }

    void deleteByPosition_data()
    {
        // This is a place in the list and not a profile number: position 1 of 1, 2, 3 removes
        // profile 2.
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("inside") << 1 << QStringList{"1:PROFILE1", "3:PROFILE3"};
        QTest::newRow("first") << 0 << QStringList{"2:PROFILE2", "3:PROFILE3"};
        // A position outside the list removes nothing, yet the rest of the operation still runs:
        // the first profile becomes current and the file is written.
        QTest::newRow("past the end") << 3 << QStringList{"1:PROFILE1", "2:PROFILE2", "3:PROFILE3"};
        QTest::newRow("negative") << -1 << QStringList{"1:PROFILE1", "2:PROFILE2", "3:PROFILE3"};
    }

    void deleteByPosition()
    {
        QFETCH(int, position);
        QFETCH(QStringList, left);
        const auto m = manager(DeviceType::Mouse, 6, {1, 2, 3});
        // makeCurrent() takes a position, so profile 3 is current here. Every row then has to see
        // the current profile move to the first one left.
        static_cast<Mouse &>(*m).makeCurrent(2);
        m->device.lumera = 1;
        QSignalSpy changed(m.get(), &DeviceManager::deviceChanged);
        m->deleteConfig(position);
        // Whatever was removed, the first profile is current and the file rewritten.
        QCOMPARE(changed.count(), 1);
        const XmlTree::Node root = XmlTree::fromFile(settingsFile(m->device.name));
        QCOMPARE(profileNames(root), left);
        // The part before the colon is the number, so "2:PROFILE2" means the root must name
        // profile 2.
        QCOMPARE(attr(root, "index"), left.first().section(':', 0, 0));
        QCOMPARE(attr(root, "lumera"), QStringLiteral("0"));
        QCOMPARE(m->currentConfig.index, left.first().section(':', 0, 0).toInt());
    }

    void renameSavesTheCurrentProfile()
    {
        const auto m = manager(DeviceType::Handset, 11);
        // Position 1 is profile 2, so renaming must change the second entry and not the first.
        static_cast<Headset &>(*m).makeCurrent(1);
        QSignalSpy changed(m.get(), &DeviceManager::deviceChanged);
        // The name contains characters that XML reserves. It must be escaped on writing and come
        // back unchanged, and the signal must carry the plain text.
        m->renameConfig(QStringLiteral("Night & <day>"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(profileNames(XmlTree::fromFile(settingsFile(m->device.name))),
                 (QStringList{"1:PROFILE1", "2:Night & <day>"}));
        QCOMPARE(changed.first().first().value<Device>().configs.at(1).name, QStringLiteral("Night & <day>"));
    }

    void switchByPositionAndByNumber()
    {
        // Positions and numbers disagree for profile 4, which lies at position 1, so confusing the
        // two would select the wrong profile.
        const auto m = manager(DeviceType::Keyboard, 3, {1, 4, 2});
        auto &k = static_cast<Keyboard &>(*m);
        QSignalSpy switched(&k, &DeviceManager::configSwitched);
        QSignalSpy changed(&k, &DeviceManager::deviceChanged);

        k.switchConfig(1);
        QCOMPARE(k.currentConfig.index, 4);
        // Switching by position does not announce itself; configSwitched belongs to the switch by
        // number, whose caller does not know the position.
        QCOMPARE(switched.count(), 0);
        QCOMPARE(attr(XmlTree::fromFile(settingsFile(k.device.name)), "index"), QStringLiteral("4"));

        k.switchConfigById(2);
        QCOMPARE(k.currentConfig.index, 2);
        QCOMPARE(switched.count(), 1);
        QCOMPARE(switched.first().first().toInt(), 2);   // its position
        const XmlTree::Node root = XmlTree::fromFile(settingsFile(k.device.name));
        QCOMPARE(attr(root, "index"), QStringLiteral("2"));
        QCOMPARE(profileNames(root), (QStringList{"1:PROFILE1", "4:PROFILE4", "2:PROFILE2"}));
        QCOMPARE(changed.count(), 3);   // one per save: the switch, then the number's save and its switch

        // Positions and numbers that no profile has change nothing.
        k.steps.clear();
        // The list has three entries, so 3 is just past the end, and no profile has the number 3
        // either. Both methods must return before saving or sending.
        k.switchConfig(3);
        k.switchConfig(-1);
        k.switchConfigById(3);
        QCOMPARE(switched.count(), 1);
        QCOMPARE(changed.count(), 3);
        QVERIFY(k.steps.isEmpty());
    }

    void resetPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("function");   // feature1..4, reportRate, correction
        QTest::addColumn<QString>("dpiIndex");
        QTest::addColumn<int>("keys");           // assignments left in keySet
        QTest::addColumn<int>("fnKeys");         // and in fnSet
        QTest::addColumn<QString>("mode");       // the main zone's mode after the reset
        // The keyboard restores the four features and clears both key layers, but keeps report
        // rate 3, correction 2 and DPI index 4.
        QTest::newRow("keyboard") << int(DeviceType::Keyboard) << 3 << "0 0 0 1 3 2" << "4" << 0 << 0 << "5";
        // Mice do the reverse: the features stay as set, while report rate, correction and DPI
        // index go back to 0, 0 and 1. Model 6 also keeps its Fn layer, which other mice lose.
        QTest::newRow("mouse model 6") << int(DeviceType::Mouse) << 6 << "1 1 1 0 0 0" << "1" << 0 << 1 << "5";
        QTest::newRow("other mouse") << int(DeviceType::Mouse) << 10 << "1 1 1 0 0 0" << "1" << 0 << 0 << "5";
        // The headset starts over from a fresh profile, so even the lighting mode falls back to 0.
        // Only the name "Mine" is carried across.
        QTest::newRow("headset") << int(DeviceType::Handset) << 11 << "0 0 0 1 2 0" << "0" << 0 << 0 << "0";
    }

    void resetPerKind()
    {
        QFETCH(int, kind);
        QFETCH(int, model);
        QFETCH(QString, function);
        QFETCH(QString, dpiIndex);
        QFETCH(int, keys);
        QFETCH(int, fnKeys);
        QFETCH(QString, mode);
        const auto m = manager(kind, model);
        DeviceConfig &c = m->currentConfig;
        // Each field gets a value that differs from what at least one kind resets it to, so kept
        // and reset fields can be told apart in the saved file.
        c.name = QStringLiteral("Mine");
        c.feature1 = c.feature2 = c.feature3 = 1;
        c.feature4 = 0;
        c.reportRate = 3;
        c.correction = 2;
        c.dpiIndex = 4;
        c.dpiLevels = {{0, 0, 800, 800, 0, QStringLiteral("FF0000")}, {1, 0, 1600, 1600, 0, QStringLiteral("00FF00")}};
        c.light.mode = 5;
        c.keySet.insert(3, macroCall(3, 1));
        c.fnSet.insert(4, macroCall(4, 1));
        m->resetConfig();

        // manager() makes profile 1 current, and the reset applies to the current profile.
        const XmlTree::Node saved = savedProfile(XmlTree::fromFile(settingsFile(m->device.name)), 1);
        QCOMPARE(attr(saved, "name"), QStringLiteral("Mine"));
        const XmlTree::Node f = child(saved, "function");
        QCOMPARE(QStringList({attr(f, "feature1"), attr(f, "feature2"), attr(f, "feature3"), attr(f, "feature4"),
                              attr(f, "reportRate"), attr(f, "correction")}).join(' '), function);
        QCOMPARE(attr(child(saved, "dpi"), "index"), dpiIndex);
        // DPI levels stay on keyboards and mice; the headset starts over.
        QCOMPARE(child(saved, "dpi").children.size(), kind == DeviceType::Handset ? 0 : 2);
        QCOMPARE(child(saved, "keySet").children.size(), keys);
        QCOMPARE(child(saved, "fnSet").children.size(), fnKeys);
        QCOMPARE(attr(child(saved, "light"), "mode"), mode);
    }

    void importRenumbersMacrosPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("macros");   // macroList numbers afterwards
        QTest::addColumn<QString>("keyCalls");    // the imported profile's calls: main layer, then Fn layer
        QTest::addColumn<int>("announced");       // macroChanged
        // The file brings macros 1 and 2, which become 4 and 5 behind the existing three.
        // Main-layer calls 2 and 7 turn into 5 and 0, and Fn calls 1 and 2 into 4 and 5.
        QTest::newRow("keyboard") << int(DeviceType::Keyboard) << QList<int>{1, 2, 3, 4, 5} << "5 0 | 4 5" << 1;
        QTest::newRow("mouse") << int(DeviceType::Mouse) << QList<int>{1, 2, 3, 4, 5} << "5 0 | 4 5" << 1;
        // The headset takes the profile but none of its macros, so the list stays as it is and
        // macroChanged has no reason to be sent. Its calls are not compared.
        QTest::newRow("headset") << int(DeviceType::Handset) << QList<int>{1, 2, 3} << "" << 0;
    }

    void importRenumbersMacrosPerKind()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, macros);
        QFETCH(QString, keyCalls);
        QFETCH(int, announced);

        // Exported from a device whose macros 1 and 2 are bound, macro 1 on the Fn layer only.
        macroList = {macro(1), macro(2), macro(3)};
        const auto source = manager(DeviceType::Keyboard, 3, {1});
        // Edits go to currentConfig, which is what exportConfig() writes; no save is needed before
        // exporting.
        source->currentConfig.keySet.insert(10, macroCall(10, 2));
        source->currentConfig.keySet.insert(11, macroCall(11, 7));   // a macro that no longer exists
        source->currentConfig.fnSet.insert(12, macroCall(12, 1));
        source->currentConfig.fnSet.insert(13, macroCall(13, 2));
        source->currentConfig.light.mode = 6;
        const QString path = dataPath + QStringLiteral("/exports/work.tp");
        QVERIFY(source->exportConfig(path));
        const XmlTree::Node exported = XmlTree::fromFile(path);
        // The call to macro 7 adds nothing, since there is no such macro to write, and macro 3 is
        // left out because no key calls it.
        QCOMPARE(exported.children.size(), 3);   // the profile and macros 1 and 2
        QCOMPARE(attr(exported.children.at(1), "index"), QStringLiteral("1"));
        QCOMPARE(attr(exported.children.at(2), "index"), QStringLiteral("2"));

        // Profiles 1 and 3 leave number 2 free. The import takes that number but is placed last,
        // so the file lists 1, 3, 2.
        const auto m = manager(kind, 11, {1, 3});
        m->device.lumera = 1;
        QSignalSpy changed(m.get(), &DeviceManager::deviceChanged);
        int macroChanged = 0;
        // macroChanged exists only on managers with keys. For the headset the cast gives null and
        // the count stays 0.
        if (auto *keys = dynamic_cast<KeyDeviceManager *>(m.get()))
            connect(keys, &KeyDeviceManager::macroChanged, this, [&] { ++macroChanged; });
        QVERIFY(m->importConfig(path));

        QList<int> numbers;
        for (const Macro &mac : macroList)
            numbers << mac.index;
        QCOMPARE(numbers, macros);
        // Added macros are renamed after their new number, so M2 from the file becomes Macro5.
        if (macros.size() > 3)
            QCOMPARE(macroList.at(4).name, QStringLiteral("Macro5"));
        QCOMPARE(macroChanged, announced);
        QCOMPARE(changed.count(), 1);

        const XmlTree::Node root = XmlTree::fromFile(settingsFile(m->device.name));
        QCOMPARE(profileNames(root), (QStringList{"1:PROFILE1", "3:PROFILE3", "2:PROFILE2"}));
        QCOMPARE(attr(root, "index"), QStringLiteral("2"));
        QCOMPARE(attr(root, "lumera"), QStringLiteral("0"));
        const XmlTree::Node imported = savedProfile(root, 2);
        QCOMPARE(attr(child(imported, "light"), "mode"), QStringLiteral("6"));
        // Keys are compared for keyboards and mice only.
        if (kind != DeviceType::Handset) {
            QStringList calls;
            for (const XmlTree::Node &item : child(imported, "keySet").children)
                calls << attr(item, "value");
            calls << "|";
            for (const XmlTree::Node &item : child(imported, "fnSet").children)
                calls << attr(item, "value");
            QCOMPARE(calls.join(' '), keyCalls);
        }
    }

    void unreadableImportChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");   // null: no file
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("not xml") << QByteArray("<Parameters alias='quor'><config>");
        QTest::newRow("no profile") << QByteArray("<Parameters alias='quor'><macro index='1'/></Parameters>");
    }

    void unreadableImportChangesNothing()
    {
        QFETCH(QByteArray, content);
        const QString path = dataPath + QStringLiteral("/exports/broken.tp");
        // init() clears the settings folder but not the exports folder, so a file from the
        // previous row has to be removed here, or the row without a file would read it.
        QFile::remove(path);
        if (!content.isNull())
            QVERIFY(SettingsTest::writeFile(path, content));
        macroList = {macro(1)};
        const auto m = manager(DeviceType::Keyboard, 3);
        QSignalSpy changed(m.get(), &DeviceManager::deviceChanged);
        int macroChanged = 0;
        connect(static_cast<KeyDeviceManager *>(m.get()), &KeyDeviceManager::macroChanged, this, [&] { ++macroChanged; });
        QVERIFY(!m->importConfig(path));
        // An empty path is refused like an unreadable file.
        QVERIFY(!m->importConfig(QString()));
        // Gives a wrongly scheduled refresh the chance to run before its absence is checked.
        QTest::qWait(1);
        QCOMPARE(m->device.configs.size(), 2);
        QCOMPARE(macroList.size(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(macroChanged, 0);
        QVERIFY(steps(*m).isEmpty());
        // The refused import must not even write the unchanged profiles: no settings file exists,
        // because none was saved before.
        QVERIFY(!QFile::exists(settingsFile(m->device.name)));
    }

    // ------------------------------------------------------------ what goes to the device

    void sendOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<int>>("light");   // power and mode of every profile; lumera flag
        QTest::addColumn<QStringList>("expected");
        const int kb = DeviceType::Keyboard;
        const int ms = DeviceType::Mouse;
        const int hs = DeviceType::Handset;
        // The plain case: light on, mode 0, and the device not in the lumera state.
        const QList<int> on{1, 0, 0};
        // The full sequence for mouse model 6, shared by switching and deleting. The slot is
        // selected first, and lighting follows the keys and DPI settings.
        const QStringList m6Send2{"selectSlot 2", "sendKeyTables 2", "sendReportRate 2", "sendCorrection 2",
                                  "sendDpiLevels 2", "sendDpiIndex 2", "sendLight 2", "sendLight2 2", "sendLight3 2",
                                  "sendLinkage 2"};
        // What the other mouse model sends after its slot has been written; its lighting goes out
        // through applyLighting in a single step.
        const QStringList plain2{"sendReportRate 2", "sendCorrection 2", "sendDpiLevels 2", "sendDpiIndex 2", "applyLighting 2"};

        // applyAll: profile 1 is current by number.
        QTest::newRow("applyAll K3") << kb << 3 << "applyAll" << on << QStringList{"sendMacros", "sendKeyTables 1", "sendLight 1"};
        // Model 4 has a second zone to send, with a pause of 10 between the two; model 3 sends one
        // zone and needs no pause.
        QTest::newRow("applyAll K4")
            << kb << 4 << "applyAll" << on << QStringList{"sendMacros", "sendKeyTables 1", "sendLight 1", "wait 10", "sendLight2 1"};
        QTest::newRow("applyAll K1: no lighting") << kb << 1 << "applyAll" << on << QStringList{"sendMacros", "sendKeyTables 1"};
        // Modes 11 and 12 replace the ordinary lighting by enterLumeraMode, and mode 11 asks for
        // soundLinkage as well.
        QTest::newRow("applyAll K4 mode 12")
            << kb << 4 << "applyAll" << QList<int>{1, 12, 0} << QStringList{"sendMacros", "sendKeyTables 1", "enterLumeraMode"};
        QTest::newRow("applyAll K3 mode 11")
            << kb << 3 << "applyAll" << QList<int>{1, 11, 0}
            << QStringList{"sendMacros", "sendKeyTables 1", "enterLumeraMode", "soundLinkage"};
        // With the light off the mode no longer counts, and the ordinary sendLight is used again.
        QTest::newRow("applyAll K3 mode 12 off")
            << kb << 3 << "applyAll" << QList<int>{0, 12, 0} << QStringList{"sendMacros", "sendKeyTables 1", "sendLight 1"};
        // Model 10 writes all its slots in one step instead of sending macros and key tables.
        QTest::newRow("applyAll K10")
            << kb << 10 << "applyAll" << on << QStringList{"writeAllSlots", "sendWinLock 1", "applyLighting 1"};
        // Macros are independent of a profile, so they still go out when the current number
        // matches none; everything that needs a profile is skipped.
        QTest::newRow("applyAll K3, no current number") << kb << 3 << "applyAll unnumbered" << on << QStringList{"sendMacros"};
        // The sequence ends with the on-board write, which depends on slot 1 having a profile; the
        // test body arranges that through mr1.
        QTest::newRow("applyAll M6")
            << ms << 6 << "applyAll" << on
            << QStringList{"sendMacros", "selectSlot 1", "sendKeyTables 1", "sendReportRate 1", "sendCorrection 1",
                           "sendDpiLevels 1", "sendDpiIndex 1", "sendLight 1", "sendLight2 1", "sendLight3 1",
                           "sendLinkage 1", "leaveAdvancedMode", "startOnboardWrite 1"};
        QTest::newRow("applyAll M10")
            << ms << 10 << "applyAll" << on
            << QStringList{"writeAllSlots", "sendReportRate 1", "sendCorrection 1", "sendDpiLevels 1", "sendDpiIndex 1", "applyLighting 1"};
        QTest::newRow("applyAll H11") << hs << 11 << "applyAll" << on << QStringList{"sendAudioSettings 1", "applyLighting 1"};
        // This model has nothing to send, yet applyAllAndSave below still saves.
        QTest::newRow("applyAll H12") << hs << 12 << "applyAll" << on << QStringList{};
        QTest::newRow("applyAllAndSave K3")
            << kb << 3 << "applyAllAndSave" << on << QStringList{"sendMacros", "sendKeyTables 1", "sendLight 1", "save"};
        QTest::newRow("applyAllAndSave H12") << hs << 12 << "applyAllAndSave" << on << QStringList{"save"};

        // switchConfig to position 1, profile 2.
        QTest::newRow("switch K3")
            << kb << 3 << "switchConfig" << on
            << QStringList{"save", "sendKeyTables 2", "sendWinLock 2", "sendLight 2", "leaveLumeraMode", "wait 50"};
        // Unlike applyAll, a switch sends the zones first, with pauses between them, and then
        // leaves and re-enters the mode with a pause of 50.
        QTest::newRow("switch K4 mode 11")
            << kb << 4 << "switchConfig" << QList<int>{1, 11, 0}
            << QStringList{"save", "sendKeyTables 2", "sendWinLock 2", "sendLight 2", "wait 10", "sendLight2 2", "wait 10",
                           "sendLight3 2", "leaveLumeraMode", "wait 50", "enterLumeraMode", "soundLinkage"};
        QTest::newRow("switch K3 mode 12")
            << kb << 3 << "switchConfig" << QList<int>{1, 12, 0}
            << QStringList{"save", "sendKeyTables 2", "sendWinLock 2", "sendLight 2", "leaveLumeraMode", "wait 50", "enterLumeraMode"};
        // The third number sets lumera to 1. The mode is then entered directly, without leaving it
        // first, and without soundLinkage although the mode is 11.
        QTest::newRow("switch K3 in the editor")
            << kb << 3 << "switchConfig" << QList<int>{1, 11, 1}
            << QStringList{"save", "sendKeyTables 2", "sendWinLock 2", "sendLight 2", "enterLumeraMode"};
        // Light off wins over both the mode and the lumera flag: nothing follows the zone itself.
        QTest::newRow("switch K3 light off")
            << kb << 3 << "switchConfig" << QList<int>{0, 11, 1} << QStringList{"save", "sendKeyTables 2", "sendWinLock 2", "sendLight 2"};
        QTest::newRow("switch K1") << kb << 1 << "switchConfig" << on << QStringList{"save", "sendKeyTables 2", "sendWinLock 2"};
        // Here the slot is written before the save, whereas mouse model 10 below saves first and
        // writes its slot afterwards.
        QTest::newRow("switch K10 saves")
            << kb << 10 << "switchConfig" << on << QStringList{"writeCurrentSlot 2", "save", "sendWinLock 2", "applyLighting 2"};
        QTest::newRow("switch M6") << ms << 6 << "switchConfig" << on << QStringList{"save"} + m6Send2 + QStringList{"leaveAdvancedMode"};
        // On this mouse mode 9 asks for sound and mode 10 does not, and either one enters the
        // advanced mode. Other modes leave it.
        QTest::newRow("switch M6 mode 9")
            << ms << 6 << "switchConfig" << QList<int>{1, 9, 0}
            << QStringList{"save"} + m6Send2 + QStringList{"enterAdvancedMode", "soundLinkage"};
        QTest::newRow("switch M6 mode 10")
            << ms << 6 << "switchConfig" << QList<int>{1, 10, 0} << QStringList{"save"} + m6Send2 + QStringList{"enterAdvancedMode"};
        // With the lumera flag set, mode 9 still enters the advanced mode, but soundLinkage is
        // left out.
        QTest::newRow("switch M6 in the editor")
            << ms << 6 << "switchConfig" << QList<int>{1, 9, 1} << QStringList{"save"} + m6Send2 + QStringList{"enterAdvancedMode"};
        // With the light off the advanced mode is neither entered nor left.
        QTest::newRow("switch M6 light off") << ms << 6 << "switchConfig" << QList<int>{0, 9, 1} << QStringList{"save"} + m6Send2;
        QTest::newRow("switch M10") << ms << 10 << "switchConfig" << on << QStringList{"save", "writeCurrentSlot 2"} + plain2;
        QTest::newRow("switch H11") << hs << 11 << "switchConfig" << on << QStringList{"save", "sendAudioSettings 2", "applyLighting 2"};
        // A switch on this model does not save either, while creating, deleting and resetting do.
        QTest::newRow("switch H12") << hs << 12 << "switchConfig" << on << QStringList{};

        // createConfig makes profile 3 (the new profile's light is on, mode 0).
        QTest::newRow("create K3") << kb << 3 << "createConfig" << on << QStringList{"save", "refreshData 3"};
        // The new profile is sent in full like a switched one. Keyboards instead only ask for a
        // refresh, as the rows around this one show.
        QTest::newRow("create M6")
            << ms << 6 << "createConfig" << on
            << QStringList{"save", "selectSlot 3", "sendKeyTables 3", "sendReportRate 3", "sendCorrection 3", "sendDpiLevels 3",
                           "sendDpiIndex 3", "sendLight 3", "sendLight2 3", "sendLight3 3", "sendLinkage 3", "leaveAdvancedMode"};
        QTest::newRow("create M10")
            << ms << 10 << "createConfig" << on
            << QStringList{"save", "writeCurrentSlot 3", "sendReportRate 3", "sendCorrection 3", "sendDpiLevels 3",
                           "sendDpiIndex 3", "applyLighting 3"};
        QTest::newRow("create H11") << hs << 11 << "createConfig" << on << QStringList{"save", "sendAudioSettings 3", "applyLighting 3"};
        QTest::newRow("create H12") << hs << 12 << "createConfig" << on << QStringList{"save"};

        // deleteConfig of position 0 leaves profile 2 current.
        QTest::newRow("delete K10") << kb << 10 << "deleteConfig" << on << QStringList{"save", "refreshData 2"};
        QTest::newRow("delete M6") << ms << 6 << "deleteConfig" << on << QStringList{"save"} + m6Send2 + QStringList{"leaveAdvancedMode"};
        QTest::newRow("delete M10") << ms << 10 << "deleteConfig" << on << QStringList{"save", "writeCurrentSlot 2"} + plain2;
        QTest::newRow("delete H11") << hs << 11 << "deleteConfig" << on << QStringList{"save", "sendAudioSettings 2", "applyLighting 2"};
        QTest::newRow("delete H12") << hs << 12 << "deleteConfig" << on << QStringList{"save"};

        // resetConfig of profile 1.
        QTest::newRow("reset K3") << kb << 3 << "resetConfig" << on << QStringList{"sendKeyTables 1", "sendWinLock 1", "save"};
        QTest::newRow("reset K10")
            << kb << 10 << "resetConfig" << on << QStringList{"writeCurrentSlot 1", "sendWinLock 1", "sendWinLock 1", "save"};
        // A reset sends just what it changed: no slot selection and no lighting. The DPI index
        // goes ahead of the levels here, the other way round from a full send, and the save comes
        // last.
        QTest::newRow("reset M6")
            << ms << 6 << "resetConfig" << on
            << QStringList{"sendKeyTables 1", "sendDpiIndex 1", "sendDpiLevels 1", "sendReportRate 1", "sendCorrection 1", "save"};
        QTest::newRow("reset M10")
            << ms << 10 << "resetConfig" << on
            << QStringList{"writeCurrentSlot 1", "sendDpiIndex 1", "sendDpiLevels 1", "sendReportRate 1", "sendCorrection 1", "save"};
        // The headset saves before it sends, unlike the reset on keyboards and mice.
        QTest::newRow("reset H11") << hs << 11 << "resetConfig" << on << QStringList{"save", "sendAudioSettings 1", "applyLighting 1"};
        QTest::newRow("reset H12") << hs << 12 << "resetConfig" << on << QStringList{"save"};
    }

    void sendOrder()
    {
        QFETCH(int, kind);
        QFETCH(int, model);
        QFETCH(QString, operation);
        QFETCH(QList<int>, light);
        QFETCH(QStringList, expected);
        const auto m = manager(kind, model);
        // All profiles get the same light, because the operation may move to another one before it
        // sends.
        for (DeviceConfig &c : m->device.configs) {
            c.light.power = light.at(0);
            c.light.mode = light.at(1);
        }
        // Needed because manager() copied the first profile before the light was changed.
        m->currentConfig = m->device.configs.first();
        m->device.lumera = light.at(2);
        // Gives slot 1 to profile 1. Without it applyAll on mouse model 6 would not start the
        // on-board write.
        m->device.mr1 = 1;
        // Only the mouse has this flag; for the other kinds the cast gives null.
        if (auto *mouse = dynamic_cast<Mouse *>(m.get()))
            mouse->firstInitPending = true;

        if (operation == QLatin1String("applyAll"))
            m->applyAll();
        else if (operation == QLatin1String("applyAll unnumbered")) {
            // No profile has the number 9, so the lookup of the current one fails.
            m->device.index = 9;
            m->applyAll();
        } else if (operation == QLatin1String("applyAllAndSave"))
            m->applyAllAndSave();
        else if (operation == QLatin1String("switchConfig"))
            m->switchConfig(1);
        else if (operation == QLatin1String("createConfig"))
            m->createConfig({});
        else if (operation == QLatin1String("deleteConfig"))
            m->deleteConfig(0);
        else if (operation == QLatin1String("resetConfig"))
            m->resetConfig();
        // The keyboard's deferred refresh runs on the next turn of the event loop.
        QTest::qWait(1);
        // The complete list is compared, so an extra, missing or swapped step fails the row.
        QCOMPARE(steps(*m), expected);
    }

    void mouseModel6ApplyAllEndsTheInitialWrite()
    {
        // Built directly and not through manager(), because the test needs the mouse's own flags
        // and slots without a profile.
        Mouse m;
        m.device.model = 6;
        m.device.configs = {profile(1)};
        m.device.index = 1;
        m.applyAll();
        // The flag is cleared even though there was nothing to write, so the initial write does
        // not stay pending.
        QVERIFY(!m.initialWritePending);
        QVERIFY(!m.steps.contains("startOnboardWrite 1"));   // no profile in slot 1

        // No profile by the current number: nothing sent, the flag stays.
        Mouse other;
        other.device.model = 6;
        // The only profile is number 1, so current number 4 finds nothing.
        other.device.index = 4;
        other.device.configs = {profile(1)};
        other.applyAll();
        QVERIFY(other.initialWritePending);
        QCOMPARE(other.steps, QStringList{"sendMacros"});
    }

    // ------------------------------------------------------------ saving and uploading

    void uploadOnlyWhileLoggedIn()
    {
        QuorTest::FakeWebService service;
        // Every request gets this reply unless the test queues another one.
        service.fallback = {200, "{\"errcode\":\"0\"}"};
        QuorTest::setServiceRoot(service.root());
        const auto m = manager(DeviceType::Mouse, 6);
        QuorTest::UploadRelay relay;
        // The manager only announces a save; the relay turns that into the web request, so without
        // this wiring no upload would arrive.
        relay.wire(&*m);

        m->saveConfig();
        QVERIFY(service.requests.isEmpty());

        // The login state is looked at for each save, so the same manager starts uploading as soon
        // as it changes.
        isLogin = true;
        m->saveConfig();
        QTRY_COMPARE(service.requests.size(), 1);
        QCOMPARE(service.requests.first().method, QByteArray("POST"));
        // The address ends in the device name that manager() built from kind 2 and model 6.
        QCOMPARE(service.requests.first().target, QByteArray("/v1/user-conf/kestro-2-6"));
        QVERIFY(service.requests.first().body.contains("<Parameters"));

        // A slider's live steps are saved without an upload.
        static_cast<Mouse &>(*m).currentConfig.dpiIndex = 3;
        m->saveConfigWithoutUpload();
        // Still the one request from the save before.
        QCOMPARE(service.requests.size(), 1);
        // The step is in the file all the same: the value set on currentConfig was carried into
        // profile 1 by the save.
        QCOMPARE(attr(child(savedProfile(XmlTree::fromFile(settingsFile(m->device.name)), 1), "dpi"), "index"),
                 QStringLiteral("3"));
    }

    void failedWriteIsNotUploadedAndToldOnce()
    {
        QuorTest::FakeWebService service;
        QuorTest::setServiceRoot(service.root());
        isLogin = true;
        const auto m = manager(DeviceType::Keyboard, 3);
        QuorTest::UploadRelay relay;
        relay.wire(&*m);
        // Writes a good file first, so the test can show that a failed save leaves its bytes as
        // they were.
        QVERIFY(SettingsXml::writeDeviceProfile(m->device, xmlFolder()));
        const QByteArray before = SettingsTest::readFile(settingsFile(m->device.name));

        // Refusing the commit makes every following save fail at the last moment, after the new
        // content has been prepared.
        SettingsXml::beforeCommit = [](const QString &) { return false; };
        QSignalSpy failed(m.get(), &DeviceManager::saveFailed);
        QSignalSpy changed(m.get(), &DeviceManager::deviceChanged);
        QuorTest::LogCapture log;
        // Two failures in a row, of which only the first may raise saveFailed.
        m->renameConfig(QStringLiteral("lost"));
        m->renameConfig(QStringLiteral("lost again"));
        QCOMPARE(failed.count(), 1);
        // The page's record still follows the change.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().value<Device>().configs.first().name, QStringLiteral("lost again"));
        // Logged in and wired, so the failed write is the one thing that holds the upload back.
        QVERIFY(service.requests.isEmpty());
        QCOMPARE(SettingsTest::readFile(settingsFile(m->device.name)), before);
        QVERIFY(log.messages().join('\n').contains("settings file not written"));

        // Once per run of the program, whichever manager fails next.
        const auto other = manager(DeviceType::Handset, 11);
        // A second manager of another kind fails as well but stays silent, because the flag is
        // shared by all managers and not kept per object.
        QSignalSpy otherFailed(other.get(), &DeviceManager::saveFailed);
        other->saveConfig();
        QCOMPARE(otherFailed.count(), 0);

        // With the hook gone, the next save succeeds and is uploaded: an earlier failure does not
        // block later ones.
        SettingsXml::beforeCommit = nullptr;
        m->saveConfig();
        QTRY_COMPARE(service.requests.size(), 1);
    }

    void oneDeviceChangedPerSave()
    {
        macroList = {macro(1)};
        // Three profiles at the start. Creating makes four, deleting position 3 removes that new
        // one again, and the import brings the count back to four, which the last signal must
        // carry.
        const auto m = manager(DeviceType::Mouse, 10, {1, 2, 3});
        auto &mouse = static_cast<Mouse &>(*m);
        QSignalSpy changed(&mouse, &DeviceManager::deviceChanged);
        const QString exported = dataPath + QStringLiteral("/exports/one.tp");
        QVERIFY(mouse.exportConfig(exported));
        QCOMPARE(changed.count(), 0);   // an export leaves the settings file alone
        mouse.renameConfig(QStringLiteral("x"));
        mouse.createConfig({});
        mouse.switchConfig(0);
        mouse.deleteConfig(3);
        mouse.resetConfig();
        QVERIFY(mouse.importConfig(exported));
        mouse.applyAllAndSave();
        // Compares signals with the recorded saves, so an operation that saved twice or announced
        // without saving would be caught. The count of 7 covers the seven calls from renameConfig
        // to applyAllAndSave.
        QCOMPARE(changed.count(), mouse.steps.count("save"));
        QCOMPARE(changed.count(), 7);
        // Each carries the device as it was saved.
        QCOMPARE(changed.last().first().value<Device>().configs.size(), 4);
    }
};

QUOR_TEST_MAIN(TestProfileOperations)
#include "tst_profileoperations.moc"
