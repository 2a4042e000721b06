#pragma once
// Helpers shared by the settings module's source files; not for other callers.

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include "core/macro.h"

namespace SettingsXmlDetail {

// A number attribute: missing, empty or not a number reads as 0.
inline int intAttribute(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toInt();
}

// A `macro` element with one `item` per event.
QDomElement macroElement(QDomDocument &document, const Macro &macro);
// A macro from an element of any tag: every child element is an event.
Macro readMacroElement(const QDomElement &element);

} // namespace SettingsXmlDetail
