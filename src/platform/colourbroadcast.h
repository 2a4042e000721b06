#pragma once
// Colour sets that a third-party lighting runtime broadcasts to the programs
// registered with it, shown by the device pages on their devices. No such
// runtime exists on Linux: registration finds nothing, says so once in the
// log and leaves broadcasts off. The callback path stays whole, so colour sets
// (from a runtime, or injected by a test) reach the target as they would on a
// system that has one: thinned to one per 40 ms, then handed over
// synchronously as a WM_CHROMA_BROADCAST HookEvent whose data is the colour data.

#include <QObject>
#include <QPointer>

#include <functional>

class ColourBroadcast : public QObject
{
    Q_OBJECT

public:
    // Broadcasts closer than this to the last forwarded one are dropped.
    static constexpr qint64 MinSpacingMs = 40;
    // The broadcast type of a colour effect.
    static constexpr int ColourEffect = 1;

    explicit ColourBroadcast(QObject *parent = nullptr);

    void setTarget(QObject *target) { m_target = target; }
    // Looks for the runtime and registers with it; false where there is none.
    bool registerRuntime();

    // The runtime's callback, on whichever thread the runtime calls from:
    // forwards `data` of a colour effect unless it comes too soon. Always 0.
    int callback(int type, const void *data);

    // Milliseconds on a monotonic clock. A replacement also restarts the
    // spacing from its present time, as a fresh start does.
    void setClock(std::function<qint64()> clock);

private:
    QPointer<QObject> m_target;
    std::function<qint64()> m_clock;
    qint64 m_lastForwarded = 0;
};
