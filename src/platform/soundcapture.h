#pragma once
// Loopback capture of what the default output device plays, in the format the
// analysis reads (44100 Hz, mono, signed 16-bit little endian), and the name
// of the default output device. Without a sound server both stay inert and
// say so once in the log.

#include <QByteArray>
#include <QStringList>

#include <memory>

class SoundCapture
{
public:
    static constexpr int SampleRate = 44100;
    static constexpr int Channels = 1;
    static constexpr int PacketBytes = SampleRate / 100 * Channels * 2;   // one 10 ms read

    virtual ~SoundCapture() = default;

    // Connects and starts the stream; false leaves the capture inert.
    virtual bool open() = 0;
    // Waits for the next packet, at most about 10 ms. An empty packet means
    // none came in time; false means the stream failed.
    virtual bool read(QByteArray &packet) = 0;

    // The system's capture of the default output.
    static std::unique_ptr<SoundCapture> create();
};

// Output device names, the default first; empty without a sound server.
// Keeps its connection to the server between calls. GUI thread only.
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
    std::unique_ptr<Server> m_server;
};
