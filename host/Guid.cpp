#include "host/Guid.h"

#include <cstdio>

namespace host {
namespace {

// Text position of each GUID byte, in byte order: the first three fields are
// stored little-endian, so their bytes appear reversed in the text.
constexpr int kTextPosition[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string GuidText(const Guid& guid) {
    std::string text(36, '-');
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        text[kTextPosition[i]] = digits[guid[i] >> 4];
        text[kTextPosition[i] + 1] = digits[guid[i] & 0x0F];
    }
    return text;
}

std::optional<Guid> ParseGuid(const std::string& text) {
    if (text.size() != 36) return std::nullopt;
    for (int dash : {8, 13, 18, 23}) {
        if (text[dash] != '-') return std::nullopt;
    }
    Guid guid{};
    for (int i = 0; i < 16; ++i) {
        int high = HexValue(text[kTextPosition[i]]);
        int low = HexValue(text[kTextPosition[i] + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        guid[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return guid;
}

} // namespace host
