#pragma once
// Conventional-memory blocks for buffers the firmware reaches by physical
// address: first fit over 10000h-9FFFFh (or the end of RAM), on paragraph
// boundaries. A buffer's data points straight into simulated RAM.
#include <cstdint>
#include <map>

#include "platform/LowMemory.h"
#include "sim/PhysicalMemory.h"

namespace sim {

class SimLowMemory : public platform::LowMemory {
public:
    static constexpr uint32_t kFirst = 0x10000;
    static constexpr uint32_t kEnd = 0xA0000;

    explicit SimLowMemory(PhysicalMemory& memory) : memory_(memory) {}

    bool Allocate(uint32_t size, platform::LowBuffer& out) override;
    void Free(const platform::LowBuffer& buffer) override;

    size_t Allocated() const { return blocks_.size(); }

private:
    PhysicalMemory& memory_;
    std::map<uint32_t, uint32_t> blocks_; // address -> paragraph-rounded size
};

} // namespace sim
