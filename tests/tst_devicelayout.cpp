// The layout file a manager reads when it takes a device: which file a
// device and its layout variant name, the mode lists of the three zones, the
// key attributes each kind reads, and files that are missing or broken.

#include "quortest.h"

#include "cataloguetest.h"

#include "core/global.h"
#include "core/quorbroadcast.h"
#include "manager/devicelayout.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"

#include <QDir>

#include <memory>

namespace {

// The tests write where the reader will look, so this must stay in step with the path
// DeviceLayout::read builds. The base name comes in finished form, with underscores and any
// variant suffix.
QString layoutPath(const QString &baseName)
{
    return QStringLiteral("%1/bin/tml/%2.tml").arg(dataPath, baseName);
}

// Wraps the children in a single root element, so a case can pass several siblings in a row. False
// means the file was not written, and callers check it so that a failed fixture is not taken for a
// reader that found nothing.
bool writeLayout(const QString &baseName, const QString &children)
{
    return QuorTest::writeBase64File(layoutPath(baseName), QStringLiteral("<layout>%1</layout>").arg(children));
}

// Written like a model attribute, so expected lists can be given as the same text. An empty list
// gives "", which differs from a list holding one 0 ("0").
QString listText(const QList<int> &list)
{
    QStringList parts;
    for (int v : list)
        parts << QString::number(v);
    return parts.join(',');
}

// Every field of a key, in declaration order.
QString dump(const KeyBtn &k)
{
    // The bars part the codes, the first rectangle, editable, the second rectangle and the tag.
    // Coordinates print in short form, 10.5 as "10.5" and 20.0 as "20", which the expected rows
    // rely on.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 | %9 %10 %11 %12 | %13 | %14 %15 %16 %17 | %18")
        .arg(k.index).arg(k.index2).arg(k.lightIndex).arg(k.vkCode).arg(k.mDef).arg(k.fnCode).arg(k.row).arg(k.column)
        .arg(double(k.x)).arg(double(k.y)).arg(k.width).arg(k.height)
        .arg(k.editable)
        .arg(double(k.x2)).arg(double(k.y2)).arg(k.width2).arg(k.height2)
        .arg(k.tag);
}

// Reads through the kind's own manager, as setDevice does.
void readAs(int type, Device &device)
{
    // Each manager is a temporary that lives for the one call; the result stays in the caller's
    // device. Any type other than keyboard or mouse goes to DHManager.
    if (type == DeviceType::Keyboard)
        DKManager().readLayout(device);
    else if (type == DeviceType::Mouse)
        DMManager().readLayout(device);
    else
        DHManager().readLayout(device);
}

Device named(const QString &name, int variant = 0)
{
    Device d;
    d.name = name;
    d.layoutVariant = variant;
    return d;
}

// The three rectangles hold different numbers, so a reader that takes x where it should take x1 or
// x2 shows up in the dump.
const QString Full = QStringLiteral(
    "index='7' lightIndex='30' vkCode='65' mDef='3' fnCode='112' row='2' column='4' x='10.5' y='20' width='40' "
    "height='41' editable='2' x1='1.5' y1='2.5' width1='11' height1='12' x2='3.5' y2='4.5' width2='13' height2='14'");

} // namespace

class TestDeviceLayout : public QObject
{
    Q_OBJECT

    QObject busOwner;

private slots:
    void initTestCase() { QuorBroadcast::create(&busOwner); }

    // Runs before every data row, so no row can read a file left by an earlier one. The "missing"
    // row depends on this.
    void init() { QDir(dataPath + QStringLiteral("/bin/tml")).removeRecursively(); }

    void fileOfTheLayoutVariant_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("none") << 0 << "ab_cd_ef";
        QTest::newRow("UK") << 1 << "ab_cd_ef_uk";
        QTest::newRow("Korean") << 2 << "ab_cd_ef_kr";
        QTest::newRow("Japanese") << 3 << "ab_cd_ef_jp";
        QTest::newRow("German") << 4 << "ab_cd_ef_de";
        // A variant without a suffix of its own falls back to the plain name, as 0 does.
        QTest::newRow("unknown") << 7 << "ab_cd_ef";
    }

    void fileOfTheLayoutVariant()
    {
        QFETCH(int, variant);
        QFETCH(QString, baseName);
        // The wanted file has one key with index 1 and the decoy has two others, so both the count
        // and the index tell which file was read.
        QVERIFY(writeLayout(baseName, "<key index='1'/>"));
        // A file under another variant's name is not read.
        QVERIFY(writeLayout(baseName == "ab_cd_ef" ? "ab_cd_ef_uk" : "ab_cd_ef", "<key index='2'/><key index='3'/>"));
        // The dashes turn into underscores and the suffix follows: "ab-cd-ef" with variant 1 is
        // read from ab_cd_ef_uk.
        Device device = named("ab-cd-ef", variant);
        DeviceLayout::read(device, DeviceLayout::KeyboardReader);
        QCOMPARE(device.keys.size(), 1);
        QCOMPARE(device.keys.first().index, 1);
    }

    void modeLists_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("children");
        QTest::addColumn<QStringList>("lists");   // list1, list2, list3 after reading; each starts as "9"
        QTest::newRow("numbers in order") << int(DeviceType::Keyboard) << "<lightModel><list1 model='17,0,1,3'/></lightModel>"
                                          << QStringList{"17,0,1,3", "9", "9"};
        // An empty part keeps its place as a 0 instead of being dropped, so later numbers do not
        // move up.
        QTest::newRow("empty part reads 0") << int(DeviceType::Keyboard) << "<lightModel><list1 model='3,,5'/></lightModel>"
                                            << QStringList{"3,0,5", "9", "9"};
        QTest::newRow("empty text is one 0") << int(DeviceType::Mouse) << "<lightModel><list2 model=''/></lightModel>"
                                             << QStringList{"9", "0", "9"};
        QTest::newRow("not a number reads 0") << int(DeviceType::Mouse) << "<lightModel><list1 model='4,x'/></lightModel>"
                                              << QStringList{"4,0", "9", "9"};
        QTest::newRow("absent list kept")
            << int(DeviceType::Keyboard) << "<lightModel><list1 model='1'/><list2 model='2'/></lightModel>"
            << QStringList{"1", "2", "9"};
        QTest::newRow("only the third") << int(DeviceType::Mouse) << "<lightModel><list3 model='5,6'/></lightModel>"
                                        << QStringList{"9", "9", "5,6"};
        QTest::newRow("first child of a name counts")
            << int(DeviceType::Keyboard) << "<lightModel><list1 model='1'/><list1 model='2'/></lightModel>"
            << QStringList{"1", "9", "9"};
        // The override works per list: the second element replaces list1 with 8, but has no list2,
        // so the 2 from the first element stays.
        QTest::newRow("last element holding a list decides")
            << int(DeviceType::Keyboard)
            << "<lightModel><list1 model='1'/><list2 model='2'/></lightModel><lightModel><list1 model='8'/></lightModel>"
            << QStringList{"8", "2", "9"};
        QTest::newRow("headset reads the first list only")
            << int(DeviceType::Handset) << "<lightModel><list1 model='11'/><list2 model='2'/><list3 model='3'/></lightModel>"
            << QStringList{"11", "9", "9"};
    }

    void modeLists()
    {
        QFETCH(int, type);
        QFETCH(QString, children);
        QFETCH(QStringList, lists);
        QVERIFY(writeLayout("kestro_x1", children + "<key index='0'/>"));
        Device device = named("kestro-x1");
        // The 9 tells a list the reader left alone from one it emptied or filled.
        device.list1 = device.list2 = device.list3 = {9};
        readAs(type, device);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{listText(device.list1), listText(device.list2), listText(device.list3)}), lists);
        QCOMPARE(device.keys.size(), 1); // the mode lists are no key
    }

    void keyAttributesPerKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("key");
        // index fills both index and index2. The given mDef of 3 is ignored and stays -1, and the
        // x1 and x2 groups are not read, so the second rectangle is all 0.
        QTest::newRow("keyboard, every attribute") << int(DeviceType::Keyboard) << "<key " + Full + "/>"
                                                   << "7 7 30 65 -1 112 2 4 | 10.5 20 40 41 | 2 | 0 0 0 0 | key";
        // An absent number reads 0, but an absent editable reads -1. The next row shows the
        // difference: an editable that is present but not a number reads 0.
        QTest::newRow("keyboard, none") << int(DeviceType::Keyboard) << "<key/>"
                                        << "0 0 0 0 -1 0 0 0 | 0 0 0 0 | -1 | 0 0 0 0 | key";
        QTest::newRow("keyboard, not numbers") << int(DeviceType::Keyboard) << "<light index='a' x='b' editable='c'/>"
                                               << "0 0 0 0 -1 0 0 0 | 0 0 0 0 | 0 | 0 0 0 0 | light";
        // Here the first rectangle comes from the x1 group and the second from the x2 group; x, y,
        // width and height are ignored. Fields this kind does not read stay at -1.
        QTest::newRow("mouse, every attribute") << int(DeviceType::Mouse) << "<key " + Full + "/>"
                                                << "7 -1 -1 65 3 -1 -1 -1 | 1.5 2.5 11 12 | -1 | 3.5 4.5 13 14 | key";
        // Any element name makes a key and is kept as its tag. vkCode and mDef are read for this
        // kind, so they are 0 when absent, not -1.
        QTest::newRow("mouse, a light element") << int(DeviceType::Mouse) << "<logo x1='10.5'/>"
                                                << "0 -1 -1 0 0 -1 -1 -1 | 10.5 0 0 0 | -1 | 0 0 0 0 | logo";
        QTest::newRow("headset reads as a mouse") << int(DeviceType::Handset) << "<key " + Full + "/>"
                                                  << "7 -1 -1 65 3 -1 -1 -1 | 1.5 2.5 11 12 | -1 | 3.5 4.5 13 14 | key";
    }

    void keyAttributesPerKind()
    {
        QFETCH(int, type);
        QFETCH(QString, element);
        QFETCH(QString, key);
        QVERIFY(writeLayout("kestro_x1", element + "<key index='-4'/><key index='-4'/>"));
        Device device = named("kestro-x1");
        readAs(type, device);
        // Checked before first() and at() below, which need the entries to exist; a failed
        // QCOMPARE returns from the test.
        QCOMPARE(device.keys.size(), 3);
        QCOMPARE(dump(device.keys.first()), key);
        // Taken as they are: negative and repeated indexes too, in file order.
        QCOMPARE(device.keys.at(1).index, -4);
        QCOMPARE(device.keys.at(2).index, -4);
    }

    void unreadableFileLeavesNoKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");   // empty: no file
        QTest::newRow("missing") << "kestro-x1" << QByteArray();
        QTest::newRow("not Base64") << "kestro-x1" << QByteArray("<layout><key index='1'/></layout> !!");
        // Valid Base64, so it gets past the decoding and fails in the XML. The key stands before
        // the error, and even so must not be kept.
        QTest::newRow("malformed XML") << "kestro-x1" << QByteArray("<layout><key index='1'>").toBase64();
        // A catalogue name cannot lead the path out of the folder.
        QTest::newRow("unsafe name") << "../kestro-x1" << QByteArray("<layout><key index='1'/></layout>").toBase64();
    }

    void unreadableFileLeavesNoKeys()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        if (!content.isEmpty()) {
            QDir().mkpath(dataPath + "/bin/tml");
            // The file object is local to this block, so it is closed and its content flushed
            // before the read below.
            QFile file(layoutPath(deviceImageName(name, 0)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        Device device = named(name);
        // Starts with keys and a mode list in place: a failed read must drop the old keys but
        // leave list2 as it was, though MouseReader does read that list from a good file.
        device.keys = {KeyBtn(), KeyBtn()};
        device.list2 = {4};
        DeviceLayout::read(device, DeviceLayout::MouseReader);
        QVERIFY(device.keys.isEmpty());
        QCOMPARE(device.list2, QList<int>{4});
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
QUOR_TEST_MAIN(TestDeviceLayout)
#include "tst_devicelayout.moc"
