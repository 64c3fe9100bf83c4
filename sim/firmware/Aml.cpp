/*
 * Encodes small AML terms as byte vectors that callers nest. Integer, EisaId and Package make data
 * objects, and Name binds one of them to a name. Scope and Device wrap a name plus a body in a
 * Block, which prefixes the opcode and a PkgLength computed from the finished content.
 */
#include "sim/firmware/Aml.h"

namespace sim::aml {
namespace {

constexpr uint8_t kZeroOp = 0x00, kOneOp = 0x01, kBytePrefix = 0x0A, kWordPrefix = 0x0B, kDWordPrefix = 0x0C,
                  kNameOp = 0x08, kScopeOp = 0x10, kPackageOp = 0x12, kExtOpPrefix = 0x5B, kDeviceOp = 0x82,
                  kRootChar = 0x5C;

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// PkgLength counts its own bytes and what follows; 1 to 4 bytes long.
Bytes PkgLength(size_t contentLength) {
    // Tries the shortest form first. E.g. 10 content bytes give the single byte 0Bh. 100 content
    // bytes give total 102 and two bytes, 46h 06h: bits 6-7 of the lead byte count the extra
    // bytes, its low nibble holds length bits 0-3, and each extra byte holds the next eight.
    for (uint32_t extra = 0; extra < 4; ++extra) {
        size_t total = contentLength + 1 + extra;
        if (extra == 0 && total <= 0x3F) return {static_cast<uint8_t>(total)};
        if (extra > 0 && total < (size_t{1} << (4 + 8 * extra))) {
            Bytes out{static_cast<uint8_t>((extra << 6) | (total & 0x0F))};
            for (uint32_t i = 0; i < extra; ++i) out.push_back(static_cast<uint8_t>(total >> (4 + 8 * i)));
            return out;
        }
    }
    return {}; // over 256 MiB: never built here
}

Bytes NameString(const std::string& name) {
    Bytes out;
    size_t at = 0;
    if (!name.empty() && name[0] == '\\') {
        out.push_back(kRootChar);
        at = 1;
    }
    std::string segment = name.substr(at);
    // Pads with '_' and cuts to one four-character segment, so "\\_SB_" becomes 5Ch followed by
    // "_SB_".
    segment.resize(4, '_');
    out.insert(out.end(), segment.begin(), segment.end());
    return out;
}

Bytes Block(Bytes opcode, const Bytes& content) {
    Append(opcode, PkgLength(content.size()));
    Append(opcode, content);
    return opcode;
}

} // namespace

Bytes Integer(uint32_t value) {
    if (value == 0) return {kZeroOp};
    if (value == 1) return {kOneOp};
    // E.g. 300 becomes 0Bh 2Ch 01h, a word constant in little-endian order.
    if (value <= 0xFF) return {kBytePrefix, static_cast<uint8_t>(value)};
    if (value <= 0xFFFF) return {kWordPrefix, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return {kDWordPrefix, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

Bytes EisaId(const std::string& id) {
    // Three letters of five bits each, then four hexadecimal digits; stored
    // with the letters in the first two bytes.
    auto letter = [&](size_t i) { return static_cast<uint32_t>((id[i] - 0x40) & 0x1F); };
    auto digit = [&](size_t i) {
        char c = id[i];
        return static_cast<uint32_t>(c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10);
    };
    // E.g. "PNP0A03": the letters 10h, 0Eh and 10h give vendor 41D0h, and the bytes after the
    // prefix are 41h D0h 0Ah 03h, high byte first within each half.
    uint32_t vendor = (letter(0) << 10) | (letter(1) << 5) | letter(2);
    uint32_t product = (digit(3) << 12) | (digit(4) << 8) | (digit(5) << 4) | digit(6);
    return {kDWordPrefix, static_cast<uint8_t>(vendor >> 8), static_cast<uint8_t>(vendor),
            static_cast<uint8_t>(product >> 8), static_cast<uint8_t>(product)};
}

Bytes Package(const std::vector<uint32_t>& values) {
    // NumElements is one byte, so the value count must stay below 256.
    Bytes content{static_cast<uint8_t>(values.size())};
    for (uint32_t v : values) Append(content, Integer(v));
    return Block({kPackageOp}, content);
}

Bytes Name(const std::string& name, const Bytes& object) {
    Bytes out{kNameOp};
    Append(out, NameString(name));
    Append(out, object);
    return out;
}

Bytes Scope(const std::string& name, const Bytes& body) {
    Bytes content = NameString(name);
    Append(content, body);
    return Block({kScopeOp}, content);
}

Bytes Device(const std::string& name, const Bytes& body) {
    Bytes content = NameString(name);
    Append(content, body);
    return Block({kExtOpPrefix, kDeviceOp}, content);
}

} // namespace sim::aml
