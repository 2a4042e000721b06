// The main window's check of the maker's device drivers: the comparison of
// the installed driver with the one a product's package ships, and the start
// of the package's installer. The system's side is the DriverInstaller layer;
// on Linux it reports that no driver is needed, so nothing is installed or
// fetched there. GUI thread only.

#include "window/mainwindow.h"

#include "core/catalogue.h"
#include "core/global.h"
#include "core/product.h"
#include "core/version.h"
#include "manager/filemanager.h"
#include "platform/driverinstaller.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkReply>
#include <QSettings>

#include <optional>

namespace {

struct DriverPair
{
    QString file;
    QString installer;
};

// The catalogue's "driver file,installer"; parts after the second are ignored.
std::optional<DriverPair> driverPair(const QString &driver)
{
    const QStringList parts = driver.split(QLatin1Char(','));
    if (parts.size() < 2)
        return std::nullopt;
    return DriverPair{parts.at(0), parts.at(1)};
}

} // namespace

QString MainWindow::installedDriverVersion(const QString &driver)
{
    const auto pair = driverPair(driver);
    return pair ? DriverInstaller::instance().installedVersion(pair->file) : QString();
}

QString MainWindow::shippedDriverVersion(const QString &name, const QString &driver)
{
    const auto pair = driverPair(driver);
    return pair ? DriverInstaller::instance().shippedVersion(name, pair->file) : QString();
}

bool MainWindow::driverOutdated(const QString &name, const QString &driver)
{
    QString installed;
    QString shipped;
    if (DriverInstaller::instance().driversNeeded()) {
        installed = installedDriverVersion(driver);
        shipped = shippedDriverVersion(name, driver);
    }
    qDebug() << "compareVersion" << name << installed << shipped;
    if (shipped.isEmpty())
        return false;
    return installed.isEmpty() || Version::isNewer(shipped, installed);
}

void MainWindow::checkDeviceDriver(Device &device)
{
    if (!driverOutdated(device.name, device.driver))
        return;
    // Already handed to the pages (a package that arrived later): it leaves
    // as a removal does, its workers stopped before its handles close.
    const int at = deviceIndex(device.pid);
    if (at >= 0 && deviceList.at(at).opened)
        deviceOut(Product::VendorId, device.pid, true);
    else
        releaseHandles(device.name, !device.viaDongle);
    device.opened = false;
    runDriverInstaller(device.name, device.driver);
}

void MainWindow::checkDongleDriver(Dongle *dongle)
{
    if (!dongle || !driverOutdated(dongle->name, dongle->driver))
        return;
    // A listed dongle leaves as in a removal: its paired device first.
    if (dongleList.contains(dongle) && dongle->opened)
        deviceOut(Product::VendorId, dongle->pid, true);
    else
        releaseHandles(dongle->name, true);
    dongle->opened = false;
    runDriverInstaller(dongle->name, dongle->driver);
}

bool MainWindow::runDriverInstaller(const QString &name, const QString &driver)
{
    const auto pair = driverPair(driver);
    DriverInstaller &layer = DriverInstaller::instance();
    const QString installer = pair ? layer.installerPath(name, pair->installer) : QString();
    return !installer.isEmpty() && layer.startInstaller(installer);
}

bool MainWindow::installDriverPackage(const QString &name, const QString &driver)
{
    const auto pair = driverPair(driver);
    DriverInstaller &layer = DriverInstaller::instance();
    if (!pair || !layer.driversNeeded())
        return false;
    if (!layer.installerPath(name, pair->installer).isEmpty())
        return runDriverInstaller(name, driver);
    getDeviceDriver(name);
    return false;
}

void MainWindow::getDeviceDriver(const QString &name)
{
    if (!isSafeName(name))
        return;
    const QString file = name + QStringLiteral(".zip");
    const QString folder = name + QStringLiteral("/driver");
    // The download goes on in the query's answer: the window never waits for the service.
    const auto answered = [this, name, file, folder](const QByteArray &answer) {
        if (answer.contains("No such file")) {
            qDebug().noquote() << QStringLiteral("No such file:%1").arg(file);
            return;
        }
        // Released once the download has ended.
        auto *files = new FileManager(this);
        files->setImageName(name);
        // Every call downloads again; the time, stored once the package is
        // unpacked, is kept for reference only.
        const QDateTime server = QDateTime::fromString(QString::fromUtf8(answer).trimmed(), Catalogue::TimeFormat);
        if (server.isValid())
            files->setTimeToStore(QStringLiteral("/driver/") + name, server.toString(Catalogue::TimeFormat));
        connect(files, &FileManager::finished, files, &QObject::deleteLater);
        files->download(file, folder, dataPath + QStringLiteral("/driver"));
    };
    QNetworkReply *query = FileManager::askLastModified(folder + QLatin1Char('/') + file);
    if (!query) {
        answered(QByteArray());
        return;
    }
    connect(query, &QNetworkReply::finished, this, [query, answered] {
        query->deleteLater();
        answered(FileManager::lastModifiedAnswer(query));
    });
}

void MainWindow::onDriverEvent(QVariant data)
{
    const QString name = data.toString();
    qDebug().noquote() << "收到广播：CUSTOM_EVENT_DRIVER" << name;
    if (!name.isEmpty())
        initDeviceDriver(name);
}

void MainWindow::initDeviceDriver(const QString &name)
{
    qDebug().noquote() << "initDeviceDriver" << name;
    for (Dongle *dongle : qAsConst(dongleList)) {
        if (dongle->name == name && dongle->opened) {
            checkDongleDriver(dongle);
            break;
        }
    }
    for (int i = 0; i < deviceList.size(); ++i) {
        if (deviceList.at(i).name == name && deviceList.at(i).opened) {
            // The check updates the list itself when it takes the device offline.
            Device device = deviceList.at(i);
            checkDeviceDriver(device);
            break;
        }
    }
}
