#pragma once
// Reader of the default gradient files compiled into the program. Such a file
// has one section element under its root per table ("list" for the free-RGB
// devices, "keyboard" and "mouse"); each child of a section is a lighting mode
// with an "index" attribute and the elements "ribbon1" to "ribbon3", each of
// which holds one element per colour stop with the attributes "rgb" (RRGGBB)
// and "point" (0 to 1).

#include <QString>

#include "core/global.h"

class QDomElement;

// Replaces `table` with the modes of `section`. Mode numbers that are missing
// or not numbers read as 0, a later mode with the same number replaces an
// earlier one, a missing ribbon element gives an empty list and the stops keep
// their file order.
void readRibbonSection(const QDomElement &section, RibbonTable &table);

// Reads section `sectionTag` of the gradient file `fileName` into `table`.
// Without that section (or a readable file) `table` keeps what it held and the
// result is false. A compiled-in file (":/...") is parsed once per run; the
// tables read from it share their data until a caller changes its copy.
bool readDefaultRibbons(const QString &fileName, const QString &sectionTag, RibbonTable &table);
