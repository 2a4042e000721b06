// Key assignment as the keyboard and mouse pages save it: stored, saved, then
// sent as slot images or as key-table reports, whichever the model takes.

#include "manager/keydevicemanager.h"

#include "core/global.h"

#include <algorithm>
#include <iterator>

#include <QDebug>

void KeyDeviceManager::setKeyAssignment(int layer, KeyAssignment assignment, bool fnShown, QList<int> &fnKeys)
{
    if (layer == 0)
        currentConfig.keySet.insert(assignment.keyIndex, assignment);
    else if (layer == 1)
        currentConfig.fnSet.insert(assignment.keyIndex, assignment);
    if (!saveConfigServing())
        return;
    logAssignment(assignment, fnShown);

    if (keysInSlots()) {
        keysToSlots(fnKeys);
        return;
    }

    if (assignment.type == FeatureMacro) {
        collectBoundMacros();
        // One below sendMacros' own limit: the binding stays saved but unsent.
        if (boundMacroNumbers.size() >= macroLimit()) {
            showInformation(QStringLiteral("bindMacroTip"));
            return;
        }
        sendMacros();
    }
    keysToReports(fnShown, fnKeys);
}

void KeyDeviceManager::resetKeyAssignment(int layer, bool fnShown, QList<int> &fnKeys)
{
    if (layer == 0)
        currentConfig.keySet.remove(selectedKey.index);
    else if (layer == 1)
        currentConfig.fnSet.remove(selectedKey.index);
    if (!saveConfigServing())
        return;
    if (keyboardFamily())
        qDebug().noquote() << QStringLiteral("改建类型：default");
    sendAssignments(fnShown, fnKeys);
}

void KeyDeviceManager::sendAssignments(bool fnShown, QList<int> &fnKeys)
{
    if (keysInSlots()) {
        keysToSlots(fnKeys);
        return;
    }
    keysToReports(fnShown, fnKeys);
}

QList<MacroBindings::Use> KeyDeviceManager::macroUses(int number, const MacroBindings::KeyNamer &namer) const
{
    // The working profile is the live one; the list holds it as last saved.
    Device live = device;
    for (DeviceConfig &config : live.configs) {
        if (config.index == currentConfig.index)
            config = currentConfig;
    }
    const MacroBindings::KeyNamer layout = MacroBindings::tableNamer(layoutKeyTable);
    return MacroBindings::uses(live, number, [&namer, &layout](int vkCode) {
        const QString shown = namer ? namer(vkCode) : QString();
        return shown.isEmpty() ? layout(vkCode) : shown;
    });
}

bool KeyDeviceManager::releaseMacro(int number)
{
    const bool working = MacroBindings::release(currentConfig, number);
    QList<int> heldElsewhere;
    bool other = false;
    const int held[4] = {device.mr1, device.mr2, device.mr3, device.mr4};
    for (DeviceConfig &config : device.configs) {
        if (config.index == currentConfig.index || !MacroBindings::release(config, number))
            continue;
        other = true;
        if (std::find(std::begin(held), std::end(held), config.index) != std::end(held))
            heldElsewhere.append(config.index);
    }
    if (!working && !other)
        return false;
    if (!saveConfigServing())
        return true;
    qDebug().noquote() << "macro" << number << "released from the keys of" << device.name;
    // A profile that only an on-board slot carries goes with the slots'
    // write; the working profile as after the page's "default".
    if (keysInSlots() && !heldElsewhere.isEmpty()) {
        writeAllSlots();
        return true;
    }
    if (working) {
        QList<int> fnKeys;
        sendAssignments(false, fnKeys);
    }
    for (int profile : qAsConst(heldElsewhere))
        rewriteHeldProfile(profile);
    return true;
}

void KeyDeviceManager::keysToSlots(QList<int> &fnKeys)
{
    collectFnKeys(currentConfig, fnKeys);
    // Built when the running write is over, from the profile as it is then.
    if (deferWrite([this] {
            QList<int> unused;
            keysToSlots(unused);
        }))
        return;
    addProfileMacros(currentConfig);
    QByteArray image;
    buildKeyTables(currentConfig, image);
    mrMap.clear();
    // The working copy, and every slot that holds this profile.
    mrMap.insert(0, image);
    const int held[4] = {device.mr1, device.mr2, device.mr3, device.mr4};
    for (int n = 1; n <= 4; ++n) {
        if (held[n - 1] == currentConfig.index)
            mrMap.insert(n, image);
    }
    startSlotWrite();
}

void KeyDeviceManager::keysToReports(bool fnShown, QList<int> &fnKeys)
{
    if (device.hasFn && fnShown)
        collectFnKeys(currentConfig, fnKeys);
    sendKeyTables(currentConfig);
    writeOnboardCopy();
}

void KeyDeviceManager::getFnKeys(QList<int> &keys)
{
    collectFnKeys(currentConfig, keys);
}

void KeyDeviceManager::collectFnKeys(DeviceConfig config, QList<int> &keys)
{
    for (const KeyAssignment &a : qAsConst(config.keySet)) {
        if (a.type == FeatureFn)
            keys.append(a.keyIndex);
    }
}

void KeyDeviceManager::addProfileMacros(DeviceConfig config)
{
    for (const QMap<int, KeyAssignment> *set : {&config.keySet, &config.fnSet}) {
        for (const KeyAssignment &a : *set) {
            bool ok = false;
            const int number = a.value.trimmed().toInt(&ok);
            if (a.type == FeatureMacro && ok && !boundMacroNumbers.contains(number))
                boundMacroNumbers.append(number);
        }
    }
    qDebug().noquote() << "macro size:" << boundMacroNumbers.size();
}

void KeyDeviceManager::showInformation(const QString &languageKey, QMessageBox::StandardButton button,
                                       std::function<void()> then)
{
    // Nothing to tell about a device that left.
    if (isReleased())
        return;
    // The box belongs to the page the manager serves, so that it goes with
    // the page's window instead of outliving the program unanswered.
    QWidget *owner = nullptr;
    for (QObject *o = parent(); o && !owner; o = o->parent())
        owner = qobject_cast<QWidget *>(o);
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Title"), languageText(languageKey), button,
                                owner);
    box->setDefaultButton(button);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (then) {
        // Dropped with the manager; asked once more, as the device may have
        // left while the box was open.
        const WaitGuard guard(this);
        connect(box, &QDialog::finished, this, [guard, then] {
            if (guard.stillServes())
                then();
        });
    }
    box->open();
}
