#include "hw/HardwareAccess.h"
#include "hw/PciWalk.h"

namespace {

// A byte of FFh in a class target matches any value of that byte, in every
// combination but all three at once.
constexpr uint32_t ClassMasks[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};

} // namespace

bool HardwareAccess::Matches(uint16_t packed, uint32_t target, bool byClass) {
    if (byClass) {
        const uint32_t classCode = PciRead32(packed, 8) >> 8;
        for (uint32_t mask : ClassMasks)
            if (target == (classCode | mask)) return true;
        return false;
    }
    // FFFFh as vendor or device matches any value of that half.
    const uint32_t ids = PciRead32(packed, 0);
    return target == ids || target == (ids | 0x0000FFFFu) || target == (ids | 0xFFFF0000u);
}

// Every device of every bus whose function 0 answers; all eight functions
// of a multi-function device (absent ones read all ones).
uint16_t HardwareAccess::FindPciDevice(uint32_t target, uint8_t index, bool byClass) {
    PciWalk walk(*this, 255);
    while (walk.Next()) {
        const uint16_t packed = walk.Packed();
        if (!Matches(packed, target, byClass)) continue;
        if (index == 0) return packed;
        --index;
    }
    return NoFunction;
}

uint16_t HardwareAccess::FindPciDeviceById(uint32_t target, uint8_t index) {
    return FindPciDevice(target, index, false);
}

uint16_t HardwareAccess::FindPciDeviceByClass(uint32_t target, uint8_t index) {
    return FindPciDevice(target, index, true);
}
