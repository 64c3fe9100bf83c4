#pragma once
// The simulated firmware's UCS-2 names use the host's conversions (host/Ucs2Text.h).
#include "host/Ucs2Text.h"

namespace sim {
using host::Ucs2FromBytes;
using host::Ucs2FromUtf8;
using host::Utf8FromUcs2;
} // namespace sim
