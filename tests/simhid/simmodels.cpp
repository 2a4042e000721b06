/*
 * Plays the device's side of a vendor HID protocol. Model constructors register rules keyed by the
 * first bytes of an output report, and the factories at the end pair a model with an interface
 * layout in a SimDevice. A rule runs on the thread that wrote the report: it updates its counters
 * or flash under the model's mutex, releases it, then replies or unplugs the device. Received
 * reports begin with the report id and replies do not, so a value at byte 4 of a record is echoed
 * at byte 3 of the reply.
 */
#include "simmodels.h"

#include "core/product.h"

namespace SimHid {
namespace {

// Keeps the low eight bits, so 0x1234 gives 34; for a two-byte field the callers pass the value
// shifted right by 8 to get the 12.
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
    // The member is named through `this` because the constructor's parameter of the same name
    // hides it. It is read when the query arrives, so a value set later shows in the next reply.
    on(Kind::Output, bytes("0003038F", 4), [this](SimDevice &device, const Record &r) {
        device.reply(r, infoReply(this->info.get()));
    });
    on(Kind::Output, bytes("000307E3", 4), [this](SimDevice &device, const Record &r) {
        device.reply(r, statusReply(this->status.get()));
    });
}

OnboardAnswers::OnboardAnswers(const OnboardScript &script)
    : m_script(script)
{
}

// The rules hold a pointer to this object, not a copy, so the three commands share one script and
// one set of counters.
void OnboardAnswers::answerOn(Model &model)
{
    for (const char *prefix : {"00030580", "00030581", "00030582"}) {
        model.on(Kind::Output, bytes(prefix, 4), [this](SimDevice &device, const Record &r) { acknowledge(device, r); });
    }
}

OnboardModel::OnboardModel(const OnboardScript &script)
    : m_answers(script)
{
    m_answers.answerOn(*this);
}

// The page counters restart too, so an image cut short under the old script cannot shift the point
// where the next one gets its final answer.
void OnboardAnswers::setScript(const OnboardScript &script)
{
    QMutexLocker lock(&m_stateMutex);
    m_script = script;
    m_acknowledged = 0;
    m_dataPages = 0;
    m_macroPages = 0;
}

// Picks the answer from the command in byte 3, lets the script override it, then echoes the
// report. The counters advance before the script is consulted, so a report that is refused or left
// unanswered still counts as received.
void OnboardAnswers::acknowledge(SimDevice &device, const Record &r)
{
    const auto b = [&r](int i) { return static_cast<unsigned char>(r.bytes.at(i)); };
    unsigned char answer = 0;
    int index = 0;
    OnboardScript s;
    {
        QMutexLocker lock(&m_stateMutex);
        s = m_script;
        // One number runs across all three commands: after a new script the start command is 0 and
        // the first data page is 1, so a `failAt` of 1 refuses that page.
        index = m_acknowledged++;
        switch (b(3)) {
        case 0x80:
            m_dataPages = 0;
            m_macroPages = 0;
            answer = 0x08;
            break;
        case 0x81: {
            // Page 0 begins an image, also one that follows without a start
            // command; only the two key tables (last page 0F) both count from 0.
            if (b(5) == 0 && b(4) != 0x0F)
                m_dataPages = 0;
            // Byte 4 is the last page's number, hence the + 1: 03 means 4 pages, and 0F means 16
            // pages sent twice, so the 32nd gets 18 and the 16th still gets 68.
            const int pages = (b(4) + 1) * (b(4) == 0x0F ? 2 : 1);
            answer = ++m_dataPages >= pages ? 0x18 : 0x68;
            // The key tables depend on this reset, as their page 0 does not restart the count.
            if (answer == 0x18)
                m_dataPages = 0;
            break;
        }
        default: {
            // Only 82 gets here, since no other command is registered. With 11 pages per macro, a
            // count of 2 makes 22 pages, and the 22nd is answered 28.
            const int pages = b(4) * s.macroPages;
            answer = ++m_macroPages >= pages || b(4) == 0 ? 0x28 : 0x68;
            if (answer == 0x28)
                m_macroPages = 0;
            break;
        }
        }
    }
    // The sign test is needed because every index is above the default of -1. Silence is checked
    // first, so it wins over `failAt` when both cover a report.
    if (s.silentFrom >= 0 && index >= s.silentFrom)
        return;
    if (index == s.failAt)
        answer = 0xF8;
    // Dropping the report id moves each byte down by one, so the answer at byte 7 overwrites what
    // was byte 8 of the record.
    QByteArray reply = r.bytes.mid(1);
    reply[0] = char(0x83);
    reply[7] = char(answer);
    device.reply(r, reply);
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
    // The base constructor has already registered the information and status rules, which here
    // speak for the paired device; only this reply describes the dongle itself.
    on(Kind::Output, bytes("00030391", 4), [this](SimDevice &device, const Record &r) {
        device.reply(r, versionReply(this->version.get()));
    });
}

void DongleModel::answerForPairedDevice()
{
    // The flag keeps repeated calls from registering the same three rules again.
    if (m_answersPaired)
        return;
    m_answersPaired = true;
    m_pairedAnswers.answerOn(*this);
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
    , m_memory(MemoryBytes, '\xFF')
{
    on(Kind::Output, bytes("00800008", 4), [this](SimDevice &device, const Record &r) {
        device.reply(r, queryReply(this->info.get()));
    });
    // A scripted fault leaves flash and sector count as they were. An empty reply marks "send
    // nothing", so any fault other than WrongReply ends in silence or, for Unplug, in the device
    // leaving.
    on(Kind::Output, bytes("00000108", 4), [this](SimDevice &device, const Record &r) {
        BootFault fault = BootFault::WrongReply;
        QByteArray reply = bytes("80010800");
        {
            QMutexLocker lock(&m_mutex);
            if (takeFault(BootCommand::Erase, 0, fault)) {
                if (fault == BootFault::WrongReply)
                    reply[3] = 0x01;
                else
                    reply.clear();
            } else {
                m_memory.fill('\xFF');
                m_sectors = 0;
            }
        }
        if (!reply.isEmpty())
            device.reply(r, reply);
        else if (fault == BootFault::Unplug)
            unplug(device);
    });
    on(Kind::Output, bytes("00000225", 4), [this](SimDevice &device, const Record &r) {
        const int sector = (unsigned char)r.bytes.at(4);
        const int page = (unsigned char)r.bytes.at(5);
        // A sector is 16 pages of 32 bytes, and the data follows 6 header bytes, hence 38. A
        // report outside these limits gets no answer and uses up no scripted fault.
        if (page >= 16 || r.bytes.size() < 38)
            return;
        BootFault fault = BootFault::WrongReply;
        QByteArray reply = bytes("800225");
        reply[3] = byteOf(sector);
        reply[4] = byteOf(page);
        {
            QMutexLocker lock(&m_mutex);
            const bool faulty = takeFault(BootCommand::Write, sector * 16 + page, fault);
            if (!faulty) {
                // Sector 2, page 3 is fault point 35 and goes to offset 2 * 512 + 3 * 32 = 1120.
                // The highest address, sector 255 page 15, ends exactly at MemoryBytes, so the
                // replacement never grows the flash.
                m_memory.replace(sector * 512 + page * 32, 32, r.bytes.mid(6, 32));
            } else if (fault == BootFault::WrongReply) {
                reply[5] = 0x01;
            } else {
                reply.clear();
            }
            // A write that went wrong counts as well, so a later verify covers its sector and
            // shows what the flash really holds there.
            m_sectors = qMax(m_sectors, sector + 1);
        }
        if (!reply.isEmpty())
            device.reply(r, reply);
        else if (fault == BootFault::Unplug)
            unplug(device);
    });
    on(Kind::Output, bytes("00000308", 4), [this](SimDevice &device, const Record &r) {
        onVerifyPage(device, r, 0);
    });
    on(Kind::Output, bytes("0080030800", 5), [this](SimDevice &device, const Record &r) {
        // The index is copied out and the mutex released first, because onVerifyPage locks the
        // same non-recursive mutex and would otherwise deadlock. A running verify stores at least
        // 1 here, so the test below drops acknowledgements that belong to none.
        int next = -1;
        {
            QMutexLocker lock(&m_mutex);
            next = m_verifyNext;
        }
        if (next > 0)
            onVerifyPage(device, r, next);
    });
    // Leaving sends no reply, and it ends a running verify so that a late acknowledgement brings
    // no further page.
    on(Kind::Output, bytes("00000408", 4), [this](SimDevice &, const Record &) {
        QMutexLocker lock(&m_mutex);
        m_left = true;
        m_verifyNext = -1;
    });
}

void BootloaderModel::onVerifyPage(SimDevice &device, const Record &r, int index)
{
    BootFault fault = BootFault::WrongReply;
    bool faulty = false;
    QByteArray report;
    {
        QMutexLocker lock(&m_mutex);
        // Cleared first so that running past the end stops the verify: with 2 sectors the pages
        // are 0 to 31, and the acknowledgement of page 31 asks for 32 and gets nothing. With no
        // sectors even page 0 goes unanswered.
        m_verifyNext = -1;
        if (index >= m_sectors * 16)
            return;
        faulty = takeFault(BootCommand::Verify, index, fault);
        report = pageReport(index, faulty ? &fault : nullptr);
        // The next report follows its acknowledgement, which a page report
        // for the wrong page does not get.
        m_verifyNext = index + 1;
    }
    // Sent only after the next index is stored, so an acknowledgement written as soon as the
    // report is read finds it.
    if (!report.isEmpty())
        device.reply(r, report);
    else if (faulty && fault == BootFault::Unplug)
        unplug(device);
}

// Index 35 becomes sector 2, page 3. A null `fault` gives the true page; otherwise one byte is
// spoiled, or the result is empty when nothing is to be sent.
QByteArray BootloaderModel::pageReport(int index, BootFault *fault)
{
    const int sector = index / 16;
    const int page = index % 16;
    QByteArray report = bytes("800308");
    report[3] = byteOf(sector);
    report[4] = byteOf(page);
    report.replace(5, 32, m_memory.mid(sector * 512 + page * 32, 32));
    if (!fault)
        return report;
    switch (*fault) {
    case BootFault::WrongReply:
        report[1] = 0x04;
        break;
    case BootFault::WrongPage:
        // The sector byte stays, so after page 15 the report names page 16 of the same sector.
        report[4] = byteOf(page + 1);
        break;
    case BootFault::OtherData:
        report[5] = char(~report.at(5));
        break;
    case BootFault::Silent:
    case BootFault::Unplug:
        return QByteArray();
    }
    return report;
}

void BootloaderModel::failAt(BootCommand command, BootFault fault, int page)
{
    QMutexLocker lock(&m_mutex);
    m_faults.append(Fault{command, fault, page});
}

// Removes the first match, so a fault fires once, and two scripted for one point hit two
// successive attempts. `fault` is untouched when nothing matches. Erase looks up page 0, so an
// erase fault scripted with another page never fires.
bool BootloaderModel::takeFault(BootCommand command, int page, BootFault &fault)
{
    for (int i = 0; i < m_faults.size(); ++i) {
        if (m_faults.at(i).command == command && m_faults.at(i).page == page) {
            fault = m_faults.takeAt(i).fault;
            return true;
        }
    }
    return false;
}

QByteArray BootloaderModel::memory(int length) const
{
    QMutexLocker lock(&m_mutex);
    return m_memory.left(length);
}

int BootloaderModel::sectors() const
{
    QMutexLocker lock(&m_mutex);
    return m_sectors;
}

bool BootloaderModel::hasLeft() const
{
    QMutexLocker lock(&m_mutex);
    return m_left;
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

// Interface 0 carries two collections, so these three interfaces enumerate as four entries, two of
// them sharing a path.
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

DevicePtr onboardDevice(bool isMouse, unsigned short pid, const OnboardScript &script)
{
    return std::make_shared<SimDevice>(makerVendorId(), pid, threeInterfaces(isMouse ? MouseUsage : KeyboardUsage),
                                    std::make_shared<OnboardModel>(script),
                                    isMouse ? QStringLiteral("Simulated mouse") : QStringLiteral("Simulated keyboard"));
}

DevicePtr headset(unsigned short pid, const ProductInfo &info)
{
    // Both vendor usages occur twice, on 1 and 3 and on 2 and 4, so the usage alone does not
    // identify an interface; its number is needed.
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
    // The dongle factory takes no status, so it is set here, before the device is handed out and
    // can be plugged.
    auto &model = device->modelAs<DongleModel>();
    model.status.set(status);
    model.answerForPairedDevice();
    return device;
}

DevicePtr bootloader(const BootInfo &info)
{
    // The device has the bootloader's own fixed product id; the product it belongs to appears only
    // in the query reply.
    return std::make_shared<SimDevice>(makerVendorId(), Product::BootloaderPidValue, QList<Interface>{Interface{0, {Vendor1}}},
                                    std::make_shared<BootloaderModel>(info), QStringLiteral("Simulated bootloader"));
}

// A `second` of 0 means none was given. Headsets ignore it.
DevicePtr productOfKind(const QString &kind, unsigned short pid, unsigned short second)
{
    if (kind == QLatin1String("mouse"))
        return second ? nullptr : onboardDevice(true, pid);
    if (kind == QLatin1String("keyboard")) {
        const DevicePtr device = onboardDevice(false, pid);
        if (second) {
            // The cast holds because onboardDevice builds an OnboardModel, which derives from
            // ProductModel. The information is copied, changed and set back, so the other fields
            // keep their defaults.
            auto &model = static_cast<ProductModel &>(device->model());
            ProductInfo info = model.info.get();
            info.edition2 = second;
            model.info.set(info);
        }
        return device;
    }
    if (kind == QLatin1String("headset"))
        return headset(pid);
    if (kind == QLatin1String("dongle"))
        return second ? pairedDongle(pid, second) : dongle(pid);
    if (kind == QLatin1String("bootloader")) {
        BootInfo info;
        info.targetPid = pid;
        info.firmwareKind = second;
        return bootloader(info);
    }
    return nullptr;
}

} // namespace SimHid
