#pragma once
// Helpers shared by the settings module's source files; not for other callers.

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include "core/macro.h"

#include <cstddef>

namespace SettingsXmlDetail {

// Every list a settings file or an import holds (profiles, gradient stops,
// key colours, key assignments, DPI stages, macros) is read up to this many
// entries; real files hold a few hundred at most.
constexpr int MaxListItems = 1024;

// The bytes of a settings file for a reader, Base64-decoded when asked.
// False, with a log line, for a missing, unreadable, too large or too deeply
// nested file (SettingsXml::MaxDocumentBytes, MaxDocumentDepth); a missing
// file's folder is made, so that a later write succeeds.
bool readBoundedFile(const QString &path, bool base64, QByteArray &data);

// A number attribute: missing, empty or not a number reads as 0.
inline int intAttribute(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toInt();
}

// One attribute of a record, named as in the files. Tables of these let the
// writer and the readers share one list of a record's attributes.
template <typename Record, typename Value>
struct Field
{
    const char *name;
    Value Record::*member;
};
template <typename Record>
using IntField = Field<Record, int>;
template <typename Record>
using TextField = Field<Record, QString>;

template <typename Record, std::size_t N>
void writeFields(QDomElement &element, const Record &record, const IntField<Record> (&fields)[N])
{
    for (const auto &f : fields)
        element.setAttribute(QLatin1String(f.name), QString::number(record.*f.member));
}

template <typename Record, std::size_t N>
void writeFields(QDomElement &element, const Record &record, const TextField<Record> (&fields)[N])
{
    for (const auto &f : fields)
        element.setAttribute(QLatin1String(f.name), record.*f.member);
}

template <typename Record, std::size_t N>
void readFields(const QDomElement &element, Record &record, const IntField<Record> (&fields)[N])
{
    for (const auto &f : fields)
        record.*f.member = intAttribute(element, QLatin1String(f.name));
}

template <typename Record, std::size_t N>
void readFields(const QDomElement &element, Record &record, const TextField<Record> (&fields)[N])
{
    for (const auto &f : fields)
        record.*f.member = element.attribute(QLatin1String(f.name));
}

// A `macro` element with one `item` per event.
QDomElement macroElement(QDomDocument &document, const Macro &macro);
// A macro from an element of any tag: every child element is an event.
Macro readMacroElement(const QDomElement &element);

} // namespace SettingsXmlDetail
