#include "TestImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ostream>
#include <string>

#include "programs/CommandError.h"
#include "sim/firmware/InfoBlock.h"

namespace tolvexpc {

namespace {

const char* const Signatures[] = {"$CN1368$", "$OFFSET$"};

constexpr size_t PieceSize = 1u << 20; // a multiple of 8: pieces keep the 8-byte words whole
constexpr size_t SignatureSize = 8;

// splitmix64, one 8-byte word per step: the same bytes for the same size on
// every host. Fills bytes with the image's bytes from `offset` on (a
// multiple of 8).
void FillPseudoRandom(uint8_t* bytes, size_t count, uint64_t offset) {
    uint64_t state = 0x546F6C766578ull + (offset / 8) * 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < count; i += 8) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        for (size_t k = 0; k < 8 && i + k < count; ++k) bytes[i + k] = static_cast<uint8_t>(z >> (8 * k));
    }
}

// Breaks every signature that the random bytes spell by chance, alone or
// together with the block's edges; the block itself stays intact. A zero
// byte is part of neither signature, so breaking one makes no other. Looks
// at the signatures starting at bytes[from, to), bytes[0] lying at `offset`
// in the image.
void BreakStraySignatures(uint8_t* bytes, size_t from, size_t to, uint64_t offset, uint64_t blockAt) {
    uint64_t blockEnd = blockAt + sim::kInfoBlockSize;
    for (const char* signature : Signatures) {
        for (size_t i = from; i < to; ++i) {
            if (offset + i == blockAt || std::memcmp(bytes + i, signature, SignatureSize) != 0) continue;
            for (size_t k = 0; k < SignatureSize; ++k) {
                uint64_t at = offset + i + k;
                if (at < blockAt || at >= blockEnd) {
                    bytes[i + k] = 0;
                    break;
                }
            }
        }
    }
}

void CheckLength(const std::string& text, size_t fieldSize, const char* what) {
    if (text.size() > fieldSize) {
        throw programs::CommandError(std::string(what) + " \"" + programs::ShownValue(text) + "\" is longer than " +
                                     std::to_string(fieldSize) + " bytes");
    }
}

} // namespace

void CheckTestImage(const TestImageOptions& options) {
    if (uint64_t{options.at} + sim::kInfoBlockSize > options.size) {
        throw programs::CommandError("the 64-byte block at offset " + std::to_string(options.at) + " does not fit in " +
                                     std::to_string(options.size) + " bytes");
    }
    CheckLength(options.block.model, 32, "the model");
    CheckLength(options.block.tag, 5, "the tag");
}

void WriteTestImage(const TestImageOptions& options, std::ostream& out) {
    CheckTestImage(options);
    std::array<uint8_t, sim::kInfoBlockSize> block = sim::BuildInfoBlock(options.block);

    // Each piece is made with the last 7 bytes of the one before it, whose
    // signatures could not be looked at yet, and written but for its own
    // last 7 bytes.
    const size_t carry = SignatureSize - 1;
    std::vector<uint8_t> buffer(carry + PieceSize);
    size_t kept = 0;
    uint64_t offset = 0;                                   // of buffer[0]
    for (uint64_t made = 0; made < options.size && out;) { // a failed write ends it
        size_t count = static_cast<size_t>(std::min<uint64_t>(PieceSize, options.size - made));
        FillPseudoRandom(buffer.data() + kept, count, made);
        for (size_t i = 0; i < sim::kInfoBlockSize; ++i) {
            uint64_t at = options.at + i;
            if (at >= made && at < made + count) buffer[kept + static_cast<size_t>(at - made)] = block[i];
        }
        made += count;
        size_t size = kept + count;
        bool last = made == options.size;
        size_t scanned = size >= SignatureSize ? size - SignatureSize + 1 : 0;
        BreakStraySignatures(buffer.data(), 0, scanned, offset, options.at);
        size_t written = last ? size : size - std::min(carry, size);
        out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(written));
        kept = size - written;
        std::memmove(buffer.data(), buffer.data() + written, kept);
        offset += written;
    }
}

} // namespace tolvexpc
