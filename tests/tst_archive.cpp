// Unpacking archives all or nothing: a whole archive takes its place, a bad
// one (hostile, damaged, cut short, over a cap, a zip bomb, meeting a file
// where it needs a folder, a full disk) leaves its folder as it was and
// nothing beside it; the zip library is loaded only when the
// first archive is unpacked, and without it nothing is unpacked.

#include "quortest.h"

#include "logcapture.h"
#include "processlimits.h"
#include "settingstest.h"
#include "ziptest.h"

#include "core/filewrite.h"
#include "platform/archive.h"

#include <cerrno>

#include <QDirIterator>

using SettingsTest::readFile;

namespace {

// Every file and folder below `folder` with the files' contents.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found.insert(QDir(folder).relativeFilePath(path), it.fileInfo().isDir() ? QByteArray("/") : readFile(path));
    }
    return found;
}

bool zipLibraryMapped()
{
    return readFile(QStringLiteral("/proc/self/maps")).contains("libquazip");
}

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT

    QString base;     // holds the archive and the target folder, nothing else
    QString target;
    QString archive;

    void useArchive(const QByteArray &bytes)
    {
        QVERIFY(!bytes.isEmpty());
        QVERIFY(SettingsTest::writeFile(archive, bytes));
    }

private slots:
    // First, while nothing has been unpacked in this process yet.
    void zipLibraryLoadsOnFirstUse()
    {
        QVERIFY(!zipLibraryMapped());
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}}));
        QVERIFY(Archive::unpack(archive, target));
        QVERIFY(zipLibraryMapped());
    }

    void init()
    {
        base = dataPath + QStringLiteral("/unpack");
        target = base + QStringLiteral("/target");
        archive = base + QStringLiteral("/in.zip");
        QDir(base).removeRecursively();
        const QList<QPair<QString, QByteArray>> old = {{"/a.png", "old a"}, {"/keep.txt", "kept"}, {"/sub/b.png", "old b"}};
        for (const auto &file : old)
            QVERIFY(SettingsTest::writeFile(target + file.first, file.second));
    }

    void wholeArchiveTakesItsPlace()
    {
        useArchive(QuorTest::zipArchive(
            {{"a.png", "new a"}, {"sub/b.png", "new b"}, {"sub/deeper/c.png", "new c"}, {"empty/", ""}}));
        int calls = 0;
        const bool unpacked = Archive::unpack(archive, target, [&] {
            ++calls;
            // Everything is written before anything takes its place.
            QCOMPARE(readFile(target + "/a.png"), QByteArray("old a"));
            QVERIFY(!QFile::exists(target + "/sub/deeper/c.png"));
        });
        QVERIFY(unpacked);
        QCOMPARE(calls, 1);
        const QMap<QString, QByteArray> expected = {
            {"a.png", "new a"}, {"keep.txt", "kept"},   {"sub", "/"},           {"sub/b.png", "new b"},
            {"sub/deeper", "/"}, {"sub/deeper/c.png", "new c"}, {"empty", "/"}};
        QCOMPARE(snapshot(target), expected);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
    }

    // Whatever is wrong with an archive, its folder stays as it was and nothing
    // is left beside it.
    void badArchiveChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("packedBytes");
        QTest::addColumn<int>("unpackedBytes");
        QTest::addColumn<int>("entries");
        const Archive::Limits usual;
        const int packed = int(usual.packedBytes);
        const int unpacked = int(usual.unpackedBytes);
        const QByteArray good = QuorTest::zipArchive({{"a.png", "new a"}, {"sub/b.png", QByteArray(600, 'b')}});

        QByteArray damaged = good;
        // The second entry's deflated data starts right after its name.
        const int second = damaged.indexOf("sub/b.png") + 9;
        damaged[second + 2] = char(damaged[second + 2] ^ 0x55);

        QTest::newRow("entry climbing out") << QuorTest::zipArchive({{"a.png", "new a"}, {"../out.png", "x"}})
                                            << packed << unpacked << usual.entries;
        QTest::newRow("absolute entry") << QuorTest::zipArchive({{"a.png", "new a"}, {"/tmp/quor-out.png", "x"}})
                                        << packed << unpacked << usual.entries;
        QTest::newRow("damaged second entry") << damaged << packed << unpacked << usual.entries;
        QTest::newRow("cut short") << good.left(good.size() / 2) << packed << unpacked << usual.entries;
        QTest::newRow("not a zip") << QByteArray("plain text, no archive") << packed << unpacked << usual.entries;
        QTest::newRow("larger than allowed") << good << int(good.size() - 1) << unpacked << usual.entries;
        QTest::newRow("unpacks to more than allowed") << good << packed << 600 << usual.entries;
        QTest::newRow("more entries than allowed") << good << packed << unpacked << 1;
        QTest::newRow("entry longer than it says") << QuorTest::zeroBomb(1, 100) << packed << unpacked << usual.entries;
    }

    void badArchiveChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, packedBytes);
        QFETCH(int, unpackedBytes);
        QFETCH(int, entries);
        useArchive(bytes);
        const QMap<QString, QByteArray> before = snapshot(target);
        Archive::Limits limits;
        limits.packedBytes = packedBytes;
        limits.unpackedBytes = unpackedBytes;
        limits.entries = entries;
        QuorTest::LogCapture log;
        bool cleared = false;
        QVERIFY(!Archive::unpack(archive, target, [&] { cleared = true; }, limits));
        QVERIFY(!cleared);
        QCOMPARE(snapshot(target), before);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
        QVERIFY(!QFile::exists(base + "/out.png"));
        QVERIFY(!QFile::exists("/tmp/quor-out.png"));
        QCOMPARE(log.messages().filter("refused the archive").size(), 1);
    }

    // An entry whose place the folder holds in another form cannot take it:
    // the archive is refused before anything is cleared or placed.
    void entryMeetingAnotherFormChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("below a file") << QuorTest::zipArchive({{"a.png", "new a"}, {"keep.txt/x", "x"}});
        QTest::newRow("folder entry on a file") << QuorTest::zipArchive({{"a.png", "new a"}, {"keep.txt/", ""}});
        QTest::newRow("file on a folder") << QuorTest::zipArchive({{"a.png", "new a"}, {"sub", "not a folder"}});
    }

    void entryMeetingAnotherFormChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        useArchive(bytes);
        const QMap<QString, QByteArray> before = snapshot(target);
        QuorTest::LogCapture log;
        bool cleared = false;
        QVERIFY(!Archive::unpack(archive, target, [&] { cleared = true; }));
        QVERIFY(!cleared);
        QCOMPARE(snapshot(target), before);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
        QCOMPARE(log.messages().filter("refused the archive").size(), 1);
    }

    // A placement that fails part-way (here something else puts a file where
    // the last entry needs a folder) is taken back: replaced files return,
    // new files and folders go.
    void failureWhilePlacingIsTakenBack()
    {
        useArchive(QuorTest::zipArchive(
            {{"a.png", "new a"}, {"new/deeper/c.png", "new c"}, {"sub/b.png", "new b"}, {"late/d.png", "d"}}));
        QMap<QString, QByteArray> before;
        QuorTest::LogCapture log;
        const bool unpacked = Archive::unpack(archive, target, [&] {
            QVERIFY(SettingsTest::writeFile(target + "/late", "in the way"));
            before = snapshot(target);
        });
        QVERIFY(!unpacked);
        QVERIFY(before.contains("late"));
        QCOMPARE(snapshot(target), before);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"in.zip", "target"}));
        QCOMPARE(log.messages().filter("could not place " + target + "/late/d.png").size(), 1);
    }

    // A disk that fills while an entry is written: the log says so in the
    // system's words.
    void fullDiskIsNamed()
    {
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}, {"big.png", QByteArray(256 * 1024, 'b')}}));
        const QMap<QString, QByteArray> before = snapshot(target);
        QuorTest::LogCapture log;
        bool unpacked = true;
        {
            const QuorTest::FileSizeLimit fullDisk(64 * 1024);
            QVERIFY(fullDisk.active());
            unpacked = Archive::unpack(archive, target);
        }
        QVERIFY(!unpacked);
        QCOMPARE(snapshot(target), before);
        const QStringList refused = log.messages().filter("refused the archive");
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().endsWith("the entry big.png: " + FileWrite::systemError(EFBIG)),
                 qPrintable(refused.first()));
    }

    // A megabyte that unpacks to a gibibyte is refused without writing it,
    // whether its directory owns up to the size or hides it.
    void gibibyteExpansionIsRefused_data()
    {
        QTest::addColumn<qint64>("announced");
        QTest::newRow("announced") << qint64(-1);
        QTest::newRow("hidden") << qint64(1000);
    }

    void gibibyteExpansionIsRefused()
    {
        QFETCH(qint64, announced);
        const QByteArray bomb = QuorTest::zeroBomb(1024, announced);
        QVERIFY(bomb.size() < 4 * 1024 * 1024);
        useArchive(bomb);
        const QMap<QString, QByteArray> before = snapshot(target);
        const qint64 writtenBefore = QuorTest::bytesWritten();
        QVERIFY(writtenBefore >= 0);
        QVERIFY(!Archive::unpack(archive, target));
        QVERIFY(QuorTest::bytesWritten() - writtenBefore < 1024 * 1024);
        QCOMPARE(snapshot(target), before);
    }

    void withoutTheModuleNothingIsUnpacked()
    {
        useArchive(QuorTest::zipArchive({{"a.png", "new a"}}));
        Archive::setBackendFactory([] { return nullptr; });
        QuorTest::LogCapture log;
        const bool unpacked = Archive::unpack(archive, target);
        Archive::setBackendFactory({});
        QVERIFY(!unpacked);
        QCOMPARE(readFile(target + "/a.png"), QByteArray("old a"));
        QCOMPARE(log.messages().filter("no zip module").size(), 1);
    }
};

QUOR_TEST_MAIN(TestArchive)
#include "tst_archive.moc"
