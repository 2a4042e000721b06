/*
 * Defines the logging category object that the header declares for other sources.
 */
#include "core/barelog.h"

Q_LOGGING_CATEGORY(bareLog, BareLogCategory)
