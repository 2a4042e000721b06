/*
 * Opens the package as a local file URL and returns the desktop's answer.
 */
#include "platform/installerhandover.h"

#include <QDesktopServices>
#include <QUrl>

namespace InstallerHandover {

bool open(const QString &packagePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(packagePath));
}

} // namespace InstallerHandover
