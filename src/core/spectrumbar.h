#pragma once
// One bar of the analysed sound spectrum, as the audio path hands 40 of them
// (25 Hz each, 0 to 1000 Hz) to the keyboard page.

#include <QMetaType>
#include <QVector>

struct SpectrumBar
{
    double level = 0;
    bool clipped = false;
};

Q_DECLARE_METATYPE(SpectrumBar)
