#pragma once
// System control port B (61h): bits 0-3 hold what was written; bit 4, the
// refresh toggle, changes every 15 us of machine time.
#include <cstdint>

#include "sim/PortBus.h"
#include "sim/Timebase.h"

namespace sim {

class RefreshPort : public PortDevice {
public:
    static constexpr uint16_t kPort = 0x61;
    static constexpr uint64_t kToggleMicroseconds = 15;

    explicit RefreshPort(const Timebase& time) : time_(time) {}

    bool In(uint16_t, unsigned bytes, uint32_t& value) override {
        if (bytes != 1) return false;
        uint32_t refresh = (time_.Microseconds() / kToggleMicroseconds) & 1u;
        value = (control_ & 0x0Fu) | (refresh << 4);
        return true;
    }
    bool Out(uint16_t, unsigned bytes, uint32_t value) override {
        if (bytes != 1) return false;
        control_ = static_cast<uint8_t>(value & 0x0Fu);
        return true;
    }

private:
    const Timebase& time_;
    uint8_t control_ = 0;
};

} // namespace sim
