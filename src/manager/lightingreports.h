#pragma once
// Byte layouts of the lighting tables (colour, per-key, effect) and of the
// host-driven colour frames, as pure functions of their contents. The
// managers decide when to send them and how to pace them. Per-model facts
// live in the tables of lightingreports.cpp.

#include <QColor>
#include <QList>
#include <QVector>

#include <array>

#include "core/deviceconfig.h"
#include "core/keyrecords.h"

namespace LightingReports {

using Report = std::array<unsigned char, 65>;

// ---- tables

// The 24 colour-table pages of a gradient for table byte t; with the palette,
// six (seven) of its colours only. At most 256 entries, missing ones black.
QVector<Report> colourTablePages(const QList<QColor> &gradient, int tableByte, bool palette, bool sevenColours);

struct KeyTableRule
{
    int bytesPerKey = 0;
    int pages = 0;
    int dataPerPage = 0;
    int stride = 0;
    int lastPage = 0;
    int pauseMs = 0;    // after every page
};
// False for keyboards without a per-key table.
bool keyTableRule(int model, KeyTableRule &rule);
QVector<Report> keyLightPages(const QList<KeyLight> &keyLights, const KeyTableRule &rule);

struct EffectTableRule
{
    int bytes = 0;
    int pages = 0;
    int perPage = 0;
    int lastPage = 0;
    bool byLightIndex = false;
};
bool effectTableRule(int model, EffectTableRule &rule);
// Wheel angles (mode 0) or wave phases (mode 1) of every layout element
// around the zone's centre on a layout of layoutW x layoutH.
QVector<Report> effectTablePages(const LightZone &zone, const QList<KeyBtn> &keys, const EffectTableRule &rule,
                                 int layoutW, int layoutH);

// ---- colour frames

// Kinds of frame; a newer frame of one kind makes the unsent reports of the
// previous one stale. None marks reports that are never dropped.
enum FrameKind { NoFrame = 0, ChromaFrame = 1, SpectrumFrame = 2, LevelFrame = 3, EditorFrame = 4 };

struct FrameLayout
{
    enum Draw { AllElements, LightElements, LowLightElements };
    int reports = 0;
    int perReport = 0;   // colours per report
    int slotBase = 0;
    Draw draw = AllElements;
    bool byLightIndex = false;
    bool lastDelay = false;   // the worker pauses after the last report
    int slotCount() const { return reports * perReport; }
};
// False when the device gets no frame of that kind (type 1 keyboard, 2 mouse, 3 headset).
bool frameLayout(int type, int model, FrameKind kind, FrameLayout &layout);
bool drawn(const FrameLayout &layout, const KeyBtn &key);
// The element's slot, or -1 outside the layout.
int slotOf(const FrameLayout &layout, const KeyBtn &key);
// The frame's reports for one colour per slot (missing slots black).
QVector<Report> frameReports(const FrameLayout &layout, const QVector<QColor> &colours);

} // namespace LightingReports
