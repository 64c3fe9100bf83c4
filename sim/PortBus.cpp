/*
 * Port accesses are dispatched through a table of 65536 owners. When a device declines a width,
 * the access is split into single-byte accesses at consecutive ports.
 */
#include "sim/PortBus.h"

namespace sim {

void PortBus::Claim(uint16_t first, unsigned count, PortDevice* device) {
    // A later claim replaces an earlier one port by port, and port numbers wrap past FFFFh.
    for (unsigned i = 0; i < count; ++i) devices_[static_cast<uint16_t>(first + i)] = device;
}

uint32_t PortBus::In(uint16_t port, unsigned bytes) {
    uint32_t value = 0;
    PortDevice* device = devices_[port];
    // If the first port's owner declines, each byte is asked of its own port's owner; an unowned
    // or declining port gives FFh.
    if (device != nullptr && device->In(port, bytes, value)) return value;
    value = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        uint16_t at = static_cast<uint16_t>(port + i);
        uint32_t byte = 0xFF;
        PortDevice* owner = devices_[at];
        if (owner == nullptr || !owner->In(at, 1, byte)) byte = 0xFF;
        value |= (byte & 0xFFu) << (8 * i);
    }
    return value;
}

void PortBus::Out(uint16_t port, unsigned bytes, uint32_t value) {
    PortDevice* device = devices_[port];
    if (device != nullptr && device->Out(port, bytes, value)) return;
    // A byte write that is declined or unowned is dropped. Wider writes go byte by byte, and the
    // devices' answers are ignored.
    if (bytes == 1) return;
    for (unsigned i = 0; i < bytes; ++i) {
        uint16_t at = static_cast<uint16_t>(port + i);
        PortDevice* owner = devices_[at];
        if (owner != nullptr) owner->Out(at, 1, (value >> (8 * i)) & 0xFFu);
    }
}

} // namespace sim
