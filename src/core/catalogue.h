#pragma once
// The downloaded device catalogues: one file of wireless dongles and two of
// keyboards, mice and headsets, each the Base64 text of an XML document with
// one row per product. Also the check whether the web service holds a newer
// catalogue archive than the one last fetched.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "core/device.h"

namespace Catalogue {

// Folder of the catalogue files under the data folder, and the archive that
// fills it on the web service.
QString folder();
inline const QString ArchiveName = QStringLiteral("device_list.zip");
// config.ini key of the server time of the last archive whose download began.
inline const QString ArchiveTimeKey = QStringLiteral("/list/deviceList");
inline const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

// The rows of a catalogue file in document order. A missing or unreadable
// file has none. Rows whose name or driver could not safely become part of a
// file path are skipped and logged.
QList<Dongle> readDongles(const QString &path);
QList<Device> readDevices(const QString &path);

// The server's time of the archive when it is newer than the stored time of
// the last download; none when it is not, or the answer is no time. A stored
// time that is missing, unreadable or earlier than `floor` counts as `floor`.
std::optional<QDateTime> newerArchiveTime(const QByteArray &answer, const QString &stored,
                                          const QString &floor);

} // namespace Catalogue
