#pragma once
// Firmware image files of the data folder and the checks an image passes
// before it is offered to the user.

#include <QByteArray>
#include <QString>

namespace FirmwareImage {

// The image's own version is stored in two bytes, minor then major: from
// byte 282 in images of firmware kind 5, from byte 198 in the others.
int versionOffset(int firmwareKind);

// "<data folder>/bin/<name>_<kind>.bin"; empty when the name could not
// safely become part of a path.
QString filePath(const QString &name, int firmwareKind);

// True when the first `length` bytes of `image` may be offered: not empty,
// all present, long enough to hold the version bytes, and no more sectors
// than the bootloader can number (beyond them the tail would overwrite the
// first sectors).
bool isUsable(const QByteArray &image, int length, int firmwareKind);

} // namespace FirmwareImage
