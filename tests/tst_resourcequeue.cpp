// The background queue of resource checks against the fake web service:
// one job at a time, urgent ones first, and a job whose owner went or no
// longer wants it ends without touching it, its request aborted.

#include "quortest.h"

#include "fakewebservice.h"

#include "manager/resourcequeue.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QUrlQuery>

using QuorTest::FakeWebService;

namespace {

QString servicePath(const FakeWebService::Request &request)
{
    const QString pn = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue("pn", QUrl::FullyDecoded);
    return pn.mid(QStringLiteral("release/").size());
}

QStringList asked(const FakeWebService &service)
{
    QStringList list;
    for (const auto &request : service.requests)
        list << servicePath(request);
    return list;
}

} // namespace

class TestResourceQueue : public QObject
{
    Q_OBJECT

    FakeWebService service;
    QStringList ended;   // "label outcome" in the order the jobs ended

    ResourceQueue *queue() { return ResourceQueue::instance(); }

    // A job that asks the date of `path` and ends NotOnService or UpToDate.
    void addDateJob(const QObject *owner, const QString &path, bool urgent, QStringList *done = nullptr)
    {
        ResourceQueue::Options options;
        options.owner = owner;
        options.urgent = urgent;
        options.label = path;
        if (done)
            options.done = [done, path](ResourceSync::Outcome) { *done << path; };
        queue()->add(options, [path](ResourceJob &job) {
            job.askDate(path, [](ResourceJob &asked, const QByteArray &answer) {
                asked.finish(answer.contains("No such file") ? ResourceSync::NotOnService : ResourceSync::UpToDate);
            });
        });
    }

private slots:
    void initTestCase()
    {
        networkManager = new QNetworkAccessManager(this);
        QuorTest::setServiceRoot(service.root());
        connect(queue(), &ResourceQueue::jobEnded, this,
                [this](const QString &label, int outcome) { ended << QStringLiteral("%1 %2").arg(label).arg(outcome); });
    }

    void init()
    {
        service.requests.clear();
        service.handler = [](const FakeWebService::Request &request) {
            FakeWebService::Reply reply(200, "No such file");
            if (servicePath(request).startsWith(QLatin1String("hang/")))
                reply.delayMs = -1;
            return reply;
        };
        ended.clear();
    }

    void cleanup() { QTRY_COMPARE(queue()->pending(), 0); }

    // Nothing is asked from within add; the urgent job goes first, and the
    // next one starts only when the one before has ended, here because its
    // owner went while the service hung.
    void oneAtATimeUrgentFirst()
    {
        QObject normal;
        auto *urgent = new QObject;
        QStringList done;
        addDateJob(&normal, "a/one.png", false, &done);
        addDateJob(&normal, "a/two.png", false, &done);
        addDateJob(urgent, "hang/first.png", true, &done);
        QVERIFY(service.requests.isEmpty());
        QCOMPARE(queue()->pending(), 3);

        QTRY_COMPARE(asked(service), QStringList({"hang/first.png"}));
        QCOMPARE(queue()->pending(), 3);
        delete urgent;
        QTRY_COMPARE(done, QStringList({"a/one.png", "a/two.png"}));
        QCOMPARE(asked(service), QStringList({"hang/first.png", "a/one.png", "a/two.png"}));
        const int abandoned = ResourceSync::Abandoned, missing = ResourceSync::NotOnService;
        QCOMPARE(ended, QStringList({QStringLiteral("hang/first.png %1").arg(abandoned),
                                     QStringLiteral("a/one.png %1").arg(missing),
                                     QStringLiteral("a/two.png %1").arg(missing)}));
    }

    // Jobs of an owner that goes before they run are dropped unasked; an
    // owner let go (abandon) ends its running job at once.
    void goneOwnersAreNeverAsked()
    {
        QObject keeper;
        auto *gone = new QObject;
        QStringList done;
        addDateJob(&keeper, "hang/running.png", false, &done);
        addDateJob(gone, "b/never.png", false, &done);
        addDateJob(&keeper, "b/after.png", false, &done);
        QTRY_COMPARE(asked(service), QStringList({"hang/running.png"}));
        delete gone;
        QCOMPARE(queue()->pending(), 2);
        queue()->abandon(&keeper);
        QCOMPARE(queue()->pending(), 0);
        QVERIFY(done.isEmpty());
    }

    // A device sync whose manager stops wanting it while its date query is
    // out stores nothing and downloads nothing.
    void unwantedSyncStoresNothing()
    {
        bool wanted = true;
        bool called = false;
        service.handler = [&](const FakeWebService::Request &) {
            FakeWebService::Reply reply(200, "2030-01-01 00:00:00.000");
            wanted = false;
            return reply;
        };
        ResourceSync::Job job;
        job.stillWanted = [&wanted] { return wanted; };
        job.done = [&called](ResourceSync::Outcome) { called = true; };
        const ResourceSync sync = ResourceSync::firmware("kb", 2, false);
        sync.enqueue(job);
        QTRY_COMPARE(queue()->pending(), 0);
        QVERIFY(!called);
        QCOMPARE(asked(service), QStringList({"kb/bin/kb_2.bin"}));
        QVERIFY(!QSettings(dataPath + "/data/config.ini", QSettings::IniFormat).contains(sync.key));
        QCOMPARE(ended.last(), QStringLiteral("kb/bin/kb_2.bin %1").arg(int(ResourceSync::Abandoned)));
    }
};

QUOR_TEST_MAIN(TestResourceQueue)
#include "tst_resourcequeue.moc"
