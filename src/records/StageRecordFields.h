#pragma once
// The packed fields of the stage-check log records, read and written byte by
// byte (multi-byte values little-endian, nibble bit 0 = bit 0 of the byte).
//
//   header  (1):  b0 hi ChildCount (passings), lo Cursor
//   passing (3):  b0 hi State, lo Number; b1 hi ChildCount (stages), lo Cursor;
//                 b2 Expected
//   stage  (10):  b0 hi State, lo Number; b1 hi ChildCount (patches), lo Cursor;
//                 +2 EnterTime i32; +6 ExitTime i32
//   patch  (10):  b0 hi Cursor (events), lo Number; b1 ChildCount (events);
//                 +2 EnterTime i32; +6 ExitTime i32
//   event   (6):  +0 Code u16; +2 EventTime i32
#include <cstdint>

namespace stagefields {

inline uint8_t High(uint8_t byte) { return static_cast<uint8_t>(byte >> 4); }
inline uint8_t Low(uint8_t byte) { return static_cast<uint8_t>(byte & 0x0F); }
inline void SetHigh(uint8_t& byte, unsigned value) {
    byte = static_cast<uint8_t>((byte & 0x0F) | ((value & 0x0F) << 4));
}
inline void SetLow(uint8_t& byte, unsigned value) { byte = static_cast<uint8_t>((byte & 0xF0) | (value & 0x0F)); }

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void WriteU16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}
inline int32_t ReadI32(const uint8_t* p) {
    uint32_t value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(value);
}
inline void WriteI32(uint8_t* p, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Offsets of the time fields in stage and patch records and of the event
// fields.
constexpr int EnterTimeAt = 2;
constexpr int ExitTimeAt = 6;
constexpr int CodeAt = 0;
constexpr int EventTimeAt = 2;

} // namespace stagefields
