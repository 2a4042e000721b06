/*
 * Works out which keys a layer's effects light and moves keys between those effects, using plain
 * functions that keep no state of their own. The edits rest on removeKeysFromLayer: pen and
 * paintbucket first take the keys out of the whole layer and only then append them to the target,
 * so a key does not end up in two effects. Effects are addressed in two ways, by position in
 * layer.effects and by their own index field, and the two are not interchangeable. Key lists
 * become sets where many membership tests follow.
 */
#include "page/lumera/keyzones.h"

#include "core/settingsxml.h"

#include <QDomElement>
#include <QSet>

#include <algorithm>

namespace KeyZones {

namespace {

QSet<int> toSet(const QList<int> &keys)
{
    QSet<int> set;
    set.reserve(keys.size());
    for (int k : keys)
        set.insert(k);
    return set;
}

} // namespace

KeyZone indexForm(const KeySelection &selection)
{
    KeyZone zone;
    for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
        // operator[] creates the entry even for a device without checked keys, so such a device
        // stays in the result with an empty list and lookAt still gives it a status.
        QList<int> &keys = zone[it.key()];
        keys.reserve(it.value().size());
        for (const KeyBtn &k : it.value())
            keys.append(k.index);
    }
    return zone;
}

void removeKeysFromLayer(const KeyZone &keys, LumeraLayer &layer)
{
    QMap<QString, QSet<int>> sets;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        sets.insert(it.key(), toSet(it.value()));

    // Runs from the back because removeAt shifts the later effects down; those have been handled
    // by then.
    for (int e = layer.effects.size() - 1; e >= 0; --e) {
        // Only effects that light a listed device are touched (and detached).
        bool touches = false;
        for (auto it = sets.cbegin(); it != sets.cend() && !touches; ++it)
            touches = layer.effects.at(e).zone.contains(it.key());
        if (!touches)
            continue;
        // The non-const operator[] may detach the shared list, which is why the test above reads
        // through at().
        LumeraEffect &effect = layer.effects[e];
        for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
            auto zone = effect.zone.find(it.key());
            if (zone == effect.zone.end())
                continue;
            QList<int> &list = zone.value();
            // Also from the back, so a removal does not move entries still to be tested. Every
            // occurrence of a key goes, not just the first.
            for (int i = list.size() - 1; i >= 0; --i) {
                if (it.value().contains(list.at(i)))
                    list.removeAt(i);
            }
            // Erasing is harmless to the loop, which iterates over sets and not over effect.zone;
            // list must not be used after it.
            if (list.isEmpty())
                effect.zone.erase(zone);
        }
        if (effect.zone.isEmpty())
            layer.effects.removeAt(e);
    }
}

int nextEffectIndex(const LumeraLayer &layer)
{
    QSet<int> used;
    for (const LumeraEffect &e : layer.effects)
        used.insert(e.index);
    // Gaps are filled first: with 0, 1 and 3 in use the result is 2, and an empty layer gives 0.
    int n = 0;
    while (used.contains(n))
        ++n;
    return n;
}

// Returns a position for use with layer.effects, not the effect's index field that penKey and
// paintKeys expect.
int effectHolding(const LumeraLayer &layer, const QString &device, int key)
{
    for (int i = 0; i < layer.effects.size(); ++i) {
        const auto zone = layer.effects.at(i).zone.constFind(device);
        if (zone != layer.effects.at(i).zone.cend() && zone.value().contains(key))
            return i;
    }
    return -1;
}

// Lists are joined as they stand, so a key held by two effects would appear twice.
KeyZone litKeys(const LumeraLayer &layer)
{
    KeyZone lit;
    for (const LumeraEffect &e : layer.effects) {
        for (auto it = e.zone.cbegin(); it != e.zone.cend(); ++it)
            lit[it.key()].append(it.value());
    }
    return lit;
}

QList<int> freeKeys(const QList<int> &keys, const QList<int> &lit)
{
    const QSet<int> taken = toSet(lit);
    QList<int> free;
    for (int k : keys) {
        if (!taken.contains(k))
            free.append(k);
    }
    return free;
}

// Also true for a selection without devices, since all_of holds on an empty range.
bool SelectionLook::allEmpty() const
{
    return std::all_of(status.cbegin(), status.cend(), [](const QString &s) { return s.isEmpty(); });
}

// Each device's keys are struck off a set as effects claim them. With keys 1, 2 and 3 selected, an
// effect on 1 and 2 gives "yes"; a second effect on 3 turns that into "blend", and so does key 3
// staying unlit. A key already claimed does not count for a later effect.
SelectionLook lookAt(const KeyZone &selection, const LumeraLayer &layer)
{
    SelectionLook look;
    QMap<QString, int> effectIndex;   // by device, the index of its one effect
    int found = -1;
    for (auto d = selection.cbegin(); d != selection.cend(); ++d) {
        QSet<int> remaining = toSet(d.value());
        QString status;
        bool hasStatus = false;
        for (int x = 0; x < layer.effects.size() && !remaining.isEmpty(); ++x) {
            const auto zone = layer.effects.at(x).zone.constFind(d.key());
            if (zone == layer.effects.at(x).zone.cend())
                continue;
            bool taken = false;
            for (int k : zone.value())
                taken = remaining.remove(k) || taken;
            if (!taken)
                continue;
            if (hasStatus) {
                status = QStringLiteral("blend");
            } else {
                hasStatus = true;
                status = QStringLiteral("yes");
                found = x;
                effectIndex.insert(d.key(), layer.effects.at(x).index);
            }
        }
        // Some keys are lit and some are not, which counts as a mixture too.
        if (!remaining.isEmpty() && status == QLatin1String("yes"))
            status = QStringLiteral("blend");
        look.status.insert(d.key(), status);
    }

    // One effect under every selected key of every selected device.
    bool show = !look.status.isEmpty();
    // Effect indexes gathered over the devices. A single value means they all lie on the same
    // effect, so found, set by the last lit device, is its position.
    QSet<int> shown;
    for (auto s = look.status.cbegin(); s != look.status.cend(); ++s) {
        if (s.value() != QLatin1String("yes"))
            show = false;
        else
            shown.insert(effectIndex.value(s.key()));
    }
    show = show && shown.size() == 1;
    look.effect = show ? found : -1;
    return look;
}

// right and bottom hold the largest left and top edges, and width and height belong to the keys
// found there. Keys at x 10 (20 wide) and x 50 (30 wide) give 10 + (50 + 30 - 10) / 2 = 45, the
// middle of 10 to 80.
QPoint selectionCenter(const KeySelection &selection, const QList<Device> &devices)
{
    bool first = true;
    int left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
    for (auto d = selection.cbegin(); d != selection.cend(); ++d) {
        QPoint point;
        for (const Device &device : devices) {
            if (device.name == d.key()) {
                point = device.point;
                break;
            }
        }
        for (const KeyBtn &k : d.value()) {
            const int x = int(float(point.x()) + k.x);
            const int y = int(float(point.y()) + k.y);
            // The box starts at the first key, whatever its place.
            if (first) {
                first = false;
                left = right = x;
                top = bottom = y;
                width = k.width;
                height = k.height;
                continue;
            }
            left = qMin(left, x);
            if (x > right) {
                right = x;
                width = k.width;
            }
            top = qMin(top, y);
            if (y > bottom) {
                bottom = y;
                height = k.height;
            }
        }
    }
    if (first)
        return QPoint(-1, -1);
    return QPoint(left + (right + width - left) / 2, top + (bottom + height - top) / 2);
}

void penKey(LumeraLayer &layer, int effectIndex, const QString &device, int key)
{
    // Removal comes before the append, so a key the target already holds is moved to the end of
    // its list and not listed twice.
    removeKeysFromLayer(KeyZone{{device, {key}}}, layer);
    for (LumeraEffect &e : layer.effects) {
        if (e.index == effectIndex)
            e.zone[device].append(key);
    }
}

bool paintKeys(LumeraLayer &layer, int effectIndex, const KeyZone &keys, const QString &device, int key)
{
    // Tested before anything is removed, because removal would take away the very key the test
    // looks for. Only the clicked key decides; other keys of the fill may already belong to the
    // target.
    for (const LumeraEffect &e : qAsConst(layer.effects)) {
        if (e.index == effectIndex && e.zone.value(device).contains(key))
            return false;
    }
    removeKeysFromLayer(keys, layer);
    for (LumeraEffect &e : layer.effects) {
        if (e.index != effectIndex)
            continue;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            e.zone[it.key()].append(it.value());
    }
    return true;
}

// A missing or non-numeric attribute reads as 0, as toInt does on failure. A null root has no
// "mode" child and gives an empty map.
QMap<int, QList<int>> readQuickSets(const QString &path)
{
    QMap<int, QList<int>> sets;
    const QDomElement root = SettingsXml::rootElement(path);
    for (QDomElement mode = root.firstChildElement(QStringLiteral("mode")); !mode.isNull();
         mode = mode.nextSiblingElement(QStringLiteral("mode"))) {
        QList<int> keys;
        for (QDomElement item = mode.firstChildElement(QStringLiteral("item")); !item.isNull();
             item = item.nextSiblingElement(QStringLiteral("item")))
            keys.append(item.attribute(QStringLiteral("keyIndex")).toInt());
        sets.insert(mode.attribute(QStringLiteral("index")).toInt(), keys);
    }
    return sets;
}

bool quickZoneChecked(const QMap<int, QList<int>> &quickSets, const QList<KeyBtn> &layout, int number,
                      const QList<int> &checked)
{
    const QSet<int> on = toSet(checked);
    if (number >= 1 && number <= 6) {
        const QList<int> group = quickSets.value(number);
        // The emptiness test is needed because all_of is true for an empty group, and value()
        // returns an empty list for a group that was not read.
        return !group.isEmpty()
               && std::all_of(group.cbegin(), group.cend(), [&](int k) { return on.contains(k); });
    }
    static const char *const tags[] = {"scroll", "logo", "light"};
    if (number < 7 || number > 9)
        return false;
    // The range check above keeps the subscript within 0 to 2: box 7 reads "scroll", 8 "logo" and
    // 9 "light".
    const QLatin1String tag(tags[number - 7]);
    bool any = false;
    for (const KeyBtn &k : layout) {
        if (k.tag != tag)
            continue;
        if (!on.contains(k.index))
            return false;
        any = true;
    }
    return any;
}

} // namespace KeyZones
