#include "platform/x11inputcapture.h"

#include "platform/inputhooks.h"
#include "platform/virtualkeys.h"

#include <QDebug>
#include <QSocketNotifier>

// Last: the X headers define macros (None, Bool, KeyPress, ...) that clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/record.h>

namespace {

// Xlib's default error handler ends the process; a refused request here must
// only leave the capture without that piece.
int logXError(Display *, XErrorEvent *error)
{
    static bool logged = false;
    if (!logged) {
        logged = true;
        qWarning() << "X error" << int(error->error_code) << "on request" << int(error->request_code)
                   << "(input capture); further X errors are not logged";
    }
    return 0;
}

void recorded(XPointer closure, XRecordInterceptData *data)
{
    if (data->category == XRecordFromServer && data->data && data->data_len >= 1) {
        // A core event: its type in the first byte (the top bit marks sent events), its detail in the second.
        auto *capture = reinterpret_cast<X11InputCapture *>(closure);
        capture->deliver(data->data[0] & 0x7f, data->data[1]);
    }
    XRecordFreeData(data);
}

int buttonMessage(int button, bool down)
{
    using namespace HookMessage;
    switch (button) {
    case Button1: return down ? LeftButtonDown : LeftButtonUp;
    case Button2: return down ? MiddleButtonDown : MiddleButtonUp;
    case Button3: return down ? RightButtonDown : RightButtonUp;
    case Button4:
    case Button5: return down ? MouseWheel : 0;
    case 6:
    case 7: return down ? MouseHorizontalWheel : 0;
    default: return down ? ExtraButtonDown : ExtraButtonUp;
    }
}

} // namespace

struct X11InputCapture::Connections
{
    Display *control = nullptr;   // creates and ends the recording, holds the grab
    Display *data = nullptr;      // the recorded events only, as RECORD requires
    XRecordContext context = 0;

    ~Connections()
    {
        if (control) {
            if (context)
                XRecordFreeContext(control, context);
            XUngrabKeyboard(control, CurrentTime);
            XCloseDisplay(control);
        }
        if (data)
            XCloseDisplay(data);
    }
};

std::unique_ptr<X11InputCapture> X11InputCapture::open(const QByteArray &displayName, InputHooks *hooks)
{
    XSetErrorHandler(logXError);
    const char *name = displayName.isEmpty() ? nullptr : displayName.constData();
    auto x = std::make_unique<Connections>();
    x->control = XOpenDisplay(name);
    if (!x->control) {
        qDebug() << "input capture: no X display";
        return nullptr;
    }
    int major = 0;
    int minor = 0;
    if (!XRecordQueryVersion(x->control, &major, &minor)) {
        qDebug() << "input capture: the X server records no input";
        return nullptr;
    }
    x->data = XOpenDisplay(name);
    if (!x->data) {
        qDebug() << "input capture: no second X connection";
        return nullptr;
    }
    return std::unique_ptr<X11InputCapture>(new X11InputCapture(std::move(x), hooks));
}

X11InputCapture::X11InputCapture(std::unique_ptr<Connections> connections, InputHooks *hooks)
    : m_x(std::move(connections))
    , m_hooks(hooks)
{
    m_recordNotifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_x->data), QSocketNotifier::Read);
    QObject::connect(m_recordNotifier.get(), &QSocketNotifier::activated, [this] { readRecorded(); });
    m_controlNotifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_x->control), QSocketNotifier::Read);
    QObject::connect(m_controlNotifier.get(), &QSocketNotifier::activated, [this] { drainControl(); });
    // The server holds recorded events back until it next writes to any
    // client; a click that no window takes would wait for that. A round trip
    // of our own while capturing is such a write. A grab another program
    // held at the start is tried again here as well.
    m_flushTimer.setInterval(FlushIntervalMs);
    QObject::connect(&m_flushTimer, &QTimer::timeout, [this] {
        if (!m_grabbed)
            grabKeyboard();
        XSync(m_x->control, False);
        drainControl();
        readRecorded();
    });
}

X11InputCapture::~X11InputCapture()
{
    // The notifiers go before the connections they watch.
    m_recordNotifier.reset();
    m_controlNotifier.reset();
}

void X11InputCapture::setCapturing(bool on, unsigned long window)
{
    if (on == m_capturing)
        return;
    m_capturing = on;
    if (on) {
        m_grabWindow = window;
        m_grabRefusalLogged = false;
        startRecording();
        grabKeyboard();
        m_flushTimer.start();
    } else {
        m_flushTimer.stop();
        if (m_grabbed)
            XUngrabKeyboard(m_x->control, CurrentTime);
        m_grabbed = false;
        stopRecording();
    }
    XFlush(m_x->control);
}

void X11InputCapture::startRecording()
{
    XRecordRange *range = XRecordAllocRange();
    if (!range)
        return;
    // Key and button presses and releases of every client; pointer motion is never needed.
    range->device_events.first = KeyPress;
    range->device_events.last = ButtonRelease;
    XRecordClientSpec clients = XRecordAllClients;
    m_x->context = XRecordCreateContext(m_x->control, 0, &clients, 1, &range, 1);
    XFree(range);
    XSync(m_x->control, False);
    if (!m_x->context || !XRecordEnableContextAsync(m_x->data, m_x->context, recorded,
                                                    reinterpret_cast<XPointer>(this))) {
        qWarning() << "input capture: recording could not start";
        return;
    }
    XFlush(m_x->data);
}

void X11InputCapture::stopRecording()
{
    if (!m_x->context)
        return;
    // The data connection then receives the end of the context's data, which
    // its handler consumes like any other reply.
    XRecordDisableContext(m_x->control, m_x->context);
    XRecordFreeContext(m_x->control, m_x->context);
    m_x->context = 0;
    XSync(m_x->control, False);
    readRecorded();
}

void X11InputCapture::grabKeyboard()
{
    const int status = XGrabKeyboard(m_x->control, m_grabWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    m_grabbed = status == GrabSuccess;
    if (!m_grabbed && !m_grabRefusalLogged) {
        m_grabRefusalLogged = true;
        qWarning() << "input capture: keyboard grab refused (" << status
                   << "), captured keys also reach the focused window";
    }
}

void X11InputCapture::drainControl()
{
    // The grabbed keys come here too; they were recorded already.
    while (XPending(m_x->control) > 0) {
        XEvent event;
        XNextEvent(m_x->control, &event);
    }
}

void X11InputCapture::readRecorded()
{
    // A page that stops the capture from a delivered event lands here from
    // inside the processing below; the rest is read on the next turn.
    if (m_delivering)
        return;
    m_delivering = true;
    XRecordProcessReplies(m_x->data);
    m_delivering = false;
}

void X11InputCapture::deliver(int eventType, int detail)
{
    switch (eventType) {
    case KeyPress:
    case KeyRelease: {
        const int vk = VirtualKeys::fromX11Keycode(detail);
        if (vk != 0)
            m_hooks->keyboardHook(eventType == KeyPress ? HookMessage::KeyDown : HookMessage::KeyUp, vk);
        break;
    }
    case ButtonPress:
    case ButtonRelease:
        if (const int message = buttonMessage(detail, eventType == ButtonPress))
            m_hooks->mouseHook(message);
        break;
    default:
        break;
    }
}
