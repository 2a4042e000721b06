/*
 * Turns single profile options into queue-ready reports. Each function builds a fresh item from
 * its arguments alone, so they can be called in any order. The delay flag given to item() tells
 * the worker to pause after that report.
 */
#include "manager/optionreports.h"

#include "core/global.h"

#include <QColor>

#include <initializer_list>

namespace OptionReports {

namespace {

// Copies `head` to the front of the report, low byte of each value; the list must fit into the
// report's data.
ReportItem item(std::initializer_list<int> head, int type, bool delay)
{
    ReportItem r;
    int i = 0;
    for (int b : head)
        r.data[i++] = static_cast<unsigned char>(b);
    r.type = type;
    r.delay = delay;
    return r;
}

unsigned char low(int value)
{
    return static_cast<unsigned char>(value & 0xFF);
}

int correctionStep(int correction)
{
    switch (correction) {
    case 1: return 5;
    case 2: return 10;
    case 3: return 20;
    default: return 0;
    }
}

} // namespace

ReportItem reportRate(const DeviceConfig &config)
{
    return item({0x00, 0x03, 0x04, 0x00, low(3 - config.reportRate)}, ReportItem::Output, false);
}

ReportItem correction(const DeviceConfig &config)
{
    return item({0x00, 0x03, 0x04, 0x01, 0x00, correctionStep(config.correction)}, ReportItem::Output, true);
}

ReportItem dpiIndex(const DeviceConfig &config)
{
    return item({0x00, 0x03, 0x0E, 0x01, low(config.dpiIndex)}, ReportItem::Output, true);
}

ReportItem transientDpiIndex(int level)
{
    return item({0x00, 0x03, 0x0E, 0x01, low(level)}, ReportItem::Output, false);
}

// The place follows from the level's index, not its position in the list: index 2 starts at byte 4
// + 8 * 2 = 20. If two levels share an index, the later one overwrites the earlier. An invalid
// colour is sent as black.
ReportItem dpiTable(const DeviceConfig &config)
{
    constexpr int LevelBytes = 8;
    constexpr int MaxLevelIndex = (ReportBytes - 4) / LevelBytes - 1;   // 6
    ReportItem r = item({0x00, 0x03, 0x0E, 0x00}, ReportItem::Output, true);
    for (const DpiLevel &level : config.dpiLevels) {
        if (level.index < 0 || level.index > MaxLevelIndex)
            continue;
        const QColor colour = colorFromHex(level.rgb);
        const bool valid = colour.isValid();
        unsigned char *at = r.data.data() + 4 + LevelBytes * level.index;
        at[0] = low(level.index);
        at[1] = low(level.state);
        at[2] = low(level.isXY);
        at[3] = low(level.dpiX / 100 - 1);
        at[4] = low(level.dpiY / 100 - 1);
        at[5] = valid ? low(colour.red()) : 0;
        at[6] = valid ? low(colour.green()) : 0;
        at[7] = valid ? low(colour.blue()) : 0;
    }
    return r;
}

// Options 1 to 4 become bits 0 to 3, and only the value 1 sets a bit: the first and third give
// 0x05. `lockOn` has no effect with `ownCommand`; for the others, lock off sends 0, which releases
// all four.
ReportItem winLock(const DeviceConfig &config, bool ownCommand, bool lockOn)
{
    int bits = 0;
    const int options[] = {config.feature1, config.feature2, config.feature3, config.feature4};
    for (int i = 0; i < 4; ++i) {
        if (options[i] == 1)
            bits |= 1 << i;
    }
    if (ownCommand)
        return item({0x00, 0x03, 0x06, bits}, ReportItem::Output, true);
    return item({0x02, 0x06, lockOn ? bits : 0}, ReportItem::Feature, true);
}

ReportItem audio(const DeviceConfig &config)
{
    return item({0x00, 0x03, 0xE2, 0x01, low(config.dpsPower), low(config.v3dPower), low(config.v3dIndex),
                 low(config.scene), low(config.sensitivity), low(config.footsteps), low(config.voice),
                 low(config.highPitch), low(config.lowPitch)},
                ReportItem::Output, true);
}

} // namespace OptionReports
