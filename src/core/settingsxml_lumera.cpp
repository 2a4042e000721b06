// The lighting editor's files: the settings file with every light mode, the
// export of one mode and the zoom step.

#include "core/settingsxml.h"

#include <QDomProcessingInstruction>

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

} // namespace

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
