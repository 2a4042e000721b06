#pragma once
// Small value records that describe keys, per-key colours and gradient stops.

#include <QColor>
#include <QMetaType>
#include <QString>

// One row of a key table (key.xml and its layout variants).
struct Key
{
    QString name;        // "Left Ctrl", "Num 5", "media1"
    int vkCode = -1;     // virtual-key code, or one of our own codes above 255
    int scanCode = -1;   // set-1 scan code, 0 where none
    QString hidCode;     // HID usage as hex text ("04", "E1")
    QString value;       // legend shown to the user
};

// One key or button of a device's layout file. Keyboards fill the first group,
// mice and headsets the second rectangle and the default function.
struct KeyBtn
{
    int index = -1;
    int index2 = -1;
    int lightIndex = -1;
    int vkCode = -1;
    int mDef = -1;
    int fnCode = -1;
    int row = -1;
    int column = -1;
    float x = 0;
    float y = 0;
    int width = 0;
    int height = 0;
    int editable = -1;   // 0 never remappable, 1 not on the normal layer, 2 not on the Fn layer
    float x2 = 0;
    float y2 = 0;
    int width2 = 0;
    int height2 = 0;
    QString tag;         // tag name of the layout element ("key", "light", "logo", "scroll")
};

// One key of the on-screen keyboard.
struct VirKeyBtn
{
    int index = -1;
    QString name;
    int vkCode = -1;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One per-key colour of a lighting zone.
struct KeyLight
{
    int keyIndex = -1;
    QColor color;
};

// One colour stop of a gradient, at a position from 0 to 1.
struct RibbonItem
{
    QColor color;
    float point = 0;
};

// Carried by the pictures' and the key picker's signals.
Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(KeyBtn)
Q_DECLARE_METATYPE(KeyLight)
Q_DECLARE_METATYPE(VirKeyBtn)
