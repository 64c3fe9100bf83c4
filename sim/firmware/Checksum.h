#pragma once
// The 8-bit checksum that ACPI structures and the information block share.
#include <cstddef>
#include <cstdint>

namespace sim {

// The byte that makes the 8-bit sum of the run, with it, zero.
inline uint8_t ChecksumByte(const uint8_t* bytes, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return static_cast<uint8_t>(0x100 - sum);
}

} // namespace sim
