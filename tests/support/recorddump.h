#pragma once
// Flattens records into "field=value" lines so that tests compare whole
// records with QCOMPARE and see the first field that differs.

#include <QStringList>

#include "core/device.h"
#include "core/deviceconfig.h"
#include "core/macro.h"

namespace RecordDump {

// The device's profile state: index, lumera, point, mr1..mr4 and every profile.
QStringList device(const Device &device);
// Every field of a profile, each line starting with `prefix`.
QStringList config(const DeviceConfig &config, const QString &prefix = QString());
QStringList macro(const Macro &macro, const QString &prefix = QString());
QStringList macros(const QList<Macro> &macros);
// Colour with alpha as #aarrggbb, or "invalid".
QString colour(const QColor &color);

} // namespace RecordDump
