#pragma once
// A refusal of the host program itself (bad option, unreadable file):
// reported as one line on standard error, exit status 2.
#include <stdexcept>
#include <string>

#include "host/ShownText.h"

namespace programs {

// A value given by the user, as a message shows it (host/ShownText.h).
inline std::string ShownValue(const std::string& text) { return host::ShownText(text); }

class CommandError : public std::runtime_error {
public:
    explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace programs
