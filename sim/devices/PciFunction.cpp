/*
 * Fills a function's 4 KiB byte array from its board config and serves little-endian byte-wise
 * reads and writes on it; Write goes through Put, which skips the read-only bytes.
 */
#include "sim/devices/PciFunction.h"

namespace sim {

PciFunction::PciFunction(const PciFunctionConfig& config) {
    space_[0x00] = static_cast<uint8_t>(config.vendorId);
    space_[0x01] = static_cast<uint8_t>(config.vendorId >> 8);
    space_[0x02] = static_cast<uint8_t>(config.deviceId);
    space_[0x03] = static_cast<uint8_t>(config.deviceId >> 8);
    space_[0x08] = config.revision;
    space_[0x09] = config.progIf;
    space_[0x0A] = config.subclass;
    space_[0x0B] = config.classCode;
    // Bit 7 of the header type marks a multi-function device.
    space_[0x0E] = config.multiFunction ? 0x80 : 0x00;
    // Board bytes are applied last, so they can set even the read-only ID and class bytes; offsets
    // past the space are skipped.
    for (const auto& [offset, byte] : config.bytes) {
        if (offset < kSpaceBytes) space_[offset] = byte;
    }
}

uint32_t PciFunction::Get(uint16_t reg, unsigned bytes) const {
    uint32_t value = 0;
    // Byte reg + i lands in bits 8i to 8i+7. The loop stops at the end of the space, which leaves
    // the higher bits 0.
    for (unsigned i = 0; i < bytes && reg + i < kSpaceBytes; ++i)
        value |= static_cast<uint32_t>(space_[reg + i]) << (8 * i);
    return value;
}

void PciFunction::Put(uint16_t reg, unsigned bytes, uint32_t value) {
    for (unsigned i = 0; i < bytes && reg + i < kSpaceBytes; ++i) {
        uint16_t at = static_cast<uint16_t>(reg + i);
        // E.g. a dword write at 0Ch changes 0Ch, 0Dh and 0Fh but leaves the header type at 0Eh.
        if (!ReadOnly(at)) space_[at] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t PciFunction::Read(uint16_t reg, unsigned bytes) { return Get(reg, bytes); }

void PciFunction::Write(uint16_t reg, unsigned bytes, uint32_t value) { Put(reg, bytes, value); }

} // namespace sim
