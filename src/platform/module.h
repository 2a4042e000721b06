#pragma once
// Parts of the program that bring large libraries along (the web engine, the
// zip library, the sound server's client, the key ring) live in modules
// (beside the executable in the build folder, in the module folder of an
// installed program), loaded on first use, so nothing of them is mapped
// before it is needed. A module that is missing or lacks the function asked
// for is logged once and stays missing; a module is never unloaded. Any thread.

#include <QString>
#include <QtGlobal>

namespace Module {

// The exported function `symbol` of the module `name` (for example
// "quor_archive"), looked for beside the executable, then in the installed
// program's module folder; null when there is none.
QFunctionPointer resolve(const QString &name, const char *symbol);

// Where modules are looked for from now on; empty (the default) means beside
// the executable. Forgets every earlier answer.
void setFolder(const QString &folder);

} // namespace Module
