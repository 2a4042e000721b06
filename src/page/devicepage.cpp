/*
 * Turns window calls and bus events into calls on the device managers held in m_managers, the list
 * that nearly every method here walks. Records enter through setDeviceList or updateDevice;
 * addManager builds, wires and sets up a manager before listing it, and releaseManager unhooks and
 * drops one already taken off the list. Requests that carry a name or pid go to the managers that
 * match, while lighting frames and refreshes go to the whole list. Managers must exist before
 * setCurrentDevice can find one and load or create its profile.
 */
#include "page/devicepage.h"

#include "core/global.h"
#include "core/quorbroadcast.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "thread/datathread.h"
#include "widget/popup/mmessagebox.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <utility>

#include <cstring>

StandInDevicePage::StandInDevicePage(int deviceType, QWidget *parent)
    : QWidget(parent)
    , m_type(deviceType)
{
    // Without a bus the page still works through direct calls; it just gets no boot requests or
    // lighting reports.
    if (QuorBroadcast *bus = QuorBroadcast::instance()) {
        bus->subscribe(CUSTOM_EVENT_OPEN_BOOT, this, &StandInDevicePage::onOpenBoot);
        // A type that is neither keyboard nor mouse counts as a headset, the same fallback
        // createManager uses.
        const int reports = deviceType == DeviceType::Keyboard ? CUSTOM_EVENT_LUMERA_KEYBOARD
                          : deviceType == DeviceType::Mouse    ? CUSTOM_EVENT_LUMERA_MOUSE
                                                         : CUSTOM_EVENT_LUMERA_HANDSET;
        bus->subscribe(reports, this, &StandInDevicePage::onLumeraReport);
    }
}

StandInDevicePage::~StandInDevicePage()
{
    // The managers are only released here, not deleted: createManager gave them this page as
    // parent.
    for (DeviceManager *manager : qAsConst(m_managers))
        manager->releaseDevice();
}

QList<Device> StandInDevicePage::deviceList() const
{
    // Copies of the managers' own records, in list order; changing them does not touch the
    // managers.
    QList<Device> devices;
    for (const DeviceManager *manager : m_managers)
        devices.append(manager->device);
    return devices;
}

void StandInDevicePage::setDeviceList(QList<Device> &devices)
{
    qDebug().noquote() << metaObject()->className() << "setDeviceList" << devices.size();
    // The member list is emptied before the first release, so code that runs during a release and
    // walks m_managers meets no manager on its way out.
    const QList<DeviceManager *> old = std::exchange(m_managers, {});
    for (DeviceManager *manager : old)
        releaseManager(manager);

    // Indexed, with the size read again on each pass, because the caller's list can change while a
    // manager sets up its device.
    for (int i = 0; i < devices.size(); ++i) {
        if (!devices.at(i).opened || devices.at(i).type != m_type)
            continue;
        // A copy, since a reference into the list could dangle if the list changed during set-up.
        Device device = devices.at(i);
        if (!addManager(device))
            continue;
        // Stored back unless the list changed while the manager set up.
        if (i < devices.size() && devices.at(i).pid == device.pid && devices.at(i).opened)
            devices[i] = device;
    }
    // Sent once after the whole rebuild, also when the count is 0.
    emit device_count_changed(m_managers.size());
}

void StandInDevicePage::updateDevice(Device &device)
{
    qDebug().noquote() << metaObject()->className() << "updateDevice" << device.name << device.opened;
    // Matched by Device's own equality, not by name as in the relays below.
    const auto held = std::find_if(m_managers.begin(), m_managers.end(),
                                   [&](const DeviceManager *m) { return m->device == device; });
    // Reduced to a plain pointer first, because removeOne invalidates the iterator.
    DeviceManager *old = held == m_managers.end() ? nullptr : *held;
    if (old) {
        // Gone, or back before its removal was noticed: its manager goes either way.
        m_managers.removeOne(old);
        releaseManager(old);
    } else if (!device.opened) {
        // A closed device that had no manager changes nothing, so no count is signalled.
        return;
    }
    // A device that was held and is open again gets a fresh manager. The type is not checked here,
    // so callers pass only devices of the page's kind.
    if (device.opened)
        addManager(device);
    // Follows a replug too, where one manager replaces another and the count stays the same.
    emit device_count_changed(m_managers.size());
}

DeviceManager *StandInDevicePage::createManager()
{
    switch (m_type) {
    case DeviceType::Keyboard: return new DKManager(this);
    case DeviceType::Mouse: return new DMManager(this);
    default: return new DHManager(this);
    }
}

bool StandInDevicePage::addManager(Device &device)
{
    // Wired before setDevice, so signals sent during set-up already reach the page.
    DeviceManager *manager = createManager();
    connect(manager, &DeviceManager::deviceChanged, this, &StandInDevicePage::deviceChanged);
    connect(manager, &DeviceManager::configSwitched, this, &StandInDevicePage::configSwitched);
    connect(manager, &DeviceManager::soundLinkage, this, &StandInDevicePage::soundLinkage);
    connect(manager, &DeviceManager::saveFailed, this, &StandInDevicePage::showSaveFailure);
    // The casts add the signals that only some kinds have; a failed cast gives null and skips the
    // connection.
    if (auto *keys = qobject_cast<KeyDeviceManager *>(manager))
        connect(keys, &KeyDeviceManager::macroChanged, this, &StandInDevicePage::macroChanged);
    if (auto *keyboard = qobject_cast<DKManager *>(manager))
        connect(keyboard, &DKManager::batteryState, this, &StandInDevicePage::batteryState);
    if (auto *mouse = qobject_cast<DMManager *>(manager))
        connect(mouse, &DMManager::dpiChanged, this, &StandInDevicePage::dpiChanged);

    // Set-up can end with the manager destroyed. The guard then turns null, and since the manager
    // is listed only afterwards, m_managers never receives the dead pointer. Until then the relays
    // do not see it either.
    QPointer<DeviceManager> guard(manager);
    manager->setDevice(device);
    if (!guard)
        return false;
    m_managers.append(manager);
    return true;
}

void StandInDevicePage::releaseManager(DeviceManager *manager)
{
    // Cut off first, so nothing the release emits comes back to the page. Deletion is deferred
    // because the manager may still be running further up the call stack.
    disconnect(manager, nullptr, this, nullptr);
    manager->releaseDevice();
    manager->deleteLater();
}

void StandInDevicePage::onOpenBoot(const QVariant &pid)
{
    // Case is ignored, so "1a2b" matches "1A2B"; two devices with the same pid both get the
    // request.
    for (DeviceManager *manager : qAsConst(m_managers)) {
        if (manager->device.pid.compare(pid.toString(), Qt::CaseInsensitive) == 0)
            manager->openBoot();
    }
}

void StandInDevicePage::onLumeraReport(const QVariantList &data)
{
    // Items are device name, report bytes, send type and delay flag. value() gives an empty
    // default for a missing item, so a list without report bytes fails the size check.
    const QString name = data.value(0).toString();
    const QByteArray report = data.value(1).toByteArray();
    // Only whole reports reach a device.
    if (report.size() != ReportBytes)
        return;
    // Points into `report`, so it is valid only until this function returns.
    const auto *bytes = reinterpret_cast<const unsigned char *>(report.constData());
    for (DeviceManager *manager : qAsConst(m_managers)) {
        if (manager->device.name == name)
            manager->sendLumeraReport(bytes, data.value(2).toInt(), data.value(3).toBool());
    }
}

void StandInDevicePage::setCurrentDevice(const QString &name)
{
    note(QStringLiteral("setCurrentDevice ") + name);
    // Kept even when no manager has the name; setCurrentTab asks only that it is not empty.
    m_currentDevice = name;
    const auto found = std::find_if(m_managers.cbegin(), m_managers.cend(),
                                    [&](const DeviceManager *m) { return m->device.name == name; });
    if (found == m_managers.cend())
        return;
    DeviceManager *manager = *found;
    // True means an existing profile was taken and nothing needs creating.
    if (manager->takeCurrentProfile())
        return;

    // A device without profiles gets its first one, put on the device and saved.
    QList<RibbonItem> gradient;   // mice start without one
    if (m_type == DeviceType::Keyboard)
        gradient = defRibbonKeyboard.value(0).value(1);
    else if (m_type == DeviceType::Handset)
        gradient = defRibbonList.value(0).value(1);
    int number = 1;
    // The number is passed in to be adjusted, and its result goes to both the new profile and
    // device.index, so the two agree.
    manager->nextConfigIndex(number);
    manager->device.configs.append(manager->newProfile(number, gradient));
    manager->device.index = number;
    // Succeeds only after the append and the index above; applyAllAndSave then works on the
    // profile taken here.
    manager->takeCurrentProfile();
    manager->applyAllAndSave();
}

void StandInDevicePage::showSaveFailure()
{
    // Frees itself on closing, so no pointer to it is kept.
    auto *box = new MMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(languageText(QStringLiteral("warning")), languageText(QStringLiteral("saveFail")));
    // Not modal in a nested loop: the save that failed may be inside a device operation.
    box->open();
}

void StandInDevicePage::setCurrentTab(const QString &tab)
{
    note(QStringLiteral("setCurrentTab ") + tab);
    // Without a current device the call is noted but the tab stays as it was.
    if (!m_currentDevice.isEmpty())
        m_currentTab = tab;
}

void StandInDevicePage::restoreLighting()
{
    qDebug().noquote() << metaObject()->className() << "restoreLighting";
    for (DeviceManager *manager : qAsConst(m_managers))
        manager->restoreLighting();
}

void StandInDevicePage::updateMacros()
{
    note(QStringLiteral("updateMacros"));
    for (DeviceManager *manager : qAsConst(m_managers)) {
        if (auto *keys = qobject_cast<KeyDeviceManager *>(manager))
            keys->updateMacros();
    }
}

void StandInDevicePage::onMacroChanged(QList<int> edList)
{
    QStringList numbers;
    for (int number : qAsConst(edList))
        numbers << QString::number(number);
    note(QStringLiteral("onMacroChanged ") + numbers.join(QLatin1Char(',')));
    for (DeviceManager *manager : qAsConst(m_managers)) {
        if (auto *keys = qobject_cast<KeyDeviceManager *>(manager))
            keys->onMacroChanged(edList);
    }
}

void StandInDevicePage::setLumeraPower(const QString &devName, bool power)
{
    note(QStringLiteral("setLumeraPower %1 %2").arg(devName).arg(power));
    for (DeviceManager *manager : qAsConst(m_managers)) {
        // Names need not be unique: each manager with this name is switched.
        if (manager->device.name == devName)
            manager->setLumeraPower(power);
    }
}

void StandInDevicePage::setDevicePoint(const QString &devName, int x, int y)
{
    note(QStringLiteral("setDevicePoint %1 %2 %3").arg(devName).arg(x).arg(y));
    for (DeviceManager *manager : qAsConst(m_managers)) {
        // Changes the manager's record only, which deviceList() then reports; nothing is sent or
        // saved here.
        if (manager->device.name == devName)
            manager->device.point = QPoint(x, y);
    }
}

void StandInDevicePage::setChromaColors(const void *data)
{
    // The caller must supply at least 20 readable bytes: the last colour starts at offset 16 and
    // takes four.
    const auto *bytes = static_cast<const unsigned char *>(data);
    QStringList colours;
    QList<RibbonItem> stops;
    for (int offset = 4; offset <= 16; offset += 4) {
        quint32 bgr = 0;   // 0x00BBGGRR
        // Copied rather than read through a cast pointer, as the data may not be aligned for a
        // 32-bit read.
        std::memcpy(&bgr, bytes + offset, sizeof bgr);
        // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255, noted as "0080ff".
        const QColor colour(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
        colours << QStringLiteral("%1%2%3")
                       .arg(colour.red(), 2, 16, QLatin1Char('0'))
                       .arg(colour.green(), 2, 16, QLatin1Char('0'))
                       .arg(colour.blue(), 2, 16, QLatin1Char('0'));
        // Offset 12 gives (12 - 4) / 4 = 2, and 2 / 3.0f puts the stop at about 0.667.
        stops.append({colour, (offset - 4) / 4 / 3.0f});
    }
    note(QStringLiteral("setChromaColors ") + colours.join(QLatin1Char(' ')));
    for (DeviceManager *manager : qAsConst(m_managers))
        manager->sendChromaFrame(stops);
}

void StandInDevicePage::setSpectrum(QVector<SpectrumBar> bars)
{
    note(QStringLiteral("setSpectrum %1").arg(bars.size()));
    for (DeviceManager *manager : qAsConst(m_managers)) {
        if (auto *keyboard = qobject_cast<DKManager *>(manager))
            keyboard->sendSpectrumFrame(bars);
    }
}

void StandInDevicePage::setVolume(float level)
{
    note(QStringLiteral("setVolume %1").arg(double(level)));
    for (DeviceManager *manager : qAsConst(m_managers))
        manager->sendLevelFrame(level);
}
