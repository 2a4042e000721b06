#pragma once
// The platform services that bring large libraries with them (the web
// engine, the sound server's client, the key ring) are modules beside the
// executable, loaded the first time they are needed, so a start maps none of
// them. A module is never unloaded. Any thread.

#include <QString>

namespace PlatformModule {

// The exported `symbol` of module `name` (no suffix); null when the module
// or the symbol is missing, which is logged once per module, as `what` is
// not available.
void *resolve(const char *name, const char *symbol, const char *what);

// Where modules are looked for; empty (the default) means beside the executable.
void setFolder(const QString &folder);

} // namespace PlatformModule
