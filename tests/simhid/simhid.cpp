// The simulated bus and hidapi's C API over it. One lock guards all of the
// bus; model rules run outside it, on the thread that wrote the report.

#include "simhid.h"

#include "platform/hiddoorbell.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <deque>
#include <mutex>
#include <string>
#include <cwchar>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace SimHid {
namespace {

// A report queued on one handle; hid_read_timeout() and the doorbell pass it over until `due`.
struct Pending
{
    QByteArray bytes;
    Clock::time_point due;
};

// A one-time answer: the first write that starts with `prefix` takes it out of the list and gets
// `report` instead of the model's answer.
struct Scripted
{
    QByteArray prefix;
    QByteArray report;
    int afterMs = 0;
};

struct DeviceState
{
    bool plugged = false;
    // Raised by each plug() and copied into a handle when it opens. A handle opened at generation
    // 1 stays dead after a replug, as the state then says 2.
    int generation = 0;
    QHash<int, QByteArray> paths;   // interface number -> hidraw path while plugged
    // Holds back the model only; scripted replies still go out.
    bool silent = false;
    bool writesFail = false;
    QSet<int> openFails;
    QList<Scripted> scripted;
};

} // namespace
} // namespace SimHid

struct hid_device_
{
    SimHid::DevicePtr device;
    int interfaceNumber = -1;
    int generation = 0;
    bool nonBlocking = false;
    bool closed = false;
    int reads = 0;
    int sleepers = 0;       // threads in a doorbell's wait on this handle now
    // Kept sorted by due time, so looking at the front is enough to know when the next report can
    // be read.
    std::deque<SimHid::Pending> input;
    std::wstring error;
    std::vector<int> bells; // eventfds of the doorbells made for this handle
};

namespace SimHid {
namespace {

struct Bus
{
    // Not recursive: code that holds it must not call the public functions, SimDevice's methods or
    // hidapi calls that lock it again.
    std::mutex mutex;
    std::condition_variable changed;
    // Before the devices: a device leaving at exit takes its state from here.
    QHash<int, DeviceState> states;        // by device id
    QList<DevicePtr> plugged;              // in plug order
    // Every handle ever opened. They are never freed, so a handle used after
    // hid_close is still recognised (and reported) instead of crashing.
    std::vector<hid_device *> handles;
    QList<Record> transcript;
    std::function<void(const Record &)> watcher;
    bool keepTranscript = true;
    QStringList misuse;
    Clock::time_point epoch = Clock::now();
    int nextDeviceId = 1;
    int nextNode = 0;
    int enumerations = 0;                  // hid_enumerate calls since reset()
    std::wstring lastError;
};

Bus &bus()
{
    static Bus instance;
    return instance;
}

bool isAlive(const Bus &b, const hid_device *handle)
{
    auto it = b.states.constFind(handle->device->id());
    return it != b.states.constEnd() && it->plugged && it->generation == handle->generation;
}

// Compares the pointer without following it, so it can be asked about any value a caller passes
// in.
bool isKnown(const Bus &b, const hid_device *handle)
{
    return std::find(b.handles.begin(), b.handles.end(), handle) != b.handles.end();
}

// Tells the doorbells of a handle that something changed: input came, or
// the handle or its device went. Bus lock held.
void ring(const hid_device *handle)
{
    // An eventfd adds up what is written to it: three rings before a look leave a count of 3, and
    // a single read clears them all.
    const std::uint64_t one = 1;
    for (int fd : handle->bells)
        [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}

void ringAll(const Bus &b)
{
    for (const hid_device *handle : b.handles)
        ring(handle);
}

// Checks a handle before a call: unknown or closed handles are misuse, a
// handle of an unplugged device fails like hidraw's. Bus lock held.
bool usable(Bus &b, hid_device *handle, const char *call)
{
    // Has to come first: the checks below read through the handle, which is only valid once it is
    // found in the list.
    if (!handle || !isKnown(b, handle)) {
        b.misuse << QStringLiteral("%1 on a handle that was never opened").arg(QLatin1String(call));
        return false;
    }
    if (handle->closed) {
        b.misuse << QStringLiteral("%1 on a closed handle (device %2, interface %3)")
                        .arg(QLatin1String(call))
                        .arg(handle->device->id())
                        .arg(handle->interfaceNumber);
        return false;
    }
    // Losing the device is an ordinary event for the caller, so it sets the handle's error and
    // leaves the misuse list alone.
    if (!isAlive(b, handle)) {
        handle->error = L"device disconnected";
        return false;
    }
    return true;
}

// Bus lock held, since reset() moves the epoch.
qint64 sinceEpochUs(const Bus &b)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - b.epoch).count();
}

// Shared by output and feature reports. Under the lock it checks, records and picks the answer;
// after the lock it gives that answer, so a reply without delay is already queued when the write
// returns.
int writeReport(hid_device *handle, const unsigned char *data, size_t length, Kind kind, const char *call)
{
    Bus &b = bus();
    Record record;
    DevicePtr device;
    Scripted script;
    bool scripted = false;
    bool silent = false;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        if (!usable(b, handle, call))
            return -1;
        DeviceState &state = b.states[handle->device->id()];
        // Refused before anything is recorded: a failing write shows up neither in the transcript
        // nor at the watcher, and uses up no scripted reply.
        if (state.writesFail || !data || length == 0) {
            handle->error = L"write failed";
            return -1;
        }
        device = handle->device;
        record.device = device->id();
        record.interfaceNumber = handle->interfaceNumber;
        record.handle = handle;
        record.kind = kind;
        record.bytes = QByteArray(reinterpret_cast<const char *>(data), int(length));
        record.atUs = sinceEpochUs(b);
        // Cut, not rounded: 1999 us is written as 1 ms.
        record.atMs = record.atUs / 1000;
        // Runs with the bus locked, so reports reach the watcher in the order they are recorded. A
        // watcher that called clockUs() or send() would wait for its own thread.
        if (b.watcher)
            b.watcher(record);
        if (b.keepTranscript)
            b.transcript.append(record);
        // The oldest matching script wins and is removed, so two scripts with the same prefix
        // answer two writes in turn.
        for (int i = 0; i < state.scripted.size(); ++i) {
            if (record.bytes.startsWith(state.scripted.at(i).prefix)) {
                script = state.scripted.takeAt(i);
                scripted = true;
                break;
            }
        }
        // Copied while locked, because `state` may change or go once the lock is released.
        silent = state.silent;
    }
    // Outside the lock, because reply() ends in send(), which takes it again, and model handlers
    // answer the same way.
    if (scripted)
        device->reply(record, script.report, script.afterMs);
    else if (!silent)
        device->model().received(*device, record);
    return int(length);
}

} // namespace

// --- Model ---------------------------------------------------------------

Model::~Model() = default;

// A new rule goes to the front and received() stops at the first match, so later rules override
// earlier ones. With 00 added first and 00 03 second, a report 00 03 18 goes to the second; added
// the other way round, the rule for 00 takes it. An empty prefix matches every report of its kind.
void Model::on(Kind kind, const QByteArray &prefix, Handler handler)
{
    QMutexLocker lock(&m_mutex);
    m_rules.prepend(Rule{kind, prefix, std::move(handler)});
}

void Model::received(SimDevice &device, const Record &record)
{
    // Copied out and called after m_mutex is released, so a handler may itself add rules with
    // on(). A report that no rule matches gets no answer.
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        for (const Rule &rule : qAsConst(m_rules)) {
            if (rule.kind == record.kind && record.bytes.startsWith(rule.prefix)) {
                handler = rule.handler;
                break;
            }
        }
    }
    if (handler)
        handler(device, record);
}

// The default has no feature reports: hid_get_feature_report() turns the empty array into -1.
QByteArray Model::featureReport(unsigned char)
{
    return QByteArray();
}

// --- SimDevice --------------------------------------------------------------

SimDevice::SimDevice(unsigned short vendorId, unsigned short productId, QList<Interface> interfaces,
               std::shared_ptr<Model> model, const QString &productName)
    : m_id([] {
          // The state is created along with the id, unplugged, so settings such as setSilent() can
          // be made before plug().
          Bus &b = bus();
          std::lock_guard<std::mutex> lock(b.mutex);
          const int id = b.nextDeviceId++;
          b.states.insert(id, DeviceState());
          return id;
      }())
    , m_vendorId(vendorId)
    , m_productId(productId)
    , m_interfaces(std::move(interfaces))
    , m_model(std::move(model))
    , m_productName(productName)
{
}

SimDevice::~SimDevice()
{
    // Takes the bus lock, so the last reference to a device must not be dropped while that lock is
    // held.
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.states.remove(m_id);
}

bool SimDevice::isPlugged() const
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    // value() returns a default state for an unknown id, which reads as unplugged, and adds
    // nothing to the hash.
    return b.states.value(m_id).plugged;
}

QByteArray SimDevice::path(int interfaceNumber) const
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    // Empty while the device is unplugged or when it has no such interface.
    return b.states.value(m_id).paths.value(interfaceNumber);
}

// Puts a copy into the queue of each open, live handle on the interface, so two handles on it both
// get the report. With no such handle the report is lost; a handle opened later does not see it.
void SimDevice::send(int interfaceNumber, const QByteArray &report, int afterMs)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    // Taken once for all handles, so their copies fall due together. A negative delay counts as
    // none.
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(std::max(afterMs, 0));
    for (hid_device *handle : b.handles) {
        if (handle->device.get() != this || handle->interfaceNumber != interfaceNumber
            || handle->closed || !isAlive(b, handle))
            continue;
        // Ordered by due time; reports due together keep their order.
        auto at = std::upper_bound(handle->input.begin(), handle->input.end(), due,
                                   [](Clock::time_point t, const Pending &p) { return t < p.due; });
        handle->input.insert(at, Pending{report, due});
        ring(handle);
    }
    // Sleeping readers work out their wake time again, as the new report may be due before the one
    // they were waiting for.
    b.changed.notify_all();
}

void SimDevice::reply(const Record &to, const QByteArray &report, int afterMs)
{
    // The answer goes to every open handle on the interface, not just the one that wrote.
    send(to.interfaceNumber, report, afterMs);
}

// Queues behind earlier scripts and goes ahead of the model, even on a silent device.
void SimDevice::replyOnce(const QByteArray &prefix, const QByteArray &report, int afterMs)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.states[m_id].scripted.append(Scripted{prefix, report, afterMs});
}

// Writes to a silent device still succeed and are recorded; only the model is not asked.
void SimDevice::setSilent(bool silent)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.states[m_id].silent = silent;
}

// Covers feature reports as well as output reports, since both go through writeReport().
void SimDevice::setWritesFail(bool fail)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.states[m_id].writesFail = fail;
}

// Looked at in hid_open_path() only, so handles that are already open keep working.
void SimDevice::setOpenFails(int interfaceNumber, bool fail)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (fail)
        b.states[m_id].openFails.insert(interfaceNumber);
    else
        b.states[m_id].openFails.remove(interfaceNumber);
}

// Filters a copy of the bus's transcript; it comes back empty when watchReports() was told not to
// keep one.
QList<Record> SimDevice::transcript() const
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    QList<Record> mine;
    for (const Record &r : qAsConst(b.transcript)) {
        if (r.device == m_id)
            mine.append(r);
    }
    return mine;
}

// --- the bus -------------------------------------------------------------

void plug(const DevicePtr &device)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    DeviceState &state = b.states[device->id()];
    // A second plug() must not raise the generation, which would kill the handles already open.
    if (state.plugged)
        return;
    state.plugged = true;
    ++state.generation;
    state.paths.clear();
    // Node numbers are not used again: a device with two interfaces may get hidraw0 and hidraw1,
    // and hidraw2 and hidraw3 after a replug. A path remembered from before therefore fails to
    // open.
    for (const Interface &i : device->interfaces())
        state.paths.insert(i.number, QByteArray("/sim/hidraw") + QByteArray::number(b.nextNode++));
    b.plugged.append(device);
}

void unplug(const DevicePtr &device)
{
    DevicePtr keep; // released after the lock, in case it is the last reference
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    DeviceState &state = b.states[device->id()];
    state.plugged = false;
    state.paths.clear();
    for (int i = 0; i < b.plugged.size(); ++i) {
        if (b.plugged.at(i) == device) {
            keep = b.plugged.takeAt(i);
            break;
        }
    }
    // Handles of other devices are rung too; their waiters look, find nothing new and sleep on.
    // Those of this device find it gone and return.
    ringAll(b);
    b.changed.notify_all();
}

void unplug(const SimDevice &device)
{
    // Finds the shared pointer that belongs to the reference. The search has its own block because
    // the other unplug() takes the lock again. A device that is not plugged is left as it is.
    DevicePtr found;
    {
        Bus &b = bus();
        std::lock_guard<std::mutex> lock(b.mutex);
        for (const DevicePtr &d : qAsConst(b.plugged)) {
            if (d.get() == &device)
                found = d;
        }
    }
    if (found)
        unplug(found);
}

void reset()
{
    // Declared before the lock so that it is destroyed after it: a device whose last reference is
    // here locks the bus in its destructor.
    QList<DevicePtr> keep;
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    keep.swap(b.plugged);
    // Puts back the defaults for every known device, dropping scripts and failure settings. The
    // watcher, the choice to keep a transcript, the handles and the id and node counters carry on.
    for (DeviceState &state : b.states) {
        DeviceState fresh;
        fresh.generation = state.generation; // old handles stay dead
        state = fresh;
    }
    b.transcript.clear();
    b.misuse.clear();
    b.enumerations = 0;
    // Record times and clockUs() start again from zero here.
    b.epoch = Clock::now();
    ringAll(b);
    b.changed.notify_all();
}

qint64 clockUs()
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    return sinceEpochUs(b);
}

QList<Record> transcript()
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.transcript;
}

void clearTranscript()
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.transcript.clear();
}

// Swapped under the lock that the watcher runs under, so once this returns the earlier watcher is
// neither running nor called again. An empty function ends the watching.
void watchReports(std::function<void(const Record &)> watcher, bool keep)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.watcher = std::move(watcher);
    b.keepTranscript = keep;
    if (!keep)
        b.transcript.clear();
}

QStringList misuse()
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.misuse;
}

HandleInfo handleInfo(hid_device *handle)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    HandleInfo info;
    // An unknown handle is answered with the default info and not counted as misuse, so tests can
    // ask about any pointer.
    if (!handle || !isKnown(b, handle))
        return info;
    info.known = true;
    info.device = handle->device->id();
    info.interfaceNumber = handle->interfaceNumber;
    info.nonBlocking = handle->nonBlocking;
    info.closed = handle->closed;
    info.alive = isAlive(b, handle);
    info.reads = handle->reads;
    info.sleepers = handle->sleepers;
    return info;
}

int enumerationCount()
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.enumerations;
}

int openHandleCount()
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    // A handle whose device was unplugged still counts until hid_close() is called on it.
    return int(std::count_if(b.handles.begin(), b.handles.end(),
                             [](const hid_device *h) { return !h->closed; }));
}

// Pads with zeros up to `size` and never cuts: "00 03" with size 4 gives 00 03 00 00, while longer
// input keeps its length.
QByteArray bytes(const QString &hex, int size)
{
    QByteArray out = QByteArray::fromHex(hex.toLatin1());
    if (out.size() < size)
        out.append(QByteArray(size - out.size(), '\0'));
    return out;
}

} // namespace SimHid

// --- hidapi's C API ------------------------------------------------------

using namespace SimHid;

namespace {

wchar_t *copyWide(const QString &text)
{
    const std::wstring w = text.toStdWString();
    // From calloc because hid_free_enumeration() releases it with free(). The extra zeroed element
    // ends the string, so an empty text still gives a valid one.
    auto *out = static_cast<wchar_t *>(std::calloc(w.size() + 1, sizeof(wchar_t)));
    if (out)
        std::wmemcpy(out, w.c_str(), w.size());
    return out;
}

} // namespace

extern "C" {

int hid_init(void)
{
    return 0;
}

int hid_exit(void)
{
    return 0;
}

// An id of 0 matches any device. There is one entry per collection, so an interface with two
// collections appears twice with the same path, and the caller has to choose by usage.
struct hid_device_info *hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    ++b.enumerations;
    hid_device_info *head = nullptr;
    // Points at the link to fill next, first `head` and then each entry's `next`, which keeps plug
    // order without walking the list.
    hid_device_info **tail = &head;
    for (const DevicePtr &device : qAsConst(b.plugged)) {
        if ((vendor_id && device->vendorId() != vendor_id)
            || (product_id && device->productId() != product_id))
            continue;
        const DeviceState &state = b.states[device->id()];
        for (const Interface &interface : device->interfaces()) {
            for (const Collection &collection : interface.collections) {
                // Zeroed memory leaves `next` null, so the list is properly ended after each
                // entry, also when a later allocation fails and the part built so far is returned.
                auto *info = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
                if (!info)
                    return head;
                info->path = strdup(state.paths.value(interface.number).constData());
                info->vendor_id = device->vendorId();
                info->product_id = device->productId();
                info->serial_number = copyWide(QString());
                info->manufacturer_string = copyWide(QStringLiteral("Kestro"));
                info->product_string = copyWide(device->productName());
                info->usage_page = collection.usagePage;
                info->usage = collection.usage;
                info->interface_number = interface.number;
                info->bus_type = HID_API_BUS_USB;
                *tail = info;
                tail = &info->next;
            }
        }
    }
    return head;
}

void hid_free_enumeration(struct hid_device_info *devs)
{
    while (devs) {
        // Read before the entry that holds it is freed.
        hid_device_info *next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

hid_device *hid_open_path(const char *path)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (!path)
        return nullptr;
    for (const DevicePtr &device : qAsConst(b.plugged)) {
        const DeviceState &state = b.states[device->id()];
        for (auto it = state.paths.constBegin(); it != state.paths.constEnd(); ++it) {
            // Compares the text, not the pointers, so the caller may pass its own copy of a path.
            if (it.value() != path)
                continue;
            if (state.openFails.contains(it.key())) {
                b.lastError = L"open failed";
                return nullptr;
            }
            // Each open makes a handle with its own empty queue, even on a path that is already
            // open; reports sent earlier are not in it.
            auto *handle = new hid_device;
            handle->device = device;
            handle->interfaceNumber = it.key();
            handle->generation = state.generation;
            b.handles.push_back(handle);
            return handle;
        }
    }
    b.lastError = L"no such device";
    return nullptr;
}

int hid_set_nonblocking(hid_device *dev, int nonblock)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (!usable(b, dev, "hid_set_nonblocking"))
        return -1;
    dev->nonBlocking = nonblock != 0;
    return 0;
}

int hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    return writeReport(dev, data, length, Kind::Output, "hid_write");
}

int hid_send_feature_report(hid_device *dev, const unsigned char *data, size_t length)
{
    return writeReport(dev, data, length, Kind::Feature, "hid_send_feature_report");
}

// A negative timeout waits without limit and 0 only looks. Returns the bytes copied, 0 when time
// ran out, or -1 when the handle is unusable.
int hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int milliseconds)
{
    Bus &b = bus();
    std::unique_lock<std::mutex> lock(b.mutex);
    if (!dev || !isKnown(b, dev)) {
        b.misuse << QStringLiteral("hid_read on a handle that was never opened");
        return -1;
    }
    // Counts calls, not reports: those that time out or fail are included.
    ++dev->reads;
    const bool noLimit = milliseconds < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        // Checked on every turn, because waiting lets go of the lock and the handle may be closed
        // or its device unplugged meanwhile.
        if (!usable(b, dev, "hid_read"))
            return -1;
        const Clock::time_point now = Clock::now();
        // Comes before the deadline check, so a read with timeout 0 still gets a report that is
        // already due.
        if (!dev->input.empty() && dev->input.front().due <= now) {
            const QByteArray report = dev->input.front().bytes;
            dev->input.pop_front();
            // A report is taken whole: reading 64 bytes into a buffer of 16 returns 16 and the
            // other 48 are gone.
            const size_t n = std::min(length, size_t(report.size()));
            if (data && n)
                std::memcpy(data, report.constData(), n);
            return int(n);
        }
        if (!noLimit && now >= deadline)
            return 0;
        // Sleeps until the deadline or the next due report, whichever is sooner. With a timeout of
        // 100 ms and a report due in 30, it wakes after 30 and returns the report.
        Clock::time_point wake = noLimit ? Clock::time_point::max() : deadline;
        if (!dev->input.empty())
            wake = std::min(wake, dev->input.front().due);
        // No limit and nothing queued: only a notify can end this wait.
        if (wake == Clock::time_point::max())
            b.changed.wait(lock);
        else
            b.changed.wait_until(lock, wake);
    }
}

int hid_read(hid_device *dev, unsigned char *data, size_t length)
{
    bool nonBlocking = false;
    {
        Bus &b = bus();
        std::lock_guard<std::mutex> lock(b.mutex);
        // An unknown handle counts as blocking here, but hid_read_timeout() refuses it before it
        // would wait.
        nonBlocking = dev && isKnown(b, dev) && dev->nonBlocking;
    }
    return hid_read_timeout(dev, data, length, nonBlocking ? 0 : -1);
}

int hid_get_feature_report(hid_device *dev, unsigned char *data, size_t length)
{
    DevicePtr device;
    {
        Bus &b = bus();
        std::lock_guard<std::mutex> lock(b.mutex);
        if (!usable(b, dev, "hid_get_feature_report") || !data || length == 0)
            return -1;
        // Holds the device while the model is asked outside the lock.
        device = dev->device;
    }
    // As in hidapi, the caller puts the report's number in the first byte, which the answer then
    // overwrites.
    const QByteArray report = device->model().featureReport(data[0]);
    if (report.isEmpty())
        return -1;
    const size_t n = std::min(length, size_t(report.size()));
    std::memcpy(data, report.constData(), n);
    return int(n);
}

void hid_close(hid_device *dev)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (!dev)
        return;
    if (!isKnown(b, dev)) {
        b.misuse << QStringLiteral("hid_close on a handle that was never opened");
        return;
    }
    if (dev->closed) {
        b.misuse << QStringLiteral("hid_close of a closed handle (device %1, interface %2)")
                        .arg(dev->device->id())
                        .arg(dev->interfaceNumber);
        return;
    }
    // Only marked: the handle stays in the list with its device, which lets later calls on it be
    // told apart from unknown pointers and name the device in the misuse.
    dev->closed = true;
    dev->input.clear();
    ring(dev);
    // A reader still waiting on it wakes up and reports the misuse.
    b.changed.notify_all();
}

const wchar_t *hid_error(hid_device *dev)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    // The text belongs to the handle or the bus and holds until that error is next set. Successful
    // calls do not clear it, so ask only after a failure.
    if (dev && isKnown(b, dev))
        return dev->error.empty() ? nullptr : dev->error.c_str();
    return b.lastError.empty() ? nullptr : b.lastError.c_str();
}

} // extern "C"

// --- the doorbell ----------------------------------------------------------

namespace {

// Rings through an eventfd of its own, which the bus writes whenever input
// reaches the handle or the handle or its device goes. A report sent with a
// delay rings when it is sent; the wait then sleeps until it is due.
class SimDoorbell : public HidDoorbell
{
public:
    // Takes over `fd`, which the destructor closes.
    SimDoorbell(hid_device *handle, int fd) : m_handle(handle), m_fd(fd) {}

    ~SimDoorbell() override
    {
        {
            Bus &b = bus();
            std::lock_guard<std::mutex> lock(b.mutex);
            auto &bells = m_handle->bells;
            bells.erase(std::remove(bells.begin(), bells.end(), m_fd), bells.end());
        }
        // Closed only after it has left the handle's list. The other way round, ring() could write
        // to a descriptor number that the system had already given to something else.
        close(m_fd);
    }

    // Looks at the queue under the lock, then sleeps in poll() without it, and repeats. A ring in
    // between is not lost, as it stays in the eventfd and ends the poll at once. Rang means a
    // report can be read; it is left in the queue for hid_read.
    Result wait(int wakeFd, int timeoutMs) override
    {
        const Clock::time_point deadline =
            timeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            Clock::time_point due = Clock::time_point::max();
            {
                Bus &b = bus();
                std::lock_guard<std::mutex> lock(b.mutex);
                if (m_handle->closed || !isAlive(b, m_handle))
                    return Broken;
                // What came before any ring still unread is looked at here.
                if (!m_handle->input.empty()) {
                    due = m_handle->input.front().due;
                    if (due <= Clock::now())
                        return Rang;
                }
            }
            const Clock::time_point until = std::min(deadline, due);
            int left = -1;
            if (until != Clock::time_point::max()) {
                // Rounded up so that poll does not return early: 2.3 ms becomes 3. Rounded down,
                // the last fraction would be spent in a busy loop with a timeout of 0.
                const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
                left = ms > 0 ? int(ms) : 0;
            }
            // A negative wakeFd means there is none, and only the first entry is polled.
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            sleeping(+1);
            const int result = poll(fds, wakeFd >= 0 ? 2 : 1, left);
            sleeping(-1);
            // The wake-up goes before a ring that came with it; the ring stays unread for the next
            // wait. wakeFd is not drained here, so it stays ready until its owner reads it.
            if (result > 0 && wakeFd >= 0 && (fds[1].revents & POLLIN))
                return Woken;
            if (result > 0 && (fds[0].revents & POLLIN)) {
                // Rings from now on are new. Taken only when there was one,
                // so a sleep costs no read of its own, as on a real node.
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = read(m_fd, &count, sizeof count);
            }
            // When a report falls due at the deadline, the loop goes round once more and returns
            // Rang instead.
            if (result == 0 && Clock::now() >= deadline && due > Clock::now())
                return TimedOut;
            // Rang, a report fell due or poll was interrupted: look again.
        }
    }

private:
    // Takes the bus lock itself, so wait() calls it only outside its locked block. The count lets
    // handleInfo() show that a thread is about to sleep or asleep.
    void sleeping(int change)
    {
        Bus &b = bus();
        std::lock_guard<std::mutex> lock(b.mutex);
        m_handle->sleepers += change;
    }

    hid_device *const m_handle; // never freed by the bus
    const int m_fd;
};

} // namespace

std::unique_ptr<HidDoorbell> HidDoorbell::open(hid_device *handle)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    // A handle whose device is unplugged is accepted; the first wait() on it returns Broken.
    if (!handle || !isKnown(b, handle) || handle->closed)
        return nullptr;
    // Non-blocking, so ring(), which writes with the bus locked, can never hang on it.
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    handle->bells.push_back(fd);
    return std::make_unique<SimDoorbell>(handle, fd);
}
