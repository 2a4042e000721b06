#pragma once
// Writes to the program's INI files (config.ini, language.ini) in the format
// QSettings reads, but atomically: the new file is written and checked beside
// the old one and only then takes its place, so a full disk leaves the old
// file whole. QSettings alone may leave an emptied file and report no error.
// A failed write removes its temporary file; writes take turns (threads and
// processes alike) under a lock the kernel drops when its holder dies, and
// the next write removes what a killed one left behind.

#include <QString>
#include <QVariant>

namespace IniFile {

// Stores one value (a key such as "/list/deviceList"). False, with a log
// line, when the file could not be written; the old file is then unchanged.
bool setValue(const QString &path, const QString &key, const QVariant &value);

} // namespace IniFile
