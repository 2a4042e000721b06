#pragma once
// Simulated HID devices behind hidapi's C API.
//
// A program linked with this library instead of libhidapi talks to in-process
// devices: each has a vendor and product id, interfaces (with their top-level
// collections) and a Model that plays the device's side of the protocol. Every
// report a device receives is recorded; tests read that transcript and compare
// the exact bytes. Devices can be plugged and unplugged at any time; a handle
// of an unplugged device fails like a real one. All of it is thread-safe.
//
// Reads behave like hidapi's hidraw back end: one input queue per open handle
// (every handle open on an interface receives its own copy of each report),
// hid_read_timeout honours its time-out (-1 waits without limit), hid_read
// follows the handle's blocking mode, and a read on an unplugged device fails
// at once, waking readers that are blocked. The library also makes the
// doorbells of platform/hiddoorbell.h for its handles, as the hidraw back end
// does for real ones: they ring when input reaches the handle and when the
// handle or its device goes.
//
// Misuse that would crash or corrupt a real program (any call on a handle
// after hid_close, closing a handle twice) is not fatal here: the call fails
// and is listed by misuse(), so a test can assert that none happened.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <hidapi/hidapi.h>

#include <functional>
#include <memory>

namespace SimHid {

enum class Kind { Output, Feature };

// One report a device received, exactly as the program handed it to hidapi.
struct Record
{
    int device = 0;            // SimDevice::id()
    int interfaceNumber = -1;
    hid_device *handle = nullptr;
    Kind kind = Kind::Output;
    QByteArray bytes;          // report id first, the length the program gave
    qint64 atMs = 0;           // milliseconds since the last reset()
    qint64 atUs = 0;           // the same in microseconds
};

struct Collection
{
    unsigned short usagePage = 0xFF00;
    unsigned short usage = 0x0001;
};

// One USB interface. hidraw enumerates it once per top-level collection, every
// entry with the same path (one node serves them all).
struct Interface
{
    int number = 0;
    QList<Collection> collections{Collection{}};
};

class SimDevice;

// The device's side of the protocol. Rules answer reports by their first
// bytes; subclasses add state and rules of their own. Rules run on the thread
// that wrote the report, outside the library's lock; a rule replies with
// SimDevice::reply or SimDevice::send.
class Model
{
public:
    using Handler = std::function<void(SimDevice &, const Record &)>;

    virtual ~Model();

    // Answers every report of `kind` whose bytes begin with `prefix`. The rule
    // registered last is tried first; a report matching no rule gets no answer.
    void on(Kind kind, const QByteArray &prefix, Handler handler);

    // Called once for every report the device received (after it was recorded).
    virtual void received(SimDevice &device, const Record &record);

    // The answer to hid_get_feature_report for `reportId`; empty = the call fails.
    virtual QByteArray featureReport(unsigned char reportId);

private:
    QMutex m_mutex; // guards the rules
    struct Rule
    {
        Kind kind;
        QByteArray prefix;
        Handler handler;
    };
    QList<Rule> m_rules;
};

class SimDevice
{
public:
    SimDevice(unsigned short vendorId, unsigned short productId, QList<Interface> interfaces,
           std::shared_ptr<Model> model, const QString &productName = QString());
    ~SimDevice();

    int id() const { return m_id; }
    unsigned short vendorId() const { return m_vendorId; }
    unsigned short productId() const { return m_productId; }
    const QList<Interface> &interfaces() const { return m_interfaces; }
    QString productName() const { return m_productName; }
    Model &model() const { return *m_model; }
    template <typename T>
    T &modelAs() const { return dynamic_cast<T &>(*m_model); }

    bool isPlugged() const;
    // hidraw path of an interface while plugged; empty otherwise.
    QByteArray path(int interfaceNumber) const;

    // Sends an input report on an interface, visible to readers `afterMs` from
    // now. It reaches the handles open on that interface at the time of the call.
    void send(int interfaceNumber, const QByteArray &report, int afterMs = 0);
    // Sends on the interface the report `to` arrived on.
    void reply(const Record &to, const QByteArray &report, int afterMs = 0);

    // The next report whose bytes begin with `prefix` is answered with `report`
    // instead of the model's answer. Scripted answers are used in order.
    void replyOnce(const QByteArray &prefix, const QByteArray &report, int afterMs = 0);
    // A silent device records what it receives and answers nothing.
    void setSilent(bool silent);
    // While set, hid_write and hid_send_feature_report fail (-1) and record nothing.
    void setWritesFail(bool fail);
    // While set, hid_open_path fails for that interface.
    void setOpenFails(int interfaceNumber, bool fail);

    // What this device received, oldest first.
    QList<Record> transcript() const;

private:
    friend struct Internal;
    const int m_id;
    const unsigned short m_vendorId;
    const unsigned short m_productId;
    const QList<Interface> m_interfaces;
    const std::shared_ptr<Model> m_model;
    const QString m_productName;
};

using DevicePtr = std::shared_ptr<SimDevice>;

// --- the bus -------------------------------------------------------------

void plug(const DevicePtr &device);
void unplug(const DevicePtr &device);
// The same from a model's rule, which knows its device only by reference.
void unplug(const SimDevice &device);
// Unplugs every device and forgets the transcript, the misuse list and the
// clock. Handles still open stay dead (calls on them fail, as after an unplug).
void reset();

// The clock of Record::atUs: microseconds since the last reset().
qint64 clockUs();

// Every report received by any device, oldest first.
QList<Record> transcript();
void clearTranscript();
// Shown every report a device receives, under the bus's lock (it must not call
// into the bus). With `keep` false no transcript is kept: a program that only
// tallies what its devices receive, running for hours, would otherwise hold
// every report, and the growing heap costs the threads that write.
void watchReports(std::function<void(const Record &)> watcher, bool keep);
// Calls made on closed handles and second closes, one line each.
QStringList misuse();

struct HandleInfo
{
    bool known = false;        // the handle came from hid_open_path
    int device = 0;
    int interfaceNumber = -1;
    bool nonBlocking = false;
    bool closed = false;
    bool alive = false;        // its device is still plugged (same plug-in)
    int reads = 0;             // hid_read and hid_read_timeout calls so far
    int sleepers = 0;          // threads asleep on its doorbell now
};
HandleInfo handleInfo(hid_device *handle);
// Handles opened and not yet closed.
int openHandleCount();
// hid_enumerate calls since the last reset().
int enumerationCount();

// --- building reports and devices ----------------------------------------

// A report from hex text ("83 03 8F", spaces optional), zero-padded to `size`.
QByteArray bytes(const QString &hex, int size = 65);

} // namespace SimHid
