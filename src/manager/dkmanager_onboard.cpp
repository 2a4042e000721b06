// The keyboard's acknowledged on-board write: the slot images of the model
// that keeps several profiles (one slot mask, then 21 pages per image), or
// the two key tables of the single on-board profile of the other models;
// then the macros the data binds.

#include "manager/dkmanager.h"

#include "core/global.h"
#include "manager/onboardimage.h"

#include <QDebug>

namespace {

// One image is the main table followed by the Fn table, 512 bytes each, as buildKeyTables joins
// them.
constexpr int SlotImageBytes = 1024;

} // namespace

int DKManager::initMrBit()
{
    int mask = 0;
    for (auto it = mrMap.constBegin(); it != mrMap.constEnd(); ++it) {
        // One bit per slot waiting in mrMap: keys 0 and 2 give 1 + 4 = 5. Keys outside 0 to 7 are
        // left out, so the mask fits in one byte.
        if (it.key() >= 0 && it.key() < 8)
            mask |= 1 << it.key();
    }
    qDebug().noquote() << "--------------------initMrBit:" << mask;
    return mask;
}

void DKManager::startSlotWrite()
{
    // Without a waiting slot no write begins. Otherwise this report opens the exchange, and the
    // pages follow from device_isCheckSuccess once the keyboard has answered.
    if (mrMap.isEmpty())
        return;
    sendWriteReport(writeHead({0x80, initMrBit(), 0xFF}), QByteArray(), true, WriteStep::Check);
}

void DKManager::writeAllSlots()
{
    // deferWrite receives the same call as a closure, and when it returns true this call ends
    // without touching any slot. writeCurrentSlot and startOnboardWriteOf use it in the same way.
    if (!keysInSlots() || deferWrite([this] { writeAllSlots(); }))
        return;
    writeHeldSlots();
}

void DKManager::writeCurrentSlot(int number)
{
    if (!keysInSlots() || deferWrite([this, number] { writeCurrentSlot(number); }))
        return;
    // An unknown number falls back to the first profile without changing device.index. With no
    // profiles at all, nothing is written.
    if (findConfig(number, currentConfig))
        device.index = number;
    else if (!device.configs.isEmpty())
        currentConfig = device.configs.first();
    else
        return;
    // The profile goes into slot 0, under its own number even after the fallback.
    fillSlot(0, currentConfig.index);
    startSlotWrite();
}

void DKManager::setMrConfig(int mr, int number)
{
    // MR numbers count from 1, so MR 3 is fields[2]. A number outside 1 to 4 changes no field.
    int *fields[4] = {&device.mr1, &device.mr2, &device.mr3, &device.mr4};
    if (mr >= 1 && mr <= 4)
        *fields[mr - 1] = number;

    // Without slot images, any valid MR choice rewrites the single on-board profile. The choice is
    // saved whether or not a write was started.
    if (!keysInSlots()) {
        if (mr >= 1 && mr <= 4) {
            onboardWriteRunning = true;
            startOnboardWrite();
        }
        saveConfig();
        return;
    }

    writeOrClearSlot(mr, number);
    saveConfig();
}

void DKManager::startOnboardWrite()
{
    startOnboardWriteOf(0);
}

void DKManager::startOnboardWriteOf(int number)
{
    // The closure raises onboardWriteRunning again because the write it waits for lowers the flag
    // when it ends, before the pending one is run.
    if (deferWrite([this, number] {
            onboardWriteRunning = true;
            startOnboardWriteOf(number);
        }))
        return;
    // Set only after the deferral test, so a waiting call does not disturb the write in progress.
    // onboardConfig() is called again after the keyboard's answer, so the number has to persist
    // until then.
    onboardProfile = number;
    const DeviceConfig profile = onboardConfig();
    onboardMacros.clear();
    QList<int> numbers;
    for (const QMap<int, KeyAssignment> *set : {&profile.keySet, &profile.fnSet}) {
        for (const KeyAssignment &a : *set) {
            bool ok = false;
            const int number = a.value.trimmed().toInt(&ok);
            Macro macro;
            // Collects each bound macro once, in the order the keys are visited, with the main
            // layer before Fn. Values that are not numbers and macros that cannot be found are
            // left out.
            if (a.type != FeatureMacro || !ok || numbers.contains(number) || !findMacro(number, macro))
                continue;
            numbers.append(number);
            onboardMacros.append(macro);
        }
    }
    // Six macros are the limit, counted without repeats: ten keys bound to the same macro count as
    // one. A seventh distinct macro cancels the write before any report is sent.
    if (onboardMacros.size() > 6) {
        onboardWriteRunning = false;
        showInformation(QStringLiteral("bindMacroTip"), QMessageBox::Yes);
        return;
    }
    sendWriteReport(writeHead({0x80, 0x04, 0xFF}), QByteArray(), true, WriteStep::Check);
}

void DKManager::device_isCheckSuccess(bool isSuccess, int type)
{
    Q_UNUSED(type)
    if (writeStep != WriteStep::Check)
        return;
    if (!isSuccess) {
        // The write is closed before the message appears, and a waiting write starts from the
        // message's callback.
        finishWrite();
        onboardWriteRunning = false;
        showInformation(QStringLiteral("checkFail"), QMessageBox::Yes, [this] { runPendingWrite(); });
        return;
    }
    if (keysInSlots()) {
        // The waiting slots may have been emptied since the check was sent. The write then ends
        // here and the next one gets its turn.
        if (mrMap.isEmpty()) {
            finishWrite();
            runPendingWrite();
            return;
        }
        // Set before page 0 leaves, so that device_writeDataPage accepts nothing but a request for
        // page 1 next.
        awaitPageOne = true;
        loadFirstImage(SlotImageBytes);
        sendImagePage(0);
        return;
    }
    // The main table goes first. Both tables are built here once, and the keyboard then asks for
    // their pages one at a time.
    fnTablePhase = false;
    OnboardImage::keyboardTables(device.keys, layoutKeyTable, onboardConfig(), mediaUsages, onboardKeyTable,
                                 onboardFnTable);
    sendKeyTablePage(0);
}

void DKManager::device_writeDataPage(int page, int mr)
{
    Q_UNUSED(mr)
    if (writeStep != WriteStep::Data)
        return;
    if (!keysInSlots()) {
        sendKeyTablePage(page);
        return;
    }
    if (mrMap.isEmpty())
        return;
    if (awaitPageOne) {
        // Until page 1 went, a stray request is no proof page 0 arrived.
        if (page != 1)
            return;
        sendImagePage(1);
        awaitPageOne = false;
        return;
    }
    sendImagePage(page);
}

void DKManager::sendImagePage(int n)
{
    if (mrMap.isEmpty())
        return;
    // 1024 bytes in steps of 50 make 21 pages: pages 0 to 19 cover 1000 bytes and page 20 the last
    // 24. An empty result means there is no such page, and nothing is sent.
    const QByteArray page = OnboardImage::page(imageBuffer, n, 50);
    if (page.isEmpty())
        return;
    // The image being sent belongs to the first key in mrMap, which stays there until the keyboard
    // confirms the image.
    const int key = mrMap.firstKey();
    qDebug().noquote() << QStringLiteral("MR:%1 ,Page:%2").arg(key).arg(n);
    sendWriteReport(writeHead({0x81, 0x14, n, key, 0, 0}), page, false, WriteStep::Data);
}

void DKManager::sendKeyTablePage(int n)
{
    // A table has 16 pages of 32 bytes, numbered 0 to 15. A request for page 16 therefore moves
    // from the main table to page 0 of the Fn table. During the Fn table the same request fails
    // the range check below.
    if (n == 16 && !fnTablePhase) {
        fnTablePhase = true;
        n = 0;
    }
    if (n < 0 || n > 15)
        return;
    qDebug().noquote() << n;
    const QByteArray page = OnboardImage::page(fnTablePhase ? onboardFnTable : onboardKeyTable, n, 32);
    sendWriteReport(writeHead({0x81, 0x0F, n, 0, 0, 0}), page, true, WriteStep::Data);
}

void DKManager::device_isWriteSuccess(bool isSuccess)
{
    if (writeStep != WriteStep::Data)
        return;
    // Reset on failure as well as success, so that the next write begins with the main table.
    fnTablePhase = false;
    if (!isSuccess) {
        finishWrite();
        onboardWriteRunning = false;
        initialWritePending = false;
        showInformation(QStringLiteral("writeFail"), QMessageBox::Yes, [this] { runPendingWrite(); });
        return;
    }
    if (!keysInSlots()) {
        qDebug().noquote() << "----data写完了";
        // The key tables are stored, and the bound macros follow from the first one. With none
        // bound, sendNoMacros takes the place of the macro pages.
        macroCursor = 0;
        if (!onboardMacros.isEmpty())
            sendOnboardMacroPage(0);
        else
            sendNoMacros(true);
        return;
    }
    if (!mrMap.isEmpty())
        // By position: remove(firstKey()) looks the key up again in the node it freed.
        mrMap.erase(mrMap.begin());
    // Slots are written in ascending key order: once the confirmed one is removed, the next image
    // starts again at page 0. The macros wait until no slot is left.
    if (!mrMap.isEmpty()) {
        awaitPageOne = true;
        loadFirstImage(SlotImageBytes);
        sendImagePage(0);
        return;
    }
    startBoundMacros();
    initialWritePending = false;
}

void DKManager::device_writeMacroPage(int page)
{
    if (writeStep != WriteStep::Macro)
        return;
    if (!keysInSlots()) {
        // As with the key tables, page 16 means the current block is complete: the cursor moves on
        // and the next macro starts at page 0. Past the last macro, sendOnboardMacroPage sends
        // nothing.
        if (page == 16) {
            ++macroCursor;
            page = 0;
        }
        sendOnboardMacroPage(page);
        return;
    }
    sendSlotMacroPage(page);
}

void DKManager::sendOnboardMacroPage(int n)
{
    if (macroCursor < 0 || macroCursor >= onboardMacros.size() || n < 0 || n > 15)
        return;
    qDebug().noquote() << "macro page" << n;
    const Macro &macro = onboardMacros.at(macroCursor);
    // The block is built at page 0 and kept for pages 1 to 15, so each macro has to start with
    // page 0 or the pages would come from the previous one.
    if (n == 0)
        macroBuffer = KeyTables::onboardMacroBlock(macro, layoutKeyTable, true);
    // The macro's index travels as two bytes, low byte first: 300 becomes 0x2C and 0x01.
    sendWriteReport(writeHead({0x82, onboardMacros.size(), macro.index & 0xFF, (macro.index >> 8) & 0xFF, n, 0}),
                    OnboardImage::page(macroBuffer, n, 32), true, WriteStep::Macro);
}

void DKManager::device_isMacroSuccess(bool isSuccess)
{
    if (writeStep != WriteStep::Macro)
        return;
    // All write state is cleared before a waiting write can start, whether that happens
    // immediately or from the failure message's callback.
    finishWrite();
    initialWritePending = false;
    onboardWriteRunning = false;
    if (isSuccess) {
        qDebug().noquote() << "----macro写完了";
        macroCursor = 0;
        runPendingWrite();
    } else {
        showInformation(QStringLiteral("writeFail"), QMessageBox::Yes, [this] { runPendingWrite(); });
    }
}
