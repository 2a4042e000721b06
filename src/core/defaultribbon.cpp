#include "core/defaultribbon.h"

#include "core/settingsxml.h"

#include <QDomElement>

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

bool readDefaultRibbons(const QString &fileName, const QString &sectionTag, RibbonTable &table)
{
    // A missing or malformed file gives a null root, which has no section.
    const QDomElement section = SettingsXml::rootElement(fileName).firstChildElement(sectionTag);
    if (section.isNull())
        return false;
    readRibbonSection(section, table);
    return true;
}
