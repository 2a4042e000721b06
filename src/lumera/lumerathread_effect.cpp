// The per-effect colour computation. The constants, the order of operations,
// the single-precision intermediates and the truncations decide which gradient
// entry a key gets, so they are kept exactly as they are; do not tidy them
// into double precision or rounding.

#include "lumera/lumerathread.h"

#include <QtMath>

#include <cmath>
#include <cstdlib>

namespace {

const QColor Transparent(0, 0, 0, 0);

// The table entry, or no colour when the index falls outside it (possible
// only with ribbon positions outside 0 to 1).
bool lookup(const QVector<QColor> &table, int index, QColor &out)
{
    if (index < 0 || index >= table.size())
        return false;
    out = table.at(index);
    return true;
}

int clampChannel(int value)
{
    return value > 255 ? 255 : value;
}

// Truncation toward zero that stays defined where a width from a file makes
// the scale zero or negative.
int truncated(double value)
{
    // NaN is caught first because casting it to int is undefined; the bound then keeps infinities
    // within int. A width of -5 makes the scale 0, and the division gives one or the other.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(qBound(-1e9, value, 1e9));
}

// Table position of a stop. Positions lie within 0 to 1; one far outside
// (a damaged file) is held near that range so a table stays a few hundred
// entries long.
int tablePosition(float point)
{
    if (std::isnan(point))
        point = 0;
    return static_cast<int>(qBound(-1.0f, point, 2.0f) * 256);
}

} // namespace

// Lays color over below at tran percent opacity and leaves the result in color. At 50 percent, an
// opaque red of 200 over a green of 100 gives red 100 and green 50. A fully transparent colour at
// 100 percent lets below through whole.
void LumeraThread::blendColor(QColor &color, const QColor &below, int tran)
{
    const float m = tran / 100.0f;
    const int r1 = static_cast<int>(color.red() * m);
    const int g1 = static_cast<int>(color.green() * m);
    const int b1 = static_cast<int>(color.blue() * m);
    const int a1 = static_cast<int>(color.alpha() * m);
    const float o = a1 <= 254 ? (255 - a1) / 255.0f : (100 - tran) / 100.0f;
    color = QColor(clampChannel(r1 + static_cast<int>(below.red() * o)),
                   clampChannel(g1 + static_cast<int>(below.green() * o)),
                   clampChannel(b1 + static_cast<int>(below.blue() * o)),
                   clampChannel(a1 + static_cast<int>(below.alpha() * o)));
}

// The start colour is included and the end left out, so chained runs do not repeat the colour they
// share: a channel going from 0 to 100 in 4 steps gives 0, 25, 50, 75. A count below 1 adds
// nothing, which is how two stops at one position pass through.
void LumeraThread::appendGradient(QVector<QColor> &list, const QColor &start, const QColor &end, int n)
{
    if (n < 1)
        return;
    const int s[4] = {start.red(), start.green(), start.blue(), start.alpha()};
    const int e[4] = {end.red(), end.green(), end.blue(), end.alpha()};
    float step[4];
    for (int c = 0; c < 4; ++c)
        step[c] = static_cast<float>(std::abs(s[c] - e[c])) / n;
    list.reserve(list.size() + n);
    for (int i = 0; i < n; ++i) {
        int v[4];
        for (int c = 0; c < 4; ++c)
            v[c] = s[c] > e[c] ? static_cast<int>(s[c] - i * step[c]) : static_cast<int>(s[c] + i * step[c]);
        list.append(QColor(v[0], v[1], v[2], v[3]));
    }
}

// The runs add up to 256 entries, with a at full strength at entry 64 and b at 192. The list is
// cleared first because appendGradient only appends.
void LumeraThread::buildBreath(QVector<QColor> &list, const QColor &a, const QColor &b)
{
    list.clear();
    appendGradient(list, Transparent, Transparent, 8);
    appendGradient(list, Transparent, a, 56);
    appendGradient(list, a, Transparent, 56);
    appendGradient(list, Transparent, Transparent, 16);
    appendGradient(list, Transparent, b, 56);
    appendGradient(list, b, Transparent, 56);
    appendGradient(list, Transparent, Transparent, 8);
}

// Stops within 0 to 1 fill 256 entries. Red at 0 and blue at 0.5 give 128 entries from red to
// blue, then 128 from blue back to red. A first stop at 0.25 is preceded by 64 entries of its own
// plain colour; an empty ribbon counts as plain red.
QVector<QColor> LumeraThread::gradientTable(const QList<RibbonItem> &ribbon)
{
    static const QList<RibbonItem> plainRed{{QColor(255, 0, 0, 255), 0.0f}};
    const QList<RibbonItem> &stops = ribbon.isEmpty() ? plainRed : ribbon;

    QVector<QColor> table;
    table.reserve(256);
    int previous = 0;
    for (int j = 0; j < stops.size(); ++j) {
        const int p = tablePosition(stops.at(j).point);
        if (j == 0) {
            if (stops.at(0).point != 0)
                appendGradient(table, stops.at(0).color, stops.at(0).color, p);
        } else {
            appendGradient(table, stops.at(j - 1).color, stops.at(j).color, p - previous);
        }
        previous = p;
    }
    // The last stop runs back into the first so that an effect cycling through the table meets no
    // jump; a last stop at 1 has already filled the table.
    if (stops.last().point < 1)
        appendGradient(table, stops.last().color, stops.first().color, 256 - previous);
    return table;
}

// The reference points into m_tables, where a later call may remove the entry, so computeEffect
// keeps a copy of the table.
const QVector<QColor> &LumeraThread::tableOf(const QList<RibbonItem> &ribbon)
{
    const auto same = [&ribbon](const QList<RibbonItem> &other) {
        if (other.size() != ribbon.size())
            return false;
        for (int i = 0; i < other.size(); ++i) {
            if (other.at(i).color != ribbon.at(i).color || other.at(i).point != ribbon.at(i).point)
                return false;
        }
        return true;
    };
    for (const auto &kept : qAsConst(m_tables)) {
        if (same(kept.first))
            return kept.second;
    }
    // A few layers' ribbons; a mode with more simply builds the rest anew.
    constexpr int Kept = 8;
    if (m_tables.size() >= Kept)
        m_tables.removeFirst();
    m_tables.append(qMakePair(ribbon, gradientTable(ribbon)));
    return m_tables.last().second;
}

// 256 becomes 1, 510 becomes 255 and 511 becomes 1 again, so a value that had to be reduced never
// ends at 0. Negative values pass unchanged and are turned away by lookup.
int LumeraThread::reduceIndex(int value)
{
    // Same as subtracting 255 while above 255, without the loop.
    return value > 255 ? (value - 1) % 255 + 1 : value;
}

QPoint LumeraThread::keyCentre(const Device &device, const KeyBtn &key)
{
    const float x = key.width / 2 + key.x + device.point.x();
    const float y = key.height / 2 + key.y + device.point.y();
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

int LumeraThread::wheelValue(const LumeraEffect &effect, const KeyBtn &key, const Device &device)
{
    const QPoint c = keyCentre(device, key);
    // The horizontal difference comes first, so the angle counts from the vertical. A key level
    // with the centre but at a larger x gives -90, hence g 90 and w 63; one at the same x and a
    // smaller y gives 0.
    const float a = qAtan2(effect.center.x() - c.x(), effect.center.y() - c.y()) * 180 / M_PI;
    const float g = a > 0 ? 360 - a : -a;
    const int w = static_cast<int>(g / 360 * 255);
    return effect.direction == 1 ? w : 255 - w;
}

namespace {

// The line a Wave runs along, which depends on its angle only: worked out once
// per frame rather than once per key.
struct WaveLine
{
    int b = 0;
    int cornerX = 0;
    int cornerY = 0;
    float k = 0;   // the slope, where the line is not axis-aligned
};

WaveLine waveLine(const LumeraEffect &effect)
{
    WaveLine line;
    int &b = line.b;
    // An angle of 0 turns into 90, and 300 into 30, since 390 would pass 360.
    b = effect.angle + 90;
    if (b > 360)
        b = effect.angle - 270;

    // The corner is the point distances are measured from; it changes with the quadrant and stays
    // at 0, 0 for b up to 90.
    if (b > 90 && b <= 180) {
        line.cornerX = 5000;
    } else if (b > 180 && b <= 270) {
        line.cornerX = 5000;
        line.cornerY = 5000;
    } else if (b > 270 && b <= 360) {
        line.cornerY = 5000;
    }
    if (b != 90 && b != 270 && b != 0 && b != 180 && b != 360)
        line.k = qTan(b * M_PI / 180);
    return line;
}

int waveAt(const WaveLine &line, int width, const QPoint &c)
{
    const int b = line.b;
    const int cornerX = line.cornerX;
    const int cornerY = line.cornerY;
    float d;
    if (b == 90 || b == 270) {
        d = std::abs(cornerY - c.y());
    } else if (b == 0 || b == 180 || b == 360) {
        d = std::abs(cornerX - c.x());
    } else {
        const float k = line.k;
        // fx and fy are the foot of the perpendicular from the key centre to the line through the
        // corner with slope k. Keys on the same perpendicular share a distance, up to truncation,
        // and so a colour, which makes the wave front straight.
        const int fx = static_cast<int>((c.x() + cornerX * k * k + k * (c.y() - cornerY)) / (k * k + 1));
        const int fy = static_cast<int>(cornerY + k * (fx - cornerX));
        const int dx = cornerX - fx;
        const int dy = cornerY - fy;
        d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    }
    // Width 5 makes s 1, so a distance of 1000 gives 272, which wraps to 16. A smaller positive
    // width packs more cycles into the same distance.
    const float s = width * 0.1f + 0.5f;
    const int v = truncated(d / (s * 940.494 * 0.00390625));
    return v > 255 ? v % 256 : v;
}

} // namespace

int LumeraThread::waveValue(const LumeraEffect &effect, const KeyBtn &key, const Device &device)
{
    return waveAt(waveLine(effect), effect.width, keyCentre(device, key));
}

namespace {

int distanceValue(int fromX, int fromY, const QPoint &c, int width)
{
    const int dx = fromX - c.x();
    const int dy = fromY - c.y();
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    const float s = width * 0.1f + 0.5f;
    // With width 5 a distance of 500 gives 271; the value is not wrapped here, because for rings
    // it has to go on growing with the distance.
    return truncated(d / (s * 940.494 * 0.5) * 255);
}

} // namespace

int LumeraThread::spreadValue(const LumeraEffect &effect, const KeyBtn &key, const Device &device)
{
    // Reduced before it is reversed: 271 becomes 16, and the other direction gives 239. Reversing
    // 271 itself would give -16, outside the table.
    const int v = reduceIndex(
        distanceValue(effect.center.x(), effect.center.y(), keyCentre(device, key), effect.width));
    return effect.direction == 1 ? v : 255 - v;
}

int LumeraThread::rippleValue(const LumeraEffect &effect, const RipplePoint &ring, const KeyBtn &key,
                              const Device &device)
{
    const int v = distanceValue(ring.x, ring.y, keyCentre(device, key), effect.width);
    return effect.direction == 1 ? v : 255 - v;
}

void LumeraThread::advancePhase(LumeraEffect &effect)
{
    auto step = [&effect](int &phase) {
        // Speed 3 adds 5 a frame, so a phase runs 0, 5 and on up to 250, then starts again at 0
        // instead of taking 255.
        phase = effect.speed + phase + 2;
        if (phase > 254)
            phase = 0;
    };
    switch (effect.mode) {
    case EffectWheel:
        step(effect.wheelPhase);
        break;
    case EffectWave:
        step(effect.wavePhase);
        break;
    case EffectSpread:
        step(effect.spreadPhase);
        break;
    case EffectColorShift:
        step(effect.shiftPhase);
        break;
    case EffectTwinkle:
        step(effect.twinklePhase);
        break;
    case EffectBreath:
        // The fraction is cut off, so speeds 2 and 3 both advance by 2. Coming back to 0 makes
        // computeEffect build the sequence anew, with fresh colours if they are random.
        effect.breathIndex = static_cast<int>(effect.speed * 0.5 + 1 + effect.breathIndex);
        if (effect.breathIndex > 254)
            effect.breathIndex = 0;
        break;
    default:
        break;
    }
}

void LumeraThread::advanceRipples(int speed)
{
    for (int i = 0; i < ripples.size();) {
        const int phase = speed + ripples.at(i).phase + 3;
        if (phase > 1785) {
            ripples.removeAt(i);
        } else {
            ripples[i].phase = phase;
            ++i;
        }
    }
}

void LumeraThread::advanceReactive(int speed)
{
    for (const Device &device : qAsConst(deviceList)) {
        const auto counters = keyCounters.find(device.name);
        if (counters == keyCounters.end())
            continue;
        const auto statesIt = keyStates.find(device.name);
        if (statesIt == keyStates.end())
            continue;
        QMap<int, int> &states = *statesIt;
        for (auto it = counters->begin(); it != counters->end();) {
            if (states.value(it.key(), -1) != 1) {
                ++it;
                continue;
            }
            // At speed 3 a released key counts 5, 10 and on up to 255; the step after that removes
            // its state and counter, and Reactive no longer colours it.
            const int counter = speed + 2 + it.value();
            if (counter > 255) {
                states.remove(it.key());
                it = counters->erase(it);
            } else {
                it.value() = counter;
                ++it;
            }
        }
    }
}

int LumeraThread::randomModulo(int modulus)
{
    // The source may return negative numbers, whose remainder is negative too: -3 with modulus 256
    // becomes 253.
    const int n = m_random() % modulus;
    return n < 0 ? n + modulus : n;
}

void LumeraThread::randomBreathColors(QColor &a, QColor &b)
{
    int n[6];
    for (int &value : n)
        value = randomModulo(255);
    // Raises the largest channel to 255 so that a random colour is never dim; on a tie red goes
    // before green and green before blue. 10, 200, 30 becomes 10, 255, 30.
    auto brightest = [](int r, int g, int bl) {
        if (r >= g && r >= bl)
            r = 255;
        else if (g >= bl)
            g = 255;
        else
            bl = 255;
        return QColor(r, g, bl, 255);
    };
    a = brightest(n[0], n[1], n[2]);
    b = brightest(n[3], n[4], n[5]);
}

// Colours the keys of one effect's zone over what the layers below painted, then moves the effect
// on by one step. It needs a frame opened by beginFrame and an index that matches deviceList,
// since stamps and places are read from them. A key that gets no colour is left unpainted by this
// effect, so a lower layer's colour stays.
void LumeraThread::computeEffect(LumeraEffect &effect, int tran, bool bottom)
{
    const int mode = effect.mode;
    const bool knownKind = mode >= EffectWheel && mode <= EffectAudioMeter;

    // The table and the Breath sequence depend only on the effect, so they are
    // built once for all devices of its zone.
    QVector<QColor> table;
    if (!effect.zone.isEmpty()) {
        table = tableOf(effect.ribbon);
        if (mode == EffectBreath && effect.breathIndex == 0) {
            QColor a = effect.color1;
            QColor b = effect.color2;
            if (effect.random)
                randomBreathColors(a, b);
            buildBreath(effect.breathColors, a, b);
        }
    }
    // Read once, so all keys of the effect meter the same level even if setVolume comes in
    // meanwhile.
    const float level = volume;
    const WaveLine line = mode == EffectWave ? waveLine(effect) : WaveLine();

    for (auto zoneIt = effect.zone.cbegin(); zoneIt != effect.zone.cend(); ++zoneIt) {
        const QString &devName = zoneIt.key();
        // The device gets its entry even when none of its keys is coloured.
        QMap<int, QColor> &entry = frameEntry(devName);
        const auto layout = m_keyIndex.find(devName);
        const QMap<int, int> counters = keyCounters.value(devName);
        QMap<int, int> *phases = mode == EffectTwinkle ? &effect.twinklePhases[devName] : nullptr;

        for (int index : zoneIt.value()) {
            if (layout == m_keyIndex.end() || !knownKind)
                continue;
            const KeyPlace *place = findPlace(*layout, index);
            if (!place)
                continue;
            // A key this frame has not set yet lies over opaque black (an
            // invalid colour's channels), whatever it held the frame before.
            const Painted &painted = layout->paintedAt(*place);
            // Effects within the bottom layer do not mix: a later one lies over transparent,
            // whatever an earlier one painted on the key.
            const QColor below = bottom ? Transparent : painted.frame == m_frame ? painted.colour : QColor();
            const Device &device = deviceList.at(place->device);
            const KeyBtn &key = device.keys.at(place->key);

            QColor color;
            bool coloured = true;
            switch (mode) {
            case EffectWheel:
                coloured = lookup(table, reduceIndex(effect.wheelPhase + wheelValue(effect, key, device)), color);
                break;
            case EffectWave:
                coloured = lookup(table, reduceIndex(effect.wavePhase + waveAt(line, effect.width, keyCentre(device, key))),
                                  color);
                break;
            case EffectSpread:
                coloured = lookup(table, reduceIndex(effect.spreadPhase + spreadValue(effect, key, device)), color);
                break;
            case EffectColorShift:
                coloured = lookup(table, effect.shiftPhase, color);
                break;
            case EffectBreath:
                coloured = lookup(effect.breathColors, effect.breathIndex, color);
                break;
            case EffectStatic:
                color = effect.color1;
                break;
            case EffectTwinkle: {
                auto start = phases->find(index);
                if (start == phases->end())
                    start = phases->insert(index, 0);
                coloured = lookup(table, reduceIndex(effect.twinklePhase + start.value()), color);
                break;
            }
            case EffectRipple: {
                color = Transparent;
                const QPoint c = keyCentre(device, key);
                for (const RipplePoint &ring : qAsConst(ripples)) {
                    const int v = distanceValue(ring.x, ring.y, c, effect.width);
                    // For directions other than 1, t is the phase minus v: a key at v 100 is lit
                    // while the phase runs from 100 to 355, so the ring spreads outward. Direction
                    // 1 lights v 255 from phase 0 and v 0 from phase 255, so it closes in. Where
                    // rings overlap, the newest one that reaches the key wins.
                    const int t = (effect.direction == 1 ? v : 255 - v) + ring.phase - 255;
                    if (t >= 0 && t <= 255 && t < table.size())
                        color = table.at(t);
                }
                break;
            }
            case EffectReactive: {
                const auto counter = counters.constFind(index);
                coloured = counter != counters.cend() && lookup(table, reduceIndex(counter.value()), color);
                break;
            }
            case EffectAudioMeter:
                if (level < 0.001f)
                    color = Transparent;
                else if (level > 1)
                    coloured = lookup(table, table.size() - 1, color);
                else
                    coloured = lookup(table, static_cast<int>(level * 255), color);
                break;
            }
            if (!coloured)
                continue;
            blendColor(color, below, tran);
            paint(entry, *layout, *place, color);
        }
    }

    // Done after painting, so the frame shows the phase it began with. Rings and counters are
    // shared by all layers, so two Ripple effects in a mode age the rings twice a frame.
    advancePhase(effect);
    if (mode == EffectRipple)
        advanceRipples(effect.speed);
    else if (mode == EffectReactive)
        advanceReactive(effect.speed);
}
