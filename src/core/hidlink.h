#pragma once
// The main window's side of the HID link, kept apart from any widget: opening
// products into the handle map, the queries a product is asked right after it
// was opened, and the small lookups of hot-plug handling. GUI thread.

#include <QList>
#include <QString>
#include <QVector>

#include <hidapi/hidapi.h>

#include "core/device.h"

// True when some element of `list` has the product id or the name of `device`.
bool containsDevice(const QList<Device> &list, const Device &device);

namespace HidLink {

constexpr int ReportSize = 65;            // report id and 64 bytes
constexpr int ReplyTimeoutMs = 2000;      // dongle version and device information
constexpr int BootloaderTimeoutMs = 5000;

// The interfaces the handles come from.
constexpr int FirstInterface = 0;         // feature reports, input reports
constexpr int SecondInterface = 2;        // output reports and replies
constexpr int HeadsetSecondInterface = 4; // headsets opened by interface

// True when an enumeration entry is the node of USB interface `number`.
// Every choice of an interface goes through here. A hidraw node serves all the
// top-level collections of its interface, and hidapi lists it once per
// collection under the same path, so the interface number alone decides.
bool isInterface(const hid_device_info &info, int number);

enum class OpenResult {
    NotPresent, // nothing enumerated under the ids: the record is left as it was
    Opened,
    Failed      // enumerated, but not every handle the opener needs could be opened
};

// While one lives, the openers below take the interfaces of a product of
// that vendor from one enumeration made when it was created, instead of
// enumerating once per product (a catalogue load opens every row).
// Created and used on the GUI thread; may nest.
class EnumerationSnapshot
{
public:
    explicit EnumerationSnapshot(unsigned short vendorId);
    ~EnumerationSnapshot();
    EnumerationSnapshot(const EnumerationSnapshot &) = delete;
    EnumerationSnapshot &operator=(const EnumerationSnapshot &) = delete;

    unsigned short vendorId() const { return m_vendorId; }
    QVector<const hid_device_info *> interfacesOf(unsigned short productId) const;

private:
    unsigned short m_vendorId;
    hid_device_info *m_list;
    const EnumerationSnapshot *m_previous;
};

// A wired keyboard, mouse or headset: first and second handle, non-blocking.
OpenResult openDevice(Device &device);
// A dongle: first and second handle, blocking.
OpenResult openDongle(Dongle &dongle);
// Only the second handle (interface 4 for headsets, 2 otherwise), non-blocking;
// the first handle is left as it is.
OpenResult openDeviceInterface(Device &device);

// The first dongle of `list` with that product id; otherwise `fallback`,
// reset to an empty record (it is never added to the list).
Dongle *findDongle(const QList<Dongle *> &list, const QString &pid, Dongle &fallback);

// The two keyboards that can also pair over Bluetooth (with firmware kind 5).
bool isBluetoothKeyboard(const QString &pid);

// Four upper-case hex digits from a high and a low byte.
QString pidText(int high, int low);
// "%1.%2": the major byte in decimal, the minor as two lower-case hex digits.
QString versionText(int major, int minor);

// One request and its reply on the second handle of `name`, with every other
// user of that handle held off from the write until the read has ended.
struct Exchange
{
    bool hadHandle = false;
    int written = -1;          // hid_write's result
    int read = 0;              // hid_read_timeout's result
    unsigned char reply[ReportSize] = {};
};
Exchange exchange(const QString &name, const unsigned char (&request)[ReportSize], int timeoutMs);

// Dongle version query: true when the dongle is open and its firmware kind is
// non-zero afterwards.
bool readDongleVersion(Dongle &dongle, int timeoutMs = ReplyTimeoutMs);
// Device information query: false when the device is not open, has no second
// handle or does not answer. May rename an edition keyboard (and give the new
// name an entry holding the same handles).
bool readDeviceInfo(Device &device, int timeoutMs = ReplyTimeoutMs);
// Bootloader query on the entry `key`: the product id the bootloader belongs
// to and its status values; each out value is written only as the reply says.
void getDeviceData(const QString &key, QString &pid, int &firmwareKind, int &edition2, int &layoutVariant,
                   int timeoutMs = BootloaderTimeoutMs);

// The edition keyboards: catalogue identity and edition identity.
struct Edition
{
    QString pid;
    QString catalogueName;
    QString catalogueTitle;
    QString name;
    QString title;
};
const QList<Edition> &editions();
// Turns an edition keyboard whose second edition byte is 3 or 4 into its
// edition (model 5, the edition's name and title). True when it did.
bool applyEdition(Device &device);

} // namespace HidLink
