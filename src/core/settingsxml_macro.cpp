// The macro file, the single-macro export and its older layout.

#include "core/settingsxml.h"

#include "core/settingsxml_p.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <limits>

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
    for (QDomElement e = element.firstChildElement(); !e.isNull() && macro.events.size() < MaxMacroEvents;
         e = e.nextSiblingElement()) {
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
// releases by tag. One pass, as imports can be long; it stops at the event
// limit of a macro.
QList<MacroEvent> convertOlderItems(const QList<OldMacroItem> &items)
{
    // Per key code: its presses' tags in order, and the first one that may
    // still lack its release.
    struct Presses
    {
        QList<int> tags;
        int firstOpen = 0;
    };
    QHash<int, Presses> presses;
    QSet<QPair<int, int>> releases; // key code and tag of every "up"
    int largestTag = -1;
    int downCount = 0;

    QList<MacroEvent> events;
    const auto append = [&](const OldMacroItem &item, int delay) {
        MacroEvent event;
        event.delay = delay;
        event.type = item.type;
        event.name = item.name;
        event.keyCode = item.keyCode;
        event.state = item.value;
        Presses &own = presses[event.keyCode];
        if (event.state == QLatin1String("down")) {
            event.tag = downCount++;
            own.tags.append(event.tag);
        } else {
            // The first press without its release; when all have one, the
            // last press; else a tag of its own.
            while (own.firstOpen < own.tags.size()
                   && releases.contains(qMakePair(event.keyCode, own.tags.at(own.firstOpen))))
                ++own.firstOpen;
            if (own.firstOpen < own.tags.size())
                event.tag = own.tags.at(own.firstOpen);
            else if (!own.tags.isEmpty())
                event.tag = own.tags.constLast();
            else
                event.tag = largestTag + 1;
            if (event.state == QLatin1String("up"))
                releases.insert(qMakePair(event.keyCode, event.tag));
        }
        largestTag = qMax(largestTag, event.tag);
        events.append(event);
    };

    // A run of pauses becomes one pause of their sum, which becomes the
    // delay of the event after it; a trailing pause stays an item.
    qint64 pause = 0;
    int pauseItems = 0;
    const OldMacroItem *pauseItem = nullptr;
    for (const OldMacroItem &item : items) {
        if (events.size() >= MaxMacroEvents)
            return events;
        if (isPause(item)) {
            pause = qBound<qint64>(std::numeric_limits<int>::min(), pause + item.value.toInt(),
                                   std::numeric_limits<int>::max());
            pauseItem = &item;
            ++pauseItems;
            continue;
        }
        append(item, pauseItem ? int(pause) : 0);
        pause = 0;
        pauseItems = 0;
        pauseItem = nullptr;
    }
    if (pauseItem && events.size() < MaxMacroEvents) {
        OldMacroItem last = *pauseItem;
        if (pauseItems > 1)
            last.value = QString::number(pause);
        append(last, 0);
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
    for (QDomElement e = root.firstChildElement(); !e.isNull() && macros.size() < MaxListItems; e = e.nextSiblingElement())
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
