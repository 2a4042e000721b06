/*
 * Runs one settle, write and read exchange with the bootloader on its own thread and reports the
 * outcome by at most one signal.
 */
#include "thread/deletedatathread.h"

#include <QDebug>

DeleteDataThread::DeleteDataThread(hid_device *handle, int firmwareKind, QObject *parent)
    : QThread(parent)
    , m_firmwareKind(firmwareKind)
{
    m_step.handle = handle;
}

void DeleteDataThread::setWaits(int stepSleepMs, int replyTimeoutMs)
{
    m_step.stepSleepMs = stepSleepMs;
    m_step.replyTimeoutMs = replyTimeoutMs;
}

void DeleteDataThread::run()
{
    if (!m_step.settle())
        return;
    const int written = m_step.write(BootProtocol::eraseReport(m_firmwareKind));
    qDebug() << "DeleteDataThread" << written;
    if (written < 0) {
        emit deviceAbnormal();
        return;
    }
    BootProtocol::Report reply;
    // A read of zero or less short-circuits, so the reply bytes are examined only when something
    // arrived.
    if (m_step.read(reply) <= 0 || !BootProtocol::isEraseSuccess(reply.data())) {
        // A requested stop is not a failed erase, so the thread ends without a signal.
        if (BootStep::stopRequested())
            return;
        emit deleteError();
        qDebug() << "DeleteDataThread" << "Delete data Fail!";
        return;
    }
    emit deleteSuccess();
}
