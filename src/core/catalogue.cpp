/*
 * Reads the catalogue files into lists and decides whether the server's archive is newer. Both
 * readers walk the root's children through forEachRow, fill a record from the attributes and keep
 * it only if isSafeRow accepts its name and driver. The time check stands apart: it touches no
 * file and leaves storing the returned time to the caller.
 */
#include "core/catalogue.h"

#include "core/global.h"
#include "core/settingsxml.h"

#include <QDebug>
#include <QDomElement>

namespace Catalogue {

namespace {

// A driver pair names a driver file and its installer; either may be empty.
bool isSafeDriver(const QString &driver)
{
    // Each part is checked by itself because the comma only separates the names; an empty string
    // splits into one empty part and passes.
    const QStringList parts = driver.split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (!part.isEmpty() && !isSafeName(part))
            return false;
    }
    return true;
}

bool isSafeRow(const QString &path, int row, const QString &name, const QString &driver)
{
    if (isSafeName(name) && isSafeDriver(driver))
        return true;
    qWarning() << "catalogue" << path << "row" << row << "skipped, name or driver unusable:" << name << driver;
    return false;
}

// Calls `take` for every child element of the file's root, in order.
template <typename Take>
void forEachRow(const QString &path, Take take)
{
    const QDomElement root = SettingsXml::rootElementBase64(path);
    // Counts from 0 and includes skipped rows, so the logged number is the element's position
    // under the root.
    int row = 0;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        take(e, row++);
}

} // namespace

QString folder()
{
    return dataPath + QStringLiteral("/bin/tml");
}

QList<Dongle> readDongles(const QString &path)
{
    QList<Dongle> dongles;
    forEachRow(path, [&](const QDomElement &e, int row) {
        Dongle d;
        d.name = e.attribute(QStringLiteral("name")).toLower();
        d.title = e.attribute(QStringLiteral("title"));
        d.vid = e.attribute(QStringLiteral("vid"));
        d.pid = e.attribute(QStringLiteral("pid"));
        d.driver = e.attribute(QStringLiteral("driver"));
        if (isSafeRow(path, row, d.name, d.driver))
            dongles.append(d);
    });
    return dongles;
}

QList<Device> readDevices(const QString &path)
{
    QList<Device> devices;
    forEachRow(path, [&](const QDomElement &e, int row) {
        // A missing or non-numeric attribute gives 0, not the -1 that some fields of a new Device
        // start with.
        const auto number = [&](const char *name) { return e.attribute(QLatin1String(name)).toInt(); };
        const auto yes = [&](const char *name) { return e.attribute(QLatin1String(name)) == QLatin1String("yes"); };
        Device d;
        d.name = e.attribute(QStringLiteral("name")).toLower();
        d.title = e.attribute(QStringLiteral("title"));
        d.type = number("type");
        d.model = number("model");
        d.vid = e.attribute(QStringLiteral("vid"));
        d.pid = e.attribute(QStringLiteral("pid"));
        d.width = number("width");
        d.height = number("height");
        d.driver = e.attribute(QStringLiteral("driver"));
        d.oldname = e.attribute(QStringLiteral("oldname"));
        d.hasFn = yes("hasFn");
        d.hasBT = yes("hasBT");
        if (isSafeRow(path, row, d.name, d.driver))
            devices.append(d);
    });
    return devices;
}

std::optional<QDateTime> newerArchiveTime(const QByteArray &answer, const QString &stored, const QString &floor)
{
    const QDateTime server = QDateTime::fromString(QString::fromUtf8(answer).trimmed(), TimeFormat);
    if (!server.isValid())
        return std::nullopt;
    const QDateTime lowest = QDateTime::fromString(floor, TimeFormat);
    QDateTime last = QDateTime::fromString(stored, TimeFormat);
    // An unreadable floor leaves a readable stored time as it is. With stored on day 1, floor on
    // day 5 and server on day 3, last becomes day 5 and the result is none.
    if (!last.isValid() || (lowest.isValid() && last < lowest))
        last = lowest;
    // With neither time readable, last is invalid and the server's time is returned; an equal time
    // is not newer.
    if (last.isValid() && !(last < server))
        return std::nullopt;
    return server;
}

} // namespace Catalogue
