/*
 * Opens products over hidapi, stores their handles in handleMap under the product name, and sends
 * the first queries over them. An opener enumerates the interfaces, from hidapi or from the active
 * snapshot, lets go of the entry's old handles, opens the wanted nodes and publishes the result.
 * The queries come after a successful open: they borrow the second handle exclusively through
 * exchange(), then decode fixed reply bytes into the record.
 */
#include "core/hidlink.h"

#include "core/handlemap.h"
#include "core/product.h"

#include <QByteArray>
#include <QVector>
#include <QDebug>

#include <cstring>

bool containsDevice(const QList<Device> &list, const Device &device)
{
    for (const Device &d : list) {
        if (d.pid == device.pid || d.name == device.name)
            return true;
    }
    return false;
}

namespace HidLink {

namespace {

// A vendor or product id text as a number; 0 when it is not one. An id of 0
// would make hid_enumerate match every product, so callers treat it as absent.
unsigned short idValue(const QString &text)
{
    // Read as hex: "1A2B" gives 0x1A2B, while "1FFFF" is over 16 bits and gives 0, as does empty
    // text.
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    return ok && value <= 0xFFFF ? static_cast<unsigned short>(value) : 0;
}

// The snapshot in use while a catalogue load opens its rows; GUI thread only.
const EnumerationSnapshot *activeSnapshot = nullptr;

// The interfaces of one product, from hidapi or from the active snapshot.
struct Enumeration
{
    hid_device_info *owned = nullptr;
    QVector<const hid_device_info *> entries;

    Enumeration(const QString &vid, const QString &pid)
    {
        const unsigned short v = idValue(vid);
        const unsigned short p = idValue(pid);
        if (!v || !p)
            return;
        // A snapshot of the vendor is the final word: an empty result is not followed by a fresh
        // enumeration, so a product plugged in since then reads as not present.
        if (activeSnapshot && activeSnapshot->vendorId() == v) {
            entries = activeSnapshot->interfacesOf(p);
            return;
        }
        owned = hid_enumerate(v, p);
        for (const hid_device_info *info = owned; info; info = info->next)
            entries.append(info);
    }
    ~Enumeration()
    {
        if (owned)
            hid_free_enumeration(owned);
    }
    bool isEmpty() const { return entries.isEmpty(); }
    Enumeration(const Enumeration &) = delete;
    Enumeration &operator=(const Enumeration &) = delete;
};

hid_device *openNode(const hid_device_info &info, bool nonBlocking)
{
    hid_device *handle = hid_open_path(info.path);
    if (handle)
        hid_set_nonblocking(handle, nonBlocking ? 1 : 0);
    return handle;
}

// One handle being opened from an enumeration. A later node replaces an
// earlier one (which is closed); the same node listed again for another
// collection is not opened twice.
struct Opening
{
    hid_device *handle = nullptr;
    QByteArray path;

    void offer(const hid_device_info &info, bool nonBlocking)
    {
        // Compares the text of the paths. The path is kept as a copy, and a node that fails to
        // open leaves the earlier handle in place.
        if (handle && path == info.path)
            return;
        hid_device *opened = openNode(info, nonBlocking);
        if (!opened)
            return;
        if (handle)
            hid_close(handle);
        handle = opened;
        path = info.path;
    }
};

// All or nothing: the pair is published only when both interfaces opened, otherwise both slots end
// up null. The entry exists even when nothing is enumerated, but its old handles are let go only
// after the product was found.
OpenResult openPair(const QString &name, const QString &vid, const QString &pid, bool nonBlocking)
{
    handleMap.ensure(name);
    Enumeration found(vid, pid);
    if (found.isEmpty())
        return OpenResult::NotPresent;
    // Opened before under this name (a product listed twice in the
    // catalogues): those handles would otherwise be overwritten and leak.
    handleMap.releaseEntry(name);
    Opening first;
    Opening second;
    for (const hid_device_info *info : qAsConst(found.entries)) {
        if (isInterface(*info, FirstInterface))
            first.offer(*info, nonBlocking);
        else if (isInterface(*info, SecondInterface))
            second.offer(*info, nonBlocking);
    }
    if (first.handle && second.handle) {
        handleMap.setHandles(name, HidHandles{first.handle, second.handle});
        return OpenResult::Opened;
    }
    // Never published, so no worker can hold them.
    if (first.handle)
        hid_close(first.handle);
    if (second.handle)
        hid_close(second.handle);
    handleMap.clearEntry(name);
    return OpenResult::Failed;
}

bool hasHeader(const unsigned char *reply, unsigned char b0, unsigned char b1, unsigned char b2)
{
    return reply[0] == b0 && reply[1] == b1 && reply[2] == b2;
}

// A status byte of FF stands for 0.
int statusByte(unsigned char value)
{
    return value == 0xFF ? 0 : value;
}

// A query report: report id 0, three command bytes, zeros.
struct Request
{
    // The command sits in bytes 1 to 3 here, but a reply has its header in bytes 0 to 2: request
    // 03 03 8F is answered by 83 03 8F.
    unsigned char bytes[ReportSize] = {};
    Request(unsigned char b1, unsigned char b2, unsigned char b3)
    {
        bytes[1] = b1;
        bytes[2] = b2;
        bytes[3] = b3;
    }
};

} // namespace

bool isBluetoothKeyboard(const QString &pid)
{
    const QString p = pid.toUpper();
    return p == Product::Q150Pid || p == Product::Q140Pid;
}

// Product id 0 lists every product of the vendor. The snapshot active before is remembered, so
// nested ones must end in reverse order of their creation.
EnumerationSnapshot::EnumerationSnapshot(unsigned short vendorId)
    : m_vendorId(vendorId)
    , m_list(hid_enumerate(vendorId, 0))
    , m_previous(activeSnapshot)
{
    activeSnapshot = this;
}

EnumerationSnapshot::~EnumerationSnapshot()
{
    activeSnapshot = m_previous;
    if (m_list)
        hid_free_enumeration(m_list);
}

QVector<const hid_device_info *> EnumerationSnapshot::interfacesOf(unsigned short productId) const
{
    QVector<const hid_device_info *> entries;
    for (const hid_device_info *info = m_list; info; info = info->next) {
        if (info->product_id == productId)
            entries.append(info);
    }
    return entries;
}

bool isInterface(const hid_device_info &info, int number)
{
    return info.interface_number == number;
}

OpenResult openDevice(Device &device)
{
    const OpenResult result = openPair(device.name, device.vid, device.pid, true);
    if (result != OpenResult::NotPresent)
        device.opened = result == OpenResult::Opened;
    return result;
}

OpenResult openDongle(Dongle &dongle)
{
    const OpenResult result = openPair(dongle.name, dongle.vid, dongle.pid, false);
    if (result != OpenResult::NotPresent)
        dongle.opened = result == OpenResult::Opened;
    return result;
}

OpenResult openDeviceInterface(Device &device)
{
    handleMap.ensure(device.name);
    Enumeration found(device.vid, device.pid);
    if (found.isEmpty())
        return OpenResult::NotPresent;
    handleMap.releaseEntry(device.name, true);
    const int wanted = device.type == DeviceType::Handset ? HeadsetSecondInterface : SecondInterface;
    hid_device *second = nullptr;
    for (const hid_device_info *info : qAsConst(found.entries)) {
        // The first node that opens wins and later ones are not tried, whereas openPair() ends
        // with the last that opens.
        if (!second && isInterface(*info, wanted))
            second = openNode(*info, true);
    }
    handleMap.setSecond(device.name, second);
    device.opened = second != nullptr;
    return second ? OpenResult::Opened : OpenResult::Failed;
}

Dongle *findDongle(const QList<Dongle *> &list, const QString &pid, Dongle &fallback)
{
    for (Dongle *dongle : list) {
        if (dongle && dongle->pid == pid)
            return dongle;
    }
    // The result is never null, but without a match it points to the caller's own record, whose
    // earlier content is wiped.
    fallback = Dongle();
    return &fallback;
}

QString pidText(int high, int low)
{
    return QStringLiteral("%1%2")
        .arg(high & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(low & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Major 1 and minor 0x0A give "1.0a".
QString versionText(int major, int minor)
{
    return QStringLiteral("%1.%2").arg(major).arg(minor, 2, 16, QLatin1Char('0'));
}

Exchange exchange(const QString &name, const unsigned char (&request)[ReportSize], int timeoutMs)
{
    Exchange result;
    // Held until the function returns, which covers both the write and the read. An empty borrow
    // leaves read at 0, so callers test hadHandle and a read above 0 before they use the reply.
    HidBorrow second = handleMap.borrow(name, HidSlot::Second, HandleMap::Exclusive);
    if (!second)
        return result;
    result.hadHandle = true;
    result.written = hid_write(second.handle(), request, ReportSize);
    result.read = hid_read_timeout(second.handle(), result.reply, ReportSize, timeoutMs);
    return result;
}

bool readDongleVersion(Dongle &dongle, int timeoutMs)
{
    if (!dongle.opened)
        return false;
    const Exchange x = exchange(dongle.name, Request(0x03, 0x03, 0x91).bytes, timeoutMs);
    if (!x.hadHandle || x.read <= 0)
        return false;
    if (hasHeader(x.reply, 0x83, 0x03, 0x91)) {
        dongle.firmwareKind = x.reply[5];
        dongle.version = versionText(x.reply[4], x.reply[3]);
    }
    // A reply with another header leaves the old values, so the kind tested here may come from an
    // earlier query. Kind 0 becomes 5 with an empty version and counts as failure.
    if (dongle.firmwareKind == 0) {
        dongle.firmwareKind = 5;
        dongle.version.clear();
        return false;
    }
    return true;
}

bool readDeviceInfo(Device &device, int timeoutMs)
{
    if (!device.opened)
        return false;
    const Exchange x = exchange(device.name, Request(0x03, 0x03, 0x8F).bytes, timeoutMs);
    if (!x.hadHandle || x.read <= 0)
        return false;
    const unsigned char *r = x.reply;
    // Some other report was read: the device did answer, so this counts as success with the record
    // unchanged.
    if (!hasHeader(r, 0x83, 0x03, 0x8F))
        return true;

    device.firmwareKind = r[5] ? r[5] : 2;
    if (isBluetoothKeyboard(device.pid) && device.firmwareKind == 5)
        device.hasBT = true;
    device.version = versionText(r[4], r[3]);

    // Three zeros leave the editions and the variant as they were. A reported 0 comes as FF
    // instead: FF, 03, FF gives edition1 0, edition2 3 and variant 0.
    if (r[17] == 0 && r[18] == 0 && r[20] == 0)
        return true;
    device.edition1 = statusByte(r[17]);
    device.edition2 = statusByte(r[18]);
    // With r[20] = 1, r[13] = 0x13 and r[14] = 6 the variant ends as 0, while r[13] = 0x14 keeps
    // it at 1.
    device.layoutVariant = statusByte(r[20]);
    // A variant of 1 counts only above byte 13 = 0x13 or byte 14 = 6.
    if (r[20] == 1 && r[13] <= 0x13 && r[14] <= 6)
        device.layoutVariant = 0;

    // applyEdition() overwrites device.name, so the old name is needed to find the handles. Both
    // names then hold the same pair, and closeHandles() on either one clears it from both.
    const QString catalogueName = device.name;
    if (applyEdition(device)) {
        if (const auto handles = handleMap.find(catalogueName))
            handleMap.setHandles(device.name, *handles);
    }
    return true;
}

void getDeviceData(const QString &key, QString &pid, int &firmwareKind, int &edition2, int &layoutVariant,
                   int timeoutMs)
{
    const Exchange x = exchange(key, Request(0x80, 0x00, 0x08).bytes, timeoutMs);
    if (!x.hadHandle)
        return;
    qDebug() << "GetDeviceData" << x.written;
    if (x.read <= 0)
        return;
    const unsigned char *r = x.reply;
    // Low byte first: r[3] = 0x34 and r[4] = 0x12 give "1234". Written before the status test, so
    // a status of 0, 1, 0 still delivers the id and leaves the other three values as passed in.
    pid = pidText(r[4], r[3]);
    if (r[5] == 0 && r[6] == 1 && r[7] == 0)
        return;
    firmwareKind = statusByte(r[5]);
    edition2 = statusByte(r[6]);
    layoutVariant = statusByte(r[7]);
}

const QList<Edition> &editions()
{
    static const QList<Edition> list{
        {Product::Q140Pid, QStringLiteral("kestro-q140"), QStringLiteral("KESTRO Q140"),
         QStringLiteral("kestro-q140-halvet"), QStringLiteral("KESTRO Q140 Halvet")},
        {Product::Q150Pid, QStringLiteral("kestro-q150"), QStringLiteral("KESTRO Q150"),
         QStringLiteral("kestro-q150-halvet"), QStringLiteral("KESTRO Q150 Halvet")},
    };
    return list;
}

// Both tests run before any write, so false means the device is untouched. Ids in the table must
// be upper case to match, as only the device's side is converted.
bool applyEdition(Device &device)
{
    if (device.edition2 != 3 && device.edition2 != 4)
        return false;
    const QString pid = device.pid.toUpper();
    for (const Edition &e : editions()) {
        if (e.pid == pid) {
            device.model = 5;
            device.name = e.name;
            device.title = e.title;
            return true;
        }
    }
    return false;
}

} // namespace HidLink
