#pragma once
// The hardware records: one Device per catalogue keyboard, mouse or headset with
// its live state and profiles, and one Dongle per wireless USB dongle.

#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QString>

#include "core/deviceconfig.h"
#include "core/keyrecords.h"

struct Device
{
    bool viaDongle = false;
    QString name;          // lower-cased catalogue name; key of the settings file and handleMap
    QString title;
    int type = -1;         // 1 keyboard, 2 mouse, 3 headset
    int model = -1;        // behaviour class
    QString vid;
    QString pid;           // four upper-case hex digits
    int width = -1;
    int height = -1;
    QString driver;        // "driver file,installer"
    QString oldname;
    bool hasFn = false;
    bool hasBT = false;
    bool opened = false;
    int firmwareKind = 0;
    int edition1 = 0;
    int edition2 = 0;
    int layoutVariant = 0; // 0 none, 1 UK, 2 Korean, 3 Japanese, 4 German
    QString version;
    QList<KeyBtn> keys;
    QList<int> list1;
    QList<int> list2;
    QList<int> list3;
    QPoint point;          // position on the lighting editor's canvas
    int lumera = 0;        // non-zero while the lighting editor drives the device
    int index = -1;        // number of the current profile
    QList<DeviceConfig> configs;
    int mr1 = 0;
    int mr2 = 0;
    int mr3 = 0;
    int mr4 = 0;
    bool winLockState = false;   // Win-lock state the keyboard last reported

    // Two devices are the same product when their product ids or names match.
    bool operator==(const Device &other) const
    {
        return pid == other.pid || name == other.name;
    }
    bool operator!=(const Device &other) const { return !(*this == other); }
};

// Kinds of Device::type. Scoped because the picture widgets carry the plain
// names; still an int enum so it compares with the stored int.
namespace DeviceType {
enum Kind : int {
    Keyboard = 1,
    Mouse = 2,
    Handset = 3
};
} // namespace DeviceType

enum LayoutVariant {
    LayoutNone = 0,
    LayoutUk = 1,
    LayoutKr = 2,
    LayoutJp = 3,
    LayoutDe = 4
};

struct Dongle
{
    QString name;
    QString title;
    QString vid;
    QString pid;
    QString driver;
    QString version;
    int firmwareKind = 0;
    Device device;         // the device paired with this dongle
    bool opened = false;
};

Q_DECLARE_METATYPE(Device)
Q_DECLARE_METATYPE(Dongle)
Q_DECLARE_METATYPE(Dongle *)
