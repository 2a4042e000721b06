#include "platform/wakeevent.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

WakeEvent::WakeEvent()
    : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_fd < 0) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            qWarning() << "no eventfd: sleeping threads are woken by their time-outs only";
        }
    }
}

namespace {

// The events this thread holds wake-ups for, while a batch is open.
struct HeldWakes
{
    int batches = 0;
    std::vector<WakeEvent *> events;
};

thread_local HeldWakes held;

} // namespace

WakeEvent::~WakeEvent()
{
    // Held by a batch of this thread (an event goes on the thread that owns it).
    held.events.erase(std::remove(held.events.begin(), held.events.end(), this), held.events.end());
    if (m_fd >= 0)
        close(m_fd);
}

void WakeEvent::wake()
{
    signal();
}

void WakeEvent::wakeOrHold()
{
    if (held.batches == 0) {
        signal();
        return;
    }
    if (std::find(held.events.cbegin(), held.events.cend(), this) == held.events.cend())
        held.events.push_back(this);
}

void WakeEvent::signal()
{
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    // Fails only when the counter is full, which still leaves it readable.
    [[maybe_unused]] const ssize_t n = write(m_fd, &one, sizeof one);
}

void WakeEvent::consume()
{
    if (m_fd < 0)
        return;
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(m_fd, &count, sizeof count);
}

bool WakeEvent::sleep(int timeoutMs)
{
    if (m_fd < 0) {
        // Nothing can wake it: a sleep without limit becomes a second.
        QThread::msleep(static_cast<unsigned long>(timeoutMs < 0 ? 1000 : timeoutMs));
        return false;
    }
    pollfd p{m_fd, POLLIN, 0};
    int result;
    do {
        result = poll(&p, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    if (result > 0 && (p.revents & POLLIN)) {
        consume();
        return true;
    }
    return false;
}

WakeBatch::WakeBatch()
{
    ++held.batches;
}

WakeBatch::~WakeBatch()
{
    if (--held.batches > 0)
        return;
    const std::vector<WakeEvent *> events = std::move(held.events);
    held.events.clear();
    for (WakeEvent *event : events)
        event->wake();
}
