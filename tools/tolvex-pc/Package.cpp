#include "Package.h"

#include <algorithm>
#include <cstring>

#include "CommandError.h"
#include "LittleEndian.h"

namespace tolvexpc {

namespace {
const char PlaceOffsetMagic[8] = {'$', 'O', 'F', 'F', 'S', 'E', 'T', '$'};
const char TrailerMagic[8] = {'#', 'N', 'o', 'x', 'E', 'L', '1', '2'};
}

long FindPlaceOffsetRecord(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < PlaceOffsetSize) return -1;
    for (size_t i = 0; i + PlaceOffsetSize <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, PlaceOffsetMagic, sizeof PlaceOffsetMagic) == 0) return static_cast<long>(i);
    }
    return -1;
}

std::vector<uint8_t> MakePackageTrailer(uint32_t imageOffset) {
    std::vector<uint8_t> trailer(PackageTrailerSize, 0);
    std::copy(TrailerMagic, TrailerMagic + 8, trailer.begin());
    trailer[8] = 0x01;                      // TrailerFormat
    trailer[9] = PackageTrailerSize;        // TrailerSize
    PutU32(trailer, 10, imageOffset);
    trailer[31] = Sum8(trailer, 0, 31);     // TrailerSum, not negated
    return trailer;
}

std::vector<uint8_t> PackTool(const std::vector<uint8_t>& program, const std::vector<uint8_t>& image) {
    long record = FindPlaceOffsetRecord(program);
    if (record < 0) {
        throw CommandError("the program holds no Place_Offset record (\"$OFFSET$\"), so it cannot carry a package");
    }
    uint64_t total = uint64_t{program.size()} + LeadingAreaSize + image.size() + PackageTrailerSize;
    if (total > UINT32_MAX) throw CommandError("the package would exceed 4 GiB");
    uint32_t imageOffset = static_cast<uint32_t>(program.size() + LeadingAreaSize);

    std::vector<uint8_t> package;
    package.reserve(static_cast<size_t>(total));
    package.insert(package.end(), program.begin(), program.end());
    PutU32(package, static_cast<size_t>(record) + 8, imageOffset);
    package.insert(package.end(), PlaceOffsetMagic, PlaceOffsetMagic + 8);
    package.insert(package.end(), LeadingAreaSize - 8, 0);
    package.insert(package.end(), image.begin(), image.end());
    std::vector<uint8_t> trailer = MakePackageTrailer(imageOffset);
    package.insert(package.end(), trailer.begin(), trailer.end());
    return package;
}

} // namespace tolvexpc
