#pragma once
// The flash request variable "NoxELUtility" in readable form: the 9-byte
// FlashRequest header field by field and the staging path.
#include <cstdint>
#include <string>
#include <vector>

namespace request {

// Lines of text, each ended with a line feed; a datum too short for its
// header or with an odd path length says so instead of guessing.
std::string DescribeFlashRequest(const std::vector<uint8_t>& data);

// The names of the option bits set in Flags, e.g. "FlagX FlagALL".
std::string FlagNames(uint16_t flags);

} // namespace request
