#pragma once
// Layout files and pictures for simulated devices, so that the pages show keys,
// buttons, pictures and effect lists where the catalogue would ship them.
// Everything is made up here: a keyboard grid in the usual rows (full size or
// tenkeyless, by the catalogue's picture width), six mouse buttons with their
// label lines, and plain drawings (dark body, outlines).

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include "core/device.h"

namespace QuorTest {

// The elements a layout file of the device would hold (keys, buttons, light
// zones; no mode lists), in device picture coordinates. None for a kind
// without a layout.
QList<KeyBtn> simLayoutKeys(const Device &device);

// The layout file's XML text (before Base64) for the device: its elements and
// the lighting modes its kind lists. Empty for a kind without a layout.
QString simLayoutXml(const Device &device);

// The device drawn fitted into `size` on a transparent ground; `dim` for the
// look of a device that is not connected; `lightThrough` for the lighting
// editor's picture, whose key faces show the light beneath them.
QImage simDevicePicture(const Device &device, QSize size, bool dim = false, bool lightThrough = false);

// For every keyboard, mouse and headset of the data folder's catalogue whose
// layout file is missing: the layout file and the pictures the pages and the
// home rows load (files already there are kept). False when a file could not
// be written.
bool installSimLayouts();

} // namespace QuorTest
