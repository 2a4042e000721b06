#pragma once
// Key presses made by the program, delivered to whatever window has the
// keyboard focus, as if typed (a device key that types a text pastes it with
// Ctrl+V). Keys are named by the virtual-key codes the key tables use.
//
// On Linux: the X display through the XTEST extension. Where the program does
// not run on X11 (Wayland, offscreen) or the display has no XTEST, the layer
// does nothing and logs that once. Tests put a recording layer in its place.

class KeySynthesizer
{
public:
    virtual ~KeySynthesizer();

    // One key event; returns at once, in the order of the calls.
    virtual void sendKey(int vkCode, bool down) = 0;

    // The layer in use: the system's unless another was set.
    static KeySynthesizer &instance();
    // Puts `layer` (kept by the caller) in place; null brings back the system's.
    static void setInstance(KeySynthesizer *layer);
};
