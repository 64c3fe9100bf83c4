#pragma once
// The 64-byte "$CN1368$" firmware information block the ROM publishes.
#include <array>
#include <cstdint>

#include "sim/firmware/FirmwareConfig.h"

namespace sim {

constexpr uint32_t kInfoBlockSize = 64;

// The block as the ROM holds it: layout version 2, size 64, texts NUL-padded,
// CheckSum making the 8-bit sum zero (or off by one when the board asks);
// or the config's own 64 bytes when it carries them.
std::array<uint8_t, kInfoBlockSize> BuildInfoBlock(const InfoBlockConfig& config);

} // namespace sim
