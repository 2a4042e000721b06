#pragma once
// What the keyboard and headset pages do alike with their managers: release
// one, find them by name or product id, turn the bus's and the broadcast's
// data into what the managers take, and tell the user of a failed save.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "core/chromaeffect.h"
#include "core/global.h"
#include "thread/datathread.h"

class QWidget;

namespace PageManagers {

// Signals to the page cut, the device let go, the manager deleted later (a
// second deletion request is harmless).
template<class Manager>
void release(QObject *page, Manager *manager)
{
    QObject::disconnect(manager, nullptr, page, nullptr);
    manager->releaseDevice();
    manager->deleteLater();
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

// The four broadcast colours as stops at 0, 1/3, 2/3 and 1.
QList<RibbonItem> chromaStops(const ChromaEffect &effect);

// A bus report as a whole report: a short one is padded with zeros, a long
// one cut, so the managers never read past its end.
QByteArray wholeReport(const QByteArray &bytes);

// Tells the user once, without a nested loop: the failed save may sit inside
// a device operation.
void showSaveFailure(QWidget *page);

} // namespace PageManagers
