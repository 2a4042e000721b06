#pragma once
// Product constants that no catalogue supplies. Every caller reads them here.

#include <QString>
#include <QStringList>

namespace Product {

// Shown as the window title and tray tooltip.
inline const QString AppTitle = QStringLiteral("Kestro Quor Engine");
inline const QString OrganizationName = QStringLiteral("Kestro");
inline const QString ApplicationName = QStringLiteral("Quor Engine");
// Single-instance lock name.
inline const QString InstanceName = QStringLiteral("Kestro_Quor_Engine");
// The program's file name where the profiles' program paths were written; a
// device key never starts a path that holds it.
inline const QString WindowsExecutableName = QStringLiteral("Kestro Quor Engine.exe");

// The maker's USB vendor id as four upper-case hex digits, and its number.
inline const QString VendorId = QStringLiteral("3A7E");
constexpr unsigned short VendorIdValue = 0x3A7E;

// Product id a device enumerates under while in firmware-upgrade mode.
inline const QString BootloaderPid = QStringLiteral("F0B0");
constexpr unsigned short BootloaderPidValue = 0xF0B0;

// The mouse that gets its four on-board slots initialised once, after its
// first write (a placeholder until the maker names the product).
constexpr unsigned short FirstOnboardInitPidValue = 0x0260;

// The two keyboard models that exist in a Halvet edition.
inline const QString Q140Pid = QStringLiteral("0140");
inline const QString Q150Pid = QStringLiteral("0150");

// The keyboard with light edges around its keys: its lighting uses light indexes
// as key indexes, and its edge dots stretch toward the keys they frame.
inline const QString SpecialLayoutKeyboardPid = QStringLiteral("0180");

// Products whose pictures come in one edition only: their picture names never
// carry the edition byte (0110 is the keyboard with four on-board slots).
inline const QStringList PlainPicturePids = {QStringLiteral("0110"), QStringLiteral("0120"), QStringLiteral("0130"),
                                             QStringLiteral("0160"), QStringLiteral("0170")};

// Keyboard models the keyboard page and the on-board pop-up treat apart
// (placeholders until the maker names the products): four on-board slots, no
// Win-lock panel, and a button row kept 200 pixels from the right edge.
inline const QString pidFourSlotKeyboard = QStringLiteral("0110");
inline const QString pidNoWinLock = QStringLiteral("01B0");
inline const QString pidWideButtonRow = QStringLiteral("01C0");

// ---- Keyboards the lighting editor treats apart: the special-layout keyboard
// above, and the keyboard with a numeric keypad.
inline const QString NumpadKeyboardPid = QStringLiteral("0150");

// Zone groups a keyboard model offers beyond the common ones (all, WASD,
// arrows, alphabets, number rows, functions). Models not listed offer none.
struct KeyboardExtras
{
    QString pid;
    bool numpad;      // a numeric keypad
    bool lightEdge;   // light-edge zones
};
inline const KeyboardExtras KeyboardExtrasTable[] = {
    {NumpadKeyboardPid, true, false},
    {SpecialLayoutKeyboardPid, false, true},
};
// The row of a keyboard's product id; no extras when it has none.
inline KeyboardExtras keyboardExtras(const QString &pid)
{
    for (const KeyboardExtras &row : KeyboardExtrasTable)
        if (row.pid == pid)
            return row;
    return {pid, false, false};
}
// ---- end of the lighting editor's keyboards.

// Store page opened from the home page.
inline const QString StoreUrl = QStringLiteral("https://store.kestro.example/");

// The maker's web site and contact page, opened from the about box.
inline const QString WebSiteUrl = QStringLiteral("https://www.kestro.example/");
inline const QString ContactUrl = QStringLiteral("https://www.kestro.example/contact");

// Contact addresses shown in the window's bottom bar.
inline const QString ServiceEmail = QStringLiteral("service@kestro.example");
inline const QString SupportEmail = QStringLiteral("support@kestro.example");

// Default root of the maker's web service (ends with "/"). A different root
// can be set under "/service/root" in data/config.ini.
inline const QString DefaultServiceRoot = QStringLiteral("https://service.kestro.example/");

// Byte that scrambles the stored e-mail of the automatic login in
// data/config.ini. It only keeps the address from being read at a glance; the
// password never goes through it.
constexpr unsigned char ScrambleKey = 0x5A;

// The web service root in use: the config.ini setting when present, else the default.
QString serviceRoot();
// False while the root in use is the placeholder above, which no service answers.
bool serviceRootSet();

// The program's version, "major.minor.patch.build".
QString version();

} // namespace Product
