#include "dos/DosClock.h"

#include "dos/Calendar.h"
#include "dos/Interrupts.h"

namespace dos {

namespace {

constexpr int32_t kDay = 86400;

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
    const int32_t days =
        DaysFromCivil(static_cast<int32_t>(after.ecx & 0xFFFF), static_cast<int32_t>((after.edx >> 8) & 0xFF),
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
