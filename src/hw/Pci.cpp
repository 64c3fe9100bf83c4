/*
 * Configuration-space access through the CF8h/CFCh port mechanism. Each access first calls
 * SelectPci, which stores the address in Cf8Address and the data port in Cf8DataPort. It then
 * makes one data-port access of the requested width. No other configuration access may come
 * between the select and the data access. The packed forms only split the packed address and call
 * the bus/device/function forms.
 */
#include "hw/HardwareAccess.h"
#include "hw/PackedFunction.h"

namespace {

constexpr uint16_t ConfigAddressPort = 0xCF8;
constexpr uint16_t ConfigDataPort = 0xCFC;

} // namespace

// Enable bit, register bits 8-11 in bits 24-27 (the extended-register
// form), bus, device, function and the dword of the register. The data
// port takes the register's low two bits.
void HardwareAccess::SelectPci(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
    // Example: bus 1, device 2, function 3, register 146h gives 80000000h + 1000000h + 10000h +
    // 1000h + 300h + 44h = 81011344h.
    Cf8Address = 0x80000000u + ((static_cast<uint32_t>(reg) >> 8 & 0x0F) << 24) + (static_cast<uint32_t>(bus) << 16) +
                 (static_cast<uint32_t>(device) << 11) + (static_cast<uint32_t>(function) << 8) + (reg & 0xFCu);
    // Byte and word accesses reach a register that is not dword-aligned through ports CFCh-CFFh;
    // for register 146h the data port is CFEh.
    Cf8DataPort = static_cast<uint16_t>(ConfigDataPort + (reg & 3));
    OutPort32(ConfigAddressPort, Cf8Address);
}

uint8_t HardwareAccess::PciRead8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
    SelectPci(bus, device, function, reg);
    return InPort8(Cf8DataPort);
}

uint16_t HardwareAccess::PciRead16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
    SelectPci(bus, device, function, reg);
    return InPort16(Cf8DataPort);
}

uint32_t HardwareAccess::PciRead32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
    SelectPci(bus, device, function, reg);
    return InPort32(Cf8DataPort);
}

void HardwareAccess::PciWrite8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint8_t value) {
    SelectPci(bus, device, function, reg);
    OutPort8(Cf8DataPort, value);
}

void HardwareAccess::PciWrite16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint16_t value) {
    SelectPci(bus, device, function, reg);
    OutPort16(Cf8DataPort, value);
}

void HardwareAccess::PciWrite32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint32_t value) {
    SelectPci(bus, device, function, reg);
    OutPort32(Cf8DataPort, value);
}

uint8_t HardwareAccess::PciRead8(uint16_t packed, uint16_t reg) {
    // BusOf, DeviceOf and FunctionOf mask each field, so values from a packed address always stay
    // within range.
    return PciRead8(BusOf(packed), DeviceOf(packed), FunctionOf(packed), reg);
}

uint16_t HardwareAccess::PciRead16(uint16_t packed, uint16_t reg) {
    return PciRead16(BusOf(packed), DeviceOf(packed), FunctionOf(packed), reg);
}

uint32_t HardwareAccess::PciRead32(uint16_t packed, uint16_t reg) {
    return PciRead32(BusOf(packed), DeviceOf(packed), FunctionOf(packed), reg);
}

void HardwareAccess::PciWrite8(uint16_t packed, uint16_t reg, uint8_t value) {
    PciWrite8(BusOf(packed), DeviceOf(packed), FunctionOf(packed), reg, value);
}

void HardwareAccess::PciWrite16(uint16_t packed, uint16_t reg, uint16_t value) {
    PciWrite16(BusOf(packed), DeviceOf(packed), FunctionOf(packed), reg, value);
}

void HardwareAccess::PciWrite32(uint16_t packed, uint16_t reg, uint32_t value) {
    PciWrite32(BusOf(packed), DeviceOf(packed), FunctionOf(packed), reg, value);
}
