// The support library needs at least one translation unit.
#include "quortest.h"
