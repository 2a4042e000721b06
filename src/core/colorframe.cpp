/*
 * Picks a device's frame layout from a table, lays its key colours out as one RGB buffer and cuts
 * that buffer into numbered reports. The same layout must go to fillBuffer and cut, since it sets
 * both the buffer's length and the packet boundaries. Nothing is sent from here: each finished
 * report goes to the caller's sink.
 */
#include "core/colorframe.h"

#include "core/device.h"
#include "core/product.h"

#include <algorithm>
#include <cstring>

namespace {

// Per kind and model; the special-layout keyboard is matched by product id first.
struct LayoutRow
{
    int type;
    int model;   // -1: any model of the kind
    ColorFrameLayout layout;
};

constexpr ColorFrameLayout SpecialKeyboard{0, 133, 7, 57};
// The first matching row wins, so keyboard model 10 must stand above the any-model row. The layout
// columns are base, keys, packets and bytes per packet: 180 keys x 3 = 540 = 10 x 54.
constexpr LayoutRow Layouts[] = {
    {DeviceType::Keyboard, 10, {0, 180, 10, 54}},
    {DeviceType::Keyboard, -1, {0, 126, 9, 42}},
    {DeviceType::Mouse, 6, {1000, 26, 2, 39}},
    {DeviceType::Mouse, 10, {1000, 48, 3, 48}},
    {DeviceType::Handset, 11, {2000, 48, 3, 48}},
};

} // namespace

namespace ColorFrame {

ColorFrameLayout layoutFor(int type, int model, const QString &pid)
{
    if (type == DeviceType::Keyboard && pid.compare(Product::SpecialLayoutKeyboardPid, Qt::CaseInsensitive) == 0)
        return SpecialKeyboard;
    for (const LayoutRow &row : Layouts) {
        if (row.type == type && (row.model == model || row.model == -1))
            return row.layout;
    }
    // Zero packets, which isValid reports as no layout.
    return {};
}

ColorFrameLayout layoutFor(const Device &device)
{
    return layoutFor(device.type, device.model, device.pid);
}

void fillBuffer(const ColorFrameLayout &layout, const QMap<int, QColor> &colours, unsigned char *rgb)
{
    std::memset(rgb, 0, size_t(layout.bufferBytes()));
    // Ascending keys: skip those below the base, stop past the last one.
    for (auto it = colours.lowerBound(layout.base); it != colours.cend(); ++it) {
        // With base 1000, key 1005 is slot 5 and its red byte lands at offset 15.
        const int slot = it.key() - layout.base;
        if (slot >= layout.keys)
            break;
        unsigned char *p = rgb + slot * 3;
        const QColor &c = it.value();
        p[0] = static_cast<unsigned char>(c.red());
        p[1] = static_cast<unsigned char>(c.green());
        p[2] = static_cast<unsigned char>(c.blue());
    }
}

void cut(const ColorFrameLayout &layout, const unsigned char *rgb,
         const std::function<void(const unsigned char *report)> &sink)
{
    // A longer packet would overrun the 65-byte report, which has 60 bytes left after its header.
    if (!layout.isValid() || layout.packetBytes > MaxPacketBytes)
        return;
    unsigned char report[ReportBytes];
    for (int i = 0; i < layout.packets; ++i) {
        std::memset(report, 0, sizeof report);
        report[1] = 0x03;
        report[2] = 0x18;
        // The number of the last packet, not the count: 9 for ten packets.
        report[3] = static_cast<unsigned char>(layout.packets - 1);
        report[4] = static_cast<unsigned char>(i);
        std::memcpy(report + HeaderBytes, rgb + i * layout.packetBytes, size_t(layout.packetBytes));
        sink(report);
    }
}

QByteArray editorModeReport()
{
    QByteArray report(ReportBytes, '\0');
    report[1] = 0x03;
    report[2] = 0x19;
    report[3] = char(0x66);
    return report;
}

} // namespace ColorFrame
