// The headset's lighting: its one zone, host-driven lighting for its own
// sound and broadcast modes or for the lighting editor, and the setters the
// page calls. Only the headsets that take settings from the host are lit.

#include "manager/dhmanager.h"

#include "manager/modelrules.h"
#include "manager/zonereports.h"

#include <QDebug>

namespace {

constexpr int PaletteMode = 9;

} // namespace

void DHManager::enterAdvancedMode(bool editor)
{
    enterAdvancedModeOf(editor, currentConfig);
}

// Takes the profile as an argument so that sendLight can draw the first frame from the copy it was
// given, which need not be currentConfig.
void DHManager::enterAdvancedModeOf(bool editor, const DeviceConfig &config)
{
    // Zone 0 for the editor, the headset's zone 1 for its own modes.
    sendLightingReport(ZoneReports::hostMode(true, editor ? 0 : 1));
    // Level 0 goes straight to the writer, past sendLevelFrame's gates, so the frame is also sent
    // for mode 12.
    writeLevelFrameOf(config, 0);
}

void DHManager::leaveAdvancedMode()
{
    sendLightingReport(ZoneReports::hostMode(false, 0));
}

void DHManager::sendLightPower(DeviceConfig config)
{
    sendLightingReport(ZoneReports::power(kind(), device.model, config.light.power));
}

void DHManager::sendLight(DeviceConfig config)
{
    if (!modelRules(kind(), device.model).hostSettings)
        return;
    const LightZone &light = config.light;
    sendLightPower(config);
    ZoneReports::Report settings{};
    ZoneReports::settings(kind(), device.model, ZoneReports::Main, ZoneReports::ZoneValues::of(light), settings);
    sendLightingReport(settings);
    QList<RibbonItem> ribbon;
    // With neither a ribbon of its own nor a default one, the zone gets its power and settings
    // reports, but host mode and the colour table stay untouched.
    if (!zoneRibbon(light.ribbon, ribbon))
        return;
    if (light.mode == 11 || light.mode == 12)
        enterAdvancedModeOf(false, config);
    else
        leaveAdvancedMode();
    sendColourTable(ribbon, 0x00, light.mode == PaletteMode);
}

void DHManager::setLight(LightZone zone)
{
    storeZone(zone, currentConfig.light);
    if (!saveConfigServing())
        return;
    if (!modelRules(kind(), device.model).hostSettings)
        return;
    // In these modes the host supplies the colours as frames, so the zone's settings report and
    // colour table are not sent.
    if (isHostMode(currentConfig.light.mode)) {
        enterAdvancedMode(false);
        return;
    }
    if (device.lumera == 0)
        leaveAdvancedMode();
    sendLight(currentConfig);
}

void DHManager::setLightPower(bool on)
{
    currentConfig.light.power = on ? 1 : 0;
    if (!saveConfigServing())
        return;
    // The order sets the priority: off ends host lighting, the editor comes before the zone's own
    // host modes, and for any other mode only the power report below is sent.
    if (!on)
        leaveAdvancedMode();
    else if (device.lumera != 0)
        enterAdvancedMode(true);
    else if (isHostMode(currentConfig.light.mode))
        enterAdvancedMode(false);
    sendLightPower(currentConfig);
}

void DHManager::setLumeraMode(bool lumera)
{
    device.lumera = lumera ? 1 : 0;
    if (!saveConfigServing())
        return;
    if (isHostMode(currentConfig.light.mode))
        enterAdvancedMode(false);
    else
        leaveAdvancedMode();
}

void DHManager::setLumeraPower(bool on)
{
    device.lumera = on ? 1 : 0;
    if (on)
        enterAdvancedMode(true);
    else if (isHostMode(currentConfig.light.mode))
        enterAdvancedMode(false);
    else
        leaveAdvancedMode();
    // This write does not copy currentConfig into the list first, unlike saveConfig, so pending
    // edits stay out of the file. It comes last because nothing after it depends on the manager
    // still serving.
    writeLumeraFlag();
}

// Only chooses who drives the lighting again, the editor first. It saves nothing and resends no
// zone settings or colour table.
void DHManager::restoreLighting()
{
    if (!modelRules(kind(), device.model).hostSettings)
        return;
    if (device.lumera != 0)
        enterAdvancedMode(true);
    else if (isHostMode(currentConfig.light.mode))
        enterAdvancedMode(false);
    else
        leaveAdvancedMode();
}

void DHManager::applyLighting()
{
    // The two host branches do not look at hostSettings themselves; applyAll has checked it before
    // calling.
    const DeviceConfig &config = currentConfig;
    const bool on = config.light.power != 0;
    if (on && (config.light.mode == 11 || config.light2.mode == 13)) {
        enterAdvancedMode(false);
        // Tells listeners that a sound mode is active; mode 12 below enters host lighting without
        // this signal.
        emit soundLinkage();
    } else if (on && config.light.mode == 12) {
        enterAdvancedMode(false);
    } else {
        // Also taken when the light is off, whatever the mode, so that the power report reaches
        // the headset.
        sendLight(currentConfig);
    }
}
