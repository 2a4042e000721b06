#pragma once
// A sound server that takes connections and never answers them, on a unix
// socket in a folder of its own: what a hung server looks like to a client.
// Point PULSE_SERVER at address(). hangUp (any thread) closes every
// connection and the socket, so clients still waiting give up; the destructor
// does the same.

#include <QByteArray>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace QuorTest {

class StuckSoundServer
{
public:
    StuckSoundServer();
    ~StuckSoundServer();
    StuckSoundServer(const StuckSoundServer &) = delete;
    StuckSoundServer &operator=(const StuckSoundServer &) = delete;

    // "unix:<path>", the form the client library takes.
    QByteArray address() const;
    bool isListening() const { return m_listener >= 0; }
    // Connections taken so far.
    int connections() const { return m_connections; }
    void hangUp();
    bool hasHungUp() const { return m_hungUp; }

private:
    void acceptLoop();

    QTemporaryDir m_dir;
    QByteArray m_path;
    int m_listener = -1;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_hungUp{false};
    std::mutex m_mutex;
    std::vector<int> m_clients;
    std::thread m_thread;
};

// Runs `action` on a thread of its own after `ms`, unless disarmed first: a
// test's way out of a wait that would otherwise never end.
class Watchdog
{
public:
    template<class F>
    Watchdog(int ms, F action)
        : m_thread([this, ms, action] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_woken.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_disarmed; })) {
                m_fired = true;
                action();
            }
        })
    {
    }
    ~Watchdog() { disarm(); }

    void disarm()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_disarmed = true;
        }
        m_woken.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // True once the action has run.
    bool fired() const { return m_fired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_disarmed = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

} // namespace QuorTest
