#include "hw/HardwareAccess.h"

namespace {
// Bus 0, device 18h, function 0 of the processor family whose
// configuration bit 46 opens the extended-register form of CF8h.
constexpr uint32_t ExtendedConfigProcessorIds = 0x12001022u;
} // namespace

// The FlatMemory part has opened A20 and set up flat addressing.
HardwareAccess::HardwareAccess() {
    FindEcamBase();
    if (PciRead32(0, 0x18, 0, 0) == ExtendedConfigProcessorIds) SetProcessorConfigBit46();
}

HardwareAccess* TheHardware = nullptr;
