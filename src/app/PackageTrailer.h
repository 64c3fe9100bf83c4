#pragma once
// The 32-byte trailer behind a flash image: Magic "#NoxEL12", TrailerFormat
// 01h, TrailerSize 20h, ImageOffset (u32 at 10), 17 zero bytes and
// TrailerSum, the plain 8-bit sum of bytes 0 to 30.
#include <cstdint>

struct PackageTrailer {
    static constexpr uint32_t Size = 32;
    static constexpr uint32_t SumOffset = 31;

    uint8_t Bytes[Size] = {};

    uint32_t ImageOffset() const;
    // Sets ImageOffset and recomputes TrailerSum.
    void SetImageOffset(uint32_t offset);
    uint8_t ComputeSum() const;
};

// The trailer template in the tool's data: Magic, 01h, 20h, then zeros.
extern const uint8_t TrailerTemplate[PackageTrailer::Size];

// The template with ImageOffset set and TrailerSum computed.
PackageTrailer MakePackageTrailer(uint32_t imageOffset);
