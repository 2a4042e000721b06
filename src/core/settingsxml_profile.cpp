// The per-device settings file and the profile export: one `config` element
// layout shared by both, and the readers' rules for the sections they take.

#include "core/settingsxml.h"

#include "core/settingsxml_p.h"

#include <QDebug>
#include <QFileInfo>

using namespace SettingsXmlDetail;

namespace {

// ------------------------------------------------------------------ writing

void setInt(QDomElement &element, const QString &name, int value)
{
    element.setAttribute(name, QString::number(value));
}

QString pairText(int x, int y)
{
    return QStringLiteral("%1,%2").arg(x).arg(y);
}

void appendStops(QDomDocument &document, QDomElement &zone, const QList<RibbonItem> &ribbon)
{
    for (const RibbonItem &item : ribbon) {
        QDomElement stop = document.createElement(QStringLiteral("ribItem"));
        stop.setAttribute(QStringLiteral("rgb"), SettingsXml::colorToHex(item.color));
        stop.setAttribute(QStringLiteral("point"), QStringLiteral("%1").arg(double(item.point)));
        zone.appendChild(stop);
    }
}

QDomElement lightElement(QDomDocument &document, const LightZone &zone)
{
    QDomElement e = document.createElement(QStringLiteral("light"));
    setInt(e, QStringLiteral("power"), zone.power);
    setInt(e, QStringLiteral("mode"), zone.mode);
    setInt(e, QStringLiteral("type"), zone.type);
    setInt(e, QStringLiteral("dpiLight"), zone.dpiLight);
    setInt(e, QStringLiteral("clickLight"), zone.clickLight);
    setInt(e, QStringLiteral("speed"), zone.speed);
    setInt(e, QStringLiteral("brightness"), zone.brightness);
    e.setAttribute(QStringLiteral("rgb"), zone.rgb);
    e.setAttribute(QStringLiteral("rgbhx"), zone.rgbhx);
    setInt(e, QStringLiteral("direction"), zone.direction);
    setInt(e, QStringLiteral("width"), zone.width);
    e.setAttribute(QStringLiteral("centerPoint"), pairText(zone.centerX, zone.centerY));
    for (const KeyLight &light : zone.keyLights) {
        QDomElement k = document.createElement(QStringLiteral("keyLight"));
        setInt(k, QStringLiteral("keyIndex"), light.keyIndex);
        k.setAttribute(QStringLiteral("rgb"), SettingsXml::colorToHex(light.color));
        e.appendChild(k);
    }
    appendStops(document, e, zone.ribbon);
    return e;
}

QDomElement subZoneElement(QDomDocument &document, const QString &tag, const LightSubZone &zone)
{
    QDomElement e = document.createElement(tag);
    setInt(e, QStringLiteral("mode"), zone.mode);
    setInt(e, QStringLiteral("type"), zone.type);
    setInt(e, QStringLiteral("dpiLight"), zone.dpiLight);
    setInt(e, QStringLiteral("clickLight"), zone.clickLight);
    setInt(e, QStringLiteral("linkage"), zone.linkage);
    setInt(e, QStringLiteral("speed"), zone.speed);
    setInt(e, QStringLiteral("brightness"), zone.brightness);
    setInt(e, QStringLiteral("direction"), zone.direction);
    setInt(e, QStringLiteral("width"), zone.width);
    e.setAttribute(QStringLiteral("rgb"), zone.rgb);
    e.setAttribute(QStringLiteral("rgbhx"), zone.rgbhx);
    appendStops(document, e, zone.ribbon);
    return e;
}

QDomElement assignmentsElement(QDomDocument &document, const QString &tag,
                               const QMap<int, KeyAssignment> &assignments)
{
    QDomElement e = document.createElement(tag);
    for (const KeyAssignment &a : assignments) {
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("key"), a.key.value);
        setInt(item, QStringLiteral("keyCode"), a.key.vkCode);
        setInt(item, QStringLiteral("keyIndex"), a.keyIndex);
        setInt(item, QStringLiteral("type"), a.type);
        item.setAttribute(QStringLiteral("value"), a.value);
        setInt(item, QStringLiteral("mode"), a.mode);
        setInt(item, QStringLiteral("repeat"), a.repeat);
        e.appendChild(item);
    }
    return e;
}

QDomElement configElement(QDomDocument &document, const DeviceConfig &config, bool withIdentity)
{
    QDomElement e = document.createElement(QStringLiteral("config"));
    if (withIdentity) {
        setInt(e, QStringLiteral("index"), config.index);
        e.setAttribute(QStringLiteral("name"), config.name);
    }
    e.appendChild(lightElement(document, config.light));
    e.appendChild(subZoneElement(document, QStringLiteral("light2"), config.light2));
    e.appendChild(subZoneElement(document, QStringLiteral("light3"), config.light3));
    e.appendChild(assignmentsElement(document, QStringLiteral("keySet"), config.keySet));
    e.appendChild(assignmentsElement(document, QStringLiteral("fnSet"), config.fnSet));

    QDomElement dpi = document.createElement(QStringLiteral("dpi"));
    setInt(dpi, QStringLiteral("index"), config.dpiIndex);
    for (const DpiLevel &level : config.dpiLevels) {
        QDomElement item = document.createElement(QStringLiteral("item"));
        setInt(item, QStringLiteral("index"), level.index);
        setInt(item, QStringLiteral("state"), level.state);
        setInt(item, QStringLiteral("dpiX"), level.dpiX);
        setInt(item, QStringLiteral("dpiY"), level.dpiY);
        setInt(item, QStringLiteral("isXY"), level.isXY);
        item.setAttribute(QStringLiteral("rgb"), level.rgb);
        dpi.appendChild(item);
    }
    e.appendChild(dpi);

    QDomElement dps = document.createElement(QStringLiteral("dps"));
    setInt(dps, QStringLiteral("dpsPower"), config.dpsPower);
    setInt(dps, QStringLiteral("v3dPower"), config.v3dPower);
    setInt(dps, QStringLiteral("v3dIndex"), config.v3dIndex);
    setInt(dps, QStringLiteral("scene"), config.scene);
    setInt(dps, QStringLiteral("sensitivity"), config.sensitivity);
    setInt(dps, QStringLiteral("footsteps"), config.footsteps);
    setInt(dps, QStringLiteral("voice"), config.voice);
    setInt(dps, QStringLiteral("highPitch"), config.highPitch);
    setInt(dps, QStringLiteral("lowPitch"), config.lowPitch);
    e.appendChild(dps);

    QDomElement function = document.createElement(QStringLiteral("function"));
    setInt(function, QStringLiteral("feature1"), config.feature1);
    setInt(function, QStringLiteral("feature2"), config.feature2);
    setInt(function, QStringLiteral("feature3"), config.feature3);
    setInt(function, QStringLiteral("feature4"), config.feature4);
    setInt(function, QStringLiteral("reportRate"), config.reportRate);
    setInt(function, QStringLiteral("correction"), config.correction);
    e.appendChild(function);
    return e;
}

// ------------------------------------------------------------------ reading

// What one reader takes from a `config` element, and how.
struct ReadRules
{
    bool subZones = true;          // light2, light3
    bool keys = true;              // keySet (or macro), fnSet
    bool dpi = true;
    bool dps = true;
    bool function = true;
    bool identity = true;          // the profile's index as well as its name
    bool olderExport = false;      // the profile export's older layout
    bool centreFromDevice = true;  // a centre without two parts is the layout's middle
    bool sortStops = true;
};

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

// A colour text of a zone: missing or empty keeps the record's default.
QString colourText(const QDomElement &element, const QString &name, const QString &fallback)
{
    const QString text = element.attribute(name);
    return text.isEmpty() ? fallback : text;
}

// "x,y": with two or more parts the first two, otherwise nothing.
bool readPair(const QString &text, int &x, int &y)
{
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
    for (QDomElement e = zone.firstChildElement(QStringLiteral("ribItem")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("ribItem"))) {
        RibbonItem item;
        item.color = SettingsXml::hexToColor(e.attribute(QStringLiteral("rgb")));
        item.point = e.attribute(QStringLiteral("point")).toFloat();
        ribbon.append(item);
    }
    if (rules.sortStops)
        SettingsXml::sortRibbonItems(ribbon);
}

void readLight(const QDomElement &e, LightZone &zone, const Device &device, const ReadRules &rules)
{
    const int power = intAttribute(e, QStringLiteral("power"));
    // The older export stored the switch inverted: 0 meant on.
    zone.power = rules.olderExport ? (power == 0 ? 1 : 0) : power;
    zone.mode = intAttribute(e, QStringLiteral("mode"));
    zone.type = intAttribute(e, QStringLiteral("type"));
    zone.dpiLight = intAttribute(e, QStringLiteral("dpiLight"));
    zone.clickLight = intAttribute(e, QStringLiteral("clickLight"));
    zone.speed = intAttribute(e, QStringLiteral("speed"));
    zone.brightness = intAttribute(e, rules.olderExport ? QStringLiteral("lightness") : QStringLiteral("brightness"));
    zone.direction = intAttribute(e, QStringLiteral("direction"));
    zone.width = intAttribute(e, QStringLiteral("width"));
    zone.rgb = colourText(e, QStringLiteral("rgb"), QStringLiteral("FF0000"));
    zone.rgbhx = colourText(e, QStringLiteral("rgbhx"), QStringLiteral("FF00000000FF"));
    if (rules.olderExport || !readPair(e.attribute(QStringLiteral("centerPoint")), zone.centerX, zone.centerY)) {
        if (rules.centreFromDevice) {
            zone.centerX = device.width / 2;
            zone.centerY = device.height / 2;
        }
    }
    const QString keyLightTag = rules.olderExport ? QStringLiteral("item") : QStringLiteral("keyLight");
    for (QDomElement k = e.firstChildElement(keyLightTag); !k.isNull(); k = k.nextSiblingElement(keyLightTag)) {
        KeyLight light;
        light.keyIndex = intAttribute(k, QStringLiteral("keyIndex"));
        light.color = SettingsXml::hexToColor(k.attribute(QStringLiteral("rgb")));
        zone.keyLights.append(light);
    }
    readStops(e, zone.ribbon, rules);
}

void readSubZone(const QDomElement &e, LightSubZone &zone, const ReadRules &rules, const QString &brightnessName)
{
    zone.linkage = intAttribute(e, QStringLiteral("linkage"));
    zone.mode = intAttribute(e, QStringLiteral("mode"));
    zone.type = intAttribute(e, QStringLiteral("type"));
    zone.dpiLight = intAttribute(e, QStringLiteral("dpiLight"));
    zone.clickLight = intAttribute(e, QStringLiteral("clickLight"));
    zone.speed = intAttribute(e, QStringLiteral("speed"));
    zone.brightness = intAttribute(e, brightnessName);
    // The secondary zones know no negative direction.
    zone.direction = qMax(0, intAttribute(e, QStringLiteral("direction")));
    zone.width = intAttribute(e, QStringLiteral("width"));
    zone.rgb = colourText(e, QStringLiteral("rgb"), QStringLiteral("FF0000"));
    zone.rgbhx = colourText(e, QStringLiteral("rgbhx"), QStringLiteral("FF00000000FF"));
    readStops(e, zone.ribbon, rules);
}

void readAssignments(const QDomElement &section, QMap<int, KeyAssignment> &assignments)
{
    for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        KeyAssignment a;
        // The legend written beside the code is not read back: the key is the
        // default table's entry for its code, whatever the device's layout.
        a.key = keyTable.value(intAttribute(e, QStringLiteral("keyCode")));
        a.keyIndex = intAttribute(e, QStringLiteral("keyIndex"));
        a.type = intAttribute(e, QStringLiteral("type"));
        a.value = e.attribute(QStringLiteral("value"));
        a.mode = intAttribute(e, QStringLiteral("mode"));
        a.repeat = intAttribute(e, QStringLiteral("repeat"));
        assignments.insert(a.keyIndex, a);
    }
}

void readDpi(const QDomElement &section, DeviceConfig &config)
{
    config.dpiIndex = intAttribute(section, QStringLiteral("index"));
    for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        DpiLevel level;
        level.index = intAttribute(e, QStringLiteral("index"));
        level.state = intAttribute(e, QStringLiteral("state"));
        level.dpiX = intAttribute(e, QStringLiteral("dpiX"));
        level.dpiY = intAttribute(e, QStringLiteral("dpiY"));
        level.isXY = intAttribute(e, QStringLiteral("isXY"));
        level.rgb = e.attribute(QStringLiteral("rgb"));
        config.dpiLevels.append(level);
    }
}

void readDps(const QDomElement &e, DeviceConfig &config)
{
    config.dpsPower = intAttribute(e, QStringLiteral("dpsPower"));
    config.v3dPower = intAttribute(e, QStringLiteral("v3dPower"));
    config.v3dIndex = intAttribute(e, QStringLiteral("v3dIndex"));
    config.scene = intAttribute(e, QStringLiteral("scene"));
    config.sensitivity = intAttribute(e, QStringLiteral("sensitivity"));
    config.footsteps = intAttribute(e, QStringLiteral("footsteps"));
    config.voice = intAttribute(e, QStringLiteral("voice"));
    config.highPitch = intAttribute(e, QStringLiteral("highPitch"));
    config.lowPitch = intAttribute(e, QStringLiteral("lowPitch"));
}

void readFunction(const QDomElement &e, DeviceConfig &config)
{
    config.feature1 = intAttribute(e, QStringLiteral("feature1"));
    config.feature2 = intAttribute(e, QStringLiteral("feature2"));
    config.feature3 = intAttribute(e, QStringLiteral("feature3"));
    config.feature4 = intAttribute(e, QStringLiteral("feature4"));
    config.reportRate = intAttribute(e, QStringLiteral("reportRate"));
    config.correction = intAttribute(e, QStringLiteral("correction"));
}

// One profile. Sections it lacks keep the record's defaults; inside a section
// that is present a missing number reads as 0.
DeviceConfig readConfig(const QDomElement &element, const Device &device, const ReadRules &rules)
{
    DeviceConfig config;
    if (rules.identity)
        config.index = intAttribute(element, QStringLiteral("index"));
    config.name = element.attribute(QStringLiteral("name"));

    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("light")) {
            readLight(e, config.light, device, rules);
        } else if (tag == QLatin1String("light2") && rules.subZones) {
            // The older export kept the second zone's brightness as "lightness".
            readSubZone(e, config.light2, rules,
                        rules.olderExport ? QStringLiteral("lightness") : QStringLiteral("brightness"));
        } else if (tag == QLatin1String("light3") && rules.subZones) {
            readSubZone(e, config.light3, rules, QStringLiteral("brightness"));
        } else if ((tag == QLatin1String("keySet") || tag == QLatin1String("macro")) && rules.keys) {
            // Older files name the normal layer "macro".
            readAssignments(e, config.keySet);
        } else if (tag == QLatin1String("fnSet") && rules.keys) {
            readAssignments(e, config.fnSet);
        } else if (tag == QLatin1String("dpi") && rules.dpi) {
            readDpi(e, config);
        } else if (tag == QLatin1String("dps") && rules.dps) {
            readDps(e, config);
        } else if (tag == QLatin1String("function") && rules.function) {
            readFunction(e, config);
        }
    }
    return config;
}

} // namespace

// ---------------------------------------------------------------------- per-device file

QString SettingsXml::deviceFilePath(const QString &folder, const QString &deviceName)
{
    if (!isSafeName(deviceName)) {
        qWarning() << "settings file refused for an unsafe device name:" << deviceName;
        return QString();
    }
    return folder + QStringLiteral("/quor_%1.xml").arg(deviceName);
}

bool SettingsXml::writeProfile(const Device &device, const QString &path)
{
    QDomDocument document = documentWithoutRoot(path);
    QDomElement root = document.createElement(QStringLiteral("Parameters"));
    setInt(root, QStringLiteral("index"), device.index);
    setInt(root, QStringLiteral("lumera"), device.lumera);
    root.setAttribute(QStringLiteral("point"), pairText(device.point.x(), device.point.y()));
    setInt(root, QStringLiteral("mr1"), device.mr1);
    setInt(root, QStringLiteral("mr2"), device.mr2);
    setInt(root, QStringLiteral("mr3"), device.mr3);
    setInt(root, QStringLiteral("mr4"), device.mr4);
    for (const DeviceConfig &config : device.configs)
        root.appendChild(configElement(document, config, true));
    document.appendChild(root);
    return saveDocument(document, path);
}

bool SettingsXml::writeDeviceProfile(const Device &device, const QString &folder)
{
    const QString path = deviceFilePath(folder, device.name);
    return !path.isEmpty() && writeProfile(device, path);
}

bool SettingsXml::readDeviceProfile(Device &device, const QString &folder, ProfileReader reader)
{
    device.configs.clear();

    QDomElement root;
    QString path = deviceFilePath(folder, device.name);
    if (!path.isEmpty()) {
        // A device whose catalogue name changed still finds the file of its former
        // name; the next save writes the current name.
        if (!QFileInfo::exists(path) && !device.oldname.isEmpty())
            path = deviceFilePath(folder, device.oldname);
        if (!path.isEmpty())
            root = rootElement(path);
    }

    device.index = intAttribute(root, QStringLiteral("index"));
    device.lumera = intAttribute(root, QStringLiteral("lumera"));
    int x = 0;
    int y = 0;
    readPair(root.attribute(QStringLiteral("point")), x, y);
    device.point = QPoint(x, y);
    device.mr1 = intAttribute(root, QStringLiteral("mr1"));
    device.mr2 = intAttribute(root, QStringLiteral("mr2"));
    device.mr3 = intAttribute(root, QStringLiteral("mr3"));
    device.mr4 = intAttribute(root, QStringLiteral("mr4"));

    const ReadRules rules = rulesFor(reader);
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        device.configs.append(readConfig(e, device, rules));
    return !root.isNull();
}

// ---------------------------------------------------------------------- profile export

bool SettingsXml::exportProfile(const DeviceConfig &config, const QList<Macro> &macros, const QString &path)
{
    QDomDocument document = documentWithoutRoot(path);
    QDomElement root = document.createElement(QStringLiteral("Parameters"));
    root.setAttribute(QStringLiteral("alias"), QStringLiteral("quor"));
    root.appendChild(configElement(document, config, false));
    for (const Macro &macro : macros)
        root.appendChild(macroElement(document, macro));
    document.appendChild(root);
    return saveDocument(document, path);
}

DeviceConfig SettingsXml::readProfile(const Device &device, const QString &path, QList<Macro> &macros, bool *found)
{
    const QDomElement root = rootElement(path);
    // Only the current layout marks its root; the value itself is not compared.
    const bool current = !root.attribute(QStringLiteral("alias")).isEmpty();

    ReadRules rules;
    if (current) {
        for (QDomElement m = root.firstChildElement(QStringLiteral("macro")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("macro")))
            macros.append(readMacroElement(m));
        rules.centreFromDevice = false;
        rules.sortStops = false;
    } else {
        rules.identity = false;
        rules.olderExport = true;
    }

    const QDomElement config = root.firstChildElement(QStringLiteral("config"));
    if (found)
        *found = !config.isNull();
    return config.isNull() ? DeviceConfig() : readConfig(config, device, rules);
}
