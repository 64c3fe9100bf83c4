#pragma once
// Buffers the firmware reaches by physical address: the program's heap is
// conventional memory, so a block's address is the load base plus its
// offset.
#include "platform/LowMemory.h"

namespace dos {

class DosLowMemory : public platform::LowMemory {
public:
    bool Allocate(uint32_t size, platform::LowBuffer& out) override;
    void Free(const platform::LowBuffer& buffer) override;
};

} // namespace dos
