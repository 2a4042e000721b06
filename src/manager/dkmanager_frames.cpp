// The keyboard's spectrum frame: 20 columns, each showing the sum of a bar
// from each end of the 40 bars, over the keys of the layout.

#include "manager/dkmanager.h"

#include "manager/colourmath.h"
#include "manager/lightingreports.h"

#include <cmath>

using namespace LightingReports;

namespace {

// Infinities and NaN become 0, and other values are clamped to ±2,000,000,000 before the cast,
// because converting a double outside int's range is undefined behaviour.
int truncated(double v)
{
    return std::isfinite(v) ? static_cast<int>(qBound(-2.0e9, v, 2.0e9)) : 0;
}

} // namespace

void DKManager::light2GradientTable(QList<QColor> &table) const
{
    table = ColourMath::gradientTable(currentConfig.light2.ribbon);
}

void DKManager::sendSpectrumFrame(QVector<SpectrumBar> bars)
{
    // Frames go out only while the main zone is in mode 11, is powered and framesFree() agrees.
    // The direct call to writeSpectrumFrame makes none of these checks.
    if (currentConfig.light.mode == 11 && currentConfig.light.power != 0 && framesFree())
        writeSpectrumFrame(bars);
}

void DKManager::writeSpectrumFrame(QVector<SpectrumBar> bars)
{
    writeSpectrumFrameOf(currentConfig, bars);
}

void DKManager::writeSpectrumFrameOf(const DeviceConfig &config, const QVector<SpectrumBar> &bars)
{
    FrameLayout layout;
    // Columns pair bar k with bar 39 - k: nothing else can be drawn.
    if (bars.size() != 40 || !frameLayout(kind(), device.model, SpectrumFrame, layout))
        return;
    const QList<QColor> table = ColourMath::gradientTable(config.light.ribbon);
    if (table.isEmpty())
        return;
    const int columns = bars.size() / 2;
    // Spreads the gradient over the 20 columns: a table of 100 colours gives a step of 5, so
    // column 3 takes entry 15. The qMin below keeps the index inside the table.
    const float step = float(table.size()) / columns;
    const float columnWidth = float(device.width) / columns;
    QVector<QColor> colours(layout.slotCount(), QColor(0, 0, 0));
    for (int k = 0; k < columns; ++k) {
        const QColor colour = table.at(qMin(table.size() - 1, truncated(k * step)));
        // Column 0 adds bars 0 and 39, column 19 adds bars 19 and 20. previousSpectrum is read at
        // the same indices, so it must already hold 40 entries.
        const double now = bars.at(k).level + bars.at(39 - k).level;
        const double before = previousSpectrum.at(k).level + previousSpectrum.at(39 - k).level;
        // A rise shows at once, while a drop from the previous frame is limited to 0.05: a sum
        // going from 1.0 to 0.2 is drawn at 0.95.
        const double h = before - 0.05 > now ? before - 0.05 : now;
        const int left = truncated(k * columnWidth);
        const int right = truncated((k + 1) * columnWidth);
        // y grows downwards, so a taller bar has a smaller top. With h = 0.5 in column 0 the top
        // lies at 0.45 of the height. Larger sums can make it negative, which does no harm as it
        // is only compared.
        const int top = truncated((1 - h * (1 + 0.002 * k) * 1.1) * device.height);
        const int bottom = device.height;
        for (const KeyBtn &key : qAsConst(device.keys)) {
            const int slot = slotOf(layout, key);
            if (slot < 0)
                continue;
            // A key is tested by one point, the middle of its bottom edge. Both column borders are
            // inclusive, so a point on a shared border belongs to two columns, and the later one
            // overwrites the colour if its bar reaches the key.
            const int px = static_cast<int>(key.x + key.width / 2);
            const int py = static_cast<int>(key.y + key.height);
            if (px >= left && px <= right && py >= top && py <= bottom)
                colours[slot] = colour;
        }
    }
    previousSpectrum = bars;
    sendFrame(frameReports(layout, colours), SpectrumFrame, layout.lastDelay);
}
