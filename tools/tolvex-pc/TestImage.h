#pragma once
// A test flash image: deterministic pseudo-random bytes, like compressed
// firmware, holding exactly one valid "$CN1368$" information block and no
// "$OFFSET$".
#include <cstdint>
#include <ostream>

#include "sim/firmware/FirmwareConfig.h"

namespace tolvexpc {

struct TestImageOptions {
    sim::InfoBlockConfig block; // its address is not used
    uint32_t size = 8u << 20;
    uint32_t at = (8u << 20) - 0x8000; // where the block begins
};

// Throws programs::CommandError when the block does not fit or a text is too long.
void CheckTestImage(const TestImageOptions& options);
// Writes the image to `out`, one piece at a time, after CheckTestImage.
void WriteTestImage(const TestImageOptions& options, std::ostream& out);

} // namespace tolvexpc
