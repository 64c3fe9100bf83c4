#pragma once
// Staging files made byte by byte for the readers of what was staged: a
// Place_Offset record, an image holding "$CN1368$" blocks, a trailer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/FirmwareInfoBlock.h"
#include "host/staged/FlashRequestData.h"
#include "host/staged/PackageBytes.h"

namespace stagingbytes {

using Bytes = std::vector<uint8_t>;

// A valid block (sum 0) for a model and version with a minimum.
inline Bytes Block(const std::string& model, uint8_t major, uint8_t minor, uint8_t minMajor = 1, uint8_t minMinor = 0) {
    FirmwareInfoBlock block;
    std::memcpy(block.Signature, "$CN1368$", 8);
    block.Version = 2;
    block.Size = 64;
    std::memcpy(block.ModelName, model.data(), std::min(model.size(), sizeof block.ModelName));
    block.PhaseCode = 'P';
    block.MajorVersion = major;
    block.MinorVersion = minor;
    block.Revison = '0';
    block.Year = 2026;
    block.Month = 10;
    block.Day = 1;
    block.MinMajor = minMajor;
    block.MinMinor = minMinor;
    Bytes bytes(64);
    block.ToBytes(bytes.data());
    uint8_t sum = 0;
    for (size_t i = 0; i < 63; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    bytes[63] = static_cast<uint8_t>(0x100 - sum);
    return bytes;
}

// An image of `size` bytes (filler 5Ah) with `block` at `at`.
inline Bytes Image(const Bytes& block, size_t size = 4096, size_t at = 1024) {
    Bytes image(size, 0x5A);
    std::copy(block.begin(), block.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    return image;
}

// A named-image staging file: record (ImageOffset 24), image, trailer.
inline Bytes StagingFile(const Bytes& image) {
    const Bytes record{'$', 'O', 'F', 'F', 'S', 'E', 'T', '$', 24,  0, 0, 0,
                       'T', 'o', 'l', 'v', 'e', 'x', 'P', 'k', 'g', 0, 0, 0};
    const Bytes trailer = staged::MakePackageTrailer(24);
    Bytes file;
    for (const Bytes* part : {&record, &image, &trailer}) file.insert(file.end(), part->begin(), part->end());
    return file;
}

// The request's data for a path, flags and ImageOffset.
inline Bytes RequestData(const std::string& path, uint16_t flags = 0, uint32_t imageOffset = 24) {
    Bytes data{2,
               static_cast<uint8_t>(flags),
               static_cast<uint8_t>(flags >> 8),
               static_cast<uint8_t>(9 + 2 * path.size()),
               static_cast<uint8_t>(imageOffset),
               static_cast<uint8_t>(imageOffset >> 8),
               static_cast<uint8_t>(imageOffset >> 16),
               static_cast<uint8_t>(imageOffset >> 24),
               0};
    for (char c : path) {
        data.push_back(static_cast<uint8_t>(c));
        data.push_back(0);
    }
    return data;
}

} // namespace stagingbytes
