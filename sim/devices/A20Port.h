#pragma once
// System control port A (92h): bit 1 opens the A20 gate, a rising bit 0
// (fast reset) restarts the machine.
#include <cstdint>

#include "host/RunEnd.h"
#include "sim/PhysicalMemory.h"
#include "sim/PortBus.h"

namespace sim {

class A20Port : public PortDevice {
public:
    static constexpr uint16_t kPort = 0x92;

    explicit A20Port(PhysicalMemory& memory) : memory_(memory) {}

    bool In(uint16_t, unsigned bytes, uint32_t& value) override {
        if (bytes != 1) return false;
        value = static_cast<uint8_t>((value_ & ~2u) | (memory_.A20() ? 2u : 0u));
        return true;
    }
    bool Out(uint16_t, unsigned bytes, uint32_t value) override {
        if (bytes != 1) return false;
        bool reset = (value & 1u) != 0 && (value_ & 1u) == 0;
        value_ = static_cast<uint8_t>(value);
        memory_.SetA20((value & 2u) != 0);
        if (reset) throw host::RunEnd{host::EndKind::Restart, 0, "fast reset through port 92h"};
        return true;
    }

private:
    PhysicalMemory& memory_;
    uint8_t value_ = 0;
};

} // namespace sim
