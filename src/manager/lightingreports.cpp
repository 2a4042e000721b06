/*
 * Builds the pages and reports that carry lighting data, without sending them. The table functions
 * first fill a zeroed byte table from colours or key positions, then cut it into pages with
 * pageHead and putData. Row tables hold what differs between models, and a lookup that returns
 * false means there is no row for that model. Frames take another path: frameLayout picks the
 * shape, drawn and slotOf tell which elements take part and where, and frameReports packs the
 * colours by slot.
 */
#include "manager/lightingreports.h"

#include "core/device.h"
#include "manager/colourmath.h"

#include <cstring>

namespace LightingReports {

namespace {

// Everything not set here is zero, and the data starts at byte 9, where putData writes.
Report pageHead(unsigned char table, unsigned char b4, unsigned char b5, int page)
{
    Report r{};
    r[1] = 0x03;
    r[2] = table;
    r[4] = b4;
    r[5] = b5;
    r[6] = static_cast<unsigned char>(page);
    return r;
}

void putColour(QByteArray &table, int at, const QColor &c)
{
    // A colour that is invalid or would not fit whole is left out, so its three bytes keep the
    // zeros of the fresh table.
    if (at < 0 || at + 2 >= table.size() || !c.isValid())
        return;
    table[at] = static_cast<char>(c.red());
    table[at + 1] = static_cast<char>(c.green());
    table[at + 2] = static_cast<char>(c.blue());
}

// Copies up to `length` table bytes from `from` into the page's data.
void putData(Report &r, const QByteArray &table, int from, int length)
{
    // The smallest of three limits counts: the wanted length, the room behind the nine head bytes
    // and what the table still has. A start past the table's end makes n negative, and the page
    // stays zero.
    const int n = qMin(length, qMin(int(r.size()) - 9, table.size() - from));
    if (from >= 0 && n > 0)
        std::memcpy(r.data() + 9, table.constData() + from, size_t(n));
}

struct KeyRow
{
    int model;
    KeyTableRule rule;
};
// clang-format off
const KeyRow KeyRows[] = {
    {10, {3, 9, 42, 42, 0x08, 0}},
    {3,  {3, 9, 42, 42, 0x08, 0}},
    {4,  {3, 6, 51, 63, 0x05, 0}},
    {2,  {2, 6, 42, 42, 0x05, 5}},
    {5,  {1, 3, 42, 42, 0x02, 0}},
};

struct EffectRow
{
    int model;
    EffectTableRule rule;
};
const EffectRow EffectRows[] = {
    {10, {180, 4, 45, 0x04, false}},
    {3,  {126, 6, 21, 0x05, false}},
    {4,  {133, 7, 19, 0x06, true}},
};

struct FrameRow
{
    int type;
    int model;   // -1: every model
    FrameKind kind;
    FrameLayout layout;
};
// The first matching row wins, so a row for one model must stand above the row with -1 for the
// same type and kind, as with model 6 of the mice.
const FrameRow FrameRows[] = {
    {DeviceType::Keyboard, 3,  ChromaFrame,   {9, 14, 0, FrameLayout::AllElements, false, true}},
    {DeviceType::Keyboard, 10, ChromaFrame,   {10, 18, 0, FrameLayout::AllElements, false, true}},
    {DeviceType::Keyboard, 4,  ChromaFrame,   {7, 19, 0, FrameLayout::AllElements, true, true}},
    {DeviceType::Keyboard, 3,  SpectrumFrame, {9, 14, 0, FrameLayout::AllElements, false, true}},
    {DeviceType::Keyboard, 10, SpectrumFrame, {10, 18, 0, FrameLayout::AllElements, false, true}},
    {DeviceType::Keyboard, 4,  SpectrumFrame, {7, 19, 0, FrameLayout::AllElements, true, true}},
    {DeviceType::Keyboard, 10, LevelFrame,    {3, 18, 126, FrameLayout::LowLightElements, false, false}},
    {DeviceType::Mouse,    -1, ChromaFrame,   {2, 13, 1000, FrameLayout::LightElements, false, false}},
    {DeviceType::Mouse,    6,  LevelFrame,    {2, 13, 1000, FrameLayout::LightElements, false, false}},
    {DeviceType::Mouse,    -1, LevelFrame,    {3, 16, 1000, FrameLayout::LightElements, false, false}},
    {DeviceType::Handset,  -1, ChromaFrame,   {3, 18, 2000, FrameLayout::LightElements, false, false}},
    {DeviceType::Handset,  11, LevelFrame,    {3, 18, 2000, FrameLayout::LowLightElements, false, false}},
};
// clang-format on

} // namespace

// The table holds 256 colours of three bytes, which is 768 bytes or 24 pages of 32. Since 32 is no
// multiple of 3, a colour may be split between two pages.
QVector<Report> colourTablePages(const QList<QColor> &gradient, int tableByte, bool palette, bool sevenColours)
{
    QByteArray table(768, '\0');
    if (palette) {
        const int count = sevenColours ? 7 : 6;
        // Samples the gradient at even steps: seven colours at 0, 36 and so on to 216, or six at
        // 0, 42 and so on to 210. The rest of the table stays zero.
        const int step = sevenColours ? 36 : 42;
        for (int c = 0; c < count && c * step < gradient.size(); ++c)
            putColour(table, 3 * c, gradient.at(c * step));
    } else {
        for (int k = 0; k < qMin(256, gradient.size()); ++k)
            putColour(table, 3 * k, gradient.at(k));
    }
    QVector<Report> pages;
    pages.reserve(24);
    for (int i = 0; i < 24; ++i) {
        // 0x17 is 23, the number of the last page.
        Report r = pageHead(0x09, static_cast<unsigned char>(tableByte), 0x17, i);
        putData(r, table, 32 * i, 32);
        pages.append(r);
    }
    return pages;
}

// Without a row for the model, `rule` is left unchanged, so the caller must look at the result
// first.
bool keyTableRule(int model, KeyTableRule &rule)
{
    for (const KeyRow &row : KeyRows) {
        if (row.model == model) {
            rule = row.rule;
            return true;
        }
    }
    return false;
}

QVector<Report> keyLightPages(const QList<KeyLight> &keyLights, const KeyTableRule &rule)
{
    QByteArray table(126 * rule.bytesPerKey, '\0');
    for (const KeyLight &light : keyLights) {
        // The table has room for the key indexes 0 to 125, and the writes below do not check the
        // place again.
        if (light.keyIndex < 0 || light.keyIndex > 125 || !light.color.isValid())
            continue;
        const int at = light.keyIndex * rule.bytesPerKey;
        const int parts[3] = {light.color.red(), light.color.green(), light.color.blue()};
        // Three bytes per key hold red, green and blue, two hold red and blue, and one holds red
        // alone. With three bytes, key 10 fills the bytes 30 to 32.
        if (rule.bytesPerKey == 3) {
            for (int c = 0; c < 3; ++c)
                table[at + c] = static_cast<char>(parts[c]);
        } else if (rule.bytesPerKey == 2) {
            table[at] = static_cast<char>(parts[0]);
            table[at + 1] = static_cast<char>(parts[2]);
        } else {
            table[at] = static_cast<char>(parts[0]);
        }
    }
    QVector<Report> pages;
    for (int i = 0; i < rule.pages; ++i) {
        Report r = pageHead(0x08, 0x00, static_cast<unsigned char>(rule.lastPage), i);
        // The start moves by the stride while the length is set separately, so neighbouring pages
        // can overlap where the two differ.
        putData(r, table, rule.stride * i, rule.dataPerPage);
        pages.append(r);
    }
    return pages;
}

bool effectTableRule(int model, EffectTableRule &rule)
{
    for (const EffectRow &row : EffectRows) {
        if (row.model == model) {
            rule = row.rule;
            return true;
        }
    }
    return false;
}

// Gives each key one byte computed from its centre: an angle in mode 0, a phase in mode 1. In
// other modes the table and the kind byte stay zero, but all pages are still built.
QVector<Report> effectTablePages(const LightZone &zone, const QList<KeyBtn> &keys, const EffectTableRule &rule,
                                 int layoutW, int layoutH)
{
    QByteArray table(rule.bytes, '\0');
    unsigned char kindByte = 0;
    if (zone.mode == 0) {
        kindByte = zone.direction == 0 ? 0x07 : 0x00;
    } else if (zone.mode == 1) {
        static const unsigned char byDirection[6] = {0x03, 0x04, 0x02, 0x01, 0x05, 0x06};
        // Directions 0 to 5 are translated through the table, so direction 2 gives 02 and
        // direction 0 gives 03; others give 00.
        kindByte = zone.direction >= 0 && zone.direction < 6 ? byDirection[zone.direction] : 0x00;
    }
    if (zone.mode == 0 || zone.mode == 1) {
        // In mode 1 the directions 2 and 3 measure from the zone's centre and the others from the
        // layout's origin. Mode 0 uses the zone's centre for every direction.
        const bool fromCentre = zone.direction == 2 || zone.direction == 3;
        for (const KeyBtn &key : keys) {
            const int at = rule.byLightIndex ? key.lightIndex : key.index;
            // Elements whose index lies outside the model's table are skipped; without this the
            // write below would leave the table.
            if (at < 0 || at >= table.size())
                continue;
            const int kx = static_cast<int>(key.x + key.width / 2);
            const int ky = static_cast<int>(key.y + key.height / 2);
            const int entry = zone.mode == 0
                ? ColourMath::angleByte(zone.centerX, zone.centerY, kx, ky, zone.direction)
                : ColourMath::phaseByte(fromCentre ? zone.centerX : 0, fromCentre ? zone.centerY : 0, kx, ky,
                                        zone.direction, zone.width, layoutW, layoutH);
            table[at] = static_cast<char>(entry & 0xFF);
        }
    }
    QVector<Report> pages;
    for (int i = 0; i < rule.pages; ++i) {
        Report r = pageHead(0x0A, kindByte, static_cast<unsigned char>(rule.lastPage), i);
        putData(r, table, rule.perPage * i, rule.perPage);
        pages.append(r);
    }
    return pages;
}

bool frameLayout(int type, int model, FrameKind kind, FrameLayout &layout)
{
    for (const FrameRow &row : FrameRows) {
        // A row with model -1 fits every model, and `layout` is filled only on a match.
        if (row.type == type && row.kind == kind && (row.model == model || row.model == -1)) {
            layout = row.layout;
            return true;
        }
    }
    return false;
}

bool drawn(const FrameLayout &layout, const KeyBtn &key)
{
    switch (layout.draw) {
    case FrameLayout::AllElements: return true;
    case FrameLayout::LightElements: return key.tag != QLatin1String("key");
    case FrameLayout::LowLightElements: return key.tag != QLatin1String("key") && key.height <= 79;
    }
    return false;
}

// Elements are numbered from the layout's base: with base 1000, index 1005 is slot 5. An index
// below the base or past the last slot gives -1, which must not be used as a place in the colours.
int slotOf(const FrameLayout &layout, const KeyBtn &key)
{
    const int slot = (layout.byLightIndex ? key.lightIndex : key.index) - layout.slotBase;
    return slot >= 0 && slot < layout.slotCount() ? slot : -1;
}

QVector<Report> frameReports(const FrameLayout &layout, const QVector<QColor> &colours)
{
    QVector<Report> reports;
    reports.reserve(layout.reports);
    for (int i = 0; i < layout.reports; ++i) {
        Report r{};
        r[1] = 0x03;
        r[2] = 0x18;
        // Byte 3 holds the number of the last report and byte 4 that of this one, both counted
        // from 0.
        r[3] = static_cast<unsigned char>(layout.reports - 1);
        r[4] = static_cast<unsigned char>(i);
        for (int j = 0; j < layout.perReport; ++j) {
            // Slots run on across the reports. With 14 per report, slot 20 is place 6 of report 1
            // and fills the bytes 23 to 25. Slots without a valid colour, or past the end of the
            // list, stay zero.
            const int s = i * layout.perReport + j;
            if (s >= colours.size() || !colours.at(s).isValid())
                continue;
            r[5 + 3 * j] = static_cast<unsigned char>(colours.at(s).red());
            r[6 + 3 * j] = static_cast<unsigned char>(colours.at(s).green());
            r[7 + 3 * j] = static_cast<unsigned char>(colours.at(s).blue());
        }
        reports.append(r);
    }
    return reports;
}

} // namespace LightingReports
