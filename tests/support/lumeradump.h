/*
 * Builds the lines from the outside in: lumera calls mode for each light mode, and mode calls
 * effect for each effect of its layers, passing down a longer prefix each time. A speed of 5 in
 * the first mode, second layer, third effect reads mode[0].layer[1].effect[2].speed=5. The
 * bracketed numbers are list positions from zero, independent of the stored index fields.
 */
#pragma once
// Flattens the lighting editor's document into "field=value" lines, like
// RecordDump, so tests compare whole light modes and see the first field
// that differs. The engine's run-time fields are left out.

#include <QStringList>

#include "core/lumera.h"
#include "recorddump.h"

namespace LumeraDump {

inline QStringList effect(const LumeraEffect &e, const QString &prefix = QString())
{
    QStringList lines;
    // Passing all three to one arg call fills them in a single pass, so a %1 inside a value stays
    // as it is.
    auto add = [&](const char *field, const QString &value) {
        lines << QStringLiteral("%1%2=%3").arg(prefix, QLatin1String(field), value);
    };
    add("index", QString::number(e.index));
    add("mode", QString::number(e.mode));
    add("random", QString::number(e.random));
    add("speed", QString::number(e.speed));
    add("width", QString::number(e.width));
    add("angle", QString::number(e.angle));
    add("direction", QString::number(e.direction));
    add("center", QStringLiteral("%1,%2").arg(e.center.x()).arg(e.center.y()));
    add("color1", RecordDump::colour(e.color1));
    add("color2", RecordDump::colour(e.color2));
    QStringList stops;
    // Stops keep their list order, so the same stops in another order give a different line.
    for (const RibbonItem &stop : e.ribbon)
        stops << QStringLiteral("%1@%2").arg(RecordDump::colour(stop.color)).arg(double(stop.point));
    add("ribbon", stops.join(QLatin1Char(' ')));
    // A zone with keys 3 and 7 ends in =3,7 and one without keys in a bare =, while an empty map
    // adds no line.
    for (auto it = e.zone.cbegin(); it != e.zone.cend(); ++it) {
        QStringList keys;
        for (int k : it.value())
            keys << QString::number(k);
        lines << QStringLiteral("%1zone[%2]=%3").arg(prefix, it.key(), keys.join(QLatin1Char(',')));
    }
    return lines;
}

inline QStringList mode(const LumeraMode &m, const QString &prefix = QString())
{
    QStringList lines;
    lines << QStringLiteral("%1index=%2").arg(prefix).arg(m.index) << QStringLiteral("%1name=%2").arg(prefix, m.name);
    for (int l = 0; l < m.layers.size(); ++l) {
        const LumeraLayer &layer = m.layers.at(l);
        const QString p = QStringLiteral("%1layer[%2].").arg(prefix).arg(l);
        lines << QStringLiteral("%1index=%2").arg(p).arg(layer.index) << QStringLiteral("%1name=%2").arg(p, layer.name)
              << QStringLiteral("%1tran=%2").arg(p).arg(layer.tran)
              << QStringLiteral("%1power=%2").arg(p).arg(layer.power);
        // effect's lines are appended one by one, so the result stays a flat list.
        for (int e = 0; e < layer.effects.size(); ++e)
            lines << effect(layer.effects.at(e), QStringLiteral("%1effect[%2].").arg(p).arg(e));
    }
    return lines;
}

inline QStringList lumera(const Lumera &l)
{
    // Only the document's own index stands without a prefix.
    QStringList lines{QStringLiteral("index=%1").arg(l.index)};
    for (int m = 0; m < l.modes.size(); ++m)
        lines << mode(l.modes.at(m), QStringLiteral("mode[%1].").arg(m));
    return lines;
}

} // namespace LumeraDump
