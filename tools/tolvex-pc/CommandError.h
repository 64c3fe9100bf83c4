#pragma once
// A refusal of tolvex-pc itself (bad option, unreadable file): reported as
// one line on standard error, exit status 2.
#include <stdexcept>
#include <string>

namespace tolvexpc {

class CommandError : public std::runtime_error {
public:
    explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace tolvexpc
