/*
 * Formats numbers and byte runs as hex text with snprintf or a digit table; each function stands
 * alone and keeps no state.
 */
#include "host/HexText.h"

#include <cstdio>

namespace host {

std::string Hex(uint64_t value, int digits) {
    char text[24];
    // The star takes the width from `digits`, so Hex(0x1F000, 8) gives "0001F000h"; a longer value
    // is never cut.
    std::snprintf(text, sizeof text, "%0*llXh", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string HexLiteral(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace host
