// The colour table pages every kind sends for its zones' gradients.

#include "manager/devicemanager.h"

#include "manager/colourmath.h"
#include "manager/lightingreports.h"

using namespace LightingReports;

void DeviceManager::appendGradient(QList<QColor> &list, const QColor &from, const QColor &to, int n)
{
    ColourMath::appendGradient(list, from, to, n);
}

int DeviceManager::angleByte(int x1, int y1, int x2, int y2, int flag)
{
    return ColourMath::angleByte(x1, y1, x2, y2, flag);
}

int DeviceManager::phaseByte(int x1, int y1, int x2, int y2, int kind, int e) const
{
    return ColourMath::phaseByte(x1, y1, x2, y2, kind, e, device.width, device.height);
}

int DeviceManager::widthByte(int w)
{
    return ColourMath::widthByte(w);
}

void DeviceManager::sendColourTable(const QList<RibbonItem> &ribbon, int tableByte, bool palette)
{
    const bool sevenColours = m_type == DeviceType::Keyboard && device.model == 4;
    const QVector<Report> pages = colourTablePages(ColourMath::gradientTable(ribbon), tableByte, palette, sevenColours);
    // Mice take every page without a pause; the others pause after the last.
    const bool lastDelay = m_type != DeviceType::Mouse;
    for (int i = 0; i < pages.size(); ++i)
        sendReport(pages.at(i).data(), ReportItem::Output, lastDelay && i == pages.size() - 1);
    awaitRibbonAck();
}
