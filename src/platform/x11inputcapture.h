#pragma once
// The X11 back end of InputHooks: two connections of its own to the X server,
// one that receives the RECORD extension's copies of every key and button
// event of the display, and one that controls recording and holds the
// keyboard grab. Both are served on the GUI thread.
//
// The grab is made on the program's own window: the focus then does not move
// (a grab on another window would take it from the window, and its key field
// would lose it), and the keys come to this connection, not to the window's.

#include <QByteArray>
#include <QTimer>

#include <memory>

class InputHooks;
class QSocketNotifier;

class X11InputCapture
{
public:
    // Null, with the reason logged, when the display cannot be opened or has
    // no RECORD extension. An empty name: the display in DISPLAY.
    static std::unique_ptr<X11InputCapture> open(const QByteArray &displayName, InputHooks *hooks);
    ~X11InputCapture();

    X11InputCapture(const X11InputCapture &) = delete;
    X11InputCapture &operator=(const X11InputCapture &) = delete;

    // Observation and the grab on `window` (an X window id) on or off.
    void setCapturing(bool on, unsigned long window);
    bool keyboardGrabbed() const { return m_grabbed; }

    // One recorded core event (type and detail byte) to the hook procedures.
    void deliver(int eventType, int detail);

private:
    struct Connections;
    X11InputCapture(std::unique_ptr<Connections> connections, InputHooks *hooks);
    void startRecording();
    void stopRecording();
    void readRecorded();
    void drainControl();
    void grabKeyboard();

    std::unique_ptr<Connections> m_x;
    InputHooks *m_hooks;
    std::unique_ptr<QSocketNotifier> m_recordNotifier;
    std::unique_ptr<QSocketNotifier> m_controlNotifier;
    static constexpr int FlushIntervalMs = 25;
    QTimer m_flushTimer;
    unsigned long m_grabWindow = 0;
    bool m_capturing = false;
    bool m_grabbed = false;
    bool m_grabRefusalLogged = false;
    bool m_delivering = false;
};
