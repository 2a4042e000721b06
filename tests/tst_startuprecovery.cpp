// The program started after it was killed in the middle of unpacking the
// catalogue, the carousel's pictures and a device's pictures, at every change
// on disk of each: before the pages read those folders, each is as it was
// before the killed unpacking (its new names gone) or as its archive makes
// it, never half and half. The rest (the sync, the commit, the staged files)
// comes after the window; a quit may stop it, and what it leaves beside the
// folder the next start finishes without changing the folder. No web
// service: no later unpacking could finish the job.

#include "quortest.h"
#include "cataloguetest.h"
#include "simapprun.h"
#include "settingstest.h"
#include "speedlimit.h"
#include "ziptest.h"

#include "core/catalogue.h"
#include "platform/archive/archive.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Tree = QMap<QString, QByteArray>;

struct Killed
{
};

// Every file and folder below `folder` with the files' contents ("/" for a
// folder), leaving out the names that start with one of `skipped` (another
// unpacking's folder inside this one).
Tree snapshot(const QString &folder, const QStringList &skipped = {})
{
    Tree found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (std::any_of(skipped.cbegin(), skipped.cend(), [&](const QString &s) { return relative.startsWith(s); }))
            continue;
        found.insert(relative, it.fileInfo().isDir() ? QByteArray("/") : SettingsTest::readFile(path));
    }
    return found;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    return SettingsTest::writeFile(path, bytes);
}

// One unpacking the program makes: where, what it clears, the archive, and
// what lives inside its folder that is not its own.
struct Unpacking
{
    QString name;
    QString folder;   // below the data folder
    std::function<QStringList()> toClear;
    QList<QPair<QString, QByteArray>> entries;
    QStringList notItsOwn;
    QString root() const { return dataPath + QLatin1Char('/') + folder; }
    QString archive() const { return dataPath + QStringLiteral("/%1.zip").arg(name); }
};

const QString Device = QStringLiteral("kestro-k10");

// What the carousel's unpacking clears: the pictures it showed.
QStringList adsPictures()
{
    const QString folder = dataPath + QStringLiteral("/image/ads");
    QStringList paths;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files))
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

QList<Unpacking> unpackings()
{
    return {
        {QStringLiteral("catalogue"), QStringLiteral("bin/tml"), {},
         {{"notes.txt", "new notes"}, {"extra.tml", "extra"}, {"sub/c.tml", "c"}}, {}},
        {QStringLiteral("carousel"), QStringLiteral("image"), adsPictures,
         {{"ads/5.png", "new 5"}, {"ads/6.png", "new 6"}, {"carousel.txt", "new"}}, {Device, "." + Device + "."}},
        {QStringLiteral("picture"), QStringLiteral("image/") + Device, {},
         {{Device + ".png", "new picture"}, {Device + "_1.png", "new edition"}}, {}},
    };
}

// The data folder as the last good unpackings left it.
bool prepareDataFolder()
{
    bool ok = QuorTest::installCatalogue();
    ok = writeFile(Catalogue::folder() + "/notes.txt", "old notes") && ok;
    ok = writeFile(dataPath + "/image/ads/1.png", "old 1") && ok;
    ok = writeFile(dataPath + "/image/ads/2.png", "old 2") && ok;
    ok = writeFile(dataPath + "/image/carousel.txt", "old") && ok;
    ok = writeFile(dataPath + "/image/" + Device + "/" + Device + ".png", "old picture") && ok;
    ok = writeFile(dataPath + "/image/" + Device + "/keep.txt", "the user's") && ok;
    for (const Unpacking &u : unpackings())
        ok = SettingsTest::writeFile(u.archive(), QuorTest::zipArchive(u.entries)) && ok;
    return ok;
}

// Unpacks, stopped as by a kill at change `at` on disk (never, at 0). The
// number of changes it made or would have made.
int unpackKilledAt(const Unpacking &u, int at)
{
    int steps = 0;
    Archive::setStepHook([&steps, at] {
        if (++steps == at)
            throw Killed();
    });
    try {
        Archive::unpack(u.archive(), u.root(), u.toClear);
    } catch (const Killed &) {
    }
    Archive::setStepHook({});
    return steps;
}

struct Run
{
    int killAt = 0;
    QuorTest::SimAppRun app;
    QMap<QString, Tree> before;
    // The unpackings killed once their placing was marked as ended, before
    // the mark that their sync had.
    QSet<QString> placedOnly;
};

// Whether the unpacking's placing was marked as ended and its sync was not.
bool markedPlacedOnly(const Unpacking &u)
{
    const QFileInfo folder(u.root());
    const QString aside = folder.path() + "/." + folder.fileName() + ".replaced";
    return QFileInfo(aside + "/placed").isFile() && !QFileInfo::exists(aside + "/synced");
}

// Checks one ended run; empty when it holds.
QString verdict(Run &run, const QMap<QString, Tree> &after)
{
    QStringList moments;
    const QString ended = run.app.verdict(moments);
    if (!ended.isEmpty())
        return ended;
    const QString savedPath = dataPath;
    dataPath = run.app.dataFolder();
    QStringList faults;
    for (const Unpacking &u : unpackings()) {
        const Tree now = snapshot(u.root(), u.notItsOwn);
        if (now != run.before.value(u.name) && now != after.value(u.name))
            faults << QStringLiteral("%1 half and half: %2")
                          .arg(u.name, QStringList(now.keys()).join(QLatin1Char(' ')));
        // A placing that ended is kept in its own boot; in another, without
        // the mark of its sync, its files' data may not be on the disk.
        else if (run.placedOnly.contains(u.name)
                 && now != (run.app.bootId.isEmpty() ? after.value(u.name) : run.before.value(u.name)))
            faults << QStringLiteral("%1 %2 in %3 boot").arg(u.name, run.app.bootId.isEmpty() ? "undone" : "kept",
                                                            run.app.bootId.isEmpty() ? "its own" : "another");
        // What the quit left of the finishing, the next start finishes.
        const QFileInfo folder(u.root());
        const auto beside = [&] {
            return folder.dir().entryList({"." + folder.fileName() + ".*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
        };
        if (!beside().isEmpty() && (!Archive::recover(u.root()) || snapshot(u.root(), u.notItsOwn) != now))
            faults << QStringLiteral("%1: the next start did not finish %2 as it was").arg(u.name, u.root());
        if (!beside().isEmpty())
            faults << QStringLiteral("%1 left %2").arg(u.name, beside().join(QLatin1Char(' ')));
    }
    // What the folders hold is settled before anything of the window's is
    // logged; only the finishing comes after it.
    const QStringList lines = run.app.log().split(QStringLiteral("\r\n"));
    int firstWindowLine = -1;
    int lastSettledLine = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (firstWindowLine < 0 && lines.at(i).contains(QLatin1String("created")))
            firstWindowLine = i;
        if (lines.at(i).contains(QRegularExpression(QStringLiteral("(undid|kept) the interrupted unpacking into"))))
            lastSettledLine = i;
    }
    if (firstWindowLine < 0)
        faults << QStringLiteral("no window in the log");
    else if (lastSettledLine > firstWindowLine)
        faults << QStringLiteral("settled after the window was built: %1").arg(lines.at(lastSettledLine));
    dataPath = savedPath;
    return faults.join(QStringLiteral("; "));
}

} // namespace

class TestStartupRecovery : public QObject
{
    Q_OBJECT

private slots:
    void killedUnpackingsAreFinishedAtStart_data()
    {
        QTest::addColumn<bool>("anotherBoot");
        QTest::newRow("the same boot") << false;
        QTest::newRow("another boot") << true;
    }

    void killedUnpackingsAreFinishedAtStart()
    {
        QFETCH(bool, anotherBoot);
        QuorTest::SimAppRuns runner;
        const QString savedPath = dataPath;
        // What each unpacking makes of the folder, and how many changes it takes.
        QMap<QString, Tree> after;
        int mostSteps = 0;
        {
            QTemporaryDir scratch;
            dataPath = scratch.path();
            QVERIFY(prepareDataFolder());
            for (const Unpacking &u : unpackings()) {
                mostSteps = qMax(mostSteps, unpackKilledAt(u, 0));
                after.insert(u.name, snapshot(u.root(), u.notItsOwn));
            }
            dataPath = savedPath;
        }
        QVERIFY(mostSteps > 5);

        // Each run kills all three at the same change; four programs at a time.
        std::vector<std::unique_ptr<Run>> runs;
        for (int at = 1; at <= mostSteps; ++at) {
            auto run = std::make_unique<Run>();
            run->killAt = at;
            // No devices, no catalogue but the data folder's own; quit once the window is up.
            run->app.fixtureCatalogue = false;
            run->app.clicks = QStringList{QStringLiteral("0:btnQuit")};
            dataPath = run->app.dataFolder();
            QVERIFY(prepareDataFolder());
            for (const Unpacking &u : unpackings()) {
                run->before.insert(u.name, snapshot(u.root(), u.notItsOwn));
                unpackKilledAt(u, at);
                if (markedPlacedOnly(u))
                    run->placedOnly.insert(u.name);
            }
            // Another boot tells from the same one only where a placing ended.
            if (anotherBoot && run->placedOnly.isEmpty())
                continue;
            if (anotherBoot)
                run->app.bootId = QStringLiteral("another boot");
            runs.push_back(std::move(run));
        }
        dataPath = savedPath;
        QVERIFY(!runs.empty());
        QVERIFY(std::any_of(runs.cbegin(), runs.cend(), [](const auto &run) { return !run->placedOnly.isEmpty(); }));

        std::vector<QuorTest::SimAppRun *> apps;
        for (const auto &run : runs)
            apps.push_back(&run->app);
        runner.runAll(apps, 4);
        QStringList failures;
        for (const auto &run : runs) {
            const QString fault = verdict(*run, after);
            if (!fault.isEmpty())
                failures << QStringLiteral("killed at %1: %2").arg(run->killAt).arg(fault);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 starts:\n").arg(failures.size()).arg(runs.size())
                                                + failures.join(QLatin1Char('\n'))));
    }
};

QUOR_TEST_MAIN(TestStartupRecovery)
#include "tst_startuprecovery.moc"
