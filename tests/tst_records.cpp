// The Device equality used by every device list.

#include "quortest.h"

#include "core/device.h"
#include "core/deviceconfig.h"
#include "core/macro.h"

// Checks through a table of pairs that two Device values are equal when either the name or the pid
// matches, then that QList's own searches follow the same operator. One matching field is enough,
// so equality does not chain: A can equal B by name and B equal C by pid while A and C differ.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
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
        // Asked both ways round, so an operator that treats its two sides differently fails.
        QCOMPARE(b == a, equal);
    }

    void deviceListOperations()
    {
        auto make = [](const QString &name, const QString &pid, int type) {
            Device d; d.name = name; d.pid = pid; d.type = type; return d;
        };
        // The first and third entries share pid 0001, so for that pid the list order decides.
        QList<Device> list{make("k1", "0001", 1), make("m1", "0002", 2), make("k1b", "0001", 3)};

        // Lookups find the first equal element.
        QCOMPARE(list.indexOf(make("other", "0001", 0)), 0);
        // Found by name alone; type 0 against the entry's 2 makes no difference.
        QVERIFY(list.contains(make("m1", "", 0)));

        // Removal takes only the first equal element.
        QVERIFY(list.removeOne(make("x", "0001", 0)));
        QCOMPARE(list.size(), 2);
        // With k1 gone, k1b moves from index 2 to 1, though it shares the removed pid.
        QCOMPARE(list.at(1).name, QStringLiteral("k1b"));

        // No equal element: unchanged, reports false.
        QVERIFY(!list.removeOne(make("none", "FFFF", 0)));
        QCOMPARE(list.size(), 2);
    }

};

QUOR_TEST_MAIN(TestRecords)
#include "tst_records.moc"
