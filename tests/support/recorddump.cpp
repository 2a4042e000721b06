/*
 * Turns device profiles and macros into flat lists of text lines, one "field=value" each, in a
 * fixed order, so that two records can be compared line by line. The functions for whole records
 * collect their lines in a local buffer and call the helpers for gradients, light zones and key
 * assignments. A list's size comes before its entries, and nested records carry their position in
 * a prefix. A field not written here makes no difference to the result.
 */
#include "recorddump.h"

namespace RecordDump {

namespace {

struct Lines
{
    QStringList lines;
    QString prefix;
    template <typename T>
    void add(const QString &field, const T &value)
    {
        // The prefix and field go in together, so a percent sign in one is not taken for the
        // other's marker. With the prefix "configs[0]." the field "index" and the value 2 give
        // "configs[0].index=2".
        lines << QStringLiteral("%1%2=%3").arg(prefix, field).arg(value);
    }
};

void ribbon(Lines &out, const QString &zone, const QList<RibbonItem> &stops)
{
    out.add(zone + QStringLiteral(".ribbon.size"), stops.size());
    for (int i = 0; i < stops.size(); ++i)
        out.add(QStringLiteral("%1.ribbon[%2]").arg(zone).arg(i),
                QStringLiteral("%1@%2").arg(colour(stops.at(i).color)).arg(double(stops.at(i).point)));
}

// Serves both light2 and light3; the main zone is written out in config(), as it has fields of its
// own such as the centre and the key lights.
void subZone(Lines &out, const QString &zone, const LightSubZone &z)
{
    out.add(zone + QStringLiteral(".linkage"), z.linkage);
    out.add(zone + QStringLiteral(".mode"), z.mode);
    out.add(zone + QStringLiteral(".type"), z.type);
    out.add(zone + QStringLiteral(".dpiLight"), z.dpiLight);
    out.add(zone + QStringLiteral(".clickLight"), z.clickLight);
    out.add(zone + QStringLiteral(".direction"), z.direction);
    out.add(zone + QStringLiteral(".speed"), z.speed);
    out.add(zone + QStringLiteral(".brightness"), z.brightness);
    out.add(zone + QStringLiteral(".width"), z.width);
    out.add(zone + QStringLiteral(".rgb"), z.rgb);
    out.add(zone + QStringLiteral(".rgbhx"), z.rgbhx);
    ribbon(out, zone, z.ribbon);
}

void assignments(Lines &out, const QString &layer, const QMap<int, KeyAssignment> &map)
{
    out.add(layer + QStringLiteral(".size"), map.size());
    // QMap runs in ascending key order, so the lines do not depend on the order in which keys were
    // assigned.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const KeyAssignment &a = it.value();
        // Each arg() call fills the lowest markers left, so the calls must follow the order of the
        // numbers; the call with two strings fills %4 and %5 at once.
        out.add(QStringLiteral("%1[%2]").arg(layer).arg(it.key()),
                QStringLiteral("key(%1|%2|%3|%4|%5) keyIndex=%6 type=%7 value=%8 mode=%9 repeat=%10")
                    .arg(a.key.name).arg(a.key.vkCode).arg(a.key.scanCode).arg(a.key.hidCode, a.key.value)
                    .arg(a.keyIndex).arg(a.type).arg(a.value).arg(a.mode).arg(a.repeat));
    }
}

} // namespace

QString colour(const QColor &color)
{
    // The alpha is part of the text, so colours that differ only in opacity differ here. An
    // invalid colour gets its own word because its name would read as opaque black.
    return color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("invalid");
}

QStringList config(const DeviceConfig &c, const QString &prefix)
{
    Lines out{{}, prefix};
    out.add(QStringLiteral("index"), c.index);
    out.add(QStringLiteral("name"), c.name);
    const LightZone &l = c.light;
    out.add(QStringLiteral("light.power"), l.power);
    out.add(QStringLiteral("light.mode"), l.mode);
    out.add(QStringLiteral("light.type"), l.type);
    out.add(QStringLiteral("light.dpiLight"), l.dpiLight);
    out.add(QStringLiteral("light.clickLight"), l.clickLight);
    out.add(QStringLiteral("light.speed"), l.speed);
    out.add(QStringLiteral("light.brightness"), l.brightness);
    out.add(QStringLiteral("light.direction"), l.direction);
    out.add(QStringLiteral("light.width"), l.width);
    out.add(QStringLiteral("light.center"), QStringLiteral("%1,%2").arg(l.centerX).arg(l.centerY));
    out.add(QStringLiteral("light.rgb"), l.rgb);
    out.add(QStringLiteral("light.rgbhx"), l.rgbhx);
    out.add(QStringLiteral("light.keyLights.size"), l.keyLights.size());
    // Entries keep their list order, so the same key lights in another order give other lines.
    for (int i = 0; i < l.keyLights.size(); ++i)
        out.add(QStringLiteral("light.keyLights[%1]").arg(i),
                QStringLiteral("%1:%2").arg(l.keyLights.at(i).keyIndex).arg(colour(l.keyLights.at(i).color)));
    ribbon(out, QStringLiteral("light"), l.ribbon);
    subZone(out, QStringLiteral("light2"), c.light2);
    subZone(out, QStringLiteral("light3"), c.light3);
    out.add(QStringLiteral("dpiIndex"), c.dpiIndex);
    out.add(QStringLiteral("dpiLevels.size"), c.dpiLevels.size());
    for (int i = 0; i < c.dpiLevels.size(); ++i) {
        const DpiLevel &d = c.dpiLevels.at(i);
        // The number in brackets is the position in the list, the first value the level's own
        // index; the two need not agree.
        out.add(QStringLiteral("dpiLevels[%1]").arg(i),
                QStringLiteral("%1 %2 %3x%4 xy=%5 %6").arg(d.index).arg(d.state).arg(d.dpiX).arg(d.dpiY).arg(d.isXY).arg(d.rgb));
    }
    // Values on a shared line are told apart by their place alone, so a new one belongs at the
    // end, with its own marker.
    out.add(QStringLiteral("dps"), QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                                       .arg(c.dpsPower).arg(c.v3dPower).arg(c.v3dIndex).arg(c.scene).arg(c.sensitivity)
                                       .arg(c.footsteps).arg(c.voice).arg(c.highPitch).arg(c.lowPitch));
    out.add(QStringLiteral("function"), QStringLiteral("%1 %2 %3 %4 %5 %6")
                                            .arg(c.feature1).arg(c.feature2).arg(c.feature3).arg(c.feature4)
                                            .arg(c.reportRate).arg(c.correction));
    assignments(out, QStringLiteral("keySet"), c.keySet);
    assignments(out, QStringLiteral("fnSet"), c.fnSet);
    return out.lines;
}

QStringList device(const Device &d)
{
    // No prefix: the device's own fields stand bare, while those of its profiles start with
    // "configs[0]." and so on. Name, model, product id and keys are not written, so devices that
    // differ only in these give equal lines.
    Lines out{{}, QString()};
    out.add(QStringLiteral("index"), d.index);
    out.add(QStringLiteral("lumera"), d.lumera);
    out.add(QStringLiteral("point"), QStringLiteral("%1,%2").arg(d.point.x()).arg(d.point.y()));
    out.add(QStringLiteral("mr"), QStringLiteral("%1 %2 %3 %4").arg(d.mr1).arg(d.mr2).arg(d.mr3).arg(d.mr4));
    out.add(QStringLiteral("configs.size"), d.configs.size());
    for (int i = 0; i < d.configs.size(); ++i)
        out.lines += config(d.configs.at(i), QStringLiteral("configs[%1].").arg(i));
    return out.lines;
}

QStringList macro(const Macro &m, const QString &prefix)
{
    Lines out{{}, prefix};
    out.add(QStringLiteral("index"), m.index);
    out.add(QStringLiteral("name"), m.name);
    out.add(QStringLiteral("events.size"), m.events.size());
    for (int i = 0; i < m.events.size(); ++i) {
        const MacroEvent &e = m.events.at(i);
        // The type and name go in as one pair for %2 and %3; the numbers around them follow marker
        // order.
        out.add(QStringLiteral("events[%1]").arg(i), QStringLiteral("delay=%1 %2 %3 %4 %5 tag=%6")
                                                        .arg(e.delay).arg(e.type, e.name).arg(e.keyCode).arg(e.state).arg(e.tag));
    }
    return out.lines;
}

QStringList macros(const QList<Macro> &list)
{
    // An empty list still gives one line, "size=0". The macros after it are told apart by
    // position, as in "[0].name=".
    QStringList lines{QStringLiteral("size=%1").arg(list.size())};
    for (int i = 0; i < list.size(); ++i)
        lines += macro(list.at(i), QStringLiteral("[%1].").arg(i));
    return lines;
}

} // namespace RecordDump
