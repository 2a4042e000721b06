#pragma once
// Version texts of four dot-separated decimal numbers ("1.0.6.22"), as the
// program, its releases and driver files carry them.

#include <QString>

namespace Version {

// True when `candidate` is a later version than `current`: the parts are
// compared as numbers, in order, and the first that differs decides. A text
// that is not such a version (another number of parts, a part that is empty
// or not all digits) is never newer, nor is anything newer than it.
bool isNewer(const QString &candidate, const QString &current);

} // namespace Version
