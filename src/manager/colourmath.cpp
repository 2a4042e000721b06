/*
 * Works out colour tables and small numbers for lighting from gradient stops, key positions and
 * settings. gradientTable walks the stops in list order and lets appendGradient fill the stretch
 * between neighbours, while the angle, phase and width functions each stand alone. Nothing is kept
 * between calls, so their order is free.
 */
#include "manager/colourmath.h"

#include <QtGlobal>

#include <cmath>
#include <cstdlib>

namespace ColourMath {

namespace {

// Toward zero; a layout of no size gives infinities, which read as 0.
int truncated(float v)
{
    if (!std::isfinite(v))
        return 0;
    // The upper bound is the largest float below 2^31; casting anything larger to int would be
    // undefined.
    return static_cast<int>(qBound(-2147483520.0f, v, 2147483520.0f));
}

// Points from a file may be anything: far outside 0..1 they would ask for
// millions of entries, and NaN for none.
float boundedPoint(float point)
{
    return std::isnan(point) ? 0.0f : qBound(-2.0f, point, 2.0f);
}

} // namespace

void appendGradient(QList<QColor> &list, const QColor &from, const QColor &to, int n)
{
    if (n <= 0)
        return;
    const int f[3] = {from.red(), from.green(), from.blue()};
    const int t[3] = {to.red(), to.green(), to.blue()};
    float d[3];
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<float>(std::abs(f[c] - t[c])) / n;
    list.reserve(list.size() + n);
    for (int s = 0; s < n; ++s) {
        int v[3];
        bool valid = true;
        for (int c = 0; c < 3; ++c) {
            // Steps start at `from` and end one short of `to`: 0 to 255 with n = 2 gives 0 and
            // 127.
            v[c] = f[c] > t[c] ? static_cast<int>(f[c] - s * d[c]) : static_cast<int>(f[c] + s * d[c]);
            valid = valid && v[c] >= 0 && v[c] <= 255;
        }
        list.append(valid ? QColor(v[0], v[1], v[2]) : QColor());
    }
}

QList<QColor> gradientTable(const QList<RibbonItem> &ribbon)
{
    QList<QColor> table;
    if (ribbon.isEmpty())
        return table;
    QColor c0 = ribbon.first().color;
    float p0 = ribbon.first().point;
    for (const RibbonItem &stop : ribbon) {
        if (stop.point < p0) {
            p0 = stop.point;
            c0 = stop.color;
        }
    }
    int previous = 0;
    for (int i = 0; i < ribbon.size(); ++i) {
        const int len = static_cast<int>(boundedPoint(ribbon.at(i).point) * 256);
        if (i == 0) {
            if (ribbon.at(0).point != 0)
                appendGradient(table, c0, ribbon.at(0).color, len);
        } else {
            // A stop at or before its predecessor gives n <= 0 and adds nothing, yet previous
            // still moves to it.
            appendGradient(table, ribbon.at(i - 1).color, ribbon.at(i).color, len - previous);
        }
        previous = len;
    }
    // Closes the circle back to c0: stops at 0.25 and 0.75 give 64 + 128 + 64 = 256 entries.
    if (boundedPoint(ribbon.last().point) < 1.0f)
        appendGradient(table, ribbon.last().color, c0, 256 - previous);
    return table;
}

int angleByte(int x1, int y1, int x2, int y2, int flag)
{
    // The angle is measured from the vertical: a point straight to the left has theta 90, so 191,
    // or 64 when flag is 0.
    const float theta = static_cast<float>(std::atan2(double(x1 - x2), double(y1 - y2)) * 180 / M_PI);
    const float f = theta > 0 ? (360 - theta) / 360 : -theta / 360;
    const int v = static_cast<int>(255 * f);
    return flag != 0 ? v : 255 - v;
}

int phaseByte(int x1, int y1, int x2, int y2, int kind, int e, int layoutW, int layoutH)
{
    const float q = e / 5.0f + 1;
    int v = 0;
    if (kind == 0 || kind == 1) {
        v = truncated(255.0f / layoutW * x2 / q);
    } else if (kind == 4 || kind == 5) {
        v = truncated(255.0f / layoutH * y2 / q);
    } else {
        const float dx = float(x1 - x2);
        const float dy = float(y1 - y2);
        const float d = std::fabs(std::sqrt(dx * dx + dy * dy));
        const float r = std::sqrt(float(layoutW) * layoutW + float(layoutH) * layoutH);
        // Half the layout's diagonal gives about 255 at e = 0; a key farther away exceeds that and
        // wraps below.
        v = truncated(d * (255 / (0.5f * r)) / q);
    }
    if (kind == 0 || kind == 4)
        return 255 - v;
    if (v > 255)
        v -= 255;
    return kind == 2 ? 255 - v : v;
}

int widthByte(int w)
{
    switch (w) {
    case 0: return 5;
    case 1: return 4;
    case 2: return 3;
    case 3: return 2;
    default: return 1;
    }
}

} // namespace ColourMath
