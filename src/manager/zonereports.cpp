/*
 * Turns the light settings of keyboards, mice and handsets into the byte reports sent to them.
 * ZoneValues::of() brings both zone structs to one form, and settings() then picks a layout by
 * device type, model and zone. The layouts start from head(), which zeroes the report, so a byte
 * they do not set is sent as 0. The other public functions build short commands from head() alone,
 * and nothing is remembered between calls.
 */
#include "manager/zonereports.h"

#include "core/device.h"
#include "core/global.h"
#include "manager/colourmath.h"

#include <initializer_list>

namespace ZoneReports {

namespace {

// Keeps the lowest eight bits: 256 becomes 0 and -1 becomes 255.
unsigned char low(int v)
{
    return static_cast<unsigned char>(v & 0xff);
}

// The direction as the zone's variant sends it: some cut negative values to 0.
unsigned char direction(int dir, bool clamped)
{
    // A direction of -1 is sent as 0 when clamped and as 255 when not.
    return clamped && dir < 0 ? 0 : low(dir);
}

// A set of modes as bits.
constexpr unsigned modes(std::initializer_list<int> list)
{
    unsigned bits = 0;
    // Each mode must lie between 0 and 31 to fit the shift: {6, 7, 8} gives 64 + 128 + 256 = 448.
    for (int m : list)
        bits |= 1u << m;
    return bits;
}

bool among(int mode, unsigned set)
{
    // The range is tested first because shifting by a negative count or by 32 and more is
    // undefined. For mode 7 and the set 448, 448 >> 7 is 3, whose lowest bit is set, so the mode
    // is in the set.
    return mode >= 0 && mode < 32 && (set >> mode & 1u) != 0;
}

// Fills three bytes from `at` on, so the next free byte of a layout is at + 3.
void putColour(Report &r, int at, const QColor &c)
{
    // A colour the text does not give is sent black.
    r[at] = c.isValid() ? low(c.red()) : 0;
    r[at + 1] = c.isValid() ? low(c.green()) : 0;
    r[at + 2] = c.isValid() ? low(c.blue()) : 0;
}

QColor rgbOf(const ZoneValues &v)
{
    return colorFromHex(v.rgb);
}

// rgbhx holds two colours of six digits with nothing between them: "ff000000ff00" is ff0000 here
// and 00ff00 in hx2Of().
QColor hx1Of(const ZoneValues &v)
{
    return colorFromHex(v.rgbhx.left(6));
}

QColor hx2Of(const ZoneValues &v)
{
    return colorFromHex(v.rgbhx.mid(6, 6));
}

Report head(std::initializer_list<unsigned char> bytes)
{
    Report r{};
    int i = 0;
    for (unsigned char b : bytes)
        r[i++] = b;
    return r;
}

// The long layout shared by the keyboard's zones of the newer models and the headset.
struct LongLayout
{
    // Bytes 2 and 3 of the report. Their order depends on the model: the main zone sends 80 06 on
    // model 10 and 06 80 on models 3 and 4.
    unsigned char h2, h3;
    bool clampedDir;
    bool rgbOnStatic;   // colour 1 is rgb in the static mode
    // A set built by modes(): in these modes byte 12 carries the width code, in others it is 1.
    unsigned widthModes;
    // Whether byte 16 carries the linkage value; otherwise it stays 0.
    bool linkageByte;
};

const LongLayout KeyboardMain10{0x80, 0x06, true, false, modes({6, 7, 8}), false};
const LongLayout KeyboardMain34{0x06, 0x80, true, false, modes({6, 7, 8}), false};
// Unlike the main zones, the second and third send negative directions uncut, take rgb in the
// static mode and also send a width in mode 1.
const LongLayout KeyboardSecond10{0x80, 0x02, false, true, modes({1, 6, 7, 8}), true};
const LongLayout KeyboardThird{0x80, 0x04, false, true, modes({1, 6, 7, 8}), true};
const LongLayout Headset{0x80, 0x0E, true, true, modes({6, 7, 8}), false};

constexpr int StaticMode = 17;

Report longLayout(const LongLayout &l, const ZoneValues &v)
{
    Report r = head({0x00, 0x03, l.h2, l.h3});
    r[4] = low(v.mode);
    r[5] = direction(v.direction, l.clampedDir);
    r[6] = low(v.type);
    // The keyboard's main zones have rgbOnStatic off, so they send the first half of rgbhx even in
    // mode 17.
    putColour(r, 7, l.rgbOnStatic && v.mode == StaticMode ? rgbOf(v) : hx1Of(v));
    r[10] = low(v.speed);
    r[11] = low(v.brightness);
    r[12] = among(v.mode, l.widthModes) ? low(ColourMath::widthByte(v.width)) : 1;
    putColour(r, 13, hx2Of(v));
    r[16] = l.linkageByte ? low(v.linkage) : 0;
    return r;
}

// The second zone of the older keyboards.
Report keyboardSecondShort(const ZoneValues &v)
{
    Report r = head({0x00, 0x03, 0x02, 0x80});
    // Linkage comes first here, which moves mode, direction, speed and brightness to bytes 5 to 8,
    // and the type follows the width instead of the direction. The offsets of longLayout() do not
    // apply.
    r[4] = low(v.linkage);
    r[5] = low(v.mode);
    r[6] = direction(v.direction, false);
    r[7] = low(v.speed);
    r[8] = low(v.brightness);
    r[9] = among(v.mode, modes({3, 5})) ? low(ColourMath::widthByte(v.width)) : 1;
    r[10] = low(v.type);
    putColour(r, 11, v.mode == StaticMode ? rgbOf(v) : hx1Of(v));
    putColour(r, 14, hx2Of(v));
    return r;
}

// Sends a single colour, taken from rgb in every mode; the bytes from 12 on stay 0.
Report keyboardMain2(const ZoneValues &v)
{
    Report r = head({0x00, 0x03, 0x06, 0x80});
    r[4] = low(v.mode);
    r[5] = direction(v.direction, true);
    r[6] = low(v.type);
    putColour(r, 7, rgbOf(v));
    r[10] = low(v.speed);
    r[11] = low(v.brightness);
    return r;
}

// This model gets neither type nor colour: bytes 6 to 9 stay 0 and byte 12 is fixed at 1.
Report keyboardMain5(const ZoneValues &v)
{
    Report r = head({0x00, 0x03, 0x06, 0x80});
    r[4] = low(v.mode);
    r[5] = direction(v.direction, true);
    r[10] = low(v.speed);
    r[11] = low(v.brightness);
    r[12] = 1;
    return r;
}

// Which modes of a mouse zone carry the DPI switch, the width code and the
// click switch, and which one sends the single colour; model 6 numbers its
// effects differently.
Report mouseZone(int model, Zone zone, const ZoneValues &v)
{
    const unsigned char zoneByte = zone == Main ? 0x0B : zone == Second ? 0x0C : 0x0D;
    // Model 6 also swaps header bytes 2 and 3, so both header and mode numbers depend on this
    // flag.
    const bool six = model == 6;
    Report r = six ? head({0x00, 0x03, zoneByte, 0x80}) : head({0x00, 0x03, 0x80, zoneByte});
    r[4] = low(v.mode);
    r[5] = direction(v.direction, true);
    // In this one mode byte 6 carries dpiLight instead of the type. On model 6, mode 8 does so in
    // the main zone but mode 3 in the others.
    const int dpiMode = six ? (zone == Main ? 8 : 3) : 16;
    r[6] = v.mode == dpiMode ? low(v.dpiLight) : low(v.type);
    // The single-colour mode is 0 on model 6 and 17 on the rest.
    putColour(r, 7, v.mode == (six ? 0 : StaticMode) ? rgbOf(v) : hx1Of(v));
    r[10] = low(v.speed);
    r[11] = low(v.brightness);
    if (zone == Main)
        r[12] = among(v.mode, six ? modes({5, 6}) : modes({8, 14}))
                    ? low(ColourMath::widthByte(v.width))
                    : 1;
    else
        r[12] = 1;
    putColour(r, 13, hx2Of(v));
    bool click = false;
    if (zone == Main)
        click = among(v.mode, six ? modes({1, 2, 5, 6}) : modes({1, 2, 8, 14}));
    else
        click = v.mode == (six ? 1 : 2);
    // On a model other than 6, the second zone sends clickLight in mode 2, but 0 in mode 1.
    r[16] = click ? low(v.clickLight) : 0;
    return r;
}

} // namespace

// This struct's linkage is not copied, so v.linkage keeps its default; the overload for
// LightSubZone sets it.
ZoneValues ZoneValues::of(const LightZone &z)
{
    ZoneValues v;
    v.mode = z.mode;
    v.type = z.type;
    v.dpiLight = z.dpiLight;
    v.clickLight = z.clickLight;
    v.speed = z.speed;
    v.brightness = z.brightness;
    v.direction = z.direction;
    v.width = z.width;
    v.rgb = z.rgb;
    v.rgbhx = z.rgbhx;
    return v;
}

ZoneValues ZoneValues::of(const LightSubZone &z)
{
    ZoneValues v;
    v.linkage = z.linkage;
    v.mode = z.mode;
    v.type = z.type;
    v.dpiLight = z.dpiLight;
    v.clickLight = z.clickLight;
    v.speed = z.speed;
    v.brightness = z.brightness;
    v.direction = z.direction;
    v.width = z.width;
    v.rgb = z.rgb;
    v.rgbhx = z.rgbhx;
    return v;
}

Report power(int type, int model, int power)
{
    // The byte is inverted: power 0 sends 1, and any other value sends 0.
    const unsigned char off = power == 0 ? 1 : 0;
    switch (type) {
    case DeviceType::Keyboard:
        return model == 10 ? head({0x00, 0x03, 0x86, 0x06, off}) : head({0x00, 0x03, 0x06, 0x86, off});
    case DeviceType::Mouse:
        return model == 6 ? head({0x00, 0x03, 0x0B, 0x86, off}) : head({0x00, 0x03, 0x86, 0x0B, off});
    default:
        return head({0x00, 0x03, 0x86, 0x0E, off});
    }
}

// Returns false, with report left untouched, when the device has no layout for the zone, so the
// caller must check the result before using the report.
bool settings(int type, int model, Zone zone, const ZoneValues &values, Report &report)
{
    if (type == DeviceType::Mouse) {
        report = mouseZone(model, zone, values);
        return true;
    }
    if (type == DeviceType::Handset) {
        if (zone != Main)
            return false;
        report = longLayout(Headset, values);
        return true;
    }
    switch (zone) {
    case Main:
        switch (model) {
        case 10: report = longLayout(KeyboardMain10, values); return true;
        case 3:
        case 4: report = longLayout(KeyboardMain34, values); return true;
        case 2: report = keyboardMain2(values); return true;
        case 5: report = keyboardMain5(values); return true;
        // A keyboard model not listed has no main zone report, though its second and third zones
        // are still served below.
        default: return false;
        }
    case Second:
        // Only model 10 uses the long layout here; the third zone uses it on every model.
        report = model == 10 ? longLayout(KeyboardSecond10, values) : keyboardSecondShort(values);
        return true;
    case Third:
        report = longLayout(KeyboardThird, values);
        return true;
    }
    return false;
}

Report linkage(int linkage2, int linkage3)
{
    return head({0x00, 0x03, 0x0F, 0x00, low(linkage2), low(linkage3)});
}

Report hostMode(bool enter, int zone)
{
    // Byte 3 tells entering (0x66) from leaving (0x88), and the zone follows in byte 4.
    return head({0x00, 0x03, 0x19, static_cast<unsigned char>(enter ? 0x66 : 0x88), low(zone)});
}

} // namespace ZoneReports
