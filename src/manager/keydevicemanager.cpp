#include "manager/keydevicemanager.h"

#include "core/quorbroadcast.h"
#include "manager/keytables.h"
#include "thread/datathread.h"
#include "thread/readthread2.h"

#include <QCoreApplication>
#include <QDebug>

int KeyDeviceManager::readerTimeoutMs = ReadThread2::DefaultReadTimeoutMs;

KeyDeviceManager::KeyDeviceManager(int deviceType, QObject *parent)
    : DeviceManager(deviceType, parent)
    , layoutKeyTable(keyTable)
    , macroBuffer(KeyTables::OnboardMacroBytes, '\0')
    , m_keyboard(deviceType == DeviceType::Keyboard)
{
    readThread = new ReadThread2;
    readThread->setReadTimeout(readerTimeoutMs);
    readThread->start(QThread::InheritPriority);
    connect(readThread, &ReadThread2::onDataIn, this, &KeyDeviceManager::onDeviceReadData);
    // Never deleted inside a read: only once its loop has returned.
    connect(readThread, &QThread::finished, readThread, &QObject::deleteLater);
}

KeyDeviceManager::~KeyDeviceManager()
{
    stopReader();
}

void KeyDeviceManager::syncResources(const Device &device)
{
    DeviceManager::syncResources(device);
    initDeviceDriver(device);
}

void KeyDeviceManager::initDeviceDriver(const Device &device)
{
    qDebug().noquote() << "initDeviceDriver" << device.name;
    syncResource(ResourceSync::driver(device.name, false));
}

void KeyDeviceManager::connectWorker(DataThread *worker)
{
    connect(worker, &Thread::deviceWriteCheck, this, &KeyDeviceManager::device_isCheckSuccess);
    connect(worker, &Thread::deviceRibbonState, this, &KeyDeviceManager::device_isRibbonSuccess);
    connect(worker, &Thread::deviceWriteData, this, &KeyDeviceManager::device_writeDataPage);
    connect(worker, &Thread::deviceWriteDataState, this, &KeyDeviceManager::device_isWriteSuccess);
    connect(worker, &Thread::deviceWriteMacro, this, &KeyDeviceManager::device_writeMacroPage);
    connect(worker, &Thread::deviceWriteMacroState, this, &KeyDeviceManager::device_isMacroSuccess);
    connect(worker, &Thread::keyStateChanged, this, &KeyDeviceManager::onDeviceKeyStateChanged);
    connect(worker, &Thread::onDataIn, this, &KeyDeviceManager::onDeviceReadData);
}

void KeyDeviceManager::workerStarted()
{
    if (readThread)
        readThread->setPath(device.name);
}

void KeyDeviceManager::stopReader()
{
    if (!readThread)
        return;
    disconnect(readThread, &ReadThread2::onDataIn, this, &KeyDeviceManager::onDeviceReadData);
    // Does not wait: the reader ends, and deletes itself, when its read returns.
    readThread->stop();
    if (readThread->isFinished())
        readThread->deleteLater();
    // Where no turn of the event loop comes after its end (the program
    // quits), the application frees it as it goes.
    readThread->setParent(QCoreApplication::instance());
    readThread.clear();
}

void KeyDeviceManager::applyAll()
{
    layoutKeyTable = keyTableForVariant(device.layoutVariant);
    // A device without a profile is written nothing until its page makes its
    // first one, which may be never: no first write to wait for, so status
    // polls and the editor's frames are not held back for it.
    if (device.configs.isEmpty())
        initialWritePending = false;
}

void KeyDeviceManager::switchConfigById(int number)
{
    for (int position = 0; position < device.configs.size(); ++position) {
        if (device.configs.at(position).index != number)
            continue;
        device.index = number;
        if (!saveConfigServing())
            return;
        const WaitGuard guard(this);
        switchConfig(position);
        if (guard.stillServes())
            emit configSwitched(position);
        return;
    }
}

void KeyDeviceManager::onDeviceKeyStateChanged(const QString &devName, int index, int state)
{
    if (QuorBroadcast *bus = QuorBroadcast::instance())
        bus->broadcast(CUSTOM_EVENT_LUMERA_KEYPRESS, QVariantList{devName, index, state});
}
