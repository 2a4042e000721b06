// The event bus: which handlers a post reaches, in what order, and when.

#include "quortest.h"

#include "core/quorbroadcast.h"

#include <QThread>

namespace {
// A subscriber with a member-function handler.
class Receiver : public QObject
{
public:
    QStringList got;
    // Takes the value by copy, a signature that subscribe() accepts for CUSTOM_EVENT_DEVICE_OUT in
    // memberFunctionHandler(); a handler for lists is refused on that event.
    void onOut(QVariant data) { got << data.toString(); }
};
} // namespace

class TestBroadcast : public QObject
{
    Q_OBJECT

    QObject *owner = nullptr;
    QuorBroadcast *bus = nullptr;

private slots:
    // Qt Test runs this before each test function, so no subscription outlives the test that made
    // it. The bus is a child of owner, and deleting owner is what destroys it.
    void init()
    {
        owner = new QObject;
        bus = QuorBroadcast::create(owner);
    }

    void cleanup()
    {
        delete owner;
        // create() hands back an existing bus, so a pointer left set here would give the next
        // init() a destroyed one.
        QVERIFY(QuorBroadcast::instance() == nullptr);
    }

    void createPublishesOnce()
    {
        QCOMPARE(QuorBroadcast::instance(), bus);
        QObject other;
        // The second create() must neither replace the bus nor move it to the new parent: other
        // dies at the end of this function and would take the bus with it.
        QCOMPARE(QuorBroadcast::create(&other), bus);
        QCOMPARE(bus->parent(), owner);
    }

    void deliveryOrderAndSynchrony()
    {
        QObject a, b;
        QStringList calls;
        bus->subscribe(CUSTOM_EVENT_DEVICE_OUT, &a, [&](QVariant v) { calls << "a:" + v.toString(); });
        bus->subscribe(CUSTOM_EVENT_DEVICE_OUT, &b, [&](const QVariant &v) { calls << "b:" + v.toString(); });
        bus->broadcast(CUSTOM_EVENT_DEVICE_OUT, QVariant(QStringLiteral("kb")));
        // Both ran, in subscription order, before the post returned.
        QCOMPARE(calls, QStringList({"a:kb", "b:kb"}));
    }

    void handlerRunsInPostingThread()
    {
        QObject a;
        // Starts null, so the comparison below also fails if the handler never ran.
        QThread *seen = nullptr;
        bus->subscribe(CUSTOM_EVENT_LUMERA_KEYPRESS, &a, [&](QVariantList) { seen = QThread::currentThread(); });
        bus->broadcast(CUSTOM_EVENT_LUMERA_KEYPRESS, QVariantList{"kb", 3, 0});
        QCOMPARE(seen, QThread::currentThread());
    }

    void voidEventsShareOneSignal()
    {
        QObject a;
        int calls = 0;
        bus->subscribe(CUSTOM_EVENT_TML, &a, [&] { ++calls; });
        // Events without data share their subscribers: this post and the next both run the
        // CUSTOM_EVENT_TML handler, hence two calls.
        bus->broadcast(CUSTOM_EVENT_VOID);
        bus->broadcast(CUSTOM_EVENT_TML);
        QCOMPARE(calls, 2);
    }

    void wrongKindOrUnknownNumberDeliversNothing()
    {
        QObject a;
        int variantCalls = 0, listCalls = 0;
        bus->subscribe(CUSTOM_EVENT_DEVICE_OUT, &a, [&](QVariant) { ++variantCalls; });
        bus->subscribe(CUSTOM_EVENT_DONGLE_CONNECTED, &a, [&](QVariantList) { ++listCalls; });

        bus->broadcast(CUSTOM_EVENT_DEVICE_OUT, QVariantList{"kb"});       // list for a value event
        bus->broadcast(CUSTOM_EVENT_DONGLE_CONNECTED, QVariant("x"));      // value for a list event
        bus->broadcast(CUSTOM_EVENT_DEVICE_OUT);                           // no data
        // A number that names no event is dropped, even with data of a valid kind.
        bus->broadcast(12345, QVariant("x"));
        bus->broadcast(CUSTOM_EVENT_IMAGE, QVariant("no subscriber"));
        QCOMPARE(variantCalls, 0);
        QCOMPARE(listCalls, 0);

        // A subscription with the wrong handler kind connects nothing.
        QVERIFY(!bus->subscribe(CUSTOM_EVENT_DEVICE_OUT, &a, [&](QVariantList) { ++listCalls; }));
        QVERIFY(!bus->subscribe(99999, &a, [&] {}));
        // A well-formed post after the refusals: the first subscription still answers, and
        // listCalls staying at 0 shows that the refused handler was not left connected.
        bus->broadcast(CUSTOM_EVENT_DEVICE_OUT, QVariant("kb"));
        QCOMPARE(variantCalls, 1);
        QCOMPARE(listCalls, 0);
    }

    void destroyedSubscriberIsSkipped()
    {
        // On the heap so that it can be destroyed before the post, while the counter its handler
        // captures stays alive to record a wrong call.
        auto *gone = new QObject;
        QObject stays;
        int goneCalls = 0, stayCalls = 0;
        bus->subscribe(CUSTOM_EVENT_OPEN_BOOT, gone, [&](QVariant) { ++goneCalls; });
        bus->subscribe(CUSTOM_EVENT_OPEN_BOOT, &stays, [&](QVariant) { ++stayCalls; });
        delete gone;
        bus->broadcast(CUSTOM_EVENT_OPEN_BOOT, QVariant("0140"));
        QCOMPARE(goneCalls, 0);
        QCOMPARE(stayCalls, 1);
    }

    void memberFunctionHandler()
    {
        Receiver r;
        QVERIFY(bus->subscribe(CUSTOM_EVENT_DEVICE_OUT, &r, &Receiver::onOut));
        bus->broadcast(CUSTOM_EVENT_DEVICE_OUT, QVariant("mouse"));
        QCOMPARE(r.got, QStringList({"mouse"}));
    }
};

QUOR_TEST_MAIN(TestBroadcast)
#include "tst_broadcast.moc"
