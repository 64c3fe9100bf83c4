#pragma once
// A packaged tool file: the program file, a 25-byte leading area ("$OFFSET$"
// and 17 zero bytes), the flash image and a 32-byte PackageTrailer. The
// program's own Place_Offset record (its first "$OFFSET$") gets the image's
// file offset, which the tool itself never writes.
#include <cstdint>
#include <vector>

namespace tolvexpc {

constexpr uint32_t LeadingAreaSize = 25;
constexpr uint32_t PlaceOffsetSize = 24;
constexpr uint32_t PackageTrailerSize = 32;

// Offset of the first complete Place_Offset record, or -1.
long FindPlaceOffsetRecord(const std::vector<uint8_t>& bytes);

// The 32-byte PackageTrailer pointing at imageOffset, TrailerSum included.
std::vector<uint8_t> MakePackageTrailer(uint32_t imageOffset);

// Throws CommandError when the program holds no record or the package would
// not fit 32-bit offsets.
std::vector<uint8_t> PackTool(const std::vector<uint8_t>& program, const std::vector<uint8_t>& image);

} // namespace tolvexpc
