#include <cstring>

#include "host/staged/PackageBytes.h"

// Kept apart from the other readers: the tool's program links those, and
// its first "$OFFSET$" must be its own Place_Offset record, not this
// search's constant.
namespace staged {

namespace {

const char PlaceOffsetMagic[8] = {'$', 'O', 'F', 'F', 'S', 'E', 'T', '$'};

} // namespace

std::optional<FoundRecord> FindPlaceOffsetRecord(const std::string& path) {
    std::optional<FoundRecord> found;
    uint64_t searchedTo = 0; // offsets below this were tried already
    ReadInPieces(path, PlaceOffsetSize - 1, [&](const uint8_t* bytes, size_t size, uint64_t offset, bool) {
        for (size_t i = static_cast<size_t>(searchedTo - offset); i + PlaceOffsetSize <= size; ++i) {
            if (std::memcmp(bytes + i, PlaceOffsetMagic, sizeof PlaceOffsetMagic) == 0) {
                found = FoundRecord{offset + i, std::vector<uint8_t>(bytes + i, bytes + i + PlaceOffsetSize)};
                return false;
            }
        }
        searchedTo = offset + (size >= PlaceOffsetSize ? size - PlaceOffsetSize + 1 : 0);
        return true;
    });
    return found;
}

} // namespace staged
