#pragma once
// A driver layer of a system that needs the maker's drivers, put in place of
// the system's for as long as it lives. Versions and installers are what the
// test sets; installers are only recorded, never run.

#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>

#include "platform/driverinstaller.h"

namespace QuorTest {

class FakeDriverInstaller : public DriverInstaller
{
public:
    FakeDriverInstaller() { DriverInstaller::setInstance(this); }
    ~FakeDriverInstaller() override { DriverInstaller::setInstance(nullptr); }
    FakeDriverInstaller(const FakeDriverInstaller &) = delete;
    FakeDriverInstaller &operator=(const FakeDriverInstaller &) = delete;

    QMap<QString, QString> installed;   // driver file -> installed version
    QMap<QString, QString> shipped;     // product name -> version its package ships
    QSet<QString> withInstaller;        // products whose package holds its installer
    QStringList asked;                  // products whose package was looked at, in order
    QStringList started;                // "product/installer" of every start, in order
    std::function<void(const QString &)> onStart;   // runs as an installer starts

    bool driversNeeded() const override { return true; }
    QString installedVersion(const QString &driverFile) override { return installed.value(driverFile); }
    QString shippedVersion(const QString &productName, const QString &) override
    {
        asked << productName;
        return shipped.value(productName);
    }
    QString installerPath(const QString &productName, const QString &installer) override
    {
        return withInstaller.contains(productName) ? productName + QLatin1Char('/') + installer : QString();
    }
    bool startInstaller(const QString &path) override
    {
        started << path;
        if (onStart)
            onStart(path);
        return true;
    }
};

} // namespace QuorTest
