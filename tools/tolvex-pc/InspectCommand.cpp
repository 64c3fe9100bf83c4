/*
 * Prints what a file holds for the inspect command: its size, its first Place_Offset record, a
 * PackageTrailer at its very end and each "$CN1368$" info block. Execute finds the record once and
 * hands it to both DescribeRecord and DescribeTrailer, so the trailer's ImageOffset can be
 * compared with the record's. Each Describe function returns finished text lines, and Execute
 * writes them to standard output in that fixed order.
 */
#include "InspectCommand.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>

#include "Package.h"
#include "firmware/FirmwareInfoBlock.h"
#include "host/ShownText.h"
#include "host/staged/ByteFields.h"
#include "programs/CommandError.h"
#include "programs/HostFiles.h"

namespace tolvexpc {

using namespace staged;

namespace {

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into a 256-byte buffer, so a line longer than 255 characters is cut before the newline
// is added.
std::string Line(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return std::string(text) + "\n";
}

// A fixed-size text field up to its first zero byte, other unprintable
// bytes shown as '.'.
std::string FieldText(const char* field, size_t size) {
    // strnlen stops at size when the field has no zero byte, so a field without one is read only
    // to its end.
    std::string text(field, strnlen(field, size));
    for (char& c : text) {
        if (c < 0x20 || c > 0x7E) c = '.';
    }
    return text;
}

std::string DescribeRecord(const std::optional<FoundRecord>& record) {
    if (!record) return "Place_Offset record: none\n";
    const std::vector<uint8_t>& bytes = record->bytes;
    // ImageOffset is read from byte 8 of the record and the Label from the 12 bytes starting at
    // byte 12.
    return Line("Place_Offset record at %llu: ImageOffset %u, Label \"%s\"",
                static_cast<unsigned long long>(record->at), GetU32(bytes, 8),
                FieldText(reinterpret_cast<const char*>(bytes.data()) + 12, 12).c_str());
}

// "good", or "bad" with what is wrong: the sum, or an ImageOffset outside
// the file's image part or other than the record's.
std::string TrailerVerdict(const std::vector<uint8_t>& trailer, uint64_t at, const std::optional<FoundRecord>& record) {
    // The sum of the first 31 bytes, as Sum8 gives it, must equal byte 31; a wrong sum is reported
    // before any other check.
    if (Sum8(trailer, 0, 31) != trailer[31]) return "bad";
    uint32_t imageOffset = GetU32(trailer, 10);
    // The image has to start at or before the trailer's own offset: in a 1000-byte file the
    // trailer sits at 968, so an ImageOffset of 969 is refused.
    if (imageOffset > at) return "bad: ImageOffset lies outside the file";
    if (record && GetU32(record->bytes, 8) != imageOffset)
        return "bad: ImageOffset disagrees with the Place_Offset record";
    return "good";
}

std::string DescribeTrailer(const std::string& path, uint64_t size, const std::optional<FoundRecord>& record) {
    // A file shorter than the trailer, or whose last 32 bytes don't start with the trailer's
    // 8-byte magic, is reported as having none.
    if (size < PackageTrailerSize) return "PackageTrailer: none\n";
    std::vector<uint8_t> trailer = ReadTail(path, size, PackageTrailerSize);
    if (std::memcmp(trailer.data(), "#NoxEL12", 8) != 0) return "PackageTrailer: none\n";
    uint64_t at = size - PackageTrailerSize;
    return Line("PackageTrailer at %llu: TrailerFormat %u, TrailerSize %u, ImageOffset %u, TrailerSum 0x%02X (%s)",
                static_cast<unsigned long long>(at), trailer[8], trailer[9], GetU32(trailer, 10), trailer[31],
                TrailerVerdict(trailer, at, record).c_str());
}

std::string DescribeBlocks(const std::string& path) {
    std::string text;
    ForEachInfoBlock(path, [&](uint64_t at, const std::vector<uint8_t>& bytes) {
        // A block cut short by the end of the file is skipped without a line.
        if (bytes.size() < FirmwareInfoBlock::kBytes) return;
        unsigned long long where = static_cast<unsigned long long>(at);
        if (!IsValidInfoBlock(bytes)) {
            text += Line("\"$CN1368$\" at %llu: the 64 bytes do not add up to 0, not a block", where);
            return;
        }
        FirmwareInfoBlock block = FirmwareInfoBlock::FromBytes(bytes.data());
        // The version is PhaseCode, major, and minor padded to two digits, plus Revison unless it
        // is '0' or zero: 'P', 1, 5 and 'a' give P1.05a.
        std::string version = FieldText(&block.PhaseCode, 1) + std::to_string(block.MajorVersion) + "." +
                              (block.MinorVersion < 10 ? "0" : "") + std::to_string(block.MinorVersion);
        if (block.Revison != '0' && block.Revison != 0) version += FieldText(&block.Revison, 1);
        text += Line("\"$CN1368$\" block at %llu: model \"%s\", version %s, date %u/%02u/%02u, tag \"%s\", "
                     "minimum %u.%02u",
                     where, FieldText(block.ModelName, sizeof block.ModelName).c_str(), version.c_str(), block.Year,
                     block.Month, block.Day, FieldText(block.Tag, sizeof block.Tag).c_str(), block.MinMajor,
                     block.MinMinor);
    });
    return text.empty() ? "\"$CN1368$\" blocks: none\n" : text;
}

} // namespace

CLI::App* InspectCommand::Declare(CLI::App& app) {
    CLI::App* sub =
        app.add_subcommand("inspect", "Show a file's Place_Offset record, PackageTrailer and \"$CN1368$\" blocks");
    sub->add_option("file", file_, "packaged tool, staging file or flash image")->required();
    return sub;
}

int InspectCommand::Execute() {
    uint64_t size = programs::CheckInputFile(file_, UINT32_MAX);
    std::optional<FoundRecord> record = FindPlaceOffsetRecord(file_);
    std::cout << host::EscapedText(file_) << Line(": %llu bytes", static_cast<unsigned long long>(size))
              << DescribeRecord(record) << DescribeTrailer(file_, size, record) << DescribeBlocks(file_);
    return 0;
}

} // namespace tolvexpc
