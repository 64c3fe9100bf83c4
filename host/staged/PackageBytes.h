#pragma once
// The records that frame a flash image in a package or staging file: the
// 24-byte Place_Offset record, the 32-byte PackageTrailer and the 64-byte
// "$CN1368$" blocks, found by reading a host file in pieces (constant
// memory, whatever the file's size).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace staged {

constexpr uint32_t PlaceOffsetSize = 24;
constexpr uint32_t PackageTrailerSize = 32;
constexpr uint32_t InfoBlockSize = 64;

// Calls `piece` for the file's bytes in order, each piece starting at
// `offset` and holding the last `overlap` bytes of the piece before it
// again, so that a pattern of up to overlap + 1 bytes is never cut; `last`
// for the file's last piece. Stops when `piece` answers false. Throws
// std::runtime_error naming the file when it cannot be read.
using PieceReader = std::function<bool(const uint8_t* bytes, size_t size, uint64_t offset, bool last)>;
void ReadInPieces(const std::string& path, size_t overlap, const PieceReader& piece);

struct FoundRecord {
    uint64_t at = 0;
    std::vector<uint8_t> bytes; // the 24 bytes
};
// The first complete Place_Offset record of a file.
std::optional<FoundRecord> FindPlaceOffsetRecord(const std::string& path);

// Every "$CN1368$" in a file, with its 64 bytes (fewer at the file's end).
void ForEachInfoBlock(const std::string& path,
                      const std::function<void(uint64_t at, const std::vector<uint8_t>& block)>& found);
// 64 bytes adding up to 0.
bool IsValidInfoBlock(const std::vector<uint8_t>& block);

// The 32-byte PackageTrailer pointing at imageOffset, TrailerSum included.
std::vector<uint8_t> MakePackageTrailer(uint32_t imageOffset);
// Whether 32 bytes start with the trailer's magic "#NoxEL12".
bool HasTrailerMagic(const std::vector<uint8_t>& bytes);

// The last `count` bytes of a file of `size` bytes (count <= size). Throws
// std::runtime_error when they cannot be read.
std::vector<uint8_t> ReadTail(const std::string& path, uint64_t size, uint32_t count);

} // namespace staged
