// The lighting editor's files: the settings file with every light mode, the
// export of one mode and the zoom step.

#include "core/settingsxml.h"

#include "core/settingsxml_p.h"

#include <QDebug>
#include <QDir>
#include <QDomProcessingInstruction>
#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <QXmlStreamReader>

#include <cmath>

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

// The readers take the file in one streaming pass: a document object of a
// large editor file costs several times as much to build, and the file is
// read at start and after every download. The rules are those of the other
// settings readers: elements found by exact name among the direct children of
// their parent, anything else skipped, a missing or malformed number read as 0.

struct Reading
{
    bool sortRibbons = false;
    void (*renameDevice)(QString &) = nullptr;
    bool firstModeOnly = false;
};

int intValue(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    return attributes.value(name).toInt();
}

// A stored number that is no finite decimal reads as 0, so a sort never
// meets a position that compares false both ways.
float floatValue(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    bool ok = false;
    const float value = attributes.value(name).toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

// Invalid as soon as one component lies outside 0..255.
QColor colorValue(const QXmlStreamAttributes &attributes)
{
    const int r = intValue(attributes, QLatin1String("red"));
    const int g = intValue(attributes, QLatin1String("green"));
    const int b = intValue(attributes, QLatin1String("blue"));
    const int a = intValue(attributes, QLatin1String("alpha"));
    for (int c : {r, g, b, a}) {
        if (c < 0 || c > 255)
            return QColor();
    }
    return QColor(r, g, b, a);
}

// "x,y": fewer than two parts leave (0, 0), further parts are ignored.
QPoint centerValue(const QXmlStreamAttributes &attributes)
{
    const QVector<QStringRef> parts = attributes.value(QLatin1String("center")).split(QLatin1Char(','));
    if (parts.size() < 2)
        return QPoint();
    return QPoint(parts.at(0).toInt(), parts.at(1).toInt());
}

// Key indexes in written order; an empty part is key 0.
QList<int> keyListValue(const QXmlStreamAttributes &attributes)
{
    const QStringRef text = attributes.value(QLatin1String("item"));
    QList<int> keys;
    if (text.isEmpty())
        return keys;
    const QVector<QStringRef> parts = text.split(QLatin1Char(','));
    keys.reserve(parts.size());
    for (const QStringRef &part : parts)
        keys.append(part.toInt());
    return keys;
}

// Each reader below starts on its element's start and returns after its end.
LumeraEffect readEffect(QXmlStreamReader &xml, const Reading &how)
{
    const QXmlStreamAttributes a = xml.attributes();
    LumeraEffect effect;
    effect.index = intValue(a, QLatin1String("index"));
    effect.mode = intValue(a, QLatin1String("mode"));
    effect.random = intValue(a, QLatin1String("random"));
    effect.speed = intValue(a, QLatin1String("speed"));
    effect.width = intValue(a, QLatin1String("width"));
    effect.angle = intValue(a, QLatin1String("angle"));
    effect.direction = intValue(a, QLatin1String("direction"));
    effect.center = centerValue(a);
    bool color1Read = false;
    bool color2Read = false;
    while (xml.readNextStartElement()) {
        const QStringRef tag = xml.qualifiedName();
        if (tag == QLatin1String("color1")) {
            if (!color1Read)
                effect.color1 = colorValue(xml.attributes());
            color1Read = true;
        } else if (tag == QLatin1String("color2")) {
            if (!color2Read)
                effect.color2 = colorValue(xml.attributes());
            color2Read = true;
        } else if (tag == QLatin1String("ribbon")) {
            const QXmlStreamAttributes r = xml.attributes();
            RibbonItem stop;
            stop.point = floatValue(r, QLatin1String("point"));
            stop.color = colorValue(r);
            effect.ribbon.append(stop);
        } else if (tag == QLatin1String("device")) {
            const QXmlStreamAttributes d = xml.attributes();
            QString name = d.value(QLatin1String("name")).toString();
            if (how.renameDevice)
                how.renameDevice(name);
            // A later element of the same name replaces the earlier one.
            effect.zone.insert(name, keyListValue(d));
        }
        xml.skipCurrentElement();
    }
    if (how.sortRibbons)
        SettingsXml::sortRibbonItems(effect.ribbon);
    return effect;
}

LumeraLayer readLayer(QXmlStreamReader &xml, const Reading &how)
{
    const QXmlStreamAttributes a = xml.attributes();
    LumeraLayer layer;
    layer.index = intValue(a, QLatin1String("index"));
    layer.name = a.value(QLatin1String("name")).toString();
    layer.tran = intValue(a, QLatin1String("tran"));
    layer.power = intValue(a, QLatin1String("power")) != 0;
    while (xml.readNextStartElement()) {
        if (xml.qualifiedName() == QLatin1String("effect"))
            layer.effects.append(readEffect(xml, how));
        else
            xml.skipCurrentElement();
    }
    return layer;
}

LumeraMode readMode(QXmlStreamReader &xml, const Reading &how)
{
    const QXmlStreamAttributes a = xml.attributes();
    LumeraMode mode;
    mode.index = intValue(a, QLatin1String("index"));
    mode.name = a.value(QLatin1String("name")).toString();
    while (xml.readNextStartElement()) {
        if (xml.qualifiedName() == QLatin1String("layer"))
            mode.layers.append(readLayer(xml, how));
        else
            xml.skipCurrentElement();
    }
    return mode;
}

// The root's "index" and its "lightMode" children. A missing file gets its
// folder made, as with every settings file; a file that is too large, nested
// too deep or not well-formed, up to its very end, gives nothing at all.
Lumera readLumeraDocument(const QString &path, const Reading &how)
{
    QByteArray data;
    if (!SettingsXmlDetail::readBoundedFile(path, false, data))
        return Lumera();
    QXmlStreamReader xml(data);
    xml.setNamespaceProcessing(false);
    Lumera lumera;
    if (xml.readNextStartElement()) {
        lumera.index = intValue(xml.attributes(), QLatin1String("index"));
        while (xml.readNextStartElement()) {
            if (xml.qualifiedName() == QLatin1String("lightMode")
                && !(how.firstModeOnly && !lumera.modes.isEmpty()))
                lumera.modes.append(readMode(xml, how));
            else
                xml.skipCurrentElement();
        }
    }
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        qWarning().noquote() << "settings file not read:" << path
                             << QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return Lumera();
    }
    return lumera;
}

} // namespace

Lumera SettingsXml::readLumera(const QString &path, void (*renameDevice)(QString &))
{
    Reading how;
    how.sortRibbons = true;
    how.renameDevice = renameDevice;
    return readLumeraDocument(path, how);
}

LumeraMode SettingsXml::importLightMode(const QString &path, bool *found)
{
    Reading how;
    how.firstModeOnly = true;
    const Lumera read = readLumeraDocument(path, how);
    if (found)
        *found = !read.modes.isEmpty();
    return read.modes.value(0);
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
