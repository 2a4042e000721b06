#pragma once
// What the start-up tests of the lighting editor share: the saved data folder
// taken and put back whole, light zones for the simulated devices' layouts,
// the editor's colour frames as a device received them and the rows of a
// page's list. Header only: it needs the simulated devices, which only the
// test programs link.

#include "simhid.h"
#include "simlayouts.h"
#include "cataloguetest.h"

#include "core/device.h"
#include "manager/devicelayout.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMap>
#include <QStringList>

namespace QuorTest {

// The simulated device's layout with light zones of its own (numbered from
// `first`, as the frames address them), so that the editor's frames light it.
inline bool withLightZones(const QString &name, int type, int model, int first)
{
    Device device;
    device.name = name;
    device.type = type;
    device.model = model;
    QString xml = simLayoutXml(device);
    QString lights;
    for (int i = 0; i < 6; ++i) {
        lights += QStringLiteral("<light index='%1' x1='%2' y1='100' width1='40' height1='40'/>")
                      .arg(first + i)
                      .arg(20 + 50 * i);
    }
    xml.replace(QStringLiteral("</layout>"), lights + QStringLiteral("</layout>"));
    return writeBase64File(DeviceLayout::filePath(device), xml);
}

inline bool isFrame(const QByteArray &bytes)
{
    return bytes.size() > 2 && bytes.at(1) == 0x03 && bytes.at(2) == 0x18;
}

// A colour frame report that lights anything (its colours follow the header).
inline bool isLitFrame(const QByteArray &bytes)
{
    if (!isFrame(bytes))
        return false;
    for (int i = 5; i < bytes.size(); ++i) {
        if (bytes.at(i) != 0)
            return true;
    }
    return false;
}

inline int litFrames(const SimHid::DevicePtr &device)
{
    int n = 0;
    for (const SimHid::Record &r : device->transcript())
        n += isLitFrame(r.bytes);
    return n;
}

// Every file of a folder, by its path below it.
inline QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

inline bool restoreFiles(const QString &folder, const QMap<QString, QByteArray> &files)
{
    QDir(folder).removeRecursively();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = folder + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

// The texts of each row of a list whose rows are widgets, "a|b" per row.
inline QStringList rowTexts(const QListView *view)
{
    QStringList texts;
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    for (int r = 0; model && r < model->rowCount(); ++r) {
        QStringList labels;
        if (const QWidget *row = view->indexWidget(model->index(r, 0))) {
            for (const QLabel *label : row->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    labels << label->text();
            }
        }
        texts << labels.join(QLatin1Char('|'));
    }
    return texts;
}

} // namespace QuorTest
