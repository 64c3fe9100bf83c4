#pragma once
// Test images: deterministic filler bytes and "$CN1368$" blocks.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/FirmwareInfoBlock.h"

// Builds reproducible pseudo-random images, builds "$CN1368$" blocks with a valid checksum, and
// copies bytes or text into an image. Place does not grow the image, so at plus the length must
// stay inside it.
inline std::vector<uint8_t> Filler(size_t count, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = seed;
    for (uint8_t& b : bytes) {
        // A linear congruential step; bits 16 to 23 of the state become the byte, so a given seed
        // always gives the same image.
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
        if (b == '$') b = 0x25; // keep stray candidates out of the filler
    }
    return bytes;
}

inline std::vector<uint8_t> InfoBlock(const std::string& model, uint8_t major, uint8_t minor, uint8_t minMajor = 0,
                                      uint8_t minMinor = 0) {
    FirmwareInfoBlock block;
    std::memcpy(block.Signature, "$CN1368$", 8);
    block.Version = 2;
    block.Size = 64;
    // Names longer than 32 bytes are cut to 32.
    std::memcpy(block.ModelName, model.data(), model.size() < 32 ? model.size() : 32);
    block.PhaseCode = 'P';
    block.MajorVersion = major;
    block.MinorVersion = minor;
    block.Revison = '0';
    block.MinMajor = minMajor;
    block.MinMinor = minMinor;
    std::vector<uint8_t> bytes(64);
    block.ToBytes(bytes.data());
    uint8_t sum = 0;
    for (int i = 0; i < 63; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    // Makes all 64 bytes sum to zero modulo 256; for example, a sum of 0x30 over the first 63
    // bytes gives 0xD0 here.
    bytes[63] = static_cast<uint8_t>(0x100 - sum);
    return bytes;
}

inline void Place(std::vector<uint8_t>& image, size_t at, const std::vector<uint8_t>& bytes) {
    std::memcpy(image.data() + at, bytes.data(), bytes.size());
}

inline void Place(std::vector<uint8_t>& image, size_t at, const char* text) {
    std::memcpy(image.data() + at, text, std::strlen(text));
}
