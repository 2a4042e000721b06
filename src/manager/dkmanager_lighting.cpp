// The keyboard's lighting: zone reports and tables per model, the switches
// between the zones' own effects, host-driven zones and the lighting editor,
// and the setters the page calls.

#include "manager/dkmanager.h"

#include "manager/modelrules.h"
#include "manager/zonereports.h"

#include <QDebug>

using ZoneReports::ZoneValues;

namespace {

// Modes whose colours the host streams (sound spectrum, broadcast, sound level).
bool hostMode(int mode)
{
    // Modes 11, 12 and 13. Models 3 and 4 test 11 and 12 separately in sendMainZone, so a change
    // to this range does not reach them there.
    return mode >= 11 && mode <= 13;
}

constexpr int PaletteMode = 9;
constexpr int KeyColourMode = 10;

} // namespace

void DKManager::enterLumeraMode()
{
    // The same report serves the whole keyboard and single zones: zone number 0 here, 1 to 3 in
    // outSoundRazerMode and enterHostZone.
    sendLightingReport(ZoneReports::hostMode(true, 0));
    qDebug().noquote() << "--------" << device.name << QStringLiteral("进入Lumera模式");
}

void DKManager::leaveLumeraMode()
{
    sendLightingReport(ZoneReports::hostMode(false, 0));
    qDebug().noquote() << "--------" << device.name << QStringLiteral("退出Lumera模式");
}

void DKManager::outSoundRazerMode(int type)
{
    sendLightingReport(ZoneReports::hostMode(false, type));
    qDebug().noquote() << "--------" << device.name << QStringLiteral("退出高级模式!type =") << type;
}

void DKManager::enterAdvancedMode(int type)
{
    enterHostZone(type, currentConfig);
}

void DKManager::enterHostZone(int type, const DeviceConfig &config)
{
    // The zone is switched first and given 50 ms before the dark frame, then another 50 ms before
    // the caller continues. Zone 3 gets no frame here, only the waits.
    sendLightingReport(ZoneReports::hostMode(true, type));
    qDebug().noquote() << "--------" << device.name << QStringLiteral("进入高级模式!type =") << type;
    const WaitGuard guard(this);
    waitMs(50);
    // The guard is asked after the wait, and when it says the keyboard is no longer served the
    // frame is not sent.
    if (!guard.stillServes())
        return;
    // The zone starts dark until the host's frames arrive.
    if (type == 1 && hostMode(config.light.mode))
        writeSpectrumFrameOf(config, QVector<SpectrumBar>(40));
    else if (type == 2 && hostMode(config.light2.mode))
        writeLevelFrameOf(config, 0);
    waitMs(50);
}

void DKManager::sendLightPower(DeviceConfig config)
{
    sendLightingReport(ZoneReports::power(kind(), device.model, config.light.power));
    qDebug().noquote() << (config.light.power != 0 ? QStringLiteral("--------打开灯光") : QStringLiteral("--------关闭灯光"));
}

// The profile is taken by value, so the send keeps working on one consistent copy through its
// waits, even if currentConfig changes meanwhile.
void DKManager::sendLight(DeviceConfig config)
{
    const int model = device.model;
    // Other models have no main zone to send here, and not even the power report goes out.
    if (model != 2 && model != 3 && model != 4 && model != 5 && model != 10)
        return;
    sendLightPower(config);
    sendMainZone(config);
}

void DKManager::sendMainZone(const DeviceConfig &config)
{
    const LightZone &light = config.light;
    const int model = device.model;
    ZoneReports::Report settings{};
    const bool hasSettings = ZoneReports::settings(kind(), model, ZoneReports::Main, ZoneValues::of(light), settings);
    QList<RibbonItem> ribbon;
    const WaitGuard guard(this);

    // Per-key colours belong to mode 7 on model 2 and to mode 10 on model 5. The key table goes
    // first, and the settings report follows after 100 ms.
    if (model == 2 || model == 5) {
        if (light.mode == (model == 2 ? 7 : KeyColourMode))
            sendKeyLightTable(light.keyLights);
        waitMs(100);
        if (hasSettings && guard.stillServes())
            sendLightingReport(settings);
        return;
    }

    if (model == 10) {
        // In this mode model 10 gets the key table alone: no settings, no zone switch and no
        // colour table.
        if (light.mode == KeyColourMode) {
            sendKeyLightTable(light.keyLights);
            return;
        }
        sendLightingReport(settings);
        // Only modes 0, 1 and 4 are accompanied by an effect table on this model, whereas models 3
        // and 4 send it for every mode that gets that far.
        if (light.mode == 0 || light.mode == 1 || light.mode == 4)
            sendEffectTable(config);
        // If zoneRibbon gives no usable colours, the zone switch is skipped together with the
        // colour table.
        if (!guard.stillServes() || !zoneRibbon(light.ribbon, ribbon))
            return;
        // The host switch has to match the mode just sent: a host mode hands zone 1 to the
        // streamed frames, and any other mode returns it to its own effects.
        if (hostMode(light.mode))
            enterHostZone(1, config);
        else
            outSoundRazerMode(1);
        if (guard.stillServes())
            sendColourTable(ribbon, 0x00, light.mode == PaletteMode);
        return;
    }

    // Models 3 and 4: the colour table goes before the settings report.
    if (light.mode == KeyColourMode) {
        sendKeyLightTable(light.keyLights);
        if (guard.stillServes())
            sendLightingReport(settings);
        return;
    }
    if (!zoneRibbon(light.ribbon, ribbon))
        return;
    // Mode 13 falls in the else branch here, although hostMode() accepts it.
    if (light.mode == 11 || light.mode == 12)
        enterLumeraMode();
    else
        leaveLumeraMode();
    sendColourTable(ribbon, 0x00, light.mode == PaletteMode);
    if (!guard.stillServes())
        return;
    sendLightingReport(settings);
    // The effect table is held back for 100 ms after the settings and dropped if the keyboard
    // stopped being served in that time.
    waitMs(100);
    if (guard.stillServes())
        sendEffectTable(config);
}

void DKManager::sendLight2(DeviceConfig config)
{
    const LightSubZone &zone = config.light2;
    const WaitGuard guard(this);
    // Only model 10 switches its second zone by report. On other models the settings and colours
    // go out directly.
    if (device.model == 10) {
        if (hostMode(zone.mode))
            enterHostZone(2, config);
        else
            outSoundRazerMode(2);
    }
    if (!guard.stillServes())
        return;
    ZoneReports::Report settings{};
    if (ZoneReports::settings(kind(), device.model, ZoneReports::Second, ZoneValues::of(zone), settings))
        sendLightingReport(settings);
    QList<RibbonItem> ribbon;
    // The second argument tells the zones' colour tables apart: 0x00 for the main zone, 0x10 for
    // the second and 0x20 for the third.
    if (zoneRibbon(zone.ribbon, ribbon))
        sendColourTable(ribbon, 0x10, false);
}

void DKManager::sendLight3(DeviceConfig config)
{
    const LightSubZone &zone = config.light3;
    const WaitGuard guard(this);
    // In contrast to sendLight2, the switch is sent without looking at the model.
    if (hostMode(zone.mode))
        enterHostZone(3, config);
    else
        outSoundRazerMode(3);
    if (!guard.stillServes())
        return;
    ZoneReports::Report settings{};
    if (ZoneReports::settings(kind(), device.model, ZoneReports::Third, ZoneValues::of(zone), settings))
        sendLightingReport(settings);
    QList<RibbonItem> ribbon;
    if (zoneRibbon(zone.ribbon, ribbon))
        sendColourTable(ribbon, 0x20, false);
}

void DKManager::editorEntry()
{
    // All three zones are taken out of host mode first, and after 50 ms the whole keyboard is
    // handed to the editor. editorExit undoes this by leaving that mode and sending the stored
    // zones again.
    outSoundRazerMode(1);
    outSoundRazerMode(2);
    outSoundRazerMode(3);
    const WaitGuard guard(this);
    waitMs(50);
    if (guard.stillServes())
        enterLumeraMode();
}

void DKManager::editorExit()
{
    leaveLumeraMode();
    const WaitGuard guard(this);
    waitMs(50);
    if (!guard.stillServes())
        return;
    // The zones are sent from currentConfig, so any change to the lighting must be stored there
    // before editorExit is called.
    sendZones();
}

void DKManager::sendZones()
{
    const WaitGuard guard(this);
    // Zones go out one after another with 10 ms between them, and the guard is asked before each
    // further zone because the sends themselves also wait.
    sendLight(currentConfig);
    waitMs(10);
    if (!guard.stillServes())
        return;
    sendLight2(currentConfig);
    waitMs(10);
    if (guard.stillServes())
        sendLight3(currentConfig);
}

void DKManager::setLight(LightZone zone)
{
    // The zone is stored and saved before anything is sent. If saveConfigServing() returns false,
    // the new values stay in currentConfig but no report goes out. The other setters keep the same
    // order.
    storeZone(zone, currentConfig.light);
    if (!saveConfigServing())
        return;
    const int mode = currentConfig.light.mode;
    switch (device.model) {
    case 2:
    case 5:
        sendLight(currentConfig);
        break;
    case 3:
    case 4:
        // For a host mode, models 3 and 4 are only switched to host control. Settings and colour
        // table are not sent.
        if (hostMode(mode)) {
            enterLumeraMode();
            break;
        }
        // While the lighting editor is on (lumera not 0) the keyboard is not taken out of its mode
        // at this point.
        if (device.lumera == 0)
            leaveLumeraMode();
        sendLight(currentConfig);
        break;
    case 10:
        if (hostMode(mode))
            enterAdvancedMode(1);
        else
            sendLight(currentConfig);
        break;
    default:
        break;
    }
}

void DKManager::setLight2(LightSubZone zone)
{
    storeZone(zone, currentConfig.light2);
    if (!saveConfigServing())
        return;
    const WaitGuard guard(this);
    // Model 4 has no switch for a single zone here, so the whole keyboard enters the host mode,
    // while model 10 switches zone 2 alone. sendLight2 follows in either case.
    if (hostMode(currentConfig.light2.mode)) {
        if (device.model == 4)
            enterLumeraMode();
        else if (device.model == 10)
            enterAdvancedMode(2);
    }
    if (guard.stillServes())
        sendLight2(currentConfig);
}

void DKManager::setLight3(LightSubZone zone)
{
    storeZone(zone, currentConfig.light3);
    if (!saveConfigServing())
        return;
    const WaitGuard guard(this);
    // Only model 10 enters the host mode ahead of the send. The settings and colours of zone 3
    // follow for any mode.
    if (device.model == 10 && hostMode(currentConfig.light3.mode))
        enterAdvancedMode(3);
    if (guard.stillServes())
        sendLight3(currentConfig);
}

void DKManager::setLightPower(bool on)
{
    currentConfig.light.power = on ? 1 : 0;
    if (!saveConfigServing())
        return;
    // Switching off first ends the keyboard-wide host mode and that of zones 1 to 3, and sends the
    // power report last.
    if (!on) {
        leaveLumeraMode();
        for (int type = 1; type <= 3; ++type)
            outSoundRazerMode(type);
        sendLightPower(currentConfig);
        return;
    }
    const int model = device.model;
    // These models have no host control to restore, so the power report is enough.
    if (model != 3 && model != 4 && model != 10) {
        sendLightPower(currentConfig);
    } else if (device.lumera != 0) {
        // With the editor on, host control is set up before the light is turned on.
        const WaitGuard guard(this);
        editorEntry();
        if (guard.stillServes())
            sendLightPower(currentConfig);
    } else {
        // Its main zone starts with the power report.
        editorExit();
    }
}

void DKManager::setLumeraMode(bool lumera)
{
    // The flag is part of the device data, so it is set before the save. setLumeraPower differs in
    // that it changes the lighting first and writes the flag afterwards.
    device.lumera = lumera ? 1 : 0;
    if (!saveConfigServing())
        return;
    if (lumera)
        editorEntry();
    else
        editorExit();
}

void DKManager::setLumeraPower(bool on)
{
    device.lumera = on ? 1 : 0;
    const WaitGuard guard(this);
    if (on)
        editorEntry();
    else
        editorExit();
    // editorEntry and editorExit both wait, so the flag is written only if the keyboard is still
    // being served when they return.
    if (guard.stillServes())
        writeLumeraFlag();
}

void DKManager::restoreLighting()
{
    if (device.model != 10)
        return;
    if (device.lumera != 0)
        editorEntry();
    else
        editorExit();
}

void DKManager::applyLighting()
{
    // The editor has priority: while it is on, no stored zone is sent and soundLinkage is not
    // emitted.
    if (device.lumera != 0) {
        editorEntry();
        return;
    }
    const DeviceConfig config = currentConfig;
    // Unlike the mouse and headset, whatever the main zone's power.
    for (int mode : {config.light.mode, config.light2.mode, config.light3.mode}) {
        // One zone in mode 11 or 13 is enough, and the break keeps the signal to a single
        // emission: modes 11, 2 and 13 emit it once. Mode 12 is streamed as well but does not need
        // sound.
        if (mode == 11 || mode == 13) {
            emit soundLinkage();
            break;
        }
    }
    sendZones();
}

void DKManager::refreshData()
{
    // Posted by a profile operation; the keyboard may have left since.
    if (isReleased())
        return;
    const int model = device.model;
    if (model == 1)
        return;
    // Model 10 receives its keys as a slot image, then the lock options and the lighting. The
    // others get only lighting here, with the second zone added for model 4.
    if (model == 10) {
        writeCurrentSlot(currentConfig.index);
        sendWinLock(currentConfig);
        applyLighting();
        return;
    }
    const WaitGuard guard(this);
    sendLight(currentConfig);
    if (model == 4) {
        waitMs(10);
        if (guard.stillServes())
            sendLight2(currentConfig);
    }
}
