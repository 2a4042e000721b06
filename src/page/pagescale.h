#pragma once
// The scale a page was last laid out at. Laying out a hidden page costs about
// as much as building it, so a page that lies in the window's stack is laid
// out when it first comes on screen; whoever needs its sizes before then asks
// it to bring its scale up to date (the page's ensureScaled).

#include "core/global.h"

class PageScale
{
public:
    // Called by the page's setScale.
    void laidOut() { m_scale = scaleFactor; }
    bool upToDate() const { return m_scale == scaleFactor; }
    bool everLaidOut() const { return m_scale != 0.0f; }

private:
    // 0: not laid out yet; scaleFactor is never 0.
    float m_scale = 0.0f;
};
