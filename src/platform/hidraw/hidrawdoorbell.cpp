/*
 * Waits on a second descriptor of a HID node beside a wake-up descriptor. open() finds the node's
 * path through hidapi and opens it, and the doorbell then owns that descriptor until it is
 * destroyed.
 */
#include "platform/hidraw/hidrawdoorbell.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

class HidrawDoorbell : public HidDoorbell
{
public:
    explicit HidrawDoorbell(int fd) : m_fd(fd) {}
    ~HidrawDoorbell() override { close(m_fd); }

    Result wait(int wakeFd, int timeoutMs) override
    {
        // A fixed deadline keeps the whole wait within the limit when signals interrupt poll() and
        // the loop starts it again.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const nfds_t count = wakeFd >= 0 ? 2 : 1;
        for (;;) {
            int left = -1;
            if (timeoutMs >= 0) {
                // Rounded up, so that with 0.4 ms left poll() still waits 1 ms instead of
                // returning too early.
                const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                left = ms > 0 ? int(ms) : 0;
            }
            const int result = poll(fds, count, left);
            if (result < 0 && errno == EINTR)
                continue;
            if (result < 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)))
                return Broken;
            if (result == 0)
                return TimedOut;
            // A wake-up wins over input that came with it. The reports stay undrained, so the next
            // wait rings at once.
            if (count == 2 && (fds[1].revents & POLLIN))
                return Woken;
            // Emptied before the caller reads the handle, so a report that comes during that
            // reading rings again.
            drain();
            return Rang;
        }
    }

private:
    // The reports are read through hidapi; these copies only rang.
    void drain()
    {
        unsigned char buffer[4096];
        // Ends only because the descriptor is non-blocking: once the queue is empty, read() fails
        // instead of waiting.
        while (read(m_fd, buffer, sizeof buffer) > 0) {
        }
    }

    const int m_fd;
};

} // namespace

std::unique_ptr<HidDoorbell> hidrawDoorbell(int fd)
{
    return std::make_unique<HidrawDoorbell>(fd);
}

std::unique_ptr<HidDoorbell> HidDoorbell::open(hid_device *handle)
{
    if (!handle)
        return nullptr;
    // The information belongs to the handle and is not freed here.
    const hid_device_info *info = hid_get_device_info(handle);
    if (!info || !info->path)
        return nullptr;
    const int fd = ::open(info->path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd < 0 ? nullptr : hidrawDoorbell(fd);
}
