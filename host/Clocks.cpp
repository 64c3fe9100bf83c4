#include "host/Clocks.h"

#include <ctime>

namespace host {

int32_t HostClock::Now() { return static_cast<int32_t>(std::time(nullptr)); }

bool HostClock::LocalTime(int32_t seconds, platform::CalendarTime& out) {
    std::time_t t = seconds;
    std::tm parts{};
    tzset(); // localtime_r alone may keep a time zone read earlier
    if (localtime_r(&t, &parts) == nullptr) return false;
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    return true;
}

} // namespace host
