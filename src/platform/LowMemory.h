#pragma once
// Buffers the firmware can reach by physical address. On DOS any
// conventional-memory block is one (address = segment x 16 + offset): the
// program writes through Data and hands Address to the firmware.
#include <cstdint>

namespace platform {

struct LowBuffer {
    uint8_t* data = nullptr;
    uint32_t address = 0;
    uint32_t size = 0;
};

class LowMemory {
public:
    virtual ~LowMemory() = default;
    // False when no block of that size is free; out is untouched then.
    virtual bool Allocate(uint32_t size, LowBuffer& out) = 0;
    virtual void Free(const LowBuffer& buffer) = 0;
};

} // namespace platform
