#include "dos/DosClock.h"

#include "dos/Interrupts.h"

namespace dos {

namespace {

constexpr int32_t kDay = 86400;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int32_t DaysFromCivil(int32_t year, int32_t month, int32_t day) {
    year -= month <= 2 ? 1 : 0;
    const int32_t era = (year >= 0 ? year : year - 399) / 400;
    const int32_t yearOfEra = year - era * 400;
    const int32_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int32_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int32_t days, platform::CalendarTime& out) {
    days += 719468;
    const int32_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int32_t dayOfEra = days - era * 146097;
    const int32_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int32_t monthIndex = (5 * dayOfYear + 2) / 153;
    out.day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    out.month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    out.year = yearOfEra + era * 400 + (out.month <= 2 ? 1 : 0);
}

} // namespace

int32_t DosClock::Now() {
    InterruptRegisters date;
    date.eax = 0x2A00;
    // The date is read again after the time, so that a day that ends in
    // between gives the new day's date with the new day's time.
    InterruptRegisters before = Interrupt(0x21, date);
    InterruptRegisters time;
    time.eax = 0x2C00;
    InterruptRegisters now = Interrupt(0x21, time);
    InterruptRegisters after = Interrupt(0x21, date);
    if ((after.edx & 0xFFFF) != (before.edx & 0xFFFF)) now = Interrupt(0x21, time);
    const int32_t days = DaysFromCivil(static_cast<int32_t>(after.ecx & 0xFFFF), static_cast<int32_t>((after.edx >> 8) & 0xFF),
                                       static_cast<int32_t>(after.edx & 0xFF));
    const int32_t hour = static_cast<int32_t>((now.ecx >> 8) & 0xFF);
    const int32_t minute = static_cast<int32_t>(now.ecx & 0xFF);
    const int32_t second = static_cast<int32_t>((now.edx >> 8) & 0xFF);
    return days * kDay + hour * 3600 + minute * 60 + second;
}

bool DosClock::LocalTime(int32_t seconds, platform::CalendarTime& out) {
    int32_t days = seconds / kDay;
    int32_t rest = seconds % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    CivilFromDays(days, out);
    out.hour = rest / 3600;
    out.minute = rest / 60 % 60;
    out.second = rest % 60;
    return true;
}

} // namespace dos
