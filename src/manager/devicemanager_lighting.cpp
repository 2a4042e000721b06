// What the three kinds' lighting senders and setters share: the gradient
// fallback, the pause after each zone report and the Lumera flag's own write.

#include "manager/devicemanager.h"

#include "core/global.h"

#include <QDebug>

bool DeviceManager::zoneRibbon(const QList<RibbonItem> &own, QList<RibbonItem> &ribbon) const
{
    ribbon = own.isEmpty() ? defaultRibbon : own;
    return !ribbon.isEmpty();
}

void DeviceManager::sendLightingReport(const std::array<unsigned char, ReportBytes> &report)
{
    sendReport(report.data(), ReportItem::Output, true);
}

void DeviceManager::writeLumeraFlag()
{
    if (isReleased())
        return;
    // The profiles as last stored: only the flag changes here.
    const bool written = SettingsXml::writeDeviceProfile(device, xmlPath);
    if (!written) {
        qWarning().noquote() << metaObject()->className() << device.name << "settings file not written";
        if (!saveFailureSignalled) {
            saveFailureSignalled = true;
            emit saveFailed();
        }
        return;
    }
    if (isLogin)
        uploadSettings(SettingsXml::deviceFilePath(xmlPath, device.name));
}
