#pragma once
// The headset's manager: its profiles, audio settings and lighting, on the
// frame the managers share. It reads no replies: its worker's are dropped.

#include "manager/devicemanager.h"

class DHManager : public DeviceManager
{
    Q_OBJECT

public:
    explicit DHManager(QObject *parent = nullptr);

    void readLayout(Device &device) override;
    // Headsets that take settings from the host get their audio and lighting.
    void applyAll() override;
    // Back to a default profile that keeps its number and name.
    void resetConfig() override;
    // Only headsets that take settings from the host switch.
    void switchConfig(int position) override;

    // ---- audio
    // Saved always; sent only to headsets that take settings from the host.
    virtual void setDpsPower(bool on);
    virtual void setAudioSettings(int dpsPower, int v3dPower, int v3dIndex, int scene, int sensitivity,
                                  int footsteps, int voice, int highPitch, int lowPitch);
    // currentConfig's audio values.
    virtual void sendAudioSettings();

    // ---- lighting
    void sendLightPower(DeviceConfig config) override;
    void sendLight(DeviceConfig config) override;
    void setLight(LightZone zone) override;
    void setLightPower(bool on) override;
    void setLumeraMode(bool lumera) override;
    void setLumeraPower(bool on) override;
    void restoreLighting() override;
    void applyLighting() override;
    // Host-driven lighting: for the lighting editor (`editor`) or for the
    // headset's own zone; a dark level frame follows.
    virtual void enterAdvancedMode(bool editor);
    void leaveAdvancedMode();

protected:
    void applyNewProfile() override { applyAll(); }
    void enterAdvancedModeOf(bool editor, const DeviceConfig &config);
    // Modes 11 to 13 of the headset's zone: its colours come from the host.
    static bool isHostMode(int mode) { return mode >= 11 && mode <= 13; }
};
