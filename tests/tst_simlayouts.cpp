// The made-up layout files and pictures the simulated-devices app installs for
// the fixture catalogue: each reads back through the program's own reader with
// keys where the pages need them and mode lists, the keys lie apart inside the
// picture, the pictures load, and files already there are kept.

#include "quortest.h"

#include "cataloguetest.h"
#include "simlayouts.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "manager/devicelayout.h"
#include "widget/picture/devicepicture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {

Device catalogueDevice(const QString &name)
{
    for (const QString &file : {QStringLiteral("keyboard.tml"), QStringLiteral("mouse.tml")})
        for (const Device &d : Catalogue::readDevices(Catalogue::folder() + QLatin1Char('/') + file))
            if (d.name == name)
                return d;
    return Device();
}

} // namespace

class TestSimLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QuorTest::installCatalogue());
        // The data folder outlives a run; what an earlier run left (the kept
        // layout of the last case) would be kept again.
        for (const char *name :
             {"kestro-q140", "kestro-q150", "kestro-k10", "kestro-m1", "kestro-m2", "kestro-m6", "kestro-m10", "kestro-h1"}) {
            const Device device = catalogueDevice(QString::fromLatin1(name));
            QFile::remove(DeviceLayout::filePath(device));
            QDir(QFileInfo(DevicePicture::path(device, QString(), false)).absolutePath()).removeRecursively();
        }
        QVERIFY(QuorTest::installSimLayouts());
    }

    void fixtureDevicesLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("reader");
        QTest::addColumn<int>("keys");        // elements tagged "key"
        QTest::addColumn<int>("zones");       // other elements
        QTest::newRow("full-size keyboard") << "kestro-q140" << int(DeviceLayout::KeyboardReader) << 104 << 0;
        QTest::newRow("second keyboard") << "kestro-q150" << int(DeviceLayout::KeyboardReader) << 104 << 0;
        QTest::newRow("tenkeyless keyboard") << "kestro-k10" << int(DeviceLayout::KeyboardReader) << 87 << 0;
        QTest::newRow("mouse") << "kestro-m1" << int(DeviceLayout::MouseReader) << 6 << 2;
        QTest::newRow("wireless mouse") << "kestro-m2" << int(DeviceLayout::MouseReader) << 6 << 2;
        QTest::newRow("model-10 mouse") << "kestro-m10" << int(DeviceLayout::MouseReader) << 6 << 2;
        QTest::newRow("headset") << "kestro-h1" << int(DeviceLayout::HandsetReader) << 0 << 0;
    }

    void fixtureDevicesLoad()
    {
        QFETCH(QString, name);
        QFETCH(int, reader);
        QFETCH(int, keys);
        QFETCH(int, zones);
        Device device = catalogueDevice(name);
        QCOMPARE(device.name, name);
        DeviceLayout::read(device, DeviceLayout::Reader(reader));

        QList<QRectF> keyRects;
        QSet<int> indexes;
        for (const KeyBtn &k : qAsConst(device.keys)) {
            if (k.tag != QLatin1String("key"))
                continue;
            const QRectF r(k.x, k.y, k.width, k.height);
            QVERIFY2(QRectF(0, 0, device.width + (reader == DeviceLayout::MouseReader ? 440 : 0), device.height + 30)
                         .contains(r),
                     qPrintable(QStringLiteral("key %1 outside the picture").arg(k.index)));
            for (const QRectF &other : qAsConst(keyRects))
                QVERIFY2(!r.intersects(other), qPrintable(QStringLiteral("key %1 overlaps another").arg(k.index)));
            keyRects << r;
            indexes << k.index;
        }
        QCOMPARE(keyRects.size(), keys);
        QCOMPARE(indexes.size(), keys);
        QCOMPARE(device.keys.size() - keys, zones);
        QVERIFY(device.list1.size() >= 4);
        QCOMPARE(device.list2.isEmpty(), reader == DeviceLayout::HandsetReader);

        // The pictures the page and the home row show.
        const QImage photograph(DevicePicture::path(device, QString(), true));
        QCOMPARE(photograph.size(), QSize(device.width, device.height) * 2);
        for (const char *suffix : {"_in", "_out", "_tran"})
            QVERIFY2(!QImage(DevicePicture::path(device, QLatin1String(suffix), false)).isNull(), suffix);
    }

    void existingFilesAreKept()
    {
        const Device device = catalogueDevice(QStringLiteral("kestro-q140"));
        const QString own = QStringLiteral("<layout><key index='1' x='0' y='0' width='40' height='40'/></layout>");
        QVERIFY(QuorTest::writeBase64File(DeviceLayout::filePath(device), own));
        const QString picture = DevicePicture::path(device, QStringLiteral("_in"), false);
        QVERIFY(QFile::remove(picture));

        QVERIFY(QuorTest::installSimLayouts());
        Device read = device;
        DeviceLayout::read(read, DeviceLayout::KeyboardReader);
        QCOMPARE(read.keys.size(), 1);
        // A device whose layout is there is left alone altogether.
        QVERIFY(!QFile::exists(picture));
    }
};

QUOR_TEST_MAIN(TestSimLayouts)
#include "tst_simlayouts.moc"
