#pragma once
// Limits a board text must keep before the TOML parser sees it: the
// parser descends once per part of a dotted key or table header and per
// nested array or inline table, so a text of tens of thousands of parts
// would overflow the stack.
#include <optional>
#include <string>
#include <string_view>

namespace sim {

constexpr int kMaxKeyParts = 32; // parts of one dotted key or table header
constexpr int kMaxNesting = 32;  // arrays and inline tables (and the header's brackets) inside each other
constexpr int kMaxKeys = 65536;  // key/value pairs in the whole text

// One line ("ORIGIN:LINE: ... (at most N)") naming the limit the text
// passes first; nothing when it keeps them all. Strings and comments are
// not counted.
std::optional<std::string> CheckTomlLimits(std::string_view text, const std::string& origin);

} // namespace sim
