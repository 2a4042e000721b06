#pragma once
// A wake-up one thread gives another that sleeps in the kernel: an eventfd
// that any thread may signal and the sleeper polls, alone or beside the file
// descriptors it waits on. Wake-ups given while nobody sleeps are kept until
// the next sleep, so none is lost; several count as one.
//
// Without an eventfd (never expected on Linux) sleeps still honour their
// time-out, but nothing cuts them short; this is logged once.

class WakeEvent
{
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent &) = delete;
    WakeEvent &operator=(const WakeEvent &) = delete;

    // Any thread.
    void wake();
    // As wake(), but while a WakeBatch is open on the calling thread the
    // wake-up is held until it closes. Not for a wake-up the caller then
    // waits on.
    void wakeOrHold();

    // The descriptor to poll for POLLIN beside others; -1 without one.
    int fd() const { return m_fd; }
    // Takes back the wake-ups given so far (after fd() polled readable).
    void consume();
    // Sleeps until woken or `timeoutMs` passed (-1: no limit); true when woken.
    bool sleep(int timeoutMs);

private:
    void signal();

    int m_fd = -1;
};

// Holds back the wake-ups given through wakeOrHold() on the calling thread
// while it lives and gives each event held one wake-up at its end. A colour
// frame cut into several reports then wakes its worker once, not once per
// report, each of which would hand the processor to the worker and back.
// Nests: the outermost batch gives the wake-ups.
class WakeBatch
{
public:
    WakeBatch();
    ~WakeBatch();
    WakeBatch(const WakeBatch &) = delete;
    WakeBatch &operator=(const WakeBatch &) = delete;
};
