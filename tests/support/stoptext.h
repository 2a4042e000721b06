#pragma once
// Gradients as short texts in the lighting tests: "rrggbb/point" per stop,
// separated by spaces ("ff0000/0 0000ff/1").

#include <QList>
#include <QString>
#include <QStringList>

#include "core/global.h"
#include "core/keyrecords.h"
#include "core/settingsxml.h"

namespace QuorTest {

inline QString stopsText(const QList<RibbonItem> &stops)
{
    QStringList parts;
    for (const RibbonItem &s : stops)
        parts << QStringLiteral("%1/%2").arg(SettingsXml::colorToHex(s.color)).arg(double(s.point));
    return parts.join(' ');
}

inline QList<RibbonItem> stops(const QString &text)
{
    QList<RibbonItem> list;
    for (const QString &stop : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList pair = stop.split('/');
        list << RibbonItem{colorFromHex(pair.at(0)), pair.at(1).toFloat()};
    }
    return list;
}

} // namespace QuorTest
