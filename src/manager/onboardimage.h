#pragma once
// The byte layouts of the acknowledged on-board write that the key-table code
// does not already build: the two 512-byte key tables of keyboards that keep
// one on-board profile, the 192-byte data image of the mouse that stores its
// profiles by slot, the pages cut from any image and the 512-byte macro block
// of that mouse. Pure functions, so each layout is tested without a device.

#include <QByteArray>
#include <QList>

#include "core/deviceconfig.h"
#include "core/global.h"
#include "core/keyrecords.h"
#include "core/macro.h"

namespace OnboardImage {

constexpr int KeyTableBytes = 512;
constexpr int DataImageBytes = 192;
constexpr int MaxDataDpiLevels = 6;

// The main and Fn key tables: the layout's defaults, then the profile's
// assignments, and the lock bits and marker closing the main table.
void keyboardTables(const QList<KeyBtn> &keys, const KeyTable &names, const DeviceConfig &config,
                    const int *mediaUsages, QByteArray &main, QByteArray &fn);

// The data image: button template, assignments (unless `keepDefaults`), DPI
// levels and options. `buttonTemplate` holds at least 16 entries.
QByteArray mouseDataImage(const QByteArray &buttonTemplate, const DeviceConfig &config, const KeyTable &names,
                          const int *mediaUsages, bool hasFn, bool keepDefaults);

// Bytes size*n .. size*n+size-1 of `buffer`, zero-padded past its end; empty
// when page n starts outside the buffer.
QByteArray page(const QByteArray &buffer, int n, int size);

// The macro block of the slot-storing mouse: its number (low, high) and the
// image of at most 510 bytes.
QByteArray numberedMacroBlock(int number, const QByteArray &image);

} // namespace OnboardImage
