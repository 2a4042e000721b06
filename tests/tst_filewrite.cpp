// The file writers seen from the folder they write in, on the real file
// system: the user's files beside the file stay whatever they are called, in
// a folder the user chose as in the program's own; what a killed write left
// (".<name>.quor-save." and its six characters, and beside an INI file
// QSettings' lock and temporary on that) goes at the next write, and nothing
// else; every name the file system takes saves; a new file gets the usual
// permissions, a replaced one keeps its own; a symbolic link stays a link.

#include "quortest.h"
#include "settingstest.h"

#include "core/global.h"
#include "core/inifile.h"
#include "core/settingsxml.h"
#include "platform/autostart.h"

#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Writer { ProfileExport, Gradient, Ini, AutoStart };

// Writes the file at `path` the way `writer` does, holding `mark` and, with
// `large`, a hundred kilobytes or more.
bool write(Writer writer, const QString &path, int mark, bool large = false)
{
    const int count = large ? 5000 : 1;
    switch (writer) {
    case Writer::ProfileExport: {
        Macro macro{mark, QStringLiteral("Macro1"), {}};
        for (int i = 0; i < count; ++i)
            macro.events.append(MacroEvent{10, QStringLiteral("key"), QStringLiteral("A"), 65, QStringLiteral("down"), i});
        return SettingsXml::exportProfile(DeviceConfig{}, {macro}, path);
    }
    case Writer::Gradient: {
        QList<RibbonItem> ribbon;
        for (int i = 0; i < count; ++i)
            ribbon.append(RibbonItem{QColor(1, 2, 3), float(mark) / 100});
        return SettingsXml::writeRibbon(ribbon, QStringLiteral("keyboard"), path);
    }
    case Writer::Ini:
        return IniFile::setValue(path, QStringLiteral("/list/deviceList"),
                                 large ? QVariant(QString(100 * count, QLatin1Char('1'))) : QVariant(mark));
    case Writer::AutoStart:
        return AutoStart::write(QStringLiteral("/opt/quor-%1/engine").arg(mark), false);
    }
    return false;
}

// The mark the file at `path` holds, as `writer` wrote it; -1 when none.
int markOf(Writer writer, const QString &path)
{
    bool ok = false;
    int mark = -1;
    switch (writer) {
    case Writer::ProfileExport:
        mark = SettingsXml::rootElement(path).firstChildElement(QStringLiteral("macro")).attribute("index").toInt(&ok);
        break;
    case Writer::Gradient:
        mark = qRound(100 * SettingsXml::rootElement(path)
                                .firstChildElement(QStringLiteral("keyboard"))
                                .firstChildElement()
                                .attribute("point")
                                .toDouble(&ok));
        break;
    case Writer::Ini:
        mark = QSettings(path, QSettings::IniFormat).value(QStringLiteral("/list/deviceList")).toInt(&ok);
        break;
    case Writer::AutoStart: {
        bool present = false;
        const QString exec = AutoStart::command(&present);
        mark = exec.section(QLatin1Char('-'), 1).section(QLatin1Char('/'), 0, 0).toInt(&ok);
        break;
    }
    }
    return ok ? mark : -1;
}

// `count` times `unit`, then `tail`.
QString repeated(const QString &unit, int count, const QString &tail = QStringLiteral(".tp"))
{
    return unit.repeated(count) + tail;
}

QStringList entries(const QString &folder)
{
    QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    found.sort();
    return found;
}

// A path in a folder on another file system than the test's home (tmpfs);
// empty when there is none.
QString onTmpfs(const QTemporaryDir &dir, const QString &name)
{
    return dir.isValid() ? dir.filePath(name) : QString();
}

// Kills a child process part-way through its write of `path`: at the first
// byte past `bytes`, as a crash or a kill at that moment would. True when it
// died of it.
bool killedPartWay(Writer writer, const QString &path, qint64 bytes)
{
    const pid_t child = ::fork();
    if (child == 0) {
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit = {rlim_t(bytes), rlim_t(bytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
        write(writer, path, 99, true);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class TestFileWrite : public QObject
{
    Q_OBJECT

    QTemporaryDir exportFolder;
    QTemporaryDir tmpfsFolder{QStringLiteral("/dev/shm/quor-filewrite-XXXXXX")};

private slots:
    void neighboursStayAndLeftoversGo_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("path");
        QTest::newRow("profile export, a chosen folder") << Writer::ProfileExport << exportFolder.filePath("gaming.tp");
        QTest::newRow("profile export, a chosen folder on tmpfs")
            << Writer::ProfileExport << onTmpfs(tmpfsFolder, "export/gaming.tp");
        QTest::newRow("gradient file, data folder") << Writer::Gradient << dataPath + "/xml/quor_ribbon.xml";
        QTest::newRow("gradient file, tmpfs") << Writer::Gradient << onTmpfs(tmpfsFolder, "xml/quor_ribbon.xml");
        QTest::newRow("INI file, data folder") << Writer::Ini << dataPath + "/data/config.ini";
        QTest::newRow("INI file, tmpfs") << Writer::Ini << onTmpfs(tmpfsFolder, "data/config.ini");
        QTest::newRow("autostart entry, among other programs'") << Writer::AutoStart << AutoStart::entryPath();
    }

    void neighboursStayAndLeftoversGo()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, path);
        if (path.isEmpty())
            QSKIP("no tmpfs at /dev/shm");
        const QFileInfo info(path);
        const QString folder = info.path();
        const QString name = info.fileName();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(write(writer, path, 1));

        // The user's, another program's, or what an earlier version of this
        // program left under a name anybody might use.
        QStringList neighbours = {name + ".backup", name + ".before", "." + name + ".swp", name + ".abcdef",
                                  name + ".AbCdEf", "." + name + ".AbCdEf", "." + name + ".quor-save",
                                  name + ".quor-save.AbCdEf", ".other.tp.quor-save.AbCdEf",
                                  // The mark and something else after it.
                                  "." + name + ".quor-save.my-notes.txt", "." + name + ".quor-save.AbCdE",
                                  "." + name + ".quor-save.AbCdEfG", "." + name + ".quor-save.AbC-Ef",
                                  "." + name + ".quor-save.AbCdEf.lockfile", "." + name + ".quor-save.AbCdEf.bak",
                                  "." + name + ".quor-save.AbCdEf.GhIjK1", "." + name + ".quor-save.AbCdEf.lock.x",
                                  "." + name + ".quor-save.AbCd\u00e9f"};
        // A killed write's temporary file, and QSettings' lock and temporary
        // on it, which only the INI writer's QSettings leaves: beside any
        // other file they are the user's.
        QStringList leftovers = {"." + name + ".quor-save.AbCdEf", "." + name + ".quor-save.x1Y2z3"};
        const QStringList settingsLeftovers = {"." + name + ".quor-save.AbCdEf.lock",
                                               "." + name + ".quor-save.AbCdEf.GhIjKl",
                                               "." + name + ".quor-save.012345.lock",
                                               "." + name + ".quor-save.abcdef.backup"};
        if (writer == Writer::Ini)
            leftovers += settingsLeftovers;
        else
            neighbours += settingsLeftovers;
        for (const QString &file : neighbours + leftovers)
            QVERIFY(SettingsTest::writeFile(folder + "/" + file, file.toUtf8()));
        const QString markedFolder = "." + name + ".quor-save.folder";
        QVERIFY(QDir(folder).mkdir(markedFolder));

        QVERIFY(write(writer, path, 2));
        QCOMPARE(markOf(writer, path), 2);
        for (const QString &file : neighbours)
            QVERIFY2(SettingsTest::readFile(folder + "/" + file) == file.toUtf8(), qPrintable(file + " is gone"));
        QStringList expected = neighbours + QStringList{name, markedFolder};
        expected.sort();
        QCOMPARE(entries(folder), expected);
    }

    // Up to the file system's limit (255 bytes), in one-byte and in
    // three-byte characters, cut by the temporary's name before, at each
    // place inside a character, and in four-byte characters.
    void everyNameSaves_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        const QString euro = QStringLiteral("\u20ac");
        const QString han = QStringLiteral("\u6f22");
        const QString emoji = QStringLiteral("\U0001f3ae");
        const QList<QPair<QString, QString>> names = {
            {"ASCII", repeated("g", 197)},
            {"ASCII", repeated("g", 227)},
            {"ASCII", repeated("g", 228)},
            {"ASCII", repeated("g", 234)},
            {"ASCII", repeated("g", 235)},
            {"ASCII", repeated("g", 237)},
            {"ASCII", repeated("g", 247)},
            {"ASCII", repeated("g", 252)},
            {"three-byte", repeated(euro, 66)},
            {"three-byte", repeated(han, 76)},
            {"three-byte", repeated(euro, 79)},
            {"three-byte", repeated(han, 84)},
            {"three-byte after one letter", "a" + repeated(euro, 83)},
            {"three-byte after two letters", "ab" + repeated(han, 83)},
            {"four-byte", repeated(emoji, 63)},
        };
        const QList<QPair<const char *, Writer>> writers = {
            {"profile export", Writer::ProfileExport}, {"gradient file", Writer::Gradient}, {"INI file", Writer::Ini}};
        for (const auto &writer : writers) {
            for (const auto &name : names) {
                const int bytes = QFile::encodeName(name.second).size();
                QTest::addRow("%s, %s, %d bytes", writer.first, qPrintable(name.first), bytes)
                    << writer.second << name.second << bytes;
            }
        }
    }

    void everyNameSaves()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, name);
        QFETCH(int, bytes);
        QVERIFY(bytes >= 200 && bytes <= 255);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(write(writer, path, 1));
        QCOMPARE(markOf(writer, path), 1);
        QVERIFY(write(writer, path, 2));
        QCOMPARE(markOf(writer, path), 2);
        QCOMPARE(entries(dir.path()), QStringList{name});
    }

    // A writer killed part-way leaves the old file whole and its temporary
    // file beside it, which the next write of that file removes.
    void killedWriteIsClearedNextTime_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("path");
        QTest::newRow("profile export") << Writer::ProfileExport << exportFolder.filePath("killed/gaming.tp");
        QTest::newRow("gradient file") << Writer::Gradient << dataPath + "/killed/xml/quor_ribbon.xml";
        QTest::newRow("INI file") << Writer::Ini << dataPath + "/killed/data/config.ini";
        QTest::newRow("profile export, 255 bytes")
            << Writer::ProfileExport << exportFolder.filePath("killed-long/" + repeated("g", 252));
        QTest::newRow("profile export, 255 bytes in three-byte characters")
            << Writer::ProfileExport << exportFolder.filePath("killed-long-3/" + repeated("\u20ac", 84));
        QTest::newRow("INI file, 255 bytes") << Writer::Ini << dataPath + "/killed-long/" + repeated("c", 251, ".ini");
    }

    void killedWriteIsClearedNextTime()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, path);
        const QString folder = QFileInfo(path).path();
        const QString name = QFileInfo(path).fileName();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(write(writer, path, 1));
        const QByteArray before = SettingsTest::readFile(path);
        QVERIFY(before.size() < 8000);

        QVERIFY(killedPartWay(writer, path, 8000));
        QCOMPARE(SettingsTest::readFile(path), before);
        // The temporary file (its name cut where it has to be); an INI write
        // also what QSettings had on it (its lock).
        const QStringList left = entries(folder).filter(QRegularExpression("\\.quor-save\\.[A-Za-z0-9]{6}$"));
        QCOMPARE(left.size(), 1);
        for (const QString &entry : entries(folder))
            QVERIFY2(entry == name || entry.startsWith(left.first()), qPrintable(entry));

        QVERIFY(write(writer, path, 3));
        QCOMPARE(markOf(writer, path), 3);
        QCOMPARE(entries(folder), QStringList{name});
    }

    void permissions_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("old");   // -1: a new file
        QTest::addColumn<int>("expected");
        QTest::newRow("new file, umask 022") << 022 << -1 << 0644;
        QTest::newRow("new file, umask 077") << 077 << -1 << 0600;
        QTest::newRow("replaced, kept 0640") << 022 << 0640 << 0640;
        QTest::newRow("replaced, kept 0666 past the umask") << 077 << 0666 << 0666;
    }

    void permissions()
    {
        QFETCH(int, mask);
        QFETCH(int, old);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gaming.tp"));
        if (old >= 0) {
            QVERIFY(write(Writer::ProfileExport, path, 1));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(old)), 0);
        }
        const mode_t saved = ::umask(mode_t(mask));
        const bool written = write(Writer::ProfileExport, path, 2);
        ::umask(saved);
        QVERIFY(written);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), expected);
    }

    // The file a link names is replaced, wherever it lies; the link stays,
    // and what a killed write left beside that file goes.
    void linkStaysALink_data()
    {
        QTest::addColumn<QString>("linked");   // relative to the link's folder, or absolute
        QTest::addColumn<bool>("exists");
        QTest::newRow("file on another file system") << onTmpfs(tmpfsFolder, "real.tp") << true;
        QTest::newRow("file in the same folder, relative") << QStringLiteral("real.tp") << true;
        QTest::newRow("link to a link") << QStringLiteral("middle.tp") << true;
        QTest::newRow("no file yet") << QStringLiteral("real.tp") << false;
    }

    void linkStaysALink()
    {
        QFETCH(QString, linked);
        QFETCH(bool, exists);
        if (linked.isEmpty())
            QSKIP("no tmpfs at /dev/shm");
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("gaming.tp"));
        QString real = QDir(dir.path()).absoluteFilePath(linked);
        if (linked == QLatin1String("middle.tp")) {
            QVERIFY(QFile::link(QStringLiteral("real.tp"), real));
            real = dir.filePath(QStringLiteral("real.tp"));
        }
        QFile::remove(real);
        if (exists)
            QVERIFY(write(Writer::ProfileExport, real, 1));
        QCOMPARE(::symlink(QFile::encodeName(linked).constData(), QFile::encodeName(link).constData()), 0);
        const QString realFolder = QFileInfo(real).path();
        const QString leftover = realFolder + "/.real.tp.quor-save.AbCdEf";
        QVERIFY(SettingsTest::writeFile(leftover, "left"));
        const QStringList beside = entries(dir.path());

        QVERIFY(write(Writer::ProfileExport, link, 2));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFile::symLinkTarget(link), QFileInfo(QDir(dir.path()).absoluteFilePath(linked)).absoluteFilePath());
        QCOMPARE(markOf(Writer::ProfileExport, real), 2);
        QVERIFY(!QFile::exists(leftover));
        if (realFolder != dir.path()) {
            QCOMPARE(entries(dir.path()), beside);
            QFile::remove(real);
        }
    }
};

QUOR_TEST_MAIN(TestFileWrite)
#include "tst_filewrite.moc"
