/*
 * Builds a packaged tool by streaming the program, a leading area, the image and a trailer into
 * one OutputFile. PackTool refuses bad input first: sizes, an output that is an input, a program
 * without a tool record, an image without a valid block. Only then does it open the output, copy
 * the program in pieces with CopyInto while patching the record's offset field, and commit.
 */
#include "Package.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>

#include <sys/stat.h>

#include "host/staged/ByteFields.h"
#include "programs/CommandError.h"
#include "programs/HostFiles.h"
#include "programs/OutputFile.h"

namespace tolvexpc {

using namespace staged;

namespace {

const char PlaceOffsetMagic[8] = {'$', 'O', 'F', 'F', 'S', 'E', 'T', '$'};
constexpr size_t PieceSize = 1u << 20;
constexpr uint64_t MaxFileSize = UINT32_MAX;

// Compares device and inode, so two paths to one file match; a path that doesn't exist never
// matches, as with an output not yet created.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Copies a file's bytes to `out` in pieces; `patch` may change each piece.
void CopyInto(std::ostream& out, const std::string& path,
              const std::function<void(std::vector<uint8_t>&, uint64_t offset)>& patch) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw programs::CommandError("cannot read " + path + ": " + std::strerror(errno));
    std::vector<uint8_t> piece(PieceSize);
    uint64_t offset = 0;
    // Each piece is passed to patch with its file offset; the last, shorter read is copied at its
    // own length.
    while (in && out) { // a failed write (or an interrupt) ends the copy
        in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        size_t got = static_cast<size_t>(in.gcount());
        if (got == 0) break;
        std::vector<uint8_t> bytes(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
        if (patch) patch(bytes, offset);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(got));
        offset += got;
    }
    if (in.bad()) throw programs::CommandError("cannot read " + path);
}

} // namespace

bool IsToolRecord(const std::vector<uint8_t>& record) {
    if (record.size() != PlaceOffsetSize) return false;
    // The Label must be a run of at least one printable byte from byte 12 that stops before the
    // record's end, and every byte after it must be zero, so a Label filling the record to its end
    // is refused.
    size_t label = 12;
    size_t end = label;
    while (end < PlaceOffsetSize && record[end] >= 0x20 && record[end] <= 0x7E) ++end;
    if (end == label || end == PlaceOffsetSize) return false;
    return std::all_of(record.begin() + static_cast<std::ptrdiff_t>(end), record.end(),
                       [](uint8_t b) { return b == 0; });
}

void PackTool(const std::string& program, const std::string& image, const std::string& output, bool allowUnchecked) {
    uint64_t programSize = programs::CheckInputFile(program, MaxFileSize);
    uint64_t imageSize = programs::CheckInputFile(image, MaxFileSize);
    // Each size is at most UINT32_MAX, so the 64-bit sum can't overflow; the 25 and 32 bytes added
    // are the leading area and the trailer.
    if (programSize + LeadingAreaSize + imageSize + PackageTrailerSize > MaxFileSize) {
        throw programs::CommandError(image + ": the package would exceed 4 GiB");
    }
    if (SameFile(output, program) || SameFile(output, image)) {
        throw programs::CommandError(output + ": the output would overwrite an input");
    }
    std::optional<FoundRecord> record = FindPlaceOffsetRecord(program);
    if (!record) {
        throw programs::CommandError(program +
                                     ": the program holds no Place_Offset record (\"$OFFSET$\"), so it cannot carry "
                                     "a package");
    }
    if (!IsToolRecord(record->bytes)) {
        throw programs::CommandError(
            program + ": the first \"$OFFSET$\" (at " + std::to_string(record->at) +
            ") is not followed by the tool's Place_Offset record (offset field, label), so the file "
            "is not the tool");
    }
    if (!allowUnchecked) {
        bool valid = false;
        ForEachInfoBlock(image, [&](uint64_t, const std::vector<uint8_t>& block) { valid |= IsValidInfoBlock(block); });
        if (!valid) {
            throw programs::CommandError(image +
                                         ": no valid \"$CN1368$\" block in the image (--allow-unchecked packs it "
                                         "anyway)");
        }
    }

    // The image starts right after the program and the 25-byte leading area: a 100000-byte program
    // gives 100025, stored as bytes B9 86 01 00, lowest first.
    uint32_t imageOffset = static_cast<uint32_t>(programSize + LeadingAreaSize);
    uint8_t field[4];
    for (int i = 0; i < 4; ++i) field[i] = static_cast<uint8_t>(imageOffset >> (8 * i));
    uint64_t fieldAt = record->at + 8;
    // Refused before anything is read: an output that is a folder, FIFO or device.
    programs::OutputFile file(output, programs::OutputFile::OnInterrupt::Stop);
    std::ostream& out = file.Stream();
    CopyInto(out, program, [&](std::vector<uint8_t>& bytes, uint64_t offset) {
        for (int i = 0; i < 4; ++i) {
            // Each of the four bytes is placed on its own, so a field split across two 1 MiB
            // pieces is still written whole: at 1048574, two bytes land at the end of one piece
            // and two at the start of the next.
            if (fieldAt + i >= offset && fieldAt + i < offset + bytes.size()) bytes[fieldAt + i - offset] = field[i];
        }
    });
    std::vector<uint8_t> leading(LeadingAreaSize, 0);
    std::copy(PlaceOffsetMagic, PlaceOffsetMagic + 8, leading.begin());
    out.write(reinterpret_cast<const char*>(leading.data()), LeadingAreaSize);
    CopyInto(out, image, nullptr);
    std::vector<uint8_t> trailer = MakePackageTrailer(imageOffset);
    out.write(reinterpret_cast<const char*>(trailer.data()), PackageTrailerSize);
    file.Commit();
}

} // namespace tolvexpc
