#pragma once
// Small helpers for tests of settings files: raw file access and record builders.

#include <QByteArray>
#include <QString>

#include "core/device.h"
#include "core/deviceconfig.h"

namespace SettingsTest {

// Writes the bytes to the file, creating its folder; false when that fails.
bool writeFile(const QString &path, const QByteArray &bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);

// Writes the device's settings file with two profiles, P1 (current) and P2;
// a `mode` of 0 or more is their main zone's lighting mode.
bool writeTwoProfiles(Device device, int mode = -1);

KeyAssignment assignment(const Key &key, int keyIndex, int type, const QString &value, int mode = 0, int repeat = 0);

} // namespace SettingsTest
