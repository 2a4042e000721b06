/*
 * Turns virtual-key codes into X key events: sendKey maps the code to a key symbol, the symbol to
 * a keycode of the display's keyboard mapping, and sends that through XTEST. The display
 * connection is the layer's own, opened by the first key and kept until the application's post
 * routine closes it. Callers reach the layer through instance(), which prefers one set by
 * setInstance.
 */
#include "platform/keysynthesizer.h"

#include "platform/virtualkeys.h"

#include <QDebug>
#include <QCoreApplication>
#include <QGuiApplication>

// Last: the X headers define macros that clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

KeySynthesizer *current = nullptr;

// The X key symbol of a virtual-key code; NoSymbol for codes without one here.
KeySym keySymOf(int vkCode)
{
    // Letters map to the lower-case symbol, as the code names a key: 'C' is 'A' + 2 and gives
    // XK_c. A capital needs its own Shift event.
    if (vkCode >= 'A' && vkCode <= 'Z')
        return XK_a + (vkCode - 'A');
    if (vkCode >= '0' && vkCode <= '9')
        return XK_0 + (vkCode - '0');
    switch (vkCode) {
    case VirtualKeys::Control:
    case VirtualKeys::LeftControl: return XK_Control_L;
    case VirtualKeys::RightControl: return XK_Control_R;
    case VirtualKeys::Shift:
    case VirtualKeys::LeftShift: return XK_Shift_L;
    case VirtualKeys::RightShift: return XK_Shift_R;
    case VirtualKeys::Return: return XK_Return;
    case VirtualKeys::Tab: return XK_Tab;
    default: return NoSymbol;
    }
}

class X11KeySynthesizer;
// Declared ahead for the post routine in display(): a plain function pointer carries no object, so
// it finds the layer by this name.
X11KeySynthesizer &systemLayer();

class X11KeySynthesizer : public KeySynthesizer
{
public:
    ~X11KeySynthesizer() override { close(); }

    void close()
    {
        if (m_display)
            XCloseDisplay(m_display);
        // Cleared because close() runs again from the destructor after the post routine.
        m_display = nullptr;
    }

    void sendKey(int vkCode, bool down) override
    {
        Display *x = display();
        if (!x)
            return;
        const KeySym sym = keySymOf(vkCode);
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x, sym);
        // Zero also comes back for a symbol that the keyboard mapping lacks.
        if (code == 0) {
            qWarning() << "synthesised keys: no X key for a virtual-key code";
            return;
        }
        XTestFakeKeyEvent(x, code, down ? True : False, CurrentTime);
        // Xlib buffers requests, so without the flush the key could stay unsent.
        XFlush(x);
    }

private:
    // Opened on first use, on the display the program runs on; null (logged
    // once) when there is none.
    Display *display()
    {
        // A failed attempt is remembered too, so later keys neither retry nor warn.
        if (m_display || m_unavailable)
            return m_display;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            m_display = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (m_display && !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
        if (!m_display) {
            m_unavailable = true;
            qWarning() << "synthesised keys: no X display with the XTEST extension; device keys cannot type text";
            return nullptr;
        }
        // Closed with the application, while its display is surely still there.
        qAddPostRoutine([] { systemLayer().close(); });
        return m_display;
    }

    Display *m_display = nullptr;
    bool m_unavailable = false;
};

X11KeySynthesizer &systemLayer()
{
    static X11KeySynthesizer system;
    return system;
}

} // namespace

KeySynthesizer::~KeySynthesizer() = default;

KeySynthesizer &KeySynthesizer::instance()
{
    return current ? *current : systemLayer();
}

void KeySynthesizer::setInstance(KeySynthesizer *layer)
{
    current = layer;
}
