/*
 * Builds the on-board images in memory and cuts them into pages. Each table starts from defaults
 * or a template, and the profile's assignments then overwrite single four-byte entries. Keyboards
 * and mice share one encoder for the kinds they write alike, and each adds its own codes for mouse
 * and Fn functions. An assignment that cannot be encoded mostly leaves the entry beneath it as it
 * was. Nothing is kept between calls.
 */
#include "manager/onboardimage.h"

#include "manager/keytables.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace OnboardImage {

namespace {

unsigned char low(int v)
{
    return static_cast<unsigned char>(v & 0xFF);
}

void put(unsigned char *e, int b0, int b1, int b2, int b3)
{
    e[0] = low(b0);
    e[1] = low(b1);
    e[2] = low(b2);
    e[3] = low(b3);
}

int decimal(const QString &value)
{
    return value.trimmed().toInt();
}

// The value is a comma-separated list of key numbers, each turned into a HID usage. Usages E0 to
// E7 are the modifiers and become bits 0 to 7; another usage becomes the key, the last one
// winning. Usages E0, E1 and 04 thus give 00 03 04 00. An empty list clears the entry.
void combination(unsigned char *e, const QString &value, const KeyTable &names)
{
    unsigned char modifiers = 0;
    unsigned char key = 0;
    bool any = false;
    for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        any = true;
        const int usage = KeyTables::hidCode(names, decimal(part));
        if (usage >= 0xE0 && usage <= 0xE7)
            modifiers |= static_cast<unsigned char>(1u << (usage - 0xE0));
        else
            key = low(usage);
    }
    if (any)
        put(e, 0x00, modifiers, key, 0x00);
    else
        put(e, 0, 0, 0, 0);
}

// The value indexes `mediaUsages`, which must therefore hold seven usages. On a bad value or a
// null table the entry is not touched; common() ignores this result and still reports the kind as
// handled, so the default underneath stays.
bool media(unsigned char *e, const QString &value, const int *mediaUsages)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 6 || !mediaUsages)
        return false;
    put(e, 0x03, 0x00, mediaUsages[v], 0x00);
    return true;
}

// Kinds both layouts write alike; false for the kinds that differ.
bool common(unsigned char *e, const KeyAssignment &a, const KeyTable &names, const int *mediaUsages)
{
    switch (a.type) {
    case FeatureMacro: put(e, 0x04, decimal(a.value), a.mode, a.repeat); return true;
    case FeatureRemap: put(e, 0x00, 0x00, KeyTables::hidCode(names, decimal(a.value)), 0x00); return true;
    case FeatureCombination: combination(e, a.value, names); return true;
    case FeatureMedia: media(e, a.value, mediaUsages); return true;
    case FeatureText: put(e, 0x0D, 0, 0, 0); return true;
    case FeatureLaunch: put(e, 0x0C, 0, 0, 0); return true;
    case FeatureDisable: put(e, 0, 0, 0, 0); return true;
    case FeatureProfile: put(e, 0x0E, decimal(a.value), 0, 0); return true;
    default: return false;
    }
}

void keyboardEntry(unsigned char *e, const KeyAssignment &a, const KeyTable &names, const int *mediaUsages)
{
    if (common(e, a, names, mediaUsages))
        return;
    // Value 3 gives 0B 00 80 00 and value 4 gives 0B 01 00 00. A number outside 0 to 4 changes
    // only the first and last byte.
    if (a.type == FeatureMouse) {
        e[0] = 0x0B;
        e[3] = 0x00;
        static const unsigned char b1[5] = {0x00, 0x00, 0x00, 0x00, 0x01};
        static const unsigned char b2[5] = {0x01, 0x04, 0x02, 0x80, 0x00};
        const int v = decimal(a.value);
        if (v >= 0 && v <= 4) {
            e[1] = b1[v];
            e[2] = b2[v];
        }
    } else if (a.type == FeatureFn) {
        put(e, 0x01, 0, 0, 0);
    }
}

void mouseEntry(unsigned char *e, const KeyAssignment &a, const KeyTable &names, const int *mediaUsages, bool fnLayer)
{
    if (common(e, a, names, mediaUsages))
        return;
    // Values 0 to 6 pick a button code, while 7 to 10 have commands of their own, 0F to 12: value
    // 8 gives 10 00 00 00. Anything else leaves the entry alone.
    if (a.type == FeatureMouse) {
        static const unsigned char buttons[7] = {0x01, 0x02, 0x03, 0x13, 0x14, 0x11, 0x12};
        bool ok = false;
        const int v = a.value.trimmed().toInt(&ok);
        if (ok && v >= 0 && v <= 6)
            put(e, 0x0B, 0x00, buttons[v], 0x00);
        else if (ok && v >= 7 && v <= 10)
            put(e, 0x0F + (v - 7), 0, 0, 0);
    } else if (a.type == FeatureFn && !fnLayer) {
        put(e, 0x01, 0, 0, 0);
    }
}

// Writes each assignment over its entry in the table that starts at `base`. Slots count from
// `firstKey`: with a first key of 1, key 3 lands in slot 2. Keys outside the table are skipped,
// which keeps the writes within its `entries`.
template <typename Encode>
void applyAll(QByteArray &table, int base, int entries, int firstKey, const QMap<int, KeyAssignment> &set, Encode encode)
{
    auto *bytes = reinterpret_cast<unsigned char *>(table.data());
    for (const KeyAssignment &a : set) {
        const int slot = a.keyIndex - firstKey;
        if (slot < 0 || slot >= entries)
            continue;
        encode(bytes + base + KeyTables::EntryBytes * slot, a);
    }
}

} // namespace

void keyboardTables(const QList<KeyBtn> &keys, const KeyTable &names, const DeviceConfig &config,
                    const int *mediaUsages, QByteArray &main, QByteArray &fn)
{
    // The order matters: defaults first, assignments over them, and the tail last, so that the
    // lock bits and marker hold whatever an assignment wrote into the final eight bytes (504 to
    // 511) of the main table.
    main = QByteArray(KeyTableBytes, '\0');
    fn = QByteArray(KeyTableBytes, '\0');
    KeyTables::keyboardDefaults(main, keys, names, KeyTables::MainLayer, true);
    KeyTables::keyboardDefaults(fn, keys, names, KeyTables::FnLayer, true);
    auto encode = [&](unsigned char *e, const KeyAssignment &a) { keyboardEntry(e, a, names, mediaUsages); };
    const int entries = KeyTableBytes / KeyTables::EntryBytes;
    applyAll(main, 0, entries, 0, config.keySet, encode);
    applyAll(fn, 0, entries, 0, config.fnSet, encode);
    const unsigned char tail[8] = {KeyTables::winLockBits(config), 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
    std::memcpy(main.data() + 504, tail, sizeof tail);
}

QByteArray mouseDataImage(const QByteArray &buttonTemplate, const DeviceConfig &config, const KeyTable &names,
                          const int *mediaUsages, bool hasFn, bool keepDefaults)
{
    // With an Fn layer the main entries lie at 0, the Fn entries at 64, the DPI levels at 128 and
    // the options at 176; without one the levels start at 64 and the options at 112. The template
    // fills only the main entries, so unassigned Fn entries stay zero. `keepDefaults` counts only
    // when there is no Fn layer.
    QByteArray image(DataImageBytes, '\0');
    std::memcpy(image.data(), buttonTemplate.constData(), size_t(std::min(64, int(buttonTemplate.size()))));
    auto mainEncode = [&](unsigned char *e, const KeyAssignment &a) { mouseEntry(e, a, names, mediaUsages, false); };
    auto fnEncode = [&](unsigned char *e, const KeyAssignment &a) { mouseEntry(e, a, names, mediaUsages, true); };
    int dpiAt = 64;
    if (hasFn) {
        applyAll(image, 0, 16, 1, config.keySet, mainEncode);
        applyAll(image, 64, 16, 1, config.fnSet, fnEncode);
        dpiAt = 128;
    } else if (!keepDefaults) {
        applyAll(image, 0, 16, 1, config.keySet, mainEncode);
    }
    auto *bytes = reinterpret_cast<unsigned char *>(image.data());
    // The options follow six levels; further levels are left out.
    const int levels = std::min<int>(config.dpiLevels.size(), MaxDataDpiLevels);
    for (int i = 0; i < levels; ++i) {
        const DpiLevel &l = config.dpiLevels.at(i);
        // Levels are packed in list order and the index is merely stored, unlike
        // OptionReports::dpiTable, where it decides the place.
        unsigned char *e = bytes + dpiAt + 8 * i;
        e[0] = low(l.index);
        e[1] = low(l.state);
        e[2] = low(l.isXY);
        // DPI is stored in hundreds less one: 1600 becomes 15.
        e[3] = low(l.dpiX / 100 - 1);
        e[4] = low(l.dpiY / 100 - 1);
        for (int c = 0; c < 3; ++c)
            e[5 + c] = low(l.rgb.mid(2 * c, 2).toInt(nullptr, 16));
    }
    // The options keep their place even when there are fewer than six levels; the unused levels
    // stay zero.
    const int options = dpiAt + 8 * MaxDataDpiLevels;
    static const unsigned char corrections[4] = {0, 5, 10, 20};
    image[options] = char(low(config.dpiIndex));
    image[options + 1] = char(low(3 - config.reportRate));
    image[options + 2] = char(config.correction >= 1 && config.correction <= 3 ? corrections[config.correction] : 0);
    return image;
}

// With a 192-byte buffer and pages of 56, page 3 holds the last 24 bytes and 32 zeros, and page 4
// is empty. The product is tested in 64 bits first, so the int product below cannot overflow.
QByteArray page(const QByteArray &buffer, int n, int size)
{
    if (n < 0 || size <= 0 || qint64(n) * size >= buffer.size())
        return QByteArray();
    QByteArray p = buffer.mid(n * size, size);
    p.append(QByteArray(size - p.size(), '\0'));
    return p;
}

// Number 300 (0x012C) starts the block as 2C 01. A shorter image is followed by zeros, a longer
// one is cut to fit.
QByteArray numberedMacroBlock(int number, const QByteArray &image)
{
    QByteArray block(KeyTables::OnboardMacroBytes, '\0');
    block[0] = char(low(number));
    block[1] = char(low(number >> 8));
    std::memcpy(block.data() + 2, image.constData(), size_t(std::min(int(image.size()), KeyTables::OnboardMacroBytes - 2)));
    return block;
}

} // namespace OnboardImage
