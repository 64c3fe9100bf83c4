/*
 * A first-fit allocator over blocks_, which is kept sorted by address.
 */
#include "sim/SimLowMemory.h"

namespace sim {

bool SimLowMemory::Allocate(uint32_t size, platform::LowBuffer& out) {
    uint32_t end = memory_.RamBytes() < kEnd ? memory_.RamBytes() : kEnd;
    if (size == 0 || size > end) return false;
    uint32_t rounded = (size + 15u) & ~15u;
    uint32_t at = kFirst;
    // Stops at the first gap before a block that is large enough, and otherwise moves past each
    // block's end. With blocks at 10000h (20h bytes) and 10040h, a 10h request lands at 10020h.
    for (const auto& [address, length] : blocks_) {
        if (address >= at && address - at >= rounded) break;
        if (address + length > at) at = address + length;
    }
    if (at > end || end - at < rounded) return false;
    uint8_t* data = memory_.RamPointer(at, rounded);
    if (data == nullptr) return false;
    blocks_[at] = rounded;
    out.data = data;
    out.address = at;
    // The recorded size is the one requested, not the rounded one.
    out.size = size;
    return true;
}

// Freeing an address that was never allocated does nothing.
void SimLowMemory::Free(const platform::LowBuffer& buffer) { blocks_.erase(buffer.address); }

} // namespace sim
