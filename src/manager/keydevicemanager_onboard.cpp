// What the keyboard and mouse managers share of the acknowledged on-board
// write: the reports, the reply wait, the writes kept behind it, the
// slot images and the 50-byte macro pages.

#include "manager/keydevicemanager.h"

#include "core/global.h"
#include "manager/onboardimage.h"
#include "thread/datathread.h"

#include <QDebug>

#include <cstring>

// Lays the head into bytes 3 to 8 and the payload from byte 9 on, cutting both to the room there;
// what a short head or payload leaves over stays zero. It does not touch writeStep or the timer,
// so a command sent directly through it waits for no reply.
void KeyDeviceManager::sendWriteCommand(const QByteArray &head, const QByteArray &payload, bool delay)
{
    unsigned char report[ReportBytes] = {0};
    report[1] = 0x03;
    report[2] = 0x05;
    std::memcpy(report + 3, head.constData(), size_t(qMin<int>(head.size(), 6)));
    std::memcpy(report + 9, payload.constData(), size_t(qMin<int>(payload.size(), ReportBytes - 9)));
    sendReport(report, ReportItem::Output, delay);
}

// Sends a report whose reply is awaited as the step `awaits`. Step and timer are set before the
// report is handed on, so a reply finds the right step, and each report gets the full waiting
// time.
void KeyDeviceManager::sendWriteReport(const QByteArray &head, const QByteArray &payload, bool delay, WriteStep awaits)
{
    writeStep = awaits;
    // The timer's parent doubles as the mark that it is set up. Without this test each report
    // would add a connection, and one timeout would then call onReplyTimeout several times.
    if (!replyTimer.parent()) {
        replyTimer.setParent(this);
        replyTimer.setSingleShot(true);
        connect(&replyTimer, &QTimer::timeout, this, &KeyDeviceManager::onReplyTimeout);
    }
    replyTimer.start(onboardReplyTimeoutMs);
    sendWriteCommand(head, payload, delay);
}

// True means the write was kept and the caller must not run it; on false nothing was kept and the
// caller starts it itself.
bool KeyDeviceManager::deferWrite(std::function<void()> start)
{
    if (!writeBusy())
        return false;
    qDebug().noquote() << "on-board write queued behind the running one";
    keepWrite(AnyWrite, std::move(start));
    return true;
}

void KeyDeviceManager::queueSlotWrite(int slot, std::function<void()> start)
{
    if (!writeBusy()) {
        start();
        return;
    }
    keepWrite(slot, std::move(start));
}

// Holds at most one write per kind. A newer one replaces the older and goes to the end: with kinds
// 1, 2 kept, a new 1 leaves 2, 1.
void KeyDeviceManager::keepWrite(int kind, std::function<void()> start)
{
    for (int i = 0; i < pendingWrites.size(); ++i) {
        if (pendingWrites.at(i).kind == kind) {
            pendingWrites.removeAt(i);
            break;
        }
    }
    pendingWrites.append({kind, std::move(start)});
}

// Ends the wait but leaves the kept writes in the list; they start through runPendingWrite.
void KeyDeviceManager::finishWrite()
{
    writeStep = WriteStep::Idle;
    replyTimer.stop();
}

void KeyDeviceManager::dropPendingWork()
{
    finishWrite();
    pendingWrites.clear();
}

void KeyDeviceManager::runPendingWrite()
{
    // A kept write that finds nothing to do starts no write: the next goes.
    while (!writeBusy() && !pendingWrites.isEmpty()) {
        // Taken out of the list before it runs, because the started write may itself keep another
        // one and change the list.
        const std::function<void()> start = pendingWrites.takeFirst().start;
        start();
    }
}

// Turns a missing reply into a failure of the step that was waiting for it; when idle, a late
// timeout does nothing.
void KeyDeviceManager::onReplyTimeout()
{
    qDebug().noquote() << "on-board write: no reply";
    switch (writeStep) {
    case WriteStep::Check: device_isCheckSuccess(false, 0); break;
    case WriteStep::Data: device_isWriteSuccess(false); break;
    case WriteStep::Macro: device_isMacroSuccess(false); break;
    case WriteStep::Idle: break;
    }
}

// `out` stays untouched when no profile has the number. onboardConfig and writeHeldSlots rely on
// this: they fill in a fallback first and ignore the result.
bool KeyDeviceManager::findConfig(int number, DeviceConfig &out) const
{
    for (const DeviceConfig &c : device.configs) {
        if (c.index == number) {
            out = c;
            return true;
        }
    }
    return false;
}

DeviceConfig KeyDeviceManager::onboardConfig() const
{
    DeviceConfig profile = currentConfig;
    if (onboardProfile != 0 && onboardProfile != currentConfig.index)
        findConfig(onboardProfile, profile);
    return profile;
}

bool KeyDeviceManager::findMacro(int number, Macro &out) const
{
    for (const Macro &m : qAsConst(macroList)) {
        if (m.index == number) {
            out = m;
            return true;
        }
    }
    return false;
}

bool KeyDeviceManager::fillSlot(int key, int number)
{
    DeviceConfig profile;
    if (!findConfig(number, profile))
        return false;
    addProfileMacros(profile);
    QByteArray image;
    buildKeyTables(profile, image);
    mrMap.insert(key, image);
    return true;
}

void KeyDeviceManager::dropUnknownMacros()
{
    Macro unused;
    // Runs backwards so that a removal does not shift the entries still to be looked at.
    for (int i = boundMacroNumbers.size() - 1; i >= 0; --i) {
        if (!findMacro(boundMacroNumbers.at(i), unused))
            boundMacroNumbers.removeAt(i);
    }
}

// The macro number goes out low byte first, so 300 is sent as 2C 01. Without a loaded macro
// (number -1) or with an empty page, nothing is sent and no wait begins.
void KeyDeviceManager::sendMacroPage(int n)
{
    const QByteArray page = OnboardImage::page(macroBuffer, n, 50);
    if (page.isEmpty() || currentMacroNumber < 0)
        return;
    qDebug().noquote() << "macro page" << n;
    QByteArray head(6, '\0');
    head[0] = char(0x82);
    head[1] = char(boundMacroNumbers.size() & 0xFF);
    head[2] = char(currentMacroNumber & 0xFF);
    head[3] = char((currentMacroNumber >> 8) & 0xFF);
    head[4] = char(n);
    sendWriteReport(head, page, true, WriteStep::Macro);
}

// The same command as a macro page, but the count byte stays zero; its reply is awaited as a macro
// step too.
void KeyDeviceManager::sendNoMacros(bool delay)
{
    sendWriteReport(QByteArray(1, char(0x82)), QByteArray(), delay, WriteStep::Macro);
}

QByteArray KeyDeviceManager::writeHead(std::initializer_list<int> bytes)
{
    QByteArray h;
    for (int b : bytes)
        h.append(char(b & 0xFF));
    return h;
}

void KeyDeviceManager::writeHeldSlots()
{
    boundMacroNumbers.clear();
    mrMap.clear();
    if (!device.configs.isEmpty()) {
        currentConfig = device.configs.first();
        findConfig(device.index, currentConfig);
        fillSlot(0, currentConfig.index);
    }
    const int held[4] = {device.mr1, device.mr2, device.mr3, device.mr4};
    for (int n = 1; n <= 4; ++n) {
        if (held[n - 1] > 0)
            fillSlot(n, held[n - 1]);
    }
    startSlotWrite();
}

void KeyDeviceManager::writeOrClearSlot(int mr, int number)
{
    if (number == 0) {
        sendWriteCommand(writeHead({0x86, mr}), QByteArray(), true);
        return;
    }
    // The slot's write is built from the profiles as they are when it runs.
    auto write = [this, mr] {
        mrMap.clear();
        const int held[4] = {device.mr1, device.mr2, device.mr3, device.mr4};
        // The slot's number is read again here, so a write that had to wait takes the profile held
        // now, not the one passed in earlier.
        if (mr >= 1 && mr <= 4 && held[mr - 1] != 0)
            fillSlot(mr, held[mr - 1]);
        startSlotWrite();
    };
    if (!deferWrite(write))
        write();
}

// Cuts or zero-fills the image with the lowest slot key to exactly `bytes`. mrMap must not be
// empty.
void KeyDeviceManager::loadFirstImage(int bytes)
{
    imageBuffer = mrMap.first().left(bytes);
    imageBuffer.append(QByteArray(bytes - imageBuffer.size(), '\0'));
}

bool KeyDeviceManager::startBoundMacros()
{
    qDebug().noquote() << "---------板载数据全部写成功，准备开始写Macro数据";
    dropUnknownMacros();
    if (boundMacroNumbers.isEmpty()) {
        sendNoMacros(true);
        return false;
    }
    macroCursor = 0;
    currentMacroNumber = -1;
    loadNextMacro();
    sendMacroPage(0);
    return true;
}

void KeyDeviceManager::sendSlotMacroPage(int page)
{
    // Pages 0 to 10 carry one macro: a 512-byte block ends in page 10, which starts at byte 500.
    // Page 11 therefore means the next macro, beginning again at page 0.
    if (page == 11) {
        ++macroCursor;
        currentMacroNumber = -1;
        loadNextMacro();
        page = 0;
    }
    sendMacroPage(page);
}
