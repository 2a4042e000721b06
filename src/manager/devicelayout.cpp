/*
 * Turns a device's layout file into its key list and lighting mode lists. The read function walks
 * the root's child elements once, in file order: a lightModel element goes to readModes, and an
 * element with another tag becomes a key through readKey. Which attributes a key takes is data,
 * held in two tables that pair an attribute name with the KeyBtn member it fills.
 */
#include "manager/devicelayout.h"

#include "core/global.h"
#include "core/settingsxml.h"

#include <QDomElement>

namespace {

// Ties an attribute to the KeyBtn member that readKey writes through the pointer, so a further
// whole-number attribute needs only a table row.
struct IntAttr
{
    const char *name;
    int KeyBtn::*field;
};

struct FloatAttr
{
    const char *name;
    float KeyBtn::*field;
};

struct Attributes
{
    QList<IntAttr> ints;
    QList<FloatAttr> floats;
};

// What each kind of layout file says of a key; `editable` is read apart, only
// when present.
const Attributes &keyboardAttributes()
{
    // The index attribute is listed twice on purpose of the data: index and index2 both start with
    // the same value.
    static const Attributes a{
        {{"index", &KeyBtn::index},
         {"index", &KeyBtn::index2},
         {"lightIndex", &KeyBtn::lightIndex},
         {"vkCode", &KeyBtn::vkCode},
         {"fnCode", &KeyBtn::fnCode},
         {"row", &KeyBtn::row},
         {"column", &KeyBtn::column},
         {"width", &KeyBtn::width},
         {"height", &KeyBtn::height}},
        {{"x", &KeyBtn::x}, {"y", &KeyBtn::y}},
    };
    return a;
}

// Used for mice and headsets alike; members without a row here, such as index2 and lightIndex,
// keep what KeyBtn gives them.
const Attributes &buttonAttributes()
{
    static const Attributes a{
        {{"index", &KeyBtn::index},
         {"vkCode", &KeyBtn::vkCode},
         {"mDef", &KeyBtn::mDef},
         {"width1", &KeyBtn::width},
         {"height1", &KeyBtn::height},
         {"width2", &KeyBtn::width2},
         {"height2", &KeyBtn::height2}},
        {{"x1", &KeyBtn::x}, {"y1", &KeyBtn::y}, {"x2", &KeyBtn::x2}, {"y2", &KeyBtn::y2}},
    };
    return a;
}

KeyBtn readKey(const QDomElement &e, DeviceLayout::Reader reader)
{
    KeyBtn key;
    key.tag = e.tagName();
    const Attributes &attributes = reader == DeviceLayout::KeyboardReader ? keyboardAttributes() : buttonAttributes();
    // A missing or non-numeric attribute reads as 0.
    for (const IntAttr &a : attributes.ints)
        key.*a.field = e.attribute(QLatin1String(a.name)).toInt();
    // Fractions belong in this table: "12.5" reads as 12.5 here, but as 0 through toInt above.
    for (const FloatAttr &a : attributes.floats)
        key.*a.field = e.attribute(QLatin1String(a.name)).toFloat();
    // In the tables a missing attribute would overwrite the member with 0; here KeyBtn's own value
    // stays.
    if (reader == DeviceLayout::KeyboardReader && e.hasAttribute(QStringLiteral("editable")))
        key.editable = e.attribute(QStringLiteral("editable")).toInt();
    return key;
}

// Empty and non-numeric parts count as 0, so an empty list text gives one entry.
void readModes(const QDomElement &lightModel, const QString &child, QList<int> &list)
{
    const QDomElement e = lightModel.firstChildElement(child);
    if (e.isNull())
        return;
    // Cleared only once the element is found, so an absent one keeps the earlier modes; "1,3,x"
    // gives 1, 3, 0.
    list.clear();
    for (const QString &part : e.attribute(QStringLiteral("model")).split(QLatin1Char(',')))
        list.append(part.toInt());
}

} // namespace

QString DeviceLayout::filePath(const Device &device)
{
    return QStringLiteral("%1/bin/tml/%2.tml").arg(dataPath, deviceImageName(device.name, device.layoutVariant));
}

void DeviceLayout::read(Device &device, Reader reader)
{
    // Comes before the name check, so a refused name also leaves no old keys behind.
    device.keys.clear();
    // The name comes from the catalogue: it must not lead the path elsewhere.
    if (!isSafeName(device.name))
        return;
    const QDomElement root = SettingsXml::rootElementBase64(filePath(device));
    // A null root has no child elements, so an unreadable file ends the loop at once.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("lightModel")) {
            readModes(e, QStringLiteral("list1"), device.list1);
            if (reader != HandsetReader) {
                readModes(e, QStringLiteral("list2"), device.list2);
                readModes(e, QStringLiteral("list3"), device.list3);
            }
        } else {
            device.keys.append(readKey(e, reader));
        }
    }
}
