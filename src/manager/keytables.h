#pragma once
// The byte layouts of key tables and macros as keyboards and mice store them:
// pure functions from profile records to bytes, so each layout is tested
// without a thread or a device. The managers decide when to send them.
//
// A key entry is four bytes: a kind, then its operands. Keyboards keep one
// entry per key index (0..125), mice one per button (1..16 in the tables sent
// as reports, 1..20 in on-board slots, button n at entry n-1). Records whose
// index falls outside a table are ignored, never written past it.

#include <QByteArray>
#include <QList>
#include <QMap>

#include "core/deviceconfig.h"
#include "core/global.h"
#include "core/keyrecords.h"
#include "core/macro.h"

namespace KeyTables {

enum Layout {
    KeyboardReport,   // feature reports 02 01 of keyboards
    KeyboardSlot,     // on-board slot image of a keyboard
    MouseReport,      // feature reports 02 01 of the mouse that takes them
    MouseSlot         // on-board slot image of the other mice
};

enum Layer { MainLayer, FnLayer };

constexpr int EntryBytes = 4;
constexpr int KeyboardEntries = 126;
constexpr int KeyboardReportTableBytes = KeyboardEntries * EntryBytes;   // 504
constexpr int KeyboardSlotTableBytes = 512;
constexpr int MouseTemplateButtons = 20;
constexpr int MouseReportButtons = 16;
constexpr int MouseReportTableBytes = MouseReportButtons * EntryBytes;   // 64
constexpr int MouseSlotButtons = 20;
constexpr int MouseSlotTableBytes = 90;
// Closes the last table of a slot image.
constexpr unsigned char TableMarker[4] = {0x78, 0x56, 0x34, 0x12};

// Lowest code of the layout's own functions (media keys, Fn, slots, Win lock).
constexpr int FirstSpecialCode = 400;
constexpr int WinLockCode = 509;

// What encoding an assignment needs besides the record.
struct Context
{
    Layout layout = KeyboardReport;
    Layer layer = MainLayer;
    // The key names of the device's layout variant, and the default ones.
    const KeyTable *layoutNames = nullptr;
    const KeyTable *plainNames = nullptr;
    // Keyboards: the device has an Fn layer.
    bool hasFn = false;
    // HID consumer usages of the seven media functions.
    const int *mediaUsages = nullptr;
};

// The HID code of a virtual-key code in `names`; 0 when the map has no row.
int hidCode(const KeyTable &names, int vkCode);

// The entry's byte offset of key index (keyboards) or button (mice) `key`;
// -1 when the key lies outside the table.
int entryOffset(Layout layout, int key);

// Writes only the bytes the code names; `slot` false gives the flavour of
// keyboard report tables, which leaves out the slot and connection codes.
void encodeSpecialKey(unsigned char *entry, int code, bool slot);

// Writes one assignment into its entry; kinds the layout leaves alone keep
// the entry as it is.
void encodeAssignment(unsigned char *entry, const KeyAssignment &assignment, const Context &context);

// The records in ascending key order, each into its own entry.
void applyAssignments(QByteArray &table, const QMap<int, KeyAssignment> &assignments, const Context &context);

// The entries a keyboard's layout gives its keys before any assignment.
void keyboardDefaults(QByteArray &table, const QList<KeyBtn> &keys, const KeyTable &names, Layer layer, bool slot);

// Bits 0..3 from the four Win-lock options.
unsigned char winLockBits(const DeviceConfig &config);

// The 20 entries of the mice's button templates.
QByteArray onboardButtonTemplate();
QByteArray reportButtonTemplate();

// A mouse slot table's entry of button k-1 from the layout's default function.
void mouseButtonDefaults(QByteArray &table, const QList<KeyBtn> &keys);

// One 65-byte report and whether the worker pauses after it.
struct Report
{
    QByteArray bytes;
    bool delay = false;
};

// Reports 02 01 n of a keyboard: the 504-byte main table as reports 0..8 and,
// when given, the Fn table as 9..17; the last report of each pauses.
QList<Report> keyboardTableReports(const QByteArray &mainTable, const QByteArray *fnTable);
// Reports 02 01 0..2 of the mouse: its 64-byte main and Fn tables joined.
QList<Report> mouseTableReports(const QByteArray &mainTable, const QByteArray &fnTable);

// ---- macros

// Events a keyboard's stream and every on-board block hold at most.
constexpr int MaxStoredMacroEvents = 127;
constexpr int OnboardMacroBytes = 512;

// The macro as the device stores it: 80 73, then four bytes per event (delay
// low, high, state, code). No events: two zero bytes. `keyboard` maps the
// mouse buttons recorded as 232..234 to F0..F2; `maxEvents` < 0: all.
QByteArray macroImage(const Macro &macro, const KeyTable &names, bool keyboard, int maxEvents = -1);
// 01 00, the image, 00 00.
QByteArray macroStream(const QByteArray &image);
// Reports 02 03 lo hi i carrying the stream 60 bytes at a time.
QList<QByteArray> macroReports(int number, const QByteArray &stream);
// The 512-byte block of on-board macro pages: 01 00, the image of at most
// 127 events, zeros.
QByteArray onboardMacroBlock(const Macro &macro, const KeyTable &names, bool keyboard);

} // namespace KeyTables
