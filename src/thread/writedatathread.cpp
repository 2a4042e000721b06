/*
 * Sends a firmware image page by page and checks the reply to each page before the next goes out.
 * m_step carries the handle and the waits and does the reading and writing; writePages pads the
 * image, walks its sectors and pages, and reports the outcome by signal. A requested stop returns
 * without a closing signal.
 */
#include "thread/writedatathread.h"

#include <QDebug>

using namespace BootProtocol;

WriteDataThread::WriteDataThread(hid_device *handle, const QByteArray &image, int length, QObject *parent)
    : QThread(parent)
    , m_image(image)
    , m_length(length)
{
    m_step.handle = handle;
}

void WriteDataThread::setWaits(int stepSleepMs, int replyTimeoutMs)
{
    m_step.stepSleepMs = stepSleepMs;
    m_step.replyTimeoutMs = replyTimeoutMs;
}

void WriteDataThread::run()
{
    writePages();
}

void WriteDataThread::writePages()
{
    if (!m_step.settle())
        return;
    emit writeStart();
    const QByteArray padded = paddedImage(m_image, m_length);
    // Integer division: a remainder would not be sent, so the padded size has to be a multiple of
    // SectorBytes.
    const int sectors = padded.size() / SectorBytes;
    Report reply;
    for (int sector = 0; sector < sectors; ++sector) {
        for (int page = 0; page < PagesPerSector; ++page) {
            if (BootStep::stopRequested())
                return;
            const int written = m_step.write(pageReport(sector, page, padded));
            qCDebug(bootPages) << "WriteDataThread" << written;
            if (written < 0) {
                emit deviceAbnormal();
                return;
            }
            const int got = m_step.read(reply);
            // Checked before the failure below, so a read cut short by a stop is not reported as a
            // lost device.
            if (got <= 0 && BootStep::stopRequested())
                return;
            // A failed read is a bootloader gone, like a failed write.
            if (got < 0) {
                emit deviceAbnormal();
                return;
            }
            // A page without a reply ends the step: going on would cost the
            // full time-out for every later page before the verify said so.
            const bool ok = got > 0 && isWriteSuccess(reply.data());
            qCDebug(bootPages).nospace() << "Sector:" << sector << " Page:" << page
                                         << (ok ? " Success!" : " Fail!");
            if (!ok) {
                emit writeError();
                return;
            }
        }
        emit progressValue1(progress(sector, sectors));
    }
    emit writeFinish();
}
