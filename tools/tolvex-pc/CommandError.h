#pragma once
// A refusal of tolvex-pc itself (bad option, unreadable file): reported as
// one line on standard error, exit status 2.
#include <stdexcept>
#include <string>

namespace tolvexpc {

// A value given by the user as a message shows it: control characters
// escaped (\n, \t, \xNN; a NUL as \0), and cut after its first 60
// characters (UTF-8 characters counted, not bytes), then "...".
std::string ShownValue(const std::string& text);

class CommandError : public std::runtime_error {
public:
    explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace tolvexpc
