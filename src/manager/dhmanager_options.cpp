// The headset's audio values.

#include "manager/dhmanager.h"

#include "manager/modelrules.h"
#include "manager/optionreports.h"

// The new value is saved for every headset, but the report follows only if the manager still
// serves and the model has hostSettings.
void DHManager::setDpsPower(bool on)
{
    currentConfig.dpsPower = on ? 1 : 0;
    if (!saveConfigServing())
        return;
    if (modelRules(DeviceType::Handset, device.model).hostSettings)
        sendAudioSettings();
}

void DHManager::setAudioSettings(int dpsPower, int v3dPower, int v3dIndex, int scene, int sensitivity,
                                 int footsteps, int voice, int highPitch, int lowPitch)
{
    // The values are stored as given, with no range check here, and a single save covers all nine.
    DeviceConfig &c = currentConfig;
    c.dpsPower = dpsPower;
    c.v3dPower = v3dPower;
    c.v3dIndex = v3dIndex;
    c.scene = scene;
    c.sensitivity = sensitivity;
    c.footsteps = footsteps;
    c.voice = voice;
    c.highPitch = highPitch;
    c.lowPitch = lowPitch;
    if (!saveConfigServing())
        return;
    if (modelRules(DeviceType::Handset, device.model).hostSettings)
        sendAudioSettings();
}

// The report is built from the whole current profile, so changing one value sends the others
// again. Callers check hostSettings first.
void DHManager::sendAudioSettings()
{
    const ReportItem r = OptionReports::audio(currentConfig);
    sendReport(r.data.data(), r.type, r.delay);
}
