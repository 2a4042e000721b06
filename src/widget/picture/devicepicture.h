#pragma once
// Where a device's downloaded pictures lie under the data folder.

#include <QPixmap>
#include <QString>
#include <QVariant>

#include "core/device.h"

namespace DevicePicture {

// Folder of the device's pictures, "<data>/image/<name>/"; empty when the
// catalogue name could not safely become part of a path.
QString folder(const Device &device);

// "<folder><base><suffix>.png", with base the device's picture name. With
// `edition` and a non-zero edition byte n, "<folder><base>_<n><suffix>.png"
// instead when that file holds a real picture (smaller files are what a
// failed download leaves). Empty when the name is unsafe.
QString path(const Device &device, const QString &suffix, bool edition);

// The device's photograph (edition picture preferred) scaled to twice its
// scaled design size, so that it stays sharp when the page zooms in. Null
// when the file is missing or the name unsafe.
QPixmap photograph(const Device &device);

// The bus's image event carried `value`: true when it names `device` and is
// not the reload already waiting in `pending`, which then holds it, so that a
// burst of downloads gives one reload.
bool reloadWanted(const QVariant &value, const Device &device, QString &pending);

} // namespace DevicePicture
