#pragma once
// The simulated firmware's GUIDs are the host's (host/Guid.h).
#include "host/Guid.h"

namespace sim {
using host::Guid;
using host::GuidText;
using host::ParseGuid;
} // namespace sim
