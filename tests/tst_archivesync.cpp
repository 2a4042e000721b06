// An unpacking's syncs as the system sees them: this program stands in for
// fsync(2) and syncfs(2) (the program's library calls these, the real ones
// follow), so a sync dropped from the code or one made too late fails here,
// where the archive tests only see the calls the code announces.
// The journal is on the disk before the aside folder has its name, and the
// file system the folder is on is synced after every entry took its place
// and before the commit takes the aside folder away.

#include "nextcall.h"
#include "quortest.h"

#include "settingstest.h"
#include "ziptest.h"

#include "platform/archive/archive.h"

#include <QTemporaryDir>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>

namespace {

struct Call
{
    QString name;        // "fsync" or "syncfs"
    QString path;        // of the descriptor
    dev_t device = 0;    // the file system it is on
    QString state;       // what the test's probe saw at the call
};

std::mutex callsMutex;
QList<Call> calls;
std::atomic_bool watching{false};
std::function<QString()> probe;   // set while watching, called at each call

QString pathOf(int fd)
{
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    return size > 0 ? QFile::decodeName(QByteArray(buffer, int(size))) : QString();
}

void note(const char *name, int fd)
{
    if (!watching)
        return;
    Call call;
    call.name = QString::fromLatin1(name);
    call.path = pathOf(fd);
    struct stat info;
    if (::fstat(fd, &info) == 0)
        call.device = info.st_dev;
    std::lock_guard<std::mutex> lock(callsMutex);
    call.state = probe ? probe() : QString();
    calls << call;
}

} // namespace

extern "C" int fsync(int fd)
{
    note("fsync", fd);
    static const auto next = QuorTest::nextCall<int (*)(int)>("fsync");
    return next(fd);
}

extern "C" int syncfs(int fd) noexcept
{
    note("syncfs", fd);
    static const auto next = QuorTest::nextCall<int (*)(int)>("syncfs");
    return next(fd);
}

class TestArchiveSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The real calls: they are what this test sees.
        Archive::setSyncHook({});
    }

    void syncsReachTheSystemInTheirOrder()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString target = scratch.path() + "/target";
        const QString archive = scratch.path() + "/in.zip";
        const QString aside = scratch.path() + "/.target.replaced";
        const QString journal = scratch.path() + "/.target.unpacking/replaced/journal";
        QVERIFY(SettingsTest::writeFile(target + "/a.png", "old a"));
        QVERIFY(SettingsTest::writeFile(target + "/ads/old.png", "old picture"));
        QVERIFY(SettingsTest::writeFile(
            archive, QuorTest::zipArchive({{"a.png", "new a"}, {"sub/b.png", "new b"}, {"ads/new.png", "new picture"}})));
        struct stat folder;
        QVERIFY(::stat(QFile::encodeName(target).constData(), &folder) == 0);

        // At each call: whether the aside folder is there, and whether every
        // entry has taken its place.
        probe = [&] {
            const bool placed = SettingsTest::readFile(target + "/a.png") == "new a"
                                && SettingsTest::readFile(target + "/sub/b.png") == "new b"
                                && SettingsTest::readFile(target + "/ads/new.png") == "new picture";
            return QStringLiteral("%1%2").arg(QFileInfo::exists(aside) ? "aside" : "no aside",
                                               placed ? ", placed" : "");
        };
        calls.clear();
        watching = true;
        const bool unpacked = Archive::unpack(archive, target, [&] { return QStringList{target + "/ads/old.png"}; });
        watching = false;
        probe = {};
        QVERIFY(unpacked);
        QVERIFY(!QFileInfo::exists(aside));
        QVERIFY(!QFileInfo::exists(target + "/ads/old.png"));

        QStringList trace;
        for (const Call &call : qAsConst(calls))
            trace << call.name + " " + call.path + " (" + call.state + ")";
        const QString shown = trace.join('\n');
        const auto first = [&](const std::function<bool(const Call &)> &which) {
            for (int i = 0; i < calls.size(); ++i) {
                if (which(calls.at(i)))
                    return i;
            }
            return -1;
        };
        // The journal, written whole and synced while its folder is not yet
        // the aside folder; then the aside folder is there.
        const int journalSynced = first([&](const Call &c) { return c.name == "fsync" && c.path == journal; });
        QVERIFY2(journalSynced >= 0, qPrintable(shown));
        QVERIFY2(calls.at(journalSynced).state == "no aside", qPrintable(shown));
        QVERIFY2(first([](const Call &c) { return c.state.startsWith("aside"); }) > journalSynced, qPrintable(shown));
        // The folder's file system, once everything is in place and while
        // the aside folder still waits, that is before the commit.
        const int fileSystem = first([&](const Call &c) {
            return c.name == "syncfs" && c.device == folder.st_dev && c.state == "aside, placed";
        });
        QVERIFY2(fileSystem > journalSynced, qPrintable(shown));
    }
};

QUOR_TEST_MAIN(TestArchiveSync)
#include "tst_archivesync.moc"
