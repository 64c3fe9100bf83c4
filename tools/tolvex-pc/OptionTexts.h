#pragma once
// Option values given as texts: versions MAJOR.MINOR and dates YYYY-MM-DD.
#include <cstdint>
#include <string>

namespace tolvexpc {

struct VersionNumber {
    uint8_t major = 0;
    uint8_t minor = 0;
};

struct CalendarDate {
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
};

// Both throw programs::CommandError naming the option on a malformed text.
VersionNumber ParseVersion(const std::string& text, const char* option);
CalendarDate ParseDate(const std::string& text, const char* option);
// One ASCII character.
char ParseCharacter(const std::string& text, const char* option);

} // namespace tolvexpc
