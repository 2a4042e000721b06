#pragma once
// Macro records: a numbered, named sequence of key and mouse-button events.

#include <QList>
#include <QString>

struct MacroEvent
{
    int delay = 0;       // milliseconds before this event
    QString type;        // "key" or "mouse"
    QString name;
    int keyCode = -1;
    QString state;       // "down" or "up"
    int tag = -1;        // pairs a press with its release
};

struct Macro
{
    int index = 0;       // macro number, unique within macroList
    QString name;
    QList<MacroEvent> events;
};

// One item of the older macro layout, read only by the macro import.
struct OldMacroItem
{
    int delay = 0;
    QString type;        // "delay" for a pause, otherwise the event kind
    QString name;
    int keyCode = 0;
    QString value;       // pause in ms for "delay", else the event state
};

// A macro holds at most this many events.
constexpr int MaxMacroEvents = 62;
