// The hourly log files: their names, the line format, writers on several
// threads, and the clean-up of old files at start-up.

#include "quortest.h"

#include "core/barelog.h"
#include "window/startup.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The text must match the pattern down to three digits of milliseconds. Otherwise fromString()
// returns an invalid QDateTime without any error, and the log names and prefixes built from it
// would be meaningless.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Cuts off one final CR LF before splitting, so "a CRLF b CRLF" gives two entries and no empty
// third. A file that cannot be opened gives an empty list. A file without the final CR LF, an
// empty one included, gives a single marker text that shows up readably in the failed comparison.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    // Opened without QIODevice::Text, which would turn CR LF into LF while reading and make the
    // check on the line ends below fail.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLocal8Bit(file.readAll());
    if (!text.endsWith(QLatin1String("\r\n")))
        return {QStringLiteral("<file does not end with CR LF>")};
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so a row starts
// with an empty xml folder of its own. Tests of the format call messageHandler() directly with a
// context they choose; tests of real statements install it first and take it out before they read
// the file. The clock set through setLogClock() decides both the file's name and the time in the
// line.
class TestLogging : public QObject
{
    Q_OBJECT

    QString savedDataPath;
    std::unique_ptr<QTemporaryDir> dir;

    QString xmlFolder() const { return dataPath + QStringLiteral("/xml"); }

private slots:
    void init()
    {
        savedDataPath = dataPath;
        dir = std::make_unique<QTemporaryDir>();
        dataPath = dir->path();
        // The folder has to be there beforehand: as missingFolderDropsTheMessage() checks, the
        // handler does not create it.
        QDir().mkpath(xmlFolder());
    }

    void cleanup()
    {
        // A failed check returns from the test at once, perhaps with the handler still installed.
        // Passing nullptr brings back Qt's own handler before the folder goes away.
        qInstallMessageHandler(nullptr);
        // The clock of eachHourHasItsFile() refers to a local variable of that test, so it must be
        // replaced before anything asks for the time again.
        setLogClock({});
        dataPath = savedDataPath;
        dir.reset();
    }

    // Lines of the bare category stand alone; the settings writer's failure
    // line is one of them.
    void bareLinesHaveNoPrefix()
    {
        setLogClock([] { return at(QStringLiteral("2022-10-11 09:05:07.042")); });
        qInstallMessageHandler(messageHandler);
        // Both statements reach the handler as QtDebugMsg; the category in the message context is
        // what tells them apart.
        qCDebug(bareLog, "open for add error!");
        qDebug("framed");
        qInstallMessageHandler(nullptr);
        const QStringList lines = linesOf(xmlFolder() + QStringLiteral("/log(2022-10-11-09).txt"));
        // Two entries also prove that the bare line got its own CR LF, since both texts would
        // otherwise share one line.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("open for add error!"));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("Debug: 2022.10.11 09:05:07.042")));
    }

    // A link planted at the log file's name is not followed: its target stays
    // as it was, and the message is dropped.
    void plantedLinkIsNotFollowed()
    {
        setLogClock([] { return at(QStringLiteral("2022-10-11 09:05:07.042")); });
        const QString target = dir->filePath(QStringLiteral("victim"));
        // The unnamed QFile creates the file and closes it again at the end of the statement, so
        // the target starts with size 0. Text written through the link would make it grow.
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        const QString log = xmlFolder() + QStringLiteral("/log(2022-10-11-09).txt");
        QVERIFY(QFile::link(target, log));
        messageHandler(QtDebugMsg, QMessageLogContext(), QStringLiteral("secret"));
        QCOMPARE(QFileInfo(target).size(), 0);
        QVERIFY(QFileInfo(log).isSymLink());
    }

    void lineFormat_data()
    {
        // The type travels as an int because a column of QtMsgType would need a declared metatype.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("debug") << int(QtDebugMsg) << "Debug:";
        QTest::newRow("warning") << int(QtWarningMsg) << "Warning:";
        QTest::newRow("critical") << int(QtCriticalMsg) << "Critical:";
        QTest::newRow("fatal") << int(QtFatalMsg) << "Fatal:";
        // An empty prefix still leaves the space after it, so an info line begins with a blank
        // before the year.
        QTest::newRow("info has no prefix") << int(QtInfoMsg) << "";
    }

    void lineFormat()
    {
        QFETCH(int, type);
        QFETCH(QString, prefix);
        setLogClock([] { return at(QStringLiteral("2022-10-11 09:05:07.042")); });
        const QMessageLogContext context("src/pagehome.cpp", 42, "f", "default");
        // Calling the handler directly makes the fatal row possible: Qt ends the program after
        // qFatal() has called the handler, not inside the handler itself.
        messageHandler(QtMsgType(type), context, QStringLiteral("first"));
        // The second message shows that the file is appended to, and its Chinese characters must
        // survive the way out and back through linesOf().
        messageHandler(QtMsgType(type), context, QStringLiteral("second, 设备"));

        const QStringList lines = linesOf(xmlFolder() + QStringLiteral("/log(2022-10-11-09).txt"));
        QCOMPARE(lines, QStringList({prefix + " 2022.10.11 09:05:07.042 [src/pagehome.cpp-->42] first",
                                     prefix + " 2022.10.11 09:05:07.042 [src/pagehome.cpp-->42] second, 设备"}));
    }

    // Every statement carries its own source file and line.
    void statementCarriesItsSourcePosition()
    {
        setLogClock([] { return at(QStringLiteral("2022-10-11 23:59:59.999")); });
        qInstallMessageHandler(messageHandler);
        // Holds the number of the line right below, so the qWarning() statement must stay directly
        // under this one. A line put between them would make the expected position wrong.
        const int line = __LINE__ + 1;
        qWarning() << "device count:" << 2;
        qInstallMessageHandler(nullptr);

        const QStringList lines = linesOf(xmlFolder() + QStringLiteral("/log(2022-10-11-23).txt"));
        // Qt fills in file and line in debug builds, and in release builds only with
        // QT_MESSAGELOGCONTEXT defined; this check depends on that. The space before the 2 comes
        // from the debug stream.
        QCOMPARE(lines, QStringList(QStringLiteral("Warning: 2022.10.11 23:59:59.999 [%1-->%2] device count: 2")
                                        .arg(QStringLiteral(__FILE__))
                                        .arg(line)));
    }

    void eachHourHasItsFile()
    {
        QDateTime now = at(QStringLiteral("2022-10-11 09:59:59.999"));
        // Captured by reference, so moving `now` forward moves the log's clock without setting it
        // again.
        setLogClock([&now] { return now; });
        const QMessageLogContext context;
        messageHandler(QtDebugMsg, context, QStringLiteral("before"));
        // One millisecond after 09:59:59.999 is 10:00:00.000, the smallest step that changes the
        // hour and with it the file's name. The default context names no source file, so these
        // lines have no brackets.
        now = now.addMSecs(1);
        messageHandler(QtDebugMsg, context, QStringLiteral("after"));
        messageHandler(QtDebugMsg, context, QStringLiteral("later"));

        QCOMPARE(QDir(xmlFolder()).entryList(QDir::Files),
                 QStringList({"log(2022-10-11-09).txt", "log(2022-10-11-10).txt"}));
        QCOMPARE(linesOf(xmlFolder() + "/log(2022-10-11-09).txt"),
                 QStringList("Debug: 2022.10.11 09:59:59.999 before"));
        QCOMPARE(linesOf(xmlFolder() + "/log(2022-10-11-10).txt"),
                 QStringList({"Debug: 2022.10.11 10:00:00.000 after", "Debug: 2022.10.11 10:00:00.000 later"}));
    }

    void missingFolderDropsTheMessage()
    {
        QDir(xmlFolder()).removeRecursively();
        messageHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("lost"));
        QVERIFY(!QFileInfo::exists(xmlFolder()));
    }

    void linesFromTwoThreadsStayWhole()
    {
        setLogClock([] { return at(QStringLiteral("2022-10-11 09:00:00.000")); });
        qInstallMessageHandler(messageHandler);
        constexpr int perThread = 400;
        // Returns a thread that is not started yet; the unique_ptr below takes it over. Each line
        // carries the thread's letter, a running number and 300 copies of the letter, long enough
        // for a mix of two lines to show.
        auto writer = [](QChar mark) {
            return QThread::create([mark] {
                const QString payload(300, mark);
                for (int i = 0; i < perThread; ++i)
                    qDebug().noquote() << QStringLiteral("%1-%2").arg(mark).arg(i) << payload;
            });
        };
        std::unique_ptr<QThread> a(writer(QLatin1Char('a')));
        std::unique_ptr<QThread> b(writer(QLatin1Char('b')));
        a->start();
        b->start();
        // Both threads must have ended before the handler is removed, or late lines would go to
        // Qt's own handler and be missing from the count.
        QVERIFY(a->wait(30000));
        QVERIFY(b->wait(30000));
        qInstallMessageHandler(nullptr);

        const QStringList lines = linesOf(xmlFolder() + QStringLiteral("/log(2022-10-11-09).txt"));
        QCOMPARE(lines.size(), 2 * perThread);
        // The back reference asks for 300 copies of the very letter captured before the number, so
        // a line with parts from both threads does not match. The count must stay equal to the
        // payload's length.
        const QRegularExpression whole(
            QStringLiteral("^Debug: 2022\\.10\\.11 09:00:00\\.000 \\[[^\\]]+-->\\d+\\] ([ab])-\\d+ \\1{300}$"));
        int seen[2] = {0, 0};
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = whole.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line.left(80)));
            // The comparison gives 0 for "a" and 1 for "b", which serves as the index.
            ++seen[match.captured(1) == QLatin1String("b")];
        }
        QCOMPARE(seen[0], perThread);
        QCOMPARE(seen[1], perThread);
    }

    void removeOldLogs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("today");
        QTest::addColumn<bool>("removed");
        // The age is counted in calendar days and ignores the hour: from 1 October to one second
        // past midnight on 9 October is 8 days, although less than 7.5 days have passed since
        // 13:00. The next row, a day earlier by date, is 7 days and stays.
        QTest::newRow("8 days old") << "log(2022-10-01-13).txt" << "2022-10-09 00:00:01.000" << true;
        QTest::newRow("7 days old") << "log(2022-10-01-13).txt" << "2022-10-08 23:59:59.999" << false;
        QTest::newRow("upper-case name") << "LOG(2022-10-01-13).txt" << "2022-10-09 12:00:00.000" << false;
        QTest::newRow("no parenthesis") << "log.txt" << "2030-01-01 00:00:00.000" << false;
        // The ten characters after the parenthesis are enough for the date. In "log(1).txt" below
        // only six follow, so there is no date to read and the file stays.
        QTest::newRow("no hour") << "log(2022-10-01).txt" << "2022-10-09 12:00:00.000" << true;
        QTest::newRow("too short after parenthesis") << "log(1).txt" << "2030-01-01 00:00:00.000" << false;
        QTest::newRow("date does not parse") << "log(2022-13-45-01).txt" << "2030-01-01 00:00:00.000" << false;
        QTest::newRow("date in the future") << "log(2030-01-01-00).txt" << "2022-10-09 12:00:00.000" << false;
        QTest::newRow("other extension") << "log(2022-10-01-13).dat" << "2022-10-09 12:00:00.000" << false;
        QTest::newRow("any name holding log") << "catalog(2022-10-01-13).txt" << "2022-10-09 12:00:00.000" << true;
    }

    // This slot hides the program's function of the same name, so the call below needs its leading
    // "::"; without it the test would call itself.
    void removeOldLogs()
    {
        QFETCH(QString, name);
        QFETCH(QString, today);
        QFETCH(bool, removed);
        const QString path = xmlFolder() + QLatin1Char('/') + name;
        QFile file(path);
        // The file's own time stamps are those of the test run, so a removal must come from the
        // date in its name.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        setLogClock([today] { return at(today); });

        ::removeOldLogs();
        QCOMPARE(!QFileInfo::exists(path), removed);
    }

    // Only plain files go: an old-looking folder or link, or a file the link
    // points to elsewhere, stays.
    void removeOldLogsKeepsFoldersAndLinks()
    {
        const QString outside = dir->path() + QStringLiteral("/keep.txt");
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(outside, xmlFolder() + QStringLiteral("/log(2022-10-01-13).txt")));
        QVERIFY(QDir().mkpath(xmlFolder() + QStringLiteral("/log(2022-10-01-14).txt")));
        setLogClock([] { return at(QStringLiteral("2022-12-01 00:00:00.000")); });

        ::removeOldLogs();
        QVERIFY(QFileInfo(xmlFolder() + QStringLiteral("/log(2022-10-01-13).txt")).isSymLink());
        QVERIFY(QFileInfo(xmlFolder() + QStringLiteral("/log(2022-10-01-14).txt")).isDir());
        QVERIFY(QFileInfo::exists(outside));
    }

    void removalIsLogged()
    {
        QFile file(xmlFolder() + QStringLiteral("/log(2022-10-01-13).txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        setLogClock([] { return at(QStringLiteral("2022-10-20 08:00:00.000")); });
        qInstallMessageHandler(messageHandler);
        ::removeOldLogs();
        qInstallMessageHandler(nullptr);

        const QStringList lines = linesOf(xmlFolder() + QStringLiteral("/log(2022-10-20-08).txt"));
        // The log written during the clean-up bears the current date, so it is not removed itself.
        // One line means one message for the one file deleted.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(QStringLiteral("] 已删除日志：log(2022-10-01-13).txt")), qPrintable(lines.first()));
    }
};

QUOR_TEST_MAIN(TestLogging)
#include "tst_logging.moc"
