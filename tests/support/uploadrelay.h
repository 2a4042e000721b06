#pragma once
// A web client that takes a manager's uploads, wired as the main window
// wires its pages' managers.

#include <QObject>

#include "account/httpmanager.h"
#include "manager/devicemanager.h"

namespace QuorTest {

struct UploadRelay
{
    HttpManager client;

    void wire(DeviceManager *manager)
    {
        QObject::connect(manager, &DeviceManager::uploadRequested, &client,
                         [this](const QString &name, const QString &path) { client.uploadUserConf(name, path); });
    }
};

} // namespace QuorTest
