// The DOS clock's date arithmetic against the host's gmtime and timegm.
#include <gtest/gtest.h>

#include <ctime>

#include "dos/Calendar.h"

namespace {

// Every seventh day count from 0 up to 47999 (about 131 years, into 2101) is turned into UTC
// seconds for gmtime_r; CivilFromDays must give the same year, month and day, and DaysFromCivil
// must map that date back to the same count.
TEST(DosCalendar, DaysAgreeWithTheHostCalendarFrom1970To2100) {
    for (int32_t days = 0; days < 48000; days += 7) {
        // The cast comes before the multiply so the product is formed in time_t; in 32-bit
        // arithmetic 47999 * 86400 = 4147113600 would overflow.
        const std::time_t seconds = static_cast<std::time_t>(days) * 86400;
        std::tm host{};
        ASSERT_NE(gmtime_r(&seconds, &host), nullptr);
        platform::CalendarTime ours;
        dos::CivilFromDays(days, ours);
        // tm_year counts from 1900 and tm_mon from 0, hence the offsets against our 1-based month
        // and full year.
        ASSERT_EQ(ours.year, host.tm_year + 1900) << days;
        ASSERT_EQ(ours.month, host.tm_mon + 1) << days;
        ASSERT_EQ(ours.day, host.tm_mday) << days;
        ASSERT_EQ(dos::DaysFromCivil(ours.year, ours.month, ours.day), days);
    }
}

// Each date is at midnight UTC, so timegm divided by 86400 is an exact day count; 2000 is a leap
// century and 2100 is not, so 2100-03-01 directly follows 2100-02-28.
TEST(DosCalendar, LeapDaysAndCenturies) {
    struct Case {
        int year, month, day;
    } cases[] = {{1980, 1, 1}, {2000, 2, 29}, {2000, 3, 1}, {2024, 2, 29}, {2099, 12, 31}, {2100, 3, 1}};
    for (const Case& c : cases) {
        std::tm tm{};
        tm.tm_year = c.year - 1900;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        EXPECT_EQ(dos::DaysFromCivil(c.year, c.month, c.day), timegm(&tm) / 86400) << c.year << "-" << c.month;
    }
}

} // namespace
