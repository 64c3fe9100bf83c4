#pragma once
// Input status register 1 of a colour display adapter (3DAh): reads 00h
// while the display draws and 09h during vertical retrace (the last 1250 us
// of each 16667 us frame). A board without a colour adapter does not claim
// the port, so it reads FFh.
#include <cstdint>

#include "sim/PortBus.h"
#include "sim/Timebase.h"

namespace sim {

class ColourAdapterStatus : public PortDevice {
public:
    static constexpr uint16_t kPort = 0x3DA;

    explicit ColourAdapterStatus(const Timebase& time) : time_(time) {}

    bool In(uint16_t, unsigned bytes, uint32_t& value) override {
        if (bytes != 1) return false;
        value = time_.Microseconds() % 16667 >= 16667 - 1250 ? 0x09 : 0x00;
        return true;
    }
    bool Out(uint16_t, unsigned, uint32_t) override { return false; }

private:
    const Timebase& time_;
};

} // namespace sim
