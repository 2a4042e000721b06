/*
 * Answers the driver checks for a system that needs no drivers: the built-in layer reports empty
 * versions and paths and refuses to start an installer, unless setInstance() has put another layer
 * in front of it.
 */
#include "platform/driverinstaller.h"

#include <QDebug>

namespace {

class LinuxDriverInstaller : public DriverInstaller
{
public:
    bool driversNeeded() const override
    {
        // The initialiser of a static runs once, so the message is logged at the first question
        // only, however often the checks ask.
        static const bool logged = [] {
            qDebug() << "drivers: none needed on this system, the udev rule gives access to the devices";
            return true;
        }();
        Q_UNUSED(logged)
        return false;
    }
    QString installedVersion(const QString &) override { return QString(); }
    QString shippedVersion(const QString &, const QString &) override { return QString(); }
    QString installerPath(const QString &, const QString &) override { return QString(); }
    bool startInstaller(const QString &path) override
    {
        // Nothing downloaded is ever run here.
        qWarning().noquote() << "drivers: installers are not run on this system:" << path;
        return false;
    }
};

// Not owned: a layer set here must outlive its use, or be taken out again with null.
DriverInstaller *current = nullptr;

} // namespace

DriverInstaller::~DriverInstaller() = default;

DriverInstaller &DriverInstaller::instance()
{
    static LinuxDriverInstaller system;
    return current ? *current : system;
}

void DriverInstaller::setInstance(DriverInstaller *layer)
{
    current = layer;
}
