#pragma once
// Dates of the proleptic Gregorian calendar as days since 1970-01-01, and
// back (year, month and day of a CalendarTime).
#include <cstdint>

#include "platform/Clock.h"

namespace dos {

int32_t DaysFromCivil(int32_t year, int32_t month, int32_t day);
void CivilFromDays(int32_t days, platform::CalendarTime& out);

} // namespace dos
