#pragma once
// The system's side of the maker's device drivers: which version of a driver
// file is installed, which one a product's unpacked driver package ships, and
// the start of the package's installer.
//
// Linux needs no driver of the maker's: the products are plain HID devices,
// and the udev rule in udev/ gives the user access to their hidraw nodes. The
// Linux layer therefore reports no versions and no installer, so the checks
// never install or fetch anything, and it never runs a program. Tests put a
// fake layer in its place to drive the checks.

#include <QString>

class DriverInstaller
{
public:
    virtual ~DriverInstaller();

    // False where the products work without the maker's drivers.
    virtual bool driversNeeded() const = 0;
    // Version text ("a.b.c.d") of the installed driver file `driverFile`
    // (its name without extension); empty when there is none.
    virtual QString installedVersion(const QString &driverFile) = 0;
    // Version text of the driver file in the product's unpacked package;
    // empty when there is none.
    virtual QString shippedVersion(const QString &productName, const QString &driverFile) = 0;
    // Path of the installer `installer` (name without extension) in the
    // product's unpacked package; empty when it is not there.
    virtual QString installerPath(const QString &productName, const QString &installer) = 0;
    // Starts the installer with the rights it needs, once its signature has
    // been verified, without waiting for it. True when it started.
    virtual bool startInstaller(const QString &path) = 0;

    // The layer in use: the system's unless another was set.
    static DriverInstaller &instance();
    // Puts `layer` (kept by the caller) in place; null brings back the system's.
    static void setInstance(DriverInstaller *layer);
};
