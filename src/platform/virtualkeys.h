#pragma once
// Translation of the keys the capture sees into the virtual-key codes the key
// tables (resources/xml/key*.xml) are written in. Keys are taken by their
// place on the keyboard, as the tables are: the layout variants name the key
// at a place (the German table calls 89 "Z"), so the code must not follow the
// user's layout. Left and right modifiers keep codes of their own.

namespace VirtualKeys {

// Codes the capture reports most often, named for readability.
enum : int {
    Backspace = 0x08,
    Tab = 0x09,
    Return = 0x0D,
    Shift = 0x10,
    Control = 0x11,
    Menu = 0x12,
    Escape = 0x1B,
    Space = 0x20,
    LeftWin = 0x5B,
    RightWin = 0x5C,
    NumpadEnter = 0x6C,   // the tables' "Num Enter"
    LeftShift = 0xA0,
    RightShift = 0xA1,
    LeftControl = 0xA2,
    RightControl = 0xA3,
    LeftMenu = 0xA4,
    RightMenu = 0xA5,
};

// Code of the key with this X key code (evdev numbering, as every current X
// server and the in-window events of Qt's X11 and Wayland back ends use);
// 0 for a key without one.
int fromX11Keycode(int keycode);

// Code of a Qt key, for events that carry no native key code. Qt does not
// tell left from right modifiers: they come out as the left ones. 0 when none.
int fromQtKey(int key);

} // namespace VirtualKeys
