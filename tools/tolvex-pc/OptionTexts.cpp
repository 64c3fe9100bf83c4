/*
 * Parses option texts into versions, dates and single characters; each failure throws a
 * CommandError quoting the option and its value as ShownValue shortens it.
 */
#include "OptionTexts.h"

#include <regex>

#include "programs/CommandError.h"

namespace tolvexpc {

namespace {
[[noreturn]] void Malformed(const char* option, const std::string& text, const char* expected) {
    throw programs::CommandError(std::string(option) + " \"" + programs::ShownValue(text) + "\" is not " + expected);
}
} // namespace

VersionNumber ParseVersion(const std::string& text, const char* option) {
    std::smatch match;
    // Each part is one to three digits, so "1.5" and "1.05" both give minor 5, and "256.1" passes
    // the pattern only to be refused below.
    if (!std::regex_match(text, match, std::regex(R"((\d{1,3})\.(\d{1,3}))"))) Malformed(option, text, "MAJOR.MINOR");
    int major = std::stoi(match[1]);
    int minor = std::stoi(match[2]);
    if (major > 255 || minor > 255) Malformed(option, text, "MAJOR.MINOR with numbers up to 255");
    return VersionNumber{static_cast<uint8_t>(major), static_cast<uint8_t>(minor)};
}

CalendarDate ParseDate(const std::string& text, const char* option) {
    std::smatch match;
    if (!std::regex_match(text, match, std::regex(R"((\d{4})-(\d{2})-(\d{2}))"))) Malformed(option, text, "YYYY-MM-DD");
    int month = std::stoi(match[2]);
    int day = std::stoi(match[3]);
    // The day is checked only against 1 to 31, and the year not at all beyond its four digits.
    if (month < 1 || month > 12 || day < 1 || day > 31) Malformed(option, text, "a calendar date");
    return CalendarDate{static_cast<uint16_t>(std::stoi(match[1])), static_cast<uint8_t>(month),
                        static_cast<uint8_t>(day)};
}

char ParseCharacter(const std::string& text, const char* option) {
    // Exactly one byte from space to tilde; a multi-byte UTF-8 character fails the size test.
    if (text.size() != 1 || static_cast<unsigned char>(text[0]) > 0x7E || static_cast<unsigned char>(text[0]) < 0x20) {
        Malformed(option, text, "one printable ASCII character");
    }
    return text[0];
}

} // namespace tolvexpc
