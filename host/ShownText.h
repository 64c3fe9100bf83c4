#pragma once
// A value given by the user as a message shows it: control characters
// escaped (\n, \t, \0, \xNN), and cut after its first 60 characters (UTF-8
// characters counted, not bytes), then "...".
#include <string>

namespace host {

std::string ShownText(const std::string& text);

} // namespace host
