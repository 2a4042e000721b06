#pragma once
// Global keyboard and mouse capture for the pages that take keys from the
// physical keyboard. While a capture mode is set (recordMode not empty) every
// key event goes to the target and reaches no other window; mouse buttons go
// to the target in any mode and are never kept back. Each event is handed
// over synchronously as a HookEvent, the way the hook procedures below
// receive it, so the target has handled it before the next one comes.
//
// Back ends: on X11 the RECORD extension observes the whole display and a
// keyboard grab on the window keeps captured keys from every window, its own
// widgets included; elsewhere an application event filter captures inside the
// program's own windows. The display is observed only while a mode is set:
// outside one the target would drop every event.

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <memory>

// Event types of the messages that reach the main window.
constexpr QEvent::Type WM_HOOK_KEYBOARD = QEvent::Type(QEvent::User + 310);
constexpr QEvent::Type WM_HOOK_MOUSE = QEvent::Type(QEvent::User + 311);
constexpr QEvent::Type WM_CHROMA_BROADCAST = QEvent::Type(QEvent::User + 312);

// What happened, numbered like the system messages the routing was designed on.
namespace HookMessage {
enum : int {
    KeyDown = 0x0100,
    KeyUp = 0x0101,
    SysKeyDown = 0x0104,
    SysKeyUp = 0x0105,
    MouseMove = 0x0200,
    LeftButtonDown = 0x0201,
    LeftButtonUp = 0x0202,
    RightButtonDown = 0x0204,
    RightButtonUp = 0x0205,
    MiddleButtonDown = 0x0207,
    MiddleButtonUp = 0x0208,
    MouseWheel = 0x020A,
    ExtraButtonDown = 0x020B,
    ExtraButtonUp = 0x020C,
    MouseHorizontalWheel = 0x020E,
};
}

// One hook or broadcast message: `message` as above and, for keys, the
// virtual-key code; for colour broadcasts the address of the colour data
// (valid while the event is handled).
class HookEvent : public QEvent
{
public:
    HookEvent(QEvent::Type type, int message, int vkCode, const void *data = nullptr)
        : QEvent(type)
        , message(message)
        , vkCode(vkCode)
        , data(data)
    {
    }

    const int message;
    const int vkCode;
    const void *const data;
};

class QWidget;
class X11InputCapture;

class InputHooks : public QObject
{
    Q_OBJECT

public:
    enum Backend { NoBackend, X11Backend, EventFilterBackend };

    explicit InputHooks(QObject *parent = nullptr);
    ~InputHooks() override;

    // Makes `window` the receiver of every event and picks the back end: X11
    // when the program runs on an X display, the event filter otherwise. A
    // second call only changes the receiver.
    void install(QWidget *window);
    Backend backend() const { return m_backend; }

    // Follows recordMode: observation and the keyboard grab run while a mode is set.
    void updateCapture();
    bool keyboardGrabbed() const;

    // The hook procedures the back ends call for every event. A key goes to
    // the target only while a mode is set, and is then swallowed (true).
    bool keyboardHook(int message, int vkCode);
    void mouseHook(int message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void send(QEvent::Type type, int message, int vkCode);

    QPointer<QWidget> m_window;
    Backend m_backend = NoBackend;
    std::unique_ptr<X11InputCapture> m_x11;
};
