#pragma once
// Host-driven colour frames: one RGB buffer per device, three bytes per key at
// (key index - base) x 3, cut into equal packets that travel as 65-byte output
// reports 00 03 18 <last packet> <packet> <RGB bytes...>. The lighting editor
// and the managers' own frames share this cut; which devices take frames, and
// in which layout, is the table below.

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>

#include <functional>

struct Device;

struct ColorFrameLayout
{
    int base = 0;        // key index of the buffer's first key
    int keys = 0;        // keys the buffer holds
    int packets = 0;
    int packetBytes = 0; // RGB bytes per packet; packets x packetBytes = keys x 3

    bool isValid() const { return packets > 0; }
    int bufferBytes() const { return packets * packetBytes; }
};

namespace ColorFrame {

constexpr int ReportBytes = 65;
constexpr int HeaderBytes = 5;   // report id, 03, 18, last packet, packet
constexpr int MaxPacketBytes = ReportBytes - HeaderBytes;

// The layout a device receives frames in; invalid for devices that take none.
ColorFrameLayout layoutFor(const Device &device);
// The same by kind, model and product id.
ColorFrameLayout layoutFor(int type, int model, const QString &pid);

// Writes red, green and blue of every colour whose key lies in the layout's
// range into `rgb` (bufferBytes() long, cleared first); others are skipped.
void fillBuffer(const ColorFrameLayout &layout, const QMap<int, QColor> &colours, unsigned char *rgb);

// Cuts `rgb` into the layout's reports, in order, handing each to `sink`
// (the buffer is reused between calls).
void cut(const ColorFrameLayout &layout, const unsigned char *rgb,
         const std::function<void(const unsigned char *report)> &sink);

// The editor-mode report: 00 03 19 66, zeros to 65 bytes.
QByteArray editorModeReport();

} // namespace ColorFrame
