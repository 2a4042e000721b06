#include "simmodels.h"

#include "core/product.h"

namespace SimHid {
namespace {

char byteOf(int value)
{
    return char(value & 0xFF);
}

} // namespace

// --- ProductModel --------------------------------------------------------

ProductModel::ProductModel(const ProductInfo &info, const ProductStatus &status)
    : info(info)
    , status(status)
{
    on(Kind::Output, bytes("0003038F", 4), [this](SimDevice &device, const Record &r) {
        device.reply(r, infoReply(this->info.get()));
    });
    on(Kind::Output, bytes("000307E3", 4), [this](SimDevice &device, const Record &r) {
        device.reply(r, statusReply(this->status.get()));
    });
}

QByteArray ProductModel::infoReply(const ProductInfo &info)
{
    QByteArray r = bytes("83038F");
    r[3] = byteOf(info.minor);
    r[4] = byteOf(info.major);
    r[5] = byteOf(info.firmwareKind);
    r[13] = byteOf(info.byte13);
    r[14] = byteOf(info.byte14);
    r[17] = byteOf(info.edition1);
    r[18] = byteOf(info.edition2);
    r[20] = byteOf(info.layoutVariant);
    r[39] = byteOf(info.pairedPid);
    r[40] = byteOf(info.pairedPid >> 8);
    return r;
}

QByteArray ProductModel::statusReply(const ProductStatus &status)
{
    QByteArray r = bytes("8307E3");
    r[3] = byteOf(status.winLock);
    r[4] = byteOf(status.pid);
    r[5] = byteOf(status.pid >> 8);
    r[6] = byteOf(status.pairing);
    r[7] = byteOf(status.battery);
    r[8] = byteOf(status.charge);
    return r;
}

// --- DongleModel ---------------------------------------------------------

DongleModel::DongleModel(const DongleVersion &version, const ProductInfo &paired, const ProductStatus &status)
    : ProductModel(paired, status)
    , version(version)
{
    on(Kind::Output, bytes("00030391", 4), [this](SimDevice &device, const Record &r) {
        device.reply(r, versionReply(this->version.get()));
    });
}

QByteArray DongleModel::versionReply(const DongleVersion &version)
{
    QByteArray r = bytes("830391");
    r[3] = byteOf(version.minor);
    r[4] = byteOf(version.major);
    r[5] = byteOf(version.firmwareKind);
    return r;
}

// --- BootloaderModel -----------------------------------------------------

BootloaderModel::BootloaderModel(const BootInfo &info)
    : info(info)
{
    on(Kind::Output, bytes("00800008", 4), [this](SimDevice &device, const Record &r) {
        device.reply(r, queryReply(this->info.get()));
    });
}

QByteArray BootloaderModel::queryReply(const BootInfo &info)
{
    QByteArray r = bytes("800008");
    r[3] = byteOf(info.targetPid);
    r[4] = byteOf(info.targetPid >> 8);
    r[5] = byteOf(info.firmwareKind);
    r[6] = byteOf(info.edition2);
    r[7] = byteOf(info.layoutVariant);
    return r;
}

// --- devices -------------------------------------------------------------

unsigned short makerVendorId()
{
    return Product::VendorIdValue;
}

namespace {

const Collection Vendor1{0xFF00, 0x01};
const Collection Vendor2{0xFF00, 0x02};
const Collection KeyboardUsage{0x01, 0x06};
const Collection MouseUsage{0x01, 0x02};
const Collection ConsumerUsage{0x0C, 0x01};

QList<Interface> threeInterfaces(const Collection &main)
{
    return {Interface{0, {main, Vendor1}}, Interface{1, {ConsumerUsage}}, Interface{2, {Vendor2}}};
}

} // namespace

DevicePtr keyboard(unsigned short pid, const ProductInfo &info)
{
    return std::make_shared<SimDevice>(makerVendorId(), pid, threeInterfaces(KeyboardUsage),
                                    std::make_shared<ProductModel>(info), QStringLiteral("Simulated keyboard"));
}

DevicePtr mouse(unsigned short pid, const ProductInfo &info)
{
    return std::make_shared<SimDevice>(makerVendorId(), pid, threeInterfaces(MouseUsage),
                                    std::make_shared<ProductModel>(info), QStringLiteral("Simulated mouse"));
}

DevicePtr headset(unsigned short pid, const ProductInfo &info)
{
    const QList<Interface> interfaces{Interface{0, {ConsumerUsage}}, Interface{1, {Vendor1}},
                                      Interface{2, {Vendor2}}, Interface{3, {Vendor1}},
                                      Interface{4, {Vendor2}}};
    return std::make_shared<SimDevice>(makerVendorId(), pid, interfaces,
                                    std::make_shared<ProductModel>(info), QStringLiteral("Simulated headset"));
}

DevicePtr dongle(unsigned short pid, const DongleVersion &version, const ProductInfo &paired)
{
    return std::make_shared<SimDevice>(makerVendorId(), pid, threeInterfaces(KeyboardUsage),
                                    std::make_shared<DongleModel>(version, paired), QStringLiteral("Simulated dongle"));
}

DevicePtr pairedDongle(unsigned short pid, unsigned short pairedPid)
{
    ProductInfo info;
    info.pairedPid = pairedPid;
    DevicePtr device = dongle(pid, DongleVersion{}, info);
    ProductStatus status;
    status.pid = pairedPid;
    status.pairing = 3;
    device->modelAs<DongleModel>().status.set(status);
    return device;
}

DevicePtr bootloader(const BootInfo &info)
{
    return std::make_shared<SimDevice>(makerVendorId(), Product::BootloaderPidValue, QList<Interface>{Interface{0, {Vendor1}}},
                                    std::make_shared<BootloaderModel>(info), QStringLiteral("Simulated bootloader"));
}

} // namespace SimHid
