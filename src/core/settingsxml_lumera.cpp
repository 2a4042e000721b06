// The lighting editor's files: the settings file with every light mode, the
// export of one mode and the zoom step.

#include "core/settingsxml.h"

#include "core/settingsxml_p.h"

#include <QDomProcessingInstruction>
#include <QStringList>
#include <QVector>

#include <cmath>

using SettingsXmlDetail::intAttribute;

namespace {

// The writing procedure's document, declared UTF-8 whatever an older file
// declared: mode names may hold any character, and a local 8-bit encoding
// would turn them into "?".
QDomDocument utf8DocumentWithoutRoot(const QString &path)
{
    QDomDocument document = SettingsXml::documentWithoutRoot(path);
    for (QDomNode node = document.firstChild(); !node.isNull();) {
        const QDomNode next = node.nextSibling();
        if (node.isProcessingInstruction() && node.toProcessingInstruction().target() == QLatin1String("xml"))
            document.removeChild(node);
        node = next;
    }
    const QDomProcessingInstruction declaration = document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));
    if (document.firstChild().isNull())
        document.appendChild(declaration);
    else
        document.insertBefore(declaration, document.firstChild());
    return document;
}

void setColorAttributes(QDomElement &e, const QColor &color)
{
    // A colour that was never set reads as opaque black everywhere.
    const QColor c = color.isValid() ? color : QColor(0, 0, 0, 255);
    e.setAttribute(QStringLiteral("red"), QString::number(c.red()));
    e.setAttribute(QStringLiteral("green"), QString::number(c.green()));
    e.setAttribute(QStringLiteral("blue"), QString::number(c.blue()));
    e.setAttribute(QStringLiteral("alpha"), QString::number(c.alpha()));
}

QDomElement colorElement(QDomDocument &document, const QString &tag, const QColor &color)
{
    QDomElement e = document.createElement(tag);
    setColorAttributes(e, color);
    return e;
}

QString keyListText(const QList<int> &keys)
{
    QString text;
    for (int i = 0; i < keys.size(); ++i)
        text += (i == 0 ? QStringLiteral("%1") : QStringLiteral(",%1")).arg(keys.at(i));
    return text;
}

QDomElement effectElement(QDomDocument &document, const LumeraEffect &effect, bool keepEmptyZones)
{
    QDomElement e = document.createElement(QStringLiteral("effect"));
    e.setAttribute(QStringLiteral("index"), QString::number(effect.index));
    e.setAttribute(QStringLiteral("mode"), QString::number(effect.mode));
    e.setAttribute(QStringLiteral("random"), QString::number(effect.random));
    e.setAttribute(QStringLiteral("speed"), QString::number(effect.speed));
    e.setAttribute(QStringLiteral("width"), QString::number(effect.width));
    e.setAttribute(QStringLiteral("angle"), QString::number(effect.angle));
    e.setAttribute(QStringLiteral("direction"), QString::number(effect.direction));
    e.setAttribute(QStringLiteral("center"),
                   QStringLiteral("%1,%2").arg(effect.center.x()).arg(effect.center.y()));
    e.appendChild(colorElement(document, QStringLiteral("color1"), effect.color1));
    e.appendChild(colorElement(document, QStringLiteral("color2"), effect.color2));
    for (const RibbonItem &stop : effect.ribbon) {
        QDomElement r = document.createElement(QStringLiteral("ribbon"));
        // Six significant digits, exponent form only below 0.0001.
        r.setAttribute(QStringLiteral("point"), QString::number(double(stop.point), 'g', 6));
        setColorAttributes(r, stop.color);
        e.appendChild(r);
    }
    for (auto it = effect.zone.cbegin(); it != effect.zone.cend(); ++it) {
        if (it.value().isEmpty() && !keepEmptyZones)
            continue;
        QDomElement d = document.createElement(QStringLiteral("device"));
        d.setAttribute(QStringLiteral("name"), it.key());
        d.setAttribute(QStringLiteral("item"), keyListText(it.value()));
        e.appendChild(d);
    }
    return e;
}

QDomElement modeElement(QDomDocument &document, const LumeraMode &mode, bool keepEmptyZones)
{
    QDomElement m = document.createElement(QStringLiteral("lightMode"));
    m.setAttribute(QStringLiteral("index"), QString::number(mode.index));
    m.setAttribute(QStringLiteral("name"), mode.name);
    for (const LumeraLayer &layer : mode.layers) {
        QDomElement l = document.createElement(QStringLiteral("layer"));
        l.setAttribute(QStringLiteral("index"), QString::number(layer.index));
        l.setAttribute(QStringLiteral("name"), layer.name);
        l.setAttribute(QStringLiteral("tran"), QString::number(layer.tran));
        l.setAttribute(QStringLiteral("power"), layer.power ? QStringLiteral("1") : QStringLiteral("0"));
        for (const LumeraEffect &effect : layer.effects)
            l.appendChild(effectElement(document, effect, keepEmptyZones));
        m.appendChild(l);
    }
    return m;
}

// A stored number that is no finite decimal reads as 0, so a sort never
// meets a position that compares false both ways.
float floatAttribute(const QDomElement &element, const QString &name)
{
    bool ok = false;
    const float value = element.attribute(name).toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

// Invalid as soon as one component lies outside 0..255.
QColor colorAttributes(const QDomElement &element)
{
    const int r = intAttribute(element, QStringLiteral("red"));
    const int g = intAttribute(element, QStringLiteral("green"));
    const int b = intAttribute(element, QStringLiteral("blue"));
    const int a = intAttribute(element, QStringLiteral("alpha"));
    for (int c : {r, g, b, a}) {
        if (c < 0 || c > 255)
            return QColor();
    }
    return QColor(r, g, b, a);
}

// "x,y": fewer than two parts leave (0, 0), further parts are ignored.
QPoint centerAttribute(const QDomElement &element)
{
    const QStringList parts = element.attribute(QStringLiteral("center")).split(QLatin1Char(','));
    if (parts.size() < 2)
        return QPoint();
    return QPoint(parts.at(0).toInt(), parts.at(1).toInt());
}

// Key indexes in written order; an empty part is key 0.
QList<int> keyListAttribute(const QDomElement &element)
{
    const QString text = element.attribute(QStringLiteral("item"));
    QList<int> keys;
    if (text.isEmpty())
        return keys;
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char(','));
    keys.reserve(parts.size());
    for (const QStringRef &part : parts)
        keys.append(part.toInt());
    return keys;
}

LumeraEffect readEffect(const QDomElement &e, bool sortRibbons, void (*renameDevice)(QString &))
{
    LumeraEffect effect;
    effect.index = intAttribute(e, QStringLiteral("index"));
    effect.mode = intAttribute(e, QStringLiteral("mode"));
    effect.random = intAttribute(e, QStringLiteral("random"));
    effect.speed = intAttribute(e, QStringLiteral("speed"));
    effect.width = intAttribute(e, QStringLiteral("width"));
    effect.angle = intAttribute(e, QStringLiteral("angle"));
    effect.direction = intAttribute(e, QStringLiteral("direction"));
    effect.center = centerAttribute(e);
    const QDomElement color1 = e.firstChildElement(QStringLiteral("color1"));
    if (!color1.isNull())
        effect.color1 = colorAttributes(color1);
    const QDomElement color2 = e.firstChildElement(QStringLiteral("color2"));
    if (!color2.isNull())
        effect.color2 = colorAttributes(color2);
    for (QDomElement r = e.firstChildElement(QStringLiteral("ribbon")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("ribbon"))) {
        RibbonItem stop;
        stop.point = floatAttribute(r, QStringLiteral("point"));
        stop.color = colorAttributes(r);
        effect.ribbon.append(stop);
    }
    if (sortRibbons)
        SettingsXml::sortRibbonItems(effect.ribbon);
    for (QDomElement d = e.firstChildElement(QStringLiteral("device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("device"))) {
        QString name = d.attribute(QStringLiteral("name"));
        if (renameDevice)
            renameDevice(name);
        // A later element of the same name replaces the earlier one.
        effect.zone.insert(name, keyListAttribute(d));
    }
    return effect;
}

} // namespace

LumeraMode SettingsXml::readLightMode(const QDomElement &element, bool sortRibbons, void (*renameDevice)(QString &))
{
    LumeraMode mode;
    mode.index = intAttribute(element, QStringLiteral("index"));
    mode.name = element.attribute(QStringLiteral("name"));
    for (QDomElement l = element.firstChildElement(QStringLiteral("layer")); !l.isNull();
         l = l.nextSiblingElement(QStringLiteral("layer"))) {
        LumeraLayer layer;
        layer.index = intAttribute(l, QStringLiteral("index"));
        layer.name = l.attribute(QStringLiteral("name"));
        layer.tran = intAttribute(l, QStringLiteral("tran"));
        layer.power = intAttribute(l, QStringLiteral("power")) != 0;
        for (QDomElement e = l.firstChildElement(QStringLiteral("effect")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("effect")))
            layer.effects.append(readEffect(e, sortRibbons, renameDevice));
        mode.layers.append(layer);
    }
    return mode;
}

Lumera SettingsXml::readLumera(const QString &path, void (*renameDevice)(QString &))
{
    Lumera lumera;
    const QDomElement root = rootElement(path);
    lumera.index = intAttribute(root, QStringLiteral("index"));
    for (QDomElement m = root.firstChildElement(QStringLiteral("lightMode")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("lightMode")))
        lumera.modes.append(readLightMode(m, true, renameDevice));
    return lumera;
}

LumeraMode SettingsXml::importLightMode(const QString &path, bool *found)
{
    const QDomElement mode = rootElement(path).firstChildElement(QStringLiteral("lightMode"));
    if (found)
        *found = !mode.isNull();
    if (mode.isNull())
        return LumeraMode();
    return readLightMode(mode, false, nullptr);
}

bool SettingsXml::writeLumeraFile(const Lumera &lumera, const QString &path)
{
    QDomDocument document = utf8DocumentWithoutRoot(path);
    QDomElement root = document.createElement(QStringLiteral("Parameters"));
    root.setAttribute(QStringLiteral("index"), QString::number(lumera.index));
    for (const LumeraMode &mode : lumera.modes)
        root.appendChild(modeElement(document, mode, false));
    document.appendChild(root);
    return saveDocument(document, path);
}

bool SettingsXml::exportLightMode(const LumeraMode &mode, const QString &path)
{
    QDomDocument document = utf8DocumentWithoutRoot(path);
    QDomElement root = document.createElement(QStringLiteral("Parameters"));
    root.appendChild(modeElement(document, mode, true));
    document.appendChild(root);
    return saveDocument(document, path);
}

bool SettingsXml::writeScale(int step, const QString &path)
{
    QDomDocument document = utf8DocumentWithoutRoot(path);
    QDomElement root = document.createElement(QStringLiteral("Parameters"));
    root.setAttribute(QStringLiteral("scale"), QString::number(step));
    document.appendChild(root);
    return saveDocument(document, path);
}
