#pragma once
// A packaged tool file: the program file, a 25-byte leading area ("$OFFSET$"
// and 17 zero bytes), the flash image and a 32-byte PackageTrailer. The
// program's own Place_Offset record (its first "$OFFSET$") gets the image's
// file offset, which the tool itself never writes. Files are read in pieces,
// never whole.
#include <cstdint>
#include <string>
#include <vector>

#include "host/staged/PackageBytes.h"

namespace tolvexpc {

constexpr uint32_t LeadingAreaSize = 25;
constexpr uint32_t InfoBlockSize = staged::InfoBlockSize;
using staged::FindPlaceOffsetRecord;
using staged::ForEachInfoBlock;
using staged::FoundRecord;
using staged::IsValidInfoBlock;
using staged::MakePackageTrailer;
using staged::PackageTrailerSize;
using staged::PlaceOffsetSize;
using staged::ReadInPieces;

// Whether a record is of the tool's own format: after the magic and the
// offset field, a Label of printable text padded with zero bytes.
bool IsToolRecord(const std::vector<uint8_t>& record);

// Writes the packaged tool to `output` (as programs::OutputFile.h writes). Throws
// programs::CommandError naming the file at fault: a program without the tool's
// record, an image without a valid "$CN1368$" block (unless
// allowUnchecked), a package over 4 GiB, an output that is one of the
// inputs or is not a regular file; a RunEnd when a signal noted by
// host::CatchInterrupts stops it (the temporary file then removed).
void PackTool(const std::string& program, const std::string& image, const std::string& output, bool allowUnchecked);

} // namespace tolvexpc
