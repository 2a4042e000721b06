#pragma once
// Messages of this category are written to the log as they stand, without the
// time and source prefix the other lines carry.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(bareLog)

// The category's name, as the log writer recognises it.
constexpr const char *BareLogCategory = "quor.bare";
