#pragma once
// What the device pages do alike with their managers: take the devices of
// their kind over, let one go or all of them, find them by name or product id,
// turn the bus's and the broadcast's data into what the managers take, and
// tell the user of a failed save.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "core/chromaeffect.h"
#include "core/device.h"
#include "core/global.h"
#include "core/macrobindings.h"
#include "thread/datathread.h"

namespace PageManagers {

// The warning box with the language text of `key`, without a nested loop:
// the page may be inside a device operation.
void showWarning(QWidget *page, const QString &key);
// The warning of a failed save.
void showSaveFailure(QWidget *page);

// A new manager (child of `page`) joins both lists and takes the device
// over; `connectSignals` wires it to the page first, and its uploads go out
// as the page's. It is listed before it
// sets up, so a departure meanwhile (its sync and first writes run the event
// loop) finds and releases it. Null when it went while it set up; else the
// page's entry holds the loaded record.
template<class Page, class Manager, class Connect>
Manager *adopt(Page *page, Device &device, QList<Manager *> &managers, QList<Device> &devices,
               Connect connectSignals)
{
    auto *manager = new Manager(page);
    connectSignals(manager);
    QObject::connect(manager, &Manager::uploadRequested, page, &Page::uploadRequested);
    QObject::connect(manager, &Manager::saveFailed, page, [page] { showSaveFailure(page); });
    managers.append(manager);
    devices.append(device);
    const typename Manager::WaitGuard guard(manager, device.name);
    manager->setDevice(device);
    if (!guard.stillServes() || !managers.contains(manager))
        return nullptr;
    const int at = devices.indexOf(device);
    if (at >= 0)
        devices[at] = device;
    return manager;
}

// Runs `operation` with the page's current manager (its first profile, a
// switch, a slot): it may wait for the device or the web service. True when
// that manager still serves its device and is still the page's current one
// afterwards; else the page stops, as it shows what became current meanwhile.
template<class Manager, class Operation>
bool stillCurrentAfter(Manager *&current, Operation operation)
{
    Manager *const manager = current;
    const typename Manager::WaitGuard guard(manager);
    operation(manager);
    return guard.stillServes() && current == manager;
}

// One manager per opened device of `kind`, one for each product id; each
// loaded record is written back into `devices`. `add` is the page's adopt.
template<class Manager, class Add>
void takeDevices(const QList<Manager *> &managers, QList<Device> &devices, int kind, Add add)
{
    for (int i = 0; i < devices.size(); ++i) {
        Device d = devices.at(i);
        const bool held = std::any_of(managers.cbegin(), managers.cend(),
                                      [&](const Manager *m) { return m->servedPid() == d.pid; });
        if (held || d.type != kind || !d.opened)
            continue;
        if (!add(d))
            continue;
        // Written back unless the list changed while the manager set up.
        if (i < devices.size() && devices.at(i).pid == d.pid)
            devices[i] = d;
    }
}

// The page's managers all let go through its `release` and its list of
// devices emptied, then takeDevices over the window's `devices`.
template<class Manager, class Release, class Add>
void retakeDevices(QList<Manager *> &managers, QList<Device> &pageDevices, QList<Device> &devices, int kind,
                   Release release, Add add)
{
    const QList<Manager *> old = std::exchange(managers, {});
    pageDevices.clear();
    for (Manager *manager : old)
        release(manager);
    takeDevices(managers, devices, kind, add);
}

// The manager of a device that left, taken out of `managers`, and its entry
// out of `devices`; null when no manager had that product id.
template<class Manager>
Manager *takeLeaving(QList<Manager *> &managers, QList<Device> &devices, const Device &device)
{
    // By the device it was handed: one still setting up has no record yet.
    const auto found = std::find_if(managers.cbegin(), managers.cend(),
                                    [&](const Manager *m) { return m->servedPid() == device.pid; });
    if (found == managers.cend())
        return nullptr;
    Manager *manager = *found;
    managers.removeOne(manager);
    const int at = devices.indexOf(device);
    if (at >= 0)
        devices.removeAt(at);
    return manager;
}

// A saved record replaces the page's entry of the same product or name.
inline void replaceEntry(QList<Device> &devices, const Device &device)
{
    const int at = devices.indexOf(device);
    if (at >= 0)
        devices[at] = device;
}

// Signals to the page cut, the device let go, the manager deleted later (a
// second deletion request is harmless).
template<class Manager>
void release(QObject *page, Manager *manager)
{
    QObject::disconnect(manager, nullptr, page, nullptr);
    manager->releaseDevice();
    manager->deleteLater();
}

// Every manager let go through the page's `release`, with none current
// meanwhile and the list empty after.
template<class Manager, class Release>
void releaseAll(QList<Manager *> &managers, Manager *&current, Release release)
{
    const QList<Manager *> all = std::exchange(managers, {});
    current = nullptr;
    for (Manager *manager : all)
        release(manager);
}

template<class Manager, class F>
void forName(const QList<Manager *> &managers, const QString &name, F f)
{
    for (Manager *manager : managers)
        if (manager && manager->device.name == name)
            f(manager);
}

template<class Manager, class F>
void forPid(const QList<Manager *> &managers, const QString &pid, F f)
{
    for (Manager *manager : managers)
        if (manager && manager->device.pid == pid)
            f(manager);
}

template<class Manager, class F>
void forAll(const QList<Manager *> &managers, F f)
{
    for (Manager *manager : managers)
        if (manager)
            f(manager);
}

// The first manager whose device carries that name; null when none does.
template<class Manager>
Manager *byName(const QList<Manager *> &managers, const QString &name)
{
    for (Manager *manager : managers)
        if (manager && manager->device.name == name)
            return manager;
    return nullptr;
}

// The keys and buttons bound to a macro on the page's devices, one line per
// device and profile for the user, named by the page's `namer`.
template<class Manager>
QStringList macroUsers(const QList<Manager *> &managers, int number, const MacroBindings::KeyNamer &namer = {})
{
    QStringList lines;
    for (const Manager *manager : managers) {
        if (!manager)
            continue;
        const Device &d = manager->device;
        lines += MacroBindings::describe(d.title.isEmpty() ? d.name : d.title, manager->macroUses(number, namer));
    }
    return lines;
}

// Those keys and buttons get their own function back on every device of the
// page. True when the page's current device was one of them, so that the page
// shows its keys again.
template<class Manager>
bool releaseMacro(const QList<Manager *> &managers, const Manager *current, int number)
{
    bool currentChanged = false;
    // A device may leave while its file is written.
    QList<QPointer<Manager>> all;
    for (Manager *manager : managers)
        all.append(manager);
    for (const QPointer<Manager> &manager : all) {
        if (manager && manager->releaseMacro(number) && manager == current)
            currentChanged = true;
    }
    return currentChanged;
}

// The four broadcast colours as stops at 0, 1/3, 2/3 and 1.
QList<RibbonItem> chromaStops(const ChromaEffect &effect);

// A bus report as a whole report: a short one is padded with zeros, a long
// one cut, so the managers never read past its end.
QByteArray wholeReport(const QByteArray &bytes);

} // namespace PageManagers
