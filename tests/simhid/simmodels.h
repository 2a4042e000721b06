#pragma once
// Ready-made device models and devices for the simulated HID bus.
//
// ProductModel is a keyboard, mouse or headset: it answers the information
// query (00 03 03 8F) and the status poll (00 03 07 E3) on the interface they
// arrive on. DongleModel adds the version query (00 03 03 91) and reports its
// paired device in the information and status replies. BootloaderModel
// answers the bootloader query (00 80 00 08). Further behaviour (on-board
// write acknowledgements, bootloader pages) is added with Model::on or by
// deriving from these classes.

#include "simhid.h"

#include "core/guarded.h"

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

class DongleModel : public ProductModel
{
public:
    explicit DongleModel(const DongleVersion &version = {}, const ProductInfo &paired = {},
                         const ProductStatus &status = {});

    Guarded<DongleVersion> version;

    static QByteArray versionReply(const DongleVersion &version);
};

// What a bootloader says about the product it belongs to.
struct BootInfo
{
    int targetPid = 0;       // bytes 3 (low) and 4 (high)
    int firmwareKind = 0;    // byte 5
    int edition2 = 0;        // byte 6
    int layoutVariant = 0;   // byte 7
};

class BootloaderModel : public Model
{
public:
    explicit BootloaderModel(const BootInfo &info = {});

    Guarded<BootInfo> info;

    static QByteArray queryReply(const BootInfo &info);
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
// A dongle whose paired device is connected: its information reply and its
// status reply (pairing state 3) name that device.
DevicePtr pairedDongle(unsigned short pid, unsigned short pairedPid);

// The maker's vendor id, the one every factory above uses.
unsigned short makerVendorId();

} // namespace SimHid
