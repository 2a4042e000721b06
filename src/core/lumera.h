#pragma once
// The lighting editor's document as the window passes it between the editor
// and the device pages: the selected light mode and the modes. Only what the
// window needs so far; the editor's records add each mode's layers and effects.

#include <QList>
#include <QMetaType>

struct LumeraMode
{
    int index = 0;   // the mode's number
};

struct Lumera
{
    int index = 0;   // the selected mode's number
    QList<LumeraMode> modes;
};

Q_DECLARE_METATYPE(Lumera)
