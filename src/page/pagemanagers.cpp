/*
 * Converts broadcast colours and bus reports into the forms the managers take, and shows warnings
 * by language key.
 */
#include "page/pagemanagers.h"

#include "widget/popup/mmessagebox.h"

#include <QColor>

namespace PageManagers {

QList<RibbonItem> chromaStops(const ChromaEffect &effect)
{
    static constexpr float points[4] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    QList<RibbonItem> stops;
    for (int i = 0; i < 4; ++i) {
        // Red sits in the low byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
        const quint32 bgr = effect.colours[i];
        stops.append({QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff), points[i]});
    }
    return stops;
}

QByteArray wholeReport(const QByteArray &bytes)
{
    QByteArray report = bytes.left(ReportBytes);
    // left() has already capped the size, so the padding length is never negative; an empty input
    // becomes all zeros.
    report.append(QByteArray(ReportBytes - report.size(), '\0'));
    return report;
}

void showWarning(QWidget *page, const QString &key)
{
    MMessageBox::showWarning(page, key);
}

void showSaveFailure(QWidget *page)
{
    showWarning(page, QStringLiteral("saveFail"));
}

} // namespace PageManagers
