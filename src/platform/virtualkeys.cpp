#include "platform/virtualkeys.h"

#include <Qt>

namespace VirtualKeys {

namespace {

// Virtual-key code by Linux input key number (X key code minus 8); the
// places follow a US keyboard, as the key tables do.
struct KeyPlace
{
    int input;
    int vk;
};

constexpr KeyPlace places[] = {
    {1, Escape},
    {2, '1'}, {3, '2'}, {4, '3'}, {5, '4'}, {6, '5'}, {7, '6'}, {8, '7'}, {9, '8'}, {10, '9'}, {11, '0'},
    {12, 0xBD},   // - _
    {13, 0xBB},   // = +
    {14, Backspace},
    {15, Tab},
    {16, 'Q'}, {17, 'W'}, {18, 'E'}, {19, 'R'}, {20, 'T'}, {21, 'Y'}, {22, 'U'}, {23, 'I'}, {24, 'O'}, {25, 'P'},
    {26, 0xDB},   // [
    {27, 0xDD},   // ]
    {28, Return},
    {29, LeftControl},
    {30, 'A'}, {31, 'S'}, {32, 'D'}, {33, 'F'}, {34, 'G'}, {35, 'H'}, {36, 'J'}, {37, 'K'}, {38, 'L'},
    {39, 0xBA},   // ;
    {40, 0xDE},   // '
    {41, 0xC0},   // `
    {42, LeftShift},
    {43, 0xDC},   // backslash
    {44, 'Z'}, {45, 'X'}, {46, 'C'}, {47, 'V'}, {48, 'B'}, {49, 'N'}, {50, 'M'},
    {51, 0xBC},   // ,
    {52, 0xBE},   // .
    {53, 0xBF},   // /
    {54, RightShift},
    {55, 0x6A},   // keypad *
    {56, LeftMenu},
    {57, Space},
    {58, 0x14},   // Caps Lock
    {59, 0x70}, {60, 0x71}, {61, 0x72}, {62, 0x73}, {63, 0x74},
    {64, 0x75}, {65, 0x76}, {66, 0x77}, {67, 0x78}, {68, 0x79},   // F1 to F10
    {69, 0x90},   // Num Lock
    {70, 0x91},   // Scroll Lock
    {71, 0x67}, {72, 0x68}, {73, 0x69},   // keypad 7 8 9
    {74, 0x6D},                           // keypad -
    {75, 0x64}, {76, 0x65}, {77, 0x66},   // keypad 4 5 6
    {78, 0x6B},                           // keypad +
    {79, 0x61}, {80, 0x62}, {81, 0x63},   // keypad 1 2 3
    {82, 0x60},                           // keypad 0
    {83, 0x6E},                           // keypad .
    {86, 0xE2},   // the extra key beside the left Shift of ISO keyboards
    {87, 0x7A}, {88, 0x7B},               // F11, F12
    {96, NumpadEnter},
    {97, RightControl},
    {98, 0x6F},   // keypad /
    {99, 0x2C},   // Print Screen
    {100, RightMenu},
    {102, 0x24},  // Home
    {103, 0x26},  // Up
    {104, 0x21},  // Page Up
    {105, 0x25},  // Left
    {106, 0x27},  // Right
    {107, 0x23},  // End
    {108, 0x28},  // Down
    {109, 0x22},  // Page Down
    {110, 0x2D},  // Insert
    {111, 0x2E},  // Delete
    {113, 0xAD}, {114, 0xAE}, {115, 0xAF},   // mute, volume down, volume up
    {119, 0x13},  // Pause
    {125, LeftWin},
    {126, RightWin},
    {127, 0x5D},  // Application (menu key)
    {163, 0xB0}, {164, 0xB3}, {165, 0xB1}, {166, 0xB2},   // next, play/pause, previous, stop
    {183, 0x7C}, {184, 0x7D}, {185, 0x7E}, {186, 0x7F}, {187, 0x80}, {188, 0x81},
    {189, 0x82}, {190, 0x83}, {191, 0x84}, {192, 0x85}, {193, 0x86}, {194, 0x87},   // F13 to F24
};

constexpr int tableSize = 256;

struct PlaceTable
{
    int vk[tableSize] = {};
    constexpr PlaceTable()
    {
        for (const KeyPlace &p : places)
            vk[p.input] = p.vk;
    }
};

constexpr PlaceTable byInput;

} // namespace

int fromX11Keycode(int keycode)
{
    const int input = keycode - 8;
    if (input < 0 || input >= tableSize)
        return 0;
    return byInput.vk[input];
}

int fromQtKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;   // Qt uses the same codes for these
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return Escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Tab;
    case Qt::Key_Backspace: return Backspace;
    case Qt::Key_Return: return Return;
    case Qt::Key_Enter: return NumpadEnter;
    case Qt::Key_Space: return Space;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_Shift: return LeftShift;
    case Qt::Key_Control: return LeftControl;
    case Qt::Key_Alt: return LeftMenu;
    case Qt::Key_AltGr: return RightMenu;
    case Qt::Key_Meta: return LeftWin;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Apostrophe: return 0xDE;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Slash: return 0xBF;
    default: return 0;
    }
}

} // namespace VirtualKeys
