// The macro file, the single-macro export and its older layout.

#include "core/settingsxml.h"

#include "core/settingsxml_p.h"

using namespace SettingsXmlDetail;

namespace {
const IntField<MacroEvent> eventNumbers[] = {
    {"delay", &MacroEvent::delay}, {"keyCode", &MacroEvent::keyCode}, {"tag", &MacroEvent::tag}};
const TextField<MacroEvent> eventTexts[] = {
    {"type", &MacroEvent::type}, {"name", &MacroEvent::name}, {"state", &MacroEvent::state}};
} // namespace

QDomElement SettingsXmlDetail::macroElement(QDomDocument &document, const Macro &macro)
{
    QDomElement e = document.createElement(QStringLiteral("macro"));
    e.setAttribute(QStringLiteral("index"), QString::number(macro.index));
    e.setAttribute(QStringLiteral("name"), macro.name);
    for (const MacroEvent &event : macro.events) {
        QDomElement item = document.createElement(QStringLiteral("item"));
        writeFields(item, event, eventNumbers);
        writeFields(item, event, eventTexts);
        e.appendChild(item);
    }
    return e;
}

Macro SettingsXmlDetail::readMacroElement(const QDomElement &element)
{
    Macro macro;
    macro.index = intAttribute(element, QStringLiteral("index"));
    macro.name = element.attribute(QStringLiteral("name"));
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        MacroEvent event;
        readFields(e, event, eventNumbers);
        readFields(e, event, eventTexts);
        macro.events.append(event);
    }
    return macro;
}

namespace {

bool isPause(const OldMacroItem &item)
{
    return item.type == QLatin1String("delay");
}

// The older export kept pauses as items of their own and paired nothing:
// fold the pauses into the events that follow them and pair presses with
// releases by tag.
QList<MacroEvent> convertOlderItems(QList<OldMacroItem> items)
{
    // A run of pauses becomes one pause of their sum.
    for (int i = items.size() - 1; i >= 1; --i) {
        if (isPause(items.at(i)) && isPause(items.at(i - 1))) {
            items[i - 1].value = QString::number(items.at(i - 1).value.toInt() + items.at(i).value.toInt());
            items.removeAt(i);
        }
    }
    // A pause becomes the delay of the event after it; a trailing pause stays.
    for (int i = items.size() - 1; i >= 1; --i) {
        if (!isPause(items.at(i)) && isPause(items.at(i - 1))) {
            items[i].delay = items.at(i - 1).value.toInt();
            items.removeAt(i - 1);
        }
    }

    QList<MacroEvent> events;
    int downCount = 0;
    for (const OldMacroItem &item : qAsConst(items)) {
        MacroEvent event;
        event.delay = item.delay;
        event.type = item.type;
        event.name = item.name;
        event.keyCode = item.keyCode;
        event.state = item.value;
        if (event.state == QLatin1String("down")) {
            event.tag = downCount++;
        } else {
            event.tag = SettingsXml::unpairedDownTag(events, event.keyCode);
            if (event.tag < 0)
                event.tag = SettingsXml::nextMacroTag(events);
        }
        events.append(event);
    }
    return events;
}

} // namespace

bool SettingsXml::writeMacros(const QList<Macro> &macros, const QString &path)
{
    QDomDocument document = documentWithoutRoot(path);
    QDomElement root = document.createElement(QStringLiteral("Parameters"));
    for (const Macro &macro : macros)
        root.appendChild(macroElement(document, macro));
    document.appendChild(root);
    return saveDocument(document, path);
}

QList<Macro> SettingsXml::readMacroFile(const QString &path)
{
    QList<Macro> macros;
    const QDomElement root = rootElement(path);
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        macros.append(readMacroElement(e));
    return macros;
}

bool SettingsXml::exportMacros(const Macro &macro, const QString &path)
{
    QDomDocument document = documentWithoutRoot(path);
    QDomElement root = document.createElement(QStringLiteral("Parameters"));
    root.setAttribute(QStringLiteral("alias"), QStringLiteral("quor"));
    root.appendChild(macroElement(document, macro));
    document.appendChild(root);
    return saveDocument(document, path);
}

Macro SettingsXml::readMacros(const QString &path)
{
    Macro result;
    result.index = -1;

    const QDomElement root = rootElement(path);
    const QDomElement element = root.firstChildElement();
    if (element.isNull())
        return result;
    if (!root.attribute(QStringLiteral("alias")).isEmpty())
        return readMacroElement(element);

    result.index = intAttribute(element, QStringLiteral("index"));
    result.name = element.attribute(QStringLiteral("name"));
    QList<OldMacroItem> items;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        OldMacroItem item;
        item.type = e.attribute(QStringLiteral("type"));
        item.name = e.attribute(QStringLiteral("name"));
        item.keyCode = intAttribute(e, QStringLiteral("keyCode"));
        item.value = e.attribute(QStringLiteral("value"));
        items.append(item);
    }
    result.events = convertOlderItems(items);
    return result;
}
