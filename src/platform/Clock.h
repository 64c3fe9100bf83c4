#pragma once
// The system clock: seconds since 1970-01-01 00:00:00 and local time.
#include <cstdint>

namespace platform {

struct CalendarTime {
    int year = 0;  // e.g. 2026
    int month = 0; // 1-12
    int day = 0;   // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual int32_t Now() = 0;
    // False when the time cannot be converted.
    virtual bool LocalTime(int32_t seconds, CalendarTime& out) = 0;
};

} // namespace platform
