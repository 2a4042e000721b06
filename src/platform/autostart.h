#pragma once
// Start at log-on: an XDG autostart entry, kestro-quor-engine.desktop in
// $XDG_CONFIG_HOME/autostart. Its presence means the program starts at log-on;
// an Exec line holding "-autorun" means it starts hidden in the tray.

#include <QString>

namespace AutoStart {

QString entryPath();
// The entry's Exec value as written in the file; `present` tells whether there is an entry.
QString command(bool *present);
// Writes the entry atomically for `program`, with "-autorun" when `minimised`.
bool write(const QString &program, bool minimised);
// Removes the entry; true when none is left.
bool remove();
// `argument` quoted by the Desktop Entry rules, as it stands in the file.
QString quotedArgument(const QString &argument);

} // namespace AutoStart
