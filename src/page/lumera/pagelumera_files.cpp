// The lighting editor's files as the page uses them: its settings file read
// at start and after a download, and one light mode imported from or
// exported to a file the user picks.

#include "page/lumera/pagelumera.h"

#include "widget/popup/filedialog.h"

#include <QDebug>

void PageLumera::upgradeDeviceName(QString &name)
{
    // Names of older versions; the first three exclude one another.
    if (name.contains(QLatin1String("vorlen"))) {
        if (name.contains(QLatin1String("vorlen-140")))
            name.replace(QLatin1String("vorlen-140"), QLatin1String("vorlen-q140"));
        else if (name.contains(QLatin1String("vorlen-150")))
            name.replace(QLatin1String("vorlen-150"), QLatin1String("vorlen-q150"));
        else
            name.replace(QLatin1String("vorlen"), QLatin1String("kestro"));
    }
    if (name.contains(QLatin1String("sastel-170")))
        name.replace(QLatin1String("sastel-170"), QLatin1String("kestro-q170"));
    if (name.contains(QLatin1String("oxu-190")))
        name.replace(QLatin1String("oxu-190"), QLatin1String("kestro-w190"));
}

void PageLumera::readLumeraFile()
{
    lumera = SettingsXml::readLumera(lumeraPath, &PageLumera::upgradeDeviceName);
    noteList.append(lumera);
}

void PageLumera::importLightModeFile()
{
    const QString path =
        FileDialog::openFileName(this, tr("Open File"), QStringLiteral("."), QStringLiteral("*.tlp"));
    if (path.isEmpty())
        return;
    bool found = false;
    const LumeraMode mode = SettingsXml::importLightMode(path, &found);
    // A broken file must not turn up as an empty mode named like a good one.
    if (!found) {
        qWarning().noquote() << "no light mode in" << path;
        return;
    }
    appendLightMode(mode);
}

void PageLumera::exportLightModeFile()
{
    const QString path = FileDialog::saveFileName(this, tr("Save File"), QString(), QStringLiteral("*.tlp"));
    if (path.isEmpty())
        return;
    if (!SettingsXml::exportLightMode(currentMode, path))
        showWriteFailure();
}
