#pragma once
// Texts from outside as a message line shows them: control characters
// escaped (\n, \t, \0, \xNN), so that a message stays one line.
#include <string>

namespace host {

// The whole text, escaped.
std::string EscapedText(const std::string& text);

// A value given by the user: escaped, and cut after its first 60 characters
// (UTF-8 characters counted, not bytes), then "...".
std::string ShownText(const std::string& text);

} // namespace host
