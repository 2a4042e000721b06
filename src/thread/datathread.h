#pragma once
// The per-device HID worker: sends the reports its owner queues, one per step,
// and between sends reads the device's second handle for replies, which it
// turns into the signals of Thread. It finds the device's handles in handleMap
// under its path and stops itself when that device is removed.
//
// It sleeps in the kernel whenever it has nothing to do: on the doorbell of
// the second handle (platform/hiddoorbell.h) beside its own wake-up, which a
// queued report, a stop or a pause gives. A reply, a key-state report or a
// device key event wakes it the moment it arrives, so nothing needs polling:
// no busy window and no short reads while idle, and a report queued to an
// idle worker goes out at once. After each report the next one waits out the
// feature and delay pauses and then the device's reply for up to
// ReadTimeoutMs, whether or not anyone awaits it: the devices take reports at
// that pace, colour frames too. A reply ends that wait when it comes, a stop
// or a pause at once; more reports queued do not. All of it is one sleep in
// the kernel, not a poll. Where no doorbell can be had, the worker reads with
// time-outs instead (short while reports wait, longer when idle).

#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>

#include "core/guarded.h"
#include "thread/inputwait.h"
#include "thread/thread.h"

constexpr int ReportBytes = 65; // report id and 64 bytes

// One queued report.
struct ReportItem
{
    enum Type { Feature = 1, Output = 2 };

    std::array<unsigned char, ReportBytes> data{}; // exactly as handed to hidapi, report id first
    int type = 0;        // 1 feature report on the first handle, 2 output report on the second; others are not sent
    bool delay = false;  // pause 10 ms after this item
    int frame = 0;       // kind of host-driven colour frame; 0: never dropped
};

// First in, first out; shared by the owner (appends) and the worker (takes the head).
class ReportQueue
{
public:
    // Copies 65 bytes; a null report is ignored. True when the worker sleeps
    // for want of reports (see sleepIfEmpty) and must be woken.
    bool push(const unsigned char *data, int type, bool delay, int frame = 0);
    // Removes the unsent reports of that frame kind (not the one being sent):
    // a newer frame replaces them.
    void dropFrame(int frame);
    // A copy of the head, which counts as being sent until popHead; false when empty.
    bool head(ReportItem &item) const;
    void popHead();
    // Nothing head() would offer.
    bool isEmpty() const;
    // Everything queued, offered or not.
    QList<ReportItem> items() const;
    // The worker is about to sleep until a report is queued: false (and no
    // sleep) when one is offered already; otherwise the next push() asks for
    // the wake-up. Waking only a sleeping worker spares the queuing thread a
    // system call, and a switch to the worker, for every report of a burst.
    bool sleepIfEmpty();
    // The worker is awake again.
    void awake();
    // From now on head() offers only the reports queued so far; lifted by
    // liftLimit().
    void limitToQueued();
    void liftLimit();

private:
    struct Entry
    {
        ReportItem item;
        quint64 number; // in order of queuing
    };
    mutable QMutex m_mutex;
    std::deque<Entry> m_items;
    mutable bool m_sending = false;
    quint64 m_next = 1;
    quint64 m_limit = ~quint64(0); // numbers above it are not offered
    bool m_workerAsleep = false;
};

class DataThread : public Thread
{
    Q_OBJECT

public:
    static constexpr int IdleMs = 100;        // failed read, unknown reply, suspended, queued without a handle
    static constexpr int ReadTimeoutMs = 3;   // wait for a reply after each report, before the next
    static constexpr int FeaturePauseMs = 5;  // after each feature report
    static constexpr int DelayMs = 10;        // after an item with its delay flag
    // Longest sleep with nothing queued; everything that needs the worker
    // wakes it before, so this only bounds the harm of a wake-up never given.
    static constexpr int DefaultIdleWaitMs = 30000;
    // Without a doorbell: a read's time-out while nothing is queued.
    static constexpr int PollReadTimeoutMs = 50;

    explicit DataThread(QObject *parent = nullptr);
    ~DataThread() override;

    // The device name whose handleMap entry holds the handles. Set before start().
    void setPath(const QString &name);
    QString path() const;

    // Wakes a sleeping worker, once a WakeBatch open on the calling thread ends.
    void queueReport(const unsigned char *data, int type, bool delay, int frame = 0);
    // The unsent reports of a colour frame of that kind are dropped.
    void dropFrame(int frame) { m_queue.dropFrame(frame); }
    // Returns at once. The worker goes on sending the reports already queued,
    // as many as fit in `maxMs` at the device's pace and only while its
    // device is present (the handles handleMap holds now: not a device
    // plugged in again under its name), then ends by itself; what is queued
    // after this call is not sent (it stays for pendingReports()). stop()
    // still ends it at once. The time counts each report's pauses and wait
    // for a reply, not the clock: a machine that stalls the worker costs it
    // no report.
    void stopAfterDrain(int maxMs);
    // An owner lets `worker` go: it drains as stopAfterDrain(maxMs) says and
    // is deleted once it has ended. Until then it is listed, so that the
    // program's end can wait for it. GUI thread.
    static void release(DataThread *worker, int maxMs);
    // Every released worker still listed has ended and is deleted when this
    // returns: each drains to its end as long as it keeps sending, and one
    // that sent nothing for QuietLimitMs (a device that hangs) is stopped
    // after its step, as is every one still sending once the wait has lasted
    // quitCeilingMs in all (a device whose every write blocks for a while).
    // The program calls this after its window has gone
    // (which lets the devices go) and before it returns, so no worker
    // outlives what it uses: the handle map, the HID library, the program's
    // statics. GUI thread.
    static void awaitReleased();
    // A report takes milliseconds; a stalled machine holds a worker for
    // fractions of a second.
    static constexpr int QuietLimitMs = 2000;
    // Far above what whole leave reports take on a stalled machine (about a
    // second): a bound on the quit, not on the reports.
    static inline int quitCeilingMs = 10000;
    // What is still queued, in order: a replacement worker takes these over.
    QList<ReportItem> pendingReports() const;

    // Handler of the device-out event: stops the worker when the name is its
    // path and it is running (not paused). Runs on the posting thread.
    void onDeviceOutEvent(QVariant value);

    // Turns one reply (report id first, 65 bytes) into signals; false when it
    // is of no form the devices send. Worker thread only.
    bool decodeReply(const unsigned char *reply, const QString &devName);

    // Test seam: the longest sleep with nothing queued.
    void setIdleWaitMs(int ms) { m_idleWaitMs = ms; }

protected:
    void run() override;
    void process() override;
    void interruptStep() override;
    void aboutToStart() override;

private:
    using Clock = std::chrono::steady_clock;

    // True when an item was taken from the queue; `pauseMs` is what must
    // pass before the wait for its reply begins.
    bool sendHead(const QString &path, int &pauseMs);
    // The next reply or report of the second handle into `reply`: its length,
    // 0 when none came in time, -1 when the read failed or there is no handle.
    int readInput(const QString &devName, unsigned char *reply);
    // Sleeps `ms` unless the worker is stopped meanwhile.
    void pauseFor(int ms);
    // Nothing asks the loop to end or park: it may sleep until woken.
    bool mayIdle() const;
    // A drain asked for by stopAfterDrain is over.
    bool drainOver(const QString &devName) const;
    // A report that hidapi failed to send is answered with the failure its
    // acknowledgement would have brought, so a paced write does not wait forever.
    void reportSendFailure(const ReportItem &item);
    void decodeAcknowledgement(const unsigned char *reply);
    void decodeStatus(const unsigned char *reply);
    void decodeKeyState(const unsigned char *bitmap, const QString &devName);

    ReportQueue m_queue;
    Guarded<QString> m_path;
    QString m_turnPath; // the path whose line of workers it joined at its start (thread/pathturn.h)
    // Keys reported pressed, laid out like the bitmap: bit b of byte i is key i + 21 * b.
    std::array<unsigned char, 21> m_pressed{};
    InputWait m_input;
    // The handle may hold reports no doorbell rings for any more: read
    // before sleeping. Cleared once a read found nothing or a sleep ended
    // without the doorbell ringing, which saves a read after every report.
    bool m_mayHoldInput = true;
    QString m_namedFor; // the path the thread is named after; worker thread only
    // After a send: the end of its pauses, and of the wait for a reply that
    // follows; the next queued report goes no sooner. Worker thread only.
    Clock::time_point m_pauseUntil;
    Clock::time_point m_sendAfter;
    std::atomic<int> m_idleWaitMs{DefaultIdleWaitMs};
    // Set by stopAfterDrain: what is left of the drain's time at the device's pace.
    std::atomic<bool> m_draining{false};
    std::atomic<int> m_drainLeftMs{0};
    // Reports handed to hidapi so far: a drain's progress.
    std::atomic<quint64> m_sentCount{0};
    Guarded<HidHandles> m_drainHandles; // the device's handles when the drain began
};
