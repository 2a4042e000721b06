// The keyboard's per-key colour and effect table pages.

#include "manager/dkmanager.h"

#include "manager/lightingreports.h"

using namespace LightingReports;

void DKManager::sendKeyLightTable(const QList<KeyLight> &keyLights)
{
    KeyTableRule rule;
    // A model without a table rule gets nothing; the rule must be filled before the pages are
    // built from it.
    if (!keyTableRule(device.model, rule))
        return;
    const QVector<Report> pages = keyLightPages(keyLights, rule);
    const WaitGuard guard(this);
    // The guard is asked before each page, so the remaining pages are dropped once it no longer
    // serves.
    for (int i = 0; i < pages.size() && guard.stillServes(); ++i) {
        // The last argument is true for the final page alone: three pages go with false, false,
        // true.
        sendReport(pages.at(i).data(), ReportItem::Output, i == pages.size() - 1);
        if (rule.pauseMs > 0)
            waitMs(rule.pauseMs);
    }
}

void DKManager::sendEffectTable(DeviceConfig config)
{
    EffectTableRule rule;
    if (!effectTableRule(device.model, rule))
        return;
    const QVector<Report> pages = effectTablePages(config.light, device.keys, rule, device.width, device.height);
    const WaitGuard guard(this);
    for (int i = 0; i < pages.size() && guard.stillServes(); ++i) {
        sendReport(pages.at(i).data(), ReportItem::Output, i == pages.size() - 1);
        // The pause is fixed here and follows the last page too, so four pages take at least 20
        // ms.
        waitMs(5);
    }
}
