// The per-device settings file and the profile export: one `config` element
// layout shared by both, and the readers' rules for the sections they take.

#include "core/settingsxml.h"

#include "core/settingsxml_p.h"

#include <QDebug>
#include <QFileInfo>

using namespace SettingsXmlDetail;

namespace {

// The number attributes of each element, shared by the writer and the readers.
const IntField<LightZone> lightNumbers[] = {
    {"power", &LightZone::power}, {"mode", &LightZone::mode}, {"type", &LightZone::type},
    {"dpiLight", &LightZone::dpiLight}, {"clickLight", &LightZone::clickLight}, {"speed", &LightZone::speed},
    {"brightness", &LightZone::brightness}, {"direction", &LightZone::direction}, {"width", &LightZone::width}};
// A secondary zone carries a linkage number and no power of its own, which is why it cannot share
// the table of the main light.
const IntField<LightSubZone> subZoneNumbers[] = {
    {"mode", &LightSubZone::mode}, {"type", &LightSubZone::type}, {"dpiLight", &LightSubZone::dpiLight},
    {"clickLight", &LightSubZone::clickLight}, {"linkage", &LightSubZone::linkage}, {"speed", &LightSubZone::speed},
    {"brightness", &LightSubZone::brightness}, {"direction", &LightSubZone::direction}, {"width", &LightSubZone::width}};
// The key code is missing from this table because it belongs to the nested key record, not to the
// assignment; appendAssignments and readAssignments handle it by hand.
const IntField<KeyAssignment> assignmentNumbers[] = {
    {"keyIndex", &KeyAssignment::keyIndex}, {"type", &KeyAssignment::type},
    {"mode", &KeyAssignment::mode}, {"repeat", &KeyAssignment::repeat}};
const IntField<DpiLevel> dpiNumbers[] = {
    {"index", &DpiLevel::index}, {"state", &DpiLevel::state}, {"dpiX", &DpiLevel::dpiX},
    {"dpiY", &DpiLevel::dpiY}, {"isXY", &DpiLevel::isXY}};
// These are members of the profile record itself, grouped only in the file. A number added here
// also needs a row in audioRanges, or readConfig takes whatever value the file holds.
const IntField<DeviceConfig> dpsNumbers[] = {
    {"dpsPower", &DeviceConfig::dpsPower}, {"v3dPower", &DeviceConfig::v3dPower},
    {"v3dIndex", &DeviceConfig::v3dIndex}, {"scene", &DeviceConfig::scene},
    {"sensitivity", &DeviceConfig::sensitivity}, {"footsteps", &DeviceConfig::footsteps},
    {"voice", &DeviceConfig::voice}, {"highPitch", &DeviceConfig::highPitch}, {"lowPitch", &DeviceConfig::lowPitch}};
// The audio values a headset takes: a stored value outside its range would
// show as a blank box and reach the headset as is, so it reads as the default.
struct Range
{
    // A member pointer, so the same row can address the value just read and the one in a default
    // record that replaces it.
    int DeviceConfig::*member;
    // Both bounds are inclusive.
    int low;
    int high;
};
const Range audioRanges[] = {
    {&DeviceConfig::dpsPower, 0, 1}, {&DeviceConfig::v3dPower, 0, 1}, {&DeviceConfig::v3dIndex, 0, 6},
    {&DeviceConfig::scene, 0, 2}, {&DeviceConfig::sensitivity, 0, 10}, {&DeviceConfig::footsteps, 0, 10},
    {&DeviceConfig::voice, 0, 10}, {&DeviceConfig::highPitch, 0, 12}, {&DeviceConfig::lowPitch, 0, 12}};
// Unlike the audio values, these are taken from the file without a range check.
const IntField<DeviceConfig> functionNumbers[] = {
    {"feature1", &DeviceConfig::feature1}, {"feature2", &DeviceConfig::feature2},
    {"feature3", &DeviceConfig::feature3}, {"feature4", &DeviceConfig::feature4},
    {"reportRate", &DeviceConfig::reportRate}, {"correction", &DeviceConfig::correction}};
const IntField<Device> rootNumbers[] = {
    {"index", &Device::index}, {"lumera", &Device::lumera}, {"mr1", &Device::mr1},
    {"mr2", &Device::mr2}, {"mr3", &Device::mr3}, {"mr4", &Device::mr4}};

// ------------------------------------------------------------------ writing

QString pairText(int x, int y)
{
    // The inverse of readPair: 3 and -4 become "3,-4", which splits at the comma into the same two
    // numbers.
    return QStringLiteral("%1,%2").arg(x).arg(y);
}

// The child is attached before it is filled. That works because a QDomElement is a handle to a
// shared node, so attributes set later on the returned copy show up in the document.
QDomElement childElement(QDomDocument &document, QDomElement &parent, const QString &tag)
{
    QDomElement e = document.createElement(tag);
    parent.appendChild(e);
    return e;
}

void appendStops(QDomDocument &document, QDomElement &zone, const QList<RibbonItem> &ribbon)
{
    for (const RibbonItem &item : ribbon) {
        QDomElement stop = childElement(document, zone, QStringLiteral("ribItem"));
        stop.setAttribute(QStringLiteral("rgb"), SettingsXml::colorToHex(item.color));
        // A plain %1 formats in the C locale, so the decimal point is a dot whatever the user's
        // language, as toFloat in readStops expects.
        stop.setAttribute(QStringLiteral("point"), QStringLiteral("%1").arg(double(item.point)));
    }
}

// The part light, light2 and light3 have in common. The colour texts are written as they are; an
// empty one comes back from readZone as the default colour, not as empty.
template <typename Zone, std::size_t N>
QDomElement zoneElement(QDomDocument &document, QDomElement &config, const QString &tag, const Zone &zone,
                        const IntField<Zone> (&numbers)[N])
{
    QDomElement e = childElement(document, config, tag);
    writeFields(e, zone, numbers);
    e.setAttribute(QStringLiteral("rgb"), zone.rgb);
    e.setAttribute(QStringLiteral("rgbhx"), zone.rgbhx);
    return e;
}

// The section is written even when it has no entries. The map's own key is not stored:
// readAssignments rebuilds it from keyIndex, so an entry must be filed under its keyIndex to come
// back in the same place.
void appendAssignments(QDomDocument &document, QDomElement &config, const QString &tag,
                       const QMap<int, KeyAssignment> &assignments)
{
    QDomElement e = childElement(document, config, tag);
    for (const KeyAssignment &a : assignments) {
        QDomElement item = childElement(document, e, QStringLiteral("item"));
        item.setAttribute(QStringLiteral("key"), a.key.value);
        item.setAttribute(QStringLiteral("keyCode"), QString::number(a.key.vkCode));
        item.setAttribute(QStringLiteral("value"), a.value);
        writeFields(item, a, assignmentNumbers);
    }
}

// Builds every section whatever the device, leaving it to the ReadRules of the reader to pick the
// ones it wants. The caller has to attach the returned element to its root.
QDomElement configElement(QDomDocument &document, const DeviceConfig &config, bool withIdentity)
{
    QDomElement e = document.createElement(QStringLiteral("config"));
    // Only the per-device file stores these two. An exported profile therefore reads back with
    // index 0 and an empty name.
    if (withIdentity) {
        e.setAttribute(QStringLiteral("index"), QString::number(config.index));
        e.setAttribute(QStringLiteral("name"), config.name);
    }

    QDomElement light = zoneElement(document, e, QStringLiteral("light"), config.light, lightNumbers);
    light.setAttribute(QStringLiteral("centerPoint"), pairText(config.light.centerX, config.light.centerY));
    // Key lights and gradient stops end up as siblings under the same element; the readers tell
    // them apart by tag, so those two tags must stay different.
    for (const KeyLight &keyLight : config.light.keyLights) {
        QDomElement k = childElement(document, light, QStringLiteral("keyLight"));
        k.setAttribute(QStringLiteral("keyIndex"), QString::number(keyLight.keyIndex));
        k.setAttribute(QStringLiteral("rgb"), SettingsXml::colorToHex(keyLight.color));
    }
    appendStops(document, light, config.light.ribbon);
    QDomElement light2 = zoneElement(document, e, QStringLiteral("light2"), config.light2, subZoneNumbers);
    appendStops(document, light2, config.light2.ribbon);
    QDomElement light3 = zoneElement(document, e, QStringLiteral("light3"), config.light3, subZoneNumbers);
    appendStops(document, light3, config.light3.ribbon);

    appendAssignments(document, e, QStringLiteral("keySet"), config.keySet);
    appendAssignments(document, e, QStringLiteral("fnSet"), config.fnSet);

    QDomElement dpi = childElement(document, e, QStringLiteral("dpi"));
    // This index belongs to the section as a whole; each item below has an index of its own from
    // dpiNumbers.
    dpi.setAttribute(QStringLiteral("index"), QString::number(config.dpiIndex));
    for (const DpiLevel &level : config.dpiLevels) {
        QDomElement item = childElement(document, dpi, QStringLiteral("item"));
        writeFields(item, level, dpiNumbers);
        item.setAttribute(QStringLiteral("rgb"), level.rgb);
    }

    QDomElement dps = childElement(document, e, QStringLiteral("dps"));
    writeFields(dps, config, dpsNumbers);
    QDomElement function = childElement(document, e, QStringLiteral("function"));
    writeFields(function, config, functionNumbers);
    return e;
}

// ------------------------------------------------------------------ reading

// What one reader takes from a `config` element, and how.
struct ReadRules
{
    // The defaults describe the current layout with every section taken; each reader switches off
    // what it does not want. A section switched off leaves the record's defaults in place.
    bool subZones = true;          // light2, light3
    bool keys = true;              // keySet (or macro), fnSet
    bool dpi = true;
    bool dps = true;
    bool function = true;
    bool identity = true;          // the profile's index as well as its name
    // Besides the inverted switch and the "lightness" name, this drops gradient stops, looks for
    // key lights under "item" and ignores any stored centre.
    bool olderExport = false;      // the profile export's older layout
    bool centreFromDevice = true;  // a centre without two parts is the layout's middle
    // When off, the stops keep the order they have in the file.
    bool sortStops = true;
};

// Rules for the per-device file only; readProfile sets up its own. The main light and the function
// section are read for every reader, while the audio section is exclusive to HandsetReader, which
// gives up the secondary zones, keys and DPI stages.
ReadRules rulesFor(SettingsXml::ProfileReader reader)
{
    ReadRules rules;
    rules.dps = false;
    if (reader == SettingsXml::HandsetReader) {
        rules.subZones = false;
        rules.keys = false;
        rules.dpi = false;
        rules.dps = true;
    }
    return rules;
}

// "x,y": with two or more parts the first two, otherwise nothing.
bool readPair(const QString &text, int &x, int &y)
{
    // An empty text splits into one empty part and so fails, "1,2,3" gives 1 and 2, and "a,7"
    // gives 0 and 7. On failure x and y are left untouched, so callers can preset a fallback.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2)
        return false;
    x = parts.at(0).toInt();
    y = parts.at(1).toInt();
    return true;
}

void readStops(const QDomElement &zone, QList<RibbonItem> &ribbon, const ReadRules &rules)
{
    if (rules.olderExport)
        return;   // the older layout carries no gradients
    // Walks by tag because the key lights of the main light are siblings of the stops. The limit
    // counts the list itself, which starts empty in a fresh record.
    for (QDomElement e = zone.firstChildElement(QStringLiteral("ribItem")); !e.isNull() && ribbon.size() < MaxListItems;
         e = e.nextSiblingElement(QStringLiteral("ribItem"))) {
        RibbonItem item;
        item.color = SettingsXml::hexToColor(e.attribute(QStringLiteral("rgb")));
        item.point = e.attribute(QStringLiteral("point")).toFloat();
        ribbon.append(item);
    }
    if (rules.sortStops)
        SettingsXml::sortRibbonItems(ribbon);
}

// The numbers, the colour texts (missing or empty keep the record's default)
// and the stops of a zone.
template <typename Zone, std::size_t N>
void readZone(const QDomElement &e, Zone &zone, const IntField<Zone> (&numbers)[N], const ReadRules &rules)
{
    // A missing number overwrites the record's default with 0, whereas the colour texts below fall
    // back to a default colour.
    readFields(e, zone, numbers);
    const QString rgb = e.attribute(QStringLiteral("rgb"));
    zone.rgb = rgb.isEmpty() ? QStringLiteral("FF0000") : rgb;
    const QString rgbhx = e.attribute(QStringLiteral("rgbhx"));
    zone.rgbhx = rgbhx.isEmpty() ? QStringLiteral("FF00000000FF") : rgbhx;
    readStops(e, zone.ribbon, rules);
}

void readLight(const QDomElement &e, LightZone &zone, const Device &device, const ReadRules &rules)
{
    // Has to run first: the older-layout corrections below change or replace what it has just
    // read. A missing power reads as 0, so in the older layout it comes out as 1.
    readZone(e, zone, lightNumbers, rules);
    if (rules.olderExport) {
        // The older export stored the switch inverted (0 meant on) and the brightness as "lightness".
        zone.power = zone.power == 0 ? 1 : 0;
        zone.brightness = intAttribute(e, QStringLiteral("lightness"));
    }
    // For the older layout readPair is not even called. With a layout 21 wide the fallback centre
    // is 10, as the division drops the remainder. If centreFromDevice is off, a centre that cannot
    // be read keeps the record's default.
    if (rules.olderExport || !readPair(e.attribute(QStringLiteral("centerPoint")), zone.centerX, zone.centerY)) {
        if (rules.centreFromDevice) {
            zone.centerX = device.width / 2;
            zone.centerY = device.height / 2;
        }
    }
    const QString keyLightTag = rules.olderExport ? QStringLiteral("item") : QStringLiteral("keyLight");
    for (QDomElement k = e.firstChildElement(keyLightTag); !k.isNull() && zone.keyLights.size() < MaxListItems;
         k = k.nextSiblingElement(keyLightTag)) {
        KeyLight light;
        light.keyIndex = intAttribute(k, QStringLiteral("keyIndex"));
        light.color = SettingsXml::hexToColor(k.attribute(QStringLiteral("rgb")));
        zone.keyLights.append(light);
    }
}

// The brightness flag is separate from the rules because in the older layout only light2 uses the
// other attribute name; light3 passes false even there.
void readSubZone(const QDomElement &e, LightSubZone &zone, const ReadRules &rules, bool brightnessAsLightness)
{
    readZone(e, zone, subZoneNumbers, rules);
    // Replaces the value readZone took from "brightness".
    if (brightnessAsLightness)
        zone.brightness = intAttribute(e, QStringLiteral("lightness"));
    // The secondary zones know no negative direction.
    zone.direction = qMax(0, zone.direction);
}

void readAssignments(const QDomElement &section, QMap<int, KeyAssignment> &assignments)
{
    // Counts elements rather than map entries: items with the same keyIndex replace one another,
    // so the map's size would not bound the number of items processed.
    int read = 0;
    for (QDomElement e = section.firstChildElement(); !e.isNull() && read++ < MaxListItems; e = e.nextSiblingElement()) {
        KeyAssignment a;
        // The legend written beside the code is not read back: the key is the
        // default table's entry for its code, whatever the device's layout.
        a.key = keyTable.value(intAttribute(e, QStringLiteral("keyCode")));
        a.value = e.attribute(QStringLiteral("value"));
        readFields(e, a, assignmentNumbers);
        // The last item for a keyIndex wins. Items without that attribute all read as 0 and so
        // compete for the same entry.
        assignments.insert(a.keyIndex, a);
    }
}

// Any child element counts as a stage, whatever its tag. Stages are appended, so the limit holds
// for the profile as a whole, even if the section occurs twice.
void readDpi(const QDomElement &section, DeviceConfig &config)
{
    config.dpiIndex = intAttribute(section, QStringLiteral("index"));
    for (QDomElement e = section.firstChildElement(); !e.isNull() && config.dpiLevels.size() < MaxListItems;
         e = e.nextSiblingElement()) {
        DpiLevel level;
        readFields(e, level, dpiNumbers);
        level.rgb = e.attribute(QStringLiteral("rgb"));
        config.dpiLevels.append(level);
    }
}

// One profile. Sections it lacks keep the record's defaults; inside a section
// that is present a missing number reads as 0.
DeviceConfig readConfig(const QDomElement &element, const Device &device, const ReadRules &rules)
{
    // Starts from the defaults, then lets each section found overwrite its own part.
    DeviceConfig config;
    if (rules.identity)
        config.index = intAttribute(element, QStringLiteral("index"));
    config.name = element.attribute(QStringLiteral("name"));

    // Choosing by tag makes the order of sections irrelevant. An unknown tag, or one the rules
    // switch off, matches no branch and is skipped.
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("light")) {
            readLight(e, config.light, device, rules);
        } else if (tag == QLatin1String("light2") && rules.subZones) {
            // The older export kept the second zone's brightness as "lightness".
            readSubZone(e, config.light2, rules, rules.olderExport);
        } else if (tag == QLatin1String("light3") && rules.subZones) {
            readSubZone(e, config.light3, rules, false);
        } else if ((tag == QLatin1String("keySet") || tag == QLatin1String("macro")) && rules.keys) {
            // Older files name the normal layer "macro".
            readAssignments(e, config.keySet);
        } else if (tag == QLatin1String("fnSet") && rules.keys) {
            readAssignments(e, config.fnSet);
        } else if (tag == QLatin1String("dpi") && rules.dpi) {
            readDpi(e, config);
        } else if (tag == QLatin1String("dps") && rules.dps) {
            readFields(e, config, dpsNumbers);
            // Needed only as the source of replacement values. Because 0 lies within every range,
            // a missing attribute stays 0; only a stored value out of range, such as 13 for
            // highPitch, gets the default, while 12 is kept.
            const DeviceConfig defaults;
            for (const Range &r : audioRanges) {
                if (config.*r.member < r.low || config.*r.member > r.high)
                    config.*r.member = defaults.*r.member;
            }
        } else if (tag == QLatin1String("function") && rules.function) {
            readFields(e, config, functionNumbers);
        }
    }
    return config;
}

} // namespace

// ---------------------------------------------------------------------- per-device file

QString SettingsXml::deviceFilePath(const QString &folder, const QString &deviceName)
{
    // The name becomes part of a file name, so it is checked before any path is built. An empty
    // result means refusal, and callers must test for it before touching a file.
    if (!isSafeName(deviceName)) {
        qWarning() << "settings file refused for an unsafe device name:" << deviceName;
        return QString();
    }
    // Folder "cfg" and device "M1" give "cfg/quor_M1.xml". The arg call applies to the literal
    // alone, so a percent sign in the folder is left as it is.
    return folder + QStringLiteral("/quor_%1.xml").arg(deviceName);
}

// Takes the path as given; the check of the device name happens in deviceFilePath, which
// writeDeviceProfile goes through.
bool SettingsXml::writeProfile(const Device &device, const QString &path)
{
    QDomDocument document = documentWithoutRoot(path);
    QDomElement root = document.createElement(QStringLiteral("Parameters"));
    writeFields(root, device, rootNumbers);
    root.setAttribute(QStringLiteral("point"), pairText(device.point.x(), device.point.y()));
    for (const DeviceConfig &config : device.configs)
        root.appendChild(configElement(document, config, true));
    document.appendChild(root);
    return saveDocument(document, path);
}

bool SettingsXml::writeDeviceProfile(const Device &device, const QString &folder)
{
    const QString path = deviceFilePath(folder, device.name);
    // A refused name ends here as false, before anything is written. The path always comes from
    // the current name, never from oldname.
    return !path.isEmpty() && writeProfile(device, path);
}

// Changes one attribute and saves the document it opened, so the profiles already in it need not
// be loaded into a Device first.
bool SettingsXml::writeDevicePoint(const QString &deviceName, const QPoint &point, const QString &folder)
{
    const QString path = deviceFilePath(folder, deviceName);
    if (path.isEmpty())
        return false;
    QDomDocument document = openDocument(path, false);
    QDomElement root = document.documentElement();
    // With no document to update, a root holding just the point is created. readDeviceProfile
    // later accepts such a file: it returns true, with no profiles and the root numbers at 0.
    if (root.isNull()) {
        document = documentWithoutRoot(path);
        root = document.createElement(QStringLiteral("Parameters"));
        document.appendChild(root);
    }
    root.setAttribute(QStringLiteral("point"), pairText(point.x(), point.y()));
    return saveDocument(document, path);
}

// The caller must have set the name, oldname and the layout's width and height beforehand, the
// last two for the fallback centre. The device is changed even when the result is false.
bool SettingsXml::readDeviceProfile(Device &device, const QString &folder, ProfileReader reader)
{
    // Cleared before anything can fail, so profiles from an earlier load never remain or mix with
    // the new ones.
    device.configs.clear();

    QDomElement root;
    QString path = deviceFilePath(folder, device.name);
    if (!path.isEmpty()) {
        // A device whose catalogue name changed still finds the file of its former
        // name; the next save writes the current name.
        if (!QFileInfo::exists(path) && !device.oldname.isEmpty())
            path = deviceFilePath(folder, device.oldname);
        // Tested again because the former name goes through the same check and may be refused too.
        if (!path.isEmpty())
            root = rootElement(path);
    }

    // Read in every case: without a document all of these are 0.
    readFields(root, device, rootNumbers);
    // Preset because readPair leaves them alone when the attribute is missing or has a single
    // part; the point is then 0,0.
    int x = 0;
    int y = 0;
    readPair(root.attribute(QStringLiteral("point")), x, y);
    device.point = QPoint(x, y);

    const ReadRules rules = rulesFor(reader);
    for (QDomElement e = root.firstChildElement(); !e.isNull() && device.configs.size() < MaxListItems;
         e = e.nextSiblingElement())
        device.configs.append(readConfig(e, device, rules));
    // Tells whether a root was found, not whether it held any profiles.
    return !root.isNull();
}

// ---------------------------------------------------------------------- profile export

bool SettingsXml::exportProfile(const DeviceConfig &config, const QList<Macro> &macros, const QString &path)
{
    QDomDocument document = documentWithoutRoot(path);
    QDomElement root = document.createElement(QStringLiteral("Parameters"));
    // This mark decides how the file is read back. Without it readProfile would assume the older
    // layout: the light's switch would be inverted, the gradients dropped and the macros ignored.
    root.setAttribute(QStringLiteral("alias"), QStringLiteral("quor"));
    root.appendChild(configElement(document, config, false));
    for (const Macro &macro : macros)
        root.appendChild(macroElement(document, macro));
    document.appendChild(root);
    return saveDocument(document, path);
}

// Macros are appended to the caller's list, which is not cleared here, and only for the current
// layout. The device supplies the fallback centre for older files; found may be null.
DeviceConfig SettingsXml::readProfile(const Device &device, const QString &path, QList<Macro> &macros, bool *found)
{
    const QDomElement root = rootElement(path);
    // Only the current layout marks its root; the value itself is not compared.
    const bool current = !root.attribute(QStringLiteral("alias")).isEmpty();

    ReadRules rules;
    if (current) {
        // A counter of its own, since the list may already hold entries from the caller and its
        // size would then cut the import short.
        int read = 0;
        for (QDomElement m = root.firstChildElement(QStringLiteral("macro")); !m.isNull() && read++ < MaxListItems;
             m = m.nextSiblingElement(QStringLiteral("macro")))
            macros.append(readMacroElement(m));
        // A centre that cannot be read keeps the record's default here instead of the layout's
        // middle, and the stops stay in file order.
        rules.centreFromDevice = false;
        rules.sortStops = false;
    } else {
        // The index keeps the record's default, but the name is still taken from the file.
        rules.identity = false;
        rules.olderExport = true;
    }

    // Only the first profile counts. Macros are looked up separately by tag directly under the
    // root, so they do not clash with the "macro" section inside a profile, which is a key layer.
    const QDomElement config = root.firstChildElement(QStringLiteral("config"));
    // Lets the caller tell a default record returned for want of a profile from one that was
    // really read.
    if (found)
        *found = !config.isNull();
    return config.isNull() ? DeviceConfig() : readConfig(config, device, rules);
}
