/*
 * Converts between UCS-2 units and UTF-8 of one to three bytes a character, and widens 8-bit text
 * to UCS-2.
 */
#include "host/Ucs2Text.h"

namespace host {
namespace {

bool IsSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

} // namespace

std::string Utf8FromUcs2(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        uint32_t u = c;
        // Below 80h one byte, below 800h two, otherwise three: U+00E9 gives C3 A9.
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

std::optional<std::u16string> Ucs2FromUtf8(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        uint32_t lead = static_cast<unsigned char>(text[i]);
        // Lead bytes of one to three bytes; anything else (continuation bytes,
        // characters beyond U+FFFF) is refused.
        size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
        if (extra == 3 || i + extra >= text.size()) return std::nullopt;
        // The lead keeps its low 5 bits in a two-byte form and 4 in a three-byte one; each
        // continuation adds six bits, so C3 A9 gives (03h << 6) | 29h = E9h.
        uint32_t unit = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : (lead & 0x0F);
        for (size_t k = 1; k <= extra; ++k) {
            uint32_t next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            unit = (unit << 6) | (next & 0x3F);
        }
        // Overlong forms are refused, as C0 80 gives 0, below 80h; the one-byte bound of 1 also
        // refuses NUL.
        uint32_t shortest = extra == 0 ? 0x01 : extra == 1 ? 0x80 : 0x800;
        if (unit < shortest || IsSurrogate(unit)) return std::nullopt;
        out.push_back(static_cast<char16_t>(unit));
        i += extra + 1;
    }
    return out;
}

std::u16string Ucs2FromBytes(const std::string& text) {
    std::u16string out;
    // Going through unsigned char keeps byte E9h as U+00E9 rather than a negative value.
    for (char c : text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

} // namespace host
