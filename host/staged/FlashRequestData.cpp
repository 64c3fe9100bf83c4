/*
 * Decodes the bytes of the flash request variable into a FlashRequestData. The 9-byte header gives
 * the format, flags, size and ImageOffset fields. Each 2-byte unit after it is narrowed to one
 * character of the staging path. Any failed check returns none and leaves the reason in `why`.
 */
#include "host/staged/FlashRequestData.h"

#include "host/staged/ByteFields.h"

namespace staged {

// Parses kRequestGuidText on each call and returns the parsed value directly.
host::Guid RequestGuid() { return *host::ParseGuid(kRequestGuidText); }

std::optional<FlashRequestData> DecodeFlashRequest(const std::vector<uint8_t>& data, std::string& why) {
    if (data.size() < kRequestHeaderSize) {
        why = std::to_string(data.size()) + " bytes, too short for the 9-byte FlashRequest header";
        return std::nullopt;
    }
    // Everything past the header is path. For example, 31 bytes leave 22 path bytes, which is 11
    // UCS-2 units.
    const size_t pathBytes = data.size() - kRequestHeaderSize;
    if (pathBytes % 2 != 0) {
        why = "the path has an odd number of bytes";
        return std::nullopt;
    }
    if (pathBytes == 0) {
        why = "the request names no staging file";
        return std::nullopt;
    }
    FlashRequestData request;
    request.requestFormat = data[0];
    request.flags = GetU16(data, 1);
    request.requestSize = data[3];
    request.imageOffset = GetU32(data, 4);
    for (size_t at = kRequestHeaderSize; at < data.size(); at += 2) {
        uint16_t unit = GetU16(data, at);
        // Every unit is checked, a trailing 0x0000 unit included, so the path must end with its
        // last character.
        if (unit < 0x20 || unit > 0x7E) {
            why = "the path holds a character outside printable ASCII";
            return std::nullopt;
        }
        request.path += static_cast<char>(unit);
    }
    return request;
}

} // namespace staged
