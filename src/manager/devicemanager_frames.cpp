// Host-driven colour frames shared by the three kinds: broadcast colours and the
// sound level, each behind its gate, coalesced in the worker's queue.

#include "manager/devicemanager.h"

#include "manager/colourmath.h"
#include "manager/lightingreports.h"

#include <cmath>

using namespace LightingReports;

namespace {

int truncated(double v)
{
    return std::isfinite(v) ? static_cast<int>(qBound(-2.0e9, v, 2.0e9)) : 0;
}

} // namespace

void DeviceManager::sendFrame(const QVector<Report> &reports, int frameKind, bool lastDelay)
{
    // A queued frame of the same kind is stale once a newer one exists, so it is dropped before
    // the new reports go in.
    if (dataThread)
        dataThread->dropFrame(frameKind);
    // Only the last report of the frame can carry the delay, and only when the layout asks for it.
    for (int i = 0; i < reports.size(); ++i)
        enqueue(reports.at(i).data(), ReportItem::Output, lastDelay && i == reports.size() - 1, frameKind);
}

void DeviceManager::mainGradientTable(QList<QColor> &table) const
{
    table = ColourMath::gradientTable(currentConfig.light.ribbon);
}

void DeviceManager::sendChromaFrame(QList<RibbonItem> gradient)
{
    const LightZone &light = currentConfig.light;
    bool modeOn = light.mode == 12;
    if (m_type == DeviceType::Keyboard)
        modeOn = modeOn || currentConfig.light2.mode == 12 || currentConfig.light3.mode == 12;
    else if (m_type == DeviceType::Mouse && device.model == 6)
        modeOn = modeOn || light.mode == 10;
    // A headset is judged by its Lumera flag alone; the other kinds ask framesFree(). The main
    // zone's power gates the frame even when a keyboard's mode came from light2 or light3.
    const bool free = m_type == DeviceType::Handset ? device.lumera == 0 : framesFree();
    if (modeOn && light.power != 0 && free)
        writeChromaFrame(gradient);
}

void DeviceManager::sendLevelFrame(float level)
{
    const LightZone &light = currentConfig.light;
    bool modeOn = false;
    switch (m_type) {
    case DeviceType::Keyboard: modeOn = currentConfig.light2.mode == 13 || currentConfig.light3.mode == 13; break;
    case DeviceType::Mouse: modeOn = device.model == 6 ? light.mode == 9 : light.mode == 11 || light.mode == 13; break;
    default: modeOn = light.mode == 11; break;
    }
    const bool free = m_type == DeviceType::Handset ? device.lumera == 0 : framesFree();
    // For keyboards too the main zone's power decides, although their level modes sit in light2
    // and light3.
    if (modeOn && light.power != 0 && free)
        writeLevelFrame(level);
}

void DeviceManager::writeChromaFrame(QList<RibbonItem> gradient)
{
    FrameLayout layout;
    if (gradient.isEmpty() || !frameLayout(m_type, device.model, ChromaFrame, layout))
        return;
    const QList<QColor> table = ColourMath::gradientTable(gradient);
    // Slots start black, so a slot that no drawn element fills stays dark instead of keeping an
    // old colour.
    QVector<QColor> colours(layout.slotCount(), QColor(0, 0, 0));
    for (const KeyBtn &key : qAsConst(device.keys)) {
        const int slot = slotOf(layout, key);
        if (slot < 0 || !drawn(layout, key))
            continue;
        const int cx = static_cast<int>(key.x + key.width / 2);
        const int cy = static_cast<int>(key.y + key.height / 2);
        // The phase is taken from the corner (0, 0) to the element's centre and then reversed:
        // phase 55 reads table entry 200. The check below keeps a short table from being read past
        // its end.
        const int p = 255 - phaseByte(0, 0, cx, cy, 0, 1);
        if (p >= 0 && p < table.size())
            colours[slot] = table.at(p);
    }
    sendFrame(frameReports(layout, colours), ChromaFrame, layout.lastDelay);
}

void DeviceManager::writeLevelFrame(float level)
{
    writeLevelFrameOf(currentConfig, level);
}

// Has none of sendLevelFrame's gates on mode, power or Lumera, so host lighting can draw its first
// frame from a given profile. An empty colour table sends nothing.
void DeviceManager::writeLevelFrameOf(const DeviceConfig &config, float level)
{
    FrameLayout layout;
    if (!frameLayout(m_type, device.model, LevelFrame, layout))
        return;
    const QList<QColor> table =
        ColourMath::gradientTable(m_type == DeviceType::Keyboard ? config.light2.ribbon : config.light.ribbon);
    if (table.isEmpty())
        return;
    const int length = table.size();
    QVector<QColor> colours(layout.slotCount(), QColor(0, 0, 0));

    if (m_type == DeviceType::Mouse && device.model != 6) {
        // Every light element shows one colour of the level.
        QColor colour(0, 0, 0);
        // Above 1 or NaN takes the last colour, and below 0.001 stays black. In between the level
        // picks an entry: 0.5 * 255 is cut to 127, then limited to the table's last index.
        if (level > 1 || std::isnan(level))
            colour = table.last();
        else if (level >= 0.001f)
            colour = table.at(qMin(length - 1, static_cast<int>(level * 255)));
        for (const KeyBtn &key : qAsConst(device.keys)) {
            const int slot = slotOf(layout, key);
            if (slot >= 0 && drawn(layout, key))
                colours[slot] = colour;
        }
        sendFrame(frameReports(layout, colours), LevelFrame, layout.lastDelay);
        return;
    }

    // A bottom-up meter: the lower an element, the smaller the level it needs.
    int top = device.height;
    // top and bottom start at opposite extremes, so the first drawn element sets both. Elements
    // that are not drawn must not stretch the range.
    int bottom = 0;
    for (const KeyBtn &key : qAsConst(device.keys)) {
        if (!drawn(layout, key))
            continue;
        top = qMin(top, static_cast<int>(key.y));
        bottom = qMax(bottom, static_cast<int>(key.y));
    }
    const int range = bottom - top;
    const bool mouse = m_type == DeviceType::Mouse;
    for (const KeyBtn &key : qAsConst(device.keys)) {
        const int slot = slotOf(layout, key);
        if (slot < 0 || !drawn(layout, key))
            continue;
        const bool middle = mouse && (key.tag == QLatin1String("logo") || key.tag == QLatin1String("scroll"));
        // The logo and scroll wheel of a mouse are measured at their vertical centre, other
        // elements 3 units above their top edge. The topmost element can therefore give -3.
        const float v = middle ? key.height / 2 + key.y - top : key.y - top - 3.0f;
        const int a = truncated(v);
        // All candidates on one row: they are the lowest stage.
        const int idx = range == 0 ? 0 : qBound(0, truncated(double(range - a) / range * length), length - 1);
        double threshold = double(idx) / length;
        if (!mouse)
            threshold *= 0.98;
        // Index 128 of 256 lights a keyboard key from level 0.49 (0.5 * 0.98), but a mouse element
        // only above 0.5. The strict test keeps a mouse element with threshold 0 dark at level 0.
        // A NaN level lights nothing, as both comparisons fail.
        const bool lit = mouse ? level > threshold : level >= threshold;
        if (lit)
            colours[slot] = table.at(idx);
    }
    sendFrame(frameReports(layout, colours), LevelFrame, layout.lastDelay);
}
