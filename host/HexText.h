#pragma once
// Numbers as hex texts in the two forms the backends and programs write:
// "0001F000h" in messages, "0x1F000" in board files and captures; bytes as
// the lower-case digits JSON reports carry.
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Upper-case digits, zero-padded to at least `digits`, with the trailing "h".
std::string Hex(uint64_t value, int digits = 1);

// Upper-case digits after "0x", no padding.
std::string HexLiteral(uint64_t value);

// Two lower-case digits a byte, in order, nothing between them.
std::string HexBytes(const uint8_t* bytes, size_t count);

} // namespace host
