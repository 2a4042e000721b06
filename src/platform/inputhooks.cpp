/*
 * Passes key and mouse button input to one window as HookEvents. install() picks the source once:
 * capture on the X display, or else an event filter on the application. Either way the events
 * leave through send(). The record mode decides whether keys are reported and kept from the
 * widgets, while the event filter reports mouse buttons in any mode and lets them through.
 */
#include "platform/inputhooks.h"

#include "core/global.h"
#include "platform/virtualkeys.h"
#include "platform/x11inputcapture.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

int mouseMessage(Qt::MouseButton button, bool down)
{
    using namespace HookMessage;
    switch (button) {
    case Qt::LeftButton: return down ? LeftButtonDown : LeftButtonUp;
    case Qt::RightButton: return down ? RightButtonDown : RightButtonUp;
    case Qt::MiddleButton: return down ? MiddleButtonDown : MiddleButtonUp;
    default: return down ? ExtraButtonDown : ExtraButtonUp;
    }
}

} // namespace

InputHooks::InputHooks(QObject *parent)
    : QObject(parent)
{
}

InputHooks::~InputHooks() = default;

void InputHooks::install(QWidget *window)
{
    // The window is replaced on every call, but the back end is chosen only once, so a second call
    // adds no second filter.
    m_window = window;
    if (m_backend != NoBackend)
        return;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_x11 = X11InputCapture::open(QByteArray(), this);
        if (m_x11) {
            m_backend = X11Backend;
            qDebug() << "input hooks: capturing on the X display";
            return;
        }
    }
    // Also reached on X11 when the capture could not be opened.
    qApp->installEventFilter(this);
    m_backend = EventFilterBackend;
    qDebug() << "input hooks: not on X11, keys are captured inside the program's windows only";
}

void InputHooks::updateCapture()
{
    if (m_backend != X11Backend)
        return;
    // Capturing needs both a record mode and a window. The state is worked out only here, so this
    // has to run after either of them changes.
    const bool on = !recordMode.isEmpty() && m_window;
    m_x11->setCapturing(on, on ? m_window->winId() : 0);
}

bool InputHooks::keyboardGrabbed() const
{
    return m_x11 && m_x11->keyboardGrabbed();
}

bool InputHooks::keyboardHook(int message, int vkCode)
{
    if (recordMode.isEmpty())
        return false;
    // True tells the event filter to swallow the key; outside the record mode the key goes on to
    // the widgets.
    send(WM_HOOK_KEYBOARD, message, vkCode);
    return true;
}

void InputHooks::mouseHook(int message)
{
    send(WM_HOOK_MOUSE, message, 0);
}

void InputHooks::send(QEvent::Type type, int message, int vkCode)
{
    if (!m_window)
        return;
    // sendEvent() returns after the window has handled the event, so it can live on the stack.
    HookEvent event(type, message, vkCode);
    QCoreApplication::sendEvent(m_window, &event);
}

bool InputHooks::eventFilter(QObject *watched, QEvent *event)
{
    // Input reaches a window first and its widgets after; taking it at the
    // window sees each event once and can keep it from the widgets.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool down = event->type() == QEvent::KeyPress;
        // A held key repeats as release and press pairs; the release is no
        // real one, and a swallowed press needs no release either.
        if (key->isAutoRepeat() && !down)
            return !recordMode.isEmpty();
        // The physical key is tried first, then Qt's key. When neither has a code nothing is sent,
        // but while recording the key is still swallowed.
        int vk = VirtualKeys::fromX11Keycode(int(key->nativeScanCode()));
        if (vk == 0)
            vk = VirtualKeys::fromQtKey(key->key());
        if (vk == 0)
            return !recordMode.isEmpty();
        return keyboardHook(down ? HookMessage::KeyDown : HookMessage::KeyUp, vk);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        mouseHook(mouseMessage(static_cast<QMouseEvent *>(event)->button(),
                               event->type() == QEvent::MouseButtonPress));
        return false;
    default:
        return false;
    }
}
