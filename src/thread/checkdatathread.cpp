/*
 * Runs the check on its own thread: after the settling wait it sends one verify request, then
 * expects the page reports strictly in order, sector by sector. checkPage handles each report, and
 * the first one that fails ends the run.
 */
#include "thread/checkdatathread.h"

#include <QDebug>

using namespace BootProtocol;

CheckDataThread::CheckDataThread(hid_device *handle, const QByteArray &image, int length, int firmwareKind,
                                 QObject *parent)
    : QThread(parent)
    , m_image(image)
    , m_length(length)
    , m_firmwareKind(firmwareKind)
{
    m_step.handle = handle;
}

void CheckDataThread::setWaits(int stepSleepMs, int replyTimeoutMs)
{
    m_step.stepSleepMs = stepSleepMs;
    m_step.replyTimeoutMs = replyTimeoutMs;
}

void CheckDataThread::run()
{
    if (!m_step.settle())
        return;
    // Not acted on: a bootloader that missed it sends no page, and the first check fails.
    const int written = m_step.write(verifyReport(m_firmwareKind));
    qDebug() << "CheckDataThread" << written;
    const QByteArray padded = paddedImage(m_image, m_length);
    const int sectors = padded.size() / SectorBytes;
    for (int sector = 0; sector < sectors; ++sector) {
        for (int page = 0; page < PagesPerSector; ++page) {
            if (!checkPage(sector, page, padded)) {
                // A stop request cuts the read short, which looks just like a missing reply;
                // asking again here keeps an abandoned step silent.
                if (!BootStep::stopRequested())
                    emit checkError();
                return;
            }
            qCDebug(bootPages) << "CheckDataThread" << sector << page << "Success!";
        }
        emit progressValue2(progress(sector, sectors));
    }
    emit checkSuccess();
}

bool CheckDataThread::checkPage(int sector, int page, const QByteArray &padded)
{
    Report reply;
    if (m_step.read(reply) <= 0 || !isPageReport(reply.data(), sector, page))
        return false;
    // Sent before the data is compared, so a page with wrong bytes is still acknowledged, while a
    // missing reply or a wrong header is not.
    m_step.write(pageAcknowledgement());
    return pageDataEquals(reply.data(), padded, sector, page);
}
