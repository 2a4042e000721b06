#include "core/defaultribbon.h"

#include "core/settingsxml.h"

#include <QDomElement>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

void readRibbonSection(const QDomElement &section, RibbonTable &table)
{
    static const QString ribbonTags[3] = {QStringLiteral("ribbon1"), QStringLiteral("ribbon2"),
                                          QStringLiteral("ribbon3")};
    table.clear();
    for (QDomElement mode = section.firstChildElement(); !mode.isNull();
         mode = mode.nextSiblingElement()) {
        const int number = mode.attribute(QStringLiteral("index")).toInt();
        QMap<int, QList<RibbonItem>> ribbons;
        for (int k = 0; k < 3; ++k) {
            QList<RibbonItem> stops;
            const QDomElement ribbon = mode.firstChildElement(ribbonTags[k]);
            for (QDomElement item = ribbon.firstChildElement(); !item.isNull();
                 item = item.nextSiblingElement()) {
                RibbonItem stop;
                stop.color = colorFromHex(item.attribute(QStringLiteral("rgb")));
                stop.point = item.attribute(QStringLiteral("point")).toFloat();
                stops.append(stop);
            }
            ribbons.insert(k + 1, stops);
        }
        table.insert(number, ribbons);
    }
}

namespace {

// Reads the named section of `fileName` into `table`; false without it.
bool readSection(const QString &fileName, const QString &sectionTag, RibbonTable &table)
{
    // A missing or malformed file gives a null root, which has no section.
    const QDomElement section = SettingsXml::rootElement(fileName).firstChildElement(sectionTag);
    if (section.isNull())
        return false;
    readRibbonSection(section, table);
    return true;
}

// Compiled-in files never change: each is parsed once, on first use, and
// every section of it kept. Callers get copies that share the one table and
// detach only if they change theirs.
struct ResourceRibbons
{
    QMutex mutex;
    QHash<QString, QHash<QString, RibbonTable>> files;
};

ResourceRibbons &resourceRibbons()
{
    static ResourceRibbons cache;
    return cache;
}

} // namespace

bool readDefaultRibbons(const QString &fileName, const QString &sectionTag, RibbonTable &table)
{
    if (!fileName.startsWith(QLatin1Char(':')))
        return readSection(fileName, sectionTag, table);

    ResourceRibbons &cache = resourceRibbons();
    const QMutexLocker lock(&cache.mutex);
    auto file = cache.files.find(fileName);
    if (file == cache.files.end()) {
        QHash<QString, RibbonTable> sections;
        const QDomElement root = SettingsXml::rootElement(fileName);
        for (QDomElement section = root.firstChildElement(); !section.isNull();
             section = section.nextSiblingElement()) {
            // The first section of a name is the one a look-up by name finds.
            if (!sections.contains(section.tagName()))
                readRibbonSection(section, sections[section.tagName()]);
        }
        file = cache.files.insert(fileName, sections);
    }
    const auto section = file->constFind(sectionTag);
    if (section == file->constEnd())
        return false;
    table = *section;
    return true;
}
