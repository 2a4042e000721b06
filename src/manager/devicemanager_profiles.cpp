// The profile operations the three kinds share: saving and uploading the
// settings file, naming, numbering, creating, deleting, importing and
// exporting profiles. What each kind sends afterwards is its own.

#include "manager/devicemanager.h"

#include "core/global.h"
#include "core/profileimport.h"
#include "manager/modelrules.h"

#include <QDebug>

// Shared by all managers and also used by writeLumeraFlag: while it is set, further write failures
// are logged but not signalled.
bool DeviceManager::saveFailureSignalled = false;

void DeviceManager::saveConfig()
{
    writeSettings(true);
}

bool DeviceManager::saveConfigServing()
{
    // The guard must exist before the save starts so that it covers the whole of it. On false the
    // callers stop at once and send nothing more.
    const WaitGuard guard(this);
    saveConfig();
    return guard.stillServes();
}

void DeviceManager::saveConfigWithoutUpload()
{
    writeSettings(false);
}

void DeviceManager::storeCurrentConfig()
{
    // Matches on the profile's number, not its list position. If no entry has that number, the
    // list stays as it is.
    for (DeviceConfig &config : device.configs) {
        if (config.index == currentConfig.index) {
            config = currentConfig;
            break;
        }
    }
}

void DeviceManager::writeSettings(bool upload)
{
    // A released manager's record is no longer the page's to keep.
    if (isReleased())
        return;
    // currentConfig is a working copy, so it has to go back into the list first, or the file would
    // miss the latest edits.
    storeCurrentConfig();
    const QString path = SettingsXml::deviceFilePath(xmlPath, device.name);
    // An empty path counts as a failed write and takes the same route below.
    const bool written = !path.isEmpty() && SettingsXml::writeProfile(device, path);
    // The record in memory is current either way.
    emit deviceChanged(device);
    if (!written) {
        qWarning().noquote() << metaObject()->className() << device.name << "settings file not written:" << path;
        if (!saveFailureSignalled) {
            saveFailureSignalled = true;
            emit saveFailed();
        }
        return;
    }
    // Reached only after a successful write, so a file that failed to save is not uploaded.
    if (upload && isLogin)
        uploadSettings(path);
}

void DeviceManager::uploadSettings(const QString &path)
{
    if (!isReleased())
        emit uploadRequested(device.name, path);
}

void DeviceManager::renameConfig(const QString &name)
{
    currentConfig.name = name;
    saveConfig();
}

void DeviceManager::nextConfigIndex(int &number)
{
    number = ::nextConfigIndex(device.configs, number);
}

// The position must be valid, as at() does not allow others. The profile is copied, so edits to
// currentConfig do not touch the list until storeCurrentConfig runs.
void DeviceManager::makeCurrent(int position)
{
    currentConfig = device.configs.at(position);
    device.index = currentConfig.index;
}

bool DeviceManager::takeCurrentProfile()
{
    if (device.configs.isEmpty())
        return false;
    // Stays 0 when no profile has the stored number; makeCurrent then changes device.index to the
    // first profile's number.
    int position = 0;
    for (int i = 0; i < device.configs.size(); ++i) {
        if (device.configs.at(i).index == device.index) {
            position = i;
            break;
        }
    }
    makeCurrent(position);
    return true;
}

DeviceConfig DeviceManager::newProfile(int number, const QList<RibbonItem> &ribbon) const
{
    const ModelRules rules = modelRules(m_type, device.model);
    DeviceConfig config;
    config.index = number;
    config.name = QStringLiteral("PROFILE%1").arg(number);
    config.light.type = rules.newProfileType;
    config.light.rgb = QString::fromLatin1(rules.newProfileRgb);
    config.light.centerX = device.width / 2;
    config.light.centerY = device.height / 2;
    config.light.ribbon = ribbon;
    return config;
}

bool DeviceManager::deleteConfig(int position)
{
    // The last profile cannot be deleted, which keeps position 0 valid for makeCurrent below.
    if (device.configs.size() < 2)
        return false;
    if (position >= 0 && position < device.configs.size())
        device.configs.removeAt(position);
    makeCurrent(0);
    // Cleared before the save so that the file holds the new flag along with the new current
    // profile.
    device.lumera = 0;
    if (saveConfigServing())
        applyNewProfile();
    return true;
}

void DeviceManager::createConfig(QList<RibbonItem> gradient)
{
    defaultRibbon = gradient;
    int number = 1;
    // The number goes in as 1 and comes back as the one to use; a 3 also names the profile
    // PROFILE3.
    nextConfigIndex(number);
    device.configs.append(newProfile(number, defaultRibbon));
    device.lumera = 0;
    // Has to follow the append, since the new profile is found as the last entry.
    makeCurrent(device.configs.size() - 1);
    if (saveConfigServing())
        applyNewProfile();
}

bool DeviceManager::importConfig(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (!importProfileFile(device, path, DeviceType::Kind(m_type))) {
        qWarning().noquote() << metaObject()->className() << device.name << "no profile imported from" << path;
        return false;
    }
    importedMacros();
    // Relies on the import having added its profile at the end of the list.
    makeCurrent(device.configs.size() - 1);
    if (saveConfigServing())
        applyNewProfile();
    return true;
}

bool DeviceManager::exportConfig(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Takes the working copy, so edits not yet stored in the list are exported too.
    const bool written = exportProfileFile(currentConfig, path);
    if (!written)
        qWarning().noquote() << metaObject()->className() << device.name << "profile not exported to" << path;
    return written;
}

void DeviceManager::applyAllAndSave()
{
    // Sending comes before saving here, so the guard spans applyAll, and the save is skipped if
    // the manager no longer serves.
    const WaitGuard guard(this);
    applyAll();
    if (guard.stillServes())
        saveConfig();
}
