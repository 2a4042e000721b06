#pragma once
// Loopback capture of what the default output device plays, in the format the
// analysis reads (44100 Hz, mono, signed 16-bit little endian), and the name
// of the default output device. Without a sound server both stay inert and
// say so once in the log.

#include <QByteArray>
#include <QMutex>
#include <QStringList>

#include <memory>

class SoundCapture
{
public:
    static constexpr int SampleRate = 44100;
    static constexpr int Channels = 1;
    static constexpr int PacketBytes = SampleRate / 100 * Channels * 2;   // one 10 ms read

    virtual ~SoundCapture() = default;

    // Both may wait for good on a sound server that stops answering: they
    // belong on a thread that nothing else waits for.
    // Connects and starts the stream; false leaves the capture inert.
    virtual bool open() = 0;
    // Waits for the next packet, normally about 10 ms. An empty packet means
    // none came in time; false means the stream failed.
    virtual bool read(QByteArray &packet) = 0;

    // The system's capture of the default output.
    static std::unique_ptr<SoundCapture> create();
};

// Output device names, the default first; empty until the sound server has
// answered, and without one. The first call starts following the server on a
// thread of its own, through its change events, so no call ever waits for it:
// a server that does not answer only leaves the list empty. Any thread.
class SoundOutputs
{
public:
    SoundOutputs();
    ~SoundOutputs();
    SoundOutputs(const SoundOutputs &) = delete;
    SoundOutputs &operator=(const SoundOutputs &) = delete;

    QStringList names();

private:
    struct Server;
    QMutex m_startMutex;
    std::unique_ptr<Server> m_server;
};
