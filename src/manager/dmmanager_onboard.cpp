// The mouse's acknowledged on-board write: one 180-byte slot image per slot
// (each slot started and acknowledged on its own), or the data image of the
// model whose slots are chosen by command; then the macros the data binds.
// One mouse model also walks its four slots once after its first write.

#include "manager/dmmanager.h"

#include "core/global.h"
#include "core/inifile.h"
#include "core/product.h"
#include "manager/onboardimage.h"

#include <QDebug>
#include <QSettings>

namespace {

// Two 90-byte tables, main and Fn, which sendImagePage cuts into four pages of 45 bytes.
constexpr int SlotImageBytes = 180;

QString onboardIniPath()
{
    return dataPath + QStringLiteral("/data/config.ini");
}

} // namespace

void DMManager::buildDataImage(DeviceConfig profile)
{
    dataImage = OnboardImage::mouseDataImage(reportButtonTemplate, profile, keyTable, mediaUsages, device.hasFn,
                                             mr1Cleared);
}

void DMManager::startSlotWrite()
{
    if (mrMap.isEmpty())
        return;
    // The lowest key comes first, so the working profile under key 0 goes ahead of slots 1 to 4. A
    // real slot sends its start and waits in the Check step; device_isCheckSuccess then loads the
    // image and sends page 0.
    const int key = mrMap.firstKey();
    if (key != 0) {
        sendWriteReport(writeHead({0x80, key, 0xFF}), QByteArray(), true, WriteStep::Check);
        return;
    }
    // The working profile needs no start: its pages go at once.
    loadFirstImage(SlotImageBytes);
    sendImagePage(0);
}

void DMManager::writeAllSlots()
{
    // The model test comes first, so a mouse with slots chosen by command never queues this write.
    // A true result from deferWrite means the lambda was taken and will make the call again later.
    if (slotsByCommand() || deferWrite([this] { writeAllSlots(); }))
        return;
    writeHeldSlots();
}

void DMManager::writeCurrentSlot(int number)
{
    if (slotsByCommand() || deferWrite([this, number] { writeCurrentSlot(number); }))
        return;
    // An unknown number falls back to the first profile, and with no profiles at all nothing is
    // written. The profile found becomes the working one and is filed under key 0, which needs no
    // start.
    if (!findConfig(number, currentConfig)) {
        if (device.configs.isEmpty())
            return;
        currentConfig = device.configs.first();
    }
    fillSlot(0, currentConfig.index);
    startSlotWrite();
}

void DMManager::setMrConfig(int mr, int number)
{
    // The field changes before any write is queued, so code that later reads the slots sees the
    // new assignment. Positions outside 1 to 4 change no field.
    int *fields[4] = {&device.mr1, &device.mr2, &device.mr3, &device.mr4};
    if (mr >= 1 && mr <= 4)
        *fields[mr - 1] = number;

    if (slotsByCommand()) {
        // MR1 is written even when it is emptied, while slots 2 to 4 have a clear command for
        // that. So slot 1 with number 0 sends an image with mr1Cleared set, and slot 3 with number
        // 0 calls clearDeviceData(3).
        if (mr == 1 || (mr >= 2 && mr <= 4 && number != 0)) {
            auto write = [this, mr, number] {
                // Raised inside the queued step, because a write still running lowers mr1Cleared
                // when it ends and would take the mark from this one.
                if (mr == 1 && number == 0)
                    mr1Cleared = true;
                curMrIndex = mr == 1 ? 0 : mr;
                startOnboardWrite(1);
            };
            queueSlotWrite(mr, write);
        } else if (mr >= 2 && mr <= 4) {
            clearDeviceData(mr);
        }
        saveConfig();
        return;
    }

    writeOrClearSlot(mr, number);
    // Saved at once, as the keyboards do, so the slot survives a restart.
    saveConfig();
}

void DMManager::startOnboardWrite(int s)
{
    startOnboardWriteOf(s, 0);
}

void DMManager::startOnboardWriteOf(int s, int number)
{
    // The cursor is copied, because it may have moved by the time a deferred write runs; the
    // lambda puts it back before starting again.
    const int slot = curMrIndex;
    if (deferWrite([this, s, slot, number] {
            curMrIndex = slot;
            startOnboardWriteOf(s, number);
        })) {
        // The running write ends by the slot it started with.
        curMrIndex = runningMrIndex;
        return;
    }
    sendStart(s, number);
}

void DMManager::sendStart(int s, int number)
{
    qDebug().noquote() << "---------------" << s;
    onboardWriteRunning = true;
    // Kept so that startOnboardWriteOf can restore the cursor when another write is deferred
    // during this one.
    runningMrIndex = curMrIndex;
    onboardProfile = number;
    sendWriteReport(writeHead({0x80, 0x04, 0xFF, s}), QByteArray(), false, WriteStep::Check);
}

void DMManager::selectSlot(DeviceConfig config)
{
    // The first slot holding the profile wins, and 0 is sent when none does. With profile 5 in
    // slots 2 and 3, s becomes 2.
    int s = 0;
    const int held[4] = {device.mr1, device.mr2, device.mr3, device.mr4};
    for (int n = 1; n <= 4 && s == 0; ++n) {
        if (held[n - 1] == config.index)
            s = n;
    }
    sendWriteCommand(writeHead({0x83, s}), QByteArray(), true);
}

void DMManager::clearDeviceData(int slot)
{
    qDebug().noquote() << "clearDeviceData" << "MR:" << slot;
    sendWriteCommand(writeHead({0x84, slot}), QByteArray(), false);
}

void DMManager::device_isCheckSuccess(bool isSuccess, int type)
{
    qDebug().noquote() << device.name << "openDeviceLock" << (isSuccess ? "true" : "false") << type;
    // An answer that arrives outside the Check step belongs to no start under way and is ignored.
    if (writeStep != WriteStep::Check)
        return;
    // A refused start also ends the first-initialisation walk. The state is reset before
    // runPendingWrite, so a waiting write does not inherit a raised mark or a walk slot.
    if (!isSuccess) {
        finishWrite();
        mr1Cleared = false;
        onboardWriteRunning = false;
        initWalkSlot = 0;
        runPendingWrite();
        return;
    }
    if (slotsByCommand()) {
        // The first initialisation built the slot's own image already.
        if (initWalkSlot == 0)
            buildDataImage(onboardConfig());
        sendDataPage(0, 0);
        return;
    }
    if (mrMap.isEmpty()) {
        finishWrite();
        runPendingWrite();
        return;
    }
    loadFirstImage(SlotImageBytes);
    sendImagePage(0);
}

void DMManager::device_writeDataPage(int page, int mr)
{
    if (writeStep != WriteStep::Data)
        return;
    if (slotsByCommand())
        sendDataPage(page, mr);
    else
        sendImagePage(page);
}

void DMManager::sendDataPage(int n, int mr)
{
    // The last page number: 3 gives four 32-byte pages, 128 bytes, and 5 gives six, 192 bytes,
    // when there is an Fn layer.
    const int last = device.hasFn ? 5 : 3;
    if (n < 0 || n > last)
        return;
    qDebug().noquote() << n;
    sendWriteReport(writeHead({0x81, last, n, mr, 0, 0}), OnboardImage::page(dataImage, n, 32), false,
                    WriteStep::Data);
}

void DMManager::sendImagePage(int n)
{
    if (mrMap.isEmpty() || n < 0 || n > 3)
        return;
    const int key = mrMap.firstKey();
    qDebug().noquote() << QStringLiteral("MR:%1 ,Page:%2").arg(key).arg(n);
    sendWriteReport(writeHead({0x81, 0x03, n, key, 0, 0}), OnboardImage::page(imageBuffer, n, 45), false,
                    WriteStep::Data);
}

void DMManager::device_isWriteSuccess(bool isSuccess)
{
    if (writeStep != WriteStep::Data)
        return;
    if (!isSuccess) {
        finishWrite();
        mr1Cleared = false;
        onboardWriteRunning = false;
        initialWritePending = false;
        initWalkSlot = 0;
        runPendingWrite();
        return;
    }
    // By command, the finished data leads to the next slot of the walk, to the end of the write,
    // or to the macros. Otherwise the slot just written leaves mrMap and the next one starts.
    if (slotsByCommand()) {
        qDebug().noquote() << "curMrIndex" << curMrIndex << "数据写完了";
        // The walk advances by initWalkSlot and not by curMrIndex, which initOnboardSlot sets back
        // to 0 for slot 4.
        if (initWalkSlot != 0) {
            // Each slot of the first initialisation starts the next.
            if (initWalkSlot >= 4) {
                finishWrite();
                initWalkSlot = 0;
                onboardWriteRunning = false;
                markOnboardInitDone();
                runPendingWrite();
                return;
            }
            finishWrite();
            curMrIndex = initWalkSlot + 1;
            initOnboardSlot(curMrIndex);
            return;
        }
        // Macros follow only a write with cursor 0, and not when that write cleared MR1. The other
        // slots end here and let the next queued write run.
        if (curMrIndex != 0 || mr1Cleared) {
            mr1Cleared = false;
            finishWrite();
            onboardWriteRunning = false;
            runPendingWrite();
            return;
        }
        collectOnboardMacros();
        if (!onboardMacros.isEmpty()) {
            macroCursor = 0;
            sendOnboardMacroPage(0);
        } else {
            sendNoMacros(false);
            initialWritePending = false;
        }
        return;
    }

    qDebug().noquote() << "curMrIndex" << curMrIndex << "数据写完了";
    if (!mrMap.isEmpty())
        // By position: remove(firstKey()) looks the key up again in the node it freed.
        mrMap.erase(mrMap.begin());
    if (!mrMap.isEmpty()) {
        // Each mouse slot is started and acknowledged on its own.
        startSlotWrite();
        return;
    }
    if (!startBoundMacros())
        initialWritePending = false;
}

// The working profile comes first, then those of the slots in order, and that is also the upload
// order of the macros. A profile held twice adds nothing new, since each number is listed once. A
// value such as " 12 " counts as 12; text that is no number, or a number without a macro, is
// skipped.
void DMManager::collectOnboardMacros()
{
    onboardMacros.clear();
    QList<DeviceConfig> profiles{currentConfig};
    for (int number : {device.mr1, device.mr2, device.mr3, device.mr4}) {
        DeviceConfig p;
        if (number != 0 && findConfig(number, p))
            profiles.append(p);
    }
    for (const DeviceConfig &p : qAsConst(profiles)) {
        for (const KeyAssignment &a : p.keySet) {
            bool ok = false;
            const int number = a.value.trimmed().toInt(&ok);
            Macro m;
            if (a.type == FeatureMacro && ok && !onboardMacros.contains(number) && findMacro(number, m))
                onboardMacros.append(number);
        }
    }
}

void DMManager::device_writeMacroPage(int page)
{
    if (writeStep != WriteStep::Macro)
        return;
    if (slotsByCommand()) {
        // A macro has pages 0 to 15, so a request for page 16 means the next macro from page 0.
        // After the last macro, the range check in sendOnboardMacroPage sends nothing more.
        if (page == 16) {
            ++macroCursor;
            page = 0;
        }
        sendOnboardMacroPage(page);
        return;
    }
    sendSlotMacroPage(page);
}

void DMManager::sendOnboardMacroPage(int n)
{
    if (macroCursor < 0 || macroCursor >= onboardMacros.size() || n < 0 || n > 15)
        return;
    qDebug().noquote() << "macro page" << n;
    Macro macro;
    if (!findMacro(onboardMacros.at(macroCursor), macro))
        return;
    // The block is built on page 0 alone and later pages are cut from it, so each macro must start
    // with page 0.
    if (n == 0) {
        currentMacroNumber = macro.index;
        macroBuffer = OnboardImage::numberedMacroBlock(
            macro.index, KeyTables::macroImage(macro, keyTable, false, KeyTables::MaxStoredMacroEvents));
    }
    // The macro number goes low byte first: 300 becomes 0x2C, 0x01.
    sendWriteReport(writeHead({0x82, onboardMacros.size(), macro.index & 0xFF, (macro.index >> 8) & 0xFF, n, 0}),
                    OnboardImage::page(macroBuffer, n, 32), false, WriteStep::Macro);
}

void DMManager::device_isMacroSuccess(bool isSuccess)
{
    if (writeStep != WriteStep::Macro)
        return;
    finishWrite();
    if (isSuccess) {
        qDebug().noquote() << "----macro写完了";
        macroCursor = 0;
    }
    onboardWriteRunning = false;
    initialWritePending = false;
    // Checked before the queue is released, so the walk over the four slots finishes before any
    // waiting write starts.
    if (firstInitApplies()) {
        // The walk counts as one write with the one that led to it.
        onboardWriteRunning = true;
        curMrIndex = 1;
        initOnboardSlot(1);
        return;
    }
    runPendingWrite();
}

bool DMManager::firstInitApplies() const
{
    bool ok = false;
    // The product id is read as hexadecimal text; if it does not parse, the walk does not apply.
    const unsigned pid = device.pid.toUInt(&ok, 16);
    return firstInitPending && ok && pid == Product::FirstOnboardInitPidValue && !isOnboardInitDone();
}

bool DMManager::isOnboardInitDone() const
{
    QSettings ini(onboardIniPath(), QSettings::IniFormat);
    const QString key = QStringLiteral("/onboard/%1").arg(device.name);
    return ini.contains(key) && ini.value(key).toString() == QLatin1String("yes");
}

void DMManager::markOnboardInitDone()
{
    // The raised flag lets the mark be written once per arming. The "yes" in the file is stored by
    // device name and keeps later sessions from walking again.
    if (!firstInitPending)
        return;
    firstInitPending = false;
    IniFile::setValue(onboardIniPath(), QStringLiteral("/onboard/%1").arg(device.name), QStringLiteral("yes"));
}

// Sends the image of the first slot from n on that has a profile and returns;
// device_isWriteSuccess calls back with the following slot. With profiles in slots 1 and 3, slot 1
// is sent, then the call for 2 clears it and sends 3, and the call for 4 clears that and ends the
// walk.
void DMManager::initOnboardSlot(int n)
{
    // Slots without a profile are cleared and the walk moves on at once.
    while (true) {
        DeviceConfig profile;
        bool found = false;
        if (n == 0) {
            profile = currentConfig;
            found = true;
        } else if (n >= 1 && n <= 4) {
            const int held[4] = {device.mr1, device.mr2, device.mr3, device.mr4};
            found = findConfig(held[n - 1], profile);
        }
        if (found) {
            initWalkSlot = n == 0 ? 0 : n;
            // Built before the start, because device_isCheckSuccess leaves the image alone during
            // a walk.
            buildDataImage(profile);
            onboardWriteRunning = true;
            sendStart(1);
            break;
        }
        // Slot 4 is empty too, so no acknowledgement will follow to end the walk; the flags, the
        // done mark and the queue are all settled here.
        if (n >= 4 || n < 0) {
            clearDeviceData(4);
            initWalkSlot = 0;
            onboardWriteRunning = false;
            markOnboardInitDone();
            finishWrite();
            if (curMrIndex > 3)
                curMrIndex = 0;
            runPendingWrite();
            return;
        }
        onboardWriteRunning = true;
        clearDeviceData(n);
        curMrIndex = ++n;
    }
    // After slot 4 the cursor returns to 0, the value used for MR1.
    if (curMrIndex > 3)
        curMrIndex = 0;
}
