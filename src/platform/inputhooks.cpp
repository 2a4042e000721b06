#include "platform/inputhooks.h"

#include "core/global.h"
#include "platform/virtualkeys.h"
#include "platform/x11inputcapture.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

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

void InputHooks::install(QObject *target)
{
    m_target = target;
    if (m_backend != NoBackend)
        return;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && useX11Display(QByteArray()))
        return;
    qApp->installEventFilter(this);
    m_backend = EventFilterBackend;
    qDebug() << "input hooks: not on X11, keys are captured inside the program's windows only";
}

bool InputHooks::useX11Display(const QByteArray &displayName)
{
    std::unique_ptr<X11InputCapture> capture = X11InputCapture::open(displayName, this);
    if (!capture)
        return false;
    if (m_backend == EventFilterBackend)
        qApp->removeEventFilter(this);
    m_x11 = std::move(capture);
    m_backend = X11Backend;
    qDebug() << "input hooks: capturing on the X display";
    updateCapture();
    return true;
}

void InputHooks::updateCapture()
{
    if (m_x11)
        m_x11->setCapturing(!recordMode.isEmpty());
}

bool InputHooks::keyboardGrabbed() const
{
    return m_x11 && m_x11->keyboardGrabbed();
}

bool InputHooks::keyboardHook(int message, int vkCode)
{
    if (recordMode.isEmpty())
        return false;
    send(WM_HOOK_KEYBOARD, message, vkCode);
    return true;
}

void InputHooks::mouseHook(int message)
{
    send(WM_HOOK_MOUSE, message, 0);
}

void InputHooks::send(QEvent::Type type, int message, int vkCode)
{
    if (!m_target)
        return;
    HookEvent event(type, message, vkCode);
    QCoreApplication::sendEvent(m_target, &event);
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
