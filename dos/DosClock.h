#pragma once
// The DOS clock (INT 21h functions 2Ah and 2Ch): DOS keeps local time only,
// so the seconds since 1970 count that local time, and LocalTime turns them
// back unchanged.
#include "platform/Clock.h"

namespace dos {

class DosClock : public platform::Clock {
public:
    int32_t Now() override;
    bool LocalTime(int32_t seconds, platform::CalendarTime& out) override;
};

} // namespace dos
