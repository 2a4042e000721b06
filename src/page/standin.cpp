#include "page/standin.h"

namespace StandIn {

bool record = false;

} // namespace StandIn
