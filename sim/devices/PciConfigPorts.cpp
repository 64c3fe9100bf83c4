/*
 * Implements the CF8h/CFCh configuration ports over a PciBus. Out to CF8h latches address_. In and
 * Out at CFCh-CFFh then decode address_ into bus (bits 16-23), device (11-15), function (8-10) and
 * register, and refuse data accesses while bit 31 is clear.
 */
#include "sim/devices/PciConfigPorts.h"

namespace sim {

uint16_t PciConfigPorts::Register(uint16_t port) const {
    // E.g. address_ 80000044h at port CFEh gives register 46h; with the extended bit set, address_
    // 8F000044h at CFEh gives F46h.
    uint16_t reg = static_cast<uint16_t>((address_ & 0xFCu) | (port - kDataPort));
    if ((processor_.MsrOrZero(kProcessorConfigMsr) & kExtendedRegisterBit) != 0) {
        reg = static_cast<uint16_t>(reg | (((address_ >> 24) & 0x0Fu) << 8));
    }
    return reg;
}

bool PciConfigPorts::In(uint16_t port, unsigned bytes, uint32_t& value) {
    if (port < kDataPort) {
        if (port != kAddressPort || bytes != 4) return false;
        value = address_;
        return true;
    }
    if ((address_ & 0x80000000u) == 0) return false;
    // Bytes beyond CFFh belong to other ports and float.
    unsigned inside = 0x100u - (port & 0xFFu);
    if (inside > bytes) inside = bytes;
    uint32_t data = bus_.Read(static_cast<uint8_t>(address_ >> 16), static_cast<uint8_t>((address_ >> 11) & 0x1Fu),
                              static_cast<uint8_t>((address_ >> 8) & 7u), Register(port), inside);
    for (unsigned i = inside; i < bytes; ++i) data |= 0xFFu << (8 * i);
    value = data;
    return true;
}

bool PciConfigPorts::Out(uint16_t port, unsigned bytes, uint32_t value) {
    if (port < kDataPort) {
        if (port != kAddressPort || bytes != 4) return false;
        address_ = value;
        return true;
    }
    if ((address_ & 0x80000000u) == 0) return false;
    // Same trimming as In: only the low bytes of value that fall on ports up to CFFh are written.
    unsigned inside = 0x100u - (port & 0xFFu);
    if (inside > bytes) inside = bytes;
    bus_.Write(static_cast<uint8_t>(address_ >> 16), static_cast<uint8_t>((address_ >> 11) & 0x1Fu),
               static_cast<uint8_t>((address_ >> 8) & 7u), Register(port), inside, value);
    return true;
}

} // namespace sim
