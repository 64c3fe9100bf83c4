/*
 * Describes a FlashRequest variable's bytes as indented text: a 9-byte header of format, flags,
 * size, image offset and spare, followed by a UCS-2 path. Flag bits are named from a table, and
 * the bits outside it are shown in hex.
 */
#include "request/FlashRequestText.h"

#include <cstdio>

#include "host/staged/ByteFields.h"

namespace request {

using namespace staged;

namespace {

// Byte 0 is the format, bytes 1-2 the flags, byte 3 the size, bytes 4-7 the image offset and byte
// 8 the spare, as DescribeFlashRequest reads them.
constexpr size_t HeaderSize = 9;

struct FlagName {
    uint16_t bit;
    const char* name;
};

const FlagName FlagNamesByBit[] = {
    {0x0001, "FlagC"},   {0x0002, "FlagX"},    {0x0004, "FlagME"},  {0x0008, "FlagALL"},
    {0x0010, "FlagGBE"}, {0x0020, "FlagHOLE"}, {0x8000, "FlagNOX"},
};

// Output longer than 95 characters is cut by snprintf.
std::string Format(const char* format, unsigned a, unsigned b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// UCS-2 units as text: ASCII as it is, anything else as \uXXXX.
std::string PathText(const std::vector<uint8_t>& data, size_t from, size_t units) {
    std::string path;
    for (size_t i = 0; i < units; ++i) {
        uint16_t unit = GetU16(data, from + 2 * i);
        if (unit >= 0x20 && unit < 0x7F) {
            path += static_cast<char>(unit);
        } else {
            path += Format("\\u%04X", unit);
        }
    }
    return path;
}

} // namespace

std::string FlagNames(uint16_t flags) {
    std::string names;
    for (const FlagName& flag : FlagNamesByBit) {
        if ((flags & flag.bit) == 0) continue;
        if (!names.empty()) names += ' ';
        names += flag.name;
    }
    // 0x7FC0 covers bits 6 to 14, exactly the bits the table does not name. For example, 0x0041
    // gives "FlagC unknown 0x0040", and 0 gives "none".
    uint16_t unknown = flags & 0x7FC0;
    if (unknown != 0) names += (names.empty() ? "" : " ") + Format("unknown 0x%04X", unknown);
    return names.empty() ? "none" : names;
}

std::string DescribeFlashRequest(const std::vector<uint8_t>& data) {
    // Shorter data gets only a one-line note, since the header fields would lie past its end.
    if (data.size() < HeaderSize)
        return Format("  %u bytes: too short for the 9-byte FlashRequest header\n", data.size());
    uint16_t flags = GetU16(data, 1);
    std::string text;
    text += Format("  RequestFormat %u\n", data[0]);
    text += Format("  Flags         0x%04X", flags) + " (" + FlagNames(flags) + ")\n";
    // RequestSize is shown beside the real data length, with no check of one against the other.
    text += Format("  RequestSize   0x%02X (data length %u)\n", data[3], data.size());
    text += Format("  ImageOffset   %u (0x%08X)\n", GetU32(data, 4), GetU32(data, 4));
    text += Format("  Spare         %u\n", data[8]);
    // Path units are two bytes each, so 13 path bytes give 6 units plus the note about the odd
    // last byte.
    size_t pathBytes = data.size() - HeaderSize;
    text += "  Path          " + PathText(data, HeaderSize, pathBytes / 2) + "\n";
    if (pathBytes % 2 != 0) text += "  (the path has an odd number of bytes; the last one is left out)\n";
    return text;
}

} // namespace request
