#pragma once
// The PC's checked physical memory as the firmware's handler reaches it.
#include <cstdint>

#include "sim/PhysicalMemory.h"
#include "sim/firmware/FirmwareMemory.h"

namespace sim {

class PhysicalMemoryView : public FirmwareMemory {
public:
    explicit PhysicalMemoryView(PhysicalMemory& memory) : memory_(memory) {}
    bool Read(uint32_t address, uint8_t* bytes, uint32_t count) override {
        return memory_.ReadBytes(address, bytes, count);
    }
    bool Write(uint32_t address, const uint8_t* bytes, uint32_t count) override {
        return memory_.WriteBytes(address, bytes, count);
    }

private:
    PhysicalMemory& memory_;
};

} // namespace sim
