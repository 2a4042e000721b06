#include "thread/bootstep.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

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
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = replyTimeoutMs - clock.elapsed();
        const int slice = int(std::clamp<qint64>(left, 0, SliceMs));
        const int got = hid_read_timeout(handle, reply.data(), reply.size(), slice);
        if (got != 0 || left <= SliceMs || stopRequested())
            return got;
    }
}
