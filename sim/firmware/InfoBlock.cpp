/*
 * Produces the 64-byte information block for a config, either the config's own raw bytes or one
 * laid out field by field.
 */
#include "sim/firmware/InfoBlock.h"

#include <algorithm>
#include <cstring>

#include "base/LittleEndian.h"
#include "sim/firmware/Checksum.h"

namespace sim {

std::array<uint8_t, kInfoBlockSize> BuildInfoBlock(const InfoBlockConfig& config) {
    std::array<uint8_t, kInfoBlockSize> block{};
    // Raw bytes of any other length are ignored and the block is built from the fields instead.
    if (config.bytes.size() == kInfoBlockSize) {
        std::copy(config.bytes.begin(), config.bytes.end(), block.begin());
        return block;
    }
    std::memcpy(block.data(), "$CN1368$", 8);
    block[8] = 2;
    block[9] = kInfoBlockSize;
    // The model takes bytes 10 to 41, cut at 32 characters. Unused bytes stay zero from the
    // value-initialised array.
    std::copy_n(config.model.begin(), std::min<size_t>(config.model.size(), 32), block.begin() + 10);
    block[42] = static_cast<uint8_t>(config.phase);
    block[43] = config.major;
    block[44] = config.minor;
    block[45] = static_cast<uint8_t>(config.revision);
    le::Put16(&block[46], config.year);
    block[48] = config.month;
    block[49] = config.day;
    std::copy_n(config.tag.begin(), std::min<size_t>(config.tag.size(), 5), block.begin() + 50);
    block[55] = config.minMajor;
    block[56] = config.minMinor;
    // The checksum covers the first 63 bytes. With badChecksum it is one higher, so 255 wraps to
    // 0.
    uint8_t checksum = ChecksumByte(block.data(), kInfoBlockSize - 1);
    block[63] = config.badChecksum ? static_cast<uint8_t>(checksum + 1) : checksum;
    return block;
}

} // namespace sim
