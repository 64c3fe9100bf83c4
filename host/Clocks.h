#pragma once
// System clocks: the host's clock, a fixed time and a time that steps on
// with every reading (for tests). Local time is the host's (honours TZ).
#include <cstdint>

#include "platform/Clock.h"

namespace host {

class HostClock : public platform::Clock {
public:
    int32_t Now() override;
    bool LocalTime(int32_t seconds, platform::CalendarTime& out) override;
};

class FixedClock : public HostClock {
public:
    explicit FixedClock(int32_t seconds) : seconds_(seconds) {}
    int32_t Now() override { return seconds_; }
    void Set(int32_t seconds) { seconds_ = seconds; }

private:
    int32_t seconds_;
};

// Gives `start`, then `start` + `step`, and so on, one value per reading.
class SteppedClock : public HostClock {
public:
    SteppedClock(int32_t start, int32_t step) : next_(start), step_(step) {}
    int32_t Now() override {
        int32_t now = next_;
        next_ = static_cast<int32_t>(static_cast<uint32_t>(next_) + static_cast<uint32_t>(step_));
        return now;
    }

private:
    int32_t next_;
    int32_t step_;
};

} // namespace host
