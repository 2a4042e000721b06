/*
 * Listens on a unix stream socket and keeps each accepted connection open without reading or
 * writing, so a client waits until hangUp. The accepting thread and hangUp share the descriptor
 * list under m_mutex. The destructor hangs up, joins that thread and only then closes the
 * listener.
 */
#include "stucksoundserver.h"

#include <QDir>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace QuorTest {

StuckSoundServer::StuckSoundServer()
    // No blank in the path: the client library reads a list of addresses.
    : m_dir(QDir::tempPath() + QStringLiteral("/quor-sound-XXXXXX"))
    , m_path(m_dir.filePath(QStringLiteral("native")).toLocal8Bit())
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= leaves room for the closing zero, which the zeroed struct supplies. On any early
    // return no thread runs.
    if (!m_dir.isValid() || size_t(m_path.size()) >= sizeof(address.sun_path))
        return;
    std::memcpy(address.sun_path, m_path.constData(), size_t(m_path.size()));
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0
        || ::listen(m_listener, 16) < 0) {
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_thread = std::thread([this] { acceptLoop(); });
}

StuckSoundServer::~StuckSoundServer()
{
    hangUp();
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QByteArray StuckSoundServer::address() const
{
    return "unix:" + m_path;
}

void StuckSoundServer::acceptLoop()
{
    while (!m_hungUp) {
        pollfd wanted{m_listener, POLLIN, 0};
        // The 20 ms limit makes the loop look at m_hungUp again even when no client comes.
        if (::poll(&wanted, 1, 20) <= 0 || m_hungUp)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        // hangUp may have emptied the list between accept4 and this lock, so this descriptor must
        // be closed here.
        if (m_hungUp) {
            ::close(client);
            break;
        }
        m_clients.push_back(client);
        ++m_connections;
    }
}

void StuckSoundServer::hangUp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the first call gets past here, so no descriptor is closed twice.
    if (m_hungUp.exchange(true))
        return;
    for (int client : m_clients)
        ::close(client);
    m_clients.clear();
    // The listener stays open until the accepting thread has stopped polling it.
    ::shutdown(m_listener, SHUT_RDWR);
}

} // namespace QuorTest
