#pragma once
// Ready-made device models and devices for the simulated HID bus.
//
// ProductModel is a keyboard, mouse or headset: it answers the information
// query (00 03 03 8F) and the status poll (00 03 07 E3) on the interface they
// arrive on. DongleModel adds the version query (00 03 03 91) and reports its
// paired device in the information and status replies. BootloaderModel
// answers the bootloader query (00 80 00 08) and keeps a flash memory that
// takes erase, page writes, verify (page reports paced by acknowledgements)
// and leave, and can be told to go wrong at a chosen point. Further behaviour
// (on-board write acknowledgements) is added with Model::on or by deriving
// from these classes.

#include "simhid.h"

#include "core/guarded.h"

#include <QMutex>

namespace SimHid {

// What a product says about itself in its information reply.
struct ProductInfo
{
    int major = 1;           // byte 4
    int minor = 0;           // byte 3
    int firmwareKind = 1;    // byte 5
    int byte13 = 0;          // bytes 13 and 14 qualify the layout variant
    int byte14 = 0;
    int edition1 = 0;        // byte 17
    int edition2 = 0;        // byte 18
    int layoutVariant = 0;   // byte 20
    int pairedPid = 0;       // bytes 39 (low) and 40 (high): a dongle's paired device
};

// What a product reports in its status reply.
struct ProductStatus
{
    int winLock = 0x00;      // byte 3: 10 locked, 00 not
    int pid = 0;             // bytes 4 (low) and 5 (high)
    int pairing = 0;         // byte 6
    int battery = 0;         // byte 7
    int charge = 0;          // byte 8
};

class ProductModel : public Model
{
public:
    explicit ProductModel(const ProductInfo &info = {}, const ProductStatus &status = {});

    // What the replies say; a test may change them at any time.
    Guarded<ProductInfo> info;
    Guarded<ProductStatus> status;

    static QByteArray infoReply(const ProductInfo &info);
    static QByteArray statusReply(const ProductStatus &status);
};

// The dongle's own version; its information reply (ProductModel::info)
// describes the paired device.
struct DongleVersion
{
    int major = 1;           // byte 4
    int minor = 0;           // byte 3
    int firmwareKind = 5;    // byte 5
};


// What a bootloader says about the product it belongs to.
struct BootInfo
{
    int targetPid = 0;       // bytes 3 (low) and 4 (high)
    int firmwareKind = 0;    // byte 5
    int edition2 = 0;        // byte 6
    int layoutVariant = 0;   // byte 7
};

// The bootloader's commands, for scripting faults.
enum class BootCommand { Erase, Write, Verify };

// What goes wrong, once, at the chosen point.
enum class BootFault {
    WrongReply, // erase: byte 3 is 01; write: byte 5 is 01 and nothing stored;
                // verify: a page report whose byte 1 is not 03
    Silent,     // no reply; a page write is not stored either
    WrongPage,  // verify: the page report names the next page
    OtherData,  // verify: the page report holds other data (its first byte flipped)
    Unplug      // the bootloader goes away on receiving the report
};

class BootloaderModel : public Model
{
public:
    explicit BootloaderModel(const BootInfo &info = {});

    Guarded<BootInfo> info;

    static QByteArray queryReply(const BootInfo &info);

    // The fault happens at the erase, at the write of page `page` (counted
    // sector byte * 16 + page, as addressed), or at the `page`th page report
    // of a verify (from 0).
    void failAt(BootCommand command, BootFault fault, int page = 0);

    // The first `length` bytes of the flash (0xFF where nothing was written).
    QByteArray memory(int length) const;
    // Sectors the reports of a verify cover: up to the highest one written.
    int sectors() const;
    bool hasLeft() const;

    static constexpr int MemoryBytes = 256 * 512;

private:
    struct Fault
    {
        BootCommand command;
        BootFault fault;
        int page;
    };
    // Takes the fault scripted for this point, if any. Lock held.
    bool takeFault(BootCommand command, int page, BootFault &fault);
    // The page report of the verify's `index`th page. Lock held.
    QByteArray pageReport(int index, BootFault *fault);
    void onVerifyPage(SimDevice &device, const Record &r, int index);

    mutable QMutex m_mutex;
    QList<Fault> m_faults;
    QByteArray m_memory;
    int m_sectors = 0;
    int m_verifyNext = -1; // next page report of a verify; -1 when none runs
    bool m_left = false;
};

// A keyboard or mouse with on-board memory: it acknowledges the write
// commands 00 03 05 80/81/82 by echoing their bytes (83 for 03) with an
// answer in byte 7: 08 to a start; 68 to a data page, 18 to the last one
// (byte 4 names the last page; page 0 begins an image anew; the key tables of
// the one-profile keyboards come twice); 68 to a macro page and 28 after the last page of the last
// macro (byte 4 names the count; `macroPages` pages per macro), 28 at once
// for a count of 0. The acknowledged report numbered `failAt` (from 0) is
// answered F8; from `silentFrom` on nothing is answered.
struct OnboardScript
{
    int macroPages = 11;
    int failAt = -1;
    int silentFrom = -1;
};

// The acknowledgements themselves, for a model that plays such a device or
// passes the write on to one (a dongle and its paired device).
class OnboardAnswers
{
public:
    explicit OnboardAnswers(const OnboardScript &script = {});

    // Answers the write commands reaching `model`, which must not outlive this.
    void answerOn(Model &model);
    // A new script; the count of acknowledged reports starts again at 0.
    void setScript(const OnboardScript &script);

private:
    void acknowledge(SimDevice &device, const Record &r);

    QMutex m_stateMutex;
    OnboardScript m_script;
    int m_acknowledged = 0;
    int m_dataPages = 0;
    int m_macroPages = 0;
};

class OnboardModel : public ProductModel
{
public:
    explicit OnboardModel(const OnboardScript &script = {});

    void setScript(const OnboardScript &script) { m_answers.setScript(script); }

private:
    OnboardAnswers m_answers;
};

// A dongle passes its paired keyboard's or mouse's reports on and hands back
// that device's answers: once `answerForPairedDevice` is called it also
// acknowledges the paired device's on-board write.
class DongleModel : public ProductModel
{
public:
    explicit DongleModel(const DongleVersion &version = {}, const ProductInfo &paired = {},
                         const ProductStatus &status = {});

    Guarded<DongleVersion> version;

    void answerForPairedDevice();

    static QByteArray versionReply(const DongleVersion &version);

private:
    OnboardAnswers m_pairedAnswers;
    bool m_answersPaired = false;
};

// Devices as the maker builds them. Keyboards and mice: interface 0 (the
// keyboard or mouse collection and a vendor collection), 1 and 2 (vendor
// collection: commands and replies). Headsets: interfaces 0 to 4, replies on 4.
// Dongles: 0, 1 and 2. Bootloaders: interface 0 only.
DevicePtr keyboard(unsigned short pid, const ProductInfo &info = {});
DevicePtr mouse(unsigned short pid, const ProductInfo &info = {});
DevicePtr headset(unsigned short pid, const ProductInfo &info = {});
DevicePtr dongle(unsigned short pid, const DongleVersion &version = {}, const ProductInfo &paired = {});
DevicePtr bootloader(const BootInfo &info = {});
// A keyboard or mouse (`mouse`) answering the on-board write as OnboardModel does.
DevicePtr onboardDevice(bool mouse, unsigned short pid, const OnboardScript &script = {});
// A dongle whose paired device is connected: its information reply and its
// status reply (pairing state 3) name that device, and it answers that
// device's on-board write as the device does.
DevicePtr pairedDongle(unsigned short pid, unsigned short pairedPid);

// A product as the simulated-devices application plugs it, by kind:
// "keyboard" (`second`: its edition, byte 18 of its information reply, if
// any) and "mouse" answer the on-board write as the maker's do (their
// managers write one when they take the device over), "headset", "dongle"
// (`second`: the device it has paired and connected, if any) and
// "bootloader" (`pid`: the product it belongs to, `second`: its firmware
// kind). Null for any other kind, and for a mouse with a `second`.
DevicePtr productOfKind(const QString &kind, unsigned short pid, unsigned short second = 0);

// The maker's vendor id, the one every factory above uses.
unsigned short makerVendorId();

} // namespace SimHid
