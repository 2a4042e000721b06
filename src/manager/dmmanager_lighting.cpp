// The mouse's lighting: its three zones in the layout of its model, the
// linkage of the logo and scroll-wheel zones, host-driven lighting of the
// whole mouse and the setters the page calls.

#include "manager/dmmanager.h"

#include "manager/zonereports.h"

#include <QDebug>

using ZoneReports::ZoneValues;

bool DMManager::isSoundMode(int mode) const
{
    // Model 6 has one sound mode, 9, with broadcast at 10; elsewhere 11 and 13 are sound and the
    // 12 between them is broadcast.
    return device.model == 6 ? mode == 9 : mode == 11 || mode == 13;
}

bool DMManager::isBroadcastMode(int mode) const
{
    return mode == (device.model == 6 ? 10 : 12);
}

void DMManager::enterAdvancedMode()
{
    // Entering and leaving send the same five bytes except the fourth: 0x66 here, 0x88 in
    // leaveAdvancedMode.
    sendBytes({0x00, 0x03, 0x19, 0x66, 0x00}, ReportItem::Output, false);
    qDebug().noquote() << QStringLiteral("---------进入高级模式");
    // Dark until the host's frames arrive.
    writeLevelFrame(0);
}

void DMManager::leaveAdvancedMode()
{
    sendBytes({0x00, 0x03, 0x19, 0x88, 0x00}, ReportItem::Output, false);
    qDebug().noquote() << "--------" << device.name << QStringLiteral("退出高级模式!");
}

void DMManager::sendLightPower(DeviceConfig config)
{
    sendLightingReport(ZoneReports::power(kind(), device.model, config.light.power));
}

// Power goes first in both branches. After it the order depends on the model: model 6 takes the
// colour table before the settings, the others the settings before the table.
void DMManager::sendLight(DeviceConfig config)
{
    const LightZone &light = config.light;
    ZoneReports::Report settings{};
    ZoneReports::settings(kind(), device.model, ZoneReports::Main, ZoneValues::of(light), settings);
    QList<RibbonItem> ribbon;
    sendLightPower(config);
    if (device.model == 6) {
        // Single-colour and DPI effects need no table; the others take it first.
        if (light.mode != 0 && light.mode != 3 && light.mode != 8) {
            // On model 6 a mode that needs a table stops here when no ribbon is found, so the
            // settings are not sent without their colours.
            if (!zoneRibbon(light.ribbon, ribbon))
                return;
            // The last argument is true for mode 9 alone, the sound mode of this model.
            sendColourTable(ribbon, 0x01, light.mode == 9);
        }
        sendLightingReport(settings);
        return;
    }
    sendLightingReport(settings);
    // The settings are already out, so a missing ribbon costs only the table. Modes 3, 16 and 17
    // go without one.
    if (light.mode != 3 && light.mode != 16 && light.mode != 17 && zoneRibbon(light.ribbon, ribbon))
        sendColourTable(ribbon, 0x01, false);
}

// Both sub-zones share this path; the number picks the zone of the settings and the table byte.
// One mode per model carries a table, 1 on model 6 and 2 elsewhere, and the order of table and
// settings follows sendLight.
void DMManager::sendSubZone(const LightSubZone &zone, int number)
{
    ZoneReports::Report settings{};
    ZoneReports::settings(kind(), device.model, number == 2 ? ZoneReports::Second : ZoneReports::Third,
                          ZoneValues::of(zone), settings);
    const int tableByte = number == 2 ? 0x02 : 0x03;
    QList<RibbonItem> ribbon;
    if (device.model == 6) {
        if (zone.mode == 1) {
            if (!zoneRibbon(zone.ribbon, ribbon))
                return;
            sendColourTable(ribbon, tableByte, false);
        }
        sendLightingReport(settings);
        return;
    }
    sendLightingReport(settings);
    if (zone.mode == 2 && zoneRibbon(zone.ribbon, ribbon))
        sendColourTable(ribbon, tableByte, false);
}

void DMManager::sendLight2(DeviceConfig config)
{
    sendSubZone(config.light2, 2);
}

void DMManager::sendLight3(DeviceConfig config)
{
    sendSubZone(config.light3, 3);
}

void DMManager::sendLinkage(DeviceConfig config)
{
    sendLightingReport(ZoneReports::linkage(config.light2.linkage, config.light3.linkage));
}

// The zone is stored and saved before anything is sent, and a false result from the save ends the
// call. A host mode only switches the mouse over, since its colours come as frames and not from
// sendLight.
void DMManager::setLight(LightZone zone)
{
    storeZone(zone, currentConfig.light);
    if (!saveConfigServing())
        return;
    if (isHostMode(currentConfig.light.mode)) {
        enterAdvancedMode();
        return;
    }
    // With lumera on, the mouse stays in advanced mode, but the zone's report is still sent.
    if (device.lumera == 0)
        leaveAdvancedMode();
    sendLight(currentConfig);
}

void DMManager::setLight2(LightSubZone zone)
{
    storeZone(zone, currentConfig.light2);
    if (!saveConfigServing())
        return;
    sendLight2(currentConfig);
}

void DMManager::setLight3(LightSubZone zone)
{
    storeZone(zone, currentConfig.light3);
    if (!saveConfigServing())
        return;
    sendLight3(currentConfig);
}

void DMManager::setLightLinkage(bool linkage, bool save, bool zone2)
{
    (zone2 ? currentConfig.light2 : currentConfig.light3).linkage = linkage ? 1 : 0;
    // Without save the file is left alone but the report still goes out. It carries the linkage of
    // both zones, so changing one resends the other as stored.
    if (save && !saveConfigServing())
        return;
    sendLinkage(currentConfig);
}

void DMManager::setLightPower(bool on)
{
    currentConfig.light.power = on ? 1 : 0;
    if (!saveConfigServing())
        return;
    // Switching off always ends advanced mode. Switching on enters it for a host mode or for
    // lumera, otherwise the power report alone is sent.
    if (!on)
        leaveAdvancedMode();
    else if (isHostMode(currentConfig.light.mode) || device.lumera != 0)
        enterAdvancedMode();
    sendLightPower(currentConfig);
}

void DMManager::setLumeraMode(bool lumera)
{
    device.lumera = lumera ? 1 : 0;
    if (!saveConfigServing())
        return;
    // The zone's mode alone decides; the editor's frames come through its own path.
    if (isHostMode(currentConfig.light.mode))
        enterAdvancedMode();
    else
        leaveAdvancedMode();
}

void DMManager::setLumeraPower(bool on)
{
    device.lumera = on ? 1 : 0;
    // Unlike setLumeraMode, lumera itself is enough to enter advanced mode here, and the flag is
    // written after the switch.
    if (on || isHostMode(currentConfig.light.mode))
        enterAdvancedMode();
    else
        leaveAdvancedMode();
    writeLumeraFlag();
}

void DMManager::restoreLighting()
{
    if (device.model == 10)
        applyLighting();
}

void DMManager::applyLighting()
{
    // The first match wins: lumera, then sound, then broadcast, then the stored zones. A host mode
    // with the power off falls through to the last branch, where sendLight also sends the power
    // state.
    const LightZone &light = currentConfig.light;
    if (device.lumera != 0) {
        enterAdvancedMode();
    } else if (light.power != 0 && isSoundMode(light.mode)) {
        enterAdvancedMode();
        emit soundLinkage();
    } else if (light.power != 0 && isBroadcastMode(light.mode)) {
        enterAdvancedMode();
    } else {
        // The zones go 10 ms apart, and the guard is asked after each wait so that the next zone
        // is not sent once it no longer serves.
        const WaitGuard guard(this);
        sendLight(currentConfig);
        waitMs(10);
        if (!guard.stillServes())
            return;
        sendLight2(currentConfig);
        waitMs(10);
        if (guard.stillServes())
            sendLight3(currentConfig);
    }
}
