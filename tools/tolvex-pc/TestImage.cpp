#include "TestImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "CommandError.h"
#include "sim/firmware/InfoBlock.h"

namespace tolvexpc {

namespace {

const char* const Signatures[] = {"$CN1368$", "$OFFSET$"};

// splitmix64: the same bytes for the same size on every host.
void FillPseudoRandom(std::vector<uint8_t>& bytes) {
    uint64_t state = 0x546F6C766578ull;
    for (size_t i = 0; i < bytes.size(); i += 8) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        for (size_t k = 0; k < 8 && i + k < bytes.size(); ++k) bytes[i + k] = static_cast<uint8_t>(z >> (8 * k));
    }
}

// Breaks every signature that the random bytes spell by chance, alone or
// together with the block's edges; the block itself stays intact. A zero
// byte is part of neither signature, so breaking one makes no other.
void BreakStraySignatures(std::vector<uint8_t>& bytes, size_t blockAt) {
    size_t blockEnd = blockAt + sim::kInfoBlockSize;
    for (const char* signature : Signatures) {
        for (size_t i = 0; i + 8 <= bytes.size(); ++i) {
            if (i == blockAt || std::memcmp(bytes.data() + i, signature, 8) != 0) continue;
            for (size_t k = 0; k < 8; ++k) {
                if (i + k < blockAt || i + k >= blockEnd) {
                    bytes[i + k] = 0;
                    break;
                }
            }
        }
    }
}

// The fields hold bytes: a limit is counted in bytes, and says so.
void CheckLength(const std::string& text, size_t fieldSize, const char* what) {
    if (text.size() > fieldSize) {
        throw CommandError(std::string(what) + " \"" + ShownValue(text) + "\" is longer than " +
                           std::to_string(fieldSize) + " bytes");
    }
}

} // namespace

std::vector<uint8_t> MakeTestImage(const TestImageOptions& options) {
    if (uint64_t{options.at} + sim::kInfoBlockSize > options.size) {
        throw CommandError("the 64-byte block at offset " + std::to_string(options.at) + " does not fit in " +
                           std::to_string(options.size) + " bytes");
    }
    CheckLength(options.block.model, 32, "the model");
    CheckLength(options.block.tag, 5, "the tag");
    std::array<uint8_t, sim::kInfoBlockSize> block = sim::BuildInfoBlock(options.block);
    std::vector<uint8_t> image(options.size);
    FillPseudoRandom(image);
    std::copy(block.begin(), block.end(), image.begin() + options.at);
    BreakStraySignatures(image, options.at);
    return image;
}

} // namespace tolvexpc
