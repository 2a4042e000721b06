#pragma once
// Zone arithmetic of the lighting editor, as plain functions over the records
// so that the page, its tests and the benchmarks share one implementation.
// A zone maps a device name to key indexes; a selection maps a device name to
// the checked key records of its canvas. Within one layer the editor keeps
// every key in at most one effect.

#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>

#include "core/device.h"
#include "core/keyrecords.h"
#include "core/lumera.h"

using KeyZone = QMap<QString, QList<int>>;
using KeySelection = QMap<QString, QList<KeyBtn>>;

namespace KeyZones {

// The selection by key index, in the same order.
KeyZone indexForm(const KeySelection &selection);

// Takes the keys out of every effect of the layer, last effect first. A device
// left without keys leaves the effect's zone, and an effect left without any
// device leaves the layer.
void removeKeysFromLayer(const KeyZone &keys, LumeraLayer &layer);

// Smallest index from 0 up that no effect of the layer uses.
int nextEffectIndex(const LumeraLayer &layer);

// Position in the layer of the first effect that lights the key, or -1.
int effectHolding(const LumeraLayer &layer, const QString &device, int key);

// Every key the layer's effects light, by device, in effect order.
KeyZone litKeys(const LumeraLayer &layer);

// The keys of `keys` that `lit` does not list, in their order.
QList<int> freeKeys(const QList<int> &keys, const QList<int> &lit);

// What a selection holds in a layer. Each selected device has a status:
// "yes" when its keys carry exactly one effect, "blend" when they carry more
// than one or one and keys without any, empty when none carries an effect.
// `effect` is the position of the effect the panel shows, or -1 when the
// selection mixes effects (or lies on none).
struct SelectionLook
{
    QMap<QString, QString> status;
    int effect = -1;
    // Every selected device has the empty status.
    bool allEmpty() const;
};
SelectionLook lookAt(const KeyZone &selection, const LumeraLayer &layer);

// Middle of the selected keys' bounding box in design units: each key sits at
// its device's canvas point ((0, 0) for a device not listed) plus its own
// position. (-1, -1) for an empty selection.
QPoint selectionCenter(const KeySelection &selection, const QList<Device> &devices);

// Pen: the key leaves every effect and joins each effect whose index is
// `effectIndex` (none when that effect just lost its only key).
void penKey(LumeraLayer &layer, int effectIndex, const QString &device, int key);

// Paintbucket: the keys leave every effect and join each effect whose index is
// `effectIndex`. Nothing changes when such an effect already lights
// (`device`, `key`); the result says whether the layer changed.
bool paintKeys(LumeraLayer &layer, int effectIndex, const KeyZone &keys, const QString &device, int key);

// Key groups of the quick selections: group number to key indexes, from a
// document whose root holds "mode" elements ("index") with "item" children
// ("keyIndex"). A later group of the same number replaces an earlier one.
QMap<int, QList<int>> readQuickSets(const QString &path);

// Whether quick box `number` of a device counts as checked, given the keys
// checked on its canvas: 1 to 6 when the group has keys and all are checked;
// 7, 8 and 9 when the layout has at least one "scroll", "logo" or "light"
// element and all are checked; never for 0 (every key) or anything else.
bool quickZoneChecked(const QMap<int, QList<int>> &quickSets, const QList<KeyBtn> &layout, int number,
                      const QList<int> &checked);

} // namespace KeyZones
