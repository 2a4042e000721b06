// Version comparison: four decimal parts compared as numbers, in order; a
// text that is not such a version is never newer, nor older.

#include "quortest.h"

#include "core/version.h"

// Runs Version::isNewer once for each row of a table holding a candidate, a current version and
// the expected answer. Several malformed candidates would win if read leniently, so their false
// shows that the text was refused.
class TestVersion : public QObject
{
    Q_OBJECT

private slots:
    void isNewer_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        QTest::newRow("later last part") << "1.0.7.0" << "1.0.6.22" << true;
        // Compared as text, "10" would sort before "6" and the answer would be false.
        QTest::newRow("parts are numbers") << "1.0.10.0" << "1.0.6.22" << true;
        QTest::newRow("equal") << "1.0.6.22" << "1.0.6.22" << false;
        QTest::newRow("older") << "1.0.5.99" << "1.0.6.22" << false;
        QTest::newRow("an earlier part decides") << "1.5.0.0" << "2.0.0.0" << false;
        QTest::newRow("long parts count whole") << "1.2.3.45" << "1.2.3.4" << true;
        QTest::newRow("big numbers") << "10.0.19041.2" << "10.0.19041.1" << true;
        QTest::newRow("two parts") << "1.1" << "1.0.6.22" << false;
        QTest::newRow("five parts") << "1.0.6.22.1" << "1.0.6.22" << false;
        QTest::newRow("empty part") << "1.0..1" << "1.0.0.0" << false;
        QTest::newRow("not a number") << "1.0.x.0" << "1.0.0.0" << false;
        // QString's number conversion accepts a leading plus, so converting alone would yield
        // 2.0.0.0.
        QTest::newRow("sign") << "+2.0.0.0" << "1.0.0.0" << false;
        QTest::newRow("too big for a number") << "99999999999999999999.0.0.0" << "1.0.0.0" << false;
        QTest::newRow("nothing") << "" << "1.0.0.0" << false;
        // The candidate is well formed here; the two-part current version forces false.
        QTest::newRow("own version unusable") << "2.0.0.0" << "1.0" << false;
    }

    void isNewer()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(Version::isNewer(candidate, current), newer);
    }
};

QUOR_TEST_MAIN(TestVersion)
#include "tst_version.moc"
