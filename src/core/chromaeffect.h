#pragma once
// A colour set of the third-party lighting broadcast, as its runtime lays it
// out: a word the pages do not read, then colours as 0x00BBGGRR. The pages use
// the first four.

#include <QtGlobal>

struct ChromaEffect
{
    quint32 kind = 0;
    quint32 colours[4] = {};
};
