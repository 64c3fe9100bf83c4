#pragma once
// Little-endian fields of packed records held in byte vectors, read and
// written with a bounds check: a field running past the end throws
// std::out_of_range.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "base/LittleEndian.h"

namespace staged {

// The first of the `count` bytes at `at`, checked to lie inside `bytes`.
inline uint8_t* FieldAt(std::vector<uint8_t>& bytes, size_t at, size_t count) {
    if (at > bytes.size() || count > bytes.size() - at) throw std::out_of_range("field past the end of the record");
    return bytes.data() + at;
}

inline const uint8_t* FieldAt(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
    if (at > bytes.size() || count > bytes.size() - at) throw std::out_of_range("field past the end of the record");
    return bytes.data() + at;
}

inline void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) { le::Put16(FieldAt(bytes, at, 2), value); }

inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { le::Put32(FieldAt(bytes, at, 4), value); }

inline uint16_t GetU16(const std::vector<uint8_t>& bytes, size_t at) { return le::Get16(FieldAt(bytes, at, 2)); }

inline uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) { return le::Get32(FieldAt(bytes, at, 4)); }

// The 8-bit sum of bytes [from, from + count).
inline uint8_t Sum8(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    const uint8_t* run = FieldAt(bytes, from, count);
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + run[i]);
    return sum;
}

} // namespace staged
