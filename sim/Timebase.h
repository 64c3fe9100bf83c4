#pragma once
// Machine time in microseconds. Every port access lets one microsecond
// pass (about what an access on the legacy bus takes), so the devices that
// change with time (the refresh toggle, the clock's update cycle) move on
// as the program polls them and every bounded wait ends deterministically.
// Tests can step the time forward.
#include <cstdint>

namespace sim {

class Timebase {
public:
    static constexpr uint64_t kPortAccessMicroseconds = 1;

    uint64_t Microseconds() const { return now_; }
    void Advance(uint64_t microseconds) { now_ += microseconds; }
    void Set(uint64_t microseconds) { now_ = microseconds; }

private:
    uint64_t now_ = 0;
};

} // namespace sim
