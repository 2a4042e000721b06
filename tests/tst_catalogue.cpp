// Reading the device catalogue files and deciding whether the web service
// holds a newer catalogue archive.

#include "quortest.h"

#include "cataloguetest.h"
#include "logcapture.h"

#include "core/catalogue.h"

namespace {

// One path shared by the tests that write their own rows, so what one test leaves there is what
// the next finds unless it overwrites or removes it.
QString rowFile()
{
    return dataPath + QStringLiteral("/rows.tml");
}

// Turns one member into text, so that a data row can name it and give its expected value as a
// string. An unknown name gives "?", which no row expects, so a misspelt fieldName fails instead
// of passing by chance.
QString field(const Device &d, const QString &name)
{
    const QMap<QString, QString> fields{
        {"name", d.name}, {"title", d.title}, {"type", QString::number(d.type)},
        {"model", QString::number(d.model)}, {"vid", d.vid}, {"pid", d.pid},
        {"width", QString::number(d.width)}, {"height", QString::number(d.height)},
        {"driver", d.driver}, {"oldname", d.oldname}, {"hasFn", d.hasFn ? "true" : "false"},
        {"hasBT", d.hasBT ? "true" : "false"}, {"opened", d.opened ? "true" : "false"},
        {"version", d.version}};
    return fields.value(name, QStringLiteral("?"));
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void fixtureRowsInFileOrder()
    {
        const QString folder = QuorTest::fixture("catalogue/");
        const QList<Device> keyboards = Catalogue::readDevices(folder + "keyboard.tml");
        QCOMPARE(QuorTest::names(keyboards), QStringList({"kestro-q140", "kestro-q150", "kestro-k10", "kestro-h1"}));
        const Device &q140 = keyboards.first();
        QCOMPARE(q140.title, QStringLiteral("KESTRO Q140"));
        QCOMPARE(q140.type, 1);
        QCOMPARE(q140.model, 1);
        QCOMPARE(q140.vid, QStringLiteral("3A7E"));
        // Ids are compared as text: read as a number, 0140 would lose its leading zero.
        QCOMPARE(q140.pid, QStringLiteral("0140"));
        QCOMPARE(q140.width, 1188);
        QCOMPARE(q140.height, 420);
        QCOMPARE(q140.oldname, QStringLiteral("q140"));
        QVERIFY(q140.hasFn);
        QVERIFY(!q140.hasBT);
        // What opening and the queries fill in keeps its default.
        QVERIFY(!q140.opened);
        QCOMPARE(q140.firmwareKind, 0);
        QVERIFY(q140.version.isEmpty());
        // The last of the four rows has another type than the first, so the value must come from
        // the row itself.
        QCOMPARE(keyboards.at(3).type, 3);

        const QList<Dongle> dongles = Catalogue::readDongles(folder + "dongle.tml");
        QCOMPARE(dongles.size(), 2);
        QCOMPARE(dongles.first().name, QStringLiteral("kestro-d1"));   // lower-cased
        QCOMPARE(dongles.first().title, QStringLiteral("KESTRO 2.4G Receiver"));
        QCOMPARE(dongles.first().pid, QStringLiteral("0D01"));
        QVERIFY(!dongles.first().opened);
    }

    // One row, one attribute: how each is read.
    void attributeReadings_data()
    {
        // Raw XML attributes, pasted as they are into a single row element.
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name lower-cased") << "name='K-01'" << "name" << "k-01";
        QTest::newRow("title as written") << "name='a' title='Kestro K-01 PRO'" << "title" << "Kestro K-01 PRO";
        QTest::newRow("hasFn yes") << "name='a' hasFn='yes'" << "hasFn" << "true";
        // The flags are true for the exact text yes: capitals here, or the word true in the next
        // row, read as false.
        QTest::newRow("hasFn YES") << "name='a' hasFn='YES'" << "hasFn" << "false";
        QTest::newRow("hasBT true") << "name='a' hasBT='true'" << "hasBT" << "false";
        QTest::newRow("type missing") << "name='a'" << "type" << "0";
        // Text that is no number reads as 0, the same as a missing attribute, and the row is still
        // kept.
        QTest::newRow("type not a number") << "name='a' type='keyboard'" << "type" << "0";
        QTest::newRow("model") << "name='a' model='10'" << "model" << "10";
        QTest::newRow("width missing") << "name='a'" << "width" << "0";
        QTest::newRow("pid as written") << "name='a' pid='0a01'" << "pid" << "0a01";
        QTest::newRow("driver pair") << "name='a' driver='qdrv,qsetup'" << "driver" << "qdrv,qsetup";
        QTest::newRow("oldname missing") << "name='a'" << "oldname" << "";
    }

    void attributeReadings()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, fieldName);
        QFETCH(QString, expected);
        QVERIFY(QuorTest::writeBase64File(rowFile(), QStringLiteral("<any><row %1/></any>").arg(attributes)));
        const QList<Device> devices = Catalogue::readDevices(rowFile());
        // Must come before first(), which is not allowed on an empty list; a failed QCOMPARE
        // leaves the function.
        QCOMPARE(devices.size(), 1);
        QCOMPARE(field(devices.first(), fieldName), expected);
    }

    // Every child of the root is a row whatever its tag; text, nested
    // elements and a duplicate change nothing of that.
    void rowsAreTheRootsChildren()
    {
        // The text holds four name attributes but gives three rows: the inner element sits below a
        // row, so it neither adds one nor replaces its parent's name.
        QVERIFY(QuorTest::writeBase64File(rowFile(), QStringLiteral(
            "<?xml version='1.0'?><catalogue>text"
            "<device name='one'><inner name='not a row'/></device>"
            "<mouse name='two'/><x name='one'/></catalogue>")));
        QCOMPARE(QuorTest::names(Catalogue::readDevices(rowFile())), QStringList({"one", "two", "one"}));
    }

    void unreadableFilesHaveNoRows_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Empty content stands for no file at all: the test removes the old one and writes
        // nothing.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("plain XML, not Base64") << QByteArray("<list><device name='a'/></list>");
        QTest::newRow("Base64 of no XML") << QByteArray("bm8geG1sIGhlcmU=");
    }

    void unreadableFilesHaveNoRows()
    {
        QFETCH(QByteArray, content);
        // Without this, the row for a missing file would read whatever an earlier test left at the
        // path.
        QFile::remove(rowFile());
        if (!content.isEmpty()) {
            QFile file(rowFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Written without writeBase64File(), since each row brings its bytes ready-made. The
            // file closes at the end of this block, which flushes it before the read.
            file.write(content);
        }
        QVERIFY(Catalogue::readDevices(rowFile()).isEmpty());
        QVERIFY(Catalogue::readDongles(rowFile()).isEmpty());
    }

    // Files that would exhaust the parser or the memory, and files that
    // cannot be read, give no rows and one log line naming the file.
    void hostileAndUnreadableFilesAreLogged_data()
    {
        // 0 is deep nesting, 1 is size and 2 a folder at the path; another value takes the last
        // branch, which writes an element without its end tag.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nested 100,000 levels") << 0 << "nested deeper";
        QTest::newRow("50 MB") << 1 << "larger than";
        QTest::newRow("a folder in its place") << 2 << "not read";
        QTest::newRow("malformed") << 3 << "not read";
    }

    void hostileAndUnreadableFilesAreLogged()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        // QFile::remove() does not delete a folder, which the next call does. Both run here as
        // well as at the end, because a failed check returns before the clean-up below.
        QFile::remove(rowFile());
        QDir(rowFile()).removeRecursively();
        if (kind == 0) {
            // None of the tags is closed, so the text is malformed too. Expecting the nesting
            // reason means that the depth limit must be hit before the missing end tags are
            // reported.
            QVERIFY(QuorTest::writeBase64File(rowFile(), QStringLiteral("<a>").repeated(100000)));
        } else if (kind == 1) {
            const QString row = QStringLiteral("<device name='kestro-q140' pid='0140' vid='3A7E'/>");
            // Base64 writes 4 characters for 3 bytes, so the XML is three quarters of the target:
            // 39,321,600 characters, or 786,432 rows of 50, encode to just over 50 MB. The XML is
            // well formed, which leaves its size as the reason for the refusal.
            QVERIFY(QuorTest::writeBase64File(rowFile(), "<list>" + row.repeated(50 * 1024 * 1024 / 4 * 3 / row.size()) + "</list>"));
        } else if (kind == 2) {
            QVERIFY(QDir().mkpath(rowFile()));
        } else {
            QVERIFY(QuorTest::writeBase64File(rowFile(), QStringLiteral("<list><device name='a'></list>")));
        }
        // Capturing starts once the file is prepared, so the set-up cannot add to the lines
        // counted.
        QuorTest::LogCapture log;
        QVERIFY(Catalogue::readDevices(rowFile()).isEmpty());
        QStringList lines;
        for (const QString &line : log.messages()) {
            // Messages about other things are left out, so they cannot disturb the count of one.
            if (line.contains(rowFile()))
                lines << line;
        }
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
        QFile::remove(rowFile());
        QDir(rowFile()).removeRecursively();
    }

    // Names and driver parts become file paths later: rows that could not
    // safely do so are left out, each with a log line.
    void unsafeRowsAreSkipped()
    {
        QVERIFY(QuorTest::writeBase64File(rowFile(), QStringLiteral(
            "<list>"
            "<r name='ok-1' driver=''/>"
            "<r name='../../etc' driver=''/>"
            "<r name='a/b'/>"
            "<r title='no name'/>"
            "<r name='ok-2' driver='qdrv,qsetup'/>"
            "<r name='bad-driver' driver='qdrv,../../bin/x'/>"
            "<r name='one-part' driver='qdrv,'/>"
            "<r name='semi' driver='q;rm'/>"
            "</list>")));
        QuorTest::LogCapture log;
        // An empty driver, a pair, and a pair with an empty second part are accepted. A slash in
        // the name, a missing name, and a path or a semicolon in the driver cost the row.
        QCOMPARE(QuorTest::names(Catalogue::readDevices(rowFile())), QStringList({"ok-1", "ok-2", "one-part"}));
        QCOMPARE(QuorTest::names(Catalogue::readDongles(rowFile())), QStringList({"ok-1", "ok-2", "one-part"}));
        int skipped = 0;
        for (const QString &line : log.messages())
            skipped += line.contains("skipped") ? 1 : 0;
        // Five of the eight rows are refused, and both readers go through the same file: 5 x 2 =
        // 10 lines.
        QCOMPARE(skipped, 10);
    }

    void newerArchive_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");   // empty: no download
        // newerArchive() passes the same text as the earliest time that counts, so the two must be
        // changed together.
        const QString floor = "2022-10-11 00:00:00.000";
        QTest::newRow("never fetched, server newer") << QByteArray("2023-05-01 12:30:00.250") << ""
                                                     << "2023-05-01 12:30:00.250";
        QTest::newRow("stored earlier") << QByteArray("2023-05-01 12:30:00.250") << "2023-05-01 12:29:59.999"
                                        << "2023-05-01 12:30:00.250";
        QTest::newRow("stored equal") << QByteArray("2023-05-01 12:30:00.250") << "2023-05-01 12:30:00.250" << "";
        QTest::newRow("stored later") << QByteArray("2023-05-01 12:30:00.250") << "2024-01-01 00:00:00.000" << "";
        // The answer is newer than the stored time, but the stored time is first raised to the
        // floor, which is a day later than the answer.
        QTest::newRow("old stored raised to the floor") << QByteArray("2022-10-10 00:00:00.000")
                                                        << "2020-01-01 00:00:00.000" << "";
        QTest::newRow("server at the floor") << QByteArray(floor.toLatin1()) << "" << "";
        QTest::newRow("unreadable stored counts as the floor") << QByteArray("2022-10-12 00:00:00.000")
                                                                << "yesterday" << "2022-10-12 00:00:00.000";
        QTest::newRow("line end after the time") << QByteArray("2023-05-01 12:30:00.250\r\n") << ""
                                                 << "2023-05-01 12:30:00.250";
        QTest::newRow("not a time") << QByteArray("<html>502 Bad Gateway</html>") << "" << "";
        // An ISO time with a T and no milliseconds is refused, not converted.
        QTest::newRow("other form") << QByteArray("2023-05-01T12:30:00") << "" << "";
        QTest::newRow("empty") << QByteArray() << "" << "";
    }

    void newerArchive()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        const auto time = Catalogue::newerArchiveTime(answer, stored, "2022-10-11 00:00:00.000");
        // No time becomes a null string, which compares equal to the empty expected value.
        // Formatting with TimeFormat keeps the milliseconds, so a lost .250 would show.
        QCOMPARE(time ? time->toString(Catalogue::TimeFormat) : QString(), expected);
    }
};

QUOR_TEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
