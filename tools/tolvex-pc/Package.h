#pragma once
// A packaged tool file: the program file, a 25-byte leading area ("$OFFSET$"
// and 17 zero bytes), the flash image and a 32-byte PackageTrailer. The
// program's own Place_Offset record (its first "$OFFSET$") gets the image's
// file offset, which the tool itself never writes. Files are read in pieces,
// never whole.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvexpc {

constexpr uint32_t LeadingAreaSize = 25;
constexpr uint32_t PlaceOffsetSize = 24;
constexpr uint32_t PackageTrailerSize = 32;
constexpr uint32_t InfoBlockSize = 64;

// Calls `piece` for the file's bytes in order, each piece starting at
// `offset` and holding the last `overlap` bytes of the piece before it
// again, so that a pattern of up to overlap + 1 bytes is never cut; `last`
// for the file's last piece. Stops when `piece` answers false. Throws
// CommandError when the file cannot be read.
using PieceReader = std::function<bool(const uint8_t* bytes, size_t size, uint64_t offset, bool last)>;
void ReadInPieces(const std::string& path, size_t overlap, const PieceReader& piece);

struct FoundRecord {
    uint64_t at = 0;
    std::vector<uint8_t> bytes;   // the 24 bytes
};
// The first complete Place_Offset record of a file.
std::optional<FoundRecord> FindPlaceOffsetRecord(const std::string& path);
// Whether a record is of the tool's own format: after the magic and the
// offset field, a Label of printable text padded with zero bytes.
bool IsToolRecord(const std::vector<uint8_t>& record);

// Every "$CN1368$" in a file, with its 64 bytes (fewer at the file's end).
void ForEachInfoBlock(const std::string& path,
                      const std::function<void(uint64_t at, const std::vector<uint8_t>& block)>& found);
bool IsValidInfoBlock(const std::vector<uint8_t>& block);

// The 32-byte PackageTrailer pointing at imageOffset, TrailerSum included.
std::vector<uint8_t> MakePackageTrailer(uint32_t imageOffset);

// Writes the packaged tool to `output` (as OutputFile.h writes). Throws
// CommandError naming the file at fault: a program without the tool's
// record, an image without a valid "$CN1368$" block (unless
// allowUnchecked), a package over 4 GiB, an output that is one of the
// inputs or is not a regular file; a RunEnd when a signal noted by
// host::CatchInterrupts stops it (the temporary file then removed).
void PackTool(const std::string& program, const std::string& image, const std::string& output, bool allowUnchecked);

} // namespace tolvexpc
