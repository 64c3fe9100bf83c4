#include "InspectCommand.h"

#include <CLI/CLI.hpp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "HostFiles.h"
#include "LittleEndian.h"
#include "Package.h"
#include "firmware/FirmwareInfoBlock.h"

namespace tolvexpc {

namespace {

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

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
    std::string text(field, strnlen(field, size));
    for (char& c : text) {
        if (c < 0x20 || c > 0x7E) c = '.';
    }
    return text;
}

std::string DescribeRecord(const std::vector<uint8_t>& bytes) {
    long at = FindPlaceOffsetRecord(bytes);
    if (at < 0) return "Place_Offset record: none\n";
    size_t record = static_cast<size_t>(at);
    std::string label(reinterpret_cast<const char*>(bytes.data()) + record + 12, 12);
    return Line("Place_Offset record at %zu: ImageOffset %u, Label \"%s\"", record, GetU32(bytes, record + 8),
                FieldText(label.data(), label.size()).c_str());
}

std::string DescribeTrailer(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < PackageTrailerSize) return "PackageTrailer: none\n";
    size_t at = bytes.size() - PackageTrailerSize;
    if (std::memcmp(bytes.data() + at, "#NoxEL12", 8) != 0) return "PackageTrailer: none\n";
    uint8_t sum = Sum8(bytes, at, 31);
    return Line("PackageTrailer at %zu: TrailerFormat %u, TrailerSize %u, ImageOffset %u, TrailerSum 0x%02X (%s)", at,
                bytes[at + 8], bytes[at + 9], GetU32(bytes, at + 10), bytes[at + 31],
                sum == bytes[at + 31] ? "good" : "bad");
}

std::string DescribeBlocks(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t at = 0; at + FirmwareInfoBlock::kBytes <= bytes.size(); ++at) {
        if (std::memcmp(bytes.data() + at, FirmwareInfoBlock::kSignature, FirmwareInfoBlock::kSignatureLength) != 0) continue;
        if (Sum8(bytes, at, FirmwareInfoBlock::kBytes) != 0) {
            text += Line("\"$CN1368$\" at %zu: the 64 bytes do not add up to 0, not a block", at);
            continue;
        }
        FirmwareInfoBlock block = FirmwareInfoBlock::FromBytes(bytes.data() + at);
        std::string version = FieldText(&block.PhaseCode, 1) + std::to_string(block.MajorVersion) + "." +
                              (block.MinorVersion < 10 ? "0" : "") + std::to_string(block.MinorVersion);
        if (block.Revison != '0' && block.Revison != 0) version += FieldText(&block.Revison, 1);
        text += Line("\"$CN1368$\" block at %zu: model \"%s\", version %s, date %u/%02u/%02u, tag \"%s\", "
                     "minimum %u.%02u",
                     at, FieldText(block.ModelName, sizeof block.ModelName).c_str(), version.c_str(), block.Year,
                     block.Month, block.Day, FieldText(block.Tag, sizeof block.Tag).c_str(), block.MinMajor,
                     block.MinMinor);
    }
    return text.empty() ? "\"$CN1368$\" blocks: none\n" : text;
}

} // namespace

CLI::App* InspectCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand(
        "inspect", "Show a file's Place_Offset record, PackageTrailer and \"$CN1368$\" blocks");
    sub->add_option("file", file_, "packaged tool, staging file or flash image")->required();
    return sub;
}

int InspectCommand::Execute() {
    std::vector<uint8_t> bytes = ReadHostFile(file_, UINT32_MAX);
    std::cout << Line("%s: %zu bytes", file_.c_str(), bytes.size()) << DescribeRecord(bytes)
              << DescribeTrailer(bytes) << DescribeBlocks(bytes);
    return 0;
}

} // namespace tolvexpc
