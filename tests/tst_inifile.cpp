// The INI files: a value stored beside the others, and a write that cannot
// finish (a full disk) leaving the old file whole. What a killed write left
// behind: tst_filewrite.

#include "quortest.h"

#include "logcapture.h"
#include "processlimits.h"

#include "core/filewrite.h"
#include "core/inifile.h"

#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// About the size of a config.ini after a while of use.
void fillConfig(const QString &path)
{
    QVariantMap values;
    for (int i = 0; i < 200; ++i)
        values.insert(QStringLiteral("/image/picture-%1").arg(i), QStringLiteral("2024-05-06 07:08:09"));
    values.insert(QStringLiteral("/list/deviceList"), QStringLiteral("2024-01-01 00:00:00"));
    QVERIFY(QuorTest::setSettings(path, values));
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void valueIsStoredBesideTheOthers()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/config.ini"));
        QVERIFY(IniFile::setValue(path, QStringLiteral("/list/deviceList"), QStringLiteral("2024-01-01 00:00:00")));
        QVERIFY(IniFile::setValue(path, QStringLiteral("/driver/kestro-q140"), QStringLiteral("2024-02-02 00:00:00")));
        QVERIFY(IniFile::setValue(path, QStringLiteral("/list/deviceList"), QStringLiteral("2024-03-03 00:00:00")));
        const QSettings config(path, QSettings::IniFormat);
        QCOMPARE(config.value(QStringLiteral("/list/deviceList")).toString(), QStringLiteral("2024-03-03 00:00:00"));
        QCOMPARE(config.value(QStringLiteral("/driver/kestro-q140")).toString(), QStringLiteral("2024-02-02 00:00:00"));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("config.ini")});
    }

    // A full disk: the old file stays whole, and the log names the system's
    // reason (not "Unknown error").
    void fullDiskKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        fillConfig(path);
        const QByteArray before = contentOf(path);
        QVERIFY(before.size() > 4000);

        QuorTest::LogCapture log;
        bool written = true;
        {
            // Room for part of the old content: its copy is cut short.
            const QuorTest::FileSizeLimit fullDisk(before.size() - 3000);
            QVERIFY(fullDisk.active());
            written = IniFile::setValue(path, QStringLiteral("/driver/kestro-q140"), QStringLiteral("2025-01-01 00:00:00"));
        }

        QVERIFY(!written);
        QCOMPARE(contentOf(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.ini")});
        QCOMPARE(log.messages().size(), 1);
        QVERIFY(log.messages().first().contains(path));
        QVERIFY2(log.messages().first().endsWith(FileWrite::systemError(EFBIG)), qPrintable(log.messages().first()));
    }
};

QUOR_TEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
