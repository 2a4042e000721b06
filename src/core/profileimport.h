#pragma once
// Profile export and import as the device managers carry them out: which
// macros travel with an exported profile, and how an imported profile and its
// macros join the device's profiles and macroList. GUI thread only.

#include <QList>
#include <QString>

#include "core/device.h"
#include "core/deviceconfig.h"
#include "core/macro.h"

// The macros of `list` that either layer of the profile calls (feature kind 1),
// each once, in list order.
QList<Macro> macrosCalledBy(const DeviceConfig &config, const QList<Macro> &list);

// The smallest profile index from `start` up that no profile of `configs` uses.
int nextConfigIndex(const QList<DeviceConfig> &configs, int start = 1);

// Writes `config` with the macros of macroList it calls to an export file.
// Nothing is done for an empty path (a cancelled dialog). False when not written.
bool exportProfileFile(const DeviceConfig &config, const QString &path);

// Adds an imported profile to the device as its new current profile
// "PROFILE<n>" and clears the lighting-editor flag. Keyboards and mice append
// the imported macros to macroList under fresh numbers and names "Macro<n>"
// and point the profile's macro calls in both layers at them (a call to a
// macro the file did not carry becomes "0").
// Headsets drop the macros.
void mergeImportedProfile(Device &device, DeviceConfig config, const QList<Macro> &macros, DeviceType::Kind kind);

// Reads an export file and merges it into the device. A file that is empty,
// unreadable or holds no profile adds nothing and gives false. The caller then
// saves the device's settings file and announces the change.
bool importProfileFile(Device &device, const QString &path, DeviceType::Kind kind);
