#pragma once
// One capture of the system's sound output. Created on the GUI thread, then
// moved to a thread of its own whose started() runs recordAudioStream, which
// sets the capture up and reads it. Every packet becomes one 19200-byte block:
// the packet copied to the start, the rest as earlier packets left it (zero at
// first). A capture is never restarted; a new capture is a new object.

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>

class SoundCapture;

class SoundManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int BlockSize = 19200;

    explicit SoundManager(QObject *parent = nullptr);
    // Over the given capture; a failed set-up makes the loop return at once.
    SoundManager(QObject *parent, std::unique_ptr<SoundCapture> source);
    ~SoundManager() override;

    // Callable from any thread: the loop ends after its current set-up or
    // read, and a loop not yet begun never begins.
    void stopCapture();
    bool isRunning() const { return m_running; }

public slots:
    // The capture loop; returns when the capture is stopped or fails.
    void recordAudioStream();

signals:
    void dataChanged(QByteArray byArr);

private:
    std::unique_ptr<SoundCapture> m_source;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopped{false};
    QByteArray m_block;   // touched by the capture thread only
};
