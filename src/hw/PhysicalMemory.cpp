#include "hw/HardwareAccess.h"

// Single accesses of their width (device memory cares); blocks go byte by
// byte in ascending order (a block read as one machine step of byte reads).
uint8_t HardwareAccess::ReadPhys8(uint32_t address) { return Peek8(address); }
uint16_t HardwareAccess::ReadPhys16(uint32_t address) { return Peek16(address); }
uint32_t HardwareAccess::ReadPhys32(uint32_t address) { return Peek32(address); }

bool HardwareAccess::WritePhys8(uint32_t address, uint8_t value) {
    Poke8(address, value);
    return true;
}

bool HardwareAccess::WritePhys16(uint32_t address, uint16_t value) {
    Poke16(address, value);
    return true;
}

bool HardwareAccess::WritePhys32(uint32_t address, uint32_t value) {
    Poke32(address, value);
    return true;
}

bool HardwareAccess::ReadPhysBlock(uint32_t address, uint8_t* buffer, uint32_t count) {
    PeekBlock(address, buffer, count);
    return true;
}

bool HardwareAccess::ReadPhysPage(uint32_t address, uint8_t* buffer) { return ReadPhysBlock(address, buffer, 256); }

bool HardwareAccess::WritePhysBlock(uint32_t address, const uint8_t* buffer, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) WritePhys8(address + k, buffer[k]);
    return true;
}

bool HardwareAccess::WritePhysPage(uint32_t address, const uint8_t* buffer) {
    return WritePhysBlock(address, buffer, 256);
}
