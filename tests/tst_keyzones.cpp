// The editor's zone arithmetic without widgets: taking keys out of a layer,
// what a selection holds, its centre, Pen and Paintbucket on a layer, the
// free keys of the Magic Wand, and the quick-selection key groups.

#include "quortest.h"

#include "page/lumera/keyzones.h"

namespace {

// "kb" sorts before "ms", and the expected status lists rely on that order.
const QString Kb = QStringLiteral("kb");
const QString Ms = QStringLiteral("ms");

// The index is the effect's own number and need not match its position in the layer. Some
// functions under test take or return the index, others the position.
LumeraEffect effect(int index, const KeyZone &zone)
{
    LumeraEffect e;
    e.index = index;
    e.zone = zone;
    return e;
}

// A over kb 0-3 and ms 1000-1001, B over kb 4-5.
LumeraLayer fixture()
{
    LumeraLayer layer;
    layer.index = 1;
    layer.effects << effect(0, {{Kb, {0, 1, 2, 3}}, {Ms, {1000, 1001}}}) << effect(1, {{Kb, {4, 5}}});
    return layer;
}

KeyBtn key(int index, float x, float y, int w = 10, int h = 10)
{
    KeyBtn k;
    k.index = index;
    k.x = x;
    k.y = y;
    k.width = w;
    k.height = h;
    return k;
}

// Only the name and the position are set: selectionCenter() finds the device of a group of keys by
// its name and shifts the keys by its point.
Device placed(const QString &name, QPoint point)
{
    Device d;
    d.name = name;
    d.point = point;
    return d;
}

} // namespace

// Makes the type usable in QTest::addColumn and QFETCH. It has to stand at global scope and ahead
// of the first use as a column.
Q_DECLARE_METATYPE(KeyZone)

class TestKeyZones : public QObject
{
    Q_OBJECT

private slots:
    // An empty zoneOfA stands for an effect that is gone from the layer, since an effect left
    // without keys is removed and not kept with an empty zone.
    void removeKeys_data()
    {
        QTest::addColumn<KeyZone>("taken");
        QTest::addColumn<QList<int>>("indexes");   // effect indexes left, in order
        QTest::addColumn<KeyZone>("zoneOfA");

        QTest::newRow("half of A") << KeyZone{{Kb, {0, 2}}} << QList<int>{0, 1}
                                   << KeyZone{{Kb, {1, 3}}, {Ms, {1000, 1001}}};
        // The keys are given in reverse order, which must not matter. Once its last key is taken,
        // the device disappears from the zone instead of staying with an empty list.
        QTest::newRow("a device leaves A") << KeyZone{{Ms, {1001, 1000}}} << QList<int>{0, 1}
                                           << KeyZone{{Kb, {0, 1, 2, 3}}};
        QTest::newRow("all of A") << KeyZone{{Kb, {0, 1, 2, 3}}, {Ms, {1000, 1001}}} << QList<int>{1}
                                  << KeyZone{};
        QTest::newRow("across A and B") << KeyZone{{Kb, {3, 4, 5}}} << QList<int>{0}
                                        << KeyZone{{Kb, {0, 1, 2}}, {Ms, {1000, 1001}}};
        QTest::newRow("unknown device") << KeyZone{{QStringLiteral("hs"), {0}}} << QList<int>{0, 1}
                                        << fixture().effects.at(0).zone;
    }
    void removeKeys()
    {
        QFETCH(KeyZone, taken);
        QFETCH(QList<int>, indexes);
        QFETCH(KeyZone, zoneOfA);
        LumeraLayer layer = fixture();
        KeyZones::removeKeysFromLayer(taken, layer);
        QList<int> left;
        for (const LumeraEffect &e : layer.effects)
            left << e.index;
        QCOMPARE(left, indexes);
        // With A removed, position 0 belongs to B, so the zone is compared only in rows that
        // expect A to survive.
        if (!zoneOfA.isEmpty())
            QCOMPARE(layer.effects.at(0).zone, zoneOfA);
    }

    // The status is kept per device: "yes" if one effect holds all its selected keys, "blend" if
    // they differ or some are unlit, and empty if none is lit. An effect is shown only if the same
    // one covers the whole selection.
    void statuses_data()
    {
        QTest::addColumn<KeyZone>("selection");
        QTest::addColumn<QStringList>("status");   // by ascending device name
        QTest::addColumn<int>("shown");            // position of the effect shown, -1 for the hint

        QTest::newRow("half of A") << KeyZone{{Kb, {0, 1}}} << QStringList{"yes"} << 0;
        QTest::newRow("all of A, two devices") << KeyZone{{Kb, {0, 1, 2, 3}}, {Ms, {1000, 1001}}}
                                               << QStringList{"yes", "yes"} << 0;
        QTest::newRow("A and nothing") << KeyZone{{Kb, {0, 9}}} << QStringList{"blend"} << -1;
        QTest::newRow("A and B on one device") << KeyZone{{Kb, {3, 4}}} << QStringList{"blend"} << -1;
        // Each device is uniform in itself, but the effects differ, so two "yes" entries still
        // show no effect.
        QTest::newRow("B on one device, A on another") << KeyZone{{Kb, {4}}, {Ms, {1000}}}
                                                       << QStringList{"yes", "yes"} << -1;
        QTest::newRow("no effect") << KeyZone{{Kb, {8, 9}}} << QStringList{""} << -1;
        QTest::newRow("A and an unlit device") << KeyZone{{Kb, {0}}, {QStringLiteral("zz"), {7}}}
                                               << QStringList{"yes", ""} << -1;
    }
    void statuses()
    {
        QFETCH(KeyZone, selection);
        QFETCH(QStringList, status);
        QFETCH(int, shown);
        const KeyZones::SelectionLook look = KeyZones::lookAt(selection, fixture());
        QCOMPARE(look.status.values(), status);
        QCOMPARE(look.effect, shown);
        QCOMPARE(look.allEmpty(), status == QStringList{""});
    }

    // The box starts at the first key: keys right of 1510 or below 1000 no
    // longer pull the centre towards those numbers.
    void selectionCenter_data()
    {
        QTest::addColumn<QList<KeyBtn>>("keys");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPoint>("centre");

        // The centre is the device's point plus the middle of the key: 100 + 20 + 10 / 2 = 125 and
        // 200 + 30 + 6 / 2 = 233.
        QTest::newRow("one key") << QList<KeyBtn>{key(1, 20, 30, 10, 6)} << QPoint(100, 200) << QPoint(125, 233);
        QTest::newRow("two keys") << QList<KeyBtn>{key(1, 0, 0), key(2, 40, 20, 20, 30)} << QPoint(0, 0)
                                  << QPoint(30, 25);
        QTest::newRow("far right and low") << QList<KeyBtn>{key(1, 0, 0), key(2, 20, 0)} << QPoint(1800, 1200)
                                           << QPoint(1815, 1205);
        QTest::newRow("key at the origin") << QList<KeyBtn>{key(1, 0, 0, 8, 4)} << QPoint(0, 0) << QPoint(4, 2);
        // The key's coordinates lose their fraction before the width counts: 1 + 10 + 1.5 gives
        // 12, where 10.9 kept whole would give 13.
        QTest::newRow("fractions truncate") << QList<KeyBtn>{key(1, 10.9f, 5.7f, 3, 3)} << QPoint(1, 1)
                                            << QPoint(12, 7);
    }
    void selectionCenter()
    {
        QFETCH(QList<KeyBtn>, keys);
        QFETCH(QPoint, point);
        QFETCH(QPoint, centre);
        QCOMPARE(KeyZones::selectionCenter({{Kb, keys}}, {placed(Kb, point)}), centre);
    }

    void centreOverTwoDevices()
    {
        // The keyboard key spans 10 to 20 both ways, and the mouse key 100 to 120 across and 50 to
        // 70 down. The common box has its centre at (10 + 120) / 2 = 65 and (10 + 70) / 2 = 40.
        const KeySelection selection{{Kb, {key(1, 10, 10)}}, {Ms, {key(1000, 0, 0, 20, 20)}}};
        // The mouse sits right of the keyboard; an unlisted device counts from (0, 0).
        QCOMPARE(KeyZones::selectionCenter(selection, {placed(Kb, {0, 0}), placed(Ms, {100, 50})}), QPoint(65, 40));
        QCOMPARE(KeyZones::selectionCenter(selection, {placed(Kb, {0, 0})}), QPoint(10, 10));
        // An empty selection has no box, and (-1, -1) is the answer that says so.
        QCOMPARE(KeyZones::selectionCenter({}, {}), QPoint(-1, -1));
    }

    void nextEffectIndex()
    {
        LumeraLayer layer;
        QCOMPARE(KeyZones::nextEffectIndex(layer), 0);
        layer.effects << effect(0, {}) << effect(3, {}) << effect(1, {});
        // The lowest free number is wanted, whatever the order of the effects: 0, 3 and 1 are
        // taken, which gives 2 and not 4.
        QCOMPARE(KeyZones::nextEffectIndex(layer), 2);
    }

    // The column current is an effect index. A keeps at least one key in each row, so B stays the
    // last effect and the test can find it there.
    void pen_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<KeyZone>("zoneOfB");

        // kb 0 moves from A into B.
        QTest::newRow("from another effect") << 1 << Kb << 0 << QList<int>{0, 1} << KeyZone{{Kb, {4, 5, 0}}};
        // B's only mouse key is new to it.
        QTest::newRow("a new device") << 1 << Ms << 1001 << QList<int>{0, 1}
                                      << KeyZone{{Kb, {4, 5}}, {Ms, {1001}}};
        // An index no effect has: the key only leaves A.
        QTest::newRow("no current effect") << 7 << Kb << 0 << QList<int>{0, 1} << KeyZone{{Kb, {4, 5}}};
    }
    void pen()
    {
        QFETCH(int, current);
        QFETCH(QString, device);
        QFETCH(int, key);
        QFETCH(QList<int>, indexes);
        QFETCH(KeyZone, zoneOfB);
        LumeraLayer layer = fixture();
        KeyZones::penKey(layer, current, device, key);
        QList<int> left;
        for (const LumeraEffect &e : layer.effects)
            left << e.index;
        QCOMPARE(left, indexes);
        QCOMPARE(layer.effects.last().zone, zoneOfB);
        // effectHolding() gives -1 for a key that no effect lights. That is the outcome for index
        // 7, where the key leaves A with no effect to go to.
        QCOMPARE(KeyZones::effectHolding(layer, device, key), current == 1 ? 1 : -1);
    }

    // The only key of the current effect: taken out first, the effect goes,
    // and nothing is left to receive the key.
    void penOnTheOnlyKey()
    {
        LumeraLayer layer = fixture();
        // This third effect has a single key, so the layer is back to two effects after the call.
        layer.effects << effect(2, {{Ms, {1005}}});
        KeyZones::penKey(layer, 2, Ms, 1005);
        QCOMPARE(layer.effects.size(), 2);
        QCOMPARE(KeyZones::effectHolding(layer, Ms, 1005), -1);
    }

    void paintbucket()
    {
        LumeraLayer layer = fixture();
        // Two keyboard keys of A checked, a mouse key clicked; the keyboard
        // canvas of another device contributes an empty list.
        const KeyZone keys{{Kb, {0, 1}}, {Ms, {1000}}, {QStringLiteral("hs"), {}}};
        // The call returns true when it has changed the layer. All the keys passed move to effect
        // 1, not just the clicked one named by the last two arguments.
        QVERIFY(KeyZones::paintKeys(layer, 1, keys, Ms, 1000));
        QCOMPARE(layer.effects.at(0).zone, (KeyZone{{Kb, {2, 3}}, {Ms, {1001}}}));
        // Moved keys go behind those the effect already had, and the empty list is stored as an
        // entry of its own.
        QCOMPARE(layer.effects.at(1).zone,
                 (KeyZone{{Kb, {4, 5, 0, 1}}, {Ms, {1000}}, {QStringLiteral("hs"), {}}}));

        // A key the current effect already lights changes nothing.
        const LumeraLayer before = layer;
        // The clicked key decides for the whole call: mouse key 1000 is already in effect 1, so
        // keyboard key 2 stays with A although it could have moved.
        QVERIFY(!KeyZones::paintKeys(layer, 1, {{Kb, {2}}, {Ms, {1000}}}, Ms, 1000));
        QCOMPARE(layer.effects.at(0).zone, before.effects.at(0).zone);
    }

    void freeKeys()
    {
        const LumeraLayer layer = fixture();
        const KeyZone lit = KeyZones::litKeys(layer);
        QCOMPARE(lit.value(Kb), (QList<int>{0, 1, 2, 3, 4, 5}));
        // The result keeps the order of the first list and drops 5 and 0, which are lit. Key
        // numbers count per device: the same 5 is in B on the keyboard but in no effect on the
        // mouse.
        QCOMPARE(KeyZones::freeKeys({5, 6, 0, 7}, lit.value(Kb)), (QList<int>{6, 7}));
        QCOMPARE(KeyZones::freeKeys({1000, 1001, 1002}, lit.value(Ms)), (QList<int>{1002}));
        QCOMPARE(KeyZones::effectHolding(layer, Kb, 5), 1);
        QCOMPARE(KeyZones::effectHolding(layer, Ms, 5), -1);
    }

    void quickGroupsOfTheResource()
    {
        const QMap<int, QList<int>> sets = KeyZones::readQuickSets(QStringLiteral(":/xml/quick_selection.xml"));
        // Both ends are included, so range(21, 34) has 14 keys.
        auto range = [](int from, int to) {
            QList<int> l;
            for (int i = from; i <= to; ++i)
                l << i;
            return l;
        };
        const QList<int> letters = range(21, 34) + range(42, 55) + range(63, 74) + QList<int>{76, 84}
                                   + range(86, 95) + QList<int>{97} + range(105, 107) + QList<int>{111}
                                   + range(115, 118);
        // Checks the expected list itself, so that a slip in the ranges above is not taken for an
        // error in the resource. Lists compare in order, so the ranges must also follow the order
        // in which the keys are read.
        QCOMPARE(letters.size(), 61);
        const QMap<int, QList<int>> expected{
            {0, {}},
            {1, {44, 64, 65, 66}},
            {2, {99, 119, 120, 121}},
            {3, letters},
            {4, range(22, 31)},
            {5, range(2, 13)},
            {6, range(38, 41) + range(59, 62) + range(80, 82) + range(101, 103) + range(123, 125)}};
        QCOMPARE(sets, expected);
        // A file that cannot be found gives an empty map, not one with empty groups.
        QVERIFY(KeyZones::readQuickSets(QStringLiteral(":/xml/none.xml")).isEmpty());
    }

    // Groups 0 and 1 come from the sets passed in, while 7 to 9 are answered from the tags of the
    // layout's keys. In either case all the keys concerned must be checked, and further checked
    // keys, such as 1 in the first row, do no harm.
    void quickZoneChecked_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<bool>("result");

        QTest::newRow("group all in") << 1 << QList<int>{1, 44, 64, 65, 66} << true;
        QTest::newRow("group one short") << 1 << QList<int>{44, 64, 65} << false;
        // A group without keys is never reported as checked, although a bare test that all its
        // keys are checked would be true for it.
        QTest::newRow("empty group") << 0 << QList<int>{44} << false;
        QTest::newRow("missing group") << 5 << QList<int>{} << false;
        QTest::newRow("scroll") << 7 << QList<int>{1001} << true;
        QTest::newRow("light, one missing") << 9 << QList<int>{1000} << false;
        QTest::newRow("light, all") << 9 << QList<int>{1000, 1002} << true;
        QTest::newRow("no logo in the layout") << 8 << QList<int>{1000, 1001, 1002} << false;
        QTest::newRow("out of range") << 10 << QList<int>{1000, 1001, 1002} << false;
    }
    void quickZoneChecked()
    {
        QFETCH(int, number);
        QFETCH(QList<int>, checked);
        QFETCH(bool, result);
        // Two keys share the light tag, so zone 9 needs both 1000 and 1002. No key has a logo tag,
        // which leaves zone 8 without keys.
        KeyBtn light = key(1000, 0, 0), scroll = key(1001, 0, 0), light2 = key(1002, 0, 0);
        light.tag = light2.tag = QStringLiteral("light");
        scroll.tag = QStringLiteral("scroll");
        const QMap<int, QList<int>> sets{{0, {}}, {1, {44, 64, 65, 66}}};
        QCOMPARE(KeyZones::quickZoneChecked(sets, {light, scroll, light2}, number, checked), result);
    }
};

QUOR_TEST_MAIN(TestKeyZones)
#include "tst_keyzones.moc"
