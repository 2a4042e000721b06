#pragma once
// The per-device HID worker: sends the reports its owner queues, one per step,
// and between sends reads the device's second handle for replies, which it
// turns into the signals of Thread. It finds the device's handles in handleMap
// under its path and stops itself when that device is removed.
//
// A read returns as soon as a reply is in. While reports flow it waits only a
// few milliseconds, so the next queued report goes out at once; once nothing
// has been sent or received for a while it waits longer per read, so an idle
// device costs a few wake-ups a second instead of hundreds.

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <array>
#include <atomic>
#include <deque>

#include "core/guarded.h"
#include "core/handlemap.h"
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
    // Copies 65 bytes; a null report is ignored.
    void push(const unsigned char *data, int type, bool delay, int frame = 0);
    // Removes the unsent reports of that frame kind (not the one being sent):
    // a newer frame replaces them.
    void dropFrame(int frame);
    // A copy of the head, which counts as being sent until popHead; false when empty.
    bool head(ReportItem &item) const;
    void popHead();
    bool isEmpty() const;
    QList<ReportItem> items() const;
    // From now on only the reports queued so far count: drained() tells when
    // the last of them has gone.
    void seal();
    bool drained() const;

private:
    mutable QMutex m_mutex;
    std::deque<ReportItem> m_items;
    mutable bool m_sending = false;
    int m_sealedLeft = -1;   // reports before the seal not yet taken off; -1 unsealed
};

class DataThread : public Thread
{
    Q_OBJECT

public:
    static constexpr int IdleMs = 100;        // nothing to read, unknown reply, suspended
    static constexpr int ReadTimeoutMs = 3;        // per read while reports flow
    static constexpr int IdleReadTimeoutMs = 50;   // per read once idle; bounds a first send's wait
    static constexpr int BusyWindowMs = 100;       // quiet time after a send or reply before idling
    static constexpr int FeaturePauseMs = 5;  // after each feature report
    static constexpr int DelayMs = 10;        // after an item with its delay flag

    explicit DataThread(QObject *parent = nullptr);
    ~DataThread() override;

    // The device name whose handleMap entry holds the handles. Set before start().
    void setPath(const QString &name);
    QString path() const;

    void queueReport(const unsigned char *data, int type, bool delay, int frame = 0);
    // The unsent reports of a colour frame of that kind are dropped.
    void dropFrame(int frame) { m_queue.dropFrame(frame); }
    // What is still queued, in order: a replacement worker takes these over.
    QList<ReportItem> pendingReports() const;
    // Returns at once. The worker goes on sending what is queued now, for at
    // most `maxMs` and only while its device is present (the handles it has
    // now: not a device plugged in again under its name), then ends by
    // itself; nothing queued afterwards is sent.
    void stopAfterDrain(int maxMs);

    // Handler of the device-out event: stops the worker when the name is its
    // path and it is running (not paused). Runs on the posting thread.
    void onDeviceOutEvent(QVariant value);

    // Turns one reply (report id first, 65 bytes) into signals; false when it
    // is of no form the devices send. Worker thread only.
    bool decodeReply(const unsigned char *reply, const QString &devName);

protected:
    void process() override;

private:
    // True when an item was taken from the queue.
    bool sendHead(const QString &path);
    // A draining worker has sent what it held, ran out of time, or lost its device.
    bool drainOver(const QString &devName) const;
    // The time-out of the next read: short while reports flow, long once idle.
    int readTimeout() const;
    // A report that hidapi failed to send is answered with the failure its
    // acknowledgement would have brought, so a paced write does not wait forever.
    void reportSendFailure(const ReportItem &item);
    void decodeAcknowledgement(const unsigned char *reply);
    void decodeStatus(const unsigned char *reply);
    void decodeKeyState(const unsigned char *bitmap, const QString &devName);

    ReportQueue m_queue;
    Guarded<QString> m_path;
    // Keys reported pressed, laid out like the bitmap: bit b of byte i is key i + 21 * b.
    std::array<unsigned char, 21> m_pressed{};
    // Since the last send or reply; worker thread only.
    QElapsedTimer m_sinceActivity;
    // Set by stopAfterDrain: when the draining worker gives up.
    Guarded<QDeadlineTimer> m_drainDeadline{QDeadlineTimer(QDeadlineTimer::Forever)};
    Guarded<HidHandles> m_drainHandles;
    std::atomic<bool> m_draining{false};
};
