/*
 * Copies a function's whole configuration space, 256 or 4096 bytes, between the hardware and a
 * caller's byte buffer with one PciRead32 or PciWrite32 per dword. The packed-number overloads
 * split the number with BusOf, DeviceOf and FunctionOf and pass the parts to the bus, device and
 * function forms. The buffer must hold the full size.
 */
#include "base/LittleEndian.h"
#include "hw/HardwareAccess.h"
#include "hw/PackedFunction.h"

namespace {
constexpr uint16_t SpaceSize256 = 256;
constexpr uint16_t SpaceSize4096 = 4096;
} // namespace

// Whole configuration spaces as dword accesses, register 0 first; the
// buffer holds the dwords little-endian.
void HardwareAccess::PciReadSpace256(uint8_t bus, uint8_t device, uint8_t function, uint8_t* buffer) {
    // Sixty-four reads at registers 0, 4, ..., 252; the dword at register r lands at buffer offset
    // r.
    for (uint16_t reg = 0; reg < SpaceSize256; reg += 4) le::Put32(buffer + reg, PciRead32(bus, device, function, reg));
}

void HardwareAccess::PciReadSpace256(uint16_t packed, uint8_t* buffer) {
    PciReadSpace256(BusOf(packed), DeviceOf(packed), FunctionOf(packed), buffer);
}

// The uint16_t counter reaches 4096 without wrapping; 1024 reads fill the buffer.
void HardwareAccess::PciReadSpace4096(uint8_t bus, uint8_t device, uint8_t function, uint8_t* buffer) {
    for (uint16_t reg = 0; reg < SpaceSize4096; reg += 4)
        le::Put32(buffer + reg, PciRead32(bus, device, function, reg));
}

// Writes go in ascending register order, so register 0 is written first.
void HardwareAccess::PciWriteSpace256(uint8_t bus, uint8_t device, uint8_t function, const uint8_t* buffer) {
    for (uint16_t reg = 0; reg < SpaceSize256; reg += 4)
        PciWrite32(bus, device, function, reg, le::Get32(buffer + reg));
}

void HardwareAccess::PciWriteSpace256(uint16_t packed, const uint8_t* buffer) {
    PciWriteSpace256(BusOf(packed), DeviceOf(packed), FunctionOf(packed), buffer);
}

void HardwareAccess::PciWriteSpace4096(uint8_t bus, uint8_t device, uint8_t function, const uint8_t* buffer) {
    for (uint16_t reg = 0; reg < SpaceSize4096; reg += 4)
        PciWrite32(bus, device, function, reg, le::Get32(buffer + reg));
}
