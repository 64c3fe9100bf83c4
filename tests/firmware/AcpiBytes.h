#pragma once
// Hand-made ACPI structures for the table tests.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint8_t SumOf(const Bytes& bytes, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum;
}

// An RSDP whose first 20 bytes sum to zero (or to one when bad).
inline Bytes Rsdp(uint8_t revision, uint32_t rsdt, bool good = true, uint32_t length = 36) {
    Bytes bytes(revision == 0 ? 20 : 36, 0);
    std::memcpy(bytes.data(), "RSD PTR ", 8);
    bytes[15] = revision;
    Put32(bytes, 16, rsdt);
    if (revision != 0) Put32(bytes, 20, length);
    bytes[8] = static_cast<uint8_t>(0x100 - SumOf(bytes, 20) + (good ? 0 : 1));
    return bytes;
}

// A table: the 36-byte header (length field = the real size unless given,
// creator "TEST" revision 1), then the body.
inline Bytes Table(const std::string& signature, const Bytes& body, int64_t lengthField = -1) {
    Bytes bytes(36 + body.size(), 0);
    std::memcpy(bytes.data(), signature.data(), 4);
    std::copy(body.begin(), body.end(), bytes.begin() + 36);
    Put32(bytes, 4, lengthField < 0 ? static_cast<uint32_t>(bytes.size()) : static_cast<uint32_t>(lengthField));
    std::memcpy(bytes.data() + 28, "TEST", 4);
    Put32(bytes, 32, 1);
    return bytes;
}

inline Bytes Rsdt(const std::vector<uint32_t>& pointers, int64_t lengthField = -1) {
    Bytes body(4 * pointers.size());
    for (size_t i = 0; i < pointers.size(); ++i) Put32(body, 4 * i, pointers[i]);
    return Table("RSDT", body, lengthField);
}

// A FACP of 116 bytes naming the FACS, the DSDT and the SMI command port.
inline Bytes Facp(uint32_t facs, uint32_t dsdt, uint32_t smiPort = 0xB2, int64_t lengthField = -1) {
    Bytes body(116 - 36, 0);
    Put32(body, 0, facs);
    Put32(body, 4, dsdt);
    Put32(body, 12, smiPort);
    return Table("FACP", body, lengthField);
}
