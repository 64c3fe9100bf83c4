#pragma once
// The flash request variable's data as JSON, field by field, for a program
// reading probe --json.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvexlinux {

// {"format", "flags", "flag_names", "request_size", "image_offset", "path",
//  "size", "hex"}; data that does not decode gives {"undecodable": why,
//  "size", "hex"} instead of the fields.
nlohmann::ordered_json FlashRequestJson(const std::vector<uint8_t>& data);

} // namespace tolvexlinux
