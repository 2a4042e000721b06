#pragma once
// The colour and geometry arithmetic every lighting sender of the managers
// shares. The results go straight into device reports, so the arithmetic is
// kept exactly: single-precision intermediates and truncation toward zero.
//
// The lighting editor has its own gradient (src/lumera): it fades alpha as
// well, starts and wraps on the first stop in list order and turns an empty
// gradient into plain red, while the devices' tables start and wrap on the
// smallest-point stop and an empty gradient means nothing is sent.

#include <QColor>
#include <QList>

#include "core/keyrecords.h"

namespace ColourMath {

// Appends n colours from `from` towards `to` (never `to` itself); nothing when n <= 0.
void appendGradient(QList<QColor> &list, const QColor &from, const QColor &to, int n);
// The colours a ribbon expands to: 256 when its stops are sorted and within 0..1.
QList<QColor> gradientTable(const QList<RibbonItem> &ribbon);
// Wheel angle of (x2, y2) seen from (x1, y1), 0..255; reversed when flag is 0.
int angleByte(int x1, int y1, int x2, int y2, int flag);
// Phase of a key for wave effects on a layout of layoutW x layoutH; the
// caller keeps the low 8 bits.
int phaseByte(int x1, int y1, int x2, int y2, int kind, int e, int layoutW, int layoutH);
// Width code of a zone's width setting: 5..1.
int widthByte(int w);

} // namespace ColourMath
