#include "thread/bootstep.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

Q_LOGGING_CATEGORY(bootPages, "quor.bootloader.pages")

namespace {

// Long waits are cut into slices this long so that a stop request is seen.
constexpr int SliceMs = 50;

} // namespace

bool BootStep::stopRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

bool BootStep::settle() const
{
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = stepSleepMs; left > 0; left = stepSleepMs - clock.elapsed()) {
        if (stopRequested())
            return false;
        QThread::msleep(unsigned(std::min<qint64>(left, SliceMs)));
    }
    return !stopRequested();
}

int BootStep::write(const BootProtocol::Report &report) const
{
    return hid_write(handle, report.data(), report.size());
}

int BootStep::read(BootProtocol::Report &reply) const
{
    reply.fill(0);
    // Counted in slices rather than by the clock: a reply is usually there at once.
    for (int waited = 0;;) {
        const int slice = std::clamp(replyTimeoutMs - waited, 0, SliceMs);
        const int got = hid_read_timeout(handle, reply.data(), reply.size(), slice);
        waited += slice;
        if (got != 0 || waited >= replyTimeoutMs || stopRequested())
            return got;
    }
}
