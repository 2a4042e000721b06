#pragma once
// The lighting editor's document: light modes, each a stack of layers, each
// layer a list of effects that colour chosen keys of chosen devices. Plain
// values in implicitly shared containers, so the undo history and signal
// arguments copy them cheaply. The engine works on its own copy of a mode; the
// animation fields of an effect stay at their defaults in the editor's copy.

#include <QColor>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPoint>
#include <QString>
#include <QVector>

#include "core/keyrecords.h"

enum LumeraEffectKind {
    EffectWheel = 0,
    EffectWave = 1,
    EffectSpread = 2,
    EffectColorShift = 3,
    EffectBreath = 4,
    EffectStatic = 5,
    EffectTwinkle = 6,
    EffectRipple = 7,
    EffectReactive = 8,
    EffectAudioMeter = 9
};

struct LumeraEffect
{
    // Saved settings.
    int index = 0;
    int mode = EffectWheel;   // LumeraEffectKind; any other value colours nothing
    int random = 0;           // Breath: fresh random colours every cycle
    int speed = 5;
    int width = 1;            // spatial scale of Wave, Spread and Ripple
    int angle = 90;           // Wave's direction of travel, degrees
    int direction = 0;        // 1 reverses Wheel, Spread and Ripple
    QPoint center;            // canvas coordinates
    QColor color1;            // invalid when never set: reads as opaque black
    QColor color2;
    QList<RibbonItem> ribbon;
    // Engine state, never saved.
    QVector<QColor> breathColors;
    // Saved: device name to the key indexes the effect colours, in order.
    QMap<QString, QList<int>> zone;
    // Engine state, never saved.
    QMap<QString, QMap<int, int>> twinklePhases;
    int wheelPhase = 0;
    int wavePhase = 0;
    int spreadPhase = 0;
    int shiftPhase = 0;
    int breathIndex = 0;
    int twinklePhase = 0;
};

struct LumeraLayer
{
    int index = 0;
    QString name;
    int tran = 100;       // opacity in percent, 0 to 100
    bool power = true;    // a layer that is off is not computed
    QList<LumeraEffect> effects;
};

struct LumeraMode
{
    int index = 0;   // the mode's number
    QString name;
    QList<LumeraLayer> layers;   // first on top, last at the bottom
};

struct Lumera
{
    int index = 0;   // the selected mode's number
    QList<LumeraMode> modes;
};

// One running Ripple ring, in canvas coordinates.
struct RipplePoint
{
    int phase = 0;
    int x = 0;
    int y = 0;
};

// One engine frame: device name to key index to colour.
using LumeraFrame = QMap<QString, QMap<int, QColor>>;

// The name queued connections know the frame map by.
inline constexpr const char *LumeraFrameTypeName = "QMap<QString,QMap<int,QColor>>";

Q_DECLARE_METATYPE(LumeraMode)
Q_DECLARE_METATYPE(Lumera)
