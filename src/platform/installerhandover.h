#pragma once
// Hands a downloaded release package to the desktop's software installer,
// which shows it and asks before anything is installed. The program itself
// never executes a downloaded file. Tests catch the hand-over with
// QDesktopServices::setUrlHandler("file", ...).

#include <QString>

namespace InstallerHandover {

// True when the desktop took the package.
bool open(const QString &packagePath);

} // namespace InstallerHandover
