// Defaults of the shared records that the settings readers and writers rely on,
// the Device equality used by every device list, and copy independence.

#include "quortest.h"

#include "core/device.h"
#include "core/deviceconfig.h"
#include "core/macro.h"

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void deviceDefaults()
    {
        const Device d;
        QCOMPARE(d.type, -1);
        QCOMPARE(d.model, -1);
        QCOMPARE(d.width, -1);
        QCOMPARE(d.height, -1);
        QCOMPARE(d.index, -1);
        QVERIFY(!d.viaDongle && !d.hasFn && !d.hasBT && !d.opened && !d.winLockState);
        QCOMPARE(d.firmwareKind, 0);
        QCOMPARE(d.edition1, 0);
        QCOMPARE(d.edition2, 0);
        QCOMPARE(d.layoutVariant, 0);
        QCOMPARE(d.lumera, 0);
        QCOMPARE(d.point, QPoint(0, 0));
        QCOMPARE(QList<int>({d.mr1, d.mr2, d.mr3, d.mr4}), QList<int>({0, 0, 0, 0}));
        QVERIFY(d.name.isEmpty() && d.pid.isEmpty() && d.version.isEmpty());
        QVERIFY(d.keys.isEmpty() && d.configs.isEmpty() && d.list1.isEmpty());

        const Dongle g;
        QCOMPARE(g.firmwareKind, 0);
        QVERIFY(!g.opened);
        QCOMPARE(g.device.type, -1);
    }

    void keyDefaults()
    {
        const Key k;
        QCOMPARE(k.vkCode, -1);
        QCOMPARE(k.scanCode, -1);
        QVERIFY(k.name.isEmpty() && k.hidCode.isEmpty() && k.value.isEmpty());

        const KeyBtn b;
        for (int v : {b.index, b.index2, b.lightIndex, b.vkCode, b.mDef, b.fnCode, b.row, b.column, b.editable})
            QCOMPARE(v, -1);
        for (int v : {b.width, b.height, b.width2, b.height2})
            QCOMPARE(v, 0);
        QCOMPARE(b.x, 0.0f);
        QCOMPARE(b.y2, 0.0f);
        QVERIFY(b.tag.isEmpty());

        QVERIFY(!KeyLight().color.isValid());
        QVERIFY(!RibbonItem().color.isValid());
    }

    void profileDefaults()
    {
        const DeviceConfig c;
        QCOMPARE(c.index, -1);
        QVERIFY(c.name.isEmpty());
        QCOMPARE(c.light.power, 1);
        QCOMPARE(c.light.mode, 0);
        QCOMPARE(c.light.speed, 2);
        QCOMPARE(c.light.brightness, 9);
        QCOMPARE(c.light.width, 1);
        QCOMPARE(c.light.rgb, QStringLiteral("FF0000"));
        QCOMPARE(c.light.rgbhx, QStringLiteral("FF00000000FF"));
        for (const LightSubZone &z : {c.light2, c.light3}) {
            QCOMPARE(z.linkage, 0);
            QCOMPARE(z.type, 0);
            QCOMPARE(z.speed, 2);
            QCOMPARE(z.brightness, 9);
            QCOMPARE(z.width, 1);
            QCOMPARE(z.rgb, QStringLiteral("FF0000"));
            QCOMPARE(z.rgbhx, QStringLiteral("FF00000000FF"));
        }
        QCOMPARE(c.dpiIndex, 0);
        QVERIFY(c.dpiLevels.isEmpty());
        QCOMPARE(QList<int>({c.dpsPower, c.v3dPower, c.v3dIndex, c.scene, c.sensitivity, c.footsteps, c.voice}),
                 QList<int>({0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(c.highPitch, 6);
        QCOMPARE(c.lowPitch, 6);
        QCOMPARE(QList<int>({c.feature1, c.feature2, c.feature3, c.feature4}), QList<int>({0, 0, 0, 1}));
        QCOMPARE(c.reportRate, 2);
        QCOMPARE(c.correction, 0);
        QVERIFY(c.keySet.isEmpty() && c.fnSet.isEmpty());

        const KeyAssignment a;
        QCOMPARE(QList<int>({a.keyIndex, a.type, a.mode, a.repeat}), QList<int>({-1, -1, -1, -1}));
        QCOMPARE(a.key.vkCode, -1);

        const MacroEvent e;
        QCOMPARE(e.delay, 0);
        QCOMPARE(e.keyCode, -1);
        QCOMPARE(e.tag, -1);
        QVERIFY(e.type.isEmpty() && e.name.isEmpty() && e.state.isEmpty());
    }

    void deviceEquality_data()
    {
        QTest::addColumn<QString>("nameA");
        QTest::addColumn<QString>("pidA");
        QTest::addColumn<QString>("nameB");
        QTest::addColumn<QString>("pidB");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same pid, other name") << "kestro-q140" << "0140" << "kestro-q140-halvet" << "0140" << true;
        QTest::newRow("same name, other pid") << "kestro-m1" << "0201" << "kestro-m1" << "0202" << true;
        QTest::newRow("both differ") << "a" << "0001" << "b" << "0002" << false;
        QTest::newRow("two defaults") << "" << "" << "" << "" << true;
        QTest::newRow("case matters") << "Kestro" << "00AB" << "kestro" << "00ab" << false;
    }

    void deviceEquality()
    {
        QFETCH(QString, nameA);
        QFETCH(QString, pidA);
        QFETCH(QString, nameB);
        QFETCH(QString, pidB);
        QFETCH(bool, equal);
        Device a, b;
        a.name = nameA; a.pid = pidA;
        b.name = nameB; b.pid = pidB;
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
    }

    void deviceListOperations()
    {
        auto make = [](const QString &name, const QString &pid, int type) {
            Device d; d.name = name; d.pid = pid; d.type = type; return d;
        };
        QList<Device> list{make("k1", "0001", 1), make("m1", "0002", 2), make("k1b", "0001", 3)};

        // Lookups find the first equal element.
        QCOMPARE(list.indexOf(make("other", "0001", 0)), 0);
        QVERIFY(list.contains(make("m1", "", 0)));

        // Removal takes only the first equal element.
        QVERIFY(list.removeOne(make("x", "0001", 0)));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1).name, QStringLiteral("k1b"));

        // No equal element: unchanged, reports false.
        QVERIFY(!list.removeOne(make("none", "FFFF", 0)));
        QCOMPARE(list.size(), 2);
    }

    void copiesAreIndependent()
    {
        Device source;
        DeviceConfig config;
        config.index = 1;
        config.name = QStringLiteral("P1");
        KeyAssignment a;
        a.keyIndex = 5;
        a.type = FeatureRemap;
        a.value = QStringLiteral("65");
        config.keySet.insert(5, a);
        source.configs.append(config);

        Device copy = source;
        copy.configs[0].name = QStringLiteral("changed");
        copy.configs[0].keySet[5].value = QStringLiteral("66");
        copy.configs[0].keySet.insert(5, KeyAssignment());   // inserting replaces
        QCOMPARE(copy.configs[0].keySet.size(), 1);
        QCOMPARE(source.configs[0].name, QStringLiteral("P1"));
        QCOMPARE(source.configs[0].keySet.value(5).value, QStringLiteral("65"));

        Macro m;
        m.index = 1;
        m.events.append(MacroEvent());
        Macro mc = m;
        mc.events[0].delay = 50;
        mc.events.append(MacroEvent());
        QCOMPARE(m.events.size(), 1);
        QCOMPARE(m.events[0].delay, 0);
    }

    void dongleMetaType()
    {
        const int id = qRegisterMetaType<Dongle>("Dongle");
        QCOMPARE(QMetaType::type("Dongle"), id);
        Dongle d;
        d.name = QStringLiteral("kestro-dongle");
        d.device.pid = QStringLiteral("0140");
        const QVariant v = QVariant::fromValue(d);
        QCOMPARE(v.userType(), id);
        QCOMPARE(v.value<Dongle>().device.pid, QStringLiteral("0140"));
    }
};

QUOR_TEST_MAIN(TestRecords)
#include "tst_records.moc"
